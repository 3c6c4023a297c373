#pragma once
// Health records without any widget: the four treatment catalogues (farrier,
// deworming, immunisation, dental), the treatments given to horses with the
// horse charges they raise, due dates, irregular vet visits and blood tests.
//
// A treatment record may own one open-month horse charge (refGLHorseChargeID
// above 0). Saving or deleting a record and raising, rewriting or removing its
// charge happen in one transaction, through the ledger's postings and
// reversals (PostHorseCharge, DeleteHorseChargeRow) and nothing else: the
// horse's charged owners move exactly as for any horse charge, nobody else
// does. Raising, changing or reversing a charge needs the Debtors right
// (MayPostMoney); without it the save throws RefusedError(NoDebtorsRightMessage())
// before anything is written. A link of -1 (the month end moved the charge to
// history) is never followed.

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "db/RecordStamp.h"
#include "ledger/Ledger.h"

namespace kelvo {

class Database;

// ---- Kinds ----

enum class HealthKind { Farrier, Deworming, Immunisation, Dental };

// "Farrier", "Deworming", "Immunisation", "Dental".
QString KindWord(HealthKind kind);
// The treatment catalogue ("tHealthFarrier") and its key ("HealthFarrierIR").
QString CatalogueTable(HealthKind kind);
QString CatalogueKey(HealthKind kind);
// The horses' records of the kind ("tHorseHealthFarrier", keyed HealthIR).
QString RecordTable(HealthKind kind);
inline constexpr HealthKind kAllHealthKinds[] = {HealthKind::Farrier, HealthKind::Deworming,
                                                 HealthKind::Immunisation, HealthKind::Dental};

// The regular record window numbers its kinds 1 Deworming, 2 Immunisation,
// 3 Dental; other numbers count as 1.
HealthKind RegularKind(int number);
// "&<" steps to the next number, "&>" to the previous one, wrapping 3 <-> 1.
int NextRegularNumber(int number);
int PreviousRegularNumber(int number);

// ---- Catalogues ----

struct Treatment {
    qint64 id = 0;  // 0 for a new treatment
    QString description;
    qint64 days = 0;       // repeat interval in days
    qint64 glId = 0;       // default charge item, 0 for none
    RecordStamp loaded{};  // the stored row as read (unset for a new treatment)
};

// The kind's treatments in key order (the schedule list) or by description
// (the record windows' choice lists).
std::vector<Treatment> ListTreatments(Database& db, HealthKind kind, bool byDescription);
std::optional<Treatment> LoadTreatment(Database& db, HealthKind kind, qint64 id);

// What the schedule dialog asks of a treatment before it is stored.
struct TreatmentInput {
    qint64 id = 0;  // 0 for a new one
    QString description;
    QString frequency;   // as typed
    bool weeks = false;  // the frequency is in weeks
    qint64 glId = 0;     // chosen default charge item, 0 for none
};
struct TreatmentCheck {
    QString message;      // empty when the treatment may be stored
    QString title;        // the message box title when it is not the usual one
    Treatment treatment;  // the treatment to store (interval in days)
};
// Checks in order: description, frequency given and not 0, frequency numeric,
// then (new, or renamed) no other treatment of the kind with that name.
TreatmentCheck CheckTreatment(Database& db, HealthKind kind, const TreatmentInput& input);
// Adds (id 0) or rewrites a treatment; returns its key. A treatment changed or
// deleted elsewhere since it was loaded throws RecordChangedError, nothing
// written.
qint64 SaveTreatment(Database& db, HealthKind kind, const Treatment& treatment);
// Whether any horse's record of the kind uses the treatment.
bool TreatmentInUse(Database& db, HealthKind kind, qint64 id);
inline QString TreatmentInUseMessage() {
    return QStringLiteral(
        "This Item has been assigned to one or more horses and cannot be deleted.");
}
// Deletes a treatment no horse's record uses; false, deleting nothing, when
// one does. The check and the delete are one transaction that a record being
// saved elsewhere meanwhile is waited for, so a treatment in use is never
// deleted. With the treatment as listed (a set stamp), one changed or deleted
// elsewhere since throws RecordChangedError and nothing is deleted.
bool DeleteTreatment(Database& db, HealthKind kind, qint64 id, const RecordStamp& listed = {});

// ---- Treatment records ----

// The date a treatment falls due again: given date plus the interval. An
// empty or unreadable date gives no value.
std::optional<QDate> DueDate(const QString& givenDate, qint64 days);

struct HealthListRow {
    qint64 id = 0;
    QString description;  // empty when the treatment is gone
    QString date;
    QString due;           // "yyyy/mm/dd", empty when there is none
    bool overdue = false;  // drawn red
    RecordStamp listed;    // the record's date and treatment as listed
};
// Marks the rows (oldest first) red whose due date is today or earlier, then
// leaves red only the most recent record of each treatment.
void MarkOverdue(std::vector<HealthListRow>& rows, const QDate& today);
// A horse's records of the kind, oldest first, marked.
std::vector<HealthListRow> ListHorseHealth(Database& db, HealthKind kind, qint64 horse,
                                           const QDate& today);

struct HealthRecord {
    qint64 id = 0;  // 0 for a new record
    qint64 horseId = 0;
    qint64 treatmentId = 0;
    QString date;  // as typed; stored as "yyyy/mm/dd"
    QString notes;
    qint64 glId = 0;        // the charge item shown
    qint64 chargeLink = 0;  // refGLHorseChargeID as stored
    RecordStamp loaded{};   // the stored row as read (unset for a new record)
};

// A record as its dialog opens it. A positive link whose charge no longer
// exists reads as 0 (and is stored so at the next save).
std::optional<HealthRecord> LoadHealthRecord(Database& db, HealthKind kind, qint64 id);
// The open-month horse charge a record links to, as an entry; none when the
// link is not positive or the row is gone.
std::optional<HorseEntry> LoadLinkedCharge(Database& db, qint64 link);

inline QString HealthNotChosenMessage() {
    return QStringLiteral("Health must be selected.");
}
inline QString InvalidDateMessage() {
    return QStringLiteral("Invalid Date!");
}

// Stores a record with the charge it should carry (none: no charge), in one
// transaction, and returns the record's key:
// - a new record with a charge posts it and links it;
// - an existing record with a live charge rewrites it when anything changed
//   (reverse and post again), posts one when it has none, and reverses and
//   deletes it when the charge is no longer wanted;
// - a record closed by the month end (link -1) keeps its link and never
//   touches a charge.
// The date must read
// as a date (it is stored as "yyyy/mm/dd"); throws std::invalid_argument
// otherwise, having stored nothing. A record changed or deleted elsewhere
// since it was loaded throws RecordChangedError before any charge moves; so
// does a horse, or a newly chosen treatment, deleted elsewhere since it was
// chosen (both are locked to the end of the save on a server).
qint64 SaveHealthRecord(Database& db, HealthKind kind, HealthRecord record,
                        const std::optional<HorseEntry>& charge);
// Deletes a record, reversing and deleting the charge it owns; one
// transaction. False when there
// is no such record. With the record as listed (a set stamp), one changed or
// deleted elsewhere since throws RecordChangedError before any charge moves.
// The record stays locked meanwhile (on a server), so two computers deleting
// it at once reverse its charge once.
bool DeleteHealthRecord(Database& db, HealthKind kind, qint64 id, const RecordStamp& listed = {});

// One treatment for many horses: every horse gets its own record and, with a
// charge, its own charge row of the full amount, posted; all in one
// transaction. Returns the
// number of records written. A horse deleted on another computer since it
// was chosen gets neither record nor charge and goes to *gone (the horses
// are locked on a server, so a delete elsewhere at the same time waits or is
// waited for). A treatment deleted elsewhere since it was chosen throws
// RecordChangedError and nothing is stored.
struct ManyHorsesHealth {
    HealthKind kind = HealthKind::Farrier;
    qint64 treatmentId = 0;
    QString date;
    QString notes;
    qint64 glId = 0;
    std::optional<HorseEntry> charge;  // horseId and date are filled per horse
};
int RecordHealthForHorses(Database& db, const ManyHorsesHealth& entry, const QList<qint64>& horses,
                          std::vector<qint64>* gone = nullptr);

// The month end: every treatment record of the four kinds gets the link -1,
// records without a charge included. Returns the records changed.
int CloseHealthChargeLinks(Database& db);

// ---- Irregular visits ----

struct IrregularVisit {
    qint64 id = 0;
    qint64 horseId = 0;
    QString date;
    QString vet;
    QString diagnosis;
    QString notes;
    QString picturePath;
    RecordStamp loaded{};  // the stored row as read (unset for a new visit)
};
struct IrregularListRow {
    qint64 id = 0;
    QString date;
    QString diagnosis;
    QString vet;
    RecordStamp listed;  // the listed columns as read
};
std::vector<IrregularListRow> ListIrregularVisits(Database& db, qint64 horse);
std::optional<IrregularVisit> LoadIrregularVisit(Database& db, qint64 id);
// "Vet must be entered.", "Diagnosis must be entered.", "Invalid Date!" or
// empty text.
QString CheckIrregularVisit(const IrregularVisit& visit);
// Adds (id 0) or rewrites a visit, the date as "yyyy/mm/dd"; returns its key.
// Throws std::invalid_argument for a visit that fails its check, and
// RecordChangedError for one changed or deleted elsewhere since it was loaded
// or whose horse was deleted elsewhere (SaveHorseRow).
qint64 SaveIrregularVisit(Database& db, const IrregularVisit& visit);
// With the visit as listed (a set stamp), refused as DeleteTreatment.
void DeleteIrregularVisit(Database& db, qint64 id, const RecordStamp& listed = {});

// ---- Blood tests ----

inline constexpr int kBloodValueCount = 21;

struct BloodField {
    const char* column;   // "dblPCV"
    const char* caption;  // "PCV"
    int page;             // 1 to 3 on the detail dialog
};
// The twenty-one values in stored order.
const std::array<BloodField, kBloodValueCount>& BloodFields();
// The order in which the values are checked (indexes into BloodFields()).
const std::array<int, kBloodValueCount>& BloodCheckOrder();

struct BloodTest {
    qint64 id = 0;
    qint64 horseId = 0;
    QString date;
    QString vet;
    std::array<double, kBloodValueCount> values{};  // a new test starts at 0
    RecordStamp loaded{};  // the stored row as loaded (unset for a new test)
};
// A horse's tests in key order (each with its stamp).
std::vector<BloodTest> ListBloodTests(Database& db, qint64 horse);
std::optional<BloodTest> LoadBloodTest(Database& db, qint64 id);
// Reads the typed values in check order: the first one that is no number
// gives caption + " is not numeric!". "Horse must be selected." comes first
// when there is no horse. On success the values are in *out.
QString CheckBloodValues(qint64 horse, const std::array<QString, kBloodValueCount>& typed,
                         std::array<double, kBloodValueCount>* out);
// Adds (id 0) or rewrites a test, the date as "yyyy/mm/dd"; returns its key.
// Throws std::invalid_argument when the date is no date, and
// RecordChangedError for a test changed or deleted elsewhere since loaded,
// or whose horse was deleted elsewhere (SaveHorseRow).
qint64 SaveBloodTest(Database& db, const BloodTest& test);
// With the test as listed (a set stamp), refused as DeleteTreatment.
void DeleteBloodTest(Database& db, qint64 id, const RecordStamp& listed = {});

}  // namespace kelvo
