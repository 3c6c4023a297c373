#pragma once
// The aged buckets of an owner's balance and the pure rules that move money
// between them. Nothing here touches the database.
//
// An owner's balance is held in four buckets by the age of the debt: current
// (this month), thirty, sixty and ninety days (ninety and older). Owner ledger
// rows name their bucket in strBalance with a one-letter code; horse rows have
// no bucket and always belong to current.

#include <QString>

namespace kelvo {

enum class Bucket { Current, Thirty, Sixty, Ninety };

// The code stored in strBalance: "C", "T", "S" or "N".
QString BucketCode(Bucket bucket);
// Reads a strBalance code: "N" ninety, "S" sixty, "T" thirty (either case);
// anything else, the empty text included, counts as current.
Bucket BucketFromCode(const QString& code);
// The next younger bucket (ninety -> sixty -> thirty -> current -> current).
Bucket YoungerBucket(Bucket bucket);

// The four buckets of one owner, as held in tOwner (dblCurrent, dblThirty,
// dblSixty, dblNinety) or in the month end's working figures.
struct AgedBalances {
    double current = 0.0;
    double thirty = 0.0;
    double sixty = 0.0;
    double ninety = 0.0;

    double& operator[](Bucket bucket);
    double operator[](Bucket bucket) const;
    // current + thirty + sixty + ninety, added in that order.
    double total() const;
};

// Takes amount off the buckets, starting at first and moving towards current
// (oldest debt first). Each of ninety, sixty and thirty that holds less than
// what remains is emptied and the rest carried on; a bucket that is already
// negative is emptied too and its credit carried on, so exactly amount comes
// off in total. Whatever reaches current comes off current, which may go
// below zero. Returns the bucket at which the amount was used up; the owner
// windows move their bucket choice to it. Does not touch any closing balance.
Bucket ApplyCreditToBuckets(AgedBalances& balances, Bucket first, double amount);

// The month end's settlement of aged balances: credits are pushed from older
// to younger buckets, then a credit left in current pays the oldest debt
// first. Afterwards either every bucket is zero or above, or current is below
// zero and the other three are 0. The total never changes (up to the last bit
// of the additions).
void SettleAgedBalances(AgedBalances& balances);
// The same on four loose figures, in the order the month end names them.
void SettleAgedBalances(double& ninety, double& sixty, double& thirty, double& current);

// A stored rate (VAT or interest) as a fraction of one: divided by 100 while
// it is greater than 1, so 15 and 0.15 mean the same and 1 or less is a
// fraction already. A value that is not a finite number gives 0.
double RateAsFraction(double storedRate);

}  // namespace kelvo
