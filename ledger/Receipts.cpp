/*
 * Finds the receipts account and posts each receipt on it as an owner credit through
 * PostOwnerCredit, which does the bucket arithmetic. PostReceipt fills in the credit and passes
 * back where the amount stopped.
 */
#include "ledger/Receipts.h"

#include "db/Database.h"
#include "ledger/Ledger.h"

namespace kelvo {

std::optional<qint64> ReceiptsAccount(Database& db) {
    Query q(db,
            QStringLiteral("SELECT refGLAccountNameID FROM tGL ORDER BY GLIR LIMIT 1 OFFSET 2"));
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    const qint64 account = q.lng(0);
    // An account of 0 counts as none, so a receipt is never posted to account 0.
    if (account == 0) {
        return std::nullopt;
    }
    return account;
}

QString NoReceiptsAccountMessage() {
    return QStringLiteral(
        "The receipt cannot be saved: there is no receipts account. The price list must hold its "
        "third item (\"Payment - Thank You\") on the receipts account.");
}

Bucket OldestDebtBucket(const AgedBalances& balances) {
    for (Bucket b : {Bucket::Ninety, Bucket::Sixty, Bucket::Thirty}) {
        // The test is 0.005 instead of 0, so a leftover below half a cent does not pick an older
        // bucket. With no debt at all, the receipt starts on current.
        if (balances[b] >= 0.005) {
            return b;
        }
    }
    return Bucket::Current;
}

ReceiptResult PostReceipt(Database& db, const ReceiptEntry& entry) {
    ReceiptResult result;
    // Only read here: the posting below is the receipt's one transaction
    // (no savepoint of its own inside another one).
    const std::optional<qint64> account = ReceiptsAccount(db);
    if (!account) {
        return result;
    }
    OwnerEntry credit;
    credit.ownerId = entry.ownerId;
    credit.accountNameId = *account;
    credit.description = entry.description;
    credit.amount = entry.amount;
    credit.date = entry.date;
    credit.vat = false;
    credit.discountable = false;
    credit.bucket = entry.bucket;
    const OwnerCreditResult posted = PostOwnerCredit(db, credit);
    result.posted = true;
    result.rowId = posted.rowId;
    result.stoppedAt = posted.stoppedAt;
    return result;
}

}  // namespace kelvo
