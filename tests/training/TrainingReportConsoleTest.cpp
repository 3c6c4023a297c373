// The trainer's report console and the horse-and-date dialog.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/WindowRegistry.h"
#include "reports/HorseReports.h"
#include "reports/ui/zReport.h"
#include "support/TestDb.h"
#include "training/ui/TrainingReportConsole.h"

namespace kelvo::test {
namespace {

// Seeds four horses in the order Bay Lady, Storm Cat, Red Rum and Old Timer, alternating active
// and inactive. The tests below expect their keys to be 1 to 4 in that order, so keys 1 and 3 are
// the active ones. Every report dialog shows the same list, and the select-active and
// select-inactive buttons each have two horses to pick.
class TrainingReportDialog : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // The list holds std::pair<const char*, bool> entries, so each name is a plain C string
        // and needs QString::fromUtf8 before it is stored.
        for (const auto& [name, active] :
             {std::pair{"Bay Lady", true}, std::pair{"Storm Cat", false},
              std::pair{"Red Rum", true}, std::pair{"Old Timer", false}}) {
            insertRow(db, QStringLiteral("tHorse"),
                      {{QStringLiteral("strName"), QString::fromUtf8(name)},
                       {QStringLiteral("bStatus"), active ? 1 : 0}});
        }
    }
    // Opens the dialog for a report as the consoles do and runs check in it.
    void open(int report, const std::function<void(TrainingReportConsoleHorse*)>& check) {
        bool shown = false;
        // The handler is queued before the dialog is opened because OpenHorseReportDialog shows
        // the dialog modally. The queued handler is what gets control inside it and decides the
        // result.
        prompts->queueModal([&](QDialog* dialog) {
            shown = true;
            auto* horses = qobject_cast<TrainingReportConsoleHorse*>(dialog);
            EXPECT_NE(horses, nullptr);
            if (horses) {
                check(horses);
            }
            // Rejecting ends the dialog as Cancel would, so no report is produced while the fields
            // are inspected.
            return int(QDialog::Rejected);
        });
        AppContext ctx{db, nullptr, nullptr, {}};
        OpenHorseReportDialog(ctx, report);
        // Fails the test when no modal dialog appeared at all; in that case check would never have
        // run and its expectations would pass vacuously.
        EXPECT_TRUE(shown);
    }
};

// Each case gives a report number, its caption, whether the period fields show, and the default
// period. With today at 2011/05/15, report 2 starts 60 days back: 15 days to 04/30, 30 more to
// 03/31, 15 more to 03/16. Report 3 ends 60 days ahead on 07/14, report 4 one week ahead on 05/22,
// and reports 5, 6 and 8 start one month back on 04/15. Reports 1 and 7 hide the period and keep
// today in both fields.
TEST_F(TrainingReportDialog, CaptionDatesAndListFollowTheReport) {
    struct Case {
        int report;
        const char* caption;
        bool dates;
        const char* from;
        const char* to;
    };
    // Today is 2011/05/15 in the tests.
    const Case cases[] = {
        {1, "Select Horses For  Blank Daily Training Report", false, "2011/05/15", "2011/05/15"},
        {2, "Select Horses For  Daily Training Report", true, "2011/03/16", "2011/05/15"},
        {3, "Select Horses For  Training Forecast Report", true, "2011/05/15", "2011/07/14"},
        {4, "Select Horses For  Health Reminder Report", true, "2011/05/15", "2011/05/22"},
        {5, "Select Horses For  Health History Report", true, "2011/04/15", "2011/05/15"},
        {6, "Select Horses For  Horse Arrival / Departure Report", true, "2011/04/15",
         "2011/05/15"},
        {7, "Select Horses For  Horse Passport Details Report", false, "2011/05/15", "2011/05/15"},
        {8, "Select Horses For  Feed and Leavings Report", true, "2011/04/15", "2011/05/15"},
    };
    for (const Case& c : cases) {
        open(c.report, [&](TrainingReportConsoleHorse* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(d->g_ReportID, c.report);
            // The report number is streamed into the failure message, so a mismatch names the case
            // that broke.
            EXPECT_EQ(d->fromField()->isHidden(), !c.dates) << c.report;
            EXPECT_EQ(d->fromField()->text(), QLatin1String(c.from)) << c.report;
            EXPECT_EQ(d->toField()->text(), QLatin1String(c.to)) << c.report;
            // The list and its state are the same for every report: keys are zero-padded to five
            // digits, the status column reads Active or Inactive, and nothing starts selected.
            EXPECT_EQ(d->list()->columnTexts(0),
                      (QStringList{QStringLiteral("00001"), QStringLiteral("00002"),
                                   QStringLiteral("00003"), QStringLiteral("00004")}));
            EXPECT_EQ(d->list()->columnTexts(2),
                      (QStringList{QStringLiteral("Active"), QStringLiteral("Inactive"),
                                   QStringLiteral("Active"), QStringLiteral("Inactive")}));
            EXPECT_EQ(d->list()->selectedCount(), 0);
        });
    }
}

TEST_F(TrainingReportDialog, SelectionButtonsAndTheNothingSelectedMessage) {
    int reports = 0;
    open(2, [&](TrainingReportConsoleHorse* d) {
        // With nothing selected, Preview and Print both refuse with the same message, so two
        // identical prompts are expected and no report dialog opens.
        child<QPushButton>(d, QStringLiteral("btnPreview"))->click();
        child<QPushButton>(d, QStringLiteral("btnPrint"))->click();
        EXPECT_EQ(prompts->texts(),
                  (QStringList{QStringLiteral("At least one horse must be selected."),
                               QStringLiteral("At least one horse must be selected.")}));
        // An inactive horse chosen by hand stays chosen with the active ones.
        d->list()->toggle(d->list()->row(1));
        // Row 1 is Storm Cat, key 2. Select Active adds keys 1 and 3 while key 2 stays chosen,
        // giving {1, 2, 3}.
        child<QPushButton>(d, QStringLiteral("btnSelectActive"))->click();
        EXPECT_EQ(d->list()->selectedKeys(), (QList<qint64>{1, 2, 3}));
        // Deselect All runs first so that the next check sees only the keys Select Inactive picks:
        // 2 and 4.
        child<QPushButton>(d, QStringLiteral("btnDeselectAll"))->click();
        child<QPushButton>(d, QStringLiteral("btnSelectInactive"))->click();
        EXPECT_EQ(d->list()->selectedKeys(), (QList<qint64>{2, 4}));

        // A text that is no date is refused before any report is made.
        d->fromField()->setText(QStringLiteral("2011/13/45"));
        // Clearing the prompt log lets lastText show only the date message from this click.
        prompts->clear();
        child<QPushButton>(d, QStringLiteral("btnPreview"))->click();
        EXPECT_EQ(prompts->lastText(),
                  QStringLiteral("From: 2011/13/45 is not a date. Enter yyyy/mm/dd."));

        // Preview shows the report; the dialog stays open with its choice.
        d->fromField()->setText(QStringLiteral("2011/01/01"));
        // This second queued handler takes the report preview window opened by a valid Preview and
        // counts it; accepting closes the preview and returns control to the horse dialog.
        prompts->queueModal([&](QDialog* preview) {
            ++reports;
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("Reports"));
            return int(QDialog::Accepted);
        });
        child<QPushButton>(d, QStringLiteral("btnPreview"))->click();
        // Both the horse choice and the typed period survive a preview, so the user can preview
        // again or print without choosing again.
        EXPECT_EQ(d->list()->selectedKeys(), (QList<qint64>{2, 4}));
        EXPECT_EQ(d->fromField()->text(), QStringLiteral("2011/01/01"));
    });
    // Checked after open returns because the counter is captured by reference. Exactly one preview
    // opened: both refused clicks and the bad date opened none.
    EXPECT_EQ(reports, 1);
}

TEST_F(TrainingReportDialog, FocusOpensOnTheListAndEnterGoesOnToThePeriod) {
    // With the period shown Enter in the list goes to From and To; without
    // it to Preview, past the select buttons.
    const std::pair<int, QStringList> cases[] = {
        {2, {"LVHorse", "txtFrom", "txtTo", "btnPreview"}},
        {7, {"LVHorse", "btnPreview"}},
    };
    // Each case opens a fresh dialog, so focus starts where the dialog places it rather than where
    // the previous case left it.
    for (const auto& [report, expected] : cases) {
        open(report, [&](TrainingReportConsoleHorse* d) {
            // The dialog is shown and made the active window because QApplication::focusWidget
            // reports focus only for the active window.
            d->show();
            QApplication::setActiveWindow(d);
            QStringList order;
            for (int i = 0; i < expected.size(); ++i) {
                QWidget* at = QApplication::focusWidget();
                ASSERT_NE(at, nullptr);
                order << at->objectName();
                // No Return is pressed on the last expected widget, which would be Preview and
                // would try to make a report.
                if (i + 1 < expected.size()) {
                    QTest::keyClick(at, Qt::Key_Return);
                }
            }
            EXPECT_EQ(order, expected) << report;
            // Hiding before the handler returns Rejected means the next case does not begin with
            // this dialog still visible.
            d->hide();
        });
    }
}

// The horse keys are written into the SQL as integers. Both dates travel only as bound values, so
// the from date, which holds a quote and a comment marker, never reaches the statement text. The
// check that no "2011/" appears in the SQL confirms neither date was inlined.
TEST_F(TrainingReportDialog, StatementsTakeHorsesAsIntegerKeysAndDatesAsValues) {
    const ReportQuery q =
        HorseReportStatement(HorseReport::DailyTraining, {4, 2}, QStringLiteral("2011/01/01'--"),
                             QStringLiteral("2011/05/15"));
    EXPECT_TRUE(q.sql.contains(QStringLiteral("IN (4, 2)")));
    EXPECT_FALSE(q.sql.contains(QStringLiteral("2011/")));
    EXPECT_EQ(q.values,
              (QVariantList{QStringLiteral("2011/01/01'--"), QStringLiteral("2011/05/15")}));
    // Four kinds of treatment, each with its own period bounds.
    EXPECT_EQ(HorseReportStatement(HorseReport::HealthReminder, {1}, QStringLiteral("a"),
                                   QStringLiteral("b"))
                  .values.size(),
              8);
    // Even with no horses and no dates, the statement still carries a well-formed IN list rather
    // than an empty one.
    EXPECT_TRUE(HorseReportStatement(HorseReport::Passport, {}, {}, {})
                    .sql.contains(QStringLiteral("IN (0)")));
}

TEST_F(TrainingReportDialog, ConsoleOpensTheDialogForTheChosenReport) {
    AppContext ctx{db, nullptr, nullptr, {}};
    TrainingReportConsole console(ctx);
    // The keyboard: the chosen option, Enter to Next, Enter opens the dialog.
    console.show();
    QApplication::setActiveWindow(&console);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Keyboard focus opens on the checked option, which is Blank Daily Training by default.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("optBlankDailyTraining"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("btnNext"));
    bool opened = false;
    prompts->queueModal([&](QDialog*) {
        opened = true;
        return int(QDialog::Rejected);
    });
    // A second Return on the focused Next button opens the horse dialog, which the queued handler
    // catches and rejects.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(opened);

    EXPECT_EQ(console.windowTitle(), QStringLiteral("Training Report Console"));
    EXPECT_TRUE(
        child<QRadioButton>(&console, QStringLiteral("optBlankDailyTraining"))->isChecked());
    // Each suffix starts with a space, which is why the captions in the first test have two spaces
    // after "For".
    const std::pair<const char*, const char*> options[] = {
        {"optBlankDailyTraining", " Blank Daily Training Report"},
        {"optDailyTraining", " Daily Training Report"},
        {"optTrainingForecast", " Training Forecast Report"},
        {"optLeavings", " Feed and Leavings Report"},
    };
    for (const auto& [option, suffix] : options) {
        // Checking one option unchecks the previous one in the group, so Next always opens the
        // dialog for the option just chosen.
        child<QRadioButton>(&console, QLatin1String(option))->setChecked(true);
        QString caption;
        prompts->queueModal([&](QDialog* dialog) {
            caption = dialog->windowTitle();
            return int(QDialog::Rejected);
        });
        child<QPushButton>(&console, QStringLiteral("btnNext"))->click();
        EXPECT_EQ(caption, QStringLiteral("Select Horses For ") + QLatin1String(suffix));
    }
}

}  // namespace
}  // namespace kelvo::test
