#include "breeding/Rows.h"

#include "db/Database.h"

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
    if (!scalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key})
             .isValid()) {
        return false;
    }
    updateRow(db, table, keyColumn, key, fields);
    return true;
}

}  // namespace kelvo
