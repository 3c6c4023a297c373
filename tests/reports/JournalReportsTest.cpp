// The open month's journals: the summary horse journals' split into charged
// and uncharged owners' shares against figures worked out by hand, and every
// journal rendered to PDF with its group and report totals.
#include "LedgerReportSupport.h"
#include "reports/JournalStatements.h"

namespace kelvo::test {
namespace {

// Three horses cover the split cases: Bay Lady shared 60 % charged and 40 % uncharged, Free "Ride"
// held wholly by one uncharged partner, and Lone Star with no partnership rows at all.
class Journals : public LedgerReportTest {
  protected:
    void SetUp() override {
        LedgerReportTest::SetUp();
        obrien = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"));
        smith = addOwner(QStringLiteral("Smith"), QStringLiteral("J"));
        training = addAccount(QStringLiteral("Training"));
        farrier = addAccount(QStringLiteral("Farrier"));
        // 60 % charged, 40 % not charged.
        bay = addHorse(QStringLiteral("Bay Lady"), true);
        addPartner(bay, obrien, 60, true);
        addPartner(bay, smith, 40, false);
        // One partner of 100 % who is not charged.
        free = addHorse(QStringLiteral("Free \"Ride\""), true);
        addPartner(free, smith, 100, false);
        // No partnership rows at all.
        lone = addHorse(QStringLiteral("Lone Star"), true);
    }
    // Ids filled in by SetUp, for the tests to post rows against.
    qint64 obrien = 0, smith = 0, training = 0, farrier = 0, bay = 0, free = 0, lone = 0;
};

TEST_F(Journals, SummaryHorseChargesSplitsEachAmountBetweenChargedAndUnchargedOwners) {
    const QString t = QStringLiteral("tGLHorseCharge");
    // Both VAT-able Training rows fall into one summary row, so their shares add up: 60 % of 1500
    // is 900 charged and 40 % is 600 uncharged.
    addHorseRow(t, bay, training, 1000, true);
    addHorseRow(t, bay, training, 500, true);
    addHorseRow(t, bay, farrier, 200, false);
    addHorseRow(t, free, training, 300, true);
    // Lone Star has no partners, so its 80 appears only in Amt and in the totals, with every share
    // column null.
    addHorseRow(t, lone, farrier, 80, false);

    const ReportData data = FetchReportData(db, JournalStatement(Journal::SummaryHorseCharges));
    // Five rows collapse into four groups of account and horse.
    ASSERT_EQ(data.rows.size(), 4u);
    // Reads a cell of a fetched row by column name.
    auto cell = [&](size_t row, const char* column) {
        return data.rows[row][data.column(QLatin1String(column))];
    };
    struct Expected {
        const char* account;
        const char* horse;
        QVariant nonVatCh, nonVatNoCh, vatCh, vatNoCh;
        double amount;
        QVariant noCharge;
    };
    // A null QVariant marks a share column that the query leaves empty; it is checked as null, not
    // as zero.
    const QVariant null;
    // By account name, then horse name.
    const Expected expected[] = {
        {"Farrier", "Bay Lady", 120.0, 80.0, null, null, 200, 40.0},
        {"Farrier", "Lone Star", null, null, null, null, 80, null},
        {"Training", "Bay Lady", null, null, 900.0, 600.0, 1500, 80.0},
        {"Training", "Free \"Ride\"", null, null, null, 300.0, 300, 100.0},
    };
    // NoCharge adds the uncharged percentage once per entry: Bay Lady's single Farrier row gives
    // 40, its two Training rows 80, and Free's one row 100. Lone Star has no partners and gets
    // null.
    for (size_t i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(std::string(e.account) + " " + e.horse);
        EXPECT_EQ(cell(i, "strDescription").toString(), QLatin1String(e.account));
        EXPECT_EQ(cell(i, "HorseName").toString(), QString::fromUtf8(e.horse));
        const std::pair<const char*, QVariant> shares[] = {{"NonVATCh", e.nonVatCh},
                                                           {"NonVATNoCh", e.nonVatNoCh},
                                                           {"VATCh", e.vatCh},
                                                           {"VATNoCh", e.vatNoCh},
                                                           {"NoCharge", e.noCharge}};
        for (const auto& [column, value] : shares) {
            const QVariant got = cell(i, column);
            // A null expectation demands a null cell, so a zero where the query should give
            // nothing still fails.
            if (value.isNull()) {
                EXPECT_TRUE(got.isNull()) << column << " " << got.toString().toStdString();
            } else {
                EXPECT_NEAR(got.toDouble(), value.toDouble(), 1e-9) << column;
            }
        }
        // Amt is the whole entry amount summed per group, regardless of the shares.
        EXPECT_DOUBLE_EQ(cell(i, "Amt").toDouble(), e.amount);
    }

    const QString pdf = Simplified(render(QStringLiteral("crSummaryHorseCharges"),
                                          JournalStatement(Journal::SummaryHorseCharges)));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Horse Charges Journal Account Summary")));
    // A line prints only the share columns its row fills, so Bay Lady's Farrier line shows 120, 80
    // and then the 200 amount.
    EXPECT_TRUE(pdf.contains(QStringLiteral("00001 Bay Lady 120.00 80.00 200.00")))
        << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("00001 Bay Lady 900.00 600.00 1,500.00")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Free \"Ride\" 300.00 300.00")));
    // Group totals print every share column, with 0.00 for empty ones; Farrier's 280 includes Lone
    // Star's 80 even though no share column holds it.
    EXPECT_TRUE(pdf.contains(QStringLiteral("Total for Farrier 120.00 80.00 0.00 0.00 280.00")));
    EXPECT_TRUE(
        pdf.contains(QStringLiteral("Total for Training 0.00 0.00 900.00 900.00 1,800.00")));
    // The report total of 2,080 is 280 + 1,800, which is Lone Star's unshared 80 more than the
    // 2,000 in the share columns.
    EXPECT_TRUE(pdf.contains(QStringLiteral("Report total 120.00 80.00 900.00 900.00 2,080.00")));
}

// The charged owners' shares are the whole cents their invoices bill them
// (0.05 shared 50/50 is 0.03 for the charged partner, half away from zero),
// the uncharged owners' the rest of the amount; every printed total is the
// sum of the printed lines above it.
TEST_F(Journals, SummaryHorseJournalsShowTheWholeCentShares) {
    const qint64 half = addHorse(QStringLiteral("Half"), true);
    addPartner(half, obrien, 50, true);
    addPartner(half, smith, 50, false);
    const qint64 trio = addHorse(QStringLiteral("Trio"), true);
    for (const char* name : {"Trio A", "Trio B", "Trio C"}) {
        // Each of the three owners is created inline and charged at 33.333 %.
        addPartner(trio, addOwner(QLatin1String(name), QStringLiteral("T")), 33.333, true);
    }
    // Each 0.05 row gives the charged partner 0.025, rounded to 0.03, and the uncharged partner
    // the remaining 0.02. Three rows give 0.09 and 0.06, whereas halving the 0.15 total would give
    // 0.08 charged.
    for (int i = 0; i < 3; ++i) {
        addHorseRow(QStringLiteral("tGLHorseCharge"), half, training, 0.05, true);
        addHorseRow(QStringLiteral("tGLHorseCredit"), half, training, 0.05, true);
    }
    // 100.10 x 99.999 % = 100.099: 100.10 charged, as the three shares add up.
    addHorseRow(QStringLiteral("tGLHorseCharge"), trio, farrier, 100.10, false);

    const ReportData data = FetchReportData(db, JournalStatement(Journal::SummaryHorseCharges));
    // Trio's Farrier row sorts before Half's Training row, by account name.
    ASSERT_EQ(data.rows.size(), 2u);
    auto cell = [&](size_t row, const char* column) {
        return data.rows[row][data.column(QLatin1String(column))];
    };
    EXPECT_EQ(cell(0, "HorseName").toString(), QStringLiteral("Trio"));
    EXPECT_DOUBLE_EQ(cell(0, "NonVATCh").toDouble(), 100.10);
    EXPECT_TRUE(cell(0, "NonVATNoCh").isNull());  // no uncharged partner
    EXPECT_EQ(cell(1, "HorseName").toString(), QStringLiteral("Half"));
    EXPECT_DOUBLE_EQ(cell(1, "VATCh").toDouble(), 0.09);
    EXPECT_DOUBLE_EQ(cell(1, "VATNoCh").toDouble(), 0.06);
    EXPECT_DOUBLE_EQ(cell(1, "Amt").toDouble(), 0.15);

    const QString t = Simplified(render(QStringLiteral("crSummaryHorseCharges"),
                                        JournalStatement(Journal::SummaryHorseCharges)));
    EXPECT_TRUE(t.contains(QStringLiteral("Half 0.09 0.06 0.15"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total for Farrier 100.10 0.00 0.00 0.00 100.10")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total for Training 0.00 0.00 0.09 0.06 0.15")));
    // 100.25 is 100.10 + 0.15, and each column total is the sum of the lines printed above it.
    EXPECT_TRUE(t.contains(QStringLiteral("Report total 100.10 0.00 0.09 0.06 100.25")));

    // The same three 0.05 credits split the same way in the credits journal.
    const ReportData credits = FetchReportData(db, JournalStatement(Journal::SummaryHorseCredits));
    ASSERT_EQ(credits.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(credits.rows[0][credits.column(QStringLiteral("VATCh"))].toDouble(), 0.09);
    EXPECT_DOUBLE_EQ(credits.rows[0][credits.column(QStringLiteral("VATNoCh"))].toDouble(), 0.06);

    // The closed months' journal shares the same way, per date.
    execSql(db, QStringLiteral("INSERT INTO tMonthHorseCharge (refHorseID, refGLAccountNameID, "
                               "strDescription, dblAmount, dteDate, bVATCharge) SELECT refHorseID, "
                               "refGLAccountNameID, strDescription, dblAmount, dteDate, bVATCharge "
                               "FROM tGLHorseCharge"));
    // Copying the open month's rows into the closed-month table lets the same figures be fetched
    // by date range; the May range covers their default date of 2011/05/10.
    const ReportData closed = FetchReportData(
        db, JournalStatement(Journal::SummaryHorseCharges,
                             JournalSource::ClosedMonths(QStringLiteral("2011/05/01"),
                                                         QStringLiteral("2011/05/31"))));
    ASSERT_EQ(closed.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(closed.rows[1][closed.column(QStringLiteral("VATCh"))].toDouble(), 0.09);
    EXPECT_DOUBLE_EQ(closed.rows[1][closed.column(QStringLiteral("VATNoCh"))].toDouble(), 0.06);
    // A June range finds none of the May rows.
    EXPECT_TRUE(FetchReportData(db, JournalStatement(Journal::SummaryHorseCharges,
                                                     JournalSource::ClosedMonths(
                                                         QStringLiteral("2011/06/01"),
                                                         QStringLiteral("2011/06/30"))))
                    .rows.empty());
}

TEST_F(Journals, SummaryHorseCreditsSplitTheSameWay) {
    // A 50 non-VAT credit gives 30 (60 %) to the charged partner and 20 (40 %) to the uncharged
    // one, with the uncharged percentage under NoCredit.
    addHorseRow(QStringLiteral("tGLHorseCredit"), bay, farrier, 50, false);
    const ReportData data = FetchReportData(db, JournalStatement(Journal::SummaryHorseCredits));
    ASSERT_EQ(data.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(data.rows[0][data.column(QStringLiteral("NonVATCh"))].toDouble(), 30);
    EXPECT_DOUBLE_EQ(data.rows[0][data.column(QStringLiteral("NonVATNoCh"))].toDouble(), 20);
    EXPECT_DOUBLE_EQ(data.rows[0][data.column(QStringLiteral("NoCredit"))].toDouble(), 40);
    // column() gives -1 for a name the result lacks, so the credits journal has no NoCharge
    // column.
    EXPECT_EQ(data.column(QStringLiteral("NoCharge")), -1);
}

TEST_F(Journals, SummaryOwnerJournalsSplitVatableAndNonVatableAmounts) {
    const QString charge = QStringLiteral("tGLOwnerCharge");
    // Owner summaries group by account: each row's whole amount goes to the VAT-able or the
    // non-VAT column by its flag, with no owner shares involved.
    addOwnerRow(charge, obrien, training, 100, true);
    addOwnerRow(charge, smith, training, 250.25, false);
    addOwnerRow(charge, smith, farrier, 40, true);
    // The receipt is in the credit table, so it must stay out of the charges summary.
    addOwnerRow(QStringLiteral("tGLOwnerCredit"), smith, kReceipts, 500, false);
    const QString t = Simplified(render(QStringLiteral("crSummaryOwnerCharges"),
                                        JournalStatement(Journal::SummaryOwnerCharges)));
    EXPECT_TRUE(t.contains(QStringLiteral("Owner Charges Journal Account Summary")));
    EXPECT_TRUE(t.contains(QStringLiteral("Farrier 40.00 0.00 40.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Training 100.00 250.25 350.25")));
    // 140 is 100 + 40 VAT-able, and 250.25 is the only non-VAT amount.
    EXPECT_TRUE(t.contains(QStringLiteral("Report total 140.00 250.25 390.25")));
    // Farrier must print before Training.
    EXPECT_LT(t.indexOf(QStringLiteral("Farrier")), t.indexOf(QStringLiteral("Training 100")));

    const QString credits = Simplified(render(QStringLiteral("crSummaryOwnerCredits"),
                                              JournalStatement(Journal::SummaryOwnerCredits)));
    // The 500 receipt is non-VAT, so it fills the second column.
    EXPECT_TRUE(credits.contains(QStringLiteral("Report total 0.00 500.00 500.00")))
        << credits.toStdString();
}

TEST_F(Journals, DetailedJournalsListEachRowUnderItsOwnerOrHorseWithTotals) {
    const QString credit = QStringLiteral("tGLOwnerCredit");
    // A receipt, two other credits, one owner charge and three horse charges give each detailed
    // journal something to list and something to leave out.
    addOwnerRow(credit, obrien, kReceipts, 1000, false, QStringLiteral("2011/05/03"),
                QStringLiteral("Payment - Thank You"));
    addOwnerRow(credit, obrien, training, 25.5, true, QStringLiteral("2011/05/04"),
                QStringLiteral("Refund \"gallops\""));
    addOwnerRow(credit, smith, farrier, 10, false, QStringLiteral("2011/05/05"),
                QStringLiteral("Shoe refund"));
    // The single owner charge of 99 must show only in the owner charges journal.
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, farrier, 99, false);
    addHorseRow(QStringLiteral("tGLHorseCharge"), bay, training, 1500, true,
                QStringLiteral("2011/05/01"), QStringLiteral("Training fees"));
    addHorseRow(QStringLiteral("tGLHorseCharge"), bay, farrier, 80, false,
                QStringLiteral("2011/05/02"), QStringLiteral("Farrier"));
    // Lone Star has no partners yet still lists under its own name in the horse charges journal.
    addHorseRow(QStringLiteral("tGLHorseCharge"), lone, farrier, 80, false);

    // Each case names a journal, the text its print must contain and the text it must not.
    struct Case {
        Journal journal;
        QStringList contains;
        QStringList absent;
    };
    // Excluding receipts drops the 1,000 receipt and leaves 25.50 + 10 = 35.50 over two entries.
    // Receipts only keeps just that one, so Smith is absent. The empty horse credits table still
    // prints a zero report total.
    const Case cases[] = {
        {Journal::DetailedOwnerCredits,
         {QStringLiteral("Owner Credits Journal"), QStringLiteral("00001 O'Brien"),
          QStringLiteral("2011/05/03 Payment - Thank You Receipts 1,000.00"),
          QStringLiteral("2011/05/04 Refund \"gallops\" Training 25.50"),
          QStringLiteral("Total for O'Brien 1,025.50"), QStringLiteral("Total for Smith 10.00"),
          QStringLiteral("Report total (entries: 3) 1,035.50")},
         {QStringLiteral("99.00")}},
        {Journal::DetailedOwnerCreditsExclRcpts,
         {QStringLiteral("Owner Credits Journal - Excluding Receipts"),
          QStringLiteral("Total for O'Brien 25.50"),
          QStringLiteral("Report total (entries: 2) 35.50")},
         {QStringLiteral("Payment - Thank You")}},
        {Journal::DetailedOwnerCreditsRcptsOnly,
         {QStringLiteral("Owner Credits Journal - Receipts Only"),
          QStringLiteral("Report total (entries: 1) 1,000.00")},
         {QStringLiteral("Smith")}},
        {Journal::DetailedOwnerCharges,
         {QStringLiteral("Owner Charges Journal"),
          QStringLiteral("Report total (entries: 1) 99.00")},
         {QStringLiteral("O'Brien")}},
        {Journal::DetailedHorseCharges,
         {QStringLiteral("Horse Charges Journal"), QStringLiteral("00001 Bay Lady"),
          QStringLiteral("2011/05/01 Training fees Training 1,500.00"),
          QStringLiteral("Total for Bay Lady 1,580.00"),
          QStringLiteral("Total for Lone Star 80.00"),
          QStringLiteral("Report total (entries: 3) 1,660.00")},
         {}},
        {Journal::DetailedHorseCredits,
         {QStringLiteral("Horse Credits Journal"),
          QStringLiteral("Report total (entries: 0) 0.00")},
         {QStringLiteral("Bay Lady")}},
    };
    for (const Case& c : cases) {
        // Finds the layout for the journal among JournalReports(); with no break the last match
        // wins, and a journal with no layout fails its case.
        const JournalReport* report = nullptr;
        for (const JournalReport& r : JournalReports()) {
            if (r.journal == c.journal) {
                report = &r;
            }
        }
        ASSERT_NE(report, nullptr);
        // Tags every failure below with the layout's name.
        SCOPED_TRACE(report->definition);
        const QString t =
            Simplified(render(QLatin1String(report->definition), JournalStatement(c.journal)));
        for (const QString& s : c.contains) {
            EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
        }
        for (const QString& s : c.absent) {
            EXPECT_FALSE(t.contains(s)) << s.toStdString();
        }
    }
}

}  // namespace
}  // namespace kelvo::test
