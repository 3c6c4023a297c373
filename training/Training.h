#pragma once
// The training records of the yard: the catalogue of training activities, what
// each horse did on a day (with the horse charge it may raise), what each
// horse is planned to do, and the feed it left. GUI-free; the windows call
// these and show the messages.
//
// A daily record and its horse charge are written together: every save and
// delete is one transaction, and afterwards the charged owners of every horse
// the change touched are recalculated from the ledger rows.

#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "db/RecordStamp.h"
#include "ledger/ChargeRules.h"

namespace kelvo {

class Database;

// ---- The activity catalogue ----

struct TrainingActivity {
    qint64 key = 0;  // TrainingActivitiesIR, 0 for a new one
    QString description;
    qint64 glId = 0;       // default charge item, 0 for none
    RecordStamp loaded{};  // the stored row as read (unset for a new one)
};

inline constexpr int kActivityDescriptionLength = 50;

// Every activity by description.
std::vector<TrainingActivity> ListTrainingActivities(Database& db);
std::optional<TrainingActivity> LoadTrainingActivity(Database& db, qint64 key);
// "Description must be entered." for a blank description, else empty text.
QString CheckTrainingActivity(const TrainingActivity& activity);
// Adds (key 0) or rewrites the activity; returns its key. An activity changed
// or deleted elsewhere since it was loaded throws RecordChangedError, nothing
// written.
qint64 SaveTrainingActivity(Database& db, const TrainingActivity& activity);
// Whether a daily record names the activity (forecast rows do not count).
bool TrainingActivityInUse(Database& db, qint64 key);
// Deletes an activity no daily record uses; false, deleting nothing, when one
// does. The check and the delete are one transaction that a daily record
// being saved elsewhere meanwhile is waited for, so an activity in use is
// never deleted. With the activity as listed (a set stamp), one changed or
// deleted elsewhere since throws RecordChangedError and nothing is deleted;
// so do the other deletes below that take a listed stamp.
bool DeleteTrainingActivity(Database& db, qint64 key, const RecordStamp& listed = {});

inline QString SelectTrainingActivityMessage() {
    return QStringLiteral("First select a Training Activity!");
}
inline QString TrainingActivityInUseMessage() {
    return QStringLiteral(
        "This Training Activity has been used by horses for Training Reports on the system and "
        "cannot be deleted.");
}
inline QString TrainingActivityDeleteQuestion() {
    return QStringLiteral("Are you sure you want to delete a Training Activity?");
}

// ---- What the training windows share ----

// Activities as drop-down entries, by description.
std::vector<ChoiceEntry> TrainingActivityChoices(Database& db);
// Tracks as drop-down entries, by description.
std::vector<ChoiceEntry> TrackChoices(Database& db);

// One row of a day's list: the horse, the record's texts and its key.
struct DayListRow {
    qint64 horseId = 0;
    QString horseName;
    QString location;     // daily and forecast lists
    QString description;  // "Training Activity", or the leavings' comments
    QString track;        // daily and forecast lists
    QString quantity;     // leavings
    qint64 key = 0;
    RecordStamp listed;  // the record's own listed columns as read
};

// The checks of a training entry, in their order; the first failure's
// message or empty text.
struct TrainingEntryToCheck {
    qint64 activity = 0;
    qint64 horse = 0;  // unused by the many-horses windows
    qint64 track = 0;
    QString description;
};
enum class TrainingEntryKind {
    DailyOne,      // one horse, daily
    DailyMany,     // many horses, daily: the charge item must be chosen too
    ForecastOne,   // one horse, forecast: the description may be empty
    ForecastMany,  // many horses, forecast
};
QString CheckTrainingEntry(TrainingEntryKind kind, const TrainingEntryToCheck& entry,
                           qint64 chargeItem = 0);

// ---- Daily training ----

struct DailyRecord {
    qint64 key = 0;  // TrainingHorseActivitiesIR, 0 for a new one
    qint64 horse = 0;
    qint64 activity = 0;
    qint64 track = 0;
    QString date;  // "yyyy/mm/dd"
    QString description;
    qint64 glId = 0;       // the chosen charge item, kept whether or not a charge is raised
    qint64 chargeKey = 0;  // the horse charge raised, 0 for none
    RecordStamp loaded{};  // the stored row as loaded (unset for a new record)
};

// The charge a daily record raises, as the window shows it.
struct TrainingCharge {
    qint64 accountNameId = 0;
    QString description;
    double amount = 0.0;
    bool vat = false;
    bool discountable = false;
    bool monthly = false;
};

// The records of one day whose horse, activity and track all exist, by key.
std::vector<DayListRow> ListDailyRecords(Database& db, const QString& date);
std::optional<DailyRecord> LoadDailyRecord(Database& db, qint64 key);

// The record's horse charge while it is still in the current ledger and
// belongs to the record: the row exists, is for the record's horse and no
// other record names it. No value otherwise (no charge, or one the month end
// moved to history or the invoice window deleted).
std::optional<TrainingCharge> CurrentTrainingCharge(Database& db, const DailyRecord& record);

struct DailySaveResult {
    qint64 key = 0;        // the record's key
    qint64 chargeKey = 0;  // the charge it names afterwards
    // The record named a charge that had left the current ledger and a new
    // one was raised in its place.
    bool replacedVanishedCharge = false;
};
// Adds (key 0) or rewrites a daily record. With a charge: the record's own
// current charge is kept while it is unchanged, else reversed and posted anew
// (a new key, for the record's horse and date), as any horse charge is
// (DeleteHorseChargeRow, PostHorseCharge); a record without one of its own
// raises a new horse charge. Without one: the record's own current charge is
// reversed and deleted and the record names none; a charge that has left the
// current ledger is left alone and its key kept. One transaction; only the
// charged owners of the horses charged move. Raising, changing or reversing a
// charge needs the Debtors right (MayPostMoney): without it RefusedError
// (NoDebtorsRightMessage()) is thrown before anything is written. A record changed or deleted elsewhere since it was
// loaded throws RecordChangedError before any charge moves; so does a horse,
// or a newly chosen activity, deleted elsewhere since it was chosen (both are
// locked to the end of the save on a server).
DailySaveResult SaveDailyRecord(Database& db, DailyRecord record,
                                const std::optional<TrainingCharge>& charge);
// Deletes the record with its own current charge reversed (never a charge of
// another record or of history); one transaction. Reversing a charge needs
// the Debtors right, as above.
// False when there is no such record. The record is locked first (on a
// server), so two computers deleting it at once reverse its charge once; a
// listed record changed or deleted since moves no money.
bool DeleteDailyRecord(Database& db, qint64 key, const RecordStamp& listed = {});
// Adds one record (and, with a charge, one horse charge) per horse, in the
// order given, in one transaction, each charge posted (the Debtors right
// needed, as above). record.horse and record.key are ignored. Returns the new
// record keys. A horse deleted on another computer since it was chosen gets
// neither record nor charge and goes to *gone (the horses are locked on a
// server, so a delete elsewhere at the same time waits or is waited for); so
// for the other many-horses writes below. An activity deleted elsewhere since
// it was chosen throws RecordChangedError and nothing is stored.
std::vector<qint64> AddDailyRecords(Database& db, const std::vector<qint64>& horses,
                                    const DailyRecord& record,
                                    const std::optional<TrainingCharge>& charge,
                                    std::vector<qint64>* gone = nullptr);

inline QString TrainingSavedMessage() {
    return QStringLiteral("Training Activity successfully saved!");
}

// ---- Forecast training ----

struct ForecastRecord {
    qint64 key = 0;  // TrainingHorseForecastIR
    qint64 horse = 0;
    qint64 activity = 0;
    qint64 track = 0;
    QString date;
    QString description;
    RecordStamp loaded{};  // the stored row as loaded (unset for a new record)
};

std::vector<DayListRow> ListForecastRecords(Database& db, const QString& date);
std::optional<ForecastRecord> LoadForecastRecord(Database& db, qint64 key);
// Adds (key 0) or rewrites a record; RecordChangedError, nothing written,
// for one changed or deleted elsewhere since it was loaded, or for its horse
// deleted elsewhere (SaveHorseRow).
qint64 SaveForecastRecord(Database& db, const ForecastRecord& record);
void DeleteForecastRecord(Database& db, qint64 key, const RecordStamp& listed = {});
// One row per horse, in the order given, in one transaction.
std::vector<qint64> AddForecastRecords(Database& db, const std::vector<qint64>& horses,
                                       const ForecastRecord& record,
                                       std::vector<qint64>* gone = nullptr);

// ---- Feed and leavings ----

struct LeavingsEntry {
    qint64 key = 0;  // TrainingHorseLeavingsIR
    qint64 horse = 0;
    QString date;
    QString quantity;  // strQty: free text, "No. Scoops Leavings"
    QString description;
    RecordStamp loaded{};  // the stored row as loaded (unset for a new entry)
};

inline constexpr int kLeavingsQuantityLength = 10;
inline constexpr int kLeavingsDescriptionLength = 100;

// The checks of a leavings entry in their order (the horse only when
// checkHorse); the first failure's message or empty text.
QString CheckLeavingsEntry(const LeavingsEntry& entry, bool checkHorse);
std::vector<DayListRow> ListLeavings(Database& db, const QString& date);
std::optional<LeavingsEntry> LoadLeavingsEntry(Database& db, qint64 key);
// Adds (key 0) or rewrites an entry, refused as SaveForecastRecord.
qint64 SaveLeavingsEntry(Database& db, const LeavingsEntry& entry);
void DeleteLeavingsEntry(Database& db, qint64 key, const RecordStamp& listed = {});
std::vector<qint64> AddLeavingsEntries(Database& db, const std::vector<qint64>& horses,
                                       const LeavingsEntry& entry,
                                       std::vector<qint64>* gone = nullptr);

inline QString LeavingsSavedMessage() {
    return QStringLiteral("Leavings Entry successfully saved!");
}

}  // namespace kelvo
