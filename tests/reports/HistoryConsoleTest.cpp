// "Accounting Report History Console" driven by object name: the range
// fields, each option's report over the range, the stored invoices' dialog,
// the charge selection seam, a range that runs backwards; the closed
// months' horse summary and VAT edge cases; the menus that open the windows.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "LedgerReportSupport.h"
#include "common/ui/Fields.h"
#include "common/ui/WindowRegistry.h"
#include "reports/HistoryStatements.h"
#include "reports/ui/AccountingHistoryConsole.h"
#include "reports/ui/ReportConsoleHorseSelection.h"
#include "reports/ui/ReportConsoleOwner.h"
#include "reports/ui/ReportViewer.h"

namespace kelvo::test {
namespace {

// One owner holds all of Bay Lady with the partner flag set. Owner charges fall on 2011/04/10 and
// 2011/03/31, and horse charges on 2011/04/30 and 2011/05/01. These dates sit on both sides of
// April's first and last days, so the tests can check that both range ends are included.
class HistoryConsole : public LedgerReportTest {
  protected:
    void SetUp() override {
        LedgerReportTest::SetUp();
        const qint64 owner = addOwner(QStringLiteral("Smith"), QStringLiteral("J"));
        const qint64 horse = addHorse(QStringLiteral("Bay Lady"), true);
        const qint64 livery = addAccount(QStringLiteral("Livery"));
        addPartner(horse, owner, 100, true);
        addOwnerRow("tMonthOwnerCharge", owner, livery, 100, true, "2011/04/10");
        addOwnerRow("tMonthOwnerCharge", owner, livery, 50, true, "2011/03/31");
        addHorseRow("tMonthHorseCharge", horse, livery, 200, false, "2011/04/30");
        addHorseRow("tMonthHorseCharge", horse, livery, 80, false, "2011/05/01");
    }
    // Buttons and options are found by object name, so a renamed widget fails the lookup.
    static void click(QWidget& w, const char* name) {
        child<QPushButton>(&w, QLatin1String(name))->click();
    }
    // The text is set directly, as typed, without the field's own validation running first.
    static void setRange(AccountingHistoryConsole& w, const char* from, const char* to) {
        w.fromField()->setText(QString::fromLatin1(from));
        w.toField()->setText(QString::fromLatin1(to));
    }
    static void choose(AccountingHistoryConsole& w, int tab, const char* option) {
        w.tabs()->setCurrentIndex(tab);
        child<QRadioButton>(&w, QLatin1String(option))->setChecked(true);
    }
    // Previews the chosen report; returns the document shown (name empty
    // when no report was shown).
    ReportDocument preview(AccountingHistoryConsole& w) {
        // Cleared so that a run which shows no viewer returns a document with an empty name.
        m_shown = {};
        if (prompts->pendingModals() == 0) {  // a run that showed nothing left its handler
            prompts->queueModal([this](QDialog* dialog) {
                // The viewer is found by the object name CRViewer1 inside the modal dialog.
                // Returning 0 closes the dialog.
                m_shown = child<ReportViewer>(dialog, QStringLiteral("CRViewer1"))->reportSource();
                return 0;
            });
        }
        click(w, "btnPreview");
        return m_shown;
    }
    // The text of a document with its lines joined.
    QString flatText(const ReportDocument& doc, const char* name) {
        QString text = DocumentText(doc, dataDir(), QString::fromLatin1(name));
        // Line breaks become spaces and runs of spaces collapse, so a phrase that wraps in the
        // document still matches.
        return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
    }
    ReportDocument m_shown;
    // Reads one total from tmpVatReport, the table the VAT report fills, by its row description.
    double vatRow(const char* description) {
        return scalar(db,
                      QStringLiteral("SELECT dblTotal FROM tmpVatReport WHERE strDescription = ?"),
                      {QString::fromLatin1(description)})
            .toDouble();
    }
};

TEST_F(HistoryConsole, OpensOnTheAccountsTabWithTheWholeHistoryAndWalksTheFields) {
    AccountingHistoryConsole w(db);
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(w.windowTitle(), "Accounting Report History Console");
    EXPECT_EQ(w.tabs()->tabText(0), "Accounts");
    EXPECT_EQ(w.tabs()->tabText(1), "Journals");
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
    // The whole history runs from the fixed 1990/01/01 up to today's date.
    EXPECT_EQ(w.fromField()->text(), "1990/01/01");
    EXPECT_EQ(w.toField()->text(), "2011/05/15");
    EXPECT_TRUE(child<QRadioButton>(&w, "optMonthlyInvoices")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&w, "optDetailedOwnerCharges")->isChecked());
    QStringList journals;
    for (QRadioButton* b : w.tabs()->widget(1)->findChildren<QRadioButton*>()) {
        journals << b->text();
    }
    EXPECT_EQ(journals,
              (QStringList{"Detailed Owner Charges", "Detailed Owner Credits",
                           "Detailed Owner Credits - Excluding Receipts",
                           "Detailed Owner Credits - Receipts Only", "Detailed Horse Charges",
                           "Detailed Horse Credits", "Summary Owner Charges",
                           "Summary Owner Credits", "Summary Horse Charges",
                           "Summary Horse Credits", "Horse / Owner Details for Selected Charges"}));
    QStringList order;
    QWidget* at = QApplication::focusWidget();
    // Each Return moves focus to the next field. At most three presses record the path from the
    // From field to the first option, and the fourth stop must be Preview.
    for (int i = 0; i < 3 && at; ++i) {
        order << at->objectName();
        QTest::keyClick(at, Qt::Key_Return);
        at = QApplication::focusWidget();
    }
    EXPECT_EQ(order, (QStringList{"txtFrom", "txtTo", "optMonthlyInvoices"}));
    EXPECT_EQ(at->objectName(), "btnPreview");
    // Escape closes the console.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(HistoryConsole, TheVatReportAndJournalsCoverTheRangeBothDaysIncluded) {
    AccountingHistoryConsole w(db);
    // 2011/4/1 is rewritten to 2011/04/01 before the report runs, as checked just below.
    setRange(w, "2011/4/1", "2011/04/30");  // typed dates are rewritten
    choose(w, 0, "optVatReport");
    ReportDocument doc = preview(w);
    EXPECT_EQ(doc.name, "crVatReport");
    EXPECT_EQ(w.fromField()->text(), "2011/04/01");
    // Only the 2011/04/10 owner charge of 100 falls in April. Its VAT is 15, and the 2011/03/31
    // charge of 50 stays out.
    EXPECT_NEAR(vatRow("Vatable Owner Charges"), 100, 1e-9);
    // The 200 dated 2011/04/30 counts, so the To date is included. The 80 dated 2011/05/01 does
    // not.
    EXPECT_NEAR(vatRow("Horse Charges - Non Vatable"), 200, 1e-9);
    EXPECT_NEAR(vatRow("VAT on Owner Charges"), 15, 1e-9);
    QString text = flatText(doc, "vat");
    EXPECT_TRUE(
        text.contains("Entries dated 2011/04/01 to 2011/04/30. Horse shares are taken "
                      "from today's partnerships"));

    // Widening the range by one day at each end takes in the other horse charge: 200 + 80 = 280.
    setRange(w, "2011/03/31", "2011/05/01");
    choose(w, 1, "optSummaryHorseCharges");
    doc = preview(w);
    EXPECT_EQ(doc.name, "hisSummaryHorseCharges");
    text = flatText(doc, "horse");
    EXPECT_TRUE(text.contains("Horse Charges Journal Account Summary - 2011/03/31 to 2011/05/01"));
    EXPECT_TRUE(text.contains(HistorySharesNote()));
    EXPECT_TRUE(text.contains("Report total 280.00 0.00 0.00 0.00 280.00"));

    choose(w, 1, "optDetailedOwnerCharges");
    doc = preview(w);
    EXPECT_EQ(doc.name, "hisDetailedOwnerCharges");
    // In 2011/03/31 to 2011/05/01 both owner charges fall in range, so there are two detail rows.
    EXPECT_EQ(doc.detailRows, 2);
}

TEST_F(HistoryConsole, ARangeThatRunsBackwardsOrIsNoDateRunsNoReport) {
    AccountingHistoryConsole w(db);
    // A marker row in the VAT scratch table shows the refused runs below never cleared or refilled
    // it.
    execSql(db,
            "INSERT INTO tmpVatReport (strDescription, dblTotal, intGroup, intGroupOrder) "
            "VALUES ('kept', 1, 1, 1)");
    for (const char* option : {"optVatReport", "optMonthlyInvoices"}) {
        setRange(w, "2011/05/01", "2011/04/30");
        choose(w, 0, option);
        EXPECT_EQ(preview(w).name, QString());
        EXPECT_EQ(prompts->lastText(), ReversedPeriodText("2011/05/01", "2011/04/30"));
    }
    setRange(w, "2011/05/01", "2011/04/30");
    choose(w, 1, "optSummaryOwnerCharges");
    EXPECT_EQ(preview(w).name, QString());
    EXPECT_EQ(prompts->lastText(),
              "From (2011/05/01) is after To (2011/04/30): no entry lies "
              "between them, so the report would be empty. Change From or To.");
    // February 30 does not exist, so the From date is refused before anything runs.
    setRange(w, "2011/02/30", "2011/04/30");
    EXPECT_EQ(preview(w).name, QString());
    EXPECT_EQ(prompts->lastText(), "From: 2011/02/30 is not a date. Enter yyyy/mm/dd.");
    EXPECT_EQ(countRows(db, "tmpVatReport"), 1);
}

// Print with Monthly Invoices opens the owner invoice dialog in history mode: not the current
// month, no export button, and the console's range passed as its From and To.
TEST_F(HistoryConsole, MonthlyInvoicesOpenTheStoredInvoicesOfTheRange) {
    AccountingHistoryConsole w(db);
    setRange(w, "2011/04/01", "2011/04/30");
    ReportConsoleOwner* opened = nullptr;
    bool currentMonth = true, exportShown = true;
    QString from, to;
    prompts->queueModal([&](QDialog* dialog) {
        opened = qobject_cast<ReportConsoleOwner*>(dialog);
        if (opened) {
            currentMonth = opened->g_CurrentMonth;
            exportShown = child<QPushButton>(opened, "btnExportInvoices")->isVisibleTo(opened);
            from = opened->g_strFrom;
            to = opened->g_strTo;
        }
        return 0;
    });
    click(w, "btnPrint");
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(currentMonth);
    EXPECT_FALSE(exportShown);
    EXPECT_EQ(from, "2011/04/01");
    EXPECT_EQ(to, "2011/04/30");
}

TEST_F(HistoryConsole, SelectedChargesOpenTheChargeDialogWithItsOwnDates) {
    AccountingHistoryConsole w(db);
    choose(w, 1, "optHorseOwnerDetailsforSelectedCharges");
    setRange(w, "2011/05/01", "2011/04/30");  // the dialog has its own dates
    QString name, caption;
    QWidget* owner = nullptr;
    prompts->queueModal([&](QDialog* dialog) {
        name = dialog->objectName();
        caption = dialog->windowTitle();
        owner = dialog->parentWidget();
        return int(QDialog::Rejected);
    });
    click(w, "btnPreview");
    // No handler left pending shows the queued one ran, so a modal dialog really opened despite
    // the reversed range.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(name, "ReportConsoleCharge");
    EXPECT_EQ(caption, "Select Charges for Report");
    // The charge dialog's parent is the console's own window.
    EXPECT_EQ(owner, w.window());
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

class HistoryEdges : public LedgerReportTest {};

TEST_F(HistoryEdges, HorseRowsSplitByTodaysPartnersDateByDate) {
    const qint64 owner = addOwner(QStringLiteral("Smith"), QStringLiteral("J"));
    const qint64 other = addOwner(QStringLiteral("Jones"), QStringLiteral("K"));
    const qint64 shared = addHorse(QStringLiteral("Bay Lady"), true);
    const qint64 alone = addHorse(QStringLiteral("No Partners"), true);
    const qint64 livery = addAccount(QStringLiteral("Livery"));
    // Smith's 60% share is added with the flag set and Jones's 40% without. The UPDATE of bCharge
    // further down shows this flag decides the charged share.
    addPartner(shared, owner, 60, true);
    addPartner(shared, other, 40, false);
    for (const char* date : {"2011/04/03", "2011/04/20"}) {
        addHorseRow("tMonthHorseCharge", shared, livery, 100, true, date);
    }
    // A non-vatable charge on a horse with no partners, dated the same day as one shared charge.
    addHorseRow("tMonthHorseCharge", alone, livery, 70, false, "2011/04/03");
    addOwnerRow("tMonthOwnerCharge", owner, kInterest, 9, false, "2011/04/30");
    addOwnerRow("tMonthOwnerCredit", owner, kReceipts, 500, false, "2011/04/30");

    const ReportData data = FetchReportData(
        db, HistoryJournalStatement(Journal::SummaryHorseCharges, "2011/04/01", "2011/04/30"));
    struct Row {
        QString horse, date;
        QVariant vatCharged, vatUncharged, nonVatCharged;
        double amount;
    };
    std::vector<Row> rows;
    for (const QVariantList& r : data.rows) {
        rows.push_back({r[data.column("HorseName")].toString(),
                        r[data.column("dteDate")].toString(), r[data.column("VATCh")],
                        r[data.column("VATNoCh")], r[data.column("NonVATCh")],
                        r[data.column("Amt")].toDouble()});
    }
    // Two shared-horse rows, one per date, and one row for the horse without partners. The owner
    // interest and receipt rows do not appear in the horse summary.
    ASSERT_EQ(rows.size(), 3u);
    // Two dates of one horse, account and VAT flag: two rows.
    EXPECT_EQ(rows[0].horse, "Bay Lady");
    EXPECT_EQ(rows[0].date, "2011/04/03");
    EXPECT_EQ(rows[1].date, "2011/04/20");
    // Each 100 charge splits by today's shares: 60 into the charged column and 40 into the
    // uncharged one.
    EXPECT_DOUBLE_EQ(rows[0].vatCharged.toDouble(), 60);
    EXPECT_DOUBLE_EQ(rows[0].vatUncharged.toDouble(), 40);
    EXPECT_TRUE(rows[0].nonVatCharged.isNull());
    // No partnership row: empty share columns, the amount still counts.
    EXPECT_EQ(rows[2].horse, "No Partners");
    EXPECT_TRUE(rows[2].nonVatCharged.isNull());
    EXPECT_DOUBLE_EQ(rows[2].amount, 70);

    // The VAT report: the charged share only; interest, receipts and the
    // horse without partners add nothing.
    VatSums s = ComputeVatReportForPeriod(db, "2011/04/01", "2011/04/30");
    // 60 + 60 from the two shared charges. Jones's uncharged 40s and the partnerless horse's 70
    // add nothing.
    EXPECT_DOUBLE_EQ(s.horseChargesVat, 120);
    EXPECT_DOUBLE_EQ(s.horseChargesNonVat, 0);
    EXPECT_DOUBLE_EQ(s.ownerChargesNonVat, 0);
    EXPECT_DOUBLE_EQ(s.ownerCreditsNonVat, 0);
    // A partner changed after the month closed changes the closed month.
    execSql(db, "UPDATE tHorseOwner SET bCharge = 1");
    s = ComputeVatReportForPeriod(db, "2011/04/01", "2011/04/30");
    EXPECT_DOUBLE_EQ(s.horseChargesVat, 200);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

class ReportMenus : public LedgerReportTest {};

TEST_F(ReportMenus, OpenTheHistoryConsoleAndTheHorseSelection) {
    WindowRegistry registry;
    RegisterReportWindows(registry);
    // Only the database is supplied; the context's other members are null or empty.
    AppContext ctx{db, nullptr, nullptr, {}};
    for (const auto& [command, window] :
         {std::pair{"mnuReportHistoryConsole", "AccountingHistoryConsole"},
          std::pair{"mnuReportConsoleHorseSelection", "ReportConsoleHorseSelection"}}) {
        // A null factory means the command is not registered, and the loop stops for that command.
        const ChildFactory* factory = registry.child(QLatin1String(command));
        ASSERT_NE(factory, nullptr) << command;
        // The factory builds the window and unique_ptr owns it, so it is deleted at the end of
        // each pass.
        std::unique_ptr<QWidget> w((*factory)(ctx));
        EXPECT_EQ(w->objectName(), QLatin1String(window));
    }
}

}  // namespace
}  // namespace kelvo::test
