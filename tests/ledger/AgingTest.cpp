#include <gtest/gtest.h>

#include <random>

#include "ledger/Aging.h"

namespace kelvo::test {
namespace {

TEST(LedgerBuckets, CodesReadAndWrite) {
    for (Bucket b : {Bucket::Current, Bucket::Thirty, Bucket::Sixty, Bucket::Ninety}) {
        EXPECT_EQ(BucketFromCode(BucketCode(b)), b);
    }
    EXPECT_EQ(BucketCode(Bucket::Ninety), "N");
    EXPECT_EQ(BucketCode(Bucket::Current), "C");
    for (const char* other : {"", "C", "X", " N", "NN", "c"}) {
        EXPECT_EQ(BucketFromCode(QString::fromLatin1(other)), Bucket::Current) << other;
    }
    EXPECT_EQ(BucketFromCode("s"), Bucket::Sixty);
}

TEST(LedgerBuckets, ApplyCreditToBucketsTakesOffExactlyTheAmount) {
    struct Row {
        AgedBalances before;
        Bucket first;
        double amount;
        AgedBalances after;
        Bucket stop;
    };
    const Row rows[] = {
        // credit 120 on ninety 100 and sixty 50
        {{0, 0, 50, 100}, Bucket::Ninety, 120, {0, 0, 30, 0}, Bucket::Sixty},
        // exactly the bucket's value stops there and leaves it 0
        {{0, 0, 50, 100}, Bucket::Ninety, 100, {0, 0, 50, 0}, Bucket::Ninety},
        // larger than everything: current goes below zero
        {{10, 20, 30, 40}, Bucket::Ninety, 150, {-50, 0, 0, 0}, Bucket::Current},
        // starting at thirty leaves the older buckets alone
        {{10, 20, 30, 40}, Bucket::Thirty, 25, {5, 0, 30, 40}, Bucket::Current},
        // current takes all that comes to it
        {{300, 400, 0, 0}, Bucket::Current, 500, {-200, 400, 0, 0}, Bucket::Current},
        {{300, 400, 0, 0}, Bucket::Thirty, 500, {200, 0, 0, 0}, Bucket::Current},
        // a negative bucket is emptied and its credit carried on
        {{0, 50, -30, 0}, Bucket::Sixty, 10, {0, 10, 0, 0}, Bucket::Thirty},
        // a negative amount adds to the first bucket
        {{0, 0, 5, 0}, Bucket::Sixty, -10, {0, 0, 15, 0}, Bucket::Sixty},
    };
    for (const Row& r : rows) {
        AgedBalances b = r.before;
        EXPECT_EQ(ApplyCreditToBuckets(b, r.first, r.amount), r.stop) << r.amount;
        EXPECT_DOUBLE_EQ(b.current, r.after.current) << r.amount;
        EXPECT_DOUBLE_EQ(b.thirty, r.after.thirty) << r.amount;
        EXPECT_DOUBLE_EQ(b.sixty, r.after.sixty) << r.amount;
        EXPECT_DOUBLE_EQ(b.ninety, r.after.ninety) << r.amount;
        EXPECT_NEAR(r.before.total() - b.total(), r.amount, 1e-9);
    }
}

TEST(LedgerSettlement, SettleAgedBalancesCases) {
    struct Row {
        AgedBalances before;  // current, thirty, sixty, ninety
        AgedBalances after;
    };
    const Row rows[] = {
        // last month's ninety 100 and a receipt of 150 in current
        {{-150, 0, 0, 100}, {-50, 0, 0, 0}},
        // nothing in credit: unchanged
        {{80, 20, 10, 5}, {80, 20, 10, 5}},
        // a credit in ninety moves to the younger buckets
        {{10, 20, 30, -45}, {10, 5, 0, 0}},
        {{10, 20, -30, 0}, {0, 0, 0, 0}},
        {{0, -5, 0, 0}, {-5, 0, 0, 0}},
        // a credit in current pays the oldest debt first
        {{-25, 10, 10, 10}, {0, 5, 0, 0}},
        {{-35, 10, 10, 10}, {-5, 0, 0, 0}},
        // both at once
        {{10, -30, 0, 50}, {0, 0, 0, 30}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        AgedBalances b = r.before;
        SettleAgedBalances(b);
        EXPECT_DOUBLE_EQ(b.current, r.after.current);
        EXPECT_DOUBLE_EQ(b.thirty, r.after.thirty);
        EXPECT_DOUBLE_EQ(b.sixty, r.after.sixty);
        EXPECT_DOUBLE_EQ(b.ninety, r.after.ninety);
    }
}

TEST(LedgerSettlement, SettlementKeepsTheTotalAndLeavesCreditOnlyInCurrent) {
    std::mt19937_64 rng(3009);
    auto value = [&] { return double(int64_t(rng() % 200001) - 100000) / 100.0; };
    for (int i = 0; i < 5000; ++i) {
        AgedBalances b{value(), value(), value(), value()};
        if (i % 3 == 0) {
            b.thirty = 0;
        }
        const double total = b.total();
        SettleAgedBalances(b);
        EXPECT_NEAR(b.total(), total, 1e-9);
        const bool allNonNegative =
            b.current >= 0 && b.thirty >= 0 && b.sixty >= 0 && b.ninety >= 0;
        const bool creditInCurrent =
            b.current < 0 && b.thirty == 0 && b.sixty == 0 && b.ninety == 0;
        EXPECT_TRUE(allNonNegative || creditInCurrent)
            << b.current << " " << b.thirty << " " << b.sixty << " " << b.ninety;
        if (HasFailure()) {
            return;
        }
    }
}

TEST(LedgerRateRule, StoredRateAsFraction) {
    EXPECT_DOUBLE_EQ(RateAsFraction(15), 0.15);
    EXPECT_DOUBLE_EQ(RateAsFraction(0.15), 0.15);
    EXPECT_DOUBLE_EQ(RateAsFraction(2), 0.02);
    EXPECT_DOUBLE_EQ(RateAsFraction(0.02), 0.02);
    EXPECT_DOUBLE_EQ(RateAsFraction(1), 1);
    EXPECT_DOUBLE_EQ(RateAsFraction(0.5), 0.5);
    EXPECT_DOUBLE_EQ(RateAsFraction(150), 0.015);
    EXPECT_DOUBLE_EQ(RateAsFraction(-5), -5);
    EXPECT_EQ(RateAsFraction(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(RateAsFraction(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

}  // namespace
}  // namespace kelvo::test
