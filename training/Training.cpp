/*
 * Reads and writes a horse-management database's training data: a catalogue of training
 * activities, daily training records that may carry a horse charge in the ledger, forecast
 * records, and feed leavings entries. List functions return rows carrying a RecordStamp of the
 * values shown, and load functions return a record with its stamp. Later saves and deletes compare
 * against that stamp so they can refuse a row changed or deleted since it was read. Saves and
 * deletes run inside a Transaction and take row locks before writing. Only daily records post,
 * keep or reverse a horse charge, and a charge is posted, changed or reversed only after the
 * Debtors right is checked. Multi-horse adds insert one row per horse still stored, all in one
 * transaction.
 */
#include "training/Training.h"

#include <QStringList>

#include "common/Refused.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "ledger/PostingRights.h"
#include "ledger/Ledger.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"

namespace kelvo {

namespace {

// Runs the given query and turns each row into a choice, taking column 0 as the key and column 1
// as the text, in the query's own order; an empty result gives an empty list.
std::vector<ChoiceEntry> choicesOf(Query& q) {
    std::vector<ChoiceEntry> out;
    q.exec();
    while (q.next()) {
        out.push_back({q.lng(0), q.str(1)});
    }
    return out;
}

// The joined day list of the daily and forecast tables: a row shows only
// while its horse, activity and track exist.
std::vector<DayListRow> activityDayList(Database& db, const QString& table, const QString& key,
                                        const QString& date) {
    // The table and key column are spliced into the SQL text through %1 and %2, and only the date
    // is bound, so callers pass fixed names. Rows come ordered by the record's key column.
    Query q(db,
            QStringLiteral("SELECT tHorse.HorseIR, tHorse.strName, tHorse.strLocation, "
                           "r.strDescription, tTrack.strDescription, r.%2, r.refTrackID "
                           "FROM ((tHorse INNER JOIN %1 r ON tHorse.HorseIR = r.refHorseID) "
                           "INNER JOIN tTrainingActivities ON r.refTrainingActivitiesID = "
                           "tTrainingActivities.TrainingActivitiesIR) "
                           "INNER JOIN tTrack ON r.refTrackID = tTrack.TrackIR "
                           "WHERE r.dteDate = ? ORDER BY r.%2")
                .arg(table, key),
            {date});
    q.exec();
    std::vector<DayListRow> out;
    while (q.next()) {
        DayListRow row;
        row.horseId = q.lng(0);
        row.horseName = q.str(1);
        row.location = q.str(2);
        row.description = q.str(3);
        row.track = q.str(4);
        row.key = q.lng(5);
        // The stamp keeps the horse, description and track as listed, which are the values a later
        // delete of this row is checked against.
        row.listed = RecordStamp(table, key, row.key,
                                 {{QStringLiteral("refHorseID"), q.value(0)},
                                  {QStringLiteral("strDescription"), q.value(3)},
                                  {QStringLiteral("refTrackID"), q.value(6)}});
        out.push_back(row);
    }
    return out;
}

// Whether the current ledger's horse charge chargeKey is the daily record's
// own: it exists, is for the record's horse, and no other record (training or
// health) names it.
bool ownsCharge(Database& db, qint64 recordKey, qint64 horse, qint64 chargeKey) {
    // A key of 0 or below means the record has no charge, so no query runs.
    if (chargeKey <= 0) {
        return false;
    }
    // First check: the charge row exists and is for this horse, so a charge whose horse differs is
    // not owned.
    const QVariant found =
        scalar(db,
               QStringLiteral("SELECT count(*) FROM tGLHorseCharge WHERE GLHorseChargeIR = ? AND "
                              "refHorseID = ?"),
               {chargeKey, horse});
    if (found.toLongLong() == 0) {
        return false;
    }
    // Second check sums the references from other daily records (this record's own key is
    // excluded) and from the four health tables. For example, if a farrier row also names charge
    // 42, the sum is at least 1, the function returns false, and the daily record leaves charge 42
    // alone.
    const QVariant others =
        scalar(db,
               QStringLiteral(
                   "SELECT (SELECT count(*) FROM tTrainingHorseActivities "
                   "WHERE refGLHorseChargeID = ? AND TrainingHorseActivitiesIR <> ?) "
                   "+ (SELECT count(*) FROM tHorseHealthFarrier WHERE refGLHorseChargeID = ?) "
                   "+ (SELECT count(*) FROM tHorseHealthDeworming WHERE refGLHorseChargeID = ?) "
                   "+ (SELECT count(*) FROM tHorseHealthImmunisation "
                   "WHERE refGLHorseChargeID = ?) "
                   "+ (SELECT count(*) FROM tHorseHealthDental WHERE refGLHorseChargeID = ?)"),
               {chargeKey, recordKey, chargeKey, chargeKey, chargeKey, chargeKey});
    return others.toLongLong() == 0;
}

// Builds one horse's ledger entry from the charge fields and the record's date. SaveDailyRecord
// compares it with the stored row, and AddDailyRecords posts one per horse.
HorseEntry horseEntry(qint64 horse, const QString& date, const TrainingCharge& charge) {
    HorseEntry entry;
    entry.horseId = horse;
    entry.accountNameId = charge.accountNameId;
    entry.description = charge.description;
    entry.amount = charge.amount;
    entry.date = date;
    entry.vat = charge.vat;
    entry.discountable = charge.discountable;
    entry.monthly = charge.monthly;
    return entry;
}

// The amount counts as unchanged while it reads the same with two decimals:
// a stored amount with more decimals (a pro-rata reduction) is not posted
// again just because the window showed it rounded.
bool sameCharge(const std::optional<HorseEntry>& a, const HorseEntry& b) {
    // A missing stored row (empty optional) never counts as the same. Example: a stored 12.3333
    // reads 12.33, and when the window sends back 12.33 both format alike, so the charge is kept
    // rather than posted again.
    return a && a->horseId == b.horseId && a->accountNameId == b.accountNameId &&
           a->description == b.description && FormatAmount(a->amount) == FormatAmount(b.amount) &&
           a->date == b.date && a->vat == b.vat && a->discountable == b.discountable &&
           a->monthly == b.monthly;
}

// Refuses a charge to be posted, changed or reversed by a user without the
// Debtors right, before anything of it is written.
void RequirePostingRight() {
    // Throws instead of returning a flag, so the caller stops before its next write.
    if (!MayPostMoney()) {
        throw RefusedError(NoDebtorsRightMessage());
    }
}

// Named placeholders shared by the single-record insert in SaveDailyRecord and the per-horse
// inserts in AddDailyRecords, and filled by bindDaily.
const QString kDailyInsert = QStringLiteral(
    "INSERT INTO tTrainingHorseActivities (refTrainingActivitiesID, refHorseID, refTrackID, "
    "dteDate, strDescription, refGLID, refGLHorseChargeID) "
    "VALUES (:activity, :horse, :track, :date, :description, :gl, :charge)");

// Binds every placeholder of kDailyInsert, so the one prepared statement can be executed again
// after each rebind.
void bindDaily(Query& q, const DailyRecord& r) {
    q.bind(QStringLiteral(":activity"), r.activity)
        .bind(QStringLiteral(":horse"), r.horse)
        .bind(QStringLiteral(":track"), r.track)
        .bind(QStringLiteral(":date"), r.date)
        .bind(QStringLiteral(":description"), r.description)
        .bind(QStringLiteral(":gl"), r.glId)
        .bind(QStringLiteral(":charge"), r.chargeKey);
}

// Adds the row (key 0) or rewrites it, refused when it was changed or
// deleted since it was loaded; returns its key.
qint64 saveRow(Database& db, const QString& table, const QString& keyColumn, qint64 key,
               const std::vector<std::pair<QString, QVariant>>& fields,
               const RecordStamp& loaded = {}) {
    // A positive key means an existing row: updateLoadedRow gets the loaded stamp to check
    // against, and the same key is returned. A key of 0 or below inserts, and insertRow's new key
    // is returned.
    if (key > 0) {
        updateLoadedRow(db, table, keyColumn, key, fields, loaded);
        return key;
    }
    return insertRow(db, table, fields);
}

// An activity chosen for a daily record, still stored and kept so until the
// save ends (LockChosenEntry); none chosen (0) is not looked for.
void LockChosenActivity(Database& db, qint64 activity) {
    if (activity > 0) {
        LockChosenEntry(db, QStringLiteral("tTrainingActivities"),
                        QStringLiteral("TrainingActivitiesIR"), activity,
                        QStringLiteral("training activity"));
    }
}

void deleteRow(Database& db, const QString& table, const QString& keyColumn, qint64 key,
               const RecordStamp& listed = {}) {
    // The lock with its stamp check and the DELETE share one transaction, which is committed only
    // after both.
    Transaction tx(db);
    LockRowForDelete(db, table, keyColumn, key, listed);
    execSql(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
    tx.commit();
}

// Adds one row per horse still stored with the same fields (refHorseID among
// them takes each horse), the statement prepared once, in one transaction;
// the horses deleted since they were chosen go to *gone.
std::vector<qint64> addForHorses(Database& db, const QString& table,
                                 const std::vector<std::pair<QString, QVariant>>& fields,
                                 const std::vector<qint64>& chosen, std::vector<qint64>* gone) {
    // Columns and :name placeholders are built from the same field names, so column i matches
    // parameter i. The fields must include refHorseID, because the loop below rebinds that
    // placeholder for each horse.
    QStringList columns;
    QStringList params;
    for (const auto& field : fields) {
        columns << field.first;
        params << QLatin1Char(':') + field.first;
    }
    Transaction tx(db);
    // Runs inside the transaction, and only the horses it returns get a row.
    const std::vector<qint64> horses = LockStoredHorses(db, chosen, gone);
    Query insert(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // Every field is bound once before the loop, and inside it only :refHorseID is rebound,
    // overriding the value from fields. Example: if horses 5 and 9 are chosen and 9 was deleted,
    // one insert runs, keys holds one entry and 9 goes to *gone.
    for (const auto& field : fields) {
        insert.bind(QLatin1Char(':') + field.first, field.second);
    }
    std::vector<qint64> keys;
    for (qint64 horse : horses) {
        insert.bind(QStringLiteral(":refHorseID"), horse);
        insert.exec();
        // Keys come back in the order of the horses LockStoredHorses returned.
        keys.push_back(insert.lastInsertId());
    }
    tx.commit();
    return keys;
}

}  // namespace

// ---- The activity catalogue ----

std::vector<TrainingActivity> ListTrainingActivities(Database& db) {
    // Sorted by description and then by key, so equal descriptions keep a stable order.
    Query q(db, QStringLiteral("SELECT TrainingActivitiesIR, strDescription, refGLID "
                               "FROM tTrainingActivities ORDER BY strDescription, "
                               "TrainingActivitiesIR"));
    q.exec();
    std::vector<TrainingActivity> out;
    while (q.next()) {
        // Each activity carries its stamp for a later save or delete from this list.
        out.push_back({q.lng(0), q.str(1), q.lng(2),
                       RecordStamp::Of(q, QStringLiteral("tTrainingActivities"),
                                       QStringLiteral("TrainingActivitiesIR"), q.lng(0))});
    }
    return out;
}

std::optional<TrainingActivity> LoadTrainingActivity(Database& db, qint64 key) {
    Query q(db,
            QStringLiteral("SELECT TrainingActivitiesIR, strDescription, refGLID "
                           "FROM tTrainingActivities WHERE TrainingActivitiesIR = ?"),
            {key});
    q.exec();
    // An unknown key, such as one deleted elsewhere, gives nullopt rather than an error.
    if (!q.next()) {
        return std::nullopt;
    }
    return TrainingActivity{q.lng(0), q.str(1), q.lng(2),
                            RecordStamp::Of(q, QStringLiteral("tTrainingActivities"),
                                            QStringLiteral("TrainingActivitiesIR"), key)};
}

QString CheckTrainingActivity(const TrainingActivity& activity) {
    // Only the description is required, and whitespace alone counts as empty; the GL id is not
    // checked. An empty string means the activity is acceptable.
    if (activity.description.trimmed().isEmpty()) {
        return QStringLiteral("Description must be entered.");
    }
    return {};
}

qint64 SaveTrainingActivity(Database& db, const TrainingActivity& activity) {
    // A key of 0 inserts; any other key updates the row, checked against the stamp taken at load.
    return saveRow(db, QStringLiteral("tTrainingActivities"),
                   QStringLiteral("TrainingActivitiesIR"), activity.key,
                   {{QStringLiteral("strDescription"), activity.description},
                    {QStringLiteral("refGLID"), activity.glId}},
                   activity.loaded);
}

bool TrainingActivityInUse(Database& db, qint64 key) {
    // Only daily records are counted; forecast rows that name the activity do not make it in use.
    return scalar(db,
                  QStringLiteral("SELECT count(*) FROM tTrainingHorseActivities "
                                 "WHERE refTrainingActivitiesID = ?"),
                  {key})
               .toLongLong() > 0;
}

// Returns false without deleting when a daily record still names the activity; that path returns
// before tx.commit().
bool DeleteTrainingActivity(Database& db, qint64 key, const RecordStamp& listed) {
    Transaction tx(db);
    LockRowForDelete(db, QStringLiteral("tTrainingActivities"),
                     QStringLiteral("TrainingActivitiesIR"), key, listed);
    // A daily record saved elsewhere meanwhile is waited for and then seen.
    LockTableOnServer(db, QStringLiteral("tTrainingHorseActivities"), TableLock::AgainstWriters);
    if (TrainingActivityInUse(db, key)) {
        return false;
    }
    // No stamp is passed here, because the row was already locked and checked against the listed
    // stamp above.
    deleteRow(db, QStringLiteral("tTrainingActivities"), QStringLiteral("TrainingActivitiesIR"),
              key);
    tx.commit();
    return true;
}

// ---- What the training windows share ----

std::vector<ChoiceEntry> TrainingActivityChoices(Database& db) {
    Query q(db,
            QStringLiteral("SELECT TrainingActivitiesIR, strDescription FROM "
                           "tTrainingActivities ORDER BY strDescription, TrainingActivitiesIR"));
    return choicesOf(q);
}

std::vector<ChoiceEntry> TrackChoices(Database& db) {
    std::vector<ChoiceEntry> out;
    // Track choices come from the Track look-up list, not from a table of their own.
    for (const LookUpEntry& track : ListLookUps(db, LookUpList::Track)) {
        out.push_back({track.key, track.description});
    }
    return out;
}

QString CheckTrainingEntry(TrainingEntryKind kind, const TrainingEntryToCheck& entry,
                           qint64 chargeItem) {
    // Checks run in a fixed order and only the first failure is returned. Many-horse kinds skip
    // the horse check, a single forecast needs no description, and only DailyMany needs a charge
    // item. Example: ForecastMany with activity 3 and track 0 returns "Track must be selected."
    const bool many =
        kind == TrainingEntryKind::DailyMany || kind == TrainingEntryKind::ForecastMany;
    if (entry.activity <= 0) {
        return QStringLiteral("Training Activity must be selected.");
    }
    if (!many && entry.horse <= 0) {
        return QStringLiteral("Horse must be selected.");
    }
    if (entry.track <= 0) {
        return QStringLiteral("Track must be selected.");
    }
    if (kind != TrainingEntryKind::ForecastOne && entry.description.trimmed().isEmpty()) {
        return QStringLiteral("Charge Description must be entered.");
    }
    if (kind == TrainingEntryKind::DailyMany && chargeItem <= 0) {
        return QStringLiteral("Charge must be selected.");
    }
    return {};
}

// ---- Daily training ----

std::vector<DayListRow> ListDailyRecords(Database& db, const QString& date) {
    return activityDayList(db, QStringLiteral("tTrainingHorseActivities"),
                           QStringLiteral("TrainingHorseActivitiesIR"), date);
}

// The charge key is read as stored; whether the record still owns that charge is decided
// separately by ownsCharge.
std::optional<DailyRecord> LoadDailyRecord(Database& db, qint64 key) {
    Query q(db,
            QStringLiteral("SELECT TrainingHorseActivitiesIR, refHorseID, refTrainingActivitiesID, "
                           "refTrackID, dteDate, strDescription, refGLID, refGLHorseChargeID "
                           "FROM tTrainingHorseActivities WHERE TrainingHorseActivitiesIR = ?"),
            {key});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    DailyRecord r;
    r.key = q.lng(0);
    r.horse = q.lng(1);
    r.activity = q.lng(2);
    r.track = q.lng(3);
    r.date = q.str(4);
    r.description = q.str(5);
    r.glId = q.lng(6);
    r.chargeKey = q.lng(7);
    r.loaded = RecordStamp::Of(q, QStringLiteral("tTrainingHorseActivities"),
                               QStringLiteral("TrainingHorseActivitiesIR"), key);
    return r;
}

std::optional<TrainingCharge> CurrentTrainingCharge(Database& db, const DailyRecord& record) {
    // Returns nullopt both when there is no charge and when the key is not this record's own, so a
    // shared or foreign charge is never presented as this record's.
    if (!ownsCharge(db, record.key, record.horse, record.chargeKey)) {
        return std::nullopt;
    }
    Query q(db,
            QStringLiteral("SELECT refGLAccountNameID, strDescription, dblAmount, bVATCharge, "
                           "bDiscountable, bMonthly FROM tGLHorseCharge WHERE GLHorseChargeIR = ?"),
            {record.chargeKey});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    TrainingCharge c;
    c.accountNameId = q.lng(0);
    c.description = q.str(1);
    c.amount = q.dbl(2);
    // The three flags are read by column name, while the other fields are read by position.
    c.vat = q.bln("bVATCharge");
    c.discountable = q.bln("bDiscountable");
    c.monthly = q.bln("bMonthly");
    return c;
}

DailySaveResult SaveDailyRecord(Database& db, DailyRecord record,
                                const std::optional<TrainingCharge>& charge) {
    Transaction tx(db);
    // Before any money moves: a refusal leaves every balance as it was. The
    // horse first, as a delete of the horse locks it before its records.
    LockHorseForWrite(db, record.horse);
    EnsureUnchanged(db, record.loaded);
    // An activity the record already had is in use, so no delete takes it.
    if (!record.loaded.isSet() ||
        record.loaded.value(QStringLiteral("refTrainingActivitiesID")).toLongLong() !=
            record.activity) {
        // Example: loaded activity 4 and record.activity 4 takes no lock, while a change to 7
        // locks activity 7. A new record has no loaded stamp, so its activity is always locked.
        LockChosenActivity(db, record.activity);
    }
    bool own = false;
    qint64 storedCharge = 0;
    if (record.key > 0) {
        // The stored record is read again inside the transaction, so ownership is judged on the
        // stored charge key rather than the one the caller holds.
        const std::optional<DailyRecord> before = LoadDailyRecord(db, record.key);
        if (!before) {
            throw DbError(QStringLiteral("The training record no longer exists."));
        }
        storedCharge = before->chargeKey;
        own = ownsCharge(db, before->key, before->horse, storedCharge);
    }
    // A key that names no charge of this record (history, deleted, another
    // record's) is never touched.
    const bool vanished = storedCharge > 0 && !own;

    DailySaveResult result;
    // There are four cases. A wanted, unchanged charge is kept. A wanted charge that differs
    // reverses the owned old one and posts the new one. No wanted charge but an owned one reverses
    // it. Otherwise the stored key stays as it is.
    if (charge) {
        const HorseEntry wanted = horseEntry(record.horse, record.date, *charge);
        // Example: stored charge 42 with fields that format the same is kept, and neither a
        // posting nor the right check happens.
        if (own && sameCharge(ReadHorseChargeRow(db, storedCharge), wanted)) {
            record.chargeKey = storedCharge;
        } else {
            // Reversed and posted again as any horse charge: only the charged
            // owners of the old and the new horse move.
            RequirePostingRight();
            if (own) {
                DeleteHorseChargeRow(db, storedCharge);
            }
            record.chargeKey = PostHorseCharge(db, wanted);
            // Tells the caller a new charge was posted while the old key named a charge this
            // record did not own.
            result.replacedVanishedCharge = vanished;
        }
    } else if (own) {
        RequirePostingRight();
        // The charge is reversed and the record's key is cleared, so the row no longer points at
        // it.
        DeleteHorseChargeRow(db, storedCharge);
        record.chargeKey = 0;
    } else {
        record.chargeKey = storedCharge;  // 0, or the key of a charge that has left
    }

    if (record.key > 0) {
        // Every column is rewritten, including the charge key chosen above; the stamp was already
        // checked by EnsureUnchanged, so a plain updateRow is used.
        updateRow(db, QStringLiteral("tTrainingHorseActivities"),
                  QStringLiteral("TrainingHorseActivitiesIR"), record.key,
                  {{QStringLiteral("refTrainingActivitiesID"), record.activity},
                   {QStringLiteral("refHorseID"), record.horse},
                   {QStringLiteral("refTrackID"), record.track},
                   {QStringLiteral("dteDate"), record.date},
                   {QStringLiteral("strDescription"), record.description},
                   {QStringLiteral("refGLID"), record.glId},
                   {QStringLiteral("refGLHorseChargeID"), record.chargeKey}});
    } else {
        Query insert(db, kDailyInsert);
        bindDaily(insert, record);
        insert.exec();
        // A new record takes its key from the insert, and that key is returned in the result.
        record.key = insert.lastInsertId();
    }
    tx.commit();
    result.key = record.key;
    result.chargeKey = record.chargeKey;
    return result;
}

bool DeleteDailyRecord(Database& db, qint64 key, const RecordStamp& listed) {
    Transaction tx(db);
    // When LockRowForDelete reports false, nothing is deleted and false is returned.
    if (!LockRowForDelete(db, QStringLiteral("tTrainingHorseActivities"),
                          QStringLiteral("TrainingHorseActivitiesIR"), key, listed)) {
        return false;
    }
    const std::optional<DailyRecord> record = LoadDailyRecord(db, key);
    // The row can be gone even after the lock, and then nothing is deleted.
    if (!record) {
        return false;
    }
    // Only an owned charge is reversed. A shared or foreign charge stays in the ledger while the
    // record is deleted.
    if (ownsCharge(db, record->key, record->horse, record->chargeKey)) {
        RequirePostingRight();
        DeleteHorseChargeRow(db, record->chargeKey);
    }
    deleteRow(db, QStringLiteral("tTrainingHorseActivities"),
              QStringLiteral("TrainingHorseActivitiesIR"), key);
    tx.commit();
    return true;
}

std::vector<qint64> AddDailyRecords(Database& db, const std::vector<qint64>& chosen,
                                    const DailyRecord& record,
                                    const std::optional<TrainingCharge>& charge,
                                    std::vector<qint64>* gone) {
    // The right is checked once, before the transaction, because every horse will then get a
    // charge.
    if (charge) {
        RequirePostingRight();
    }
    Transaction tx(db);
    const std::vector<qint64> horses = LockStoredHorses(db, chosen, gone);
    // The activity is locked only when some horse remains. With no horses, no insert runs and an
    // empty key list is returned.
    if (!horses.empty()) {
        LockChosenActivity(db, record.activity);
    }
    Query insert(db, kDailyInsert);
    std::vector<qint64> keys;
    keys.reserve(horses.size());
    for (qint64 horse : horses) {
        DailyRecord r = record;
        r.horse = horse;
        // Each horse gets its own posted charge, built from the same charge fields; without a
        // charge the key is 0.
        r.chargeKey = charge ? PostHorseCharge(db, horseEntry(horse, r.date, *charge)) : 0;
        bindDaily(insert, r);
        insert.exec();
        keys.push_back(insert.lastInsertId());
    }
    tx.commit();
    return keys;
}

// ---- Forecast training ----

std::vector<DayListRow> ListForecastRecords(Database& db, const QString& date) {
    return activityDayList(db, QStringLiteral("tTrainingHorseForecast"),
                           QStringLiteral("TrainingHorseForecastIR"), date);
}

std::optional<ForecastRecord> LoadForecastRecord(Database& db, qint64 key) {
    Query q(db,
            QStringLiteral("SELECT TrainingHorseForecastIR, refHorseID, refTrainingActivitiesID, "
                           "refTrackID, dteDate, strDescription FROM tTrainingHorseForecast "
                           "WHERE TrainingHorseForecastIR = ?"),
            {key});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    // Fields are filled by position in the order of the SELECT.
    return ForecastRecord{q.lng(0),
                          q.lng(1),
                          q.lng(2),
                          q.lng(3),
                          q.str(4),
                          q.str(5),
                          RecordStamp::Of(q, QStringLiteral("tTrainingHorseForecast"),
                                          QStringLiteral("TrainingHorseForecastIR"), key)};
}

namespace {
std::vector<std::pair<QString, QVariant>> forecastFields(const ForecastRecord& r) {
    // These columns serve both the single save and the multi-horse add. In the add, the refHorseID
    // value here is overridden for each horse.
    return {{QStringLiteral("refTrainingActivitiesID"), r.activity},
            {QStringLiteral("refHorseID"), r.horse},
            {QStringLiteral("refTrackID"), r.track},
            {QStringLiteral("dteDate"), r.date},
            {QStringLiteral("strDescription"), r.description}};
}
}  // namespace

qint64 SaveForecastRecord(Database& db, const ForecastRecord& record) {
    // Saves go through SaveHorseRow with the record's horse, unlike the catalogue, which uses
    // saveRow.
    return SaveHorseRow(db, record.horse, QStringLiteral("tTrainingHorseForecast"),
                        QStringLiteral("TrainingHorseForecastIR"), record.key,
                        forecastFields(record), record.loaded);
}

void DeleteForecastRecord(Database& db, qint64 key, const RecordStamp& listed) {
    // Locked and checked against the listed stamp, then deleted in its own transaction.
    deleteRow(db, QStringLiteral("tTrainingHorseForecast"),
              QStringLiteral("TrainingHorseForecastIR"), key, listed);
}

std::vector<qint64> AddForecastRecords(Database& db, const std::vector<qint64>& horses,
                                       const ForecastRecord& record, std::vector<qint64>* gone) {
    // Returns the new keys, one per horse still stored; the horses that are gone go to *gone.
    return addForHorses(db, QStringLiteral("tTrainingHorseForecast"), forecastFields(record),
                        horses, gone);
}

// ---- Feed and leavings ----

QString CheckLeavingsEntry(const LeavingsEntry& entry, bool checkHorse) {
    if (checkHorse && entry.horse <= 0) {
        return QStringLiteral("Horse must be selected.");
    }
    // Quantity is free text and is checked only for being non-blank, not as a number.
    if (entry.quantity.trimmed().isEmpty()) {
        return QStringLiteral("Quantity must be entered.");
    }
    if (entry.description.trimmed().isEmpty()) {
        return QStringLiteral("Description must be entered.");
    }
    return {};
}

std::vector<DayListRow> ListLeavings(Database& db, const QString& date) {
    // Unlike the activity lists, only the horse is joined, so a row shows while its horse exists.
    // Rows come ordered by key.
    Query q(db,
            QStringLiteral("SELECT tHorse.HorseIR, tHorse.strName, l.strQty, l.strDescription, "
                           "l.TrainingHorseLeavingsIR FROM tTrainingHorseLeavings l "
                           "INNER JOIN tHorse ON l.refHorseID = tHorse.HorseIR "
                           "WHERE l.dteDate = ? ORDER BY l.TrainingHorseLeavingsIR"),
            {date});
    q.exec();
    std::vector<DayListRow> out;
    while (q.next()) {
        DayListRow row;
        row.horseId = q.lng(0);
        row.horseName = q.str(1);
        row.quantity = q.str(2);
        row.description = q.str(3);
        row.key = q.lng(4);
        // The stamp keeps the horse, quantity and description as listed, for a later delete from
        // this list.
        row.listed = RecordStamp(QStringLiteral("tTrainingHorseLeavings"),
                                 QStringLiteral("TrainingHorseLeavingsIR"), row.key,
                                 {{QStringLiteral("refHorseID"), q.value(0)},
                                  {QStringLiteral("strQty"), q.value(2)},
                                  {QStringLiteral("strDescription"), q.value(3)}});
        out.push_back(row);
    }
    return out;
}

std::optional<LeavingsEntry> LoadLeavingsEntry(Database& db, qint64 key) {
    Query q(db,
            QStringLiteral("SELECT TrainingHorseLeavingsIR, refHorseID, dteDate, strQty, "
                           "strDescription FROM tTrainingHorseLeavings "
                           "WHERE TrainingHorseLeavingsIR = ?"),
            {key});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    // Fields are filled by position in the order of the SELECT.
    return LeavingsEntry{q.lng(0),
                         q.lng(1),
                         q.str(2),
                         q.str(3),
                         q.str(4),
                         RecordStamp::Of(q, QStringLiteral("tTrainingHorseLeavings"),
                                         QStringLiteral("TrainingHorseLeavingsIR"), key)};
}

namespace {
std::vector<std::pair<QString, QVariant>> leavingsFields(const LeavingsEntry& e) {
    // These columns serve both the single save and the multi-horse add, where refHorseID is
    // rebound for each horse.
    return {{QStringLiteral("refHorseID"), e.horse},
            {QStringLiteral("dteDate"), e.date},
            {QStringLiteral("strQty"), e.quantity},
            {QStringLiteral("strDescription"), e.description}};
}
}  // namespace

qint64 SaveLeavingsEntry(Database& db, const LeavingsEntry& entry) {
    // Saved through SaveHorseRow with the entry's horse; a key of 0 is a new entry.
    return SaveHorseRow(db, entry.horse, QStringLiteral("tTrainingHorseLeavings"),
                        QStringLiteral("TrainingHorseLeavingsIR"), entry.key, leavingsFields(entry),
                        entry.loaded);
}

void DeleteLeavingsEntry(Database& db, qint64 key, const RecordStamp& listed) {
    // Locked and checked against the listed stamp, then deleted in its own transaction.
    deleteRow(db, QStringLiteral("tTrainingHorseLeavings"),
              QStringLiteral("TrainingHorseLeavingsIR"), key, listed);
}

std::vector<qint64> AddLeavingsEntries(Database& db, const std::vector<qint64>& horses,
                                       const LeavingsEntry& entry, std::vector<qint64>* gone) {
    // One leavings row is added per horse still stored, with the same date, quantity and
    // description.
    return addForHorses(db, QStringLiteral("tTrainingHorseLeavings"), leavingsFields(entry), horses,
                        gone);
}

}  // namespace kelvo
