// The entry fields every charge, credit and receipt window shares: where Enter
// goes, what the amount field does with what is typed, and the question about
// a date far outside the yard's life.

#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>
#include <memory>

#include "common/ui/Lists.h"
#include "ledger/ui/ChargeHorseMany.h"
#include "ledger/ui/ChargeHorseSingle.h"
#include "ledger/ui/ChargeHorseStakes.h"
#include "ledger/ui/ChargeOwnerSingle.h"
#include "ledger/ui/CreditHorseSingle.h"
#include "ledger/ui/CreditOwnerSingle.h"
#include "ledger/ui/HorseRecurring.h"
#include "ledger/ui/ReceiptsOwner.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

class DebtorsEntryFieldsTest : public DebtorsTest {
  protected:
    void SetUp() override {
        DebtorsTest::SetUp();
        insertRow(db, "tCompany", {{"dblStakes", 10}});
        m_owner = addOwner({"Adams", "Ann", false, 100});
        m_horse = addHorse("ALPHA");
        addPartner(m_horse, m_owner, 100);
        addItem({"Feed", 10});
        addItem({"Sundries", 10, false, false, false, /*ownerCharge=*/true});
        // April closed: May is the open month whatever dates are posted.
        insertRow(db, "tMonthEnd", {{"strMonth", "2011/04"}, {"dteDate", "2011/05/02"}});
    }

    // The rows the ledger windows write, all together.
    int ledgerRows() {
        int n = 0;
        for (const char* table :
             {"tGLHorseCharge", "tGLHorseCredit", "tGLOwnerCharge", "tGLOwnerCredit"}) {
            n += countRows(db, table);
        }
        return n;
    }

    // Presses Enter where the focus is until it reaches a button (or 20
    // stops); the object names of the stops, the first included.
    static QStringList enterWalk(QDialog& w) {
        QStringList stops;
        for (int i = 0; i < 20; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus) {
                stops << "(no focus)";
                break;
            }
            stops << focus->objectName();
            if (qobject_cast<QPushButton*>(focus)) {
                break;
            }
            QTest::keyClick(focus, Qt::Key_Return);
        }
        EXPECT_TRUE(w.isVisible());
        return stops;
    }

    qint64 m_owner = 0;
    qint64 m_horse = 0;
};

struct WindowCase {
    std::function<std::unique_ptr<QDialog>(Database&)> make;
    QStringList stops;  // from the focus the window opens with to the button
};

TEST_F(DebtorsEntryFieldsTest, EnterWalksEveryEntryWindowInScreenOrder) {
    const QStringList entry = {"txtstrDescription", "txtdblAmount", "txtdteDate"};
    const std::vector<WindowCase> cases = {
        {[](Database& d) { return std::make_unique<ChargeHorseSingle>(d); },
         QStringList{"cmbHorse", "cmbCharge"} << entry << "btnAccept"},
        {[](Database& d) { return std::make_unique<ChargeHorseStakes>(d); },
         QStringList{"cmbHorse", "txtdblWinnings"} << entry << "btnAccept"},
        {[](Database& d) { return std::make_unique<CreditHorseSingle>(d); },
         QStringList{"cmbHorse", "cmbCharge"} << entry << "btnAccept"},
        {[](Database& d) { return std::make_unique<ChargeOwnerSingle>(d); },
         QStringList{"cmbOwner", "cmbCharge"} << entry << "optCurrent"
                                              << "btnAccept"},
        {[](Database& d) { return std::make_unique<CreditOwnerSingle>(d); },
         QStringList{"cmbOwner", "cmbCharge"} << entry << "optCurrent"
                                              << "btnAccept"},
        {[](Database& d) { return std::make_unique<ReceiptsOwner>(d); },
         QStringList{"cmbOwner"} << entry << "optCurrent"
                                 << "btnAccept"},
    };
    for (const WindowCase& c : cases) {
        std::unique_ptr<QDialog> w = c.make(db);
        open(*w);
        EXPECT_EQ(enterWalk(*w), c.stops) << w->objectName().toStdString();
    }
    // The bucket chosen is the stop, whichever it is.
    ChargeOwnerSingle owner(db);
    open(owner);
    child<QRadioButton>(&owner, "optSixty")->setChecked(true);
    child<QLineEdit>(&owner, "txtdteDate")->setFocus();
    EXPECT_EQ(enterWalk(owner), (QStringList{"txtdteDate", "optSixty", "btnAccept"}));

    // The many-horse window: the horses first, then the charge's rows.
    ChargeHorseMany many(db);
    open(many);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "LVHorse");
    click(many, "btnSelectAll");
    click(many, "btnNext");
    setText(many, "txtdblAmount", "10");
    EXPECT_EQ(enterWalk(many), QStringList{"cmbCharge"} << entry << "btnAccept");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the last stop posts
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_FALSE(many.isVisible());
    execSql(db, "DELETE FROM tGLHorseCharge");

    EXPECT_TRUE(prompts->records().empty()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(ledgerRows(), 0);
}

// The many-horse list shows twenty horses and their whole names.
TEST_F(DebtorsEntryFieldsTest, ManyHorseListShowsWholeNamesAndTwentyRows) {
    for (int i = 0; i < 19; ++i) {
        addHorse(QStringLiteral("CHARLOTTESVILLE EXPRESS %1").arg(i));
    }
    ChargeHorseMany w(db);
    open(w);
    w.adjustSize();
    QApplication::processEvents();
    auto* list = child<SelectionList>(&w, "LVHorse");
    ASSERT_EQ(list->count(), 20);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_GE(list->columnWidth(1),
              list->fontMetrics().horizontalAdvance("CHARLOTTESVILLE EXPRESS 18"));
    const QRect shown = list->viewport()->rect();
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_TRUE(shown.contains(list->visualItemRect(list->row(i)))) << i;
    }
}

// What the user cannot change looks unchangeable.
TEST_F(DebtorsEntryFieldsTest, LockedFieldsLookLocked) {
    ChargeHorseSingle single(db);
    ChargeHorseStakes stakes(db);
    ReceiptsOwner receipts(db);
    const std::pair<QDialog*, const char*> locked[] = {
        {&single, "txtDaysActive"},  {&stakes, "txtCharge"},     {&stakes, "txtdblStakes"},
        {&receipts, "txtdblNinety"}, {&receipts, "txtdblSixty"}, {&receipts, "txtdblThirty"},
        {&receipts, "txtdblCurrent"}};
    for (const auto& [w, name] : locked) {
        QLineEdit* e = child<QLineEdit>(w, name);
        EXPECT_TRUE(e->isReadOnly()) << name;
        EXPECT_EQ(e->focusPolicy(), Qt::NoFocus) << name;
        EXPECT_EQ(e->palette().color(QPalette::Base), e->palette().color(QPalette::Window)) << name;
        EXPECT_NE(child<QLineEdit>(w, "txtstrDescription")->palette().color(QPalette::Base),
                  e->palette().color(QPalette::Base))
            << name;
    }
}

// Typing a description after choosing a charge: nothing is posted before the
// user reaches Accept, and the typed text is what is posted. After Accept the
// amount and the item's description clear and the focus is back on the first
// field, so an extra Enter walks on instead of posting the charge again.
TEST_F(DebtorsEntryFieldsTest, TypingAfterEnterFillsTheFieldsAndPostsOnlyAtAccept) {
    ChargeHorseSingle w(db);
    open(w);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // horse chosen
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // charge chosen
    QTest::keyClicks(QApplication::focusWidget(), "Oats");
    EXPECT_EQ(ledgerRows(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the date, today
    EXPECT_EQ(ledgerRows(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Accept
    EXPECT_TRUE(prompts->records().empty());
    // The first item, the stakes commission, bears VAT.
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "Posted 12.00 + VAT to ALPHA: 1 owner.");
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "strDescription = 'Oats' AND dblAmount = 12"), 1);
    EXPECT_EQ(text(w, "txtdblAmount"), "");
    EXPECT_EQ(text(w, "txtstrDescription"), "");
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&w, "cmbHorse"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the extra Enter
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&w, "cmbCharge"));
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_DOUBLE_EQ(owner(m_owner, "dblClosingBalance"), 112);  // Adams pays no VAT
}

// What Accept does with what is typed in Amount: only an amount of more than
// 0.00 with at most two decimals is posted; anything else is refused with a
// message naming the field, the focus in it and the text as typed.
TEST_F(DebtorsEntryFieldsTest, AmountsThatAreNoAmountOrNothingAreRefused) {
    const QString notANumber = "Amount must be a number, such as 1,500.00.";
    const QString decimals = "Amount takes at most two decimals, such as 1,500.50.";
    const QString nothing = "Amount must be more than 0.00.";
    const QString tooLarge =
        "Amount is too large: the largest amount accepted is 1,000,000,000.00.";
    const std::pair<const char*, QString> refused[] = {
        {"12abc", notANumber}, {"1.2.3", notANumber},
        {"5OO", notANumber},   {"5-", notANumber},
        {"nan", notANumber},   {"0x10", notANumber},
        {",5", notANumber},    {"1,5", notANumber},
        {"15,00", notANumber}, {"", notANumber},
        {"1e400", notANumber}, {"0", nothing},
        {"0.00", nothing},     {"-5", nothing},
        {"1.234", decimals},   {"1,000,000,000.01", tooLarge},
        {"100000000000000000000", tooLarge},
    };
    for (const auto& [typed, message] : refused) {
        SCOPED_TRACE(typed);
        prompts->clear();
        ChargeHorseSingle w(db);
        open(w);
        typeAndLeave(w, "txtdblAmount", QString::fromLatin1(typed));
        if (message != nothing) {  // never rewritten, never 0.00
            EXPECT_EQ(text(w, "txtdblAmount"), QString::fromLatin1(typed));
        }
        click(w, "btnAccept");
        EXPECT_EQ(prompts->texts(), QStringList{message});
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&w, "txtdblAmount"));
        EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "");
    }
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(balances(m_owner), (std::vector<double>{0, 0, 0, 100, 100}));

    const std::pair<const char*, double> accepted[] = {
        {"1,500.50", 1500.5}, {"1500.5", 1500.5}, {"480", 480}, {"1,000,000,000", 1e9}};
    double total = 100;
    int posted = 0;
    for (const auto& [typed, amount] : accepted) {
        SCOPED_TRACE(typed);
        prompts->clear();
        ChargeHorseSingle w(db);
        open(w);
        typeAndLeave(w, "txtdblAmount", QString::fromLatin1(typed));
        click(w, "btnAccept");
        EXPECT_TRUE(prompts->records().empty());
        EXPECT_EQ(countRows(db, "tGLHorseCharge"), ++posted);
        EXPECT_EQ(scalar(db, "SELECT dblAmount FROM tGLHorseCharge ORDER BY GLHorseChargeIR DESC")
                      .toDouble(),
                  amount);
        total += amount;
    }
    EXPECT_DOUBLE_EQ(owner(m_owner, "dblClosingBalance"), total);
}

TEST_F(DebtorsEntryFieldsTest, TooLargeAmountIsRefusedInEveryEntryWindow) {
    const QString message = "Amount is too large: the largest amount accepted is 1,000,000,000.00.";
    for (const auto& make : singleEntryWindows()) {
        prompts->clear();
        std::unique_ptr<QDialog> w = make();
        open(*w);
        setText(*w, "txtdblAmount", "2000000000");
        click(*w, "btnAcceptClose");
        EXPECT_EQ(prompts->texts(), QStringList{message}) << w->objectName().toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(text(*w, "txtdblAmount"), "2000000000");
    }
    ChargeHorseMany many(db);
    open(many);
    click(many, "btnSelectAll");
    click(many, "btnNext");
    prompts->clear();
    setText(many, "txtdblAmount", "2,000,000,000.00");
    click(many, "btnAccept");
    EXPECT_EQ(prompts->texts(), QStringList{message});
    prompts->clear();
    setText(many, "txtdblAmount", "0.00");
    click(many, "btnAccept");
    EXPECT_EQ(prompts->texts(), QStringList{"Amount must be more than 0.00."});
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&many, "txtdblAmount"));
    EXPECT_TRUE(many.isVisible());

    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(balances(m_owner), (std::vector<double>{0, 0, 0, 100, 100}));
}

// The windows start on the open month's work day: today while today is in
// it, else its last day.
TEST_F(DebtorsEntryFieldsTest, WindowsStartOnTheOpenMonthsWorkDay) {
    for (const auto& make : singleEntryWindows()) {
        std::unique_ptr<QDialog> w = make();
        EXPECT_EQ(text(*w, "txtdteDate"), "2011/05/15") << w->objectName().toStdString();
    }
    // March closed: April is open although today is in May.
    execSql(db, "DELETE FROM tMonthEnd");
    insertRow(db, "tMonthEnd", {{"strMonth", "2011/03"}, {"dteDate", "2011/04/02"}});
    for (const auto& make : singleEntryWindows()) {
        std::unique_ptr<QDialog> w = make();
        EXPECT_EQ(text(*w, "txtdteDate"), "2011/04/30") << w->objectName().toStdString();
    }
    ChargeHorseMany many(db);
    EXPECT_EQ(text(many, "txtdteDate"), "2011/04/30");
}

// A date outside the open month is asked about once per entry: No stores
// nothing and leaves the focus on the date; Yes posts with that date.
TEST_F(DebtorsEntryFieldsTest, DateOutsideTheOpenMonthIsAskedAboutOnce) {
    const QString question =
        "2011/06/01 is outside the open month, May 2011. It will be billed on May's invoice. "
        "Post it?";
    ChargeOwnerSingle w(db);
    open(w);
    setText(w, "txtdblAmount", "25");
    setText(w, "txtdteDate", "2011/06/01");
    prompts->queueAnswer(PromptAnswer::No);
    click(w, "btnAccept");
    EXPECT_EQ(prompts->texts(), QStringList{question});
    EXPECT_EQ(prompts->records()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&w, "txtdteDate"));
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "");

    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Yes);
    click(w, "btnAccept");
    EXPECT_EQ(prompts->texts(), QStringList{question});
    EXPECT_EQ(countRows(db, "tGLOwnerCharge", "dteDate = '2011/06/01' AND dblAmount = 25"), 1);
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(), "Posted 25.00 to Adams, Ann.");

    // A date in the open month asks nothing.
    prompts->clear();
    setText(w, "txtstrDescription", "Sundries");
    setText(w, "txtdblAmount", "5");
    setText(w, "txtdteDate", "2011/05/31");
    click(w, "btnAccept");
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(countRows(db, "tGLOwnerCharge", "dteDate = '2011/05/31'"), 1);
    EXPECT_EQ(prompts->unscripted(), 0);

    // The horse windows ask the same.
    ChargeHorseSingle horse(db);
    open(horse);
    prompts->clear();
    setText(horse, "txtdblAmount", "5");
    setText(horse, "txtdteDate", "2011/04/30");
    prompts->queueAnswer(PromptAnswer::No);
    click(horse, "btnAccept");
    EXPECT_EQ(prompts->texts(),
              QStringList{"2011/04/30 is outside the open month, May 2011. It will be billed on "
                          "May's invoice. Post it?"});
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
}

TEST_F(DebtorsEntryFieldsTest, DateFarOutsideTheYardsLifeIsAskedAboutOnce) {
    struct Case {
        const char* date;
        bool asked;
        PromptAnswer answer;
        bool posted;
    };
    const Case cases[] = {
        {"1899/12/31", true, PromptAnswer::No, false},
        {"2101/01/01", true, PromptAnswer::No, false},
        {"1850/06/01", true, PromptAnswer::Yes, true},
        {"1900/01/01", false, PromptAnswer::Yes, true},
        {"2100/12/31", false, PromptAnswer::Yes, true},
    };
    int posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        prompts->clear();
        ChargeOwnerSingle w(db);
        open(w);
        setText(w, "txtdblAmount", "10");
        typeAndLeave(w, "txtdteDate", QString::fromLatin1(c.date));
        EXPECT_TRUE(prompts->records().empty());  // leaving the field asks nothing
        if (c.asked) {
            prompts->queueAnswer(c.answer);
        }
        if (c.posted) {
            prompts->queueAnswer(PromptAnswer::Yes);  // outside the open month too
        }
        click(w, "btnAccept");
        QStringList expected;
        if (c.asked) {
            expected << QString("The date %1 lies %2. Is this the date you mean?")
                            .arg(c.date, QString(c.date) < "1900" ? "before 1900" : "after 2100");
        }
        if (c.posted) {
            expected << QString("%1 is outside the open month, May 2011. It will be billed on "
                                "May's invoice. Post it?")
                            .arg(c.date);
            ++posted;
        }
        EXPECT_EQ(prompts->texts(), expected);
        if (c.asked) {
            EXPECT_EQ(prompts->records()[0].title, "Check Date");
        }
        if (!c.posted) {
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&w, "txtdteDate"));
        }
        EXPECT_EQ(countRows(db, "tGLOwnerCharge"), posted);
        EXPECT_EQ(prompts->unscripted(), 0);
    }
    EXPECT_EQ(countRows(db, "tGLOwnerCharge", "dteDate = '1850/06/01'"), 1);

    // The many-horse window asks the same.
    ChargeHorseMany many(db);
    open(many);
    click(many, "btnSelectAll");
    click(many, "btnNext");
    prompts->clear();
    setText(many, "txtdblAmount", "10");
    setText(many, "txtdteDate", "2200/01/01");
    prompts->queueAnswer(PromptAnswer::No);
    click(many, "btnAccept");
    EXPECT_EQ(prompts->texts(),
              QStringList{"The date 2200/01/01 lies after 2100. Is this the date you mean?"});
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);

    // The recurring run dates its charges too: the same question, No runs nothing.
    HorseRecurring recurring(db);
    open(recurring);
    prompts->clear();
    setText(recurring, "txtdteDate", "1800/05/01");
    prompts->queueAnswer(PromptAnswer::No);
    click(recurring, "btnRunProcess");
    EXPECT_EQ(prompts->texts(),
              QStringList{"The date 1800/05/01 lies before 1900. Is this the date you mean?"});
    EXPECT_TRUE(recurring.isVisible());
}

}  // namespace
}  // namespace kelvo::test
