/*
 * Reads and writes the price-list charge items in tGL and the account names in tGLAccountName that
 * group them. readItem maps a tGL row to a GLItem for both the list read and the single-item read,
 * and each read also sets a RecordStamp. SaveGLItem, DeleteGLItem and SaveAccountName pass that
 * stamp on, so a row changed elsewhere since it was read is refused. The check functions return a
 * refusal message or empty text. The save functions update by key when it is above 0, or insert
 * and return the new key.
 */
#include "masterdata/PriceList.h"

#include "db/Database.h"

namespace kelvo {

namespace {

// Columns are read by name, so the same mapping serves both the joined list query and the plain
// SELECT *.
GLItem readItem(const Query& q) {
    GLItem i;
    i.glIR = q.lng(QStringLiteral("GLIR"));
    i.accountNameIR = q.lng(QStringLiteral("refGLAccountNameID"));
    i.description = q.str(QStringLiteral("strDescription"));
    i.vatCharge = q.bln(QStringLiteral("bVATCharge"));
    i.discountable = q.bln(QStringLiteral("bDiscountable"));
    i.monthly = q.bln(QStringLiteral("bMonthly"));
    i.amount = q.dbl(QStringLiteral("dblAmount"));
    i.trial = q.dbl(QStringLiteral("dblTrial"));
    i.trialTotal = q.dbl(QStringLiteral("dblTrialTotal"));
    i.ownerCharge = q.bln(QStringLiteral("bOwnerCharge"));
    return i;
}

}  // namespace

std::vector<GLListRow> ListGLItems(Database& db) {
    std::vector<GLListRow> rows;
    // The inner join leaves out any item whose account name row is missing.
    Query q(db, QStringLiteral("SELECT tGL.*, tGLAccountName.strDescription AS AccName FROM tGL "
                               "INNER JOIN tGLAccountName ON tGL.refGLAccountNameID = "
                               "tGLAccountName.GLAccountNameIR ORDER BY tGL.GLIR"));
    q.exec();
    while (q.next()) {
        GLItem item = readItem(q);
        // The listed stamp leaves out dblTrial and dblTrialTotal, so those two columns are not
        // compared when a listed row is checked.
        item.loaded = RecordStamp(QStringLiteral("tGL"), QStringLiteral("GLIR"), item.glIR,
                                  {{QStringLiteral("refGLAccountNameID"), item.accountNameIR},
                                   {QStringLiteral("strDescription"), item.description},
                                   {QStringLiteral("bVATCharge"), q.value("bVATCharge")},
                                   {QStringLiteral("bDiscountable"), q.value("bDiscountable")},
                                   {QStringLiteral("bMonthly"), q.value("bMonthly")},
                                   {QStringLiteral("dblAmount"), q.value("dblAmount")},
                                   {QStringLiteral("bOwnerCharge"), q.value("bOwnerCharge")}});
        rows.push_back({item, q.str(QStringLiteral("AccName"))});
    }
    return rows;
}

std::optional<GLItem> LoadGLItem(Database& db, qint64 glIR) {
    // Every column is read so the stamp covers the whole row.
    Query q(db, QStringLiteral("SELECT * FROM tGL WHERE GLIR = ?"), {glIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    GLItem item = readItem(q);
    // The stamp comes from this query's current row and must be taken before the Query goes out of
    // scope.
    item.loaded = RecordStamp::Of(q, QStringLiteral("tGL"), QStringLiteral("GLIR"), glIR);
    return item;
}

QString CheckGLItem(const GLItem& item) {
    if (item.description.trimmed().isEmpty()) {
        return QStringLiteral("Description must be entered.");
    }
    // A key of 0 means no account name was chosen.
    if (item.accountNameIR <= 0) {
        return QStringLiteral("Account Name must be selected.");
    }
    return {};
}

qint64 SaveGLItem(Database& db, GLItem item) {
    if (item.ownerCharge) {
        // An owner item is forced to non-monthly before saving, whatever the window sent.
        item.monthly = false;
    }
    // bOwnerCharge is not in this list, so an update never turns a horse item into an owner item
    // or back.
    std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("refGLAccountNameID"), item.accountNameIR},
        {QStringLiteral("strDescription"), item.description},
        {QStringLiteral("bVATCharge"), yesNo(item.vatCharge)},
        {QStringLiteral("bDiscountable"), yesNo(item.discountable)},
        {QStringLiteral("bMonthly"), yesNo(item.monthly)},
        {QStringLiteral("dblAmount"), item.amount},
        {QStringLiteral("dblTrial"), item.trial},
        {QStringLiteral("dblTrialTotal"), item.trialTotal},
    };
    if (item.glIR > 0) {
        // The stored row is compared with item.loaded before writing; an unset stamp skips the
        // comparison.
        updateLoadedRow(db, QStringLiteral("tGL"), QStringLiteral("GLIR"), item.glIR, fields,
                        item.loaded);
        return item.glIR;
    }
    // Only a new item gets its owner-charge flag, which is fixed from then on.
    fields.emplace_back(QStringLiteral("bOwnerCharge"), yesNo(item.ownerCharge));
    return insertRow(db, QStringLiteral("tGL"), fields);
}

bool IsReservedGLItem(qint64 glIR) {
    // Keys 1 to 3 are reserved, and so are 0 and any negative key, so DeleteGLItem ignores them
    // all.
    return glIR < 4;
}

void DeleteGLItem(Database& db, qint64 glIR, const RecordStamp& listed) {
    if (IsReservedGLItem(glIR)) {
        // The call returns with no message; the GL window shows ReservedGLItemRefusal itself
        // before it gets here.
        return;
    }
    Transaction tx(db);
    // The row is checked against the listed stamp and locked before it is removed, inside the same
    // transaction.
    LockRowForDelete(db, QStringLiteral("tGL"), QStringLiteral("GLIR"), glIR, listed);
    execSql(db, QStringLiteral("DELETE FROM tGL WHERE GLIR = ?"), {glIR});
    tx.commit();
}

std::vector<AccountName> ListAccountNames(Database& db) {
    std::vector<AccountName> out;
    Query q(
        db,
        QStringLiteral(
            "SELECT GLAccountNameIR, strDescription FROM tGLAccountName ORDER BY strDescription"));
    q.exec();
    while (q.next()) {
        out.push_back({q.lng(0), q.str(1)});
    }
    return out;
}

QString CheckAccountName(Database& db, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("Account Name must have a value entered.");
    }
    // Every stored name is read and compared trimmed and case-blind, so " feed " is refused when
    // "Feed" exists. No key is left out, so a name equal to the one being renamed also counts as
    // existing.
    for (const AccountName& a : ListAccountNames(db)) {
        if (a.description.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("That account name already exists.");
        }
    }
    return {};
}

RecordStamp ShownAccountName(qint64 accountNameIR, const QString& name) {
    // Only strDescription is stamped, so a rename checks just that the stored name is still the
    // one shown.
    return RecordStamp(QStringLiteral("tGLAccountName"), QStringLiteral("GLAccountNameIR"),
                       accountNameIR, {{QStringLiteral("strDescription"), name}});
}

qint64 SaveAccountName(Database& db, qint64 accountNameIR, const QString& name,
                       const RecordStamp& loaded) {
    // The trimmed name is written on both the update path and the insert path.
    const QString trimmed = name.trimmed();
    if (accountNameIR > 0) {
        updateLoadedRow(db, QStringLiteral("tGLAccountName"), QStringLiteral("GLAccountNameIR"),
                        accountNameIR, {{QStringLiteral("strDescription"), trimmed}}, loaded);
        return accountNameIR;
    }
    return insertRow(db, QStringLiteral("tGLAccountName"),
                     {{QStringLiteral("strDescription"), trimmed}});
}

}  // namespace kelvo
