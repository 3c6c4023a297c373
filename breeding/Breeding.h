#pragma once
// Mares' season records: the record of one mare for one season, its dated
// activities and pregnancy tests, the last service date and the due date that
// follow from its coverings, the status rule, and taking the foal into the
// horse list.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

// Fixed keys the breeding records rely on.
inline constexpr qint64 kMareGender = 3;
inline constexpr qint64 kStallionGender = 4;
inline constexpr qint64 kCoveringActivityType = 1;
// Days from the last covering to the expected foaling.
inline constexpr int kGestationDays = 340;

using KeyedNames = std::vector<std::pair<qint64, QString>>;

// Mares (gender 3) and stallions (gender 4) by name, active or not.
KeyedNames ListMares(Database& db);
KeyedNames ListStallions(Database& db);

// The statuses, descending by name, as the status list offers them.
KeyedNames ListBreedingStatuses(Database& db);
// Whether a status name is the "not in foal" status ("Not In Foal" or "N.I.F").
bool IsNotInFoalName(const QString& description);
// The key of the "not in foal" status among statuses; 0 when there is none.
qint64 NotInFoalStatus(const KeyedNames& statuses);

// The season text's check: empty, or not a year of four digits. Empty text
// when it passes.
QString CheckSeasonText(const QString& season);

struct SeasonRecord {
    qint64 breedingIR = 0;
    qint64 mareIR = 0;
    QString season;
    QString stallion;
    qint64 statusIR = 0;
    QString dueDate;
    QString contract;
    QString notes;
    bool foaled = false;
    QString foalName;
    qint64 colourIR = 0;
    qint64 genderIR = 0;
    QString dateFoaled;
    QString timeFoaled;  // "hh:mm"
    double weight = 0;
    QString dateWeaned;
    QString notesFoaling;
    RecordStamp loaded{};  // the stored row as read or last saved (unset: new)
};

// The mare's record for the season (trimmed), or no value when there is none.
std::optional<SeasonRecord> FindSeasonRecord(Database& db, qint64 mareIR, const QString& season);
std::optional<SeasonRecord> LoadSeasonRecord(Database& db, qint64 breedingIR);

// The checks before a record is saved, in their order; the first failure's
// message, or empty text.
QString CheckSeasonRecord(const SeasonRecord& record);
// Adds the record (key 0; the new key is written back) or rewrites it.
// Returns false when the record to rewrite no longer exists. A record read
// with its stamp throws RecordChangedError when changed elsewhere since, and
// so does a mare deleted elsewhere (LockHorseForWrite: nothing is stored);
// after a save the stamp is the row as saved.
bool SaveSeasonRecord(Database& db, SeasonRecord& record);

// The latest day of the record's coverings; empty text when there is none.
QString LastCoveringDate(Database& db, qint64 breedingIR);
// The expected foaling date: the last service date plus 340 days; empty text
// when the last service date is no date.
QString DueDateFrom(const QString& lastServiceDate);
// The mare's name and the stallion text of a record; empty when missing.
QString MareNameOfBreeding(Database& db, qint64 breedingIR);
QString StallionOfBreeding(Database& db, qint64 breedingIR);

// What the status rule decides when a status is chosen.
struct StatusRuleResult {
    bool refused = false;    // "Invalid status, this mare has no last service date!"
    qint64 statusIR = 0;     // the status kept
    bool dueEnabled = true;  // false for the "not in foal" status
    QString dueDate;         // the due date to show
};
// selected: the status chosen; first: the first status of the list (taken
// when the choice is refused); notInFoal: the "not in foal" status (0: none);
// shownDue: the due date shown now.
StatusRuleResult ApplyStatusRule(qint64 selected, qint64 first, qint64 notInFoal,
                                 const QString& lastServiceDate, const QString& shownDue);
inline QString InvalidStatusMessage() {
    return QStringLiteral("Invalid status, this mare has no last service date!");
}

// Dated activities and pregnancy tests of a record share one shape.
enum class SeasonEntryKind { Activity, Pregnancy };

struct SeasonEntry {
    qint64 entryIR = 0;
    qint64 breedingIR = 0;
    qint64 typeIR = 0;  // activity type or pregnancy test result
    QString date;
    QString notes;
    QString typeName;      // lists only
    RecordStamp loaded{};  // the stored row as loaded (unset for a new entry)
    RecordStamp listed{};  // lists only: the entry's own columns as listed
};

// The record's entries in date order, with the type's name (each stamped
// with its own listed columns).
std::vector<SeasonEntry> ListSeasonEntries(Database& db, SeasonEntryKind kind, qint64 breedingIR);
std::optional<SeasonEntry> LoadSeasonEntry(Database& db, SeasonEntryKind kind, qint64 entryIR);
// Adds (key 0; the new key is written back) or rewrites an entry; false when
// the entry to rewrite no longer exists. Its season record's mare is locked
// meanwhile; a season record (or mare) deleted elsewhere throws
// RecordChangedError and nothing is stored.
bool SaveSeasonEntry(Database& db, SeasonEntryKind kind, SeasonEntry& entry);
// With the entry as listed (a set stamp), one changed or deleted elsewhere
// since throws RecordChangedError and nothing is deleted.
void DeleteSeasonEntry(Database& db, SeasonEntryKind kind, qint64 entryIR,
                       const RecordStamp& listed = {});

// The locked heading of the entry windows: season, mare and stallion.
struct SeasonHeading {
    QString season;
    QString mare;
    QString stallion;
};
SeasonHeading LoadSeasonHeading(Database& db, qint64 breedingIR);

// A foaling history row: every foaled record of a mare.
struct FoalingHistoryRow {
    qint64 breedingIR = 0;
    QString season;
    QString sire;
    QString foal;
    QString colour;
    QString gender;
    QString born;
    double weight = 0;
    QString weaned;
};
std::vector<FoalingHistoryRow> ListFoalingHistory(Database& db, qint64 mareIR);

// Taking a foal into the horse list.
enum class FoalResult { Added, NoName, AlreadyAdded, NameExists };
struct FoalAdded {
    FoalResult result = FoalResult::NoName;
    qint64 horseIR = 0;
};
// Adds the foal as a new active horse (name in capitals) with its colour,
// gender, date of birth, dam (the mare) and sire (the stallion text of the
// saved record), passport number "0", and its arrival on the day foaled
// (today when that is empty), all in one transaction. A horse of that name
// whose dam is this mare is the foal added before (AlreadyAdded); any other
// horse of that name refuses the name (NameExists).
FoalAdded AddFoalToHorseList(Database& db, qint64 breedingIR, const QString& foalName,
                             qint64 colourIR, qint64 genderIR, const QString& dateFoaled);
inline QString FoalQuestion(const QString& name) {
    return QStringLiteral("Are you sure you want to add Foal '") + name +
           QStringLiteral("' to the Horse List?");
}
inline QString FoalAlreadyAddedMessage(const QString& name) {
    return QStringLiteral("Foal '") + name +
           QStringLiteral("' is already in the Horse List; it is not added again.");
}

}  // namespace kelvo
