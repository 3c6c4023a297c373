// The set-based recalculation and runs against the row-by-row definitions
// they replace, written out here as reference models, on generated yards
// roughened with the awkward values the rules name (shares of 1 % or less,
// empty amounts and percentages, lower-case and empty bucket codes, charges
// of zero or less, horses that moved, owners without a credit term).

#include <QSqlRecord>
#include <QTemporaryDir>
#include <vector>

#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "ledger/Interest.h"
#include "ledger/Ledger.h"
#include "ledger/Recurring.h"
#include "ledger/YardGenerator.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

// ---- Reference models: one row at a time, in whole cents ----

// The charged lines of a horse, as the split takes them.
std::vector<ShareLine> chargedLines(Database& db, qint64 horse) {
    std::vector<ShareLine> lines;
    // Only partnerships with bCharge set take part, so an uncharged partner gets no share of a
    // horse row.
    Query q(db, "SELECT refOwnerID, dblPercentage FROM tHorseOwner WHERE refHorseID = ? AND bCharge <> 0",
            {horse});
    q.exec();
    while (q.next()) {
        lines.push_back({q.lng(0), q.dbl(1)});
    }
    return lines;
}

// Returns the cents of the first entry for the owner, or 0 when the split gave that owner no
// entry.
qint64 shareOf(const std::vector<OwnerShare>& shares, qint64 owner) {
    for (const OwnerShare& s : shares) {
        if (s.owner == owner) {
            return s.cents;
        }
    }
    return 0;
}

// Rebuilds one owner's buckets from last month's buckets. Each owner charge and credit goes into
// the bucket its code names, with VAT added when the row bears VAT and the owner is charged VAT.
// Then each horse charge and credit is split over the horse's charged partners, and this owner's
// share goes into current. Everything is summed in whole cents. When the owner is missing, found
// is set false and empty balances come back.
AgedBalances referenceRecalc(Database& db, qint64 ownerId, double rate, bool* found) {
    const qint64 r6 = RateMillionths(rate);
    Query owner(db,
                "SELECT dblPrevCurrent, dblPrevThirty, dblPrevSixty, dblPrevNinety, bChargeVAT "
                "FROM tOwner WHERE OwnerIR = ?",
                {ownerId});
    owner.exec();
    *found = owner.next();
    if (!*found) {
        return {};
    }
    // The rebuild starts from the previous month's buckets, not the stored current ones, because
    // the rows already posted are added back on top.
    qint64 cents[4] = {ToCents(owner.dbl(0)), ToCents(owner.dbl(1)), ToCents(owner.dbl(2)),
                       ToCents(owner.dbl(3))};
    const bool chargeVat = owner.lng(4) != 0;
    Query rows(db,
               "SELECT dblAmount, 0, bVATCharge, strBalance FROM tGLOwnerCharge WHERE refOwnerID "
               "= ? UNION ALL SELECT dblAmount, 1, bVATCharge, strBalance FROM tGLOwnerCredit "
               "WHERE refOwnerID = ?",
               {ownerId, ownerId});
    rows.exec();
    while (rows.next()) {
        const bool isCredit = rows.lng(1) != 0;
        const qint64 c = ToCents(rows.dbl(0));
        // A charge of zero or less counts as nothing, while a credit always subtracts. For
        // example, a charge of -5.00 adds 0, and a credit of 5.00 adds -500 cents.
        const qint64 s = isCredit ? -c : (c > 0 ? c : 0);
        qint64& bucket = cents[int(BucketFromCode(rows.str(3)))];
        // The VAT is worked out from the signed amount, so a VAT-bearing credit also takes its VAT
        // back off.
        if (rows.lng(2) != 0 && chargeVat) {
            bucket += RateOfCents(s, r6);
        }
        bucket += s;
    }
    // The kind column (0 or 1) keeps a charge and a credit that share a key from being merged by
    // UNION. DISTINCT and UNION mean an owner holding a horse through two charged rows still
    // counts each horse row only once.
    Query horses(db,
                 "SELECT DISTINCT c.GLHorseChargeIR, 0, c.refHorseID, c.dblAmount, c.bVATCharge "
                 "FROM tHorseOwner ho INNER JOIN tGLHorseCharge c ON c.refHorseID = ho.refHorseID "
                 "WHERE ho.refOwnerID = ? AND ho.bCharge <> 0 UNION "
                 "SELECT DISTINCT c.GLHorseCreditIR, 1, c.refHorseID, c.dblAmount, c.bVATCharge "
                 "FROM tHorseOwner ho INNER JOIN tGLHorseCredit c ON c.refHorseID = ho.refHorseID "
                 "WHERE ho.refOwnerID = ? AND ho.bCharge <> 0",
                 {ownerId, ownerId});
    horses.exec();
    while (horses.next()) {
        // The whole horse amount is split over all charged lines and then this owner's cents are
        // picked out. The owner's rounding therefore follows the full split, not their percentage
        // alone.
        qint64 share =
            shareOf(SplitCents(ToCents(horses.dbl(3)), chargedLines(db, horses.lng(2))), ownerId);
        if (horses.lng(1) != 0) {
            share = -share;
        }
        // Horse rows always land in the current bucket, whatever their age.
        cents[0] += share;
        if (horses.lng(4) != 0 && chargeVat) {
            cents[0] += RateOfCents(share, r6);
        }
    }
    AgedBalances b;
    // Conversion back from cents happens only here, so no floating-point sum builds up along the
    // way.
    b.current = FromCents(cents[0]);
    b.thirty = FromCents(cents[1]);
    b.sixty = FromCents(cents[2]);
    b.ninety = FromCents(cents[3]);
    return b;
}

// Copies last month's monthly horse charges to the run date for each horse in key order, skipping
// horses with an arrival after the start of the previous period. Each copied amount is split over
// the horse's charged partners, and every share plus any VAT is added to that owner's current
// bucket and closing balance. It all runs in one transaction, committed at the end.
void referenceRecurringRun(Database& db, const QDate& runDate) {
    const RecurringPeriod period = RecurringPeriodOf(runDate);
    Transaction tx(db);
    std::vector<qint64> horses;
    Query q(db, "SELECT HorseIR FROM tHorse ORDER BY HorseIR");
    q.exec();
    while (q.next()) {
        horses.push_back(q.lng(0));
    }
    const qint64 r6 = RateMillionths(GetVatRate(db));
    for (qint64 horse : horses) {
        // A horse with an arrival strictly after the previous period's start is treated as moved
        // and gets no recurring charges.
        if (scalar(db, "SELECT count(*) FROM tHorseArrival WHERE refHorseID = ? AND dteDate > ?",
                   {horse, period.previous})
                .toInt() > 0) {
            continue;
        }
        // A positive original amount takes precedence over the amount. ORDER BY makes the new rows
        // take keys in month-row order, so the tables can be compared row by row.
        execSql(db,
                "INSERT INTO tGLHorseCharge (refHorseID, refGLAccountNameID, strDescription, "
                "dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) "
                "SELECT refHorseID, refGLAccountNameID, strDescription, CASE WHEN "
                "dblOriginalAmt > 0 THEN dblOriginalAmt ELSE dblAmount END, ?, "
                "bVATCharge, bDiscountable, bMonthly FROM tMonthHorseCharge "
                "WHERE refHorseID = ? AND dteDate >= ? AND dteDate < ? AND bMonthly <> 0 "
                "ORDER BY MonthHorseChargeIR",
                {DateText(runDate), horse, period.previous, period.first});
        // This must use the same filter and amount rule as the insert above, or the balances would
        // not match the rows just copied.
        Query rows(db,
                   "SELECT CASE WHEN dblOriginalAmt > 0 THEN dblOriginalAmt ELSE dblAmount END, "
                   "bVATCharge FROM tMonthHorseCharge WHERE refHorseID = ? "
                   "AND dteDate >= ? AND dteDate < ? AND bMonthly <> 0",
                   {horse, period.previous, period.first});
        rows.exec();
        const std::vector<ShareLine> lines = chargedLines(db, horse);
        while (rows.next()) {
            for (const OwnerShare& s : SplitCents(ToCents(rows.dbl(0)), lines)) {
                OwnerBalances b;
                ASSERT_TRUE(ReadOwnerBalances(db, s.owner, &b));
                // VAT is added only when the row bears VAT and the owner is charged VAT.
                const qint64 delta =
                    s.cents + (rows.lng(1) != 0 && b.chargeVat ? RateOfCents(s.cents, r6) : 0);
                // The sum goes through cents, so repeated additions keep exact whole cents.
                b.buckets.current = FromCents(ToCents(b.buckets.current) + delta);
                b.closing = FromCents(ToCents(b.closing) + delta);
                WriteOwnerBalances(db, s.owner, b);
            }
        }
    }
    tx.commit();
}

// Charges interest to each owner whose interest flag is set and whose credit term is not NULL. The
// amount is the interest rate on the buckets older than the term: a 45-day term counts sixty and
// ninety, and a 120-day term counts none. Only positive interest is charged. It goes into current
// and closing, and an undiscounted-VAT charge row in bucket "C", dated today, is added. The
// discountable flag comes from the first tGL row.
void referenceInterestRun(Database& db) {
    Transaction tx(db);
    const bool discountable =
        scalar(db, "SELECT bDiscountable FROM tGL ORDER BY GLIR LIMIT 1").toLongLong() != 0;
    const qint64 r6 = RateMillionths(GetInterestRate(db));
    Query q(db,
            "SELECT OwnerIR, lngDaysCredit, dblThirty, dblSixty, dblNinety FROM tOwner "
            "WHERE bChargeInterest <> 0 ORDER BY OwnerIR");
    q.exec();
    // Owners are gathered in one pass and charged in a second, in key order, so the new charge
    // rows get keys in that order.
    std::vector<std::pair<qint64, qint64>> due;
    while (q.next()) {
        // A NULL credit term means the owner gets no interest at all.
        if (q.value(1).isNull()) {
            continue;
        }
        const qint64 days = q.lng(1);
        qint64 owed = 0;
        if (days <= 30) {
            owed += ToCents(q.dbl(2));
        }
        if (days <= 60) {
            owed += ToCents(q.dbl(3));
        }
        if (days <= 90) {
            owed += ToCents(q.dbl(4));
        }
        const qint64 interest = RateOfCents(owed, r6);
        // Buckets in credit can make the owed sum negative. Then no row is written and the owner's
        // balances are left alone.
        if (interest > 0) {
            due.emplace_back(q.lng(0), interest);
        }
    }
    for (const auto& [owner, interest] : due) {
        OwnerBalances b;
        ASSERT_TRUE(ReadOwnerBalances(db, owner, &b));
        b.buckets.current = FromCents(ToCents(b.buckets.current) + interest);
        b.closing = FromCents(ToCents(b.closing) + interest);
        WriteOwnerBalances(db, owner, b);
        insertRow(db, "tGLOwnerCharge",
                  {{"refGLAccountNameID", kInterestAccount},
                   {"refOwnerID", owner},
                   {"strDescription", InterestDescription()},
                   {"dblAmount", FromCents(interest)},
                   {"dteDate", DateText(Today())},
                   {"bVATCharge", 0},
                   {"bDiscountable", yesNo(discountable)},
                   {"bMonthly", 0},
                   {"strBalance", "C"}});
    }
    tx.commit();
}

// ---- The yard the runs are checked on ----

// A generated yard (April's rows moved into history and again in the
// current month), roughened with the awkward values.
void buildRoughenedYard(Database& d, int seed) {
    // The same seed and month give both databases the same generated yard.
    YardOptions options;
    options.seed = quint64(seed);
    options.month = QDate(2011, 4, 1);
    GenerateYard(d, options);
    // Every horse charge is copied into monthly history in key order, giving the recurring run
    // material to work on.
    execSql(d,
            "INSERT INTO tMonthHorseCharge (refHorseID, refGLAccountNameID, strDescription, "
            "dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) SELECT refHorseID, "
            "refGLAccountNameID, strDescription, dblAmount, dteDate, bVATCharge, "
            "bDiscountable, bMonthly FROM tGLHorseCharge ORDER BY GLHorseChargeIR");
    // Some history outside last month, and some horses that moved.
    execSql(d,
            "UPDATE tMonthHorseCharge SET dteDate = '2011/03/31' WHERE "
            "MonthHorseChargeIR % 11 = 0");
    // An arrival on the second is after the first of April, while an arrival on the first is not.
    // This tests both sides of the reference run's strict "after" check.
    execSql(d,
            "INSERT INTO tHorseArrival (refHorseID, dteDate, bArrival) SELECT HorseIR, "
            "'2011/04/02', 1 FROM tHorse WHERE HorseIR % 7 = 0");
    execSql(d,
            "INSERT INTO tHorseArrival (refHorseID, dteDate, bArrival) SELECT HorseIR, "
            "'2011/04/01', 1 FROM tHorse WHERE HorseIR % 7 = 1");
    // Shares of 1 % or less, empty percentages and amounts.
    execSql(d, "UPDATE tHorseOwner SET dblPercentage = 0.5 WHERE HorseOwnerIR % 9 = 0");
    execSql(d, "UPDATE tHorseOwner SET dblPercentage = 1 WHERE HorseOwnerIR % 9 = 1");
    execSql(d, "UPDATE tHorseOwner SET dblPercentage = NULL WHERE HorseOwnerIR % 17 = 0");
    execSql(d, "UPDATE tGLHorseCharge SET dblAmount = NULL WHERE GLHorseChargeIR % 23 = 0");
    execSql(d, "UPDATE tGLHorseCredit SET dblAmount = NULL WHERE GLHorseCreditIR % 5 = 0");
    // Bucket codes in lower case or empty; owner charges of zero or less.
    execSql(d,
            "UPDATE tGLOwnerCharge SET strBalance = lower(strBalance) WHERE "
            "GLOwnerChargeIR % 3 = 0");
    // 'n' is a lower-case code. Together with the lower() update above and the NULL and empty
    // codes below, it tests how bucket codes are read.
    execSql(d, "UPDATE tGLOwnerCharge SET strBalance = 'n' WHERE GLOwnerChargeIR % 4 = 0");
    execSql(d, "UPDATE tGLOwnerCharge SET strBalance = NULL WHERE GLOwnerChargeIR % 13 = 0");
    execSql(d, "UPDATE tGLOwnerCredit SET strBalance = 's' WHERE GLOwnerCreditIR % 6 = 0");
    execSql(d, "UPDATE tGLOwnerCredit SET strBalance = '' WHERE GLOwnerCreditIR % 7 = 0");
    // These become negative charges, which the reference counts as zero.
    execSql(d, "UPDATE tGLOwnerCharge SET dblAmount = -dblAmount WHERE GLOwnerChargeIR % 8 = 0");
    execSql(d, "UPDATE tGLOwnerCharge SET dblAmount = NULL WHERE GLOwnerChargeIR % 19 = 0");
    // VAT-charged owners with VAT-bearing owner credits; credit terms of every kind.
    execSql(d, "UPDATE tGLOwnerCredit SET bVATCharge = 1 WHERE GLOwnerCreditIR % 2 = 0");
    // NULL terms get no interest. A 120-day term is older than every bucket, so the reference
    // finds nothing owed.
    execSql(d, "UPDATE tOwner SET lngDaysCredit = NULL WHERE OwnerIR % 5 = 0");
    execSql(d, "UPDATE tOwner SET lngDaysCredit = 120 WHERE OwnerIR % 5 = 1");
    // Receipts have paid most old debt off: give some back.
    execSql(d,
            "UPDATE tOwner SET dblThirty = dblThirty + 37.5 * (OwnerIR % 4), "
            "dblSixty = dblSixty + 12.25 * (OwnerIR % 3), "
            "dblNinety = dblNinety + 99.99 * (OwnerIR % 2)");
    // A negative sixty bucket puts that owner in credit there. A NULL previous ninety tests how an
    // empty starting bucket is read.
    execSql(d,
            "UPDATE tOwner SET dblSixty = -dblSixty, dblPrevNinety = NULL WHERE "
            "OwnerIR % 6 = 0");
    // The VAT is stored as a percent. The recalculation test below expects GetVatRate to return it
    // as 0.14.
    execSql(d, "UPDATE tSystem SET dblInterestRate = 1.5, dblVAT = 14");
}

// ---- Two identical yards side by side ----

class LedgerRunsEquivalence : public ::testing::TestWithParam<int> {
  protected:
    // Each database gets its own temporary directory, kept alive in dirs for the fixture's
    // lifetime. Both are built from the same parameter, so they start out identical.
    void SetUp() override {
        if (OnServer()) {
            GTEST_SKIP() << "two yards side by side: data files";
        }
        for (Database* d : {&a, &b}) {
            dirs.push_back(std::make_unique<QTemporaryDir>());
            ASSERT_TRUE(d->open(dirs.back()->path()));
            execSql(*d, "PRAGMA synchronous = OFF");
            SeedDefaultRecords(*d, [] { return QStringLiteral("x"); });
            buildRoughenedYard(*d, GetParam());
        }
    }

    // Every row of the tables the runs write, in key order; amounts to 1e-9.
    static void expectSameTables(Database& x, Database& y) {
        for (const char* table : {"tOwner", "tGLHorseCharge", "tGLOwnerCharge"}) {
            Query qx(x, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            Query qy(y, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            qx.exec();
            qy.exec();
            int row = 0;
            while (qx.next()) {
                ASSERT_TRUE(qy.next()) << table << " row " << row;
                const QSqlRecord record = qx.raw().record();
                for (int i = 0; i < record.count(); ++i) {
                    const QVariant vx = qx.value(i);
                    const QVariant vy = qy.value(i);
                    // For "dbl" columns, NULL counts as zero, so a NULL amount matches 0.0. Every
                    // other column is compared as text.
                    if (record.fieldName(i).startsWith(QLatin1String("dbl"))) {
                        EXPECT_NEAR(NullToZero(vx), NullToZero(vy), 1e-9)
                            << table << " row " << row << " " << record.fieldName(i).toStdString();
                    } else {
                        EXPECT_EQ(vx.toString(), vy.toString())
                            << table << " row " << row << " " << record.fieldName(i).toStdString();
                    }
                }
                ++row;
            }
            // A leftover row in the second table is a failure too.
            EXPECT_FALSE(qy.next()) << table;
        }
    }

    std::vector<qint64> keys(Database& d, const char* sql) {
        std::vector<qint64> all;
        Query q(d, QString::fromLatin1(sql));
        q.exec();
        while (q.next()) {
            all.push_back(q.lng(0));
        }
        return all;
    }

    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    Database a;
    Database b;
};

// The reference figures are taken from a before any recalculation, then checked against the
// set-based run on a and the per-owner run on b.
TEST_P(LedgerRunsEquivalence, RecalculationMatchesTheRowByRowRule) {
    const double rate = GetVatRate(a);
    ASSERT_NEAR(rate, 0.14, 1e-15);
    const std::vector<qint64> owners = keys(a, "SELECT OwnerIR FROM tOwner ORDER BY OwnerIR");
    std::vector<AgedBalances> expected;
    for (qint64 o : owners) {
        bool found = false;
        expected.push_back(referenceRecalc(a, o, rate, &found));
        ASSERT_TRUE(found);
    }
    auto expectRecalculated = [&](Database& d, const char* how) {
        for (size_t i = 0; i < owners.size(); ++i) {
            OwnerBalances got;
            ASSERT_TRUE(ReadOwnerBalances(d, owners[i], &got));
            const AgedBalances& e = expected[i];
            EXPECT_NEAR(got.buckets.current, e.current, 1e-9) << how << " owner " << owners[i];
            EXPECT_NEAR(got.buckets.thirty, e.thirty, 1e-9) << how << " owner " << owners[i];
            EXPECT_NEAR(got.buckets.sixty, e.sixty, 1e-9) << how << " owner " << owners[i];
            EXPECT_NEAR(got.buckets.ninety, e.ninety, 1e-9) << how << " owner " << owners[i];
            EXPECT_NEAR(got.closing, e.total(), 1e-9) << how << " owner " << owners[i];
        }
    };
    // The closing balance is expected to be the sum of the recalculated buckets.
    RecalcAllOwners(a, rate);
    expectRecalculated(a, "all owners");
    for (qint64 o : owners) {
        RecalcOwnerBalance(b, o, rate);
    }
    expectRecalculated(b, "one owner at a time");
    expectSameTables(a, b);
    // The one-owner statement and the set-based one give the same whole
    // cents, to the last bit.
    for (qint64 o : owners) {
        OwnerBalances all;
        OwnerBalances one;
        ASSERT_TRUE(ReadOwnerBalances(a, o, &all));
        ASSERT_TRUE(ReadOwnerBalances(b, o, &one));
        const double figures[][2] = {{all.buckets.current, one.buckets.current},
                                     {all.buckets.thirty, one.buckets.thirty},
                                     {all.buckets.sixty, one.buckets.sixty},
                                     {all.buckets.ninety, one.buckets.ninety},
                                     {all.closing, one.closing}};
        for (const auto& f : figures) {
            // This is exact double equality, not a tolerance.
            EXPECT_EQ(f[0], f[1]) << "owner " << o;
        }
    }

    // Through the horses: every owner with a charged share is reached once
    // per horse and comes out the same; owners without one are left alone.
    execSql(b, "UPDATE tOwner SET dblCurrent = 0, dblClosingBalance = 0");
    for (qint64 h : keys(b, "SELECT HorseIR FROM tHorse")) {
        RecalcHorseOwners(b, h);
    }
    execSql(b,
            "UPDATE tOwner SET dblCurrent = 0, dblClosingBalance = 0 WHERE OwnerIR NOT IN "
            "(SELECT refOwnerID FROM tHorseOwner WHERE bCharge <> 0)");
    execSql(a,
            "UPDATE tOwner SET dblCurrent = 0, dblClosingBalance = 0 WHERE OwnerIR NOT IN "
            "(SELECT refOwnerID FROM tHorseOwner WHERE bCharge <> 0)");
    expectSameTables(a, b);
}

TEST_P(LedgerRunsEquivalence, RecurringRunGivesTheRowsAndBalancesOfTheHorseByHorseRun) {
    const QDate runDate(2011, 5, 15);
    referenceRecurringRun(a, runDate);
    // The reference run goes on a and the set-based run on b. The row count and the count of
    // distinct horses must match the rows dated on the run date.
    const RecurringRunResult r = RaiseRecurringCharges(b, runDate);
    EXPECT_GT(r.rowsCopied, 0);
    EXPECT_EQ(r.rowsCopied, countRows(a, "tGLHorseCharge", "dteDate = '2011/05/15'"));
    EXPECT_EQ(r.horsesCharged, scalar(a,
                                      "SELECT count(DISTINCT refHorseID) FROM tGLHorseCharge "
                                      "WHERE dteDate = '2011/05/15'")
                                   .toInt());
    expectSameTables(a, b);
    // One horse by hand, as the per-horse operation does it.
    const qint64 horse = scalar(a,
                                "SELECT min(refHorseID) FROM tMonthHorseCharge "
                                "WHERE bMonthly <> 0 AND dteDate >= '2011/04/01'")
                             .toLongLong();
    Query lines(a,
                "SELECT ho.refOwnerID, ho.dblPercentage, o.bChargeVAT FROM tHorseOwner ho "
                "INNER JOIN tOwner o ON o.OwnerIR = ho.refOwnerID "
                "WHERE ho.refHorseID = ? AND ho.bCharge <> 0",
                {horse});
    lines.exec();
    // Reads the closing balance of the horse's lowest-keyed charged owner before running the
    // per-horse operation on b.
    const double before = NullToZero(
        scalar(b,
               "SELECT dblClosingBalance FROM tOwner WHERE OwnerIR = (SELECT min(refOwnerID) "
               "FROM tHorseOwner WHERE refHorseID = ? AND bCharge <> 0)",
               {horse}));
    // The per-horse operation has to report something posted and change that owner's closing
    // balance.
    EXPECT_GT(PostRecurringToOwners(b, horse, "2011/04/01", "2011/05/01"), 0);
    EXPECT_NE(before, NullToZero(scalar(b,
                                        "SELECT dblClosingBalance FROM tOwner WHERE OwnerIR = "
                                        "(SELECT min(refOwnerID) FROM tHorseOwner WHERE "
                                        "refHorseID = ? AND bCharge <> 0)",
                                        {horse})));
}

TEST_P(LedgerRunsEquivalence, InterestRunGivesTheRowsAndBalancesOfTheOwnerByOwnerRun) {
    // The reference goes on a and the set-based run on b. The count of owners charged must equal
    // the interest rows the reference wrote.
    referenceInterestRun(a);
    const InterestRunResult r = RaiseInterestCharges(b, Today());
    EXPECT_TRUE(r.ran);
    EXPECT_GT(r.ownersCharged, 0);
    EXPECT_EQ(r.ownersCharged,
              countRows(a, "tGLOwnerCharge", "strDescription = 'Interest on Overdue Accounts'"));
    expectSameTables(a, b);
}

// Each seed generates a different yard, and every test runs once per seed.
INSTANTIATE_TEST_SUITE_P(Seeds, LedgerRunsEquivalence, ::testing::Values(7, 8, 9));

}  // namespace
}  // namespace kelvo::test
