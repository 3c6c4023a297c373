// Whole-cent shares of a horse amount: the rule worked out by hand, the same
// figures from the C++ split, from a posting, from its reversal and from the
// recalculation, on both databases.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <vector>

#include "common/Money.h"
#include "ledger/LedgerFixture.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

// One share line of a horse: `owner` is a position in the case's owner list (0-based), and an
// uncharged line still exists as a partnership but gets no share.
struct Line {
    int owner;  // index into the case's owners
    double percentage;
    bool charged = true;
};

// One hand-worked split. `cents` and `vat` are indexed like `ownerVat`, so an owner with two lines
// has one combined expected figure.
struct SplitCase {
    const char* name;
    double amount;
    std::vector<bool> ownerVat;  // per owner: charged VAT
    std::vector<Line> lines;
    std::vector<qint64> cents;  // expected share per owner (0 for an uncharged one)
    std::vector<qint64> vat;    // expected VAT per owner at 15 %
};

// Worked figures for several cases. For "45 alone", 59950 × 45 % = 26977.5 and the half cent
// rounds up to 26978. For "45 and 55", 26977.5 and 32972.5 must still total 59950, so the spare
// cent goes to the larger share: 26977 + 32973, with VAT 26977 × 0.15 = 4046.55 → 4047. For "a
// cent over thirds", the only cent goes to the 33.334 owner. For "two lines of one owner", 20 + 25
// must give exactly the 45 % figure.
const std::vector<SplitCase>& cases() {
    static const std::vector<SplitCase> c = {
        {"thirds", 100.00, {false, false, false},
         {{0, 33.333}, {1, 33.333}, {2, 33.334}}, {3333, 3333, 3334}, {0, 0, 0}},
        {"45 alone", 599.50, {false}, {{0, 45}}, {26978}, {0}},
        {"45 and 55, tie to the larger", 599.50, {true, false},
         {{0, 45}, {1, 55}}, {26977, 32973}, {4047, 0}},
        {"sole 15 % owner", 1946.50, {false}, {{0, 15}}, {29198}, {0}},
        {"1 % and 0.5 %", 1.50, {false, false}, {{0, 1}, {1, 0.5}}, {1, 1}, {0, 0}},
        {"ten tenths of five cents", 0.05,
         {false, false, false, false, false, false, false, false, false, false},
         {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {8, 10}, {9, 10}},
         {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"uncharged partner", 100.00, {true, true},
         {{0, 50}, {1, 50, false}}, {5000, 0}, {750, 0}},
        {"a cent over thirds", 0.01, {false, false, false},
         {{0, 33.333}, {1, 33.333}, {2, 33.334}}, {0, 0, 1}, {0, 0, 0}},
        {"two lines of one owner", 599.50, {true, false},
         {{0, 20}, {1, 55}, {0, 25}}, {26977, 32973}, {4047, 0}},
        {"VAT halves away from zero", 0.10, {true}, {{0, 100}}, {10}, {2}},
    };
    return c;
}

// Only charged lines go to the split, and owners are numbered from 1 here, so `s.owner - 1` maps
// back to the case's index. An uncharged owner is absent from `shares` and is not checked.
TEST(ShareSplit, CppRuleMatchesHandFigures) {
    for (const SplitCase& c : cases()) {
        std::vector<ShareLine> lines;
        for (const Line& l : c.lines) {
            if (l.charged) {
                lines.push_back({l.owner + 1, l.percentage});
            }
        }
        const auto shares = SplitCents(ToCents(c.amount), lines);
        for (const OwnerShare& s : shares) {
            EXPECT_EQ(s.cents, c.cents[size_t(s.owner - 1)]) << c.name << " owner " << s.owner;
        }
        // Splitting the negated amount must give each share negated, position for position.
        // Rounding therefore has to be symmetric about zero, or credits and charges would drift
        // apart by a cent.
        const auto negative = SplitCents(-ToCents(c.amount), lines);
        for (size_t i = 0; i < shares.size(); ++i) {
            EXPECT_EQ(negative[i].cents, -shares[i].cents) << c.name;
        }
    }
    // 26977 × 15 % = 4046.55 rounds to 4047 in either sign. The 10-cent case is an exact half
    // (1.5) and goes away from zero, to 2.
    EXPECT_EQ(RateOfCents(26977, RateMillionths(0.15)), 4047);
    EXPECT_EQ(RateOfCents(-26977, RateMillionths(0.15)), -4047);
    EXPECT_EQ(RateOfCents(10, RateMillionths(0.15)), 2);  // 1.5 cents
}

class ShareSplitPosting : public LedgerFixture {
  protected:
    struct Yard {
        qint64 horse = 0;
        std::vector<qint64> owners;
    };
    // Each owner starts with 100 in the first balance bucket, which the posting test reads as
    // 10000 cents in `current`. Every case builds a fresh horse and fresh owners, so the cases
    // cannot disturb each other's balances.
    Yard build(const SplitCase& c) {
        Yard y;
        y.horse = addHorse();
        for (bool vat : c.ownerVat) {
            y.owners.push_back(addOwner(vat, {100, 0, 0, 0}));
        }
        for (const Line& l : c.lines) {
            addPartner(y.horse, y.owners[size_t(l.owner)], l.percentage, l.charged);
        }
        return y;
    }
    // Closing balances in the same order as `y.owners`, so two calls can be compared element by
    // element.
    std::vector<double> closings(const Yard& y) {
        std::vector<double> out;
        for (qint64 o : y.owners) {
            out.push_back(balances(o).closing);
        }
        return out;
    }
};

TEST_F(ShareSplitPosting, PostingReversalAndRecalculationAgreeToTheCent) {
    setRates(15);
    for (const SplitCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const Yard y = build(c);
        const std::vector<double> before = closings(y);
        // The charge is posted, checked, recalculated and deleted before the credit runs. Both
        // postings therefore start from the balances in `before`.
        for (bool credit : {false, true}) {
            SCOPED_TRACE(credit ? "credit" : "charge");
            const qint64 row = credit ? PostHorseCredit(db, horseEntry(y.horse, c.amount, true))
                                      : PostHorseCharge(db, horseEntry(y.horse, c.amount, true));
            // A credit moves each owner's balance down by the share plus VAT, and a charge moves
            // it up.
            const double sign = credit ? -1 : 1;
            for (size_t i = 0; i < y.owners.size(); ++i) {
                const OwnerBalances b = balances(y.owners[i]);
                // The expected figure is the starting 10000 cents plus or minus share and VAT. For
                // "uncharged partner", owner 0 becomes 10000 + 5000 + 750 = 15750 and owner 1
                // stays at 10000.
                const double expected = FromCents(10000 + qint64(sign) * (c.cents[i] + c.vat[i]));
                EXPECT_EQ(b.closing, expected) << "owner " << i;
                EXPECT_EQ(b.buckets.current, expected) << "owner " << i;
            }
            // The recalculation from the rows gives the very same figures.
            const std::vector<double> posted = closings(y);
            // Three recalculation paths (per owner, all owners, per horse) must each rebuild
            // exactly the posted doubles. Any per-path rounding difference would show up here.
            for (qint64 o : y.owners) {
                RecalcOwnerBalance(db, o, GetVatRate(db));
            }
            EXPECT_EQ(closings(y), posted);
            RecalcAllOwners(db, GetVatRate(db));
            EXPECT_EQ(closings(y), posted);
            RecalcHorseOwners(db, y.horse);
            EXPECT_EQ(closings(y), posted);
            // The reversal undoes exactly what the posting did.
            ASSERT_TRUE(credit ? DeleteHorseCreditRow(db, row) : DeleteHorseChargeRow(db, row));
            EXPECT_EQ(closings(y), before);
        }
    }
}

// A large amount at 17.5 % with a non-round split checks that posting and deleting leave no
// residue. Owner `a` has balances in two buckets, so the `current` bucket is compared separately.
TEST_F(ShareSplitPosting, ALargeChargeAndItsReversalLeaveTheEarlierBalance) {
    setRates(17.5);
    const qint64 horse = addHorse();
    const qint64 a = addOwner(true, {0.25, 0.50, 0, 0});
    const qint64 b = addOwner(false, {0.75, 0, 0, 0});
    addPartner(horse, a, 33.333);
    addPartner(horse, b, 66.667);
    const OwnerBalances beforeA = balances(a);
    const OwnerBalances beforeB = balances(b);
    const qint64 row = PostHorseCharge(db, horseEntry(horse, 9876543.21, true));
    ASSERT_TRUE(DeleteHorseChargeRow(db, row));
    EXPECT_EQ(balances(a).closing, beforeA.closing);
    EXPECT_EQ(balances(a).buckets.current, beforeA.buckets.current);
    EXPECT_EQ(balances(b).closing, beforeB.closing);
}

TEST_F(ShareSplitPosting, OwnerChargeVatIsRoundedOnCents) {
    setRates(15);
    const qint64 owner = addOwner(true);
    // 10 cents at 15 % is VAT of 1.5 cents, which rounds to 2. The owner entry lands in the
    // `Thirty` bucket (second figure) and in closing (last figure) as 0.12.
    PostOwnerCharge(db, ownerEntry(owner, 0.10, Bucket::Thirty, true));  // VAT 1.5 cents
    EXPECT_BALANCES(balances(owner), 0, 0.12, 0, 0, 0.12);
    // The credit of the same entry rounds its VAT the same way, so the balance returns to zero
    // rather than ±1 cent.
    PostOwnerCredit(db, ownerEntry(owner, 0.10, Bucket::Thirty, true));
    EXPECT_BALANCES(balances(owner), 0, 0, 0, 0, 0);
    RecalcOwnerBalance(db, owner, GetVatRate(db));
    EXPECT_BALANCES(balances(owner), 0, 0, 0, 0, 0);
}

TEST_F(ShareSplitPosting, AnOlderYardIsRecalculatedInWholeCentsWhenUpgraded) {
    // An owner's three shares of 100.00 as the earlier rule left them, every
    // share with all its decimals, in a yard of schema version 5.
    const auto fill = [](Database& d) {
        execSql(d, "UPDATE tSystem SET dblVAT = 0");
        const qint64 horse = insertRow(d, "tHorse", {{"strName", "HORSE"}, {"bStatus", 1}});
        const double percentages[] = {33.333, 33.333, 33.334};
        for (int i = 0; i < 3; ++i) {
            // The unrounded share of 100.00, for example 33.333, stored as is in both the current
            // and closing balances.
            const double share = 100.0 * percentages[i] / 100.0;
            const qint64 owner =
                insertRow(d, "tOwner",
                          {{"strSurname", QStringLiteral("Owner %1").arg(i + 1)},
                           {"bChargeVAT", 0},
                           {"dblCurrent", share},
                           {"dblClosingBalance", share}});
            insertRow(d, "tHorseOwner",
                      {{"refHorseID", horse},
                       {"refOwnerID", owner},
                       {"dblPercentage", percentages[i]},
                       {"bCharge", 1}});
        }
        insertRow(d, "tGLHorseCharge",
                  {{"refHorseID", horse}, {"refGLAccountNameID", 4}, {"strDescription", "Livery"},
                   {"dblAmount", 100.0}, {"dteDate", "2011/05/15"}, {"bMonthly", 0}});
    };
    // On the server, the fixture's owners are removed first so the yard holds only the three
    // below. The stored schema version is then set back to 5 so that reopening runs the upgrade.
    // Without a server, the data file is closed and rewritten as a version-5 file before
    // reopening.
    if (OnServer()) {
        execSql(db, "DELETE FROM tOwner");
        fill(db);
        execSql(db, "UPDATE kelvo_schema SET version = 5");
        reopen();
    } else {
        db.close();
        WriteOlderDataFile(QDir(dataDir()).filePath("KelvoData.mdb"), 5, fill);
        reopen();
    }
    const std::vector<qint64> owners = [&] {
        std::vector<qint64> all;
        // Surnames "Owner 1" to "Owner 3" sort in the order the percentages were written, which
        // lines the owners up with `expected`.
        Query q(db, "SELECT OwnerIR FROM tOwner ORDER BY strSurname");
        q.exec();
        while (q.next()) {
            all.push_back(q.lng(0));
        }
        return all;
    }();
    ASSERT_EQ(owners.size(), 3u);
    // After the upgrade the three shares are whole cents that still total 100.00.
    const double expected[] = {33.33, 33.33, 33.34};
    for (size_t i = 0; i < owners.size(); ++i) {
        EXPECT_BALANCES(balances(owners[i]), expected[i], 0, 0, 0, expected[i]);
    }
    // Only the data-file upgrade is checked for a log, which records each closing balance before
    // and after rounding.
    if (!OnServer()) {
        QFile log(QDir(dataDir()).filePath("KelvoData-upgrade.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(text.contains("closing 33.333000 -> 33.33")) << text.toStdString();
        EXPECT_TRUE(text.contains("closing 33.334000 -> 33.34")) << text.toStdString();
    }
}

}  // namespace
}  // namespace kelvo::test
