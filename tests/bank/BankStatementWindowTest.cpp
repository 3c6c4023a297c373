// The "Bank Statement" window walked with the keyboard: Enter accepts and
// moves on, Space toggles, Delete ignores, the owner picker finds an owner
// as one types, "Post Receipts" posts the accepted lines.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "bank/ui/BankStatement.h"
#include "common/Money.h"
#include "ledger/LedgerFixture.h"

namespace kelvo::test {
namespace {

// Each test starts with Smith owing 1,250.00 against invoice 1001, Brown owing 80.00 and Jones
// owing nothing, plus three imported lines for the window to show.
class BankStatementWindow : public LedgerFixture {
  protected:
    void SetUp() override {
        LedgerFixture::SetUp();
        smith = named("Smith", {1250.00, 0, 0, 0});
        brown = named("Brown", {80.00, 0, 0, 0});
        named("Jones", {0, 0, 0, 0});
        // Invoice 1001 lets the first line's INV 1001 reference propose Smith with High
        // confidence.
        insertRow(db, QStringLiteral("tInvoice"),
                  {{"lngInvoiceNo", 1001},
                   {"refOwnerID", smith},
                   {"dteInvoiceDate", QStringLiteral("2011/05/31")},
                   {"dblClosingBalance", 1250.00}});
        Statement st;
        st.bankAccount = QStringLiteral("ZA1");
        st.lines = {line("2011/06/01", "J Smith", "INV 1001", 125000, "B-1"),
                    line("2011/06/02", "Unknown Person", "stable", 3000, "B-2"),
                    line("2011/06/03", "Someone", "gift", 700, "B-3")};
        // The import result is not checked here; the test counts the window's three rows itself.
        ImportStatement(db, st, QStringLiteral("june.xml"));
    }
    // Only the surname is set; the grid's owner column shows it after the padded id.
    qint64 named(const char* surname, const AgedBalances& opening) {
        const qint64 id = addOwner(false, opening);
        execSql(db, QStringLiteral("UPDATE tOwner SET strSurname = ? WHERE OwnerIR = ?"),
                {QString::fromUtf8(surname), id});
        return id;
    }
    static StatementLine line(const char* date, const char* payer, const char* ref, qint64 cents,
                              const char* bankRef) {
        StatementLine l;
        l.date = QString::fromUtf8(date);
        l.payer = QString::fromUtf8(payer);
        l.reference = QString::fromUtf8(ref);
        l.amountCents = cents;
        l.bankReference = QString::fromUtf8(bankRef);
        return l;
    }
    qint64 smith = 0, brown = 0;
};

TEST_F(BankStatementWindow, WalkedWithTheKeyboard) {
    BankStatement w(db);
    w.show();
    // Makes the window active so that key clicks reach the focused grid.
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Bank Statement"));
    auto* grid = child<QTableWidget>(&w, "grdLines");
    auto* totals = child<QLabel>(&w, "lblTotals");
    auto* owner = child<QComboBox>(&w, "cboOwner");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(grid->hasFocus());
    // The owner cell joins the five-digit padded id, two spaces and the surname.
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("%1  Smith").arg(smith, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("Invoice 1001 in the reference (High)"));
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("No match"));
    // The Unknown Person and Someone lines are unmatched: 3000 + 700 cents = 37.00.
    EXPECT_EQ(totals->text(),
              QStringLiteral("Accepted: 0 (0.00)    Unmatched: 2 (37.00)    Ignored: 0 (0.00)"));

    // Enter accepts the proposed line and moves on.
    QTest::keyClick(grid, Qt::Key_Return);
    // Yes in column 6 marks the line accepted, and the current row moves on to row 1.
    EXPECT_EQ(grid->item(0, 6)->text(), QStringLiteral("Yes"));
    EXPECT_EQ(grid->currentRow(), 1);
    // Enter on a line without an owner says so and accepts nothing.
    QTest::keyClick(grid, Qt::Key_Return);
    // prompts collects the window's messages; exactly one is expected.
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_EQ(prompts->records()[0].text,
              QStringLiteral("Choose the owner of this payment before accepting it."));
    EXPECT_EQ(grid->item(1, 6)->text(), QStringLiteral("No"));
    // Type part of the name in the picker, Enter: the owner is set and the
    // list has the focus again; Space accepts.
    owner->lineEdit()->clear();
    QTest::keyClicks(owner->lineEdit(), QStringLiteral("Brown"));
    // Enter in the picker sets Brown on the current line and marks its reason Chosen.
    QTest::keyClick(owner, Qt::Key_Return);
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("%1  Brown").arg(brown, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("Chosen"));
    // Focus is set explicitly before Space is sent.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->item(1, 6)->text(), QStringLiteral("Yes"));
    // Delete sets the last line aside.
    grid->setCurrentCell(2, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->item(2, 6)->text(), QStringLiteral("Ignored"));
    // Accepted is Smith's 1,250.00 plus Brown's 30.00 = 1,280.00; the ignored line is the 7.00
    // gift.
    EXPECT_EQ(totals->text(),
              QStringLiteral("Accepted: 2 (1,280.00)    Unmatched: 0 (0.00)    Ignored: 1 (7.00)"));

    // Earlier messages are cleared so that only the posting report is counted.
    prompts->clear();
    QTest::mouseClick(child<QPushButton>(&w, "cmdPost"), Qt::LeftButton);
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_EQ(prompts->records()[0].text,
              QStringLiteral("2 receipts were posted, 1,280.00 in all. 1 line was set aside as "
                             "ignored."));
    // Posted and ignored lines both leave the grid, so it empties.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_NEAR(balances(smith).closing, 0.0, 0.001);
    // Brown's 80.00 less the accepted 30.00 line leaves 50.00.
    EXPECT_NEAR(balances(brown).closing, 50.00, 0.001);
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine"), QStringLiteral("strStatus = 'Posted'")), 2);
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine"), QStringLiteral("strStatus = 'Ignored'")), 1);
    // Balances after posting are kept and compared in cents with a full recalculation.
    const double s = balances(smith).closing, b = balances(brown).closing;
    RecalcAllOwners(db, GetVatRate(db));
    EXPECT_EQ(ToCents(balances(smith).closing), ToCents(s));
    EXPECT_EQ(ToCents(balances(brown).closing), ToCents(b));
}

TEST_F(BankStatementWindow, ABadFileIsRefusedAndNothingStored) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"b\">]>\n<Document/>");
    f.close();
    BankStatement w(db);
    // Counted before the import so the check does not depend on the three lines SetUp stored.
    const int before = countRows(db, QStringLiteral("tBankLine"));
    EXPECT_FALSE(w.importFile(path));
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_EQ(prompts->records()[0].text,
              QStringLiteral("bad.xml, line 2: the file declares a document type or entities, "
                             "which a bank statement never holds. Nothing was stored."));
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine")), before);
}

}  // namespace
}  // namespace kelvo::test
