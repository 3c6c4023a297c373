/*
 * Drives the price-list windows (the GL list, the GLDetails dialog and its account-name dialog)
 * and the main window's master-data commands. The fixture seeds the default rows before each case,
 * so the list starts with three items, one of them reserved. Dialogs opened from the list are
 * driven by queued modal callbacks, and confirmations by queued Yes or No answers.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/MainWindow.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/WindowRegistry.h"
#include "masterdata/ui/GL.h"
#include "masterdata/ui/GLDetails.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class PriceListWindowsTest : public DbTest {
  protected:
    // Seeding must follow DbTest::SetUp, which provides the database it writes to.
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
    }
    void click(QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }
    QLineEdit* field(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
};

TEST_F(PriceListWindowsTest, ReservedItemsStayAndOthersAskFirst) {
    const qint64 stabling =
        insertRow(db, "tGL", {{"refGLAccountNameID", 1}, {"strDescription", "Stabling"}});
    GL list(db);
    list.fill();
    auto* lv = child<SortableList>(&list, "LVGL");
    // Three seeded items plus "Stabling". Column 0 shows the padded key and column 2 the account
    // name.
    ASSERT_EQ(lv->count(), 4);
    EXPECT_EQ(lv->row(0)->text(0), "00001");
    EXPECT_EQ(lv->row(0)->text(2), "Int");
    lv->selectKey(3);
    // The reserved item is refused outright, with no question asked.
    click(&list, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "This entry cannot be deleted!");
    lv->selectKey(stabling);
    prompts->queueAnswer(PromptAnswer::No);
    click(&list, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "Are you sure you want to delete this entry?");
    EXPECT_EQ(countRows(db, "tGL"), 4);
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&list, "btnDelete");
    EXPECT_EQ(countRows(db, "tGL"), 3);
    EXPECT_EQ(lv->count(), 3);
}

TEST_F(PriceListWindowsTest, OwnerEntryIsNeverMonthly) {
    GL list(db);
    list.fill();
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "General Ledger Account Details  -  Owner Entry");
        // An owner entry hides the monthly box even though it is checked. The stored bMonthly is
        // still false, as checked after the dialog closes.
        EXPECT_TRUE(child<QCheckBox>(d, "chkbMonthly")->isHidden());
        EXPECT_TRUE(child<QCheckBox>(d, "chkbMonthly")->isChecked());
        EXPECT_EQ(field(d, "txtGLIR")->text(), "");
        EXPECT_EQ(field(d, "txtdblAmount")->text(), "0.00");
        click(d, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "Description must be entered.");
        field(d, "txtstrDescription")->setText("Owner's \"special\" fee");
        auto* amount = child<AmountField>(d, "txtdblAmount");
        // Too large an amount is kept on screen as typed and refused on Accept. No item 4 is
        // written until every check passes.
        amount->setText("5,000,000,000");
        click(d, "btnAccept");
        EXPECT_EQ(prompts->lastText(),
                  "Default Amount is too large: the largest amount accepted is 1,000,000,000.00.");
        EXPECT_EQ(amount->text(), "5,000,000,000");
        EXPECT_EQ(countRows(db, "tGL", "GLIR = 4"), 0);
        amount->setText("12abc");
        click(d, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "Default Amount must be a number, such as 1,500.00.");
        EXPECT_EQ(countRows(db, "tGL", "GLIR = 4"), 0);
        amount->setText("1234.5");
        click(d, "btnAccept");
        return d->result();
    });
    click(&list, "btnAddOwnerEntry");
    Query q(db, "SELECT * FROM tGL WHERE GLIR = 4");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("strDescription"), "Owner's \"special\" fee");
    EXPECT_FALSE(q.bln("bMonthly"));
    EXPECT_TRUE(q.bln("bOwnerCharge"));
    EXPECT_TRUE(q.bln("bVATCharge"));
    EXPECT_DOUBLE_EQ(q.dbl("dblAmount"), 1234.5);
    EXPECT_EQ(q.lng("refGLAccountNameID"), 2);  // "Comm", first by description
    auto* lv = child<SortableList>(&list, "LVGL");
    // After adding, the list selects the new item and shows its amount with a separator and two
    // decimals.
    EXPECT_EQ(lv->selectedKey().toLongLong(), 4);
    EXPECT_EQ(lv->currentItem()->text(6), "1,234.50");

    // Viewing a horse entry shows "Monthly ?" and no "&Accept".
    insertRow(db, "tGL", {{"refGLAccountNameID", 1}, {"strDescription", "Feed"}, {"bMonthly", 1}});
    list.fill();
    lv->selectKey(5);
    prompts->queueModal([&](QDialog* d) {
        EXPECT_FALSE(child<QCheckBox>(d, "chkbMonthly")->isHidden());
        EXPECT_TRUE(child<QPushButton>(d, "btnAccept")->isHidden());
        return int(QDialog::Rejected);
    });
    click(&list, "btnView");
    EXPECT_EQ(prompts->pendingModals(), 0u);
}

TEST_F(PriceListWindowsTest, AccountNamesAreUniqueWhateverTheirCase) {
    // Opens item 1 for modify as an owner charge; its account name shows as "Int".
    GLDetails d(db);
    d.g_GLIR = 1;
    d.g_OwnerCharge = true;
    d.InitForm();
    auto* accounts = child<QComboBox>(&d, "cmbAccountName");
    EXPECT_EQ(accounts->currentText(), "Int");
    prompts->queueModal([&](QDialog* a) {
        EXPECT_EQ(field(a, "txtstrDescription")->text(), "Int");
        EXPECT_EQ(field(a, "txtstrDescription")->maxLength(), 12);
        // Saving the account name unchanged is refused as existing, in any case. Once renamed, the
        // combo shows the new name.
        click(a, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "That account name already exists.");
        field(a, "txtstrDescription")->setText("int");
        click(a, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "That account name already exists.");
        field(a, "txtstrDescription")->setText("Interest");
        click(a, "btnAccept");
        return a->result();
    });
    click(&d, "btnAccountModify");
    EXPECT_EQ(accounts->currentText(), "Interest");
    prompts->queueModal([&](QDialog* a) {
        click(a, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "Account Name must have a value entered.");
        field(a, "txtstrDescription")->setText("Livery");
        click(a, "btnAccept");
        return a->result();
    });
    // A new account name becomes the combo's choice, and accepting the item links item 1 to it.
    // Account name 1 keeps its new name "Interest".
    click(&d, "btnAccountAdd");
    EXPECT_EQ(accounts->currentText(), "Livery");
    click(&d, "btnAccept");
    EXPECT_EQ(scalar(db, "SELECT strDescription FROM tGLAccountName WHERE GLAccountNameIR = 1")
                  .toString(),
              "Interest");
    EXPECT_EQ(scalar(db,
                     "SELECT tGLAccountName.strDescription FROM tGL JOIN tGLAccountName "
                     "ON tGL.refGLAccountNameID = tGLAccountName.GLAccountNameIR WHERE GLIR = 1")
                  .toString(),
              "Livery");
}

TEST_F(PriceListWindowsTest, EmptyListAnswersFirstSelect) {
    // Without account names every item is left out of the list, so each button finds nothing
    // selected.
    execSql(db, "DELETE FROM tGLAccountName");
    GL list(db);
    list.fill();
    for (const char* b : {"btnView", "btnModify", "btnDelete"}) {
        click(&list, b);
    }
    EXPECT_EQ(prompts->texts(), QStringList(3, "First select an Entry!"));
}

TEST_F(PriceListWindowsTest, MenuCommandsAndToolbarButtonsAreEnabled) {
    WindowRegistry registry;
    RegisterMasterdataWindows(registry);
    for (const char* id : {"mnuOwners", "mnuHorses", "mnuGeneralLedger"}) {
        EXPECT_TRUE(registry.has(QString::fromLatin1(id))) << id;
    }
    auto owned = std::make_unique<WindowRegistry>();
    RegisterMasterdataWindows(*owned);
    // The main window takes ownership of its own registry. Each master-data menu and toolbar
    // action is enabled.
    MainWindow main(db, std::move(owned));
    for (const char* name : {"mnuOwners", "mnuHorses", "mnuGeneralLedger", "tbOwners", "tbHorses",
                             "tbGeneralLedger"}) {
        QAction* a = main.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    for (const char* id : {"mnuOwners", "mnuHorses", "mnuGeneralLedger"}) {
        QWidget* w = main.openChild(QString::fromLatin1(id));
        ASSERT_TRUE(w) << id;
    }
    EXPECT_EQ(main.openChildren().size(), 3);
    // The third child opened is the price list, showing the three seeded items.
    EXPECT_EQ(child<SortableList>(main.openChildren()[2], "LVGL")->count(), 3);
}

}  // namespace
}  // namespace kelvo::test
