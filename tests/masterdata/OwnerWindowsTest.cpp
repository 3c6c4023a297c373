/*
 * Drives the owner list window and the owner details dialog as a user would. It types into fields,
 * emits editingFinished or amountLeft, clicks buttons by object name and answers prompts queued on
 * the fixture's prompts object. Dialogs opened from the list are handled by callbacks queued with
 * queueModal, which inspect and drive the dialog and return its result. A details dialog built
 * directly needs g_DetailView, and for a modify also g_OwnerIR, set before InitForm. The cases
 * cover balances, reformatting on leaving a field, duplicate-name questions, view-only locking,
 * list sizing and sort state, delete rules and surname search.
 */
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "masterdata/ui/Owner.h"
#include "masterdata/ui/OwnerDetails.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class OwnerWindowsTest : public DbTest {
  protected:
    // Sets current and closing balance to the same amount, so the row looks like a posted account.
    qint64 owner(const QString& surname, double current = 0) {
        return insertRow(db, "tOwner",
                         {{"strSurname", surname},
                          {"strFName", "F"},
                          {"dblCurrent", current},
                          {"dblClosingBalance", current}});
    }
    void click(QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }
    QLineEdit* field(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
    // Types into an amount field and leaves it.
    void typeAmount(QWidget* w, const char* name, const QString& text) {
        auto* a = child<AmountField>(w, name);
        a->setText(text);
        // Reformats before emitting amountLeft, as happens when a user leaves the field. The test
        // below shows the dialog then recomputing the opening and closing balances from the aged
        // amounts.
        a->reformat();
        emit a->amountLeft();
    }
};

TEST_F(OwnerWindowsTest, AddWithAgedAmountsOpensTheAccount) {
    Owner list(db);
    list.fill();
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Owner Details");
        EXPECT_EQ(field(d, "txtstrSurname")->text(), "New Owner");
        EXPECT_TRUE(child<QCheckBox>(d, "chkbChargeVAT")->isChecked());
        // In add mode the opening balance is derived and read-only, while the aged amounts are
        // typed.
        EXPECT_TRUE(field(d, "txtdblOpeningBalance")->isReadOnly());
        EXPECT_FALSE(field(d, "txtdblCurrent")->isReadOnly());
        field(d, "txtstrSurname")->setText("O'Brien \"Jnr\"");
        typeAmount(d, "txtdblCurrent", "100");
        typeAmount(d, "txtdblThirty", "200");
        EXPECT_EQ(field(d, "txtdblCurrent")->text(), "100.00");
        EXPECT_EQ(field(d, "txtdblOpeningBalance")->text(), "300.00");
        EXPECT_EQ(field(d, "txtdblClosingBalance")->text(), "300.00");
        click(d, "btnAccept");
        return d->result();
    });
    click(&list, "btnAdd");
    EXPECT_EQ(prompts->unscripted(), 0);
    Query q(db, "SELECT * FROM tOwner");
    q.exec();
    ASSERT_TRUE(q.next());
    // Quotes in the surname are stored exactly as typed.
    EXPECT_EQ(q.str("strSurname"), "O'Brien \"Jnr\"");
    EXPECT_DOUBLE_EQ(q.dbl("dblOpeningBalance"), 300);
    EXPECT_DOUBLE_EQ(q.dbl("dblCurrent"), 100);
    EXPECT_DOUBLE_EQ(q.dbl("dblPrevThirty"), 200);
    EXPECT_DOUBLE_EQ(q.dbl("dblPrevCurrent"), 100);
    // The closing balance is the sum of the buckets, as the ledger keeps it.
    EXPECT_DOUBLE_EQ(q.dbl("dblClosingBalance"), 300);
    EXPECT_EQ(q.lng("lngDaysCredit"), 0);
    auto* lv = child<SortableList>(&list, "LVOwner");
    ASSERT_EQ(lv->count(), 1);
    // The list shows each owner's key padded to five digits.
    EXPECT_EQ(lv->row(0)->text(0), "00001");
    EXPECT_EQ(child<QLabel>(&list, "lblCount")->text(), "Number of Owners: 1");
}

TEST_F(OwnerWindowsTest, FieldRulesOnLeaving) {
    OwnerDetails d(db);
    d.g_DetailView = OwnerDetails::kAdd;
    d.InitForm();
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
    };
    // Leaving each field applies the rules tested in FieldRulesTest. The jockey club number keeps
    // its leading nine digits, days credit its leading number, and the discount is grouped with
    // blanks.
    for (const Case c : {Case{"txtlngJockeyClubNumber", "12abc", "12"},
                         Case{"txtlngJockeyClubNumber", "1234567890", "123456789"},
                         Case{"txtlngDaysCredit", "30 days", "30"},
                         Case{"txtdblDiscount", "1234567", "1 234 567"}}) {
        QLineEdit* e = field(&d, c.field);
        e->setText(QString::fromLatin1(c.typed));
        emit e->editingFinished();
        EXPECT_EQ(e->text(), QString::fromLatin1(c.shown)) << c.field << " " << c.typed;
    }
    // A blank surname is refused on Accept and nothing is stored. Once a surname is typed, the
    // stored numbers are the values the fields were reformatted to.
    field(&d, "txtstrSurname")->setText("  ");
    click(&d, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Owner's surname must be entered.");
    EXPECT_EQ(countRows(db, "tOwner"), 0);
    field(&d, "txtstrSurname")->setText("Smith");
    click(&d, "btnAccept");
    EXPECT_EQ(scalar(db, "SELECT lngJockeyClubNumber FROM tOwner").toLongLong(), 123456789);
    EXPECT_EQ(scalar(db, "SELECT lngDaysCredit FROM tOwner").toLongLong(), 30);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblDiscount FROM tOwner").toDouble(), 1234567);
}

TEST_F(OwnerWindowsTest, ASecondOwnerOfTheSameNameIsAskedFirst) {
    const qint64 tom = insertRow(db, "tOwner", {{"strSurname", "Agedtest"}, {"strFName", "Tom"}});
    const auto add = [&](const char* surname, const char* first, PromptAnswer answer) {
        OwnerDetails d(db);
        d.g_DetailView = OwnerDetails::kAdd;
        d.InitForm();
        field(&d, "txtstrSurname")->setText(QString::fromLatin1(surname));
        field(&d, "txtstrFName")->setText(QString::fromLatin1(first));
        prompts->clear();
        prompts->queueAnswer(answer);
        click(&d, "btnAccept");
        return d.result();
    };
    // Case and blanks do not make another name.
    EXPECT_NE(add(" agedtest", "TOM ", PromptAnswer::No), QDialog::Accepted);
    EXPECT_EQ(prompts->texts(),
              QStringList{"Owner agedtest, TOM already exists (code 00001). Save another owner "
                          "with the same name?"});
    EXPECT_EQ(countRows(db, "tOwner"), 1);
    EXPECT_EQ(add("Agedtest", "Tom", PromptAnswer::Yes), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tOwner"), 2);
    // Another first name is another owner: nothing asked.
    EXPECT_EQ(add("Agedtest", "Tina", PromptAnswer::Yes), QDialog::Accepted);
    EXPECT_TRUE(prompts->texts().isEmpty());
    // The owner itself, modified, is no duplicate of itself.
    OwnerDetails d(db);
    d.g_DetailView = OwnerDetails::kModify;
    d.g_OwnerIR = tom;
    d.InitForm();
    field(&d, "txtstrFName")->setText("Tina");
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::No);
    click(&d, "btnAccept");
    EXPECT_EQ(prompts->texts(),
              QStringList{"Owner Agedtest, Tina already exists (code 00003). Save another owner "
                          "with the same name?"});
}

TEST_F(OwnerWindowsTest, ModifyKeepsTheStoredBalancesAndPreviousMonth) {
    const qint64 id = insertRow(db, "tOwner",
                                {{"strSurname", "Smith"},
                                 {"dblCurrent", 1234.5678},
                                 {"dblClosingBalance", 1234.5678},
                                 {"dblPrevCurrent", 99.0},
                                 {"bChargeVAT", 0}});
    OwnerDetails d(db);
    d.g_DetailView = OwnerDetails::kModify;
    d.g_OwnerIR = id;
    d.InitForm();
    EXPECT_EQ(field(&d, "txtOwnerIR")->text(), "00001");
    // The balance is shown rounded to cents with a thousands separator and cannot be edited when
    // modifying.
    EXPECT_EQ(field(&d, "txtdblCurrent")->text(), "1,234.57");
    EXPECT_TRUE(field(&d, "txtdblCurrent")->isReadOnly());
    EXPECT_FALSE(child<QCheckBox>(&d, "chkbChargeVAT")->isChecked());
    field(&d, "txtstrFName")->setText("Ann");
    click(&d, "btnAccept");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The balances shown are rounded to cents; the stored ones stay unrounded.
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblCurrent FROM tOwner").toDouble(), 1234.5678);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblClosingBalance FROM tOwner").toDouble(), 1234.5678);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblPrevCurrent FROM tOwner").toDouble(), 99.0);
    EXPECT_EQ(scalar(db, "SELECT strFName FROM tOwner").toString(), "Ann");
    EXPECT_EQ(scalar(db, "SELECT bChargeVAT FROM tOwner").toInt(), 0);
}

// View mode hides Accept and leaves every field enabled but unchangeable: line edits read-only,
// check boxes ignoring the mouse and taking no focus. Values stay readable instead of greyed out.
TEST_F(OwnerWindowsTest, ViewHidesAcceptAndLocksThePages) {
    const qint64 id = owner("Smith");
    Owner list(db);
    list.fill();
    prompts->queueModal([&](QDialog* d) {
        EXPECT_TRUE(child<QPushButton>(d, "btnAccept")->isHidden());
        auto* tabs = child<QTabWidget>(d, "tabOwner");
        EXPECT_EQ(tabs->count(), 4);
        EXPECT_EQ(tabs->tabText(3), "Other Details");
        // Every field shows its value readably but takes no change.
        for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
            EXPECT_TRUE(e->isEnabled() && e->isReadOnly()) << e->objectName().toStdString();
        }
        for (QCheckBox* c : d->findChildren<QCheckBox*>()) {
            EXPECT_TRUE(c->isEnabled() && c->testAttribute(Qt::WA_TransparentForMouseEvents) &&
                        c->focusPolicy() == Qt::NoFocus)
                << c->objectName().toStdString();
        }
        EXPECT_EQ(field(d, "txtstrSurname")->text(), "Smith");
        // Locked line edits get a Base colour of their own, different from the button's.
        EXPECT_NE(field(d, "txtstrSurname")->palette().color(QPalette::Base),
                  child<QPushButton>(d, "btnCancel")->palette().color(QPalette::Base));
        EXPECT_EQ(static_cast<OwnerDetails*>(d)->g_OwnerIR, id);
        return int(QDialog::Rejected);
    });
    click(&list, "btnView");
    // No modal is left queued, so the View click did open the dialog and the callback ran.
    EXPECT_EQ(prompts->pendingModals(), 0u);
}

// Another program posts to the owner while the dialog is open: accepting the
// dialog keeps that posting in the balances.
TEST_F(OwnerWindowsTest, StaleModifyFormKeepsPostingsMadeMeanwhile) {
    const qint64 id = insertRow(db, "tOwner",
                                {{"strSurname", "Smith"},
                                 {"dblOpeningBalance", 1061.27365},
                                 {"dblCurrent", 1061.27365},
                                 {"dblClosingBalance", 1061.27365}});
    OwnerDetails d(db);
    d.g_DetailView = OwnerDetails::kModify;
    d.g_OwnerIR = id;
    d.InitForm();
    EXPECT_EQ(field(&d, "txtdblClosingBalance")->text(), "1,061.27");
    // A posting of 50 made while the dialog is open. Accept leaves it in place: 1061.27365 + 50 =
    // 1111.27365 for current and closing, with the opening balance untouched.
    execSql(db,
            "UPDATE tOwner SET dblCurrent = dblCurrent + 50, "
            "dblClosingBalance = dblClosingBalance + 50 WHERE OwnerIR = ?",
            {id});
    field(&d, "txtstrFName")->setText("  Ann ");
    click(&d, "btnAccept");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblCurrent FROM tOwner").toDouble(), 1111.27365);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblClosingBalance FROM tOwner").toDouble(), 1111.27365);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblOpeningBalance FROM tOwner").toDouble(), 1061.27365);
    EXPECT_EQ(scalar(db, "SELECT strFName FROM tOwner").toString(), "Ann");  // stored trimmed
}

TEST_F(OwnerWindowsTest, NewOwnersBalancesAreCheckedForSize) {
    OwnerDetails d(db);
    d.g_DetailView = OwnerDetails::kAdd;
    d.InitForm();
    // An oversized amount stays on screen as typed. The size check only runs on Accept, and it
    // names the field and the largest amount accepted.
    typeAmount(&d, "txtdblSixty", "5,000,000,000");
    EXPECT_EQ(field(&d, "txtdblSixty")->text(), "5,000,000,000");
    click(&d, "btnAccept");
    EXPECT_EQ(prompts->texts(),
              QStringList{"Sixty Days is too large: the largest amount accepted is "
                          "1,000,000,000.00."});
    EXPECT_EQ(countRows(db, "tOwner"), 0);
    // Text is refused, never stored as 0.
    const std::tuple<const char*, const char*, const char*> refused[] = {
        {"txtdblSixty", "abc", "Sixty Days must be a number, such as 1,500.00."},
        {"txtdblCurrent", "12abc", "Current Balance must be a number, such as 1,500.00."},
        {"txtdblNinety", "1.234", "Ninety Days takes at most two decimals, such as 1,500.50."},
    };
    // Before each case, Sixty is reset to 0 so the field under test is the only wrong one. The
    // typed text stays visible, the message names that field, and no row is written. The field is
    // cleared again afterwards.
    for (const auto& [name, typed, message] : refused) {
        prompts->clear();
        typeAmount(&d, "txtdblSixty", "0");
        typeAmount(&d, name, typed);
        EXPECT_EQ(field(&d, name)->text(), typed);
        click(&d, "btnAccept");
        EXPECT_EQ(prompts->texts(), QStringList{message}) << typed;
        EXPECT_EQ(countRows(db, "tOwner"), 0);
        typeAmount(&d, name, "0");
    }
    // Once valid amounts are entered, the closing balance is their sum: 1,234.50 + 0.25 =
    // 1,234.75.
    typeAmount(&d, "txtdblSixty", "1,234.5");
    typeAmount(&d, "txtdblNinety", "0.25");
    EXPECT_EQ(field(&d, "txtdblClosingBalance")->text(), "1,234.75");
    click(&d, "btnAccept");
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblSixty FROM tOwner").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblClosingBalance FROM tOwner").toDouble(), 1234.75);
}

// The list as it first opens: every owner of a small yard in sight, no
// sideways scroll bar, and no sort arrow left over from before a refill.
TEST_F(OwnerWindowsTest, ListShowsTwentyOwnersWholeAndDropsAStaleSortArrow) {
    // Long, nearly identical surnames test that the name column widens to fit its longest entry.
    for (int i = 0; i < 20; ++i) {
        owner(QStringLiteral("Featherstonehaugh-Cholmondeley %1").arg(i));
    }
    Owner list(db);
    list.fill();
    list.show();
    // adjustSize lets the window take its preferred size, and processEvents lets layout finish
    // before row geometry is read.
    list.adjustSize();
    QApplication::processEvents();
    auto* lv = child<SortableList>(&list, "LVOwner");
    ASSERT_EQ(lv->count(), 20);
    EXPECT_FALSE(lv->horizontalScrollBar()->isVisible());
    const QRect shown = lv->viewport()->rect();
    for (int i = 0; i < lv->count(); ++i) {
        // Every row lies wholly inside the viewport, so twenty owners need no vertical scrolling.
        EXPECT_TRUE(shown.contains(lv->visualItemRect(lv->row(i)))) << i;
    }
    EXPECT_GE(lv->columnWidth(1),
              lv->fontMetrics().horizontalAdvance("Featherstonehaugh-Cholmondeley 19"));

    // The first click sorts column 1 ascending and the second descending.
    lv->clickHeading(1);
    lv->clickHeading(1);
    EXPECT_TRUE(lv->header()->isSortIndicatorShown());
    EXPECT_EQ(lv->columnTexts(0).first(), "00010");  // "... 9" sorts last, descending first
    // Refilling returns to code order and must clear the sort arrow.
    list.fill();  // back in code order: no arrow may say otherwise
    EXPECT_FALSE(lv->header()->isSortIndicatorShown());
    EXPECT_EQ(lv->columnTexts(0).first(), "00001");
    lv->clickHeading(1);  // a fresh click sorts ascending again
    EXPECT_EQ(lv->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(OwnerWindowsTest, DeleteRules) {
    Owner list(db);
    list.fill();
    click(&list, "btnDelete");
    click(&list, "btnView");
    click(&list, "btnModify");
    // With nothing selected, Delete, View and Modify each give the same prompt.
    EXPECT_EQ(prompts->texts(), QStringList(3, "First select an Owner!"));
    prompts->clear();

    const qint64 big = owner("Big", 1.01);
    // A negative balance under a unit (-0.99) does not block deletion, unlike 1.01.
    const qint64 small = owner("Small", -0.99);
    const qint64 partner = owner("Partner");
    insertRow(db, "tHorseOwner",
              {{"refOwnerID", partner}, {"refHorseID", 1}, {"dblPercentage", 100}});
    list.fill();
    auto* lv = child<SortableList>(&list, "LVOwner");
    lv->selectKey(big);
    click(&list, "btnDelete");
    EXPECT_EQ(prompts->lastText(),
              "This owner has a current balance on the system and cannot be deleted.");
    lv->selectKey(partner);
    click(&list, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "This owner owns horses on the system and cannot be deleted.");
    EXPECT_EQ(countRows(db, "tOwner"), 3);

    lv->selectKey(small);
    // Answering No to the confirmation keeps the row; Yes deletes it and refreshes the list.
    prompts->queueAnswer(PromptAnswer::No);
    click(&list, "btnDelete");
    EXPECT_EQ(countRows(db, "tOwner"), 3);
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&list, "btnDelete");
    // The question names the owner as "Surname, First" with the five-digit code, offers Yes and
    // No, and shows no icon.
    EXPECT_EQ(prompts->last().text, "Are you sure you want to delete the owner Small, F (00002)?");
    EXPECT_EQ(prompts->last().buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompts->last().icon, PromptIcon::None);
    EXPECT_EQ(countRows(db, "tOwner", QStringLiteral("OwnerIR = %1").arg(small)), 0);
    EXPECT_EQ(lv->count(), 2);
}

TEST_F(OwnerWindowsTest, SearchBySurnamePrefix) {
    owner("Smithers");
    owner("Jones");
    const qint64 smith = owner("Smith");
    Owner list(db);
    list.fill();
    auto* lv = child<SortableList>(&list, "LVOwner");
    // The search matches the start of the surname without case. Of Smith and Smithers, Smith is
    // picked.
    field(&list, "txtSearch")->setText("smi");
    click(&list, "btnSearch");
    EXPECT_EQ(lv->selectedKey().toLongLong(), smith);
    // Moves the selection off Smith, so the repeated search must select it again.
    lv->selectKey(1);
    field(&list, "txtSearch")->setText(" smi ");  // blanks around the text do not count
    click(&list, "btnSearch");
    EXPECT_EQ(lv->selectedKey().toLongLong(), smith);
    field(&list, "txtSearch")->setText("smx");
    click(&list, "btnSearch");
    EXPECT_EQ(prompts->last().text, "No match found");
    EXPECT_EQ(prompts->last().title, "Search Text Not Found");
    // A text with an apostrophe is searched like any other and, matching nothing, gives the second
    // not-found prompt counted below.
    field(&list, "txtSearch")->setText("o'b");
    click(&list, "btnSearch");
    EXPECT_EQ(prompts->records().size(), 2u);
}

}  // namespace
}  // namespace kelvo::test
