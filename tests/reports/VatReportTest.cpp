// The VAT report: its twenty rows for months worked out by hand, the closed
// months' tables over a period, the printed report, and agreement with a
// separately written computation on a generated yard.
#include <functional>

#include "LedgerReportSupport.h"
#include "ledger/Ledger.h"
#include "ledger/YardGenerator.h"
#include "reports/VatReport.h"

namespace kelvo::test {
namespace {

struct VatRow {
    int group;
    int order;
    QString description;
    double total;
};

std::vector<VatRow> vatRows(Database& db) {
    std::vector<VatRow> rows;
    Query q(db, QStringLiteral("SELECT intGroup, intGroupOrder, strDescription, dblTotal "
                               "FROM tmpVatReport ORDER BY intGroup, intGroupOrder"));
    q.exec();
    while (q.next()) {
        rows.push_back({int(q.lng(0)), int(q.lng(1)), q.str(2), q.dbl(3)});
    }
    return rows;
}

// The twenty rows for the sums A..H at 15 % VAT.
std::vector<VatRow> expectedRows(double a, double b, double c, double d, double e, double f,
                                 double g, double h) {
    const double r = 0.15, v = a + b - c - d;
    return {{1, 1, QStringLiteral("Vatable Owner Charges"), a},
            {1, 2, QStringLiteral("VAT on Owner Charges"), a * r},
            {1, 9, QStringLiteral("Total Vatable Owner Charges"), a * (1 + r)},
            {2, 1, QStringLiteral("Vatable Horse Charges"), b},
            {2, 2, QStringLiteral("VAT on Horse Charges"), b * r},
            {2, 9, QStringLiteral("Total Vatable Horse Charges"), b * (1 + r)},
            {3, 1, QStringLiteral("Vatable Owner Credits"), -c},
            {3, 2, QStringLiteral("VAT on Owner Credits"), -c * r},
            {3, 9, QStringLiteral("Total Vatable Owner Credits"), -c * (1 + r)},
            {4, 1, QStringLiteral("Vatable Horse Credits"), -d},
            {4, 2, QStringLiteral("VAT on Horse Credits"), -d * r},
            {4, 9, QStringLiteral("Total Vatable Horse Credits"), -d * (1 + r)},
            {5, 1, QStringLiteral("Total Vatable Charges and Credits"), v},
            {5, 2, QStringLiteral("Total Output VAT"), v * r},
            {5, 9, QStringLiteral("Total Vatable Sales, Incl VAT"), v * (1 + r)},
            {6, 1, QStringLiteral("Owner Charges - Non Vatable (Excl Interest)"), e},
            {6, 2, QStringLiteral("Horse Charges - Non Vatable"), f},
            {6, 3, QStringLiteral("Owner Credits - Non Vatable (Excl Receipts)"), -g},
            {6, 4, QStringLiteral("Horse Credits - Non Vatable"), -h},
            {6, 9, QStringLiteral("Total Non Vatable Sales"), e + f - g - h}};
}

class VatReport : public LedgerReportTest {
  protected:
    void SetUp() override {
        LedgerReportTest::SetUp();
        owner = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"));
        partner = addOwner(QStringLiteral("Smith"), QStringLiteral("J"));
        training = addAccount(QStringLiteral("Training"));
        farrier = addAccount(QStringLiteral("Farrier"));
        shared = addHorse(QStringLiteral("Bay Lady"), true);
        addPartner(shared, owner, 60, true);
        addPartner(shared, partner, 40, false);
        uncharged = addHorse(QStringLiteral("Free Ride"), true);
        addPartner(uncharged, partner, 100, false);
        unowned = addHorse(QStringLiteral("Nobody's"), true);
    }

  public:
    qint64 owner = 0, partner = 0, training = 0, farrier = 0;
    qint64 shared = 0, uncharged = 0, unowned = 0;
};

TEST_F(VatReport, RowsOfMonthsWorkedOutByHand) {
    struct Case {
        const char* name;
        std::function<void(VatReport&)> month;
        std::vector<VatRow> rows;
    };
    const std::vector<Case> cases = {
        {"a month without transactions", [](VatReport&) {}, expectedRows(0, 0, 0, 0, 0, 0, 0, 0)},
        {"interest and receipts enter no row",
         [](VatReport& t) {
             t.addOwnerRow(QStringLiteral("tGLOwnerCharge"), t.owner, kInterest, 120, false);
             t.addOwnerRow(QStringLiteral("tGLOwnerCredit"), t.owner, kReceipts, 900, false);
         },
         expectedRows(0, 0, 0, 0, 0, 0, 0, 0)},
        {"an uncharged partner and a horse without partners add nothing",
         [](VatReport& t) {
             t.addHorseRow(QStringLiteral("tGLHorseCharge"), t.uncharged, t.training, 500, true);
             t.addHorseRow(QStringLiteral("tGLHorseCredit"), t.uncharged, t.training, 50, false);
             t.addHorseRow(QStringLiteral("tGLHorseCharge"), t.unowned, t.farrier, 80, false);
         },
         expectedRows(0, 0, 0, 0, 0, 0, 0, 0)},
        {"each kind of row in its own row",
         [](VatReport& t) {
             t.addOwnerRow(QStringLiteral("tGLOwnerCharge"), t.owner, t.training, 100, true);
             t.addOwnerRow(QStringLiteral("tGLOwnerCharge"), t.owner, t.farrier, 50, false);
             t.addOwnerRow(QStringLiteral("tGLOwnerCredit"), t.owner, t.training, 20, true);
             t.addOwnerRow(QStringLiteral("tGLOwnerCredit"), t.owner, t.farrier, 30, false);
             t.addHorseRow(QStringLiteral("tGLHorseCharge"), t.shared, t.training, 1000, true);
             t.addHorseRow(QStringLiteral("tGLHorseCharge"), t.shared, t.farrier, 200, false);
             t.addHorseRow(QStringLiteral("tGLHorseCredit"), t.shared, t.training, 10, true);
             t.addHorseRow(QStringLiteral("tGLHorseCredit"), t.shared, t.farrier, 100, false);
             // Closed months are not the open month.
             t.addOwnerRow(QStringLiteral("tMonthOwnerCharge"), t.owner, t.training, 777, true);
         },
         // A 100, B 60 % of 1000, C 20, D 60 % of 10, E 50, F 60 % of 200, G 30, H 60 % of 100
         expectedRows(100, 600, 20, 6, 50, 120, 30, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"tGLOwnerCharge", "tGLOwnerCredit", "tGLHorseCharge",
                                  "tGLHorseCredit", "tMonthOwnerCharge"}) {
            execSql(db, QStringLiteral("DELETE FROM ") + QLatin1String(table));
        }
        c.month(*this);
        ComputeVatReport(db, VatSources::OpenMonth());
        const std::vector<VatRow> got = vatRows(db);
        ASSERT_EQ(got.size(), c.rows.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].group, c.rows[i].group) << i;
            EXPECT_EQ(got[i].order, c.rows[i].order) << i;
            EXPECT_EQ(got[i].description, c.rows[i].description) << i;
            EXPECT_NEAR(got[i].total, c.rows[i].total, 1e-9) << c.rows[i].description.toStdString();
        }
    }
}

TEST_F(VatReport, ClosedMonthsAreReadWithinThePeriod) {
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), owner, training, 100, true,
                QStringLiteral("2011/03/01"));
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), owner, training, 40, true,
                QStringLiteral("2011/03/31"));
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), owner, training, 1000, true,
                QStringLiteral("2011/04/01"));
    addHorseRow(QStringLiteral("tMonthHorseCredit"), shared, farrier, 50, false,
                QStringLiteral("2011/03/15"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), owner, training, 5000, true,
                QStringLiteral("2011/03/15"));
    const VatSums s = ComputeVatReport(
        db, VatSources::ClosedMonths(QStringLiteral("2011/03/01"), QStringLiteral("2011/03/31")));
    EXPECT_DOUBLE_EQ(s.ownerChargesVat, 140);
    EXPECT_DOUBLE_EQ(s.horseCreditsNonVat, 30);
    EXPECT_EQ(countRows(db, QStringLiteral("tmpVatReport")), 20);
    // The earlier run's rows are replaced.
    ComputeVatReport(db, VatSources::OpenMonth());
    EXPECT_EQ(countRows(db, QStringLiteral("tmpVatReport")), 20);
    EXPECT_DOUBLE_EQ(vatRows(db)[0].total, 5000);

    VatSources bad = VatSources::OpenMonth();
    bad.ownerCharge = QStringLiteral("tOwner; DROP TABLE tOwner");
    EXPECT_THROW(ComputeVatReport(db, bad), std::invalid_argument);
}

TEST_F(VatReport, PrintsEverySectionWithItsTotals) {
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), owner, training, 1234.4, true);
    addHorseRow(QStringLiteral("tGLHorseCharge"), shared, farrier, 200, false);
    ComputeVatReport(db, VatSources::OpenMonth());
    const QString t = Simplified(render(QStringLiteral("crVatReport"), VatReportStatement()));
    EXPECT_TRUE(t.contains(QStringLiteral("Highveld Racing Stables")));
    EXPECT_TRUE(t.contains(QStringLiteral("VAT Report")));
    EXPECT_TRUE(t.contains(QStringLiteral("Vatable Owner Charges 1,234.40"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("VAT on Owner Charges 185.16")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total Vatable Owner Charges 1,419.56")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total Output VAT 185.16")));
    EXPECT_TRUE(t.contains(QStringLiteral("Horse Charges - Non Vatable 120.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total Non Vatable Sales 120.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Vatable Horse Credits 0.00")));
    EXPECT_LT(t.indexOf(QStringLiteral("Vatable Owner Charges")),
              t.indexOf(QStringLiteral("Vatable Horse Charges")));
}

// The same sums written another way: per horse, the charged percentage times
// the horse's total, on the generated small yard.
TEST_F(VatReport, AgreesWithASeparateComputationOnAGeneratedYard) {
    execSql(db, QStringLiteral("DELETE FROM tHorseOwner"));
    execSql(db, QStringLiteral("DELETE FROM tHorse"));
    execSql(db, QStringLiteral("DELETE FROM tOwner"));
    GenerateYard(db, YardOptions{});
    const VatSums s = ComputeVatReport(db, VatSources::OpenMonth());

    auto sum = [&](const QString& sql) { return scalar(db, sql).toDouble(); };
    auto horseShares = [&](const QString& table, const QString& vat) {
        return sum(
            QStringLiteral(
                "SELECT COALESCE(SUM(h.amount * IFNULL(p.charged, 0) / 100), 0) FROM "
                "(SELECT refHorseID, COALESCE(SUM(dblAmount), 0) AS amount FROM %1 WHERE "
                "bVATCharge %2 "
                "GROUP BY refHorseID) h LEFT JOIN "
                "(SELECT refHorseID, COALESCE(SUM(dblPercentage), 0) AS charged FROM tHorseOwner "
                "WHERE bCharge <> 0 GROUP BY refHorseID) p ON p.refHorseID = h.refHorseID")
                .arg(table, vat));
    };
    const double a = sum(QStringLiteral(
        "SELECT COALESCE(SUM(dblAmount), 0) FROM tGLOwnerCharge WHERE bVATCharge <> 0"));
    const double e =
        sum(QStringLiteral("SELECT COALESCE(SUM(dblAmount), 0) FROM tGLOwnerCharge "
                           "WHERE bVATCharge = 0 AND refGLAccountNameID <> 1"));
    const double c = sum(QStringLiteral(
        "SELECT COALESCE(SUM(dblAmount), 0) FROM tGLOwnerCredit WHERE bVATCharge <> 0"));
    const double g =
        sum(QStringLiteral("SELECT COALESCE(SUM(dblAmount), 0) FROM tGLOwnerCredit "
                           "WHERE bVATCharge = 0 AND refGLAccountNameID <> 3"));
    const double b = horseShares(QStringLiteral("tGLHorseCharge"), QStringLiteral("<> 0"));
    const double f = horseShares(QStringLiteral("tGLHorseCharge"), QStringLiteral("= 0"));
    const double d = horseShares(QStringLiteral("tGLHorseCredit"), QStringLiteral("<> 0"));
    const double h = horseShares(QStringLiteral("tGLHorseCredit"), QStringLiteral("= 0"));
    // The yard has rows of every kind, so the comparison says something.
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_GT(f, 0);
    const double tolerance = 1e-6;
    EXPECT_NEAR(s.ownerChargesVat, a, tolerance);
    EXPECT_NEAR(s.horseChargesVat, b, tolerance);
    EXPECT_NEAR(s.ownerCreditsVat, c, tolerance);
    EXPECT_NEAR(s.horseCreditsVat, d, tolerance);
    EXPECT_NEAR(s.ownerChargesNonVat, e, tolerance);
    EXPECT_NEAR(s.horseChargesNonVat, f, tolerance);
    EXPECT_NEAR(s.ownerCreditsNonVat, g, tolerance);
    EXPECT_NEAR(s.horseCreditsNonVat, h, tolerance);
    const double rate = GetVatRate(db);
    const std::vector<VatRow> rows = vatRows(db);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_NEAR(rows[13].total, (a + b - c - d) * rate, tolerance);  // Total Output VAT
    EXPECT_NEAR(rows[19].total, e + f - g - h, tolerance);           // Total Non Vatable Sales
}

}  // namespace
}  // namespace kelvo::test
