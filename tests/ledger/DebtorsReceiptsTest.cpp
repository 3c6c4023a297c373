// Owner receipts: the receipts account, the buckets and the refusals.

#include <QRadioButton>

#include "ledger/Receipts.h"
#include "ledger/ui/ReceiptsOwner.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

using DebtorsReceiptsTest = DebtorsTest;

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
        const qint64 o = addOwner({c.code, "", false, /*current=*/300, /*thirty=*/400});
        prompts->clear();
        ReceiptsOwner w(db);
        open(w);
        EXPECT_EQ(w.windowTitle(), "Owner Receipts");
        choose(w, "cmbOwner", o);
        EXPECT_EQ(text(w, "txtstrDescription"), "Payment - Thank You");
        EXPECT_EQ(text(w, "txtdblThirty"), "400.00");
        child<QRadioButton>(&w, c.option)->setChecked(true);
        typeAndLeave(w, "txtdblAmount", "500");
        EXPECT_EQ(text(w, "txtdblAmount"), "500.00");
        click(w, "btnAccept");
        EXPECT_EQ(prompts->texts(), QStringList{"Receipt successfully saved!"}) << c.code;
        EXPECT_EQ(balances(o), c.after) << c.code;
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
        EXPECT_TRUE(child<QRadioButton>(&w, "optCurrent")->isChecked()) << c.code;
        EXPECT_EQ(text(w, "txtdblCurrent"), c.code == QString("C") ? "-200.00" : "200.00");
    }
}

TEST_F(DebtorsReceiptsTest, AccountIsTheThirdItemInKeyOrder) {
    EXPECT_EQ(ReceiptsAccount(db), 3);
    execSql(db, "UPDATE tGL SET refGLAccountNameID = 7 WHERE GLIR = 3");
    addItem({"Another", 1, false, false, false, true, 9});
    EXPECT_EQ(ReceiptsAccount(db), 7);
    execSql(db, "DELETE FROM tGL WHERE GLIR = 2");  // the fourth item moves up to third
    EXPECT_EQ(ReceiptsAccount(db), 9);
}

TEST_F(DebtorsReceiptsTest, WithoutAReceiptsAccountNothingIsStored) {
    const qint64 o = addOwner({"Adams", "", false, 300});
    execSql(db, "DELETE FROM tGL WHERE GLIR = 3");  // two items left
    ReceiptsOwner w(db);
    open(w);
    choose(w, "cmbOwner", o);
    setText(w, "txtdblAmount", "100");
    click(w, "btnAcceptClose");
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
