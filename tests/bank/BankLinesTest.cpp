// Bank lines kept, matched to owners and posted as receipts, on both
// databases: re-importing adds and posts nothing, posting keeps every closing
// balance equal to the recalculation, deleting the receipt frees its line.

#include "bank/BankLines.h"
#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "ledger/LedgerFixture.h"
#include "ledger/OpenMonth.h"

namespace kelvo::test {
namespace {

// Each test starts from five owners and two invoices; Smith and Brown owe exactly what their
// invoices total, and the two Jones owners share a surname but not a balance.
class BankLinesTest : public LedgerFixture {
  protected:
    void SetUp() override {
        LedgerFixture::SetUp();
        // The opening buckets sum to the closing balance: Smith's 1,000.00 + 250.00 = 1,250.00
        // equals invoice 1001, which the amount cases and the full payment below rely on.
        smith = owner("Smith", "John", {0, 1000.00, 250.00, 0});
        brown = owner("Brown", "Anne", {99.50, 0, 0, 0});
        vanWyk = owner("Van Wyk", "Piet", {500.00, 0, 0, 0});
        // Jones Dai owes 10.00 and Jones Ann 20.00, so a 10.00 payment from D Jones settles on
        // jones1, while 7.77 fits only the name, which both carry.
        jones1 = owner("Jones", "Dai", {10.00, 0, 0, 0});
        jones2 = owner("Jones", "Ann", {20.00, 0, 0, 0});
        invoice(1001, smith, 1250.00);
        invoice(1002, brown, 99.50);
    }

    // addOwner takes only the balances, so the names are written afterwards by an UPDATE on the
    // returned OwnerIR.
    qint64 owner(const char* surname, const char* first, const AgedBalances& opening) {
        const qint64 id = addOwner(false, opening);
        execSql(db, QStringLiteral("UPDATE tOwner SET strSurname = ?, strFName = ? WHERE OwnerIR = ?"),
                {QString::fromUtf8(surname), QString::fromUtf8(first), id});
        return id;
    }
    // Dated 2011/05/31, before the June lines, with the invoice total stored as its closing
    // balance.
    void invoice(qint64 number, qint64 ownerId, double total) {
        insertRow(db, QStringLiteral("tInvoice"),
                  {{"lngInvoiceNo", number},
                   {"refOwnerID", ownerId},
                   {"dteInvoiceDate", QStringLiteral("2011/05/31")},
                   {"dblClosingBalance", total}});
    }
    // Pads the id to five digits as a reference would print it: id 7 gives 00007.
    static QString account(qint64 id) { return QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')); }
    // Most cases need only payer, reference and cents; account, bank reference and date default to
    // empty, empty and 2011/06/02.
    static StatementLine line(const QString& payer, const QString& reference, qint64 cents,
                              const QString& payerAccount = {}, const QString& bankRef = {},
                              const QString& date = QStringLiteral("2011/06/02")) {
        StatementLine l;
        l.payer = payer;
        l.reference = reference;
        l.amountCents = cents;
        l.payerAccount = payerAccount;
        l.bankReference = bankRef;
        l.date = date;
        return l;
    }
    // Every owner's closing balance against the recalculation from the rows.
    void expectBooksAgree() {
        // Stored balances are read first because RecalcAllOwners rewrites them; both sides are
        // compared in whole cents so a rounding difference in doubles does not fail the check.
        std::vector<std::pair<qint64, qint64>> before;
        Query q(db, QStringLiteral("SELECT OwnerIR, dblClosingBalance FROM tOwner ORDER BY OwnerIR"));
        q.exec();
        while (q.next()) {
            before.emplace_back(q.lng(0), ToCents(q.dbl(1)));
        }
        RecalcAllOwners(db, GetVatRate(db));
        for (const auto& [id, cents] : before) {
            EXPECT_EQ(ToCents(balances(id).closing), cents) << "owner " << id;
        }
    }

    qint64 smith = 0, brown = 0, vanWyk = 0, jones1 = 0, jones2 = 0;
};

TEST_F(BankLinesTest, ProposesOwnersWithReasonAndConfidence) {
    // A confirmed earlier payment: Van Wyk paid from account GB00 X as "Q Payer".
    Statement earlier;
    // Importing and posting this line to Van Wyk gives the matcher a confirmed payer account GB00
    // X and payer name Q Payer.
    earlier.bankAccount = QStringLiteral("ZA1");
    earlier.lines = {line(QStringLiteral("Q Payer"), QStringLiteral("June"), 1000,
                          QStringLiteral("GB00 X"))};
    const ImportResult first = ImportStatement(db, earlier, QStringLiteral("e.xml"));
    ASSERT_EQ(first.lines.size(), 1u);
    ASSERT_TRUE(PostBankLines(db, {{first.lines[0].id, vanWyk}}, QDate(2011, 6, 30)).ok);

    // confident is checked apart from confidence: a remembered name is Medium and confident, while
    // an amount-and-name match is Medium and not confident.
    struct Case {
        QString what;
        StatementLine line;
        qint64 owner;
        QString reason;
        MatchConfidence confidence;
        bool confident;
    };
    // Worked cases: 125000 cents is 1,250.00, Smith's closing balance, and 1000 cents is 10.00,
    // Jones Dai's; 777 cents matches no balance, so D Jones fits both Joneses by name only. gb00x
    // and q  PAYER find Van Wyk despite case and spacing; a bare 1001 is read as the invoice even
    // when A Brown pays; a negative amount is money out whatever its reference says.
    const std::vector<Case> cases = {
        {"invoice number", line("X", "INV 1001", 5000), smith, "Invoice 1001 in the reference",
         MatchConfidence::High, true},
        {"invoice beats the name", line("A Brown", "1001", 5000), smith,
         "Invoice 1001 in the reference", MatchConfidence::High, true},
        {"account number as printed", line("X", "Stable fees " + account(brown), 5000), brown,
         "Account number " + account(brown) + " in the reference", MatchConfidence::High, true},
        {"account number after acc", line("X", QStringLiteral("acc %1").arg(jones1), 5000), jones1,
         QStringLiteral("Account number %1 in the reference").arg(jones1), MatchConfidence::High,
         true},
        {"invoice and account disagree", line("X", "1001 " + account(brown), 5000), 0,
         "Invoice 1001 and account number " + account(brown) + " name different owners",
         MatchConfidence::None, false},
        {"remembered account", line("Someone", "", 5000, "gb00x"), vanWyk,
         "Payer's account known from an earlier payment", MatchConfidence::High, true},
        {"remembered name", line("q  PAYER", "", 5000), vanWyk,
         "Payer's name known from an earlier payment", MatchConfidence::Medium, true},
        {"closing balance and a close name", line("MR J SMITHE", "June", 125000), smith,
         "Amount equals the closing balance; payer's name is close to the surname",
         MatchConfidence::Medium, false},
        {"invoice total and the name", line("Brown A", "thanks", 9950), brown,
         "Amount equals the closing balance; payer's name is close to the surname",
         MatchConfidence::Medium, false},
        {"name alone", line("A. BROWN", "thanks", 1234), brown, "Payer's name only",
         MatchConfidence::Low, false},
        {"two surnames share the amount's name", line("D Jones", "", 1000), jones1,
         "Amount equals the closing balance; payer's name is close to the surname",
         MatchConfidence::Medium, false},
        {"name of two owners", line("D Jones", "", 777), 0, "The name fits 2 owners",
         MatchConfidence::None, false},
        {"nothing fits", line("Nobody", "rent", 5000), 0, "No match", MatchConfidence::None,
         false},
        {"a number that is nobody's", line("Nobody", "99999 2011", 5000), 0, "No match",
         MatchConfidence::None, false},
        {"money out", line("Bank", "INV 1001", -4000), 0, "Money out", MatchConfidence::None,
         false},
    };
    // Built after the earlier posting so that the remembered account and name are in place for
    // every case.
    const PaymentMatcher matcher(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const MatchProposal p = matcher.match(c.line);
        EXPECT_EQ(p.ownerId, c.owner);
        EXPECT_EQ(p.reason, c.reason);
        EXPECT_EQ(p.confidence, c.confidence);
        EXPECT_EQ(p.confident, c.confident);
    }
}

// Shared by the tests below; each fills in its own lines.
Statement juneStatement() {
    Statement st;
    st.format = QStringLiteral("CAMT.053");
    st.bankAccount = QStringLiteral("ZA12 3456");
    return st;
}

TEST_F(BankLinesTest, ReimportAddsNothingAndPostingKeepsTheBooks) {
    Statement st = juneStatement();
    // Both identical fee lines are kept: 3 proposed (Smith by invoice, Brown twice by account
    // number), the Nobody line unmatched and the bank charge ignored make up the 5 of the message.
    st.lines = {
        line("J Smith", "INV 1001", 125000, "GB01", "B-1", "2011/06/01"),
        line("X", "Fees " + account(brown), 5000, "", "", "2011/06/02"),
        line("X", "Fees " + account(brown), 5000, "", "", "2011/06/02"),  // the same twice
        line("Nobody", "rent", 700, "", "B-3", "2011/05/20"),
        line("Bank", "charges", -4000, "", "B-4", "2011/06/03"),
    };
    const ImportResult first = ImportStatement(db, st, QStringLiteral("june.xml"));
    EXPECT_EQ(first.message,
              QStringLiteral("5 lines were imported: 3 with a proposed owner, 1 unmatched, 1 "
                             "ignored (money out)."));
    ASSERT_EQ(first.lines.size(), 5u);
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine")), 5);
    // The money-out line is stored too, with status Ignored, and is later left out of the open
    // lines.
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine"), QStringLiteral("strStatus = 'Ignored'")), 1);

    // A dry run and a second import add nothing and say when the lines came.
    const QString today = DateText(Today());
    // The fourth argument asks for a dry run; the expected date is today's because the lines were
    // imported earlier in this same test.
    EXPECT_EQ(ImportStatement(db, st, QStringLiteral("june.xml"), true).message,
              QStringLiteral("No new lines would be imported. 5 lines were already imported on %1.")
                  .arg(today));
    st.lines.push_back(line("A Brown", "thanks", 1234, "", "B-6", "2011/06/05"));
    // A different file name with one added line still imports only that line, so repeats are
    // recognised even under another file name.
    const ImportResult overlap = ImportStatement(db, st, QStringLiteral("june2.xml"));
    EXPECT_EQ(overlap.message,
              QStringLiteral("1 line was imported: 1 with a proposed owner, 0 unmatched, 0 ignored "
                             "(money out). 5 lines were already imported on %1.")
                  .arg(today));
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine")), 6);

    // Post the proposed lines; the line of May falls back to the given date.
    std::vector<PostLine> accept;
    for (const BankLine& b : OpenBankLines(db)) {
        // Only the Nobody line lacks a proposal; it is given to Van Wyk so that every open line is
        // posted.
        accept.push_back({b.id, b.proposal.ownerId ? b.proposal.ownerId : vanWyk});
    }
    // Six lines are stored; less the ignored one, five are open.
    ASSERT_EQ(accept.size(), 5u);
    const QDate fallback = DefaultWorkDate(OpenMonth(db));
    const BankPostResult posted = PostBankLines(db, accept, fallback);
    ASSERT_TRUE(posted.ok) << posted.message.toStdString();
    // 125000 + 5000 + 5000 + 700 + 1234 cents = 136934, shown as 1,369.34.
    EXPECT_EQ(posted.message, QStringLiteral("5 receipts were posted, 1,369.34 in all."));
    EXPECT_NEAR(balances(smith).closing, 0.0, 0.001);
    EXPECT_NEAR(balances(smith).buckets.thirty, 0.0, 0.001);  // oldest debt first
    // Brown paid two 50.00 fee lines and 12.34 against 99.50 owed, ending in credit at -12.84.
    EXPECT_NEAR(balances(brown).closing, 99.50 - 100.00 - 12.34, 0.001);
    expectBooksAgree();
    {
        // Smith's receipt takes the line's date and adds the line's reference to its description.
        Query q(db, QStringLiteral("SELECT strDescription, dblAmount, dteDate, strBalance FROM "
                                   "tGLOwnerCredit WHERE refOwnerID = ?"),
                {smith});
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.str(0), QStringLiteral("Payment - Thank You INV 1001"));
        EXPECT_DOUBLE_EQ(q.dbl(1), 1250.00);
        EXPECT_EQ(q.str(2), QStringLiteral("2011/06/01"));
        EXPECT_EQ(q.str(3), QStringLiteral("S"));
    }
    // Van Wyk's only receipt comes from the Nobody line of 2011/05/20.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT dteDate FROM tGLOwnerCredit WHERE refOwnerID = ?"),
                     {vanWyk})
                  .toString(),
              DateText(fallback));
    // Each posted line keeps the id of its receipt, which the deletion below follows.
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine"),
                        QStringLiteral("strStatus = 'Posted' AND refReceiptID IS NOT NULL")),
              5);

    // The same statement again posts nothing.
    const int receipts = countRows(db, QStringLiteral("tGLOwnerCredit"));
    // Every line is already known, so nothing new is listed or left open and no receipt is added.
    const ImportResult again = ImportStatement(db, st, QStringLiteral("june.xml"));
    EXPECT_TRUE(again.lines.empty());
    EXPECT_TRUE(OpenBankLines(db).empty());
    EXPECT_EQ(countRows(db, QStringLiteral("tGLOwnerCredit")), receipts);
    // A posted line cannot be posted twice: nothing is written.
    const BankPostResult twice = PostBankLines(db, {{accept[0].lineId, smith}}, fallback);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(countRows(db, QStringLiteral("tGLOwnerCredit")), receipts);

    // Deleting a receipt from the current invoice frees its line.
    const qint64 receipt =
        scalar(db, QStringLiteral("SELECT refReceiptID FROM tBankLine WHERE strBankRef = 'B-1'"))
            .toLongLong();
    // The receipt deleted is the B-1 line's, read from that line's stored receipt id.
    ASSERT_TRUE(DeleteOwnerCreditRow(db, receipt));
    const std::vector<BankLine> open = OpenBankLines(db);
    // Only the B-1 line reopens, and Smith is proposed again from its invoice reference.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].line.bankReference, QStringLiteral("B-1"));
    EXPECT_EQ(open[0].proposal.ownerId, smith);
    // Deleting the receipt must leave stored and recalculated balances equal, as posting did.
    expectBooksAgree();
}

// No owner has id 999999, so the second line fails, and the first, though valid, must not be
// posted either.
TEST_F(BankLinesTest, AFailedPostingWritesNothing) {
    Statement st = juneStatement();
    st.lines = {line("J Smith", "INV 1001", 1000, "", "B-1"), line("X", "y", 2000, "", "B-2")};
    const ImportResult r = ImportStatement(db, st, QStringLiteral("s.xml"));
    ASSERT_EQ(r.lines.size(), 2u);
    const BankPostResult bad =
        PostBankLines(db, {{r.lines[0].id, smith}, {r.lines[1].id, 999999}}, QDate(2011, 6, 30));
    EXPECT_FALSE(bad.ok);
    // The message names the failing line by its default date, its payer and its 2000 cents shown
    // as 20.00.
    EXPECT_EQ(bad.message,
              QStringLiteral("Nothing was posted: the line of 2011/06/02 from X (20.00) has no owner."));
    EXPECT_EQ(countRows(db, QStringLiteral("tGLOwnerCredit")), 0);
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine"), QStringLiteral("strStatus = 'Open'")), 2);
    // Smith still owes the full 1,250.00, so the first line's 10.00 was not written.
    EXPECT_NEAR(balances(smith).closing, 1250.00, 0.001);
}

TEST_F(BankLinesTest, CsvMappingIsKeptPerBankAccount) {
    // Nothing is stored under Cheque before the first save.
    EXPECT_FALSE(LoadCsvMapping(db, QStringLiteral("Cheque")).has_value());
    CsvMapping m;
    m.name = QStringLiteral("Cheque");
    m.delimiter = QLatin1Char(';');
    m.decimal = QLatin1Char(',');
    m.dateColumn = 1;
    m.creditColumn = 2;
    m.debitColumn = 3;
    SaveCsvMapping(db, m);
    m.payerColumn = 4;
    // Saving the same name again replaces the mapping: one row remains, and it loads with
    // payerColumn 4.
    SaveCsvMapping(db, m);
    const std::optional<CsvMapping> back = LoadCsvMapping(db, QStringLiteral("Cheque"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toText(), m.toText());
    EXPECT_EQ(countRows(db, QStringLiteral("tBankCsvMapping")), 1);
}

}  // namespace
}  // namespace kelvo::test
