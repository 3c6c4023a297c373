/*
 * Health records of horses: four regular kinds, each with a catalogue of treatments and a table of
 * treatments given, plus irregular vet visits and blood tests. Table and key column names for a
 * kind are built from KindWord, so every query here is assembled from those strings. A treatment
 * record may link to a horse charge in the ledger; saves and deletes run in one transaction that
 * locks the horse, the row or the chosen treatment first, then settles that charge by reversing
 * the stored one and posting the wanted one. A negative link, set by CloseHealthChargeLinks, marks
 * a charge that is never touched again, and list rows carry a RecordStamp of what was shown.
 */
#include "health/Health.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

#include "common/FieldMessages.h"
#include "common/Refused.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "ledger/PostingRights.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"

namespace kelvo {

// ---- Kinds ----

QString KindWord(HealthKind kind) {
    switch (kind) {
        case HealthKind::Farrier:
            return QStringLiteral("Farrier");
        case HealthKind::Deworming:
            return QStringLiteral("Deworming");
        case HealthKind::Immunisation:
            return QStringLiteral("Immunisation");
        case HealthKind::Dental:
            return QStringLiteral("Dental");
    }
    // Reached only for a value outside the four enumerators; falling back to Farrier keeps the
    // built table names valid.
    return QStringLiteral("Farrier");
}

// Dental gives "tHealthDental".
QString CatalogueTable(HealthKind kind) {
    return QStringLiteral("tHealth") + KindWord(kind);
}

// Dental gives "HealthDentalIR", the catalogue table's key column.
QString CatalogueKey(HealthKind kind) {
    return QStringLiteral("Health") + KindWord(kind) + QStringLiteral("IR");
}

// Dental gives "tHorseHealthDental", where the treatments given are stored.
QString RecordTable(HealthKind kind) {
    return QStringLiteral("tHorseHealth") + KindWord(kind);
}

// 2 gives Immunisation, 3 Dental, and 1 or any other number Deworming; Farrier is never returned.
HealthKind RegularKind(int number) {
    switch (number) {
        case 2:
            return HealthKind::Immunisation;
        case 3:
            return HealthKind::Dental;
        default:
            return HealthKind::Deworming;
    }
}

// Cycles 1 to 2 to 3 and back to 1; any number of 3 or more wraps to 1, while a number below 1
// just gains one (0 gives 1).
int NextRegularNumber(int number) {
    return number >= 3 ? 1 : number + 1;
}

// The reverse cycle: 3 to 2 to 1 to 3; any number of 1 or less goes to 3.
int PreviousRegularNumber(int number) {
    return number <= 1 ? 3 : number - 1;
}

namespace {

// A typed date as stored; throws for text that is no date.
QString StoredDate(const QString& typed) {
    const std::optional<QDate> d = ParseDateText(typed);
    if (!d) {
        // The refusal travels as std::invalid_argument carrying the date message, before anything
        // is written.
        throw std::invalid_argument(NotADateMessage(QStringLiteral("Date"), typed).toStdString());
    }
    return DateText(*d);
}

// Column positions follow TreatmentColumns: key, description, days, GL account.
Treatment ReadTreatment(Query& q, HealthKind kind) {
    Treatment t;
    t.id = q.lng(0);
    t.description = q.str(1);
    t.days = q.lng(2);
    t.glId = q.lng(3);
    // The stamp is taken from this same query row so a later save can compare against what was
    // loaded.
    t.loaded = RecordStamp::Of(q, CatalogueTable(kind), CatalogueKey(kind), t.id);
    return t;
}

// Holds the column list and its FROM clause, so callers only append WHERE or ORDER BY.
QString TreatmentColumns(HealthKind kind) {
    return CatalogueKey(kind) +
           QStringLiteral(", strDescription, lngDaysFrequency, refGLID FROM ") +
           CatalogueTable(kind);
}

}  // namespace

// ---- Catalogues ----

std::vector<Treatment> ListTreatments(Database& db, HealthKind kind, bool byDescription) {
    // With byDescription the list is alphabetical with the key breaking ties; otherwise it is in
    // key order alone.
    Query q(db, QStringLiteral("SELECT ") + TreatmentColumns(kind) + QStringLiteral(" ORDER BY ") +
                    (byDescription ? QStringLiteral("strDescription, ") : QString()) +
                    CatalogueKey(kind));
    q.exec();
    std::vector<Treatment> out;
    while (q.next()) {
        out.push_back(ReadTreatment(q, kind));
    }
    return out;
}

std::optional<Treatment> LoadTreatment(Database& db, HealthKind kind, qint64 id) {
    Query q(db,
            QStringLiteral("SELECT ") + TreatmentColumns(kind) + QStringLiteral(" WHERE ") +
                CatalogueKey(kind) + QStringLiteral(" = ?"),
            {id});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    return ReadTreatment(q, kind);
}

// Checks run in order: description, frequency present and not zero, a whole non-negative number,
// then a name clash; the first failure fills message and leaves treatment empty.
TreatmentCheck CheckTreatment(Database& db, HealthKind kind, const TreatmentInput& input) {
    TreatmentCheck check;
    const QString description = input.description.trimmed();
    if (description.isEmpty()) {
        check.message = QStringLiteral("Description must be entered.");
        return check;
    }
    const QString frequency = input.frequency.trimmed();
    bool numeric = false;
    const double value = ParseAmount(frequency, &numeric);
    // Empty text and a typed 0 both count as missing, since "0" parses as numeric with value 0.
    if (frequency.isEmpty() || (numeric && value == 0)) {
        check.message = QStringLiteral("Frequency must be entered.");
        return check;
    }
    // A whole number of days above 0: a fraction or a negative interval
    // would give due dates nobody can read.
    if (!numeric || value < 0 || value != double(qint64(value))) {
        // "2.5" fails as a fraction, "-3" as negative and text such as "abc" as not numeric.
        check.message = QStringLiteral("Invalid Frequency!");
        return check;
    }
    // A new treatment (id 0) is always checked for a clash; a stored one only when its typed
    // description differs from the stored one or the row is gone.
    bool renamed = input.id == 0;
    if (!renamed) {
        const std::optional<Treatment> stored = LoadTreatment(db, kind, input.id);
        renamed = !stored || stored->description != input.description;
    }
    if (renamed) {
        // The key condition leaves out the row being edited, so keeping its own name is no clash;
        // the description is matched as typed, untrimmed.
        Query same(db,
                   QStringLiteral("SELECT ") + CatalogueKey(kind) + QStringLiteral(" FROM ") +
                       CatalogueTable(kind) + QStringLiteral(" WHERE strDescription = ? AND ") +
                       CatalogueKey(kind) + QStringLiteral(" <> ?"),
                   {input.description, input.id});
        same.exec();
        if (same.next()) {
            check.message = input.description + QStringLiteral(" already exists!");
            check.title = QStringLiteral("Warning: Item already exists");
            return check;
        }
    }
    check.treatment.id = input.id;
    check.treatment.description = input.description;
    // Frequency "3" with weeks set gives 21 days; without weeks, 3.
    check.treatment.days = qint64(value) * (input.weeks ? 7 : 1);
    check.treatment.glId = input.glId;
    return check;
}

qint64 SaveTreatment(Database& db, HealthKind kind, const Treatment& t) {
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("strDescription"), t.description},
        {QStringLiteral("lngDaysFrequency"), t.days},
        {QStringLiteral("refGLID"), t.glId},
    };
    // Id 0 means a new row whose new key is returned; otherwise the row is updated against the
    // stamp it was loaded with.
    if (t.id == 0) {
        return insertRow(db, CatalogueTable(kind), fields);
    }
    updateLoadedRow(db, CatalogueTable(kind), CatalogueKey(kind), t.id, fields, t.loaded);
    return t.id;
}

bool TreatmentInUse(Database& db, HealthKind kind, qint64 id) {
    // Any record of this kind pointing at the treatment counts; LIMIT 1 stops at the first found.
    return scalar(db,
                  QStringLiteral("SELECT HealthIR FROM ") + RecordTable(kind) +
                      QStringLiteral(" WHERE refListID = ? LIMIT 1"),
                  {id})
        .isValid();
}

bool DeleteTreatment(Database& db, HealthKind kind, qint64 id, const RecordStamp& listed) {
    Transaction tx(db);
    LockRowForDelete(db, CatalogueTable(kind), CatalogueKey(kind), id, listed);
    // A record saved elsewhere meanwhile is waited for and then seen.
    LockTableOnServer(db, RecordTable(kind), TableLock::AgainstWriters);
    // A treatment still in use returns false before its delete and before tx.commit().
    if (TreatmentInUse(db, kind, id)) {
        return false;
    }
    execSql(db,
            QStringLiteral("DELETE FROM ") + CatalogueTable(kind) + QStringLiteral(" WHERE ") +
                CatalogueKey(kind) + QStringLiteral(" = ?"),
            {id});
    tx.commit();
    return true;
}

// ---- Treatment records ----

std::optional<QDate> DueDate(const QString& givenDate, qint64 days) {
    // An unreadable date gives no due date; otherwise the given date moved on by days, so 42 days
    // is six weeks later.
    const std::optional<QDate> given = ParseDateText(givenDate);
    if (!given) {
        return std::nullopt;
    }
    return given->addDays(days);
}

void MarkOverdue(std::vector<HealthListRow>& rows, const QDate& today) {
    const QString todayText = DateText(today);
    for (HealthListRow& r : rows) {
        // The DateText forms are compared as strings, and "<=" makes a due date of today already
        // overdue; an empty due is never overdue.
        r.overdue = !r.due.isEmpty() && r.due <= todayText;
    }
    // Only the latest record of each treatment keeps its red.
    QSet<QString> seen;
    // Rows come ordered by date, so walking backwards meets the latest record of each description
    // first; every earlier one with the same description loses its overdue mark.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (seen.contains(it->description)) {
            it->overdue = false;
        }
        seen.insert(it->description);
    }
}

std::vector<HealthListRow> ListHorseHealth(Database& db, HealthKind kind, qint64 horse,
                                           const QDate& today) {
    const QString records = RecordTable(kind);
    const QString list = CatalogueTable(kind);
    // The LEFT JOIN keeps records whose treatment is no longer in the catalogue; their description
    // is then empty and their frequency NULL.
    Query q(db,
            QStringLiteral("SELECT r.HealthIR, c.strDescription, r.dteDate, c.lngDaysFrequency, "
                           "r.refListID FROM ") +
                records + QStringLiteral(" r LEFT JOIN ") + list + QStringLiteral(" c ON c.") +
                CatalogueKey(kind) +
                QStringLiteral(" = r.refListID WHERE r.refHorseID = ? ORDER BY r.dteDate, "
                               "r.HealthIR"),
            {horse});
    q.exec();
    std::vector<HealthListRow> rows;
    while (q.next()) {
        HealthListRow r;
        r.id = q.lng(0);
        r.description = q.str(1);
        r.date = q.str(2);
        // The stamp holds only the date and treatment the list shows, so a later delete compares
        // just these two columns.
        r.listed = RecordStamp(
            records, QStringLiteral("HealthIR"), r.id,
            {{QStringLiteral("dteDate"), q.value(2)}, {QStringLiteral("refListID"), q.value(4)}});
        // A NULL frequency, from a missing catalogue row, leaves due empty, so such a row is never
        // overdue.
        if (!q.value(3).isNull()) {
            if (const std::optional<QDate> due = DueDate(r.date, q.lng(3))) {
                r.due = DateText(*due);
            }
        }
        rows.push_back(r);
    }
    MarkOverdue(rows, today);
    return rows;
}

std::optional<HorseEntry> LoadLinkedCharge(Database& db, qint64 link) {
    // Zero means no charge and a negative link one closed by the month end; neither is read from
    // the ledger.
    if (link <= 0) {
        return std::nullopt;
    }
    return ReadHorseChargeRow(db, link);
}

namespace {

std::optional<HealthRecord> ReadHealthRecord(Database& db, HealthKind kind, qint64 id) {
    Query q(db,
            QStringLiteral("SELECT HealthIR, refHorseID, refListID, dteDate, memNotes, refGLID, "
                           "refGLHorseChargeID FROM ") +
                RecordTable(kind) + QStringLiteral(" WHERE HealthIR = ?"),
            {id});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    HealthRecord r;
    r.id = q.lng(0);
    r.horseId = q.lng(1);
    r.treatmentId = q.lng(2);
    r.date = q.str(3);
    r.notes = q.str(4);
    r.glId = q.lng(5);
    r.chargeLink = q.lng(6);
    // Stamp taken from this query row, for the check a later save makes.
    r.loaded = RecordStamp::Of(q, RecordTable(kind), QStringLiteral("HealthIR"), id);
    return r;
}

// The amount counts as unchanged while it reads the same with two decimals:
// a stored amount with more decimals (a pro-rata reduction) is not rewritten
// just because the dialog showed it rounded.
bool SameCharge(const HorseEntry& a, const HorseEntry& b) {
    return a.horseId == b.horseId && a.accountNameId == b.accountNameId &&
           a.description == b.description && FormatAmount(a.amount) == FormatAmount(b.amount) &&
           a.date == b.date && a.vat == b.vat && a.discountable == b.discountable &&
           a.monthly == b.monthly;
}

// A treatment chosen for a record, still stored and kept so until the save
// ends (LockChosenEntry); none chosen (0) is not looked for.
void LockChosenTreatment(Database& db, HealthKind kind, qint64 treatmentId) {
    if (treatmentId <= 0) {
        return;
    }
    LockChosenEntry(db, CatalogueTable(kind), CatalogueKey(kind), treatmentId,
                    KindWord(kind).toLower() + QStringLiteral(" treatment"));
}

// Refuses a charge to be posted, changed or reversed by a user without the
// Debtors right (before anything of it is written).
void RequirePostingRight() {
    // Thrown before any charge row is deleted or posted, so a refusal leaves the ledger as it was.
    if (!MayPostMoney()) {
        throw RefusedError(NoDebtorsRightMessage());
    }
}

// Brings the record's charge to what is wanted and returns the new link: the
// stored charge reversed and the wanted one posted, as the ledger posts and
// reverses any horse charge, so only the horse's charged owners move.
qint64 SettleCharge(Database& db, qint64 link, std::optional<HorseEntry> wanted) {
    if (link < 0) {
        return link;  // closed by the month end: history is never touched
    }
    // A link of 0, or a positive link whose charge row is gone, yields no stored charge.
    const std::optional<HorseEntry> stored = LoadLinkedCharge(db, link);
    // No charge wanted: a stored one is reversed and the link becomes 0; the right is asked for
    // only when a charge really moves.
    if (!wanted) {
        if (stored) {
            RequirePostingRight();
            DeleteHorseChargeRow(db, link);
        }
        return 0;
    }
    // An unchanged charge keeps its link without asking for the right, so a user without it can
    // still edit the record's other fields.
    if (stored && SameCharge(*stored, *wanted)) {
        return link;
    }
    RequirePostingRight();
    if (stored) {
        DeleteHorseChargeRow(db, link);
    }
    // The new charge's id becomes the record's link.
    return PostHorseCharge(db, *wanted);
}

}  // namespace

std::optional<HealthRecord> LoadHealthRecord(Database& db, HealthKind kind, qint64 id) {
    std::optional<HealthRecord> r = ReadHealthRecord(db, kind, id);
    // A positive link whose charge is gone is shown as no charge; negative links are kept as they
    // are.
    if (r && r->chargeLink > 0 && !LoadLinkedCharge(db, r->chargeLink)) {
        r->chargeLink = 0;
    }
    return r;
}

qint64 SaveHealthRecord(Database& db, HealthKind kind, HealthRecord record,
                        const std::optional<HorseEntry>& charge) {
    // An unreadable date throws here, before the transaction opens.
    record.date = StoredDate(record.date);
    std::optional<HorseEntry> wanted = charge;
    // The charge always takes the record's horse and date, whatever the dialog set in it.
    if (wanted) {
        wanted->horseId = record.horseId;
        wanted->date = record.date;
    }
    Transaction tx(db);
    // Before any charge moves, so a refusal leaves every balance as it was;
    // the horse first, as a delete of the horse locks it before its records.
    LockHorseForWrite(db, record.horseId);
    // The loaded stamp is checked only once the horse is locked.
    EnsureUnchanged(db, record.loaded);
    // A treatment the record already had is in use, so no delete takes it.
    if (!record.loaded.isSet() ||
        record.loaded.value(QStringLiteral("refListID")).toLongLong() != record.treatmentId) {
        LockChosenTreatment(db, kind, record.treatmentId);
    }
    qint64 link = 0;
    // A new record (id 0) starts from link 0 and so can only post a charge.
    if (record.id > 0) {
        // The stored link decides, not the one the dialog was opened with.
        if (const std::optional<HealthRecord> stored = ReadHealthRecord(db, kind, record.id)) {
            link = stored->chargeLink;
        }
    }
    // The charge is settled before the record row is written, so the row stores the link returned
    // here.
    link = SettleCharge(db, link, wanted);
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("refHorseID"), record.horseId},
        {QStringLiteral("refListID"), record.treatmentId},
        {QStringLiteral("dteDate"), record.date},
        {QStringLiteral("memNotes"), record.notes},
        {QStringLiteral("refGLID"), record.glId},
        {QStringLiteral("refGLHorseChargeID"), link},
    };
    if (record.id > 0) {
        // updateRow rather than updateLoadedRow, as the stamp was already checked above.
        updateRow(db, RecordTable(kind), QStringLiteral("HealthIR"), record.id, fields);
    } else {
        record.id = insertRow(db, RecordTable(kind), fields);
    }
    tx.commit();
    return record.id;
}

bool DeleteHealthRecord(Database& db, HealthKind kind, qint64 id, const RecordStamp& listed) {
    Transaction tx(db);
    // Locked before its charge is read: a second delete elsewhere waits and
    // then finds no record, so the charge is reversed once.
    if (!LockRowForDelete(db, RecordTable(kind), QStringLiteral("HealthIR"), id, listed)) {
        // A false result from the lock ends the delete with nothing changed.
        return false;
    }
    const std::optional<HealthRecord> r = ReadHealthRecord(db, kind, id);
    if (!r) {
        return false;
    }
    // Closed (negative) links and links whose charge row is gone leave the ledger alone.
    if (r->chargeLink > 0 && LoadLinkedCharge(db, r->chargeLink)) {
        RequirePostingRight();
        DeleteHorseChargeRow(db, r->chargeLink);
    }
    execSql(
        db,
        QStringLiteral("DELETE FROM ") + RecordTable(kind) + QStringLiteral(" WHERE HealthIR = ?"),
        {id});
    tx.commit();
    return true;
}

int RecordHealthForHorses(Database& db, const ManyHorsesHealth& entry, const QList<qint64>& chosen,
                          std::vector<qint64>* gone) {
    // The date and the posting right are checked before the transaction, so a refusal writes
    // nothing.
    const QString date = StoredDate(entry.date);
    if (entry.charge) {
        RequirePostingRight();
    }
    Transaction tx(db);
    // Horses no longer stored are left out and reported through gone; with none left, 0 returns
    // without committing.
    const std::vector<qint64> horses =
        LockStoredHorses(db, std::vector<qint64>(chosen.begin(), chosen.end()), gone);
    if (horses.empty()) {
        return 0;
    }
    LockChosenTreatment(db, entry.kind, entry.treatmentId);
    // One prepared insert is reused for every horse.
    Query insert(db, QStringLiteral("INSERT INTO ") + RecordTable(entry.kind) +
                         QStringLiteral(" (refHorseID, refListID, dteDate, memNotes, refGLID, "
                                        "refGLHorseChargeID) VALUES (?, ?, ?, ?, ?, ?)"));
    for (qint64 horse : horses) {
        qint64 link = 0;
        if (entry.charge) {
            HorseEntry charge = *entry.charge;
            charge.horseId = horse;
            charge.date = date;
            // Each horse gets its own copy of the charge, and its record stores that charge's
            // link.
            link = PostHorseCharge(db, charge);
        }
        insert.bind(horse)
            .bind(entry.treatmentId)
            .bind(date)
            .bind(entry.notes)
            .bind(entry.glId)
            .bind(link)
            .exec();
    }
    tx.commit();
    // The count of horses recorded, which can be lower than the number chosen.
    return int(horses.size());
}

// Every record of every kind gets link -1, so SettleCharge and DeleteHealthRecord never reverse
// those charges again; returns the rows updated across all kinds.
int CloseHealthChargeLinks(Database& db) {
    Transaction tx(db);
    int changed = 0;
    for (HealthKind kind : kAllHealthKinds) {
        changed += execSql(db, QStringLiteral("UPDATE ") + RecordTable(kind) +
                                   QStringLiteral(" SET refGLHorseChargeID = -1"));
    }
    tx.commit();
    return changed;
}

// ---- Irregular visits ----

std::vector<IrregularListRow> ListIrregularVisits(Database& db, qint64 horse) {
    Query q(db,
            QStringLiteral("SELECT HorseHealthIrregularIR, dteDate, strDiagnosis, strVet "
                           "FROM tHorseHealthIrregular WHERE refHorseID = ? "
                           "ORDER BY dteDate, HorseHealthIrregularIR"),
            {horse});
    q.exec();
    std::vector<IrregularListRow> out;
    while (q.next()) {
        const qint64 id = q.lng(0);
        // The stamp holds the three columns the list shows.
        out.push_back({id, q.str(1), q.str(2), q.str(3),
                       RecordStamp(QStringLiteral("tHorseHealthIrregular"),
                                   QStringLiteral("HorseHealthIrregularIR"), id,
                                   {{QStringLiteral("dteDate"), q.value(1)},
                                    {QStringLiteral("strDiagnosis"), q.value(2)},
                                    {QStringLiteral("strVet"), q.value(3)}})});
    }
    return out;
}

std::optional<IrregularVisit> LoadIrregularVisit(Database& db, qint64 id) {
    Query q(db,
            QStringLiteral("SELECT HorseHealthIrregularIR, refHorseID, dteDate, strVet, "
                           "strDiagnosis, memNotes, strPicturePath FROM tHorseHealthIrregular "
                           "WHERE HorseHealthIrregularIR = ?"),
            {id});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    // Values follow the SELECT order: key, horse, date, vet, diagnosis, notes, picture path.
    return IrregularVisit{q.lng(0),
                          q.lng(1),
                          q.str(2),
                          q.str(3),
                          q.str(4),
                          q.str(5),
                          q.str(6),
                          RecordStamp::Of(q, QStringLiteral("tHorseHealthIrregular"),
                                          QStringLiteral("HorseHealthIrregularIR"), id)};
}

// Vet, then diagnosis, then date are checked; the first failure is returned and an empty string
// means accepted.
QString CheckIrregularVisit(const IrregularVisit& v) {
    if (v.vet.trimmed().isEmpty()) {
        return QStringLiteral("Vet must be entered.");
    }
    if (v.diagnosis.trimmed().isEmpty()) {
        return QStringLiteral("Diagnosis must be entered.");
    }
    if (!ParseDateText(v.date)) {
        return NotADateMessage(QStringLiteral("Date"), v.date);
    }
    return {};
}

qint64 SaveIrregularVisit(Database& db, const IrregularVisit& v) {
    const QString refusal = CheckIrregularVisit(v);
    if (!refusal.isEmpty()) {
        // The same text CheckIrregularVisit gives travels as std::invalid_argument, so nothing is
        // saved.
        throw std::invalid_argument(refusal.toStdString());
    }
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("refHorseID"), v.horseId},
        {QStringLiteral("strVet"), v.vet},
        {QStringLiteral("dteDate"), StoredDate(v.date)},
        {QStringLiteral("strDiagnosis"), v.diagnosis},
        {QStringLiteral("memNotes"), v.notes},
        {QStringLiteral("strPicturePath"), v.picturePath},
    };
    return SaveHorseRow(db, v.horseId, QStringLiteral("tHorseHealthIrregular"),
                        QStringLiteral("HorseHealthIrregularIR"), v.id, fields, v.loaded);
}

void DeleteIrregularVisit(Database& db, qint64 id, const RecordStamp& listed) {
    Transaction tx(db);
    LockRowForDelete(db, QStringLiteral("tHorseHealthIrregular"),
                     QStringLiteral("HorseHealthIrregularIR"), id, listed);
    execSql(db,
            QStringLiteral("DELETE FROM tHorseHealthIrregular WHERE HorseHealthIrregularIR = ?"),
            {id});
    tx.commit();
}

// ---- Blood tests ----

const std::array<BloodField, kBloodValueCount>& BloodFields() {
    // Each entry holds the tBlood column, its caption and a third number that BloodCheckOrder
    // treats as the page; the array order is also the order of BloodColumns and of the values in
    // BloodTest.
    static const std::array<BloodField, kBloodValueCount> fields = {{
        {"dblPCV", "PCV", 1},
        {"dblHP", "HP", 1},
        {"dblWCC", "WCC", 1},
        {"dblRCC", "RCC", 1},
        {"dblDiffCountN", "Diff Count N", 2},
        {"dblDiffCountL", "Diff Count L", 2},
        {"dblDiffCountM", "Diff Count M", 2},
        {"dblDiffCountE", "Diff Count E", 2},
        {"dblElectrolytesNa", "Electrolytes Na", 2},
        {"dblElectrolytesK", "Electrolytes K", 2},
        {"dblEnzymesAST", "Enzymes AST", 2},
        {"dblEnzymesCK", "Enzymes CK", 2},
        {"dblEnzymesGGT", "Enzymes GGT", 2},
        {"dblProteinTotal", "Protein Total", 3},
        {"dblAlbumen", "Albumen", 3},
        {"dblCO2", "CO2", 3},
        {"dblBilirubinTotal", "Bilirubin Total", 3},
        {"dblESR15", "ESR 15", 3},
        {"dblESR30", "ESR 30", 3},
        {"dblESR45", "ESR 45", 3},
        {"dblESR60", "ESR 60", 3},
    }};
    return fields;
}

const std::array<int, kBloodValueCount>& BloodCheckOrder() {
    // PCV..RCC, then page 3, then page 2.
    static const std::array<int, kBloodValueCount> order = {0,  1, 2, 3, 13, 14, 15, 16, 17, 18, 19,
                                                            20, 4, 5, 6, 7,  8,  9,  10, 11, 12};
    return order;
}

namespace {

QString BloodColumns() {
    QStringList columns;
    for (const BloodField& f : BloodFields()) {
        columns << QString::fromLatin1(f.column);
    }
    return columns.join(QStringLiteral(", "));
}

BloodTest ReadBloodTest(Query& q) {
    BloodTest t;
    t.id = q.lng(0);
    t.horseId = q.lng(1);
    t.date = q.str(2);
    t.vet = q.str(3);
    for (int i = 0; i < kBloodValueCount; ++i) {
        // Columns 0 to 3 are key, horse, date and vet, so column 4 + i holds BloodFields()[i]; i =
        // 13 reads column 17, dblProteinTotal.
        t.values[size_t(i)] = q.dbl(4 + i);
    }
    t.loaded = RecordStamp::Of(q, QStringLiteral("tBlood"), QStringLiteral("BloodIR"), t.id);
    return t;
}

std::vector<BloodTest> ReadBloodTests(Database& db, const QString& where, qint64 key) {
    // where is put into the SQL as a column name and only key is bound.
    Query q(db,
            QStringLiteral("SELECT BloodIR, refHorseID, dteDate, strVet, ") + BloodColumns() +
                QStringLiteral(" FROM tBlood WHERE ") + where +
                QStringLiteral(" = ? ORDER BY BloodIR"),
            {key});
    q.exec();
    std::vector<BloodTest> out;
    while (q.next()) {
        out.push_back(ReadBloodTest(q));
    }
    return out;
}

}  // namespace

std::vector<BloodTest> ListBloodTests(Database& db, qint64 horse) {
    return ReadBloodTests(db, QStringLiteral("refHorseID"), horse);
}

std::optional<BloodTest> LoadBloodTest(Database& db, qint64 id) {
    std::vector<BloodTest> tests = ReadBloodTests(db, QStringLiteral("BloodIR"), id);
    if (tests.empty()) {
        return std::nullopt;
    }
    // Only the first row is kept.
    return tests.front();
}

QString CheckBloodValues(qint64 horse, const std::array<QString, kBloodValueCount>& typed,
                         std::array<double, kBloodValueCount>* out) {
    // The horse is checked before any value.
    if (horse <= 0) {
        return QStringLiteral("Horse must be selected.");
    }
    // The first non-numeric value in check order is reported; with bad PCV and bad Protein Total,
    // PCV is named, and out may already hold the values checked before it.
    for (int i : BloodCheckOrder()) {
        bool numeric = false;
        const double value = ParseAmount(typed[size_t(i)], &numeric);
        if (!numeric) {
            return QString::fromLatin1(BloodFields()[size_t(i)].caption) +
                   QStringLiteral(" is not numeric!");
        }
        if (out) {
            (*out)[size_t(i)] = value;
        }
    }
    return {};
}

qint64 SaveBloodTest(Database& db, const BloodTest& t) {
    // An unreadable date throws here, before anything is written.
    std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("dteDate"), StoredDate(t.date)},
        {QStringLiteral("refHorseID"), t.horseId},
        {QStringLiteral("strVet"), t.vet},
    };
    for (int i = 0; i < kBloodValueCount; ++i) {
        fields.emplace_back(QString::fromLatin1(BloodFields()[size_t(i)].column),
                            t.values[size_t(i)]);
    }
    return SaveHorseRow(db, t.horseId, QStringLiteral("tBlood"), QStringLiteral("BloodIR"), t.id,
                        fields, t.loaded);
}

void DeleteBloodTest(Database& db, qint64 id, const RecordStamp& listed) {
    Transaction tx(db);
    LockRowForDelete(db, QStringLiteral("tBlood"), QStringLiteral("BloodIR"), id, listed);
    execSql(db, QStringLiteral("DELETE FROM tBlood WHERE BloodIR = ?"), {id});
    tx.commit();
}

}  // namespace kelvo
