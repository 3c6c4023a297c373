// The set-based recalculation and runs against the row-by-row definitions
// they replace, written out here as reference models, on generated yards
// roughened with the awkward values the rules name (shares of 1 % or less,
// empty amounts and percentages, lower-case and empty bucket codes, charges
// of zero or less, horses that moved, owners without a credit term).

#include <QSqlRecord>
#include <QTemporaryDir>
#include <vector>

#include "common/SystemFunctions.h"
#include "ledger/Interest.h"
#include "ledger/Ledger.h"
#include "ledger/Recurring.h"
#include "ledger/YardGenerator.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

// ---- Reference models: one row at a time ----

AgedBalances referenceRecalc(Database& db, qint64 ownerId, double rate, bool* found) {
    AgedBalances b;
    Query owner(db,
                "SELECT dblPrevCurrent, dblPrevThirty, dblPrevSixty, dblPrevNinety, bChargeVAT "
                "FROM tOwner WHERE OwnerIR = ?",
                {ownerId});
    owner.exec();
    *found = owner.next();
    if (!*found) {
        return b;
    }
    b.current = owner.dbl(0);
    b.thirty = owner.dbl(1);
    b.sixty = owner.dbl(2);
    b.ninety = owner.dbl(3);
    const bool chargeVat = owner.lng(4) != 0;
    Query rows(db,
               "SELECT dblAmount, 0, bVATCharge, strBalance FROM tGLOwnerCharge WHERE refOwnerID "
               "= ? UNION ALL SELECT dblAmount, 1, bVATCharge, strBalance FROM tGLOwnerCredit "
               "WHERE refOwnerID = ?",
               {ownerId, ownerId});
    rows.exec();
    while (rows.next()) {
        const bool isCredit = rows.lng(1) != 0;
        const double debit = isCredit ? 0.0 : rows.dbl(0);
        const double credit = isCredit ? rows.dbl(0) : 0.0;
        const double s = debit > 0 ? debit : -credit;
        double& bucket = b[BucketFromCode(rows.str(3))];
        if (rows.lng(2) != 0 && chargeVat) {
            bucket += s * rate;
        }
        bucket += s;
    }
    Query horses(db,
                 "SELECT ho.dblPercentage, c.dblAmount, c.bVATCharge FROM tHorseOwner ho "
                 "INNER JOIN tGLHorseCharge c ON c.refHorseID = ho.refHorseID "
                 "WHERE ho.refOwnerID = ? AND ho.bCharge <> 0 UNION ALL "
                 "SELECT ho.dblPercentage, -c.dblAmount, c.bVATCharge FROM tHorseOwner ho "
                 "INNER JOIN tGLHorseCredit c ON c.refHorseID = ho.refHorseID "
                 "WHERE ho.refOwnerID = ? AND ho.bCharge <> 0",
                 {ownerId, ownerId});
    horses.exec();
    while (horses.next()) {
        const double share = horses.dbl(1) * horses.dbl(0) / 100;
        b.current += share;
        if (horses.lng(2) != 0 && chargeVat) {
            b.current += share * rate;
        }
    }
    return b;
}

void referenceRecurringRun(Database& db, const QDate& runDate) {
    const RecurringPeriod period = RecurringPeriodOf(runDate);
    Transaction tx(db);
    std::vector<qint64> horses;
    Query q(db, "SELECT HorseIR FROM tHorse ORDER BY HorseIR");
    q.exec();
    while (q.next()) {
        horses.push_back(q.lng(0));
    }
    const double rate = GetVatRate(db);
    for (qint64 horse : horses) {
        if (scalar(db, "SELECT count(*) FROM tHorseArrival WHERE refHorseID = ? AND dteDate > ?",
                   {horse, period.previous})
                .toInt() > 0) {
            continue;
        }
        execSql(db,
                "INSERT INTO tGLHorseCharge (refHorseID, refGLAccountNameID, strDescription, "
                "dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) "
                "SELECT refHorseID, refGLAccountNameID, strDescription, dblAmount, ?, "
                "bVATCharge, bDiscountable, bMonthly FROM tMonthHorseCharge "
                "WHERE refHorseID = ? AND dteDate >= ? AND dteDate < ? AND bMonthly <> 0 "
                "ORDER BY MonthHorseChargeIR",
                {DateText(runDate), horse, period.previous, period.first});
        Query rows(db,
                   "SELECT dblAmount, bVATCharge FROM tMonthHorseCharge WHERE refHorseID = ? "
                   "AND dteDate >= ? AND dteDate < ? AND bMonthly <> 0",
                   {horse, period.previous, period.first});
        rows.exec();
        int count = 0;
        double total = 0.0;
        double taxable = 0.0;
        while (rows.next()) {
            ++count;
            total += rows.dbl(0);
            if (rows.lng(1) != 0) {
                taxable += rows.dbl(0);
            }
        }
        if (count == 0) {
            continue;
        }
        Query owners(db,
                     "SELECT tOwner.OwnerIR, tHorseOwner.dblPercentage FROM tOwner INNER JOIN "
                     "tHorseOwner ON tOwner.OwnerIR = tHorseOwner.refOwnerID "
                     "WHERE tHorseOwner.bCharge <> 0 AND tHorseOwner.refHorseID = ? "
                     "ORDER BY tHorseOwner.HorseOwnerIR",
                     {horse});
        owners.exec();
        std::vector<std::pair<qint64, double>> lines;
        while (owners.next()) {
            lines.emplace_back(owners.lng(0), owners.dbl(1));
        }
        for (const auto& [owner, percentage] : lines) {
            OwnerBalances b;
            ASSERT_TRUE(ReadOwnerBalances(db, owner, &b));
            const double share = percentage / 100 * (b.chargeVat ? total + taxable * rate : total);
            b.buckets.current += share;
            b.closing += share;
            WriteOwnerBalances(db, owner, b);
        }
    }
    tx.commit();
}

void referenceInterestRun(Database& db) {
    Transaction tx(db);
    const bool discountable =
        scalar(db, "SELECT bDiscountable FROM tGL ORDER BY GLIR LIMIT 1").toLongLong() != 0;
    const double rate = GetInterestRate(db);
    Query q(db,
            "SELECT OwnerIR, lngDaysCredit, dblThirty, dblSixty, dblNinety FROM tOwner "
            "WHERE bChargeInterest <> 0 ORDER BY OwnerIR");
    q.exec();
    std::vector<std::pair<qint64, double>> due;
    while (q.next()) {
        const double interest =
            OwnerInterest(rate, !q.value(1).isNull(), q.lng(1), q.dbl(2), q.dbl(3), q.dbl(4));
        if (interest > 0) {
            due.emplace_back(q.lng(0), interest);
        }
    }
    for (const auto& [owner, interest] : due) {
        OwnerBalances b;
        ASSERT_TRUE(ReadOwnerBalances(db, owner, &b));
        b.buckets.current += interest;
        b.closing += interest;
        WriteOwnerBalances(db, owner, b);
        insertRow(db, "tGLOwnerCharge",
                  {{"refGLAccountNameID", kInterestAccount},
                   {"refOwnerID", owner},
                   {"strDescription", InterestDescription()},
                   {"dblAmount", interest},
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
    YardOptions options;
    options.seed = quint64(seed);
    options.month = QDate(2011, 4, 1);
    GenerateYard(d, options);
    execSql(d,
            "INSERT INTO tMonthHorseCharge (refHorseID, refGLAccountNameID, strDescription, "
            "dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) SELECT refHorseID, "
            "refGLAccountNameID, strDescription, dblAmount, dteDate, bVATCharge, "
            "bDiscountable, bMonthly FROM tGLHorseCharge ORDER BY GLHorseChargeIR");
    // Some history outside last month, and some horses that moved.
    execSql(d,
            "UPDATE tMonthHorseCharge SET dteDate = '2011/03/31' WHERE "
            "MonthHorseChargeIR % 11 = 0");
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
    execSql(d, "UPDATE tGLOwnerCharge SET strBalance = 'n' WHERE GLOwnerChargeIR % 4 = 0");
    execSql(d, "UPDATE tGLOwnerCharge SET strBalance = NULL WHERE GLOwnerChargeIR % 13 = 0");
    execSql(d, "UPDATE tGLOwnerCredit SET strBalance = 's' WHERE GLOwnerCreditIR % 6 = 0");
    execSql(d, "UPDATE tGLOwnerCredit SET strBalance = '' WHERE GLOwnerCreditIR % 7 = 0");
    execSql(d, "UPDATE tGLOwnerCharge SET dblAmount = -dblAmount WHERE GLOwnerChargeIR % 8 = 0");
    execSql(d, "UPDATE tGLOwnerCharge SET dblAmount = NULL WHERE GLOwnerChargeIR % 19 = 0");
    // VAT-charged owners with VAT-bearing owner credits; credit terms of every kind.
    execSql(d, "UPDATE tGLOwnerCredit SET bVATCharge = 1 WHERE GLOwnerCreditIR % 2 = 0");
    execSql(d, "UPDATE tOwner SET lngDaysCredit = NULL WHERE OwnerIR % 5 = 0");
    execSql(d, "UPDATE tOwner SET lngDaysCredit = 120 WHERE OwnerIR % 5 = 1");
    // Receipts have paid most old debt off: give some back.
    execSql(d,
            "UPDATE tOwner SET dblThirty = dblThirty + 37.5 * (OwnerIR % 4), "
            "dblSixty = dblSixty + 12.25 * (OwnerIR % 3), "
            "dblNinety = dblNinety + 99.99 * (OwnerIR % 2)");
    execSql(d,
            "UPDATE tOwner SET dblSixty = -dblSixty, dblPrevNinety = NULL WHERE "
            "OwnerIR % 6 = 0");
    execSql(d, "UPDATE tSystem SET dblInterestRate = 1.5, dblVAT = 14");
}

// ---- Two identical yards side by side ----

class LedgerRunsEquivalence : public ::testing::TestWithParam<int> {
  protected:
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
    RecalcAllOwners(a, rate);
    expectRecalculated(a, "all owners");
    for (qint64 o : owners) {
        RecalcOwnerBalance(b, o, rate);
    }
    expectRecalculated(b, "one owner at a time");
    expectSameTables(a, b);
    // The one-owner statement adds the same figures in the same order as the
    // set-based one: both give the same doubles, to the last bit.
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
    const double before = NullToZero(
        scalar(b,
               "SELECT dblClosingBalance FROM tOwner WHERE OwnerIR = (SELECT min(refOwnerID) "
               "FROM tHorseOwner WHERE refHorseID = ? AND bCharge <> 0)",
               {horse}));
    EXPECT_GT(PostRecurringToOwners(b, horse, "2011/04/01", "2011/05/01"), 0);
    EXPECT_NE(before, NullToZero(scalar(b,
                                        "SELECT dblClosingBalance FROM tOwner WHERE OwnerIR = "
                                        "(SELECT min(refOwnerID) FROM tHorseOwner WHERE "
                                        "refHorseID = ? AND bCharge <> 0)",
                                        {horse})));
}

TEST_P(LedgerRunsEquivalence, InterestRunGivesTheRowsAndBalancesOfTheOwnerByOwnerRun) {
    referenceInterestRun(a);
    const InterestRunResult r = RaiseInterestCharges(b, Today());
    EXPECT_TRUE(r.ran);
    EXPECT_GT(r.ownersCharged, 0);
    EXPECT_EQ(r.ownersCharged,
              countRows(a, "tGLOwnerCharge", "strDescription = 'Interest on Overdue Accounts'"));
    expectSameTables(a, b);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LedgerRunsEquivalence, ::testing::Values(7, 8, 9));

// ---- The runs against their earlier statements, on either database ----

// The runs' earlier statements (each owner's sums looked up once per owner;
// the interest rows found again by their keys) give the same rows and the
// same doubles, to the last bit, as the runs do now: run first in a
// transaction that is rolled back, then the run itself, on one yard.
class RunsAgainstEarlierStatements : public DbTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
        buildRoughenedYard(db, GetParam());
    }

    struct Figures {
        std::vector<QVariantList> owners;
        std::vector<QVariantList> rows;
    };

    // Every owner's balances, and the rows a run writes, in key order
    // without their keys (a server does not give back keys rolled back).
    Figures figures(const char* rowsSql) {
        Figures f;
        auto read = [this](const QString& sql, std::vector<QVariantList>* out) {
            Query q(db, sql);
            q.exec();
            const int columns = q.raw().record().count();
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < columns; ++i) {
                    row.append(q.value(i));
                }
                out->push_back(row);
            }
        };
        read(QStringLiteral("SELECT dblCurrent, dblClosingBalance FROM tOwner ORDER BY OwnerIR"),
             &f.owners);
        read(QString::fromLatin1(rowsSql), &f.rows);
        return f;
    }

    static void expectBitForBit(const Figures& before, const Figures& now) {
        auto same = [](const std::vector<QVariantList>& x, const std::vector<QVariantList>& y,
                       const char* what) {
            ASSERT_EQ(x.size(), y.size()) << what;
            for (size_t r = 0; r < x.size(); ++r) {
                for (qsizetype c = 0; c < x[r].size(); ++c) {
                    const QVariant& vx = x[r][c];
                    const QVariant& vy = y[r][c];
                    EXPECT_EQ(vx.isNull(), vy.isNull()) << what << " row " << r << " column " << c;
                    if (vx.typeId() == QMetaType::Double || vy.typeId() == QMetaType::Double) {
                        EXPECT_EQ(vx.toDouble(), vy.toDouble())
                            << what << " row " << r << " column " << c;
                    } else {
                        EXPECT_EQ(vx.toString(), vy.toString())
                            << what << " row " << r << " column " << c;
                    }
                }
            }
        };
        same(before.owners, now.owners, "owners");
        same(before.rows, now.rows, "rows");
    }
};

TEST_P(RunsAgainstEarlierStatements, RecurringRun) {
    const QDate runDate(2011, 5, 15);
    const RecurringPeriod p = RecurringPeriodOf(runDate);
    const char* copied =
        "SELECT refHorseID, refGLAccountNameID, strDescription, dblAmount, dteDate, bVATCharge, "
        "bDiscountable, bMonthly FROM tGLHorseCharge WHERE dteDate = '2011/05/15' "
        "ORDER BY GLHorseChargeIR";
    const QString history = QStringLiteral(
        "m.dteDate >= ? AND m.dteDate < ? AND m.bMonthly <> 0 AND m.refHorseID IN (SELECT "
        "HorseIR FROM tHorse WHERE NOT EXISTS (SELECT 1 FROM tHorseArrival a WHERE "
        "a.refHorseID = tHorse.HorseIR AND a.dteDate > ?))");
    Figures earlier;
    int horses = 0;
    {
        Transaction tx(db);
        horses =
            scalar(db,
                   "SELECT count(DISTINCT m.refHorseID) FROM tMonthHorseCharge m WHERE " + history,
                   {p.previous, p.first, p.previous})
                .toInt();
        execSql(db,
                "INSERT INTO tGLHorseCharge (refHorseID, refGLAccountNameID, strDescription, "
                "dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) SELECT m.refHorseID, "
                "m.refGLAccountNameID, m.strDescription, m.dblAmount, ?, m.bVATCharge, "
                "m.bDiscountable, m.bMonthly FROM tMonthHorseCharge m WHERE " +
                    history + " ORDER BY m.refHorseID, m.MonthHorseChargeIR",
                {DateText(runDate), p.previous, p.first, p.previous});
        execSql(db,
                "WITH horseTotals AS (SELECT m.refHorseID AS horse, "
                "SUM(COALESCE(m.dblAmount, 0)) AS total, SUM(CASE WHEN m.bVATCharge <> 0 THEN "
                "COALESCE(m.dblAmount, 0) ELSE 0 END) AS taxable FROM tMonthHorseCharge m "
                "WHERE " +
                    history +
                    " GROUP BY m.refHorseID), ownerShares AS (SELECT ho.refOwnerID AS owner, "
                    "SUM(COALESCE(ho.dblPercentage, 0) / 100.0 * CASE WHEN o.bChargeVAT <> 0 "
                    "THEN t.total + t.taxable * ? ELSE t.total END) AS amount FROM tHorseOwner "
                    "ho JOIN horseTotals t ON t.horse = ho.refHorseID JOIN tOwner o ON "
                    "o.OwnerIR = ho.refOwnerID WHERE ho.bCharge <> 0 GROUP BY ho.refOwnerID) "
                    "UPDATE tOwner SET dblCurrent = COALESCE(dblCurrent, 0) + (SELECT s.amount "
                    "FROM ownerShares s WHERE s.owner = tOwner.OwnerIR), dblClosingBalance = "
                    "COALESCE(dblClosingBalance, 0) + (SELECT s.amount FROM ownerShares s "
                    "WHERE s.owner = tOwner.OwnerIR) WHERE OwnerIR IN (SELECT s.owner FROM "
                    "ownerShares s)",
                {p.previous, p.first, p.previous, GetVatRate(db)});
        earlier = figures(copied);
    }
    ASSERT_GT(horses, 0);
    const RecurringRunResult r = RaiseRecurringCharges(db, runDate);
    EXPECT_EQ(r.horsesCharged, horses);
    EXPECT_EQ(r.rowsCopied, int(earlier.rows.size()));
    expectBitForBit(earlier, figures(copied));
}

TEST_P(RunsAgainstEarlierStatements, InterestRun) {
    const char* charged =
        "SELECT refGLAccountNameID, refOwnerID, strDescription, dblAmount, dteDate, bVATCharge, "
        "bDiscountable, bMonthly, strBalance FROM tGLOwnerCharge WHERE strDescription = "
        "'Interest on Overdue Accounts' ORDER BY GLOwnerChargeIR";
    const QString interest = QStringLiteral(
        "(CASE WHEN lngDaysCredit <= 30 THEN ? * COALESCE(dblThirty, 0) ELSE 0 END + "
        "CASE WHEN lngDaysCredit <= 60 THEN ? * COALESCE(dblSixty, 0) ELSE 0 END + "
        "CASE WHEN lngDaysCredit <= 90 THEN ? * COALESCE(dblNinety, 0) ELSE 0 END)");
    const double rate = GetInterestRate(db);
    Figures earlier;
    {
        Transaction tx(db);
        const qint64 last =
            scalar(db, "SELECT COALESCE(MAX(GLOwnerChargeIR), 0) FROM tGLOwnerCharge").toLongLong();
        execSql(
            db,
            QStringLiteral("INSERT INTO tGLOwnerCharge (refGLAccountNameID, refOwnerID, "
                           "strDescription, dblAmount, dteDate, bVATCharge, bDiscountable, "
                           "bMonthly, strBalance) SELECT 1, OwnerIR, "
                           "'Interest on Overdue Accounts', %1, ?, 0, ?, 0, 'C' FROM tOwner "
                           "WHERE bChargeInterest <> 0 AND %1 > 0 ORDER BY OwnerIR")
                .arg(interest),
            {rate, rate, rate, DateText(Today()),
             scalar(db, "SELECT bDiscountable FROM tGL ORDER BY GLIR LIMIT 1"), rate, rate, rate});
        const QString amount = QStringLiteral(
            "(SELECT c.dblAmount FROM tGLOwnerCharge c WHERE c.refOwnerID = tOwner.OwnerIR "
            "AND c.GLOwnerChargeIR > ?)");
        execSql(db,
                QStringLiteral("UPDATE tOwner SET dblCurrent = COALESCE(dblCurrent, 0) + %1, "
                               "dblClosingBalance = COALESCE(dblClosingBalance, 0) + %1 WHERE "
                               "OwnerIR IN (SELECT refOwnerID FROM tGLOwnerCharge WHERE "
                               "GLOwnerChargeIR > ?)")
                    .arg(amount),
                {last, last, last});
        earlier = figures(charged);
    }
    ASSERT_FALSE(earlier.rows.empty());
    const InterestRunResult r = RaiseInterestCharges(db, Today());
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.ownersCharged, int(earlier.rows.size()));
    expectBitForBit(earlier, figures(charged));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RunsAgainstEarlierStatements, ::testing::Values(7, 8));

}  // namespace
}  // namespace kelvo::test
