// The "Report Console" driven as a user drives it: tabs, options, the
// invoice date, Preview of the journals and the VAT report, and the options
// that open a selection dialog first.
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "LedgerReportSupport.h"
#include "app/MainWindow.h"
#include "common/ui/Fields.h"
#include "reports/ui/ReportConsole.h"
#include "reports/ui/ReportConsoleOwner.h"
#include "reports/ui/ReportViewer.h"
#include "reports/ui/zReport.h"

namespace kelvo::test {
namespace {

// Drives ReportConsole widgets by object name through the LedgerReportTest fixture, whose prompts
// object answers queued modal dialogs and keeps the texts it has shown. preview() picks a tab and
// an option, queues a handler that reads the report name from the viewer's CRViewer1 child and
// then accepts, and clicks Preview. The handler runs while the dialog is open, so the name is
// known once click() returns. Other tests queue handlers that inspect selection dialogs and reject
// them. They also check focus order under Return, the invoice date's validation and what is handed
// to ReportConsoleOwner, and that consoles opened from MainWindow close alone.
class ReportConsoleWindow : public LedgerReportTest {
  protected:
    // Chooses the option on its tab and presses Preview; returns the
    // definition the preview showed ("" when none).
    QString preview(ReportConsole& console, int tab, const QString& option) {
        console.tabs()->setCurrentIndex(tab);
        // Returns an empty name when no button has that name, which the caller's comparison then
        // shows as a mismatch.
        auto* button = child<QRadioButton>(&console, option);
        if (!button) {
            return {};
        }
        button->setChecked(true);
        QString shown;
        // Queued before the click. The handler accepts the dialog so that its exec returns, and
        // shown stays empty if no viewer was found.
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
    // Four tabs, opening on the first.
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
    // The second and third tabs hold eleven options each.
    EXPECT_EQ(tabs->widget(1)->findChildren<QRadioButton*>().size(), 11);
    EXPECT_EQ(tabs->widget(2)->findChildren<QRadioButton*>().size(), 11);
}

TEST_F(ReportConsoleWindow, EnterWalksTheChosenOptionAndTheInvoiceDateToPrint) {
    ReportConsole console(db);
    console.show();
    // Activating the window puts focus on the first option, where the walk with Return starts.
    QApplication::setActiveWindow(&console);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("optMonthlyInvoices"));
    // Return moves focus forward like Tab: from the option to the invoice date, then to Print.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtInvoiceDate"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("btnPrint"));
    // Another tab: its chosen option, then Print.
    console.tabs()->setCurrentIndex(2);
    auto* horses = child<QRadioButton>(&console, QStringLiteral("optHorseWorksheet"));
    horses->setChecked(true);
    horses->setFocus();
    QTest::keyClick(horses, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("btnPrint"));
    // No message was shown: Return only moves focus and never prints.
    EXPECT_TRUE(prompts->records().empty());
}

TEST_F(ReportConsoleWindow, PreviewRunsTheChosenReportOfTheVisibleTab) {
    const qint64 owner = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"));
    // Gives the VAT report an owner charge of 200 to total; the query below expects 30 from it.
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), owner, addAccount(QStringLiteral("Training")),
                200, true);
    ReportConsole console(db);
    // Option names need not match report names: optAgeAnalysisOwnerBalances shows crAgeAnalysis.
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
    // None of the previews raised a message; the last text is printed to show any that appeared.
    EXPECT_TRUE(prompts->records().empty()) << prompts->lastText().toStdString();
}

TEST_F(ReportConsoleWindow, SelectionOptionsOpenTheirDialogOwnedByTheConsolesWindow) {
    ReportConsole console(db);
    struct Case {
        int tab;
        const char* option;
        const char* dialog;
        const char* caption;
    };
    // One dialog class can serve several options, each with its own caption, as
    // TrainingReportConsoleHorse does here.
    const Case cases[] = {
        {1, "optHorseOwnerDetailsforSelectedCharges", "ReportConsoleCharge",
         "Select Charges for Report"},
        {2, "optOwnerMailingList", "ReportConsoleOwnerList", "Select Owners for Mailing List"},
        {2, "optPartnershipListingByOwners", "ReportConsoleOwnerPartnership",
         "Select Owners for Partnership Listings"},
        {2, "optPartnershipListingByHorses", "ReportConsoleHorse",
         "Select Horses for Partnership Listings"},
        {2, "optHorseArrivalsandDepartures", "TrainingReportConsoleHorse",
         "Select Horses For  Horse Arrival / Departure Report"},
        {2, "optHorsePassportDetails", "TrainingReportConsoleHorse",
         "Select Horses For  Horse Passport Details Report"},
        {3, "optHealthReminder", "TrainingReportConsoleHorse",
         "Select Horses For  Health Reminder Report"},
        {3, "optHealthHistory", "TrainingReportConsoleHorse",
         "Select Horses For  Health History Report"},
    };
    for (const Case& c : cases) {
        console.tabs()->setCurrentIndex(c.tab);
        child<QRadioButton>(&console, QString::fromLatin1(c.option))->setChecked(true);
        QString name, caption;
        QWidget* owner = nullptr;
        // Each dialog is rejected so no report runs; its name, caption and parent are read while
        // it is open.
        prompts->queueModal([&](QDialog* dialog) {
            name = dialog->objectName();
            caption = dialog->windowTitle();
            owner = dialog->parentWidget();
            return int(QDialog::Rejected);
        });
        child<QPushButton>(&console, QStringLiteral("btnPreview"))->click();
        EXPECT_EQ(name, QLatin1String(c.dialog)) << c.option;
        EXPECT_EQ(caption, QLatin1String(c.caption)) << c.option;
        // The dialog's parent must be the console's top-level window.
        EXPECT_EQ(owner, console.window()) << c.option;
    }
    // Every queued handler was used, so every option did open its dialog.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_TRUE(prompts->records().empty()) << prompts->lastText().toStdString();
}

TEST_F(ReportConsoleWindow, MonthlyInvoicesHandOverAValidInvoiceDateAndPrintOrPreview) {
    ReportConsole console(db);
    auto* date = child<DateField>(&console, QStringLiteral("txtInvoiceDate"));
    QString handed;
    bool printing = false;
    auto catchDialog = [&] {
        prompts->queueModal([&](QDialog* dialog) {
            auto* owners = qobject_cast<ReportConsoleOwner*>(dialog);
            EXPECT_NE(owners, nullptr);
            if (owners) {
                handed = owners->g_Date;
                printing = owners->blnPrint;
                EXPECT_TRUE(owners->g_CurrentMonth);
            }
            return int(QDialog::Rejected);
        });
    };
    // A day that does not exist in its month fails validation: a message is shown and the queued
    // handler stays unused.
    date->setText(QStringLiteral("2011/02/30"));
    catchDialog();
    child<QPushButton>(&console, QStringLiteral("btnPrint"))->click();
    EXPECT_EQ(prompts->lastText(),
              QStringLiteral("Invoice Date: 2011/02/30 is not a date. Enter yyyy/mm/dd."));
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(prompts->pendingModals(), 1u);

    date->setText(QStringLiteral("2011/05/31"));
    // The handler left over from the failed attempt catches this Print's dialog with the valid
    // date.
    child<QPushButton>(&console, QStringLiteral("btnPrint"))->click();
    EXPECT_EQ(handed, QStringLiteral("2011/05/31"));
    EXPECT_TRUE(printing);
    // Preview hands over the same date with blnPrint false.
    catchDialog();
    child<QPushButton>(&console, QStringLiteral("btnPreview"))->click();
    EXPECT_FALSE(printing);
    EXPECT_EQ(prompts->pendingModals(), 0u);
}

// Close or Escape on a report console inside the main window closes that
// console only, never the program.
TEST_F(ReportConsoleWindow, ConsolesCloseOnlyThemselvesInsideTheMainWindow) {
    // Each case opens a console as a child of the main window and closes it with its Close button
    // or with Escape.
    MainWindow main(db);
    main.show();
    struct Case {
        const char* command;
        bool escape;  // Escape (true) or the Close button
    };
    const Case cases[] = {{"mnuReportConsole", false},
                          {"mnuReportHistoryConsole", false},
                          {"mnuReportHistoryConsole", true},
                          {"mnuReportConsoleHorseSelection", false},
                          {"mnuReportConsoleHorseSelection", true},
                          {"mnuTrainingReportConsole", false},
                          {"mnuTrainingReportConsole", true},
                          {"mnuBreedingReportConsole", false},
                          {"mnuBreedingReportConsole", true}};
    for (const Case& c : cases) {
        QWidget* w = main.openChild(QLatin1String(c.command));
        ASSERT_NE(w, nullptr) << c.command;
        if (c.escape) {
            QTest::keyClick(w, Qt::Key_Escape);
        } else {
            child<QPushButton>(w, QStringLiteral("btnClose"))->click();
        }
        // The console must leave the main window's open children, while the main window stays
        // shown.
        EXPECT_FALSE(main.openChildren().contains(w)) << c.command << (c.escape ? " Escape" : "");
        EXPECT_TRUE(main.isVisible()) << c.command << (c.escape ? " Escape" : "");
    }
}

}  // namespace
}  // namespace kelvo::test
