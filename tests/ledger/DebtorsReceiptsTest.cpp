// Owner receipts: the receipts account, the buckets and the refusals.

#include <QLabel>
#include <QRadioButton>

#include "ledger/Receipts.h"
#include "ledger/ui/CreditOwnerSingle.h"
#include "ledger/ui/ReceiptsOwner.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

using DebtorsReceiptsTest = DebtorsTest;

// Worked numbers with current 300 and thirty 400. For C, 500 off current leaves -200 and closing
// 200. For T, 500 empties thirty and the other 100 comes off current, leaving 200. Closing is 700
// - 500 = 200 both times.
TEST_F(DebtorsReceiptsTest, ReceiptComesOffFromTheChosenBucket) {
    struct Case {
        const char* option;
        const char* code;
        std::vector<double> after;  // ninety, sixty, thirty, current, closing
    };
    const Case cases[] = {
        {"optCurrent", "C", {0, 0, 400, -200, 200}},
        {"optThirty", "T", {0, 0, 0, 200, 200}},
    };
    for (const Case& c : cases) {
        // The owner's surname is the case code, so the status label and the row check can use it.
        const qint64 o = addOwner({c.code, "", false, /*current=*/300, /*thirty=*/400});
        prompts->clear();
        ReceiptsOwner w(db);
        open(w);
        EXPECT_EQ(w.windowTitle(), "Owner Receipts");
        choose(w, "cmbOwner", o);
        EXPECT_EQ(text(w, "txtstrDescription"), "Payment - Thank You");
        EXPECT_EQ(text(w, "txtdblThirty"), "400.00");
        child<QRadioButton>(&w, c.option)->setChecked(true);
        // Unlike the owner charge window, the receipt window formats the amount as "500.00" when
        // the field is left.
        typeAndLeave(w, "txtdblAmount", "500");
        EXPECT_EQ(text(w, "txtdblAmount"), "500.00");
        click(w, "btnAccept");
        EXPECT_TRUE(prompts->records().empty()) << c.code;
        EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(),
                  QString("Posted a receipt of 500.00 from %1.").arg(c.code));
        // After Accept the amount clears and the description goes back to its default.
        EXPECT_EQ(text(w, "txtdblAmount"), "");
        EXPECT_EQ(text(w, "txtstrDescription"), "Payment - Thank You");
        EXPECT_EQ(balances(o), c.after) << c.code;
        // The receipt is stored as an owner credit against account 3, with the window's default
        // date of 2011/05/15.
        EXPECT_EQ(
            countRows(db, "tGLOwnerCredit",
                      QString("refOwnerID = %1 AND refGLAccountNameID = 3 AND dblAmount = 500 "
                              "AND strBalance = '%2' AND bVATCharge = 0 AND bDiscountable = 0 "
                              "AND bMonthly = 0 AND dteDate = '2011/05/15' "
                              "AND strDescription = 'Payment - Thank You'")
                          .arg(o)
                          .arg(c.code)),
            1)
            << c.code;
        // The choice moves on to the oldest debt left.
        EXPECT_TRUE(child<QRadioButton>(&w, c.code == QString("C") ? "optThirty" : "optCurrent")
                        ->isChecked())
            << c.code;
        EXPECT_EQ(text(w, "txtdblCurrent"), c.code == QString("C") ? "-200.00" : "200.00");
    }
}

// The bucket choice starts on the oldest bucket holding a debt, chosen again
// for each owner; the user may still choose another.
TEST_F(DebtorsReceiptsTest, ChoiceStartsOnTheOldestDebt) {
    // A bucket counts as a debt only when it holds more than a half cent. So sixty 0.004, a
    // negative ninety, a credit and all-zero owners all start on Current.
    struct Case {
        const char* name;
        double current, thirty, sixty, ninety;
        const char* option;
    };
    const Case cases[] = {
        {"Ninety", 400, 300, 200, 100, "optNinety"},
        {"Sixty", 400, 300, 200, 0, "optSixty"},
        {"Thirty", 0, 1945.16, 0, 0, "optThirty"},
        {"Current", 50, 0, 0, 0, "optCurrent"},
        {"Credit", -20, 0, 0, 0, "optCurrent"},
        {"HalfCent", 10, 0, 0.004, 0, "optCurrent"},
        {"OldCredit", 100, 0, 0, -40, "optCurrent"},
        {"Nothing", 0, 0, 0, 0, "optCurrent"},
    };
    std::vector<qint64> keys;
    for (const Case& c : cases) {
        keys.push_back(addOwner({c.name, "", false, c.current, c.thirty, c.sixty, c.ninety}));
    }
    ReceiptsOwner w(db);
    open(w);
    // One window is reused, so the starting choice has to be worked out again for each owner
    // chosen.
    for (size_t i = 0; i < keys.size(); ++i) {
        choose(w, "cmbOwner", keys[i]);
        EXPECT_TRUE(child<QRadioButton>(&w, cases[i].option)->isChecked()) << cases[i].name;
    }
    // Owner credits keep their start on Current.
    addItem({"Discount", 0, false, false, false, /*ownerCharge=*/true});
    // The first owner has ninety 100, and the credit window still starts on Current.
    CreditOwnerSingle credit(db);
    open(credit);
    choose(credit, "cmbOwner", keys[0]);
    EXPECT_TRUE(child<QRadioButton>(&credit, "optCurrent")->isChecked());
}

// 250 against ninety 100, sixty 200, thirty 300 and current 400 leaves
// 0/50/300/400; more than the whole debt leaves current in credit.
TEST_F(DebtorsReceiptsTest, ReceiptSettlesTheOldestDebtFirst) {
    struct Case {
        const char* name;
        const char* amount;
        std::vector<double> after;  // ninety, sixty, thirty, current, closing
    };
    const Case cases[] = {
        {"Part", "250", {0, 50, 300, 400, 750}},
        {"All", "1,000", {0, 0, 0, 0, 0}},
        {"More", "1,100", {0, 0, 0, -100, -100}},
    };
    // No bucket is chosen here, so the choice starts on Ninety and every row is stored with 'N'.
    // "All" is exactly 1,000 and clears every bucket; "More" at 1,100 leaves current at -100.
    for (const Case& c : cases) {
        const qint64 o = addOwner({c.name, "", false, 400, 300, 200, 100});
        ReceiptsOwner w(db);
        open(w);
        choose(w, "cmbOwner", o);
        setText(w, "txtdblAmount", c.amount);
        click(w, "btnAccept");
        EXPECT_EQ(balances(o), c.after) << c.name;
        EXPECT_EQ(countRows(db, "tGLOwnerCredit",
                            QString("refOwnerID = %1 AND strBalance = 'N'").arg(o)),
                  1)
            << c.name;
    }
    // The thirty-day balance seen in an office: the receipt pays it, not current.
    const qint64 o = addOwner({"Office", "", false, 0, 1945.16});
    ReceiptsOwner w(db);
    open(w);
    choose(w, "cmbOwner", o);
    setText(w, "txtdblAmount", "500");
    click(w, "btnAccept");
    EXPECT_EQ(owner(o, "dblCurrent"), 0);
    EXPECT_NEAR(owner(o, "dblThirty"), 1445.16, 1e-9);
    EXPECT_NEAR(owner(o, "dblClosingBalance"), 1445.16, 1e-9);
}

TEST_F(DebtorsReceiptsTest, AccountIsTheThirdItemInKeyOrder) {
    // The seeded defaults put account 3 on the third item.
    EXPECT_EQ(ReceiptsAccount(db), 3);
    execSql(db, "UPDATE tGL SET refGLAccountNameID = 7 WHERE GLIR = 3");
    addItem({"Another", 1, false, false, false, true, 9});
    EXPECT_EQ(ReceiptsAccount(db), 7);
    // After the delete, the item added with account 9 becomes third in key order, so the account
    // follows it.
    execSql(db, "DELETE FROM tGL WHERE GLIR = 2");  // the fourth item moves up to third
    EXPECT_EQ(ReceiptsAccount(db), 9);
}

TEST_F(DebtorsReceiptsTest, WithoutAReceiptsAccountNothingIsStored) {
    const qint64 o = addOwner({"Adams", "", false, 300});
    // With only two items there is no third, so no receipts account exists.
    execSql(db, "DELETE FROM tGL WHERE GLIR = 3");  // two items left
    ReceiptsOwner w(db);
    open(w);
    choose(w, "cmbOwner", o);
    setText(w, "txtdblAmount", "100");
    click(w, "btnAcceptClose");
    // The receipt is refused with the no-account prompt, the window stays open, and the balances
    // stay at 300.
    EXPECT_EQ(prompts->texts(), QStringList{NoReceiptsAccountMessage()});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(countRows(db, "tGLOwnerCredit"), 0);
    EXPECT_EQ(balances(o), (std::vector<double>{0, 0, 0, 300, 300}));
}

TEST_F(DebtorsReceiptsTest, DescriptionMayBeReplacedButNotBlank) {
    const qint64 o = addOwner({"Adams", "", false, 300});
    ReceiptsOwner w(db);
    open(w);
    choose(w, "cmbOwner", o);
    setText(w, "txtdblAmount", "100");
    // A description of only spaces is refused, while any other text replaces the default and is
    // stored. The second Accept posts 100, leaving 300 - 100 = 200.
    setText(w, "txtstrDescription", "  ");
    click(w, "btnAcceptClose");
    EXPECT_EQ(prompts->texts(), QStringList{"Receipt Description must be entered."});
    setText(w, "txtstrDescription", "Cheque 1234");
    click(w, "btnAcceptClose");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(countRows(db, "tGLOwnerCredit", "strDescription = 'Cheque 1234'"), 1);
    EXPECT_EQ(owner(o, "dblCurrent"), 200);
}

}  // namespace
}  // namespace kelvo::test
