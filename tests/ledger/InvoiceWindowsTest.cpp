// The current owner and horse invoice windows driven by object name: their
// lists and totals, adding through the fixed-subject charge and credit
// windows, deleting with the reversal, and pro rata.

#include <QLabel>
#include <QTreeWidget>

#include "DebtorsFixture.h"
#include "common/ui/Lists.h"
#include "db/RecordStamp.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"
#include "ledger/ui/InvoiceWindows.h"

namespace kelvo::test {
namespace {

// The yard is fixed at 14 February 2011 with VAT stored as 15. Smith gets owner code 00001, is
// charged VAT by the expectations below, and holds 50 % of Bay Lady. Adams is there so the owner
// combo has a second entry to choose between.
class InvoiceWindows : public DebtorsTest {
  protected:
    // Fixing today makes the horse window open on February with 28 days. Every pro-rata figure
    // below depends on that.
    void SetUp() override {
        DebtorsTest::SetUp();
        SetTodayForTesting(QDate(2011, 2, 14));
        setSystem("dblVAT", 15);
        smith = addOwner({"Smith", "Ann", true});
        addOwner({"Adams", "Tom"});
        bay = addHorse("Bay Lady");
        addPartner(bay, smith, 50);
        vetItem = addItem({"Vet fees", 80, true, false, false, true});
        liveryItem = addItem({"Livery", 1000, true});
    }
    void TearDown() override {
        // Clears the fixed date so that later tests see the real one.
        SetTodayForTesting(std::nullopt);
        DebtorsTest::TearDown();
    }
    static QString total(QWidget& w) { return child<QLabel>(&w, "lblTotal")->text(); }
    // Selects by item data, not by text. A key that is not in the combo gives findData -1, which
    // clears the selection.
    static void choose(QWidget& w, const QString& combo, qint64 key) {
        QComboBox* box = child<QComboBox>(&w, combo);
        box->setCurrentIndex(box->findData(key));
    }
    static void click(QWidget& w, const QString& name) { child<QPushButton>(&w, name)->click(); }
    // The delete and pro-rata buttons act on the current row of LVInvoice, so each click below
    // first selects a row.
    static void selectRow(QWidget& w, int i) {
        auto* list = child<SortableList>(&w, "LVInvoice");
        list->setCurrentItem(list->row(i));
    }

    // Ids of the rows SetUp creates; they stay zero until SetUp runs.
    qint64 smith = 0, bay = 0, vetItem = 0, liveryItem = 0;
};

// Charge 100, credit 40: the list shows the credit negated and the total is 100 - 40 = 60. Dates
// stored as 2011/02/01 are shown as 2011-02-01.
TEST_F(InvoiceWindows, OwnerListShowsChargesAndNegatedCreditsWithTheirTotal) {
    OwnerEntry charge;
    charge.ownerId = smith;
    charge.description = "Board";
    charge.amount = 100;
    charge.date = "2011/02/01";
    PostOwnerCharge(db, charge);
    OwnerEntry receipt = charge;
    receipt.accountNameId = 3;
    receipt.description = "Payment - Thank You";
    receipt.amount = 40;
    PostOwnerCredit(db, receipt);
    // The window starts with no owner; choosing one in cmbOwner is what loads the list.
    InvoiceOwner w(db);
    EXPECT_EQ(w.windowTitle(), "Owner Invoice");
    choose(w, "cmbOwner", smith);
    EXPECT_EQ(w.list()->columnTexts(2), (QStringList{"100.00", "-40.00"}));
    EXPECT_EQ(w.list()->columnTexts(0), (QStringList{"2011-02-01", "2011-02-01"}));
    EXPECT_EQ(total(w), "60.00");
}

TEST_F(InvoiceWindows, OwnerAddsThroughTheFixedOwnerWindowAndDeletesWithReversal) {
    InvoiceOwner w(db);
    choose(w, "cmbOwner", smith);
    // The queued handler answers the modal dialog that btnAddCharge opens. The owner is fixed by
    // the window and cannot be edited, and the dialog has no accept-and-close button.
    prompts->queueModal([this](QDialog* d) {
        EXPECT_EQ(d->objectName(), "InvoiceOwnerCharge");
        EXPECT_EQ(d->windowTitle(), "Single Charge to One Owner");
        EXPECT_EQ(child<QLineEdit>(d, "txtOwnerCode")->text(), "00001");
        EXPECT_EQ(child<QLineEdit>(d, "txtSurname")->text(), "Smith, Ann");
        EXPECT_TRUE(child<QLineEdit>(d, "txtSurname")->isReadOnly());
        EXPECT_EQ(d->findChild<QPushButton*>("btnAcceptClose"), nullptr);
        DebtorsTest::choose(*static_cast<QDialog*>(d), "cmbCharge", vetItem);
        child<QPushButton>(d, "btnAccept")->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        return d->result();
    });
    click(w, "btnAddCharge");
    // No pending modal proves the dialog really opened and used the handler.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(w.list()->columnTexts(1), QStringList{"Vet fees"});
    // 80 + VAT to the chosen owner only.
    EXPECT_NEAR(owner(smith, "dblClosingBalance"), 92, 1e-9);

    selectRow(w, 0);
    // The queued Yes answers the delete confirmation; the reversal must then bring the balance
    // back to 0.
    prompts->queueAnswer(PromptAnswer::Yes);
    click(w, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "Are you sure you want to delete an Owner Charge?");
    EXPECT_EQ(w.list()->count(), 0);
    EXPECT_NEAR(owner(smith, "dblClosingBalance"), 0, 1e-9);
    // With the list now empty, a second delete gives the select-first message instead of a
    // confirmation.
    click(w, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "First select an owner and load details.");
}

// Livery 1000 split 50 % to Smith with 15 % VAT posts 500 + 75 = 575. Seven days away in 28 leaves
// 21 days, which is 75 %.
TEST_F(InvoiceWindows, HorseProRataFebruarySevenDaysAway) {
    InvoiceHorse w(db);
    EXPECT_EQ(child<QComboBox>(&w, "cmbMonth")->currentText(), "February");
    EXPECT_EQ(child<QLabel>(&w, "lblDaysInMonth")->text(), "28");
    prompts->queueModal([this](QDialog* d) {
        EXPECT_EQ(d->objectName(), "InvoiceHorseCharge");
        EXPECT_EQ(child<QLineEdit>(d, "txtHorseName")->text(), "Bay Lady");
        DebtorsTest::choose(*static_cast<QDialog*>(d), "cmbCharge", liveryItem);
        child<QPushButton>(d, "btnAccept")->click();
        return d->result();
    });
    click(w, "btnAddCharge");
    ASSERT_EQ(w.list()->count(), 1);
    const double posted = owner(smith, "dblClosingBalance");  // 500 + VAT
    EXPECT_NEAR(posted, 575, 1e-9);

    child<QLineEdit>(&w, "txtDaysAway")->setText("7");
    EXPECT_EQ(child<QLineEdit>(&w, "txtProRata")->text(), "75 %");
    selectRow(w, 0);
    // Reducing stores 750, shows Yes and keeps the original 1,000.00 in column 6; Smith's share
    // falls to 575 × 0.75 = 431.25.
    click(w, "btnProRata");
    EXPECT_EQ(w.list()->columnTexts(4), QStringList{"750.00"});
    EXPECT_EQ(w.list()->columnTexts(5), QStringList{"Yes"});
    EXPECT_EQ(w.list()->columnTexts(6), QStringList{"1,000.00"});
    EXPECT_NEAR(owner(smith, "dblClosingBalance"), posted * 0.75, 1e-9);

    // Not a whole number: a message and nothing stored.
    child<QLineEdit>(&w, "txtDaysAway")->setText("2.5");
    selectRow(w, 0);
    click(w, "btnProRata");
    EXPECT_EQ(prompts->lastText(), "# Days Away must be a whole number of days.");
    EXPECT_EQ(w.list()->columnTexts(4), QStringList{"750.00"});

    // A second click on a reduced row restores it: the amount is back to 1000, the original column
    // is blank and the balance is back to the posted figure.
    child<QLineEdit>(&w, "txtDaysAway")->setText("7");
    selectRow(w, 0);
    click(w, "btnProRata");
    EXPECT_EQ(w.list()->columnTexts(4), QStringList{"1,000.00"});
    EXPECT_EQ(w.list()->columnTexts(6), QStringList{" "});
    EXPECT_NEAR(owner(smith, "dblClosingBalance"), posted, 1e-9);

    // Days away beyond the month are cut to it.
    child<QLineEdit>(&w, "txtDaysAway")->setText("40");
    EXPECT_EQ(child<QLineEdit>(&w, "txtDaysAway")->text(), "28");
    EXPECT_EQ(child<QLineEdit>(&w, "txtProRata")->text(), "0 %");

    selectRow(w, 0);
    prompts->queueAnswer(PromptAnswer::Yes);
    click(w, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "Are you sure you want to delete a Horse Charge?");
    EXPECT_NEAR(owner(smith, "dblClosingBalance"), 0, 1e-9);
    // After the delete there is no row to act on.
    click(w, "btnProRata");
    EXPECT_EQ(prompts->lastText(), "First select a horse and load details.");
}

// The UPDATE has no WHERE because the table holds just this one row.
TEST_F(InvoiceWindows, ReadingAProRatedRowBringsBackItsDays) {
    HorseEntry e;
    e.horseId = bay;
    e.description = "Livery";
    e.amount = 300;
    e.date = "2011/02/01";
    PostHorseCharge(db, e);
    execSql(db,
            "UPDATE tGLHorseCharge SET dblOriginalAmt = 400, intDaysIn = 0, intDaysAway = 6, "
            "dblperProRata = 80");
    InvoiceHorse w(db);
    // The window shows the row's stored 6 days and 80 % rather than today's February. 80 % of a
    // month with 6 days away fits a 30-day month, 24 of 30, which is the 30 the label shows.
    EXPECT_EQ(child<QLabel>(&w, "lblDaysInMonth")->text(), "30");
    EXPECT_EQ(child<QLineEdit>(&w, "txtDaysAway")->text(), "6");
    EXPECT_EQ(child<QLineEdit>(&w, "txtProRata")->text(), "80 %");
    EXPECT_EQ(w.list()->columnTexts(6), QStringList{"400.00"});
}

// The pro-rata button acts on a row as the list shows it: a row reduced,
// restored or deleted on another computer since is left alone and the
// window says so; the owners' balances follow the stored row only.
TEST_F(InvoiceWindows, ProRataOfARowChangedElsewhereIsRefused) {
    HorseEntry e;
    e.horseId = bay;
    e.description = "Livery";
    e.amount = 1000;
    e.date = "2011/02/01";
    // The row id lets the second connection act on the same charge.
    const qint64 charge = PostHorseCharge(db, e);
    e.description = "Refund";
    e.amount = 200;
    PostHorseCredit(db, e);
    const double posted = owner(smith, "dblClosingBalance");
    InvoiceHorse w(db);
    ASSERT_EQ(w.list()->count(), 2);
    child<QLineEdit>(&w, "txtDaysAway")->setText("7");  // 75 % of February

    // Unchanged, a credit (listed negated) toggles as before.
    selectRow(w, 1);
    click(w, "btnProRata");
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->lastText().toStdString();
    EXPECT_EQ(w.list()->columnTexts(4), (QStringList{"1,000.00", "-150.00"}));
    const double creditReduced = owner(smith, "dblClosingBalance");
    // Reducing the 200 credit to 150 removes 50 of credit, and Smith's half of that is 25, so his
    // balance rises by 25.
    EXPECT_NEAR(creditReduced, posted + 0.5 * 50, 1e-9);

    // Another computer reduces the charge first.
    {
        // A separate connection stands in for the other computer. It reduces the charge with
        // February's 75 % before the window does, while the list still shows 1,000.00.
        std::unique_ptr<Database> other = otherComputer();
        ASSERT_TRUE(ToggleProRata(*other, HorseRowKind::Charge, charge, 75, 28, 7));
    }
    const double reducedElsewhere = owner(smith, "dblClosingBalance");
    // 1000 - 750 = 250 less charge, of which Smith's half is 125.
    EXPECT_NEAR(reducedElsewhere, creditReduced - 0.5 * 250, 1e-9);
    selectRow(w, 0);
    click(w, "btnProRata");
    // The window refuses to toggle a row that differs from the one it shows and reports only this
    // message.
    EXPECT_EQ(prompts->texts(), QStringList{RecordChangedText()});
    // Reduced once, not restored; the list now shows it so.
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblAmount FROM tGLHorseCharge").toDouble(), 750);
    EXPECT_NEAR(owner(smith, "dblClosingBalance"), reducedElsewhere, 1e-9);
    EXPECT_EQ(w.list()->columnTexts(4), (QStringList{"750.00", "-150.00"}));

    // Deleted elsewhere: nothing to toggle.
    prompts->clear();
    {
        std::unique_ptr<Database> other = otherComputer();
        ASSERT_TRUE(DeleteHorseChargeRow(*other, charge));
    }
    const double deletedElsewhere = owner(smith, "dblClosingBalance");
    selectRow(w, 0);
    click(w, "btnProRata");
    EXPECT_EQ(prompts->texts(), QStringList{RecordDeletedText()});
    // The charge stays gone, and the click neither adds it back nor moves any balance.
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_NEAR(owner(smith, "dblClosingBalance"), deletedElsewhere, 1e-9);
}

}  // namespace
}  // namespace kelvo::test
