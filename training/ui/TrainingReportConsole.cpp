/*
 * A selection dialog picks horses and, for reports that use dates, a period, then makes its report
 * each time it is asked. OpenHorseReportDialog looks the report up with FindHorseReport, adds its
 * caption suffix to the title, sets g_ReportID, calls InitForm and runs the dialog modally.
 * makeReport builds the statement from the chosen horses and the period's text. The four-option
 * console maps an option index to a report number through kConsoleReports and opens the dialog for
 * it.
 */
#include "training/ui/TrainingReportConsole.h"

#include <QHBoxLayout>
#include <QMainWindow>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "reports/HorseReports.h"

namespace kelvo {

namespace {
// This index points at the Status column of the Code, Name, Status headings.
constexpr int kStatusColumn = 2;
}  // namespace

TrainingReportConsoleHorse::TrainingReportConsoleHorse(Database& db, QWidget* parent)
    : ReportSelectionDialog(db, "TrainingReportConsoleHorse", tr("Select Horses For "), "LVHorse",
                            {tr("Code"), tr("Name"), tr("Status")},
                            tr("At least one horse must be selected."), kStatusColumn, parent) {
    addBelow(makePeriod());
    finishKeyboard({}, {fromField(), toField()});
}

void TrainingReportConsoleHorse::InitForm() {
    const HorseReportInfo* info = FindHorseReport(g_ReportID);
    // An unknown report id gives a null info, which hides the period and sets both dates to today.
    const bool dates = info && info->usesDates;
    showPeriod(dates);
    const QDate today = Today();
    // fromDays and toDays are offsets from today; for example, a fromDays of -7 starts the period
    // seven days before today.
    fromField()->setDate(dates ? today.addDays(info->fromDays) : today);
    toField()->setDate(dates ? today.addDays(info->toDays) : today);
    fillHorses();
    fitToContent();
}

void TrainingReportConsoleHorse::makeReport(const std::vector<qint64>& horses) {
    const HorseReportInfo* info = FindHorseReport(g_ReportID);
    if (!info) {
        return;
    }
    // A period that ends before it starts gives a report without rows.
    if (info->usesDates && !periodIsValid(false)) {
        return;
    }
    // The field texts go both into the statement and, as from and to, to showReport.
    const QString from = fromField()->text();
    const QString to = toField()->text();
    showReport(info->definition, HorseReportStatement(info->report, horses, from, to), from, to);
}

void OpenHorseReportDialog(Database& db, QWidget* mainWindow, int reportId) {
    const HorseReportInfo* info = FindHorseReport(reportId);
    if (!info) {
        return;
    }
    TrainingReportConsoleHorse dialog(db, mainWindow);
    // The report's suffix completes the "Select Horses For " title; an unknown id has already
    // returned with no dialog.
    dialog.setWindowTitle(dialog.windowTitle() + QLatin1String(info->captionSuffix));
    dialog.g_ReportID = reportId;
    dialog.InitForm();
    prompter().runModal(&dialog);
}

void OpenHorseReportDialog(AppContext& ctx, int reportId) {
    OpenHorseReportDialog(ctx.db, ctx.mainWindow, reportId);
}

namespace {
constexpr int kConsoleReports[] = {1, 2, 3, 8};
}  // namespace

TrainingReportConsole::TrainingReportConsole(AppContext& ctx, QWidget* parent)
    : ReportOptionConsole(QStringLiteral("TrainingReportConsole"), tr("Training Report Console"),
                          {{"optBlankDailyTraining", tr("Blank Daily Training Report")},
                           {"optDailyTraining", tr("Daily Training Report")},
                           {"optTrainingForecast", tr("Training Forecast Report")},
                           {"optLeavings", tr("Feed and Leavings Report")}},
                          parent) {
    // An option index 0 to 3 maps to report 1, 2, 3 or 8. ctx is captured by reference, so the
    // context must outlive the console.
    onNext = [&ctx](int option) { OpenHorseReportDialog(ctx, kConsoleReports[option]); };
}

int TrainingReportConsole::chosenReport() const {
    // This reads the same table as onNext, so the chosen report and the opened dialog always
    // agree.
    return kConsoleReports[chosenOption()];
}

}  // namespace kelvo
