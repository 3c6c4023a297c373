// The "Report Console" driven as a user drives it: tabs, options, the
// invoice date, Preview of the journals and the VAT report, and the options
// whose dialogs are not part of this version.
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "LedgerReportSupport.h"
#include "common/ui/Fields.h"
#include "reports/ui/ReportConsole.h"
#include "reports/ui/ReportViewer.h"
#include "reports/ui/zReport.h"

namespace kelvo::test {
namespace {

class ReportConsoleWindow : public LedgerReportTest {
  protected:
    // Chooses the option on its tab and presses Preview; returns the
    // definition the preview showed ("" when none).
    QString preview(ReportConsole& console, int tab, const QString& option) {
        console.tabs()->setCurrentIndex(tab);
        auto* button = child<QRadioButton>(&console, option);
        if (!button) {
            return {};
        }
        button->setChecked(true);
        QString shown;
        prompts->queueModal([&](QDialog* dialog) {
            auto* viewer = dialog->findChild<ReportViewer*>(QStringLiteral("CRViewer1"));
            if (viewer) {
                shown = viewer->reportSource().name;
            }
            return int(QDialog::Accepted);
        });
        child<QPushButton>(&console, QStringLiteral("btnPreview"))->click();
        return shown;
    }
};

TEST_F(ReportConsoleWindow, OpensOnAccountsWithTodayAndEveryTabsFirstOption) {
    ReportConsole console(db);
    EXPECT_EQ(console.windowTitle(), QStringLiteral("Report Console"));
    QTabWidget* tabs = console.tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Accounts"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Health"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(child<DateField>(&console, QStringLiteral("txtInvoiceDate"))->text(),
              DateText(Today()));
    for (const char* first :
         {"optMonthlyInvoices", "optDetailedOwnerCharges", "optHorseList", "optHealthReminder"}) {
        EXPECT_TRUE(child<QRadioButton>(&console, QString::fromLatin1(first))->isChecked())
            << first;
    }
    EXPECT_EQ(child<QRadioButton>(&console, QStringLiteral("optAgeAnalysisOwnerBalances"))->text(),
              QStringLiteral("Age Analysis  (Owner Balances)"));
    EXPECT_EQ(tabs->widget(1)->findChildren<QRadioButton*>().size(), 11);
    EXPECT_EQ(tabs->widget(2)->findChildren<QRadioButton*>().size(), 11);
}

TEST_F(ReportConsoleWindow, PreviewRunsTheChosenReportOfTheVisibleTab) {
    const qint64 owner = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), owner, addAccount(QStringLiteral("Training")),
                200, true);
    ReportConsole console(db);
    EXPECT_EQ(preview(console, 0, QStringLiteral("optVatReport")), QStringLiteral("crVatReport"));
    // The VAT report was computed for the open month first.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT dblTotal FROM tmpVatReport WHERE intGroup = 1 "
                                        "AND intGroupOrder = 2"))
                  .toDouble(),
              30.0);
    EXPECT_EQ(preview(console, 1, QStringLiteral("optSummaryHorseCredits")),
              QStringLiteral("crSummaryHorseCredits"));
    EXPECT_EQ(preview(console, 1, QStringLiteral("optDetailedOwnerCreditsReceiptsOnly")),
              QStringLiteral("crDetailedOwnerCreditsRcptsOnly"));
    EXPECT_EQ(preview(console, 2, QStringLiteral("optHorseWorksheet")),
              QStringLiteral("crHorseWorksheet"));
    EXPECT_EQ(preview(console, 0, QStringLiteral("optAgeAnalysisOwnerBalances")),
              QStringLiteral("crAgeAnalysis"));
    EXPECT_TRUE(prompts->records().empty()) << prompts->lastText().toStdString();
}

TEST_F(ReportConsoleWindow, OptionsWithoutTheirDialogSaySoPlainly) {
    ReportConsole console(db);
    struct Case {
        int tab;
        const char* option;
        const char* message;
    };
    const Case cases[] = {
        {2, "optHorseArrivalsandDepartures",
         "Reports by horse and date range are not part of this version."},
        {2, "optHorsePassportDetails",
         "Reports by horse and date range are not part of this version."},
        {3, "optHealthHistory", "Reports by horse and date range are not part of this version."},
        {1, "optHorseOwnerDetailsforSelectedCharges",
         "This report needs a selection of owners, horses or charges, which is not part of this "
         "version."},
    };
    for (const Case& c : cases) {
        prompts->clear();
        EXPECT_EQ(preview(console, c.tab, QString::fromLatin1(c.option)), QString());
        EXPECT_EQ(prompts->lastText(), QString::fromUtf8(c.message)) << c.option;
        prompts->clear();
    }
}

TEST_F(ReportConsoleWindow, MonthlyInvoicesHandOverAValidInvoiceDate) {
    ReportConsole console(db);
    auto* date = child<DateField>(&console, QStringLiteral("txtInvoiceDate"));
    QString handed;
    ReportConsole::openOwnerInvoices = [&](QWidget*, const QString& d) { handed = d; };
    date->setText(QStringLiteral("2011/02/30"));
    child<QPushButton>(&console, QStringLiteral("btnPrint"))->click();
    EXPECT_EQ(prompts->lastText(), QStringLiteral("Invalid Date!"));
    EXPECT_TRUE(handed.isEmpty());
    date->setText(QStringLiteral("2011/05/31"));
    child<QPushButton>(&console, QStringLiteral("btnPrint"))->click();
    EXPECT_EQ(handed, QStringLiteral("2011/05/31"));
    ReportConsole::openOwnerInvoices = nullptr;
}

}  // namespace
}  // namespace kelvo::test
