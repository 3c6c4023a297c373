// Properties of the ledger engine over random sequences of postings and
// deletions on a small yard (fixed seeds, so every run sees the same
// sequences).

#include <cmath>
#include <random>
#include <vector>

#include <QDate>

#include "ledger/Interest.h"
#include "ledger/Ledger.h"
#include "ledger/Recurring.h"
#include "tests/ledger/LedgerFixture.h"

namespace kelvo::test {
namespace {

class LedgerProperties : public LedgerFixture {
  protected:
    // 6 owners (VAT and not, opening buckets >= 0), 5 horses held 1 to 3 ways,
    // one uncharged partnership and one horse without partners.
    void buildYard() {
        // Thousands of small transactions: the file need not reach the disk
        // after each one.
        execSql(db, "PRAGMA synchronous = OFF");
        setRates(15);
        const AgedBalances openings[] = {{0, 0, 0, 0},     {100, 50, 25, 10}, {0, 300, 0, 80},
                                         {12.5, 0, 40, 0}, {1000, 0, 0, 0},   {3, 7, 11, 13}};
        for (int i = 0; i < 6; ++i) {
            owners.push_back(addOwner(i % 3 != 0, openings[i]));
        }
        for (int i = 0; i < 5; ++i) {
            horses.push_back(addHorse());
        }
        addPartner(horses[0], owners[0], 100);
        addPartner(horses[1], owners[1], 50);
        addPartner(horses[1], owners[2], 50);
        addPartner(horses[2], owners[3], 33.33);
        addPartner(horses[2], owners[4], 33.33);
        addPartner(horses[2], owners[5], 33.34);
        addPartner(horses[3], owners[1], 75);
        addPartner(horses[3], owners[5], 25, false);
        // horses[4] has no partners.
    }

    int below(int n) { return int(rng() % quint64(n)); }
    // An amount in whole cents above 0.00, now and then a single cent (the
    // amounts a posting takes; more decimals are refused).
    double amount() {
        return below(10) == 0 ? 0.01 : double(1 + below(200000)) / 100.0;
    }
    Bucket bucket() { return Bucket(below(4)); }

    std::vector<OwnerBalances> snapshot() {
        std::vector<OwnerBalances> all;
        for (qint64 o : owners) {
            all.push_back(balances(o));
        }
        return all;
    }

    static void expectSame(const std::vector<OwnerBalances>& a, const std::vector<OwnerBalances>& b,
                           const std::string& what) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].buckets.current, b[i].buckets.current, 1e-9) << what << " owner " << i;
            EXPECT_NEAR(a[i].buckets.thirty, b[i].buckets.thirty, 1e-9) << what << " owner " << i;
            EXPECT_NEAR(a[i].buckets.sixty, b[i].buckets.sixty, 1e-9) << what << " owner " << i;
            EXPECT_NEAR(a[i].buckets.ninety, b[i].buckets.ninety, 1e-9) << what << " owner " << i;
            EXPECT_NEAR(a[i].closing, b[i].closing, 1e-9) << what << " owner " << i;
        }
    }

    void expectClosingIsSumOfBuckets(const std::string& what) {
        for (qint64 o : owners) {
            const OwnerBalances b = balances(o);
            EXPECT_NEAR(b.closing, b.buckets.total(), 1e-9) << what << " owner " << o;
        }
    }

    std::vector<qint64> keys(const char* table, const char* key) {
        std::vector<qint64> all;
        Query q(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, table));
        q.exec();
        while (q.next()) {
            all.push_back(q.lng(0));
        }
        return all;
    }

    // Deletes one random current row (of any kind, or leaving owner charges
    // alone); false when the table drawn is empty.
    bool deleteRandomRow(bool ownerCharges = true) {
        struct Table {
            const char* name;
            const char* key;
            bool (*remove)(Database&, qint64);
        };
        const Table tables[] = {{"tGLHorseCharge", "GLHorseChargeIR", DeleteHorseChargeRow},
                                {"tGLHorseCredit", "GLHorseCreditIR", DeleteHorseCreditRow},
                                {"tGLOwnerCharge", "GLOwnerChargeIR", DeleteOwnerChargeRow},
                                {"tGLOwnerCredit", "GLOwnerCreditIR", DeleteOwnerCreditRow}};
        int pick = below(ownerCharges ? 4 : 3);
        if (!ownerCharges && pick == 2) {
            pick = 3;
        }
        const Table& t = tables[pick];
        const std::vector<qint64> rows = keys(t.name, t.key);
        if (rows.empty()) {
            return false;
        }
        EXPECT_TRUE(t.remove(db, rows[size_t(below(int(rows.size())))]));
        return true;
    }

    // Every owner's closing balance as the recalculation computes it from the
    // rows; the stored balances are left as they are.
    std::vector<double> recalculatedClosings() {
        std::vector<double> closings;
        Transaction scratch(db);  // never committed
        const double rate = GetVatRate(db);
        for (qint64 o : owners) {
            RecalcOwnerBalance(db, o, rate);
            closings.push_back(balances(o).closing);
        }
        return closings;
    }

    void expectClosingsAreTheRecalculation(const std::string& what) {
        const std::vector<double> recalculated = recalculatedClosings();
        for (size_t i = 0; i < owners.size(); ++i) {
            EXPECT_NEAR(balances(owners[i]).closing, recalculated[i], 1e-9)
                << what << " owner " << owners[i];
        }
    }

    std::mt19937_64 rng{20110515};
    std::vector<qint64> owners;
    std::vector<qint64> horses;
};

TEST_F(LedgerProperties, ClosingBalanceIsTheSumOfTheBucketsAfterEveryStep) {
    buildYard();
    for (int step = 0; step < 300; ++step) {
        const std::string what = "step " + std::to_string(step);
        switch (below(5)) {
            case 0:
                PostHorseCharge(db, horseEntry(horses[size_t(below(5))], amount(), below(2) == 0));
                break;
            case 1:
                PostHorseCredit(db, horseEntry(horses[size_t(below(5))], amount(), below(2) == 0));
                break;
            case 2:
                PostOwnerCharge(
                    db, ownerEntry(owners[size_t(below(6))], amount(), bucket(), below(2) == 0));
                break;
            case 3:
                PostOwnerCredit(
                    db, ownerEntry(owners[size_t(below(6))], amount(), bucket(), below(2) == 0));
                break;
            default:
                deleteRandomRow();
                break;
        }
        expectClosingIsSumOfBuckets(what);
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(LedgerProperties, PostingThenDeletingTheSameRowRestoresEveryBalance) {
    buildYard();
    for (int step = 0; step < 200; ++step) {
        const std::string what = "step " + std::to_string(step);
        const std::vector<OwnerBalances> before = snapshot();
        const qint64 owner = owners[size_t(below(6))];
        const qint64 horse = horses[size_t(below(5))];
        const bool vat = below(2) == 0;
        Bucket b = bucket();
        const OwnerBalances ob = balances(owner);
        switch (below(4)) {
            case 0:
                EXPECT_TRUE(DeleteHorseChargeRow(
                    db, PostHorseCharge(db, horseEntry(horse, amount(), vat))));
                break;
            case 1:
                EXPECT_TRUE(DeleteHorseCreditRow(
                    db, PostHorseCredit(db, horseEntry(horse, amount(), vat))));
                break;
            case 2:
                // A charge comes off its own bucket first: exact when that
                // bucket was not in credit before.
                if (ob.buckets[b] < 0) {
                    b = Bucket::Current;
                }
                EXPECT_TRUE(DeleteOwnerChargeRow(
                    db, PostOwnerCharge(db, ownerEntry(owner, amount(), b, vat))));
                break;
            default: {
                // A credit goes back into its own bucket: exact when it did
                // not spill into younger buckets.
                const double a = amount();
                if (b != Bucket::Current && a * 1.15 > ob.buckets[b]) {
                    b = Bucket::Current;
                }
                const OwnerCreditResult r = PostOwnerCredit(db, ownerEntry(owner, a, b, vat));
                EXPECT_EQ(r.stoppedAt, b) << what;
                EXPECT_TRUE(DeleteOwnerCreditRow(db, r.rowId));
                break;
            }
        }
        expectSame(before, snapshot(), what);
        // Keep the yard moving between the checks.
        PostOwnerCharge(db, ownerEntry(owner, amount(), bucket()));
        PostHorseCharge(db, horseEntry(horse, amount(), vat));
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(countRows(db, "tGLHorseCharge"), 0);
}

TEST_F(LedgerProperties, DeletingAnySpillingRowStillRestoresTheClosingBalance) {
    buildYard();
    for (int step = 0; step < 150; ++step) {
        const qint64 owner = owners[size_t(below(6))];
        const double before = balances(owner).closing;
        if (below(2) == 0) {
            DeleteOwnerChargeRow(
                db, PostOwnerCharge(db, ownerEntry(owner, amount(), bucket(), below(2) == 0)));
        } else {
            DeleteOwnerCreditRow(
                db,
                PostOwnerCredit(db, ownerEntry(owner, amount(), bucket(), below(2) == 0)).rowId);
        }
        EXPECT_NEAR(balances(owner).closing, before, 1e-9) << "step " << step;
        PostOwnerCredit(db, ownerEntry(owner, amount(), bucket()));
        expectClosingIsSumOfBuckets("step " + std::to_string(step));
        if (HasFailure()) {
            return;
        }
    }
}

// With percentages above 1, no VAT on horse credits and no credit spilling out
// of its bucket, the postings and the recalculation agree on every bucket.
TEST_F(LedgerProperties, RecalculationReproducesThePostings) {
    buildYard();
    const double rate = GetVatRate(db);
    for (int step = 0; step < 200; ++step) {
        const std::string what = "step " + std::to_string(step);
        const size_t oi = size_t(below(6));
        const qint64 owner = owners[oi];
        const OwnerBalances ob = balances(owner);
        const bool vat = below(2) == 0;
        Bucket b = bucket();
        switch (below(6)) {
            case 0:
            case 1:
                PostHorseCharge(db, horseEntry(horses[size_t(below(5))], amount(), vat));
                break;
            case 2:
                PostHorseCredit(db, horseEntry(horses[size_t(below(5))], amount(), false));
                break;
            case 3:
                PostOwnerCharge(db, ownerEntry(owner, amount(), b, vat));
                break;
            case 4: {
                const double a = amount();
                if (b != Bucket::Current && a * (1 + rate) > ob.buckets[b]) {
                    b = Bucket::Current;
                }
                PostOwnerCredit(db, ownerEntry(owner, a, b, vat));
                break;
            }
            default: {
                // Delete a row, leaving alone an owner charge whose bucket can
                // no longer take it whole.
                const std::vector<qint64> charges = keys("tGLOwnerCharge", "GLOwnerChargeIR");
                if (below(2) == 0 && !charges.empty()) {
                    const qint64 key = charges[size_t(below(int(charges.size())))];
                    Query row(
                        db,
                        "SELECT refOwnerID, dblAmount, bVATCharge, strBalance FROM tGLOwnerCharge "
                        "WHERE GLOwnerChargeIR = ?",
                        {key});
                    row.exec();
                    ASSERT_TRUE(row.next());
                    const OwnerBalances rb = balances(row.lng(0));
                    const double d =
                        row.dbl(1) * (row.bln("bVATCharge") && rb.chargeVat ? 1 + rate : 1);
                    if (d <= rb.buckets[BucketFromCode(row.str(3))]) {
                        DeleteOwnerChargeRow(db, key);
                    }
                } else {
                    deleteRandomRow(false);
                }
                break;
            }
        }
        const std::vector<OwnerBalances> posted = snapshot();
        for (qint64 o : owners) {
            RecalcOwnerBalance(db, o, rate);
        }
        expectSame(posted, snapshot(), what);
        if (HasFailure()) {
            return;
        }
    }
}

// The money invariant: after any posting, reversal, interest run or
// recurring run, every owner's closing balance equals the recalculation from
// the rows. Shares of 1 % or less, VAT-bearing horse credits, an interest item
// that bears VAT and owner charges of zero or less (refused) are all in the mix.
TEST_F(LedgerProperties, EveryClosingBalanceEqualsTheRecalculationAfterEveryStep) {
    buildYard();
    const qint64 small = addHorse();
    addPartner(small, owners[1], 99);
    addPartner(small, owners[3], 1);
    const qint64 tiny = addHorse();
    addPartner(tiny, owners[4], 99.5);
    addPartner(tiny, owners[2], 0.5);
    horses.push_back(small);
    horses.push_back(tiny);
    setRates(15, 2);
    execSql(db, "UPDATE tGL SET bVATCharge = 1 WHERE GLIR = 1");
    execSql(db, "UPDATE tOwner SET bChargeInterest = 1, lngDaysCredit = 0");
    // Last month's monthly charges for the recurring run, some bearing VAT.
    for (size_t i = 0; i < horses.size(); ++i) {
        insertRow(db, "tMonthHorseCharge",
                  {{"refHorseID", horses[i]},
                   {"refGLAccountNameID", 4},
                   {"strDescription", "Livery"},
                   {"dblAmount", 1000.0 + 17.5 * double(i)},
                   {"dteDate", "2011/04/01"},
                   {"bVATCharge", yesNo(i % 2 == 0)},
                   {"bMonthly", 1}});
    }
    const int horseCount = int(horses.size());
    for (int step = 0; step < 300; ++step) {
        const std::string what = "step " + std::to_string(step);
        const bool vat = below(2) == 0;
        const qint64 horse = horses[size_t(below(horseCount))];
        const qint64 owner = owners[size_t(below(6))];
        switch (below(12)) {
            case 0:
            case 1:
                PostHorseCharge(db, horseEntry(horse, amount(), vat));
                break;
            case 2:
            case 3:
                PostHorseCredit(db, horseEntry(horse, amount(), vat));
                break;
            case 4:
                // Now and then a charge of zero or less, which is refused.
                if (below(8) == 0) {
                    EXPECT_THROW(PostOwnerCharge(db, ownerEntry(owner, -amount(), bucket(), vat)),
                                 DbError);
                } else {
                    PostOwnerCharge(db, ownerEntry(owner, amount(), bucket(), vat));
                }
                break;
            case 5:
                PostOwnerCredit(db, ownerEntry(owner, amount(), bucket(), vat));
                break;
            case 6:
                RaiseInterestCharges(db, Today(), RunAgain());
                break;
            case 7:
                RaiseRecurringCharges(db, QDate(2011, 5, 15), RunAgain());
                break;
            default:
                deleteRandomRow();
                break;
        }
        expectClosingsAreTheRecalculation(what);
        expectClosingIsSumOfBuckets(what);
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(countRows(db, "tGLOwnerCharge", "strDescription = 'Interest on Overdue Accounts'"),
              0);
    EXPECT_GT(countRows(db, "tGLHorseCredit", "bVATCharge = 1"), 0);
}

}  // namespace
}  // namespace kelvo::test
