/*
 * Ages debt into four buckets, stepped from Ninety to Sixty to Thirty to Current. Each bucket is
 * stored as a one-letter code. AgedBalances gives each bucket a field reachable by index. Credits
 * are applied two ways: ApplyCreditToBuckets drains buckets from a chosen one towards Current, and
 * SettleAgedBalances passes negative balances towards Current and then spends any remaining credit
 * on the oldest debt.
 */
#include "ledger/Aging.h"

#include <cmath>

namespace kelvo {

QString BucketCode(Bucket bucket) {
    switch (bucket) {
        case Bucket::Ninety:
            return QStringLiteral("N");
        case Bucket::Sixty:
            return QStringLiteral("S");
        case Bucket::Thirty:
            return QStringLiteral("T");
        case Bucket::Current:
            break;
    }
    return QStringLiteral("C");
}

// Any code other than N, S or T reads as Current.
Bucket BucketFromCode(const QString& code) {
    // The column compares without case in the database; the engine reads it
    // the same way so that reports and balances agree.
    if (code.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
        return Bucket::Ninety;
    }
    if (code.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
        return Bucket::Sixty;
    }
    if (code.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0) {
        return Bucket::Thirty;
    }
    return Bucket::Current;
}

Bucket YoungerBucket(Bucket bucket) {
    switch (bucket) {
        case Bucket::Ninety:
            return Bucket::Sixty;
        case Bucket::Sixty:
            return Bucket::Thirty;
        case Bucket::Thirty:
        case Bucket::Current:
            break;
    }
    return Bucket::Current;
}

double& AgedBalances::operator[](Bucket bucket) {
    switch (bucket) {
        case Bucket::Ninety:
            return ninety;
        case Bucket::Sixty:
            return sixty;
        case Bucket::Thirty:
            return thirty;
        case Bucket::Current:
            break;
    }
    return current;
}

double AgedBalances::operator[](Bucket bucket) const {
    // This reuses the non-const overload and returns a copy of the field.
    return const_cast<AgedBalances&>(*this)[bucket];
}

double AgedBalances::total() const {
    return current + thirty + sixty + ninety;
}

// Example: ninety 10, sixty 30, and a credit of 25 starting at Ninety. 25 > 10, so ninety becomes
// 0 and 15 remains. 15 is not more than 30, so sixty becomes 15 and Sixty is returned. Anything
// left after Thirty reduces current, which can go negative.
Bucket ApplyCreditToBuckets(AgedBalances& balances, Bucket first, double amount) {
    double remaining = amount;
    Bucket bucket = first;
    while (bucket != Bucket::Current) {
        double& value = balances[bucket];
        if (remaining > value) {
            remaining -= value;
            value = 0.0;
            bucket = YoungerBucket(bucket);
        } else {
            value -= remaining;
            return bucket;
        }
    }
    balances.current -= remaining;
    return Bucket::Current;
}

// Example: ninety 4, sixty 3, thirty 0, current -10. The first pass changes nothing. Then ninety
// becomes -6, and carrying gives sixty -3, then thirty -3, and finally current -3 with the older
// buckets at 0.
void SettleAgedBalances(double& ninety, double& sixty, double& thirty, double& current) {
    // A credit in an older bucket moves on to the next younger one.
    auto carryCreditsTowardsCurrent = [&] {
        if (ninety < 0) {
            sixty += ninety;
            ninety = 0;
        }
        if (sixty < 0) {
            thirty += sixty;
            sixty = 0;
        }
        if (thirty < 0) {
            current += thirty;
            thirty = 0;
        }
    };
    carryCreditsTowardsCurrent();
    // A credit left in current then pays the oldest debt first.
    if (current < 0) {
        ninety += current;
        current = 0;
        carryCreditsTowardsCurrent();
    }
}

void SettleAgedBalances(AgedBalances& balances) {
    SettleAgedBalances(balances.ninety, balances.sixty, balances.thirty, balances.current);
}

}  // namespace kelvo
