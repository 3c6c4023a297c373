#pragma once
// The trainer's report console and the horse-and-date dialog that makes the
// training reports and the horse reports of the Report Console.

#include <QWidget>

#include "reports/ui/ReportOptionConsole.h"
#include "reports/ui/ReportSelectionDialog.h"

namespace kelvo {

class Database;
struct AppContext;

// "Select Horses For ...": the horses (and, for most reports, the period)
// of one report; Preview and Print make it as often as the user likes.
class TrainingReportConsoleHorse : public ReportSelectionDialog {
    Q_OBJECT
  public:
    explicit TrainingReportConsoleHorse(Database& db, QWidget* parent = nullptr);

    // The report to make (1 to 8, see HorseReport); set before InitForm.
    int g_ReportID = 1;
    // Shows or hides the period, sets its start values and fills the list.
    void InitForm();

  protected:
    void makeReport(const std::vector<qint64>& horses) override;
};

// Opens the horse-and-date dialog for a report (1 to 8) modally, owned by
// the main window: the one entry point of both report consoles.
void OpenHorseReportDialog(Database& db, QWidget* mainWindow, int reportId);
void OpenHorseReportDialog(AppContext& ctx, int reportId);

// The "Training Report Console" window: chooses one of the four training
// reports (blank sheet, daily training, forecast, feed and leavings) and
// opens the horse-and-date dialog for it.
class TrainingReportConsole : public ReportOptionConsole {
    Q_OBJECT
  public:
    explicit TrainingReportConsole(AppContext& ctx, QWidget* parent = nullptr);
    // The report of the chosen option (1, 2, 3 or 8).
    int chosenReport() const;
};

}  // namespace kelvo
