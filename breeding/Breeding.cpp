/*
 * Reads and writes mares' season records and their dated activities and pregnancy tests. It also
 * checks what a season window enters, works out the last covering and due dates, and adds a foal
 * to the horse list. Saves and deletes open a Transaction, lock the mare or row first and commit
 * last. They hand the RecordStamp taken on load to InsertOrUpdateRow or LockRowForDelete, so a
 * change made elsewhere is caught. Activities and pregnancy tests share one code path, with
 * tablesOf choosing the table and column names by kind.
 */
#include "breeding/Breeding.h"

#include <QRegularExpression>

#include "breeding/Rows.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "masterdata/RecordRoutines.h"
#include "masterdata/Arrivals.h"
#include "masterdata/Horses.h"

namespace kelvo {

namespace {

// Returns keys and names of the horses of one gender. Ordering by key after name keeps horses of
// the same name in a stable order.
KeyedNames ListHorsesOfGender(Database& db, qint64 gender) {
    Query q(db,
            QStringLiteral("SELECT HorseIR, strName FROM tHorse WHERE refGenderID = ? "
                           "ORDER BY strName, HorseIR"),
            {gender});
    q.exec();
    KeyedNames out;
    while (q.next()) {
        out.emplace_back(q.lng(0), q.str(1));
    }
    return out;
}

// The columns every season record read selects. ReadSeasonRecord reads them back by name, so both
// lists must name the same columns.
const QString kSeasonColumns = QStringLiteral(
    "BreedingIR, refMareID, strSeason, strStallion, refBreedingStatusID, dteDueDate, "
    "strContract, memNotes, blnFoal, strFoalName, refColourID, refGenderID, dteDOB, tmeTOB, "
    "dblWeight, dteWeaningDate, memNotesFoaling");

// Runs the query and maps only its first row; no row gives no value. The stamp taken here is what
// a later SaveSeasonRecord compares against.
std::optional<SeasonRecord> ReadSeasonRecord(Query& q) {
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    SeasonRecord r;
    r.breedingIR = q.lng(QStringLiteral("BreedingIR"));
    r.mareIR = q.lng(QStringLiteral("refMareID"));
    r.season = q.str(QStringLiteral("strSeason"));
    r.stallion = q.str(QStringLiteral("strStallion"));
    r.statusIR = q.lng(QStringLiteral("refBreedingStatusID"));
    r.dueDate = q.str(QStringLiteral("dteDueDate"));
    r.contract = q.str(QStringLiteral("strContract"));
    r.notes = q.str(QStringLiteral("memNotes"));
    r.foaled = q.bln(QStringLiteral("blnFoal"));
    r.foalName = q.str(QStringLiteral("strFoalName"));
    r.colourIR = q.lng(QStringLiteral("refColourID"));
    r.genderIR = q.lng(QStringLiteral("refGenderID"));
    r.dateFoaled = q.str(QStringLiteral("dteDOB"));
    r.timeFoaled = q.str(QStringLiteral("tmeTOB"));
    r.weight = q.dbl(QStringLiteral("dblWeight"));
    r.dateWeaned = q.str(QStringLiteral("dteWeaningDate"));
    r.notesFoaling = q.str(QStringLiteral("memNotesFoaling"));
    r.loaded =
        RecordStamp::Of(q, QStringLiteral("tBreeding"), QStringLiteral("BreedingIR"), r.breedingIR);
    return r;
}

// The table and column names of one entry kind: the entry table and its key, its type column, and
// the type table and key that the type column points at.
struct EntryTables {
    const char* table;
    const char* key;
    const char* typeColumn;
    const char* typeTable;
    const char* typeKey;
};

// Activity picks the activity tables; any other kind picks the pregnancy test tables.
EntryTables tablesOf(SeasonEntryKind kind) {
    if (kind == SeasonEntryKind::Activity) {
        return {"tBreedingActivity", "BreedingActivityIR", "refBreedingActivityTypeID",
                "tBreedingActivityType", "BreedingActivityTypeIR"};
    }
    return {"tBreedingPregnancy", "BreedingPregnancyIR", "refBreedingPregnancyTestID",
            "tBreedingPregnancyTest", "BreedingPregnancyTestIR"};
}

}  // namespace

KeyedNames ListMares(Database& db) {
    return ListHorsesOfGender(db, kMareGender);
}

KeyedNames ListStallions(Database& db) {
    return ListHorsesOfGender(db, kStallionGender);
}

// Sorted descending by description, as the status list shows them, with the key breaking ties.
KeyedNames ListBreedingStatuses(Database& db) {
    Query q(db, QStringLiteral("SELECT BreedingStatusIR, strDescription FROM tBreedingStatus "
                               "ORDER BY strDescription DESC, BreedingStatusIR"));
    q.exec();
    KeyedNames out;
    while (q.next()) {
        out.emplace_back(q.lng(0), q.str(1));
    }
    return out;
}

bool IsNotInFoalName(const QString& description) {
    return description == QLatin1String("Not In Foal") || description == QLatin1String("N.I.F");
}

// Scans every status, so when two names match, the later one in the list wins. Returns 0 when none
// match.
qint64 NotInFoalStatus(const KeyedNames& statuses) {
    qint64 found = 0;
    for (const auto& [key, name] : statuses) {
        if (IsNotInFoalName(name)) {
            found = key;
        }
    }
    return found;
}

// Trims first, so " 2011 " passes, while "11" or "2011a" fails the four-digit check.
QString CheckSeasonText(const QString& season) {
    const QString t = season.trimmed();
    if (t.isEmpty()) {
        return QStringLiteral("A Season must be entered.");
    }
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    if (!year.match(t).hasMatch()) {
        return QStringLiteral("The Season must be a year of four digits, such as 2011.");
    }
    return {};
}

// Because the query orders by key, a mare with two records for one season gets the one with the
// lower key.
std::optional<SeasonRecord> FindSeasonRecord(Database& db, qint64 mareIR, const QString& season) {
    Query q(db,
            QStringLiteral("SELECT %1 FROM tBreeding WHERE refMareID = ? AND strSeason = ? "
                           "ORDER BY BreedingIR")
                .arg(kSeasonColumns),
            {mareIR, season.trimmed()});
    return ReadSeasonRecord(q);
}

std::optional<SeasonRecord> LoadSeasonRecord(Database& db, qint64 breedingIR) {
    Query q(db, QStringLiteral("SELECT %1 FROM tBreeding WHERE BreedingIR = ?").arg(kSeasonColumns),
            {breedingIR});
    return ReadSeasonRecord(q);
}

// Stops at the first failure, so only one message is returned. A key of 0 or less counts as not
// selected.
QString CheckSeasonRecord(const SeasonRecord& record) {
    if (record.stallion.trimmed().isEmpty()) {
        return QStringLiteral("A Stallion must be entered.");
    }
    if (record.statusIR <= 0) {
        return QStringLiteral("A BreedingStatus must be selected.");
    }
    if (record.colourIR <= 0) {
        return QStringLiteral("A Colour must be selected.");
    }
    if (record.genderIR <= 0) {
        return QStringLiteral("A Gender must be selected.");
    }
    return {};
}

// The season is stored trimmed and the other texts as entered; the foaled flag goes through yesNo.
bool SaveSeasonRecord(Database& db, SeasonRecord& r) {
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("strSeason"), r.season.trimmed()},
        {QStringLiteral("refMareID"), r.mareIR},
        {QStringLiteral("strStallion"), r.stallion},
        {QStringLiteral("refBreedingStatusID"), r.statusIR},
        {QStringLiteral("dteDueDate"), r.dueDate},
        {QStringLiteral("strContract"), r.contract},
        {QStringLiteral("memNotes"), r.notes},
        {QStringLiteral("strFoalName"), r.foalName},
        {QStringLiteral("refColourID"), r.colourIR},
        {QStringLiteral("refGenderID"), r.genderIR},
        {QStringLiteral("dteDOB"), r.dateFoaled},
        {QStringLiteral("dteWeaningDate"), r.dateWeaned},
        {QStringLiteral("tmeTOB"), r.timeFoaled},
        {QStringLiteral("dblWeight"), r.weight},
        {QStringLiteral("memNotesFoaling"), r.notesFoaling},
        {QStringLiteral("blnFoal"), yesNo(r.foaled)},
    };
    Transaction tx(db);
    // The mare first, as a delete of the mare locks her before her records.
    LockHorseForWrite(db, r.mareIR);
    // A record deleted meanwhile is told apart from one changed.
    if (r.breedingIR > 0 && !LoadSeasonRecord(db, r.breedingIR)) {
        // Returning before commit writes nothing. The caller can tell this false apart from a
        // changed record, which throws.
        return false;
    }
    // A key of 0 inserts and writes the new key back into r.breedingIR, which the stamp reread
    // below needs.
    if (!InsertOrUpdateRow(db, QStringLiteral("tBreeding"), QStringLiteral("BreedingIR"),
                           r.breedingIR, fields, r.loaded)) {
        return false;
    }
    // The window stays open on the record: its next save checks against this.
    r.loaded = RecordStamp::Read(db, QStringLiteral("tBreeding"), QStringLiteral("BreedingIR"),
                                 r.breedingIR);
    tx.commit();
    return true;
}

// Blank dates are excluded so they never count. With no covering left, Max gives NULL and the
// result is empty text. Max compares the stored date text.
QString LastCoveringDate(Database& db, qint64 breedingIR) {
    return NullToEmpty(scalar(db,
                              QStringLiteral("SELECT Max(dteDate) FROM tBreedingActivity "
                                             "WHERE refBreedingID = ? AND "
                                             "refBreedingActivityTypeID = ? AND dteDate <> ''"),
                              {breedingIR, kCoveringActivityType}));
}

// Empty or unparseable text gives empty text; otherwise the date moves 340 days on. A last service
// on 1 January 2011 gives 7 December 2011.
QString DueDateFrom(const QString& lastServiceDate) {
    const std::optional<QDate> d = ParseDateText(lastServiceDate);
    if (lastServiceDate.trimmed().isEmpty() || !d) {
        return {};
    }
    return DateText(d->addDays(kGestationDays));
}

QString MareNameOfBreeding(Database& db, qint64 breedingIR) {
    return NullToEmpty(scalar(
        db,
        QStringLiteral("SELECT tHorse.strName FROM tBreeding LEFT JOIN tHorse ON "
                       "tBreeding.refMareID = tHorse.HorseIR WHERE tBreeding.BreedingIR = ?"),
        {breedingIR}));
}

QString StallionOfBreeding(Database& db, qint64 breedingIR) {
    return NullToEmpty(
        scalar(db, QStringLiteral("SELECT strStallion FROM tBreeding WHERE BreedingIR = ?"),
               {breedingIR}));
}

// A real status other than not-in-foal is refused when there is no last service date, and the
// first status is taken instead. Selecting 0 while no not-in-foal status exists also disables the
// due date, since 0 then equals notInFoal.
StatusRuleResult ApplyStatusRule(qint64 selected, qint64 first, qint64 notInFoal,
                                 const QString& lastServiceDate, const QString& shownDue) {
    StatusRuleResult r;
    r.statusIR = selected;
    if (selected > 0 && selected != notInFoal && lastServiceDate.isEmpty()) {
        r.refused = true;
        r.statusIR = first;
    }
    // The not-in-foal status, whether chosen or reached by refusal, disables and clears the due
    // date.
    if (r.statusIR == notInFoal) {
        r.dueEnabled = false;
        r.dueDate.clear();
        return r;
    }
    r.dueEnabled = true;
    r.dueDate = shownDue;
    // Only a last service date of full ten-character length is recomputed. Anything shorter, or a
    // date that fails to parse, keeps the shown due date.
    if (lastServiceDate.size() == 10) {
        const QString due = DueDateFrom(lastServiceDate);
        if (!due.isEmpty()) {
            r.dueDate = due;
        }
    }
    return r;
}

// The placeholders are filled as entry key, type column, type table, entry table and type key. The
// inner join drops entries whose type row is missing.
std::vector<SeasonEntry> ListSeasonEntries(Database& db, SeasonEntryKind kind, qint64 breedingIR) {
    const EntryTables t = tablesOf(kind);
    Query q(db,
            QStringLiteral("SELECT e.%1, e.refBreedingID, e.%2, e.dteDate, e.memNotes, "
                           "c.strDescription FROM %3 c INNER JOIN %4 e ON c.%5 = e.%2 "
                           "WHERE e.refBreedingID = ? ORDER BY e.dteDate, e.%1")
                .arg(QLatin1String(t.key), QLatin1String(t.typeColumn), QLatin1String(t.typeTable),
                     QLatin1String(t.table), QLatin1String(t.typeKey)),
            {breedingIR});
    q.exec();
    std::vector<SeasonEntry> out;
    while (q.next()) {
        const qint64 key = q.lng(0);
        // The loaded stamp stays unset here. The listed stamp holds only the entry's type, date
        // and notes, for DeleteSeasonEntry to check against.
        out.push_back({key,
                       q.lng(1),
                       q.lng(2),
                       q.str(3),
                       q.str(4),
                       q.str(5),
                       {},
                       RecordStamp(QLatin1String(t.table), QLatin1String(t.key), key,
                                   {{QLatin1String(t.typeColumn), q.value(2)},
                                    {QStringLiteral("dteDate"), q.value(3)},
                                    {QStringLiteral("memNotes"), q.value(4)}})});
    }
    return out;
}

// Reads the entry alone, without its type name. The loaded stamp is what SaveSeasonEntry hands to
// InsertOrUpdateRow.
std::optional<SeasonEntry> LoadSeasonEntry(Database& db, SeasonEntryKind kind, qint64 entryIR) {
    const EntryTables t = tablesOf(kind);
    Query q(db,
            QStringLiteral("SELECT %1, refBreedingID, %2, dteDate, memNotes FROM %3 "
                           "WHERE %1 = ?")
                .arg(QLatin1String(t.key), QLatin1String(t.typeColumn), QLatin1String(t.table)),
            {entryIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    return SeasonEntry{q.lng(0),
                       q.lng(1),
                       q.lng(2),
                       q.str(3),
                       q.str(4),
                       {},
                       RecordStamp::Of(q, QLatin1String(t.table), QLatin1String(t.key), entryIR)};
}

bool SaveSeasonEntry(Database& db, SeasonEntryKind kind, SeasonEntry& e) {
    const EntryTables t = tablesOf(kind);
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("refBreedingID"), e.breedingIR},
        {QLatin1String(t.typeColumn), e.typeIR},
        {QStringLiteral("dteDate"), e.date},
        {QStringLiteral("memNotes"), e.notes},
    };
    Transaction tx(db);
    // The season record is locked through its mare before the entry is written.
    LockRowOfHorse(db, QStringLiteral("tBreeding"), QStringLiteral("BreedingIR"),
                   QStringLiteral("refMareID"), e.breedingIR);
    const bool saved = InsertOrUpdateRow(db, QLatin1String(t.table), QLatin1String(t.key),
                                         e.entryIR, fields, e.loaded);
    // Commits whether or not the write succeeded; false reaches the caller after the commit.
    tx.commit();
    return saved;
}

void DeleteSeasonEntry(Database& db, SeasonEntryKind kind, qint64 entryIR,
                       const RecordStamp& listed) {
    const EntryTables t = tablesOf(kind);
    Transaction tx(db);
    // Checks the entry against its listed stamp before the delete. An unset stamp is the default.
    LockRowForDelete(db, QLatin1String(t.table), QLatin1String(t.key), entryIR, listed);
    execSql(db,
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                .arg(QLatin1String(t.table), QLatin1String(t.key)),
            {entryIR});
    tx.commit();
}

// No record gives an empty heading. The left join gives an empty mare name when the mare row is
// gone.
SeasonHeading LoadSeasonHeading(Database& db, qint64 breedingIR) {
    Query q(
        db,
        QStringLiteral("SELECT tBreeding.strSeason, tHorse.strName, tBreeding.strStallion "
                       "FROM tBreeding LEFT JOIN tHorse ON tBreeding.refMareID = tHorse.HorseIR "
                       "WHERE tBreeding.BreedingIR = ?"),
        {breedingIR});
    q.exec();
    if (!q.next()) {
        return {};
    }
    return {q.str(0), q.str(1), q.str(2)};
}

// Includes only foaled records. The left joins keep a foal whose colour or gender row is missing,
// with empty text in that column.
std::vector<FoalingHistoryRow> ListFoalingHistory(Database& db, qint64 mareIR) {
    Query q(db,
            QStringLiteral(
                "SELECT b.BreedingIR, b.strSeason, b.strStallion, b.strFoalName, "
                "c.strDescription, g.strDescription, b.dteDOB, b.dblWeight, b.dteWeaningDate "
                "FROM (tBreeding b LEFT JOIN tGender g ON b.refGenderID = g.GenderIR) "
                "LEFT JOIN tColour c ON b.refColourID = c.ColourIR "
                "WHERE b.refMareID = ? AND b.blnFoal <> 0 "
                "ORDER BY b.strSeason, b.strStallion, b.BreedingIR"),
            {mareIR});
    q.exec();
    std::vector<FoalingHistoryRow> out;
    while (q.next()) {
        out.push_back({q.lng(0), q.str(1), q.str(2), q.str(3), q.str(4), q.str(5), q.str(6),
                       q.dbl(7), q.str(8)});
    }
    return out;
}

FoalAdded AddFoalToHorseList(Database& db, qint64 breedingIR, const QString& foalName,
                             qint64 colourIR, qint64 genderIR, const QString& dateFoaled) {
    // An empty trimmed name is refused before anything is read.
    const QString name = foalName.trimmed();
    if (name.isEmpty()) {
        return {FoalResult::NoName, 0};
    }
    const QString dam = MareNameOfBreeding(db, breedingIR);
    const QString sire = StallionOfBreeding(db, breedingIR);
    // An existing name counts as AlreadyAdded only when a horse of that name, as typed or in
    // capitals, has this mare as dam. A record without a mare name always gives NameExists.
    if (HorseNameExists(db, name)) {
        const bool sameFoal =
            !dam.isEmpty() &&
            scalar(db,
                   QStringLiteral("SELECT 1 FROM tHorse WHERE (strName = ? OR strName = ?) "
                                  "AND strDam = ? LIMIT 1"),
                   {name, name.toUpper(), dam})
                .isValid();
        return {sameFoal ? FoalResult::AlreadyAdded : FoalResult::NameExists, 0};
    }
    // A missing or unparseable foaling date falls back to today, for both the date of birth and
    // the arrival.
    const std::optional<QDate> born = ParseDateText(dateFoaled);
    const QString dob = DateText(born.value_or(Today()));
    // The new horse, its details and its arrival movement are written in one transaction.
    Transaction tx(db);
    const qint64 horse = QuickAddHorse(db, name);
    updateRow(db, QStringLiteral("tHorse"), QStringLiteral("HorseIR"), horse,
              {{QStringLiteral("strDam"), dam},
               {QStringLiteral("strSire"), sire},
               {QStringLiteral("dteDOB"), dob},
               {QStringLiteral("refColourID"), colourIR},
               {QStringLiteral("refGenderID"), genderIR},
               {QStringLiteral("strPassportNumber"), QStringLiteral("0")}});
    LogMovement(db, horse, dob, true);
    tx.commit();
    return {FoalResult::Added, horse};
}

}  // namespace kelvo
