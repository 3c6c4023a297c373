#pragma once
// Owner records: reading, adding and changing an owner, the owner list and
// the rule that decides whether an owner may be deleted.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

struct OwnerRecord {
    qint64 ownerIR = 0;
    // Text columns of tOwner by column name (see OwnerTextColumns()).
    QHash<QString, QString> texts;
    qint64 jockeyClubNumber = 0;
    qint64 daysCredit = 0;
    double openingBalance = 0;
    double current = 0;
    double thirty = 0;
    double sixty = 0;
    double ninety = 0;
    double closingBalance = 0;
    double discount = 0;
    bool chargeInterest = true;
    bool chargeVAT = true;
    bool payPresents = true;
    bool payStakes = true;
    // Whether the user changed the balances: UpdateOwner writes them only then.
    bool balancesEdited = false;
    // The row as LoadOwner read it: UpdateOwner stores nothing when another
    // computer changed what it writes since (unset: no check).
    RecordStamp loaded;

    QString text(const QString& column) const { return texts.value(column); }
};

// The text columns of tOwner the owner window edits, in page order.
const QStringList& OwnerTextColumns();

// The owner (with its stamp), or no value when there is none with this key.
std::optional<OwnerRecord> LoadOwner(Database& db, qint64 ownerIR);

// Adds a new owner and returns its key. The four aged balances typed for a
// new owner open the account: the opening and closing balances are their sum
// and the previous-month balances take the same four values.
qint64 AddOwner(Database& db, const OwnerRecord& owner);

// Writes every field of an existing owner; the six balances as given only
// when balancesEdited is set (otherwise the stored ones, which the ledger
// keeps, stay). The previous-month balances are left alone. Throws
// RecordChangedError, storing nothing, when the stored owner is no longer
// what owner.loaded holds.
void UpdateOwner(Database& db, const OwnerRecord& owner);

// The message that refuses an owner's surname, or empty text when it will do.
QString CheckOwner(const OwnerRecord& owner);

// Another owner (not ownerIR) with the same surname and first name, blanks
// around them and case ignored: its key, or 0.
qint64 OwnerWithSameName(Database& db, qint64 ownerIR, const QString& surname,
                         const QString& firstName);
// The question asked before such an owner is saved.
QString SameOwnerNameQuestion(const QString& surname, const QString& firstName, qint64 otherIR);

struct OwnerListRow {
    qint64 ownerIR = 0;
    QString surname;
    QString firstName;
    QString title;
    RecordStamp listed;  // the names as listed
};
// Every owner in key order.
std::vector<OwnerListRow> ListOwners(Database& db);

// Why an owner may not be deleted (the refusal message), or empty text when
// the delete may go ahead.
QString OwnerDeleteRefusal(Database& db, qint64 ownerIR);
// Deletes the owner with its rows (DeleteOwnerCascade) in one transaction,
// the owner locked (on a server) and OwnerDeleteRefusal asked again under the
// lock: a refusal throws std::invalid_argument with its message, and with the
// owner as listed (a set stamp) one changed or deleted elsewhere since throws
// RecordChangedError; nothing is deleted then.
void DeleteOwner(Database& db, qint64 ownerIR, const RecordStamp& listed = {});

// The question before an owner is deleted, naming it ("Smith, Ann (00012)").
inline QString OwnerDeleteQuestion(const QString& owner) {
    return QStringLiteral("Are you sure you want to delete the owner %1?").arg(owner);
}

}  // namespace kelvo
