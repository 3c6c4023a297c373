#pragma once
// Saving one row of a breeding table.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

// Adds a row when key is 0 (the new key is written back) or rewrites the row
// of that key; false, and nothing written, when that row no longer exists.
// With the row as it was loaded (a set stamp), a row changed or deleted since
// throws RecordChangedError instead, nothing written.
bool InsertOrUpdateRow(Database& db, const QString& table, const QString& keyColumn, qint64& key,
                       const std::vector<std::pair<QString, QVariant>>& fields,
                       const RecordStamp& loaded = {});

// The start of a write under a row that belongs to a horse (a mare's season
// record, a stallion's share), inside its transaction: locks the horse
// (LockHorseForWrite: a delete of the horse, which takes such rows with it,
// waits for the write, or the write for it), then share-locks the row itself
// on a server against a delete of the row alone. Throws RecordChangedError
// (deleted) when the row or its horse is gone.
void LockRowOfHorse(Database& db, const QString& table, const QString& keyColumn,
                    const QString& horseColumn, qint64 key);

}  // namespace kelvo
