// The interest run and the recurring-charges run, through their windows.

#include "ledger/Interest.h"
#include "ledger/Recurring.h"
#include "ledger/ui/HorseRecurring.h"
#include "ledger/ui/ProcessInterest.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

using DebtorsRunsTest = DebtorsTest;

// Runs every interest case once for each rate in the instantiation below, 2.0 and 0.02, against
// the same expected amounts, so the run must charge 2% whether the rate is given as a percentage
// or as a fraction.
class DebtorsInterestTest : public DebtorsTest, public ::testing::WithParamInterface<double> {};

TEST_P(DebtorsInterestTest, OverdueBucketsBeyondTheTermAreCharged) {
    setSystem("dblInterestRate", GetParam());
    // The price-list row for interest is flagged as VAT-bearing and discountable here, yet the
    // charge rows checked below must still carry bVATCharge = 0 and bDiscountable = 1.
    execSql(db, "UPDATE tGL SET bVATCharge = 1, bDiscountable = 1 WHERE GLIR = 1");
    // term is the owner's credit term in days, with a null QVariant meaning none; interest is the
    // amount the run must add, and zero means no charge row may be written.
    struct Case {
        QVariant term;
        bool chargeInterest;
        double interest;  // 0: no row
    };
    // Every owner has 1,000 in thirty, 500 in sixty and 0 in ninety, so at 2% thirty gives 20 and
    // sixty gives 10. A bucket counts when its age is at or beyond the term, so term 30 charges 30
    // and term 60 charges 10.
    const Case cases[] = {
        {0, true, 30},          // thirty, sixty and ninety all count
        {30, true, 30},         // 2% of 1,000 and of 500
        {60, true, 10},         // sixty only
        {90, true, 0},          // ninety only, which is 0
        {120, true, 0},         // nothing
        {30, false, 0},         // not charged interest
        {QVariant(), true, 0},  // no credit term
    };
    std::vector<qint64> owners;
    for (const Case& c : cases) {
        // The fields are given by position: name, an empty second field, no VAT, current 5, the
        // three aged buckets, the interest flag and the term. The closing balance checked later is
        // 5 + 1000 + 500 = 1505.
        OwnerSpec details{"Owner",          "",    false, /*current=*/5, 1000, 500, 0,
                          c.chargeInterest, c.term};
        owners.push_back(addOwner(details));
    }

    ProcessInterest w(db);
    open(w);
    EXPECT_EQ(w.windowTitle(), "Owner Interest Charge");
    // The window opens dated 2011/05/15, and the charge rows checked below are written with that
    // date.
    EXPECT_EQ(text(w, "txtdteDate"), "2011/05/15");
    click(w, "btnRunProcess");
    // Only the three owners with a non-zero amount are counted, 30 + 30 + 10 = 70.00, and running
    // the process also closes the window.
    EXPECT_EQ(prompts->texts(), QStringList{"Charged interest to 3 owners: 70.00."});
    EXPECT_FALSE(w.isVisible());

    for (size_t i = 0; i < owners.size(); ++i) {
        const Case& c = cases[i];
        const qint64 o = owners[i];
        SCOPED_TRACE(c.term.toString().toStdString());
        // Interest is added to the current bucket and to the closing balance alike.
        EXPECT_NEAR(owner(o, "dblCurrent"), 5 + c.interest, 1e-9);
        EXPECT_NEAR(owner(o, "dblClosingBalance"), 1505 + c.interest, 1e-9);
        // Each charged owner gets exactly one charge row, and a zero amount, such as the
        // ninety-only case, must leave no row at all.
        EXPECT_EQ(countRows(db, "tGLOwnerCharge", QString("refOwnerID = %1").arg(o)),
                  c.interest > 0 ? 1 : 0);
        if (c.interest > 0) {
            EXPECT_EQ(
                countRows(
                    db, "tGLOwnerCharge",
                    QString("refOwnerID = %1 AND abs(dblAmount - %2) < 1e-9 "
                            "AND refGLAccountNameID = 1 AND dteDate = '2011/05/15' "
                            "AND strBalance = 'C' AND bVATCharge = 0 AND bDiscountable = 1 "
                            "AND bMonthly = 0 AND strDescription = 'Interest on Overdue Accounts'")
                        .arg(o)
                        .arg(c.interest)),
                1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PercentageOrFraction, DebtorsInterestTest, ::testing::Values(2.0, 0.02));

// With tGL emptied there is no price-list row to charge against, so the run only shows the
// empty-price-list prompt, writes no charge row and leaves the owner's five balances as they were
// set up.
TEST_F(DebtorsRunsTest, InterestWithAnEmptyPriceListChangesNothing) {
    setSystem("dblInterestRate", 2);
    const qint64 o = addOwner({"Owner", "", false, 0, 1000, 0, 0, true, 0});
    execSql(db, "DELETE FROM tGL");
    ProcessInterest w(db);
    open(w);
    click(w, "btnRunProcess");
    EXPECT_EQ(prompts->texts(), QStringList{InterestEmptyPriceListMessage()});
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 0);
    EXPECT_EQ(balances(o), (std::vector<double>{0, 0, 1000, 0, 1000}));
}

// The period comes from the run date: the first of its month and the first of the month before, as
// yyyy/MM/dd text, with January rolling back into December of the previous year.
TEST(DebtorsRecurringPeriod, FirstOfTheMonthAndOfTheMonthBefore) {
    const RecurringPeriod may = RecurringPeriodOf(QDate(2011, 5, 15));
    EXPECT_EQ(may.first, "2011/05/01");
    EXPECT_EQ(may.previous, "2011/04/01");
    const RecurringPeriod january = RecurringPeriodOf(QDate(2011, 1, 31));
    EXPECT_EQ(january.first, "2011/01/01");
    EXPECT_EQ(january.previous, "2010/12/01");
}

// The run is dated 15 May, so last month is April 2011. Only rows flagged monthly and dated within
// April are repeated, and only for horses that arrived no later than 1 April or have no movements.
TEST_F(DebtorsRunsTest, RecurringRunRepeatsLastMonthsMonthlyCharges) {
    setSystem("dblVAT", 15);
    const qint64 vatOwner = addOwner({"Vat", "", /*chargeVat=*/true});
    const qint64 plainOwner = addOwner({"Plain", "", /*chargeVat=*/false});
    const qint64 outsider = addOwner({"Outsider", "", true});

    const qint64 stayed = addHorse("STAYED");     // arrived on 1 April: charged
    const qint64 arrived = addHorse("ARRIVED");   // arrived on 2 April: not charged
    const qint64 shared = addHorse("SHARED");     // no movements: charged
    const qint64 idle = addHorse("IDLE", false);  // no monthly history: nothing
    addMovement(stayed, "2011/03/20", true);
    addMovement(stayed, "2011/04/01", true);
    addMovement(arrived, "2011/04/02", true);
    addPartner(shared, vatOwner, 50);
    addPartner(shared, plainOwner, 50);
    addPartner(arrived, outsider, 100);
    addPartner(idle, outsider, 100);

    // Writes one row of past horse charges into tMonthHorseCharge. Account 4, the description and
    // the discountable flag are fixed, so a copied row can be matched below.
    auto history = [&](qint64 horse, const QString& date, double amount, bool vat, bool monthly) {
        insertRow(db, "tMonthHorseCharge",
                  {{"refHorseID", horse},
                   {"refGLAccountNameID", 4},
                   {"strDescription", "Livery"},
                   {"dblAmount", amount},
                   {"dteDate", date},
                   {"bVATCharge", yesNo(vat)},
                   {"bDiscountable", 1},
                   {"bMonthly", yesNo(monthly)}});
    };
    history(stayed, "2011/04/30", 200, false, true);
    history(stayed, "2011/04/12", 55, false, false);  // not monthly
    history(stayed, "2011/03/31", 70, false, true);   // the month before
    history(arrived, "2011/04/05", 300, false, true);
    history(shared, "2011/04/01", 300, true, true);
    history(shared, "2011/05/01", 80, false, true);  // this month

    HorseRecurring w(db);
    open(w);
    EXPECT_EQ(w.windowTitle(), "Recurring Charges for All Horses");
    EXPECT_EQ(text(w, "txtdteDate"), "2011/05/15");
    click(w, "btnRunProcess");
    // 322.50 is the owners' shares. SHARED's 300 split 50/50 gives 150 plus 15% VAT, 172.50, to
    // the VAT owner and 150 to the plain one. STAYED has no partners, so its 200 adds nothing to
    // this figure.
    EXPECT_EQ(prompts->texts(), QStringList{"Raised 2 charges for 2 horses: 322.50 incl. VAT."});
    EXPECT_FALSE(w.isVisible());

    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 2);
    // The copied row keeps the amount, account, description and flags of April's row but takes the
    // run date.
    EXPECT_EQ(
        countRows(db, "tGLHorseCharge",
                  QString("refHorseID = %1 AND dblAmount = 200 AND dteDate = '2011/05/15' "
                          "AND bMonthly = 1 AND bDiscountable = 1 AND strDescription = 'Livery' "
                          "AND refGLAccountNameID = 4")
                      .arg(stayed)),
        1);
    EXPECT_EQ(
        countRows(db, "tGLHorseCharge",
                  QString("refHorseID = %1 AND dblAmount = 300 AND bVATCharge = 1 AND bMonthly = 1")
                      .arg(shared)),
        1);
    EXPECT_DOUBLE_EQ(owner(vatOwner, "dblCurrent"), 172.5);
    EXPECT_DOUBLE_EQ(owner(vatOwner, "dblClosingBalance"), 172.5);
    EXPECT_EQ(owner(plainOwner, "dblCurrent"), 150);
    EXPECT_EQ(owner(plainOwner, "dblClosingBalance"), 150);
    // The outsider owns only ARRIVED and IDLE, and neither is charged, so his balance stays at
    // zero.
    EXPECT_EQ(owner(outsider, "dblClosingBalance"), 0);
}

}  // namespace
}  // namespace kelvo::test
