// The horse charge windows: one horse, many horses and stakes.

#include <QCheckBox>
#include <QLabel>

#include "common/ui/Lists.h"
#include "common/ui/WindowRegistry.h"
#include "ledger/ui/ChargeHorseMany.h"
#include "ledger/ui/ChargeHorseSingle.h"
#include "ledger/ui/ChargeHorseStakes.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

using DebtorsChargeHorseTest = DebtorsTest;

// Only partners marked to be charged share the charge, in proportion to their shares among
// themselves: a and b hold 60 and 40, so a gets 250 × 60/100 = 150 and b gets 100. If c's 20 were
// counted, a would get 250 × 60/120 = 125.
TEST_F(DebtorsChargeHorseTest, SingleChargeIsSharedAmongTheChargedPartnersOnly) {
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 b = addOwner({"Brown", "Bob"});
    const qint64 c = addOwner({"Cole", ""});
    const qint64 horse = addHorse("SEA BREEZE");
    addPartner(horse, a, 60);
    addPartner(horse, b, 40);
    addPartner(horse, c, 20, /*charge=*/false);
    const qint64 item = addItem({"Livery", 250, false, true, true});

    ChargeHorseSingle w(db);
    open(w);
    // Choosing the horse and then the charge fills the entry fields from the item, which the
    // expectations below check before anything is posted.
    choose(w, "cmbHorse", horse);
    choose(w, "cmbCharge", item);
    EXPECT_EQ(text(w, "txtstrDescription"), "Livery");
    EXPECT_EQ(text(w, "txtdblAmount"), "250.00");
    EXPECT_EQ(text(w, "txtdteDate"), "2011/05/15");
    // With the window's date of 2011/05/15, days active reads 15.
    EXPECT_EQ(text(w, "txtDaysActive"), "15");
    EXPECT_TRUE(child<QCheckBox>(&w, "chkbDiscountable")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&w, "chkbMonthly")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&w, "chkbVATCharge")->isEnabled());

    // Accept posts and keeps the window open for the next entry, so the status label is the only
    // sign of success, and no prompt is expected.
    click(w, "btnAccept");
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "Posted 250.00 to SEA BREEZE: 2 owners.");
    EXPECT_TRUE(w.isVisible());
    // Exactly one row carries the item's flags and description, with bVATCharge 0 because the VAT
    // box was disabled.
    EXPECT_EQ(countRows(db, "tGLHorseCharge",
                        QString("refHorseID = %1 AND dblAmount = 250 AND dteDate = '2011/05/15' "
                                "AND bMonthly = 1 AND bDiscountable = 1 AND bVATCharge = 0 "
                                "AND refGLAccountNameID = 4 AND strDescription = 'Livery'")
                            .arg(horse)),
              1);
    // The charge lands wholly in the current bucket, so each closing balance equals its current
    // figure, and c stays at zero.
    EXPECT_EQ(owner(a, "dblCurrent"), 150);
    EXPECT_EQ(owner(a, "dblClosingBalance"), 150);
    EXPECT_EQ(owner(b, "dblCurrent"), 100);
    EXPECT_EQ(owner(b, "dblClosingBalance"), 100);
    EXPECT_EQ(owner(c, "dblCurrent"), 0);
    EXPECT_EQ(owner(c, "dblClosingBalance"), 0);
}

// After leaving the field, the letters are neither reformatted nor cleared. Accept and Close then
// refuses them, keeps the window open and puts the focus back on Amount.
TEST_F(DebtorsChargeHorseTest, LettersInAmountStayAsTypedAndAreRefused) {
    addHorse("ALPHA");
    addItem({"Shoeing", 80});
    ChargeHorseSingle w(db);
    open(w);
    typeAndLeave(w, "txtdblAmount", "abc");
    EXPECT_EQ(text(w, "txtdblAmount"), "abc");
    click(w, "btnAcceptClose");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompts->texts(), QStringList{"Amount must be a number, such as 1,500.00."});
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtdblAmount"));
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
}

// Each case passes every check before its own, so the single expected message shows which check
// fires first and that later checks are not reached.
TEST_F(DebtorsChargeHorseTest, ChecksStopInTheirOrder) {
    struct Case {
        bool withItem;
        bool withHorse;
        const char* description;
        const char* amount;
        const char* message;
    };
    const Case cases[] = {
        {false, false, "x", "1", "Charge must be selected."},
        {true, false, "x", "1", "Horse must be selected."},
        {true, true, "   ", "1", "Charge Description must be entered."},
        {true, true, "x", "-0.01", "Amount must be more than 0.00."},
    };
    for (const Case& c : cases) {
        // Each case begins with no horses and no horse items, so withItem and withHorse alone
        // decide what the combos offer.
        execSql(db, "DELETE FROM tHorse");
        execSql(db, "DELETE FROM tGL WHERE bOwnerCharge = 0");
        if (c.withItem) {
            addItem({"Feed", 10});
        }
        if (c.withHorse) {
            addHorse("BETA");
        }
        // Clearing the prompts means texts() holds only this case's message.
        prompts->clear();
        ChargeHorseSingle w(db);
        open(w);
        setText(w, "txtstrDescription", c.description);
        setText(w, "txtdblAmount", c.amount);
        click(w, "btnAcceptClose");
        EXPECT_EQ(prompts->texts(), QStringList{c.message});
        EXPECT_TRUE(w.isVisible()) << c.message;
    }
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
}

// When a horse is inactive, Accept asks first, and only OK lets the posting go ahead.
TEST_F(DebtorsChargeHorseTest, InactiveHorseQuestionDecidesAndCancelPostsNothing) {
    const qint64 horse = addHorse("RESTING", /*active=*/false);
    addItem({"Feed", 10});

    // Accept, then Cancel: nothing posted, no success message, window open.
    ChargeHorseSingle w(db);
    open(w);
    setText(w, "txtdblAmount", "10");
    // The answer is queued before the click; the prompt raised during Accept takes it.
    prompts->queueAnswer(PromptAnswer::Cancel);
    click(w, "btnAccept");
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_EQ(prompts->last().text,
              "Horse: RESTING is currently inactive! Are you sure you want to proceed?");
    EXPECT_EQ(prompts->last().title, "Warning");
    EXPECT_EQ(prompts->last().buttons, PromptButtons::OkCancel);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);

    // Accept, then OK: posted.
    prompts->queueAnswer(PromptAnswer::Ok);
    click(w, "btnAccept");
    // With no partners on the horse, the charge is still posted but reaches no owner. "+ VAT"
    // follows from the item added here.
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "Posted 10.00 + VAT to RESTING: no owner charged.");
    EXPECT_EQ(countRows(db, "tGLHorseCharge", QString("refHorseID = %1").arg(horse)), 1);

    // The amount and the item's description were cleared for the next entry.
    EXPECT_EQ(text(w, "txtdblAmount"), "");
    EXPECT_EQ(text(w, "txtstrDescription"), "");
    setText(w, "txtstrDescription", "Feed");
    setText(w, "txtdblAmount", "10");

    // Accept and Close, then Cancel: the window closes without posting.
    prompts->queueAnswer(PromptAnswer::Cancel);
    click(w, "btnAcceptClose");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
}

// The company's dblStakes is the test parameter: 10.0 and 0.1 must both act as a ten percent
// commission.
class DebtorsStakesTest : public DebtorsTest, public ::testing::WithParamInterface<double> {};

TEST_P(DebtorsStakesTest, CommissionFollowsTheWinningsAndIsChargedOnItemTwo) {
    insertRow(db, "tCompany", {{"strName", "Yard"}, {"dblStakes", GetParam()}});
    const qint64 a = addOwner({"Adams", "", /*chargeVat=*/false});
    const qint64 horse = addHorse("WINNER");
    addPartner(horse, a, 100);

    ChargeHorseStakes w(db);
    open(w);
    EXPECT_EQ(text(w, "txtCharge"), "Commission on Stakes");
    // The rate is shown as stored, so 10.0 reads "10.00" and 0.1 reads "0.10".
    EXPECT_EQ(text(w, "txtdblStakes"), GetParam() > 1 ? "10.00" : "0.10");
    EXPECT_EQ(text(w, "txtstrDescription"), "Commission on Stakes");
    // Leaving Winnings formats 12000 with a thousands separator, and the commission follows at
    // 10%: 12,000 × 0.10 = 1,200.00.
    typeAndLeave(w, "txtdblWinnings", "12000");
    EXPECT_EQ(text(w, "txtdblWinnings"), "12,000.00");
    EXPECT_EQ(text(w, "txtdblAmount"), "1,200.00");
    click(w, "btnAccept");
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "Posted 1,200.00 + VAT to WINNER: 1 owner.");
    // Item two is posted with bVATCharge 1, yet the owner's current bucket rises by exactly 1200,
    // because the owner was added with chargeVat false.
    EXPECT_EQ(countRows(db, "tGLHorseCharge",
                        "refGLAccountNameID = 2 AND dblAmount = 1200 AND bVATCharge = 1"),
              1);
    EXPECT_EQ(owner(a, "dblCurrent"), 1200);
    // Winnings and commission clear, so a second Enter cannot post again.
    EXPECT_EQ(text(w, "txtdblWinnings"), "");
    EXPECT_EQ(text(w, "txtdblAmount"), "");
    // After posting, the focus returns to the first field.
    EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(&w, "cmbHorse"));
}

INSTANTIATE_TEST_SUITE_P(PercentageOrFraction, DebtorsStakesTest, ::testing::Values(10.0, 0.1));

// Removing GL item 2 leaves the stakes window with no item to charge, so Accept refuses with the
// window's own message and posts nothing.
TEST_F(DebtorsChargeHorseTest, StakesWithoutItemTwoRefusesClearly) {
    addHorse("WINNER");
    execSql(db, "DELETE FROM tGL WHERE GLIR = 2");
    ChargeHorseStakes w(db);
    open(w);
    setText(w, "txtstrDescription", "Commission");
    click(w, "btnAccept");
    EXPECT_EQ(prompts->texts(), QStringList{ChargeHorseStakes::NoStakesItemMessage()});
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
}

TEST_F(DebtorsChargeHorseTest, ManyHorsesSkipsTheInactiveOneOnCancel) {
    const qint64 h1 = addHorse("ONE");
    const qint64 h2 = addHorse("TWO", /*active=*/false);
    const qint64 h3 = addHorse("THREE");
    const qint64 item = addItem({"Worming", 35});

    ChargeHorseMany w(db);
    open(w);
    // The list's first column holds the five-digit zero-padded horse numbers in insertion order,
    // and the third column holds whether each horse is active.
    auto* list = child<SelectionList>(&w, "LVHorse");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->columnTexts(0), QStringList({"00001", "00002", "00003"}));
    EXPECT_EQ(list->columnTexts(2), QStringList({"Yes", "No", "Yes"}));
    EXPECT_EQ(list->columnTexts(3), QStringList({"No", "No", "No"}));

    // Next with nothing selected stays on page 0 and prompts.
    click(w, "btnNext");
    EXPECT_EQ(prompts->lastText(), "At least one horse must be selected.");
    EXPECT_EQ(w.page(), 0);

    click(w, "btnSelectAll");
    choose(w, "cmbCharge", item);
    click(w, "btnNext");
    EXPECT_EQ(w.page(), 1);
    prompts->clear();
    // Cancel on the inactive horse skips only that horse. The other two are posted with the item's
    // description, and the window then closes.
    prompts->queueAnswer(PromptAnswer::Cancel);
    click(w, "btnAccept");
    EXPECT_EQ(prompts->texts(),
              QStringList{"Horse: TWO is currently inactive! Are you sure you want to proceed?"});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.postedCount(), 2);
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "dblAmount = 35"), 2);
    EXPECT_EQ(countRows(db, "tGLHorseCharge", QString("refHorseID = %1").arg(h2)), 0);
    EXPECT_EQ(
        countRows(db, "tGLHorseCharge",
                  QString("refHorseID IN (%1, %2) AND strDescription = 'Worming'").arg(h1).arg(h3)),
        2);
}

// Back returns to page 0 with the typed description still in place. Next reloads the chosen item,
// overwriting the edited description and amount.
TEST_F(DebtorsChargeHorseTest, ManyHorsesBackThenNextReloadsTheItem) {
    addHorse("ONE");
    const qint64 item = addItem({"Worming", 35});
    ChargeHorseMany w(db);
    open(w);
    auto* list = child<SelectionList>(&w, "LVHorse");
    list->toggle(list->row(0));
    choose(w, "cmbCharge", item);
    click(w, "btnNext");
    setText(w, "txtstrDescription", "Changed");
    setText(w, "txtdblAmount", "99.00");
    click(w, "btnBack");
    EXPECT_EQ(w.page(), 0);
    EXPECT_EQ(text(w, "txtstrDescription"), "Changed");  // Back keeps the entries
    click(w, "btnNext");
    EXPECT_EQ(text(w, "txtstrDescription"), "Worming");
    EXPECT_EQ(text(w, "txtdblAmount"), "35.00");
}

// Every debtors menu id must have a registered window in the registry.
TEST_F(DebtorsChargeHorseTest, DebtorsMenuItemsHaveTheirWindows) {
    WindowRegistry registry;
    RegisterLedgerWindows(registry);
    for (const char* id : {"mnuChargeOwnerSingle", "mnuCreditOwnerSingle", "mnuReceiptsOwner",
                           "mnuChargeHorseStakes", "mnuChargeHorseSingle", "mnuChargeHorseMany",
                           "mnuHorseRecurring", "mnuCreditHorseSingle", "mnuProcessInterest"}) {
        EXPECT_TRUE(registry.has(id)) << id;
    }

    // The menu opens the window modally; here it charges and closes.
    const qint64 horse = addHorse("ALPHA");
    const qint64 item = addItem({"Feed", 12.5});
    // The queued handler runs when the menu command opens the dialog modally. It chooses the
    // charge and presses Accept and Close, and its return value is the dialog's result.
    prompts->queueModal([item](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Single Charge to One Horse");
        choose(*dialog, "cmbCharge", item);
        child<QPushButton>(dialog, "btnAcceptClose")->click();
        return dialog->result();
    });
    AppContext ctx{db, nullptr, nullptr, {}};
    (*registry.command("mnuChargeHorseSingle"))(ctx);
    // No modal left pending shows that the command did open the dialog and that the handler ran.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(
        countRows(db, "tGLHorseCharge", QString("refHorseID = %1 AND dblAmount = 12.5").arg(horse)),
        1);
}

}  // namespace
}  // namespace kelvo::test
