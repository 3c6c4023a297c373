/*
 * Holds the shared write steps of the breeding tables. One function chooses between an insert, a
 * stamped update and a plain update of a row. The other takes the locks that a write under a
 * horse-owned row needs, inside the caller's transaction.
 */
#include "breeding/Rows.h"

#include "db/Database.h"
#include "masterdata/Horses.h"

namespace kelvo {

bool InsertOrUpdateRow(Database& db, const QString& table, const QString& keyColumn, qint64& key,
                       const std::vector<std::pair<QString, QVariant>>& fields,
                       const RecordStamp& loaded) {
    if (key <= 0) {
        key = insertRow(db, table, fields);
        return true;
    }
    if (loaded.isSet()) {
        updateLoadedRow(db, table, keyColumn, key, fields, loaded);
        return true;
    }
    // With no stamp, only existence is checked, so a vanished row returns false instead of
    // silently updating nothing.
    if (!scalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key})
             .isValid()) {
        return false;
    }
    updateRow(db, table, keyColumn, key, fields);
    return true;
}

void LockRowOfHorse(Database& db, const QString& table, const QString& keyColumn,
                    const QString& horseColumn, qint64 key) {
    const QString horseOf =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(horseColumn, table, keyColumn);
    // The horse's key is read before any lock is taken; an invalid value means the row is already
    // gone.
    const QVariant horse = scalar(db, horseOf, {key});
    if (!horse.isValid()) {
        throw RecordChangedError(RecordState::Deleted);
    }
    LockHorseForWrite(db, horse.toLongLong());
    // Read again under the horse's lock: deleted with the horse meanwhile?
    const QString lock =
        db.backend() == Backend::PostgreSQL ? QStringLiteral(" FOR SHARE") : QString();
    if (!scalar(db, horseOf + lock, {key}).isValid()) {
        throw RecordChangedError(RecordState::Deleted);
    }
}

}  // namespace kelvo
