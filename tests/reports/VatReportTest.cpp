// The VAT report: its twenty rows for months worked out by hand, the closed
// months' tables over a period, the printed report, and agreement with a
// separately written computation on a generated yard.
#include <functional>
#include <map>

#include "LedgerReportSupport.h"
#include "common/Money.h"
#include "ledger/Invoices.h"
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

// The same report worked out another way: row by row in C++ with the
// program's rule for whole-cent shares (SplitCents) and VAT (RateOfCents), on
// the generated small yard (some of whose owners are not charged VAT).
TEST_F(VatReport, AgreesWithASeparateComputationOnAGeneratedYard) {
    execSql(db, QStringLiteral("DELETE FROM tHorseOwner"));
    execSql(db, QStringLiteral("DELETE FROM tHorse"));
    execSql(db, QStringLiteral("DELETE FROM tOwner"));
    GenerateYard(db, YardOptions{});
    ComputeVatReport(db, VatSources::OpenMonth());

    const qint64 rate = RateMillionths(GetVatRate(db));
    std::map<qint64, bool> chargeVat;
    {
        Query q(db, QStringLiteral("SELECT OwnerIR, bChargeVAT FROM tOwner"));
        q.exec();
        while (q.next()) {
            chargeVat[q.lng(0)] = q.lng(1) != 0;
        }
    }
    std::map<qint64, std::vector<ShareLine>> lines;
    {
        Query q(db, QStringLiteral("SELECT refHorseID, refOwnerID, dblPercentage FROM tHorseOwner "
                                   "WHERE bCharge <> 0 AND refHorseID IN (SELECT HorseIR FROM "
                                   "tHorse)"));
        q.exec();
        while (q.next()) {
            lines[q.lng(0)].push_back({q.lng(1), q.dbl(2)});
        }
    }
    // [charge 0 / credit 1][owner 0 / horse 1]: VAT-able, VAT, non-VAT-able.
    qint64 sums[2][2][3] = {};
    int nonVatOwnersVatRows = 0;
    for (int credit = 0; credit < 2; ++credit) {
        Query q(db, QStringLiteral("SELECT refOwnerID, refGLAccountNameID, dblAmount, bVATCharge "
                                   "FROM %1")
                        .arg(credit ? QStringLiteral("tGLOwnerCredit")
                                    : QStringLiteral("tGLOwnerCharge")));
        q.exec();
        while (q.next()) {
            const auto owner = chargeVat.find(q.lng(0));
            if (owner == chargeVat.end()) {
                continue;
            }
            const qint64 cents = ToCents(q.dbl(2));
            const bool flagged = q.lng(3) != 0;
            nonVatOwnersVatRows += flagged && !owner->second;
            if (flagged && owner->second) {
                sums[credit][0][0] += cents;
                sums[credit][0][1] += RateOfCents(cents, rate);
            } else if (q.lng(1) != (credit ? kReceipts : kInterest)) {
                sums[credit][0][2] += cents;
            }
        }
        Query h(db, QStringLiteral("SELECT refHorseID, dblAmount, bVATCharge FROM %1")
                        .arg(credit ? QStringLiteral("tGLHorseCredit")
                                    : QStringLiteral("tGLHorseCharge")));
        h.exec();
        while (h.next()) {
            const auto horse = lines.find(h.lng(0));
            if (horse == lines.end()) {
                continue;
            }
            for (const OwnerShare& share : SplitCents(ToCents(h.dbl(1)), horse->second)) {
                const auto owner = chargeVat.find(share.owner);
                if (owner == chargeVat.end()) {
                    continue;
                }
                if (h.lng(2) != 0 && owner->second) {
                    sums[credit][1][0] += share.cents;
                    sums[credit][1][1] += RateOfCents(share.cents, rate);
                } else {
                    sums[credit][1][2] += share.cents;
                }
            }
        }
    }
    // The yard has rows of every kind, so the comparison says something.
    EXPECT_GT(sums[0][0][0], 0);
    EXPECT_GT(sums[0][1][0], 0);
    EXPECT_GT(sums[0][1][2], 0);
    EXPECT_GT(nonVatOwnersVatRows, 0);
    auto line = [&](int credit, int horse, int column) {
        return (credit ? -1 : 1) * sums[credit][horse][column];
    };
    const qint64 vatable = line(0, 0, 0) + line(0, 1, 0) + line(1, 0, 0) + line(1, 1, 0);
    const qint64 vat = line(0, 0, 1) + line(0, 1, 1) + line(1, 0, 1) + line(1, 1, 1);
    const qint64 expected[20] = {
        line(0, 0, 0), line(0, 0, 1), line(0, 0, 0) + line(0, 0, 1),
        line(0, 1, 0), line(0, 1, 1), line(0, 1, 0) + line(0, 1, 1),
        line(1, 0, 0), line(1, 0, 1), line(1, 0, 0) + line(1, 0, 1),
        line(1, 1, 0), line(1, 1, 1), line(1, 1, 0) + line(1, 1, 1),
        vatable,       vat,           vatable + vat,
        line(0, 0, 2), line(0, 1, 2), line(1, 0, 2), line(1, 1, 2),
        line(0, 0, 2) + line(0, 1, 2) + line(1, 0, 2) + line(1, 1, 2)};
    const std::vector<VatRow> rows = vatRows(db);
    ASSERT_EQ(rows.size(), 20u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ToCents(rows[i].total), expected[i]) << rows[i].description.toStdString();
        EXPECT_DOUBLE_EQ(rows[i].total, FromCents(expected[i]));  // stored as cents / 100
    }
}

// A yard worked out by hand at 15 %:
// - Bay Lady, 599.50 VAT-able, charged to Vance (45 %, VAT) and Nel (55 %, no
//   VAT): 599.50 x 45 % = 269.775 and x 55 % = 329.725; the cent still missing
//   goes to the larger percentage: Vance 269.77 (VAT 40.4655 -> 40.47), Nel
//   329.73, non-VAT-able for him. A non-VAT credit of 10.01: Vance 4.50
//   (4.5045), Nel 5.51 (5.5055, the larger remainder).
// - Trio, 100.10 VAT-able, three owners of 33.333 % (all charged VAT): charged
//   total 100.10 x 99.999 % = 100.099 -> 100.10; each 33.3663 -> 33.36, the two
//   missing cents to the lower keys: 33.37, 33.37, 33.36; VAT 5.0055 -> 5.01,
//   5.01, 5.004 -> 5.00: 15.02.
// - Vance's owner charge 33.35 with VAT (5.0025 -> 5.00) and credit 10.10 with
//   VAT (1.515 -> 1.52), interest 12.34; Nel's owner charge 200.00 flagged VAT
//   (not charged: non-VAT-able) and a receipt of 100.00.
class HandWorkedYard : public LedgerReportTest {
  protected:
    void SetUp() override {
        LedgerReportTest::SetUp();
        training = addAccount(QStringLiteral("Training"));
        vance = addOwner(QStringLiteral("Vance"), QStringLiteral("V"));
        nel = addOwner(QStringLiteral("Nel"), QStringLiteral("N"));
        execSql(db, QStringLiteral("UPDATE tOwner SET bChargeVAT = 0 WHERE OwnerIR = ?"), {nel});
        for (const char* name : {"Trio A", "Trio B", "Trio C"}) {
            trio.push_back(addOwner(QLatin1String(name), QStringLiteral("T")));
        }
        bay = addHorse(QStringLiteral("Bay Lady"), true);
        addPartner(bay, vance, 45, true);
        addPartner(bay, nel, 55, true);
        trioHorse = addHorse(QStringLiteral("Trio"), true);
        for (qint64 o : trio) {
            addPartner(trioHorse, o, 33.333, true);
        }
    }
    // The month's rows, in the open month's tables or (prefix "tMonth") the history's.
    void postMonth(const QString& prefix = QStringLiteral("tGL"),
                   const QString& date = QStringLiteral("2011/05/10")) {
        addHorseRow(prefix + QStringLiteral("HorseCharge"), bay, training, 599.50, true, date);
        addHorseRow(prefix + QStringLiteral("HorseCredit"), bay, training, 10.01, false, date);
        addHorseRow(prefix + QStringLiteral("HorseCharge"), trioHorse, training, 100.10, true, date);
        addOwnerRow(prefix + QStringLiteral("OwnerCharge"), vance, training, 33.35, true, date);
        addOwnerRow(prefix + QStringLiteral("OwnerCredit"), vance, training, 10.10, true, date);
        addOwnerRow(prefix + QStringLiteral("OwnerCharge"), vance, kInterest, 12.34, false, date);
        addOwnerRow(prefix + QStringLiteral("OwnerCharge"), nel, training, 200, true, date);
        addOwnerRow(prefix + QStringLiteral("OwnerCredit"), nel, kReceipts, 100, false, date);
    }
    // What the month end does with the open month's rows.
    void moveToHistory() {
        for (const char* kind : {"OwnerCharge", "OwnerCredit", "HorseCharge", "HorseCredit"}) {
            const QString subject = QLatin1String(kind).startsWith(QLatin1String("Owner"))
                                        ? QStringLiteral("refOwnerID")
                                        : QStringLiteral("refHorseID");
            execSql(db, QStringLiteral("INSERT INTO tMonth%1 (%2, refGLAccountNameID, "
                                       "strDescription, dblAmount, dteDate, bVATCharge) SELECT %2, "
                                       "refGLAccountNameID, strDescription, dblAmount, dteDate, "
                                       "bVATCharge FROM tGL%1")
                            .arg(QLatin1String(kind), subject));
            execSql(db, QStringLiteral("DELETE FROM tGL") + QLatin1String(kind));
        }
    }
    // The twenty totals in the report's order, in cents.
    std::vector<qint64> totals() {
        std::vector<qint64> out;
        for (const VatRow& r : vatRows(db)) {
            out.push_back(ToCents(r.total));
        }
        return out;
    }

    qint64 training = 0, vance = 0, nel = 0, bay = 0, trioHorse = 0;
    std::vector<qint64> trio;
};

// The figures worked out above, section by section.
const std::vector<qint64> kHandWorked = {
    3335,  500,   3835,            // owner charges: 33.35, VAT 5.00
    36987, 5549,  42536,           // horse charges: 269.77 + 100.10, VAT 40.47 + 15.02
    -1010, -152,  -1162,           // owner credits: 10.10, VAT 1.52
    0,     0,     0,               // horse credits: none VAT-able
    39312, 5897,  45209,           // 33.35 + 369.87 - 10.10; 5.00 + 55.49 - 1.52
    20000, 32973, 0,     -1001, 51972};  // Nel's 200.00, his 329.73, the credit 10.01

TEST_F(HandWorkedYard, TheOpenMonthsReportIsWorkedOutInWholeCents) {
    postMonth();
    // A row dated outside the month is still the open month's.
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), vance, training, 0.01, false,
                QStringLiteral("2011/04/28"));
    std::vector<qint64> expected = kHandWorked;
    expected[15] += 1;
    expected[19] += 1;
    const VatSums s = ComputeVatReport(db, VatSources::OpenMonth());
    EXPECT_EQ(totals(), expected);
    EXPECT_DOUBLE_EQ(s.outputVat, 58.97);
    EXPECT_DOUBLE_EQ(s.horseChargesVat, 369.87);
    EXPECT_DOUBLE_EQ(s.vatOnHorseCharges, 55.49);  // not 369.87 x 15 % = 55.48
    EXPECT_DOUBLE_EQ(s.horseChargesNonVat, 329.73);
    const QString t = Simplified(render(QStringLiteral("crVatReport"), VatReportStatement()));
    EXPECT_TRUE(t.contains(QStringLiteral("Total Output VAT 58.97"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total Non Vatable Sales 519.73")));
}

// The invoices of the month charge the VAT the report shows: the VAT and the
// VAT-able amounts of every owner's invoice added up equal the report's.
TEST_F(HandWorkedYard, TheInvoicesChargeTheVatTheReportShows) {
    postMonth();
    ComputeVatReport(db, VatSources::OpenMonth());
    const std::vector<qint64> report = totals();
    std::vector<qint64> owners{vance, nel};
    owners.insert(owners.end(), trio.begin(), trio.end());
    BuildInvoiceScratch(db, owners, QStringLiteral("2011/05/31"));
    qint64 vat = 0, vatable = 0;
    Query q(db, QStringLiteral("SELECT dblVVat, dblVExcl FROM tmpInvoice"));
    q.exec();
    while (q.next()) {
        vat += ToCents(q.dbl(0));
        vatable += ToCents(q.dbl(1));
    }
    EXPECT_EQ(vat, report[13]);      // Total Output VAT, 58.97
    EXPECT_EQ(vatable, report[12]);  // Total Vatable Charges and Credits, 393.12
}

// A closed month's report is the one its month end kept: changing the
// partnerships or an owner's VAT setting later changes nothing, and rows of
// the month dated outside it still count.
TEST_F(HandWorkedYard, AClosedMonthShowsTheReportItsMonthEndKept) {
    postMonth(QStringLiteral("tGL"), QStringLiteral("2011/04/28"));
    const VatSums kept = StoreClosedMonthVatReport(db, QStringLiteral("2011/05"),
                                                   QStringLiteral("2011/05/31"));
    EXPECT_DOUBLE_EQ(kept.outputVat, 58.97);
    EXPECT_EQ(countRows(db, QStringLiteral("tMonthVatReport")), 20);
    // The month end moves the rows to the history; afterwards the partners change.
    moveToHistory();
    execSql(db, QStringLiteral("UPDATE tHorseOwner SET bCharge = 0 WHERE refOwnerID = ?"), {vance});
    execSql(db, QStringLiteral("UPDATE tOwner SET bChargeVAT = 1"));

    ComputeClosedMonthsVatReport(db, QStringLiteral("2011/05/01"), QStringLiteral("2011/05/31"));
    EXPECT_EQ(totals(), kHandWorked);
    Query q(db, QStringLiteral("SELECT strMonth, dteDate, strDescription FROM tMonthVatReport "
                               "WHERE intGroup = 5 AND intGroupOrder = 2"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(0), QStringLiteral("2011/05"));
    EXPECT_EQ(q.str(1), QStringLiteral("2011/05/31"));
    EXPECT_EQ(q.str(2), QStringLiteral("Total Output VAT"));

    // A period that holds no month end's date shows none of its report, and
    // the rows of a kept month are not worked out again.
    ComputeClosedMonthsVatReport(db, QStringLiteral("2011/04/01"), QStringLiteral("2011/05/30"));
    EXPECT_EQ(totals(), std::vector<qint64>(20, 0));

    // Two month ends: each line added; the totals still the sums of the lines.
    StoreClosedMonthVatReport(db, QStringLiteral("2011/06"), QStringLiteral("2011/06/30"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), vance, training, 0.10, true);
    StoreClosedMonthVatReport(db, QStringLiteral("2011/07"), QStringLiteral("2011/07/31"));
    const VatSums both =
        ComputeClosedMonthsVatReport(db, QStringLiteral("2011/05/01"), QStringLiteral("2011/07/31"));
    std::vector<qint64> expected = kHandWorked;
    for (size_t i : {0, 2, 12, 14}) {
        expected[i] += 10;  // 0.10 and its VAT 0.015 -> 0.02
    }
    for (size_t i : {1, 2, 13, 14}) {
        expected[i] += 2;
    }
    EXPECT_EQ(totals(), expected);
    EXPECT_DOUBLE_EQ(both.outputVat, 58.99);
    // A month end kept again replaces its rows.
    StoreClosedMonthVatReport(db, QStringLiteral("2011/07"), QStringLiteral("2011/07/31"));
    EXPECT_EQ(countRows(db, QStringLiteral("tMonthVatReport")), 60);

    EXPECT_THROW(StoreClosedMonthVatReport(db, QStringLiteral("2011/13"),
                                           QStringLiteral("2011/07/31")),
                 std::invalid_argument);
    EXPECT_THROW(StoreClosedMonthVatReport(db, QStringLiteral("2011/07"), QStringLiteral("31/07/2011")),
                 std::invalid_argument);
}

// Months closed before the reports were kept: worked out from the history
// rows dated in the period with today's partners, in whole cents and without
// VAT for an owner not charged VAT. Once a month end kept its report, the rows
// it moved to the history are its own, whatever their dates.
TEST_F(HandWorkedYard, MonthsClosedWithoutAKeptReportAreWorkedOutFromTheirRows) {
    postMonth(QStringLiteral("tMonth"), QStringLiteral("2011/03/15"));
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), vance, training, 1000, true,
                QStringLiteral("2011/04/01"));
    ComputeClosedMonthsVatReport(db, QStringLiteral("2011/03/01"), QStringLiteral("2011/03/31"));
    EXPECT_EQ(totals(), kHandWorked);

    // April's month end keeps its report, of one charge of 0.20 (VAT 0.03)
    // dated back in March, and moves it to the history.
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), vance, training, 0.20, true,
                QStringLiteral("2011/03/31"));
    StoreClosedMonthVatReport(db, QStringLiteral("2011/04"), QStringLiteral("2011/04/30"));
    moveToHistory();
    ComputeClosedMonthsVatReport(db, QStringLiteral("2011/03/01"), QStringLiteral("2011/03/31"));
    EXPECT_EQ(totals(), kHandWorked);

    // March and April: the earlier rows dated in them (1000.00, VAT 150.00)
    // and April's kept report.
    ComputeClosedMonthsVatReport(db, QStringLiteral("2011/03/01"), QStringLiteral("2011/04/30"));
    std::vector<qint64> expected = kHandWorked;
    for (size_t i : {0, 2, 12, 14}) {
        expected[i] += 100000 + 20;
    }
    for (size_t i : {1, 2, 13, 14}) {
        expected[i] += 15000 + 3;
    }
    EXPECT_EQ(totals(), expected);
}

}  // namespace
}  // namespace kelvo::test
