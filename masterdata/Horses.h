#pragma once
// Horse records: reading and saving a horse, the checks a horse must pass
// before it is saved, the horse list and the horse's partnership as the horse
// window shows it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

struct HorseRecord {
    qint64 horseIR = 0;
    // Text columns of tHorse by column name (see HorseTextColumns()).
    QHash<QString, QString> texts;
    QString dateFoaled;  // "yyyy/mm/dd"
    qint64 colourIR = 0;
    qint64 genderIR = 0;
    qint64 racesWon = 0;
    qint64 meritRating = 0;
    bool active = true;
    // The row as LoadHorse read it (unset: SaveHorse checks nothing).
    RecordStamp loaded;

    QString text(const QString& column) const { return texts.value(column); }
};

// The text columns of tHorse the horse window edits.
const QStringList& HorseTextColumns();

// The horse, or no value when there is none with this key.
std::optional<HorseRecord> LoadHorse(Database& db, qint64 horseIR);

// The checks a horse must pass before it is saved, in their order; the first
// failure's message, or empty text when all pass.
QString CheckHorse(Database& db, const HorseRecord& horse);

// Writes every field of an existing horse (its name trimmed and in capitals,
// its passport number trimmed). Throws RecordChangedError, storing nothing,
// when the stored horse is no longer what horse.loaded holds.
void SaveHorse(Database& db, const HorseRecord& horse);

struct HorseListRow {
    qint64 horseIR = 0;
    QString name;
    bool active = false;
    RecordStamp listed;  // the name as listed
};
// Every horse in key order.
std::vector<HorseListRow> ListHorses(Database& db);

inline QString HorseActiveRefusal() {
    return QStringLiteral("This horse is active and cannot be deleted.");
}
// Deletes the horse with every row that refers to it (DeleteHorseCascade),
// in one transaction with the horse locked (on a server). An active horse is
// refused with std::invalid_argument (HorseActiveRefusal()), and with the
// horse as listed (a set stamp) one changed or deleted elsewhere since throws
// RecordChangedError; nothing is deleted then.
void DeleteHorse(Database& db, qint64 horseIR, const RecordStamp& listed = {});
// Whether a horse with this key is stored.
bool HorseStored(Database& db, qint64 horseIR);
// The start of a write for many chosen horses, inside its transaction: locks
// the horses still stored (on a server, so that a delete elsewhere waits for
// the write, or the write for the delete) and returns them in the order
// given; the others, deleted on another computer since they were chosen, go
// to *gone.
std::vector<qint64> LockStoredHorses(Database& db, const std::vector<qint64>& horses,
                                     std::vector<qint64>* gone);
// The start of a write about one horse (its record, its charge), inside its
// transaction: locks the horse (on a server, so that a delete elsewhere waits
// for the write, or the write for the delete). Throws RecordChangedError
// (deleted) when another computer deleted the horse since it was shown.
void LockHorseForWrite(Database& db, qint64 horseIR);
// Adds (key 0) or rewrites one row about a horse, in one transaction with the
// horse locked first (LockHorseForWrite): a horse deleted elsewhere gets
// nothing. A rewrite checks the stored row against loaded (updateLoadedRow).
// Returns the row's key.
qint64 SaveHorseRow(Database& db, qint64 horseIR, const QString& table, const QString& keyColumn,
                    qint64 key, const std::vector<std::pair<QString, QVariant>>& fields,
                    const RecordStamp& loaded);
// The user's words for chosen horses (by name) that were deleted on another
// computer, for which nothing was stored.
QString HorsesGoneText(const QStringList& names);

inline QString HorseDeleteQuestion() {
    return QStringLiteral(
        "Are you sure you want to delete this horse and all associated entries? This operation is "
        "not "
        "reversable!");
}
inline QString DuplicateHorseName() {
    return QStringLiteral("Horse's name already exists.  No duplicate horse names allowed.");
}

}  // namespace kelvo
