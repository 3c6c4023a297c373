#pragma once
// Payments received from owners. A receipt is an owner credit on the
// receipts account: it never bears VAT and comes off the owner's aged
// balances from the chosen bucket, oldest debt first.

#include <QString>
#include <optional>

#include "ledger/Aging.h"

namespace kelvo {

class Database;

// The receipts account: the account name of the third price-list item in
// key order (the seeded "Payment - Thank You" on account 3). No value when
// the price list holds fewer than three items or that item has no account.
std::optional<qint64> ReceiptsAccount(Database& db);

// Why a receipt cannot be saved while there is no receipts account.
QString NoReceiptsAccountMessage();

// Where a receipt starts by default: the oldest bucket that holds a debt of
// a cent or more (ninety, sixty, thirty), else current.
Bucket OldestDebtBucket(const AgedBalances& balances);

struct ReceiptEntry {
    qint64 ownerId = 0;
    QString description;
    double amount = 0.0;
    QString date;  // "yyyy/mm/dd"
    Bucket bucket = Bucket::Current;
};

struct ReceiptResult {
    bool posted = false;  // false: no receipts account, nothing was written
    qint64 rowId = 0;     // GLOwnerCreditIR of the stored row
    Bucket stoppedAt = Bucket::Current;
};

// Stores the receipt as a tGLOwnerCredit row on the receipts account (no VAT,
// not discountable, not monthly, strBalance = the chosen bucket), takes the
// amount off the owner's buckets from the chosen one towards current and off
// the closing balance, in one transaction. The result tells where the amount
// was used up; the window moves its bucket choice there.
ReceiptResult PostReceipt(Database& db, const ReceiptEntry& entry);

}  // namespace kelvo
