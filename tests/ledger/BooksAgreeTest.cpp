// A generated yard and a month of random postings: the stored balances, the
// recalculation, the invoices, the VAT report (open month and closed month)
// agree with each other to the cent, and every stored figure is whole cents,
// on both databases.

#include <QRandomGenerator>

#include "common/Money.h"
#include "ledger/Invoices.h"
#include "ledger/LedgerFixture.h"
#include "ledger/MonthEnd.h"
#include "ledger/YardGenerator.h"
#include "reports/VatReport.h"

namespace kelvo::test {
namespace {

class BooksAgree : public LedgerFixture {
  protected:
    std::vector<qint64> keys(const char* sql) {
        std::vector<qint64> out;
        Query q(db, QString::fromLatin1(sql));
        q.exec();
        while (q.next()) {
            out.push_back(q.lng(0));
        }
        return out;
    }
    std::vector<std::array<double, 5>> stored() {
        std::vector<std::array<double, 5>> out;
        Query q(db, "SELECT dblCurrent, dblThirty, dblSixty, dblNinety, dblClosingBalance "
                    "FROM tOwner ORDER BY OwnerIR");
        q.exec();
        while (q.next()) {
            out.push_back({q.dbl(0), q.dbl(1), q.dbl(2), q.dbl(3), q.dbl(4)});
        }
        return out;
    }
    // Every balance a whole number of cents, closing the sum of the buckets.
    void expectWholeCents(const std::string& when) {
        for (const auto& b : stored()) {
            for (double v : b) {
                EXPECT_EQ(v, RoundCents(v)) << when;
            }
            EXPECT_EQ(ToCents(b[4]), ToCents(b[0]) + ToCents(b[1]) + ToCents(b[2]) + ToCents(b[3]))
                << when;
        }
    }
    qint64 sumCents(const char* sql) {
        qint64 total = 0;
        Query q(db, QString::fromLatin1(sql));
        q.exec();
        while (q.next()) {
            total += ToCents(q.dbl(0));
        }
        return total;
    }
};

TEST_F(BooksAgree, AGeneratedMonthAddsUpToTheCentEverywhere) {
    setRates(15);
    YardOptions options;
    options.seed = 3;
    GenerateYard(db, options);
    expectWholeCents("generated");
    const std::vector<qint64> owners = keys("SELECT OwnerIR FROM tOwner ORDER BY OwnerIR");
    const std::vector<qint64> horses = keys("SELECT HorseIR FROM tHorse ORDER BY HorseIR");
    ASSERT_FALSE(owners.empty());
    ASSERT_FALSE(horses.empty());
    QRandomGenerator rng(3);
    auto amount = [&] { return double(1 + rng.bounded(250000)) / 100.0; };
    for (int step = 0; step < 60; ++step) {
        const std::string what = "step " + std::to_string(step);
        const bool vat = rng.bounded(2) == 0;
        switch (rng.bounded(5)) {
            case 0:
            case 1:
                PostHorseCharge(db, horseEntry(horses[rng.bounded(int(horses.size()))], amount(), vat));
                break;
            case 2:
                PostHorseCredit(db, horseEntry(horses[rng.bounded(int(horses.size()))], amount(), vat));
                break;
            case 3:
                PostOwnerCharge(db, ownerEntry(owners[rng.bounded(int(owners.size()))], amount(),
                                               Bucket(rng.bounded(4)), vat));
                break;
            default:
                PostOwnerCredit(db, ownerEntry(owners[rng.bounded(int(owners.size()))], amount(),
                                               Bucket(rng.bounded(4)), vat));
                break;
        }
        if (step % 10 == 9) {
            // The recalculation gives every closing balance the postings gave
            // (a credit's spread over the buckets stays the posting's).
            const auto posted = stored();
            RecalcAllOwners(db, GetVatRate(db));
            const auto recalculated = stored();
            ASSERT_EQ(recalculated.size(), posted.size());
            for (size_t i = 0; i < posted.size(); ++i) {
                EXPECT_EQ(recalculated[i][4], posted[i][4]) << what << " owner " << i;
            }
            expectWholeCents(what);
        }
    }

    // The invoices of the open month: their totals are the sums of their
    // figures, and their VAT is the VAT report's output VAT.
    BuildInvoiceScratch(db, owners, "2011/05/31");
    expectWholeCents("invoices");
    {
        Query q(db, "SELECT dblVExcl, dblVVat, dblNV, dblTotal, dblCurrent, dblThirty, dblSixty, "
                    "dblNinety, dblClosingBalance, refOwnerID FROM tmpInvoice");
        q.exec();
        while (q.next()) {
            EXPECT_EQ(ToCents(q.dbl(3)), ToCents(q.dbl(0)) + ToCents(q.dbl(1)) + ToCents(q.dbl(2)));
            EXPECT_EQ(ToCents(q.dbl(8)),
                      ToCents(q.dbl(4)) + ToCents(q.dbl(5)) + ToCents(q.dbl(6)) + ToCents(q.dbl(7)));
            const double ownerClosing =
                scalar(db, "SELECT dblClosingBalance FROM tOwner WHERE OwnerIR = ?", {q.lng(9)})
                    .toDouble();
            EXPECT_EQ(q.dbl(8), ownerClosing);
        }
    }
    const qint64 invoicedVat = sumCents("SELECT dblVVat FROM tmpInvoice");
    const VatSums open = ComputeVatReport(db, VatSources::OpenMonth());
    EXPECT_EQ(ToCents(open.outputVat), invoicedVat);
    EXPECT_GT(invoicedVat, 0);

    // The month end: its invoices charge the same VAT, and the closed month's
    // VAT report says so too.
    const MonthEndResult end = RunMonthEnd(db, "2011/05/31");
    ASSERT_TRUE(end.ok) << end.message.toStdString();
    expectWholeCents("month end");
    EXPECT_EQ(sumCents("SELECT dblVVat FROM tInvoice WHERE dteInvoiceDate = '2011/05/31'"),
              invoicedVat);
    const VatSums closed = ComputeClosedMonthsVatReport(db, "2011/05/01", "2011/05/31");
    EXPECT_EQ(ToCents(closed.outputVat), invoicedVat);
}

}  // namespace
}  // namespace kelvo::test
