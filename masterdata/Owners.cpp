/*
 * Loads, adds, updates, lists and deletes owners in tOwner, and records changes to an owner's
 * terms in the audit trail. LoadOwner reads the whole row and stamps it; masterFields builds the
 * column list that AddOwner and UpdateOwner share, and each appends the balance columns it writes.
 * AddOwner and UpdateOwner write the row and its audit entry inside one transaction. DeleteOwner
 * locks the owner first and asks OwnerDeleteRefusal again under the lock before DeleteOwnerCascade
 * runs. Neither write calls CheckOwner or OwnerWithSameName; those checks come before it.
 */
#include "masterdata/Owners.h"

#include <stdexcept>

#include "common/Audit.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "masterdata/RecordRoutines.h"

namespace kelvo {

// Built once on first call; this order sets both the keys LoadOwner fills and the order of columns
// masterFields writes.
const QStringList& OwnerTextColumns() {
    static const QStringList columns = {
        QStringLiteral("strTitle"),         QStringLiteral("strInitials"),
        QStringLiteral("strFName"),         QStringLiteral("strSurname"),
        QStringLiteral("strSalutation"),    QStringLiteral("strPhone1"),
        QStringLiteral("strPhone2"),        QStringLiteral("strCell"),
        QStringLiteral("strFax"),           QStringLiteral("strEmail"),
        QStringLiteral("strVATNo"),         QStringLiteral("strPostAddress1"),
        QStringLiteral("strPostAddress2"),  QStringLiteral("strPostAddress3"),
        QStringLiteral("strPostAddress4"),  QStringLiteral("strPostAddress5"),
        QStringLiteral("strPhysAddress1"),  QStringLiteral("strPhysAddress2"),
        QStringLiteral("strPhysAddress3"),  QStringLiteral("strPhysAddress4"),
        QStringLiteral("strPhysAddress5"),  QStringLiteral("strAccounts"),
        QStringLiteral("strAccountsPhone"), QStringLiteral("strAccountsCell"),
        QStringLiteral("strAccountsFax"),   QStringLiteral("strAccountsEmail"),
        QStringLiteral("memOwnerColours"),  QStringLiteral("memNotes"),
    };
    return columns;
}

std::optional<OwnerRecord> LoadOwner(Database& db, qint64 ownerIR) {
    Query q(db, QStringLiteral("SELECT * FROM tOwner WHERE OwnerIR = ?"), {ownerIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    OwnerRecord o;
    o.ownerIR = ownerIR;
    // Every listed column is inserted, so texts has a key for each column, even one stored empty.
    for (const QString& column : OwnerTextColumns()) {
        o.texts.insert(column, q.str(column));
    }
    o.jockeyClubNumber = q.lng(QStringLiteral("lngJockeyClubNumber"));
    o.daysCredit = q.lng(QStringLiteral("lngDaysCredit"));
    o.openingBalance = q.dbl(QStringLiteral("dblOpeningBalance"));
    o.current = q.dbl(QStringLiteral("dblCurrent"));
    o.thirty = q.dbl(QStringLiteral("dblThirty"));
    o.sixty = q.dbl(QStringLiteral("dblSixty"));
    o.ninety = q.dbl(QStringLiteral("dblNinety"));
    o.closingBalance = q.dbl(QStringLiteral("dblClosingBalance"));
    o.discount = q.dbl(QStringLiteral("dblDiscount"));
    o.chargeInterest = q.bln(QStringLiteral("bChargeInterest"));
    o.chargeVAT = q.bln(QStringLiteral("bChargeVAT"));
    o.payPresents = q.bln(QStringLiteral("bPayPresents"));
    o.payStakes = q.bln(QStringLiteral("bPayStakes"));
    // Taken from the same query as the fields, which is what UpdateOwner's updateLoadedRow later
    // compares against.
    o.loaded = RecordStamp::Of(q, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"), ownerIR);
    return o;
}

namespace {

// Leaves out the balances, the previous-month balances and the month invoice number; each caller
// appends only those it writes.
std::vector<std::pair<QString, QVariant>> masterFields(const OwnerRecord& o) {
    std::vector<std::pair<QString, QVariant>> fields;
    for (const QString& column : OwnerTextColumns()) {
        fields.emplace_back(column, o.text(column));
    }
    fields.emplace_back(QStringLiteral("lngJockeyClubNumber"), o.jockeyClubNumber);
    fields.emplace_back(QStringLiteral("lngDaysCredit"), o.daysCredit);
    fields.emplace_back(QStringLiteral("dblDiscount"), o.discount);
    fields.emplace_back(QStringLiteral("bChargeInterest"), yesNo(o.chargeInterest));
    fields.emplace_back(QStringLiteral("bChargeVAT"), yesNo(o.chargeVAT));
    fields.emplace_back(QStringLiteral("bPayPresents"), yesNo(o.payPresents));
    fields.emplace_back(QStringLiteral("bPayStakes"), yesNo(o.payStakes));
    return fields;
}

}  // namespace

namespace {
// An owner's terms and, when typed in, balances as the audit trail keeps them.
QString ownerTerms(const OwnerRecord& o, bool balances) {
    // The two-argument arg fills %1 and %2 together; each later single arg takes the lowest marker
    // left, %3 and then %4.
    QString text = QStringLiteral("VAT %1; Interest %2; Days credit %3; Discount %4")
                       .arg(AuditFlag(o.chargeVAT), AuditFlag(o.chargeInterest))
                       .arg(o.daysCredit)
                       .arg(AuditMoney(o.discount));
    // Balances appear only when asked for, so an update that leaves them alone compares terms only
    // and a balance the ledger moved is not audited as the user's change.
    if (balances) {
        text += QStringLiteral("; Opening %1; Current %2; 30 days %3; 60 days %4; 90 days %5; "
                               "Closing %6")
                    .arg(AuditMoney(o.openingBalance), AuditMoney(o.current),
                         AuditMoney(o.thirty), AuditMoney(o.sixty), AuditMoney(o.ninety),
                         AuditMoney(o.closingBalance));
    }
    return text;
}

void auditOwner(Database& db, qint64 ownerId, const QString& before, const QString& after,
                const QString& description) {
    AuditEntry e;
    e.kind = QLatin1String(audit::kOwnerTerms);
    e.table = QStringLiteral("tOwner");
    e.record = ownerId;
    e.ownerId = ownerId;
    e.before = before;
    e.after = after;
    e.description = description;
    WriteAudit(db, e);
}
}  // namespace

qint64 AddOwner(Database& db, const OwnerRecord& owner) {
    auto fields = masterFields(owner);
    // The ledger keeps the closing balance equal to the sum of the buckets;
    // a new account opens with that sum.
    const double total = owner.current + owner.thirty + owner.sixty + owner.ninety;
    fields.emplace_back(QStringLiteral("dblOpeningBalance"), total);
    fields.emplace_back(QStringLiteral("dblCurrent"), owner.current);
    fields.emplace_back(QStringLiteral("dblThirty"), owner.thirty);
    fields.emplace_back(QStringLiteral("dblSixty"), owner.sixty);
    fields.emplace_back(QStringLiteral("dblNinety"), owner.ninety);
    fields.emplace_back(QStringLiteral("dblClosingBalance"), total);
    fields.emplace_back(QStringLiteral("dblPrevCurrent"), owner.current);
    fields.emplace_back(QStringLiteral("dblPrevThirty"), owner.thirty);
    fields.emplace_back(QStringLiteral("dblPrevSixty"), owner.sixty);
    fields.emplace_back(QStringLiteral("dblPrevNinety"), owner.ninety);
    // A new account starts with its month invoice number at 0.
    fields.emplace_back(QStringLiteral("lngMonthInvNo"), 0);
    // Opened after the fields are built, so the insert and its audit entry are committed together.
    Transaction tx(db);
    const qint64 key = insertRow(db, QStringLiteral("tOwner"), fields);
    // A copy carrying the derived balances, so the audit shows the opening and closing that were
    // stored rather than those typed.
    OwnerRecord opened = owner;
    opened.openingBalance = total;
    opened.closingBalance = total;
    auditOwner(db, key, {}, ownerTerms(opened, true),
               QStringLiteral("New owner %1").arg(owner.text(QStringLiteral("strSurname"))));
    tx.commit();
    return key;
}

void UpdateOwner(Database& db, const OwnerRecord& owner) {
    auto fields = masterFields(owner);
    if (owner.balancesEdited) {
        fields.emplace_back(QStringLiteral("dblOpeningBalance"), owner.openingBalance);
        fields.emplace_back(QStringLiteral("dblCurrent"), owner.current);
        fields.emplace_back(QStringLiteral("dblThirty"), owner.thirty);
        fields.emplace_back(QStringLiteral("dblSixty"), owner.sixty);
        fields.emplace_back(QStringLiteral("dblNinety"), owner.ninety);
        fields.emplace_back(QStringLiteral("dblClosingBalance"), owner.closingBalance);
    }
    Transaction tx(db);
    // Read inside the transaction and before the write, so the audit's before text is the row as
    // it stood just ahead of this update; with no row, earlier is empty and no audit entry is
    // written.
    const std::optional<OwnerRecord> earlier = LoadOwner(db, owner.ownerIR);
    updateLoadedRow(db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"), owner.ownerIR, fields,
                    owner.loaded);
    if (earlier) {
        // Both sides use the same balancesEdited flag so the texts compare like for like;
        // unchanged terms write no audit entry.
        const QString before = ownerTerms(*earlier, owner.balancesEdited);
        const QString after = ownerTerms(owner, owner.balancesEdited);
        if (before != after) {
            auditOwner(db, owner.ownerIR, before, after,
                       owner.text(QStringLiteral("strSurname")));
        }
    }
    tx.commit();
}

qint64 OwnerWithSameName(Database& db, qint64 ownerIR, const QString& surname,
                         const QString& firstName) {
    // COALESCE makes blank and null names compare as empty, matching the trimmed, upper-cased
    // arguments; ordering by key means the lowest matching owner is returned.
    Query q(db,
            QStringLiteral("SELECT OwnerIR FROM tOwner WHERE OwnerIR <> ? AND "
                           "upper(trim(COALESCE(strSurname, ''))) = ? AND "
                           "upper(trim(COALESCE(strFName, ''))) = ? ORDER BY OwnerIR"),
            {ownerIR, surname.trimmed().toUpper(), firstName.trimmed().toUpper()});
    q.exec();
    return q.next() ? q.lng(0) : 0;
}

QString SameOwnerNameQuestion(const QString& surname, const QString& firstName, qint64 otherIR) {
    // Example: surname " Smith " and first name "Ann" give "Smith, Ann"; with a blank first name
    // just "Smith".
    const QString name = firstName.trimmed().isEmpty()
                             ? surname.trimmed()
                             : surname.trimmed() + QStringLiteral(", ") + firstName.trimmed();
    return QStringLiteral(
               "Owner %1 already exists (code %2). Save another owner with the same "
               "name?")
        .arg(name, ZeroPad5(otherIR));
}

QString CheckOwner(const OwnerRecord& owner) {
    if (owner.text(QStringLiteral("strSurname")).trimmed().isEmpty()) {
        return QStringLiteral("Owner's surname must be entered.");
    }
    return {};
}

std::vector<OwnerListRow> ListOwners(Database& db) {
    std::vector<OwnerListRow> rows;
    Query q(db, QStringLiteral(
                    "SELECT OwnerIR, strSurname, strFName, strTitle FROM tOwner ORDER BY OwnerIR"));
    q.exec();
    while (q.next()) {
        const qint64 key = q.lng(0);
        // The stamp records the three names as read, so a delete from this list notices a rename
        // made elsewhere since.
        rows.push_back({key, q.str(1), q.str(2), q.str(3),
                        RecordStamp(QStringLiteral("tOwner"), QStringLiteral("OwnerIR"), key,
                                    {{QStringLiteral("strSurname"), q.value(1)},
                                     {QStringLiteral("strFName"), q.value(2)},
                                     {QStringLiteral("strTitle"), q.value(3)}})});
    }
    return rows;
}

void DeleteOwner(Database& db, qint64 ownerIR, const RecordStamp& listed) {
    Transaction tx(db);
    // When LockRowForDelete returns false the function returns at once, so neither the refusal
    // check nor the cascade runs and nothing is committed.
    if (!LockRowForDelete(db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"), ownerIR,
                          listed)) {
        return;
    }
    // A posting or a new share elsewhere since the list was filled counts.
    const QString refusal = OwnerDeleteRefusal(db, ownerIR);
    if (!refusal.isEmpty()) {
        throw std::invalid_argument(refusal.toStdString());
    }
    DeleteOwnerCascade(db, ownerIR);
    tx.commit();
}

QString OwnerDeleteRefusal(Database& db, qint64 ownerIR) {
    // Partnerships are tested before the balance, so an owner with both gets the horses message.
    if (OwnerHasPartnerships(db, ownerIR)) {
        return QStringLiteral("This owner owns horses on the system and cannot be deleted.");
    }
    if (OwnerHasBalance(db, ownerIR)) {
        return QStringLiteral(
            "This owner has a current balance on the system and cannot be deleted.");
    }
    return {};
}

}  // namespace kelvo
