#pragma once
// The price list of charge items ("General Ledger") and the account names
// that group them.

#include <QString>
#include <optional>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

struct GLItem {
    qint64 glIR = 0;  // 0 for a new item
    qint64 accountNameIR = 0;
    QString description;
    bool vatCharge = true;
    bool discountable = true;
    bool monthly = true;
    double amount = 0;
    double trial = 0;
    double trialTotal = 0;
    bool ownerCharge = false;
    // The row as LoadGLItem read it (unset: SaveGLItem checks nothing).
    RecordStamp loaded;
};

struct GLListRow {
    GLItem item;
    QString accountName;
};
// Every item that has an account name, in key order (item.loaded: the
// item's own columns as listed).
std::vector<GLListRow> ListGLItems(Database& db);

std::optional<GLItem> LoadGLItem(Database& db, qint64 glIR);
QString CheckGLItem(const GLItem& item);
// Adds the item (glIR 0; bOwnerCharge as given, owner items never monthly)
// or writes its fields (bOwnerCharge unchanged); returns its key. An item no
// longer stored as item.loaded holds throws RecordChangedError.
qint64 SaveGLItem(Database& db, GLItem item);

// Items 1 to 3 are reserved and are never deleted.
bool IsReservedGLItem(qint64 glIR);
inline QString ReservedGLItemRefusal() {
    return QStringLiteral("This entry cannot be deleted!");
}
inline QString GLItemDeleteQuestion() {
    return QStringLiteral("Are you sure you want to delete this entry?");
}
// With the item as listed (a set stamp), one changed or deleted elsewhere
// since throws RecordChangedError and nothing is deleted.
void DeleteGLItem(Database& db, qint64 glIR, const RecordStamp& listed = {});

struct AccountName {
    qint64 accountNameIR = 0;
    QString description;
};
// Every account name by description.
std::vector<AccountName> ListAccountNames(Database& db);
// The message that refuses an account name (empty, or one that exists
// already, whatever its case), or empty text.
QString CheckAccountName(Database& db, const QString& name);
// Adds (key 0) or renames an account name; returns its key. A rename checks
// the stored name against loaded (see ShownAccountName) first.
qint64 SaveAccountName(Database& db, qint64 accountNameIR, const QString& name,
                       const RecordStamp& loaded = {});
// The stamp of an account name as a window shows it.
RecordStamp ShownAccountName(qint64 accountNameIR, const QString& name);

}  // namespace kelvo
