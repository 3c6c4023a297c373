// Owner charges, owner credits, horse credits, and the checks every charge,
// credit and receipt window shares.

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "ledger/ui/ChargeHorseMany.h"
#include "ledger/ui/ChargeHorseSingle.h"
#include "ledger/ui/ChargeHorseStakes.h"
#include "ledger/ui/ChargeOwnerSingle.h"
#include "ledger/ui/CreditHorseSingle.h"
#include "ledger/ui/CreditOwnerSingle.h"
#include "ledger/ui/ReceiptsOwner.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

using DebtorsOwnerEntriesTest = DebtorsTest;

// Worked numbers: 14 % VAT on 100 is 14, and 114 added to thirty 20 gives 134. The closing balance
// becomes 10 + 20 + 114 = 144.
TEST_F(DebtorsOwnerEntriesTest, OwnerChargeWithVatIsBookedToTheChosenBucket) {
    setSystem("dblVAT", 14);
    const qint64 o = addOwner({"Adams", "Ann", /*chargeVat=*/true, 10, 20});
    const qint64 item =
        addItem({"Entry Fees", 100, /*vat=*/true, false, false, /*ownerCharge=*/true});

    ChargeOwnerSingle w(db);
    open(w);
    choose(w, "cmbOwner", o);
    // Choosing the item loads its amount and its VAT flag into the window, as the next checks
    // confirm.
    choose(w, "cmbCharge", item);
    EXPECT_EQ(child<QComboBox>(&w, "cmbOwner")->currentText(), "Adams, Ann");
    EXPECT_EQ(text(w, "txtdblAmount"), "100.00");
    EXPECT_TRUE(child<QCheckBox>(&w, "chkbVATCharge")->isChecked());
    EXPECT_EQ(text(w, "txtdblThirty"), "20.00");
    EXPECT_TRUE(child<QRadioButton>(&w, "optCurrent")->isChecked());

    // Moving the choice to Thirty before Accept is why the stored row carries strBalance 'T'.
    child<QRadioButton>(&w, "optThirty")->setChecked(true);
    click(w, "btnAccept");
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "Posted 100.00 + VAT to Adams, Ann.");
    EXPECT_EQ(countRows(db, "tGLOwnerCharge",
                        QString("refOwnerID = %1 AND dblAmount = 100 AND strBalance = 'T' "
                                "AND bVATCharge = 1 AND bMonthly = 0")
                            .arg(o)),
              1);
    EXPECT_DOUBLE_EQ(owner(o, "dblThirty"), 134);
    EXPECT_DOUBLE_EQ(owner(o, "dblClosingBalance"), 144);
    EXPECT_EQ(text(w, "txtdblThirty"), "134.00");  // refreshed after Accept
    EXPECT_TRUE(child<QRadioButton>(&w, "optThirty")->isChecked());
}

// Worked numbers: with Ninety chosen, the 200 clears ninety 50, sixty 80 and thirty 30, which is
// 160. The remaining 40 comes off current, so 100 becomes 60. The row is stored with 'N', and with
// the older buckets empty the choice returns to Current.
TEST_F(DebtorsOwnerEntriesTest, OwnerCreditEmptiesOlderBucketsAndTheChoiceFollows) {
    const qint64 o = addOwner({"Baker", "", false, /*current=*/100, /*thirty=*/30, /*sixty=*/80,
                               /*ninety=*/50});
    const qint64 item = addItem({"Discount", 0, false, false, false, /*ownerCharge=*/true});

    CreditOwnerSingle w(db);
    open(w);
    choose(w, "cmbOwner", o);
    choose(w, "cmbCharge", item);
    EXPECT_EQ(child<QComboBox>(&w, "cmbOwner")->currentText(), "Baker");
    child<QRadioButton>(&w, "optNinety")->setChecked(true);
    setText(w, "txtdblAmount", "200");
    click(w, "btnAccept");
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "Posted a credit of 200.00 to Baker.");
    EXPECT_EQ(balances(o), (std::vector<double>{0, 0, 0, 60, 60}));
    EXPECT_EQ(countRows(db, "tGLOwnerCredit",
                        QString("refOwnerID = %1 AND dblAmount = 200 AND strBalance = 'N'").arg(o)),
              1);
    EXPECT_TRUE(child<QRadioButton>(&w, "optCurrent")->isChecked());
    EXPECT_EQ(text(w, "txtdblNinety"), "0.00");
    EXPECT_EQ(text(w, "txtdblCurrent"), "60.00");
}

// The item loads its amount as "1,500.00". Leaving the field with Enter rewrites it as the plain
// "1500" before it is posted.
TEST_F(DebtorsOwnerEntriesTest, OwnerAmountLeavesAsAPlainNumber) {
    const qint64 o = addOwner({"Adams", "Ann"});
    const qint64 item = addItem({"Sundries", 1500, false, false, false, /*ownerCharge=*/true});
    ChargeOwnerSingle w(db);
    open(w);
    choose(w, "cmbOwner", o);
    choose(w, "cmbCharge", item);
    EXPECT_EQ(text(w, "txtdblAmount"), "1,500.00");  // as the item loads it
    typeAndLeave(w, "txtdblAmount", "1,500.00");
    EXPECT_EQ(text(w, "txtdblAmount"), "1500");
    click(w, "btnAcceptClose");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(countRows(db, "tGLOwnerCharge", "dblAmount = 1500"), 1);
    EXPECT_EQ(owner(o, "dblCurrent"), 1500);
}

// The horse is inactive, which asks no question for a credit. The item is both VAT-charged and
// discountable. Each owner's 51.75 comes off 200, leaving 148.25.
TEST_F(DebtorsOwnerEntriesTest, HorseCreditIsSharedWithVatOffEachVatPayer) {
    setSystem("dblVAT", 15);
    const qint64 a = addOwner({"Adams", "", /*chargeVat=*/true, 200});
    const qint64 b = addOwner({"Brown", "", /*chargeVat=*/true, 200});
    const qint64 horse = addHorse("TWIN", /*active=*/false);  // no question for credits
    addPartner(horse, a, 50);
    addPartner(horse, b, 50);
    const qint64 item = addItem({"Livery refund", 90, /*vat=*/true, /*discountable=*/true});

    CreditHorseSingle w(db);
    open(w);
    // The expected title ends in a space, and the comparison is exact.
    EXPECT_EQ(w.windowTitle(), "Horse Credit ");
    choose(w, "cmbHorse", horse);
    choose(w, "cmbCharge", item);
    // The credit window hides the VAT check box even though the item carries VAT.
    EXPECT_FALSE(child<QCheckBox>(&w, "chkbVATCharge")->isVisibleTo(&w));
    click(w, "btnAccept");
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(),
              "Posted a credit of 90.00 + VAT to TWIN: 2 owners.");
    // 45 each, with 15 % VAT: 51.75 off.
    for (qint64 o : {a, b}) {
        EXPECT_NEAR(owner(o, "dblCurrent"), 148.25, 1e-9);
        EXPECT_NEAR(owner(o, "dblClosingBalance"), 148.25, 1e-9);
    }
    EXPECT_EQ(countRows(db, "tGLHorseCredit",
                        "dblAmount = 90 AND bVATCharge = 1 AND bDiscountable = 1 AND bMonthly = 0"),
              1);
}

// Calls CheckEntry directly, with no window. The cases show the order of checks: the selections
// first, then the description, then the amount. A description of only spaces or a tab counts as
// blank. Which message names the selection depends on the window. An empty expected message means
// the entry passes, as "0.01" and "1,500" do.
TEST(DebtorsChecks, MessagesFollowTheWindowAndTheOrder) {
    struct Case {
        EntryWindow window;
        EntryToCheck entry;
        const char* message;
    };
    const Case cases[] = {
        {EntryWindow::HorseChargeSingle, {0, 0, "", "-1"}, "Charge must be selected."},
        {EntryWindow::HorseChargeMany, {0, 0, "", "-1"}, "Charge must be selected."},
        {EntryWindow::HorseChargeMany, {1, 0, " ", "5"}, "Charge Description must be entered."},
        {EntryWindow::HorseStakes, {0, 0, "x", "5"}, "Horse must be selected."},
        {EntryWindow::OwnerCharge, {1, 0, "x", "5"}, "Owner must be selected."},
        {EntryWindow::OwnerCredit, {0, 1, "x", "5"}, "Charge must be selected."},
        {EntryWindow::OwnerCredit, {1, 1, "\t", "5"}, "Charge Description must be entered."},
        {EntryWindow::HorseCredit, {0, 0, "", "5"}, "Credit must be selected."},
        {EntryWindow::HorseCredit, {1, 0, "", "5"}, "Horse must be selected."},
        {EntryWindow::HorseCredit, {1, 1, "", "5"}, "Credit Description must be entered."},
        {EntryWindow::Receipt, {0, 0, "", "5"}, "Owner must be selected."},
        {EntryWindow::Receipt, {0, 1, " ", "5"}, "Receipt Description must be entered."},
        {EntryWindow::Receipt, {0, 1, "Paid", "-5"}, "Amount must be more than 0.00."},
        {EntryWindow::Receipt, {0, 1, "Paid", "0"}, "Amount must be more than 0.00."},
        {EntryWindow::OwnerCharge,
         {1, 1, "x", "abc"},
         "Amount must be a number, such as 1,500.00."},
        {EntryWindow::Receipt, {0, 1, "Paid", "0.01"}, ""},
        {EntryWindow::OwnerCharge, {1, 1, "x", "1,500"}, ""},
    };
    for (const Case& c : cases) {
        // Streaming the message names the failing case in the output.
        EXPECT_EQ(CheckEntry(c.window, c.entry), QString::fromLatin1(c.message)) << c.message;
    }
}

// Every charge, credit and receipt window refuses an amount that is no
// amount, or not more than 0.00, and writes nothing.
TEST_F(DebtorsOwnerEntriesTest, NoAmountIsRefusedInEveryEntryWindow) {
    // Gives the stakes window a tCompany row with dblStakes set to 10.
    insertRow(db, "tCompany", {{"dblStakes", 10}});
    const qint64 o = addOwner({"Adams", "", false, 100});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, o, 100);
    addItem({"Feed", 10});
    addItem({"Sundries", 10, false, false, false, true});

    const std::pair<const char*, const char*> cases[] = {
        {"-10", "Amount must be more than 0.00."},
        {"0.00", "Amount must be more than 0.00."},
        {"", "Amount must be a number, such as 1,500.00."},
        {"12abc", "Amount must be a number, such as 1,500.00."},
        {"1.234", "Amount takes at most two decimals, such as 1,500.50."},
    };
    for (const auto& [typed, message] : cases) {
        // Every window is fresh and the prompts are cleared first, so each refusal must raise
        // exactly one prompt. Focus must also go back to the amount field.
        for (const auto& make : singleEntryWindows()) {
            prompts->clear();
            std::unique_ptr<QDialog> w = make();
            open(*w);
            setText(*w, "txtdblAmount", typed);
            click(*w, "btnAccept");
            EXPECT_EQ(prompts->texts(), QStringList{message})
                << w->objectName().toStdString() << " " << typed;
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(w.get(), "txtdblAmount"));
        }
        // The many-horse window reaches its amount only after Select All and Next. The prompts are
        // cleared after those steps, so only the prompt from Accept is counted.
        ChargeHorseMany many(db);
        open(many);
        click(many, "btnSelectAll");
        click(many, "btnNext");
        prompts->clear();
        setText(many, "txtdblAmount", typed);
        click(many, "btnAccept");
        EXPECT_EQ(prompts->texts(), QStringList{message}) << typed;
        EXPECT_TRUE(many.isVisible());
    }
    // Winnings that are no amount are named before the commission.
    ChargeHorseStakes stakes(db);
    open(stakes);
    prompts->clear();
    // "12,00" is not a number. Leaving the field keeps the text as typed and leaves the amount
    // field empty, and Accept names the winnings and focuses that field.
    typeAndLeave(stakes, "txtdblWinnings", "12,00");
    EXPECT_EQ(text(stakes, "txtdblWinnings"), "12,00");
    EXPECT_EQ(text(stakes, "txtdblAmount"), "");
    click(stakes, "btnAccept");
    EXPECT_EQ(prompts->texts(),
              QStringList{"Race Winnings Amount must be a number, such as 1,500.00."});
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&stakes, "txtdblWinnings"));

    // None of the refused Accepts in any window wrote a row or moved the owner's balances.
    for (const char* table :
         {"tGLHorseCharge", "tGLHorseCredit", "tGLOwnerCharge", "tGLOwnerCredit"}) {
        EXPECT_EQ(countRows(db, table), 0) << table;
    }
    EXPECT_EQ(balances(o), (std::vector<double>{0, 0, 0, 100, 100}));
}

TEST_F(DebtorsOwnerEntriesTest, InvalidDateKeepsTheWindowOpenAndPostsNothing) {
    const qint64 o = addOwner({"Adams", ""});
    addItem({"Sundries", 10, false, false, false, true});
    ChargeOwnerSingle w(db);
    open(w);
    choose(w, "cmbOwner", o);
    setText(w, "txtdblAmount", "10");
    // February has no 30th. Accept-and-close shows the prompt and keeps the window open.
    setText(w, "txtdteDate", "2011/02/30");
    click(w, "btnAcceptClose");
    EXPECT_EQ(prompts->texts(), QStringList{"Date: 2011/02/30 is not a date. Enter yyyy/mm/dd."});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 0);
    // A dash form with single-digit month and day is accepted and stored as '2011/05/03'. The
    // prompt list is not cleared, so it still holds only the earlier prompt.
    setText(w, "txtdteDate", "2011-5-3");
    click(w, "btnAcceptClose");
    // In the open month: no question.
    EXPECT_EQ(prompts->texts(), QStringList{"Date: 2011/02/30 is not a date. Enter yyyy/mm/dd."});
    EXPECT_EQ(countRows(db, "tGLOwnerCharge", "dteDate = '2011/05/03'"), 1);
}

}  // namespace
}  // namespace kelvo::test
