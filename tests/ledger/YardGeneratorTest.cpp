/*
 * Tests the yard generator: a seeded run gives a fixed size and shape, the same seed reproduces
 * the yard cell for cell while another seed and month do not, and bulk writing matches posting
 * through the ledger engine. `dump` turns every row of the generated tables into one
 * "table:cell|cell" line, ordered by first column, so whole yards can be compared as string lists.
 * The balance checks then confirm that the stored closing balances agree with what the rows and
 * the recalculation give.
 */
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>
#include <stdexcept>

#include "ledger/Ledger.h"
#include "ledger/YardGenerator.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class YardGeneratorTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // SQLite then stops waiting for each write to reach the disk, which speeds up generating
        // thousands of rows.
        execSql(db, "PRAGMA synchronous = OFF");
    }

    // Every row of the tables the generator writes, as text.
    static QStringList dump(Database& d) {
        QStringList lines;
        for (const char* table : {"tCompany", "tSystem", "tGLAccountName", "tGL", "tOwner",
                                  "tHorse", "tHorseArrival", "tHorseOwner", "tGLHorseCharge",
                                  "tGLHorseCredit", "tGLOwnerCharge", "tGLOwnerCredit"}) {
            // Ordering by the first column makes two dumps comparable however the rows were
            // inserted.
            Query q(d, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            q.exec();
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.raw().record().count(); ++i) {
                    cells << q.value(i).toString();
                }
                lines << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }
};

TEST_F(YardGeneratorTest, SmallYardHasTheDescribedShape) {
    ASSERT_TRUE(YardIsEmpty(db));
    YardOptions options;
    options.seed = 7;
    // With only the seed set, the summary must show 20 owners, 50 horses and 1000 ledger rows. The
    // rows are spread over the four ledger tables, as the count below confirms.
    const YardSummary s = GenerateYard(db, options);
    EXPECT_EQ(s.owners, 20);
    EXPECT_EQ(s.horses, 50);
    EXPECT_EQ(s.ledgerRows(), 1000);
    EXPECT_GT(s.horseCredits, 0);
    EXPECT_GT(s.ownerCharges, 0);
    EXPECT_GT(s.ownerCredits, 0);
    EXPECT_EQ(countRows(db, "tOwner"), 20);
    EXPECT_EQ(countRows(db, "tHorseOwner"), s.partnerships);
    // About 2.4 partnerships per horse, allowing anything from 1.9 to 2.9.
    EXPECT_NEAR(double(s.partnerships) / s.horses, 2.4, 0.5);
    EXPECT_EQ(countRows(db, "tGLHorseCharge") + countRows(db, "tGLHorseCredit") +
                  countRows(db, "tGLOwnerCharge") + countRows(db, "tGLOwnerCredit"),
              1000);
    EXPECT_FALSE(YardIsEmpty(db));
    // A second run on a yard that is no longer empty must throw rather than add to it.
    EXPECT_THROW(GenerateYard(db, options), std::logic_error);

    // Every horse's shares total 100; some shares are not charged.
    EXPECT_EQ(countRows(db,
                        "(SELECT refHorseID FROM tHorseOwner GROUP BY refHorseID "
                        "HAVING abs(sum(dblPercentage) - 100) > 1e-9)"),
              0);
    EXPECT_EQ(countRows(db, "tHorse", "HorseIR NOT IN (SELECT refHorseID FROM tHorseOwner)"), 0);
    EXPECT_GT(countRows(db, "tHorseOwner", "bCharge = 0"), 0);
    // Arrivals for every horse, unique names, VAT and monthly rows, the month's dates.
    EXPECT_EQ(countRows(db, "tHorse",
                        "HorseIR NOT IN (SELECT refHorseID FROM tHorseArrival WHERE bArrival = 1)"),
              0);
    EXPECT_EQ(scalar(db, "SELECT count(DISTINCT strName) FROM tHorse").toInt(), 50);
    EXPECT_GT(countRows(db, "tGLHorseCharge", "bMonthly = 1"), 0);
    EXPECT_GT(countRows(db, "tGLHorseCharge", "bVATCharge = 1"), 0);
    EXPECT_GT(countRows(db, "tGLHorseCharge", "bVATCharge = 0"), 0);
    // The default month is May 2011, so every dated row falls between the 1st and the 31st.
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "dteDate NOT BETWEEN '2011/05/01' AND '2011/05/31'"),
              0);
    EXPECT_EQ(countRows(db, "tGLOwnerCredit", "dteDate NOT BETWEEN '2011/05/01' AND '2011/05/31'"),
              0);
    EXPECT_GT(countRows(db, "tGLOwnerCredit", "refGLAccountNameID = 3"), 0);
    EXPECT_EQ(countRows(db, "tGL", "GLIR <= 3"), 3);
    EXPECT_GT(countRows(db, "tOwner", "dblPrevThirty > 0"), 0);

    // The balances came through the engine: closing is the sum of the buckets.
    Query owners(db, "SELECT OwnerIR FROM tOwner");
    owners.exec();
    while (owners.next()) {
        OwnerBalances b;
        ASSERT_TRUE(ReadOwnerBalances(db, owners.lng(0), &b));
        // Each owner's closing balance must equal the sum of its buckets to within 1e-6.
        EXPECT_NEAR(b.closing, b.buckets.total(), 1e-6);
    }
}

TEST_F(YardGeneratorTest, TheSameSeedGivesTheSameYard) {
    if (OnServer()) {
        GTEST_SKIP() << "three yards side by side: data files";
    }
    YardOptions options;
    options.seed = 42;
    GenerateYard(db, options);
    QTemporaryDir otherDir;
    Database other;
    ASSERT_TRUE(other.open(otherDir.path()));
    execSql(other, "PRAGMA synchronous = OFF");
    GenerateYard(other, options);
    const QStringList first = dump(db);
    EXPECT_GT(first.size(), 1000);
    EXPECT_EQ(first, dump(other));

    QTemporaryDir thirdDir;
    Database third;
    ASSERT_TRUE(third.open(thirdDir.path()));
    execSql(third, "PRAGMA synchronous = OFF");
    // A different seed and February 2012 must give a different yard. A mid-month date still
    // spreads rows over the whole month, to the 29th in this leap year.
    options.seed = 43;
    options.month = QDate(2012, 2, 10);
    GenerateYard(third, options);
    EXPECT_NE(first, dump(third));
    EXPECT_EQ(
        countRows(third, "tGLOwnerCharge", "dteDate NOT BETWEEN '2012/02/01' AND '2012/02/29'"), 0);
}

// The default writes the rows in bulk and keeps the balances in memory; it
// must give, cell for cell, the yard that posting every row through the
// engine gives, and balances that the recalculation confirms.
TEST_F(YardGeneratorTest, RowsWrittenInBulkGiveTheYardThePostingsGive) {
    if (OnServer()) {
        GTEST_SKIP() << "two yards side by side: data files";
    }
    struct Case {
        quint64 seed;
        QDate month;
    };
    // Three seeds and months, including a month given by its last day.
    for (const Case& c : {Case{7, QDate(2011, 5, 1)}, Case{42, QDate(2012, 2, 10)},
                          Case{1001, QDate(2010, 12, 31)}}) {
        SCOPED_TRACE(c.seed);
        QTemporaryDir bulkDir;
        QTemporaryDir engineDir;
        Database bulk;
        Database engine;
        ASSERT_TRUE(bulk.open(bulkDir.path()));
        ASSERT_TRUE(engine.open(engineDir.path()));
        YardOptions options;
        options.seed = c.seed;
        options.month = c.month;
        const YardSummary fast = GenerateYard(bulk, options);
        options.throughEngine = true;
        const YardSummary slow = GenerateYard(engine, options);
        EXPECT_EQ(fast.ledgerRows(), slow.ledgerRows());
        EXPECT_EQ(fast.ownerCredits, slow.ownerCredits);
        const QStringList rows = dump(bulk);
        const QStringList posted = dump(engine);
        EXPECT_GT(rows.size(), 1000);
        ASSERT_EQ(rows.size(), posted.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The comparison stops at the first differing row and prints both rows as text.
            ASSERT_EQ(rows[i].toStdString(), posted[i].toStdString());
        }

        // Every owner's closing balance is what the rows say.
        std::map<qint64, double> closing;
        Query before(bulk, "SELECT OwnerIR, dblClosingBalance FROM tOwner");
        before.exec();
        while (before.next()) {
            closing[before.lng(0)] = before.dbl(1);
        }
        RecalcAllOwners(bulk, GetVatRate(bulk));
        Query after(bulk, "SELECT OwnerIR, dblClosingBalance FROM tOwner");
        after.exec();
        int owners = 0;
        while (after.next()) {
            // Recalculating from the rows may move no closing balance by more than 1e-9. `at`
            // throws if the recalculation produced an owner that was not there before.
            EXPECT_NEAR(after.dbl(1), closing.at(after.lng(0)), 1e-9) << after.lng(0);
            ++owners;
        }
        EXPECT_EQ(owners, 20);
    }
}

}  // namespace
}  // namespace kelvo::test
