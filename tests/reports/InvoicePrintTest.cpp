// Owners' invoices printed from the current build and read back from the PDF:
// every line, the VAT, the totals and the ageing, totals that add up as
// printed, and the stationery variant without the company heading.

#include <QRegularExpression>

#include "ReportTestSupport.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"
#include "reports/InvoiceStatements.h"

namespace kelvo::test {
namespace {

// Seeds one VAT-charged owner with opening ageing and several postings, then prints that owner's
// invoice and reads the text back. The postings are half of one horse with a VAT-able livery
// charge, a quarter of another with a non-VAT farrier charge, a VAT-able owner charge and a
// receipt. raise() must run after every posting a test adds, because it rebuilds the invoice
// scratch as of 2011/05/31 just before rendering. The tests check the printed lines and totals
// against hand-worked figures, the address block's place on both layouts and whole-cent share
// rounding. They also cover an owner with only a balance, seven-figure amounts and each other
// invoice layout reading its own statement.
class InvoicePrint : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        seedDefaults();
        // The 15 % rate drives every VAT figure below: 15 % of the 500 livery share is 75, of the
        // 200 vet fees 30, and of the 700 VAT-able in all 105.
        execSql(db, QStringLiteral("UPDATE tSystem SET dblVAT = 15, strInvoiceMessage = ?"),
                {QStringLiteral("Thank you for your support this season.")});
        const qint64 company = addCompany(QStringLiteral("Highveld Racing Stables"));
        execSql(db,
                QStringLiteral("UPDATE tCompany SET strPostAddress1 = 'PO Box 12', "
                               "strPostAddress2 = 'Summerveld', strPhone1 = '031 555 0100', "
                               "strVATNo = '4123456789', strEmail = 'accounts@highveld.example' "
                               "WHERE CompanyIR = ?"),
                {company});
        owner = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"), QStringLiteral("Patrick"),
                         QStringLiteral("Dr"));
        execSql(db,
                QStringLiteral("UPDATE tOwner SET bChargeVAT = 1, strPostAddress1 = '12 Oak Lane', "
                               "strPostAddress3 = 'Durban 4001', strVATNo = '4999' "
                               "WHERE OwnerIR = ?"),
                {owner});
        // Ages and previous buckets are set together so that the opening balance of 170 equals 100
        // + 50 + 20; the receipt of 150 then leaves 20 in the aged columns, as the expected ageing
        // line shows.
        setAges(owner, 0, 100, 50, 20);
        execSql(db,
                QStringLiteral("UPDATE tOwner SET dblPrevThirty = 100, dblPrevSixty = 50, "
                               "dblPrevNinety = 20, dblOpeningBalance = 170 WHERE OwnerIR = ?"),
                {owner});
        bay = addHorse(QStringLiteral("Bay Lady"), true);
        // The name holds a double quote, a percent sign and an underscore; the invoice must print
        // them unchanged apart from upper case.
        grey = addHorse(QStringLiteral("Grey \"Dawn\" 100%_"), true);
        // Owner shares: 50 % of Bay Lady's 1000 livery prints as 500, and 25 % of Grey's 400
        // farrier charge as 100.
        partner(bay, 50);
        partner(grey, 25);
        horseCharge(bay, QStringLiteral("Livery May"), 1000, true);
        horseCharge(grey, QStringLiteral("Farrier"), 400, false);
        // An owner-level charge is billed in full rather than by share: 200 plus 30 VAT gives the
        // 230 line.
        ownerCharge(QStringLiteral("Vet fees"), 200, true);
        OwnerEntry receipt;
        receipt.ownerId = owner;
        // 3 is the id that the ledger report fixture names kReceipts.
        receipt.accountNameId = 3;
        receipt.description = QStringLiteral("Payment - Thank You");
        receipt.amount = 150;
        receipt.date = QStringLiteral("2011/05/20");
        receipt.bucket = Bucket::Ninety;
        // The closing balance the owner record must agree with is 170 opening + 905 invoiced - 150
        // received = 925.
        PostOwnerCredit(db, receipt);
    }

    // Adds a charged partnership row between the fixture's owner and a horse at the given
    // percentage, so owner must already be set.
    void partner(qint64 horse, double pct) {
        insertRow(
            db, QStringLiteral("tHorseOwner"),
            {{"refHorseID", horse}, {"refOwnerID", owner}, {"dblPercentage", pct}, {"bCharge", 1}});
    }
    // Posts a horse-level charge dated 2011/05/10 on account name 4; the owner is billed only
    // their partnership percentage of it.
    void horseCharge(qint64 horse, const QString& description, double amount, bool vat) {
        HorseEntry e;
        e.horseId = horse;
        e.accountNameId = 4;
        e.description = description;
        e.amount = amount;
        e.date = QStringLiteral("2011/05/10");
        e.vat = vat;
        PostHorseCharge(db, e);
    }
    // Posts an owner-level charge dated 2011/05/12 for the fixture's owner, billed at the full
    // amount.
    void ownerCharge(const QString& description, double amount, bool vat) {
        OwnerEntry e;
        e.ownerId = owner;
        e.accountNameId = 4;
        e.description = description;
        e.amount = amount;
        e.date = QStringLiteral("2011/05/12");
        e.vat = vat;
        PostOwnerCharge(db, e);
    }
    // Rebuilds the scratch for the fixture's owner alone as of 2011/05/31, so that postings made
    // after SetUp are included. It then renders the named layout with the system invoice message
    // as its one parameter; when doc is given, it receives the laid-out pages.
    QString raise(const QString& definition, ReportDocument* doc = nullptr) {
        BuildInvoiceScratch(db, {owner}, QStringLiteral("2011/05/31"));
        return render(definition, CurrentInvoiceStatement(), {GetInvoiceMessage(db)}, doc);
    }

    qint64 owner = 0, bay = 0, grey = 0;
};

TEST_F(InvoicePrint, InvoiceShowsEveryLineVatTotalsAndAgeing) {
    // Totals line: 500 + 200 = 700 VAT-able, 105 VAT and 100 non-VAT, 905 in all; the ageing line
    // adds the 20 left after the receipt to give 925.
    const QString t = Simplified(raise(QStringLiteral("crInvoice")));
    for (const char* expected :
         {"Highveld Racing Stables", "PO Box 12 Summerveld", "VAT No: 4123456789",
          "TAX INVOICE / STATEMENT", "Dr P O'Brien", "12 Oak Lane", "Durban 4001",
          "Your VAT No: 4999", "Invoice Date: 31 May 2011",
          "Thank you for your support this season.", "Opening balance 170.00",
          "2011/05/12 Vet fees * 200.00", "2011/05/31 VAT 30.00 230.00",
          "2011/05/20 Payment - Thank You -150.00", "2011/05/10 50% BAY LADY Livery May * 500.00",
          "50% BAY LADY VAT on items marked * 75.00", "Total for BAY LADY 50% 575.00",
          "25% GREY \"DAWN\" 100%_ Farrier 100.00", "Total for GREY \"DAWN\" 100%_ 25% 100.00",
          // VAT-able excl., VAT, non-VAT, total; ageing and closing balance
          "700.00 105.00 100.00 905.00", "905.00 20.00 0.00 0.00 925.00", "Page 1 of 1",
          "Invoice No: 1", "Account: 00001"}) {
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.toStdString();
    }
    // The owner's balances agree with the invoice.
    OwnerBalances b;
    // ASSERT ends the test when the balances cannot be read, so the closing check only runs on
    // balances that were read.
    ASSERT_TRUE(ReadOwnerBalances(db, owner, &b));
    EXPECT_NEAR(b.closing, 925, 1e-9);
}

TEST_F(InvoicePrint, StationeryVariantLeavesOutOnlyTheCompanyHeading) {
    ReportDocument withHeading;
    ReportDocument without;
    // Both renders use the same postings, so any difference between the two documents comes from
    // the layout alone.
    const QString a = Simplified(raise(QStringLiteral("crInvoice"), &withHeading));
    const QString b = Simplified(raise(QStringLiteral("crNoHeadingInvoice"), &without));
    EXPECT_TRUE(a.contains(QStringLiteral("Highveld Racing Stables")));
    EXPECT_FALSE(b.contains(QStringLiteral("Highveld Racing Stables")));
    // The company VAT number belongs to the heading, so it must vanish with it.
    EXPECT_FALSE(b.contains(QStringLiteral("4123456789")));
    EXPECT_TRUE(b.contains(QStringLiteral("Dr P O'Brien")));
    // The address block sits at the same place on both, for the window envelope.
    auto top = [](const ReportDocument& d, const QString& text) {
        // Returns the top of the first text item on page one whose whole text equals the string,
        // or -1 when none does.
        for (const ReportPrimitive& p : d.pages.at(0).items) {
            if (p.kind == ReportPrimitive::Kind::Text && p.text == text) {
                return p.rect.top();
            }
        }
        return -1.0;
    };
    // A positive top proves the name was found, so the equality checks below cannot pass on two -1
    // results.
    EXPECT_GT(top(withHeading, QStringLiteral("Dr P O'Brien")), 0);
    EXPECT_DOUBLE_EQ(top(withHeading, QStringLiteral("Dr P O'Brien")),
                     top(without, QStringLiteral("Dr P O'Brien")));
    EXPECT_DOUBLE_EQ(top(withHeading, QStringLiteral("Opening balance")),
                     top(without, QStringLiteral("Opening balance")));
    // No empty gap where the second address line is missing.
    const double name = top(withHeading, QStringLiteral("Dr P O'Brien"));
    const double line1 = top(withHeading, QStringLiteral("12 Oak Lane"));
    const double line3 = top(withHeading, QStringLiteral("Durban 4001"));
    EXPECT_NEAR(line3 - line1, line1 - name, 0.5);
}

TEST_F(InvoicePrint, PrintedTotalsAddUpThePrintedLines) {
    // Thirds: every share prints as 33.33 and the horse total as their sum.
    const qint64 thirds = addHorse(QStringLiteral("Thirds"), true);
    // 33.333 % is stored as it is, so each 100 Feed charge gives a share of 33.333, which prints
    // as 33.33.
    insertRow(
        db, QStringLiteral("tHorseOwner"),
        {{"refHorseID", thirds}, {"refOwnerID", owner}, {"dblPercentage", 33.333}, {"bCharge", 1}});
    horseCharge(thirds, QStringLiteral("Feed"), 100, false);
    horseCharge(thirds, QStringLiteral("Feed"), 100, false);
    horseCharge(thirds, QStringLiteral("Feed"), 100, false);
    const QString t = Simplified(raise(QStringLiteral("crInvoice")));
    EXPECT_EQ(LinesWith(t, QStringLiteral("THIRDS Feed 33.33")).size(), 3);
    // The horse total is the sum of the three printed 33.33 lines, 99.99, not 3 x 33.333 = 99.999
    // rounded to 100.00. Non-VAT then becomes 100 + 99.99 = 199.99, and the grand total 700 + 105
    // + 199.99 = 1,004.99.
    EXPECT_TRUE(t.contains(QStringLiteral("Total for THIRDS 33.333% 99.99"))) << t.toStdString();
    // Non-VAT: 100.00 (Grey) + 99.99 (the shares as printed).
    EXPECT_TRUE(t.contains(QStringLiteral("700.00 105.00 199.99 1,004.99"))) << t.toStdString();
}

TEST_F(InvoicePrint, OwnerWithoutLinesButWithABalancePrintsOnePage) {
    // A second owner with no postings and only 40 in the sixty-day bucket.
    const qint64 quiet = addOwner(QStringLiteral("Quiet"), QStringLiteral("Q"));
    execSql(db, QStringLiteral("UPDATE tOwner SET dblPrevSixty = 40 WHERE OwnerIR = ?"), {quiet});
    // The scratch holds both owners, and one page is expected for each, including the owner with
    // nothing to list.
    BuildInvoiceScratch(db, {owner, quiet}, QStringLiteral("2011/05/31"));
    ReportDocument doc;
    // Unlike raise(), this render passes an empty invoice message as its parameter.
    const QString t = Simplified(
        render(QStringLiteral("crInvoice"), CurrentInvoiceStatement(), {QString()}, &doc));
    EXPECT_EQ(doc.pageCount(), 2);
    // Current 0, thirty 0, sixty 40, ninety 0, closing 40: the aged balance alone fills the ageing
    // line.
    EXPECT_TRUE(t.contains(QStringLiteral("0.00 0.00 40.00 0.00 40.00"))) << t.toStdString();
}

// Seven-figure amounts, bold horse totals and the closing balance each print
// whole on one line: an amount broken over two lines reads as two amounts.
TEST_F(InvoicePrint, LargeAmountsPrintWholeOnOneLine) {
    // Half of 2,469,135.78 is 1,234,567.89; with the 500 livery share that makes 1,235,067.89,
    // whose 15 % VAT of 185,260.18 brings Bay Lady's total to 1,420,328.07.
    horseCharge(bay, QStringLiteral("Yearling purchase"), 2469135.78, true);
    ownerCharge(QStringLiteral("Sales commission"), 987654.32, true);
    for (const char* def : {"crInvoice", "crNoHeadingInvoice"}) {
        ReportDocument doc;
        const QString t = Simplified(raise(QLatin1String(def), &doc));
        for (const char* expected :
             {"Sales commission * 987,654.32", "BAY LADY Yearling purchase * 1,234,567.89",
              "Total for BAY LADY 50% 1,420,328.07"}) {
            EXPECT_TRUE(t.contains(QLatin1String(expected))) << def << ": " << expected << "\n"
                                                             << t.toStdString();
        }
        // number picks out text items made only of digits, minus signs, commas and dots; any of
        // these that holds a dot or comma must be a complete amount, so a figure split over two
        // items fails.
        const QRegularExpression number(QStringLiteral("^[-0-9,.]+$"));
        // A complete amount is an optional minus, one to three leading digits, comma-separated
        // groups of three and exactly two decimals.
        const QRegularExpression amount(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{2}$"));
        for (const ReportPage& page : doc.pages) {
            for (const ReportPrimitive& p : page.items) {
                // Requiring a dot or comma skips bare integers, which are not amounts.
                if (p.kind == ReportPrimitive::Kind::Text && number.match(p.text).hasMatch() &&
                    (p.text.contains(u'.') || p.text.contains(u','))) {
                    EXPECT_TRUE(amount.match(p.text).hasMatch())
                        << def << ": " << p.text.toStdString();
                }
            }
        }
    }
}

TEST_F(InvoicePrint, EveryInvoiceLayoutReadsTheStatements) {
    BuildInvoiceScratch(db, {owner}, QStringLiteral("2011/05/31"));
    // BuildInvoices is given the month-end build for 2011/05/31, and its firstInvoiceIR selects
    // the invoices that the month-end statement reads.
    const qint64 first =
        BuildInvoices(db, MonthEndInvoiceBuild(QStringLiteral("2011/05/31"))).firstInvoiceIR;
    for (const char* def : {"crInvoiceMonthEnd", "crNoHeadingInvoiceMonthEnd"}) {
        EXPECT_TRUE(render(QLatin1String(def), MonthEndInvoiceStatement(first))
                        .contains(QStringLiteral("Vet fees")))
            << def;
    }
    // History layouts select by date range and owners: May finds the vet fees dated 2011/05/12,
    // and June must not.
    for (const char* def : {"HisInvoice", "HisNoHeadingInvoice"}) {
        const QString t = render(QLatin1String(def),
                                 HistoryInvoiceStatement(QStringLiteral("2011/05/01"),
                                                         QStringLiteral("2011/05/31"), {owner}));
        EXPECT_TRUE(t.contains(QStringLiteral("Vet fees"))) << def;
        EXPECT_FALSE(render(QLatin1String(def),
                            HistoryInvoiceStatement(QStringLiteral("2011/06/01"),
                                                    QStringLiteral("2011/06/30"), {owner}))
                         .contains(QStringLiteral("Vet fees")));
    }
    // The horse invoice lists the horse's charge at its full 1,000.00 rather than the 500 share,
    // with the VAT flag printed as Yes and the name in its stored case.
    const QString h =
        Simplified(render(QStringLiteral("crHorseInvoice"), HorseInvoiceStatement(bay)));
    EXPECT_TRUE(h.contains(QStringLiteral("Horse Invoice")));
    EXPECT_TRUE(h.contains(QStringLiteral("2011/05/10 Livery May Yes 1,000.00")));
    EXPECT_TRUE(h.contains(QStringLiteral("Total for Bay Lady 1,000.00")));
}

}  // namespace
}  // namespace kelvo::test
