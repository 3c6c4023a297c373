// Reports over the closed months: a generated yard whose May and June are
// closed and whose July is open. The ten journals and the VAT report over
// each range equal sums worked out here from the history rows and today's
// partnerships; the stored invoices print again as the month end printed
// them; kelvo-cli report --history runs the same reports.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <map>
#include <set>
#include <tuple>

#include "ReportTestSupport.h"
#include "common/Money.h"
#include "ledger/Ledger.h"
#include "ledger/MonthEnd.h"
#include "ledger/YardGenerator.h"
#include "reports/HistoryStatements.h"
#include "reports/InvoiceStatements.h"
#include "support/ToolEnvironment.h"

namespace kelvo::test {
namespace {

// Checks that reports over closed months match sums computed here from the history tables. SetUp
// generates a yard, saves the open-month VAT report just before May's month end, and keeps the
// invoices that month end printed. It then closes May, posts and closes June, and posts July,
// which stays open. expected() reads the tMonth history rows, today's tHorseOwner lines and the
// owners' VAT flags, and splits horse rows into whole-cent owner shares. The tests compare
// journals, the VAT report, reprinted invoices and kelvo-cli output against those sums. The
// open-month VAT rows must be read before closeMonth runs.
struct HistoryRow {
    QString table;       // OwnerCharge, OwnerCredit, HorseCharge, HorseCredit
    qint64 subject = 0;  // owner or horse
    qint64 account = 0;
    double amount = 0;
    bool vat = false;
    // Held as text and compared as strings against the range bounds, which orders correctly only
    // because every date here is zero-padded yyyy/MM/dd.
    QString date;
};

// What each report over a range should hold, worked out row by row.
struct Expected {
    // Only journals with at least one row in the range get a key, so readers use count() before
    // at().
    std::map<Journal, int> rows;
    // Unrounded sums of the stored amounts, compared with each journal's Amt column.
    std::map<Journal, double> amounts;
    // One entry per GL account seen in the range; the summary owner journals must have exactly one
    // row per key.
    std::map<qint64, double> ownerChargesByAccount, ownerCreditsByAccount;
    // Charged and uncharged shares of the non-VAT and the VAT horse rows.
    double chargeShares[2][2] = {}, creditShares[2][2] = {};  // [vat][charged]
    // The eight VAT and non-VAT sums that ComputeVatReportForPeriod returns, built from whole-cent
    // values.
    VatSums vat;
};

// Every helper queries db live, so its result depends on whether it runs before or after
// closeMonth, postMonth or a test's own SQL edits.
class ClosedMonths : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        YardOptions options;
        // A fixed seed makes the generated yard the same on every run, so counts such as the one
        // checked in the invoice test are stable.
        options.seed = 11;
        options.month = QDate(2011, 5, 1);
        GenerateYard(db, options);
        // The VAT report printed just before the month end.
        ComputeVatReport(db, VatSources::OpenMonth());
        // Captured here because the closed-month test compares it with a report computed after May
        // is closed.
        openMonthVat = vatRows();
        // Only May's printed invoices are kept; June's close returns text that is dropped.
        monthEndPrint = closeMonth("2011/05/31");
        // June posts for every third horse and owner, and July for every fifth, so the months hold
        // different rows.
        postMonth(6, 3);
        closeMonth("2011/06/30");
        postMonth(7, 5);
    }

    // Runs the month end and returns the text of the invoices it printed.
    QString closeMonth(const char* date) {
        QString printed;
        MonthEndHooks hooks;
        // The lambda writes printed by reference. If the month end never calls outputs, printed
        // stays empty, and the invoice test asserts that it is not.
        hooks.outputs = [&](qint64 first) {
            printed = render(QStringLiteral("crInvoiceMonthEnd"), MonthEndInvoiceStatement(first));
        };
        const MonthEndResult r = RunMonthEnd(db, QString::fromLatin1(date), hooks);
        // EXPECT rather than ASSERT, so a failed month end is reported but SetUp still goes on.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return printed;
    }

    // Owner and horse charges and credits of every kind through the month.
    void postMonth(int month, int step) {
        const std::vector<qint64> horses = keys("SELECT HorseIR FROM tHorse ORDER BY HorseIR");
        const std::vector<qint64> owners = keys("SELECT OwnerIR FROM tOwner ORDER BY OwnerIR");
        // Accounts 1 and 3 are excluded here because expected() treats them specially, and the
        // loops below pick them explicitly.
        const std::vector<qint64> accounts =
            keys("SELECT GLAccountNameIR FROM tGLAccountName WHERE GLAccountNameIR > 3");
        // Index i, not a counter, drives the amounts and dates, so step 3 gives i = 0, 3, 6, and
        // so on.
        for (size_t i = 0; i < horses.size(); i += size_t(step)) {
            HorseEntry e;
            e.horseId = horses[i];
            e.accountNameId = accounts[i % accounts.size()];
            e.description = QStringLiteral("Entry %1").arg(i);
            // For example, i = 4 gives 100 + 4 × 7.35 = 129.40.
            e.amount = 100 + double(i) * 7.35;
            // The day is 1 + i % 30, so i = 31 posts on day 02; the month is zero-padded to "06"
            // or "07".
            e.date = QStringLiteral("2011/%1/%2")
                         .arg(month, 2, 10, QLatin1Char('0'))
                         .arg(int(1 + i % 30), 2, 10, QLatin1Char('0'));
            // VAT is flagged on even indices only.
            e.vat = i % 2 == 0;
            PostHorseCharge(db, e);
            // Every fourth index also gets a credit, reusing the charge's horse, account, date and
            // VAT flag (always true here) with a fixed 12.50.
            if (i % 4 == 0) {
                e.amount = 12.5;
                PostHorseCredit(db, e);
            }
        }
        for (size_t i = 0; i < owners.size(); i += size_t(step)) {
            OwnerEntry e;
            e.ownerId = owners[i];
            // Every fifth owner index is charged to account 1, which expected() leaves out of the
            // non-VAT owner charges.
            e.accountNameId = i % 5 == 0 ? 1 : accounts[i % accounts.size()];  // some interest
            e.description = QStringLiteral("Owner entry %1").arg(i);
            e.amount = 40 + double(i);
            // Days run from 02 to 28, so they are valid in every month.
            e.date = QStringLiteral("2011/%1/%2")
                         .arg(month, 2, 10, QLatin1Char('0'))
                         .arg(int(2 + i % 27), 2, 10, QLatin1Char('0'));
            e.vat = i % 3 == 0;
            PostOwnerCharge(db, e);
            // Even indices credit account 3, counted as receipts. Odd indices keep the charge's
            // account, which can still be 1 for i = 5, 15, and so on.
            e.accountNameId = i % 2 == 0 ? 3 : e.accountNameId;  // some receipts
            e.amount = 25;
            // Every posted owner gets one 25.00 credit carrying the same VAT flag as the charge.
            PostOwnerCredit(db, e);
        }
    }

    std::vector<qint64> keys(const char* sql) {
        std::vector<qint64> out;
        Query q(db, QString::fromLatin1(sql));
        q.exec();
        while (q.next()) {
            // Reads the first column as a 64-bit key; row order follows the query's ORDER BY.
            out.push_back(q.lng(0));
        }
        return out;
    }

    // Returns tuples of (group, order in group, description, total). The fixed order lets two
    // calls be compared position by position.
    std::vector<std::tuple<int, int, QString, double>> vatRows() {
        std::vector<std::tuple<int, int, QString, double>> out;
        Query q(db, QStringLiteral("SELECT intGroup, intGroupOrder, strDescription, dblTotal "
                                   "FROM tmpVatReport ORDER BY intGroup, intGroupOrder"));
        q.exec();
        while (q.next()) {
            out.emplace_back(q.lng(0), q.lng(1), q.str(2), q.dbl(3));
        }
        return out;
    }

    std::vector<HistoryRow> historyRows() {
        std::vector<HistoryRow> out;
        for (const char* kind : {"OwnerCharge", "OwnerCredit", "HorseCharge", "HorseCredit"}) {
            // Owner tables key rows by refOwnerID and horse tables by refHorseID; the kind also
            // completes the tMonth table name.
            const QString subject = QString::fromLatin1(kind).startsWith(QLatin1String("Owner"))
                                        ? QStringLiteral("refOwnerID")
                                        : QStringLiteral("refHorseID");
            Query q(db, QStringLiteral("SELECT %1, refGLAccountNameID, dblAmount, bVATCharge, "
                                       "dteDate FROM tMonth%2")
                            .arg(subject, QLatin1String(kind)));
            q.exec();
            while (q.next()) {
                out.push_back(
                    {QLatin1String(kind), q.lng(0), q.lng(1), q.dbl(2), q.lng(3) != 0, q.str(4)});
            }
        }
        return out;
    }

    // Each horse's partnership lines as they are now: the charged ones, and
    // the units of every line's percentage with the number of uncharged lines.
    struct Lines {
        std::vector<ShareLine> charged;
        // Sum of PercentUnits over every line, charged or not. unitsOf scales a row by it to get
        // the whole horse's billed cents.
        qint64 allUnits = 0;
        // Lines not charged. Their share is counted only when this is nonzero.
        int uncharged = 0;
    };
    std::map<qint64, Lines> partnerships() {
        std::map<qint64, Lines> out;
        Query q(db, QStringLiteral("SELECT refHorseID, refOwnerID, dblPercentage, bCharge "
                                   "FROM tHorseOwner"));
        q.exec();
        while (q.next()) {
            // operator[] creates a horse's entry on its first line, so only horses with at least
            // one line appear.
            Lines& l = out[q.lng(0)];
            l.allUnits += PercentUnits(q.dbl(2));
            if (q.lng(3) != 0) {
                l.charged.push_back({q.lng(1), q.dbl(2)});
            } else {
                ++l.uncharged;
            }
        }
        return out;
    }
    // Maps each current owner to his VAT flag. expected() uses at(), which throws for an owner no
    // longer in tOwner.
    std::map<qint64, bool> ownersChargedVat() {
        std::map<qint64, bool> out;
        Query q(db, QStringLiteral("SELECT OwnerIR, bChargeVAT FROM tOwner"));
        q.exec();
        while (q.next()) {
            out[q.lng(0)] = q.lng(1) != 0;
        }
        return out;
    }

    // cents x units / 1000000, halves away from zero.
    static qint64 unitsOf(qint64 cents, qint64 units) {
        // Works on the magnitude so rounding is symmetric. For example, cents = -1234 and units =
        // 500000 give 617000000 + 500000 = 617500000, which divides to 617 and is negated to -617.
        const qint64 magnitude = (cents < 0 ? -cents : cents) * units;
        const qint64 rounded = (magnitude + 500000) / 1000000;
        return cents < 0 ? -rounded : rounded;
    }

    // The sums in whole cents, as the invoices bill them: an owner's rows
    // and his whole-cent shares of the horse rows are VAT-able when flagged
    // and he is charged VAT.
    Expected expected(const QString& from, const QString& to) {
        // Read on each call, so the partnership edit in the journals test is reflected in the
        // expected shares.
        const auto shares = partnerships();
        const auto chargeVat = ownersChargedVat();
        Expected e;
        for (const HistoryRow& r : historyRows()) {
            // Bounds are inclusive. When From is after To, no date can pass, so every sum stays
            // zero.
            if (r.date < from || r.date > to) {
                continue;
            }
            // Adds one row and the raw amount to a journal; the owner-credit branch calls it twice
            // per row.
            auto count = [&](Journal j) {
                ++e.rows[j];
                e.amounts[j] += r.amount;
            };
            // VAT sums use the row rounded to whole cents, while the journal amounts use the
            // unrounded value.
            const qint64 cents = ToCents(r.amount);
            if (r.table == QLatin1String("OwnerCharge")) {
                count(Journal::DetailedOwnerCharges);
                e.ownerChargesByAccount[r.account] += r.amount;
                // VAT-able only when the row is flagged and its owner is charged VAT. Otherwise
                // the row is non-VAT, unless it is on account 1, which goes in neither sum.
                if (r.vat && chargeVat.at(r.subject)) {
                    e.vat.ownerChargesVat += FromCents(cents);
                } else if (r.account != 1) {
                    e.vat.ownerChargesNonVat += FromCents(cents);
                }
            } else if (r.table == QLatin1String("OwnerCredit")) {
                count(Journal::DetailedOwnerCredits);
                // Every owner credit counts once in the full journal and in exactly one of the
                // receipts-only and excluding-receipts journals.
                count(r.account == 3 ? Journal::DetailedOwnerCreditsRcptsOnly
                                     : Journal::DetailedOwnerCreditsExclRcpts);
                e.ownerCreditsByAccount[r.account] += r.amount;
                if (r.vat && chargeVat.at(r.subject)) {
                    e.vat.ownerCreditsVat += FromCents(cents);
                } else if (r.account != 3) {
                    e.vat.ownerCreditsNonVat += FromCents(cents);
                }
            } else {
                const bool charge = r.table == QLatin1String("HorseCharge");
                count(charge ? Journal::DetailedHorseCharges : Journal::DetailedHorseCredits);
                const auto it = shares.find(r.subject);
                // A horse with no partnership lines still counts in its detailed journal but adds
                // nothing to the shares or VAT.
                if (it == shares.end()) {
                    continue;
                }
                auto& split = charge ? e.chargeShares : e.creditShares;
                qint64 charged = 0;
                // Each charged owner's whole-cent share is taxed on his own flag, so one horse row
                // can feed both the VAT and the non-VAT sum.
                for (const OwnerShare& share : SplitCents(cents, it->second.charged)) {
                    charged += share.cents;
                    const bool taxed = r.vat && chargeVat.at(share.owner);
                    double& vatSum = charge ? (taxed ? e.vat.horseChargesVat
                                                     : e.vat.horseChargesNonVat)
                                            : (taxed ? e.vat.horseCreditsVat
                                                     : e.vat.horseCreditsNonVat);
                    vatSum += FromCents(share.cents);
                }
                // The bool r.vat selects row 0 or 1, and column 1 holds the charged total.
                split[r.vat][1] += FromCents(charged);
                if (it->second.uncharged > 0) {
                    // The uncharged part is the whole scaled row minus the charged cents. For
                    // example, if unitsOf gives 1000 and the charged shares total 600, this adds
                    // 4.00.
                    split[r.vat][0] += FromCents(unitsOf(cents, it->second.allUnits) - charged);
                }
            }
        }
        return e;
    }

    static double column(const ReportData& data, const char* name) {
        double sum = 0;
        const int c = data.column(QLatin1String(name));
        EXPECT_GE(c, 0) << name;
        for (const QVariantList& row : data.rows) {
            sum += row[c].toDouble();
        }
        return sum;
    }

    std::vector<std::tuple<int, int, QString, double>> openMonthVat;
    // The text of May's month-end invoices, rendered through the same render call the reprint test
    // uses.
    QString monthEndPrint;
};

TEST_F(ClosedMonths, AClosedMonthsVatReportEqualsTheOneOfItsOpenMonth) {
    // The VAT report is recomputed for May from the closed data, with the same 20-row layout as
    // the saved open-month one.
    ComputeVatReportForPeriod(db, QStringLiteral("2011/05/01"), QStringLiteral("2011/05/31"));
    const auto closed = vatRows();
    ASSERT_EQ(closed.size(), 20u);
    ASSERT_EQ(openMonthVat.size(), 20u);
    for (size_t i = 0; i < closed.size(); ++i) {
        // Descriptions and totals must match row for row, which relies on both sides being read in
        // group order.
        EXPECT_EQ(std::get<2>(closed[i]), std::get<2>(openMonthVat[i]));
        EXPECT_NEAR(std::get<3>(closed[i]), std::get<3>(openMonthVat[i]), 1e-6)
            << std::get<2>(closed[i]).toStdString();
    }
    // A nonzero output VAT keeps the equality from passing on two all-zero reports.
    EXPECT_GT(std::get<3>(closed[13]), 0.0);  // Total Output VAT
}

TEST_F(ClosedMonths, JournalsAndVatOverEachRangeHoldTheRowsDatedInIt) {
    // The VAT report over the rows dated in a range: months closed before
    // their reports were kept.
    execSql(db, QStringLiteral("DELETE FROM tMonthVatReport"));
    // The history uses today's partnerships: a partner of the first horse
    // stops being charged after its months were closed.
    execSql(db, QStringLiteral("UPDATE tHorseOwner SET bCharge = 0 WHERE HorseOwnerIR = (SELECT "
                               "MIN(HorseOwnerIR) FROM tHorseOwner WHERE bCharge <> 0)"));
    // The total of the four history tables, which the starting-range check expects the detailed
    // journals to reach.
    const int allRows = countRows(db, "tMonthOwnerCharge") + countRows(db, "tMonthOwnerCredit") +
                        countRows(db, "tMonthHorseCharge") + countRows(db, "tMonthHorseCredit");
    // More than 1000 rows ensures the ranges below cover a substantial amount of data.
    ASSERT_GT(allRows, 1000);
    struct Range {
        const char* what;
        QString from, to;
        // When set, every journal and the VAT report must come back empty.
        bool empty;
    };
    const Range ranges[] = {
        {"May", "2011/05/01", "2011/05/31", false},
        {"June", "2011/06/01", "2011/06/30", false},
        {"part of May, by each row's own date", "2011/05/10", "2011/05/20", false},
        {"across the two months", "2011/05/20", "2011/06/10", false},
        {"one day", "2011/06/16", "2011/06/16", false},
        // The console starts at 1990/01/01 and today, after every month end.
        {"the starting range: the whole history", "1990/01/01", "2011/07/31", false},
        {"the open month is not history", "2011/07/01", "2011/07/31", true},
        {"From after To", "2011/05/31", "2011/05/01", true},
    };
    for (const Range& range : ranges) {
        // Labels any failure with the range, and below with the journal definition.
        SCOPED_TRACE(range.what);
        const Expected e = expected(range.from, range.to);
        // Counts only the detailed journals' rows, since only the default branch adds to it.
        int rows = 0;
        for (const JournalReport& j : HistoryJournalReports()) {
            SCOPED_TRACE(j.definition);
            const ReportData data =
                FetchReportData(db, HistoryJournalStatement(j.journal, range.from, range.to));
            switch (j.journal) {
                case Journal::SummaryOwnerCharges:
                case Journal::SummaryOwnerCredits: {
                    // Owner summaries have one row per GL account, with no VAT amount column.
                    const auto& byAccount = j.journal == Journal::SummaryOwnerCharges
                                                ? e.ownerChargesByAccount
                                                : e.ownerCreditsByAccount;
                    ASSERT_EQ(data.rows.size(), byAccount.size());
                    EXPECT_EQ(data.column(QStringLiteral("VATAmt")), -1);
                    for (const QVariantList& row : data.rows) {
                        const qint64 account =
                            row[data.column(QStringLiteral("GLAccountNameIR"))].toLongLong();
                        EXPECT_NEAR(row[data.column(QStringLiteral("Amt"))].toDouble(),
                                    byAccount.at(account), 1e-6);
                    }
                    break;
                }
                case Journal::SummaryHorseCharges:
                case Journal::SummaryHorseCredits: {
                    // Horse summaries are checked against the charged and uncharged shares, split
                    // by VAT flag, and against the detailed horse total.
                    const auto& s =
                        j.journal == Journal::SummaryHorseCharges ? e.chargeShares : e.creditShares;
                    EXPECT_NEAR(column(data, "NonVATCh"), s[0][1], 1e-6);
                    EXPECT_NEAR(column(data, "NonVATNoCh"), s[0][0], 1e-6);
                    EXPECT_NEAR(column(data, "VATCh"), s[1][1], 1e-6);
                    EXPECT_NEAR(column(data, "VATNoCh"), s[1][0], 1e-6);
                    EXPECT_NEAR(column(data, "Amt"),
                                e.amounts.count(j.journal == Journal::SummaryHorseCharges
                                                    ? Journal::DetailedHorseCharges
                                                    : Journal::DetailedHorseCredits)
                                    ? e.amounts.at(j.journal == Journal::SummaryHorseCharges
                                                       ? Journal::DetailedHorseCharges
                                                       : Journal::DetailedHorseCredits)
                                    : 0.0,
                                1e-6);
                    // One row per account, horse, VAT flag and date.
                    std::set<std::tuple<qint64, qint64, double, QString>> groups;
                    for (const QVariantList& row : data.rows) {
                        // A null VATCh cell is taken as the non-VAT group, so each row's key is
                        // account, horse, VAT flag and date.
                        groups.emplace(row[data.column("refGLAccountNameID")].toLongLong(),
                                       row[data.column("refHorseID")].toLongLong(),
                                       row[data.column("VATCh")].isNull() ? 0.0 : 1.0,
                                       row[data.column("dteDate")].toString());
                    }
                    // A duplicate key would shrink the set below the row count, showing a group
                    // split over two rows.
                    EXPECT_EQ(groups.size(), data.rows.size());
                    EXPECT_TRUE(data.column(QStringLiteral("NoCharge")) >= 0);
                    break;
                }
                default:
                    EXPECT_EQ(int(data.rows.size()),
                              e.rows.count(j.journal) ? e.rows.at(j.journal) : 0);
                    EXPECT_NEAR(column(data, "Amt"),
                                e.amounts.count(j.journal) ? e.amounts.at(j.journal) : 0.0, 1e-6);
                    for (const QVariantList& row : data.rows) {
                        const QString date = row[data.column("dteDate")].toString();
                        // Each row must carry its own date inside the range, not the month-end
                        // date.
                        EXPECT_TRUE(date >= range.from && date <= range.to) << date.toStdString();
                    }
                    rows += int(data.rows.size());
            }
            if (range.empty) {
                EXPECT_TRUE(data.rows.empty());
            }
        }
        // Besides returning the sums, this fills tmpVatReport, which vatRows reads next.
        const VatSums s = ComputeVatReportForPeriod(db, range.from, range.to);
        EXPECT_NEAR(s.ownerChargesVat, e.vat.ownerChargesVat, 1e-6);
        EXPECT_NEAR(s.horseChargesVat, e.vat.horseChargesVat, 1e-6);
        EXPECT_NEAR(s.ownerCreditsVat, e.vat.ownerCreditsVat, 1e-6);
        EXPECT_NEAR(s.horseCreditsVat, e.vat.horseCreditsVat, 1e-6);
        EXPECT_NEAR(s.ownerChargesNonVat, e.vat.ownerChargesNonVat, 1e-6);
        EXPECT_NEAR(s.horseChargesNonVat, e.vat.horseChargesNonVat, 1e-6);
        EXPECT_NEAR(s.ownerCreditsNonVat, e.vat.ownerCreditsNonVat, 1e-6);
        EXPECT_NEAR(s.horseCreditsNonVat, e.vat.horseCreditsNonVat, 1e-6);
        const auto vat = vatRows();
        ASSERT_EQ(vat.size(), 20u);
        double total = 0;
        for (const auto& row : vat) {
            // Absolute values keep positive and negative lines from cancelling to zero in the
            // emptiness check.
            total += std::abs(std::get<3>(row));
        }
        if (range.empty) {
            EXPECT_EQ(rows, 0);
            EXPECT_EQ(total, 0.0);
        } else {
            EXPECT_GT(rows, 0);
            EXPECT_GT(total, 0.0);
        }
        // The starting range contains every history row, so the detailed counts must add up to the
        // whole of the four tables.
        if (QString::fromLatin1(range.what).startsWith(QLatin1String("the starting range"))) {
            // Detailed owner charges, credits, horse charges and credits: every row.
            EXPECT_EQ(e.rows.at(Journal::DetailedOwnerCharges) +
                          e.rows.at(Journal::DetailedOwnerCredits) +
                          e.rows.at(Journal::DetailedHorseCharges) +
                          e.rows.at(Journal::DetailedHorseCredits),
                      allRows);
        }
    }
}

TEST_F(ClosedMonths, StoredInvoicesPrintAgainAsTheMonthEndPrintedThem) {
    // June's month end and July's postings changed every balance since May;
    // May's invoices still print as they were stored.
    std::vector<qint64> owners = keys("SELECT OwnerIR FROM tOwner ORDER BY OwnerIR");
    // Renders May's stored invoices for every owner; the result must equal the month-end print
    // exactly.
    const QString reprint = render(QStringLiteral("HisInvoice"),
                                   HistoryInvoiceStatement(QStringLiteral("2011/05/01"),
                                                           QStringLiteral("2011/05/31"), owners));
    ASSERT_FALSE(monthEndPrint.isEmpty());
    EXPECT_EQ(reprint, monthEndPrint);
    // Each stored invoice of May is there with its number.
    Query q(db, QStringLiteral("SELECT lngInvoiceNo, strSurname FROM tInvoice WHERE "
                               "dteInvoiceDate = '2011/05/31'"));
    q.exec();
    int invoices = 0;
    while (q.next()) {
        ++invoices;
        EXPECT_TRUE(reprint.contains(q.str(1))) << q.str(1).toStdString();
    }
    // More than ten invoices ensures the comparison above covers many owners, not just a few.
    EXPECT_GT(invoices, 10);
    // Two owners chosen: their invoices of the range only.
    const QString two = Simplified(
        render(QStringLiteral("HisNoHeadingInvoice"),
               HistoryInvoiceStatement(QStringLiteral("2011/06/01"), QStringLiteral("2011/06/30"),
                                       {owners[0], owners[1]}),
               {}, nullptr));
    for (size_t i = 0; i < owners.size(); ++i) {
        const QString surname =
            scalar(db, QStringLiteral("SELECT strSurname FROM tOwner WHERE OwnerIR = ?"),
                   {owners[i]})
                .toString();
        const QString number =
            scalar(db,
                   QStringLiteral("SELECT lngInvoiceNo FROM tInvoice WHERE refOwnerID = ? AND "
                                  "dteInvoiceDate = '2011/06/30'"),
                   {owners[i]})
                .toString();
        // Only the two selected owners' surnames are looked for. Every owner must still have a
        // June invoice number.
        if (i < 2) {
            EXPECT_TRUE(two.contains(surname)) << surname.toStdString();
        }
        ASSERT_FALSE(number.isEmpty());
    }
    // The June print must not contain May's invoice date.
    EXPECT_FALSE(two.contains(QStringLiteral("2011/05/31")));
}

TEST_F(ClosedMonths, TheCommandLineRunsTheHistoryReports) {
    // Computed while db is still open, because the database is closed before the tool runs.
    const Expected e = expected(QStringLiteral("2011/06/01"), QStringLiteral("2011/06/30"));
    const VatSums june =
        ComputeVatReportForPeriod(db, QStringLiteral("2011/06/01"), QStringLiteral("2011/06/30"));
    const double outputVat = june.outputVat;
    // Clearing tmpVatReport means the CSV can only come from the tool's own computation.
    execSql(db, QStringLiteral("DELETE FROM tmpVatReport"));
    db.close();  // the tool opens the file itself
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
    ASSERT_TRUE(QFileInfo::exists(tool));
    // Every run covers June from the data directory; the returned output joins stdout and stderr
    // for failure messages.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        p.start(tool, QStringList{"report", "--history", "--data-dir", dataDir(), "--from",
                                  "2011/06/01", "--to", "2011/06/30"} +
                          args);
        // Waits up to 120 seconds per run.
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::make_pair(
            p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    const QString csv = pdfPath("vat") + QStringLiteral(".csv");
    auto [code, out] = run({"--report", "VatReport", "--format", "csv", "--out", csv});
    ASSERT_EQ(code, 0) << out.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The CSV lines end in CRLF; the first line is the header.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("Description,Amount"));
    // Exactly one output VAT line must appear, with the in-process value at two decimals.
    EXPECT_EQ(lines.filter(QStringLiteral("Total Output VAT,")),
              QStringList{QStringLiteral("Total Output VAT,%1").arg(outputVat, 0, 'f', 2)});

    const QString pdf = pdfPath("horsecharges");
    std::tie(code, out) = run({"--report", "Summary Horse Charges", "--out", pdf});
    ASSERT_EQ(code, 0) << out.toStdString();
    const QString text = Simplified(PdfText(pdf));
    // The PDF title carries the journal name and the range.
    EXPECT_TRUE(text.contains(
        QStringLiteral("Horse Charges Journal Account Summary - 2011/06/01 to 2011/06/30")));
    EXPECT_TRUE(text.contains(HistorySharesNote()));
    EXPECT_TRUE(text.contains(QStringLiteral("Report total")));

    std::tie(code, out) = run({"--report", "hisDetailedOwnerCharges", "--out", pdf});
    ASSERT_EQ(code, 0) << out.toStdString();
    // The tool reports a line count equal to the expected June owner-charge rows.
    EXPECT_TRUE(out.startsWith(QStringLiteral("Wrote Owner Charges Journal (%1 lines")
                                   .arg(e.rows.at(Journal::DetailedOwnerCharges))))
        << out.toStdString();

    std::tie(code, out) = run({"--report", "crHorseList", "--out", pdf});
    // A report with no history version ends with exit code 2 and names the report in its message.
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(
        out.contains(QStringLiteral("there is no report of the closed months named "
                                    "crHorseList")));
}

}  // namespace
}  // namespace kelvo::test
