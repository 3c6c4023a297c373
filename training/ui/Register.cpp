// The trainer's windows of the Activities menu: the activity catalogue, daily
// training, forecast training and feed and leavings.

#include <QMainWindow>

#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "training/ui/DailyTraining.h"
#include "training/ui/FeedLeavings.h"
#include "training/ui/ForecastTraining.h"
#include "training/ui/TrainingActivities.h"
#include "training/ui/TrainingReportConsole.h"

namespace kelvo {

namespace {

// Child-window factory: builds the list on the application's database with the default parent,
// loads its rows at once, and hands the widget to the registry.
template <typename List>
ChildFactory dayList() {
    return [](AppContext& ctx) -> QWidget* {
        auto* list = new List(ctx.db);
        list->fill();
        return list;
    };
}

// Command handler: the dialog lives on the stack, parented to the main window, for one modal run
// and is destroyed when runModal returns.
template <typename Dialog>
CommandHandler modal() {
    return [](AppContext& ctx) {
        Dialog dialog(ctx.db, ctx.mainWindow);
        prompter().runModal(&dialog);
    };
}

}  // namespace

// Each menu name maps either to a child window (the lists and the report console) or to a modal
// command (the many-horses dialogs).
void RegisterTrainingWindows(WindowRegistry& registry) {
    registry.registerChild(QStringLiteral("mnuTrainingActivities"), dayList<TrainingActivities>());
    registry.registerChild(QStringLiteral("mnuTrainingHorseActivities"),
                           dayList<TrainingHorseActivities>());
    registry.registerCommand(QStringLiteral("mnuTrainingHorseActivitiesMany"),
                             modal<TrainingHorseActivitiesMany>());
    registry.registerChild(QStringLiteral("mnuTrainingHorseForecast"),
                           dayList<TrainingHorseForecast>());
    registry.registerCommand(QStringLiteral("mnuTrainingHorseForecastMany"),
                             modal<TrainingHorseForecastMany>());
    registry.registerChild(QStringLiteral("mnuTrainingHorseLeavings"),
                           dayList<TrainingHorseLeavings>());
    registry.registerCommand(QStringLiteral("mnuTrainingHorseLeavingsMany"),
                             modal<TrainingHorseLeavingsMany>());
    // The report console takes the whole context rather than the database alone, so it gets its
    // own lambda instead of dayList.
    registry.registerChild(QStringLiteral("mnuTrainingReportConsole"),
                           [](AppContext& ctx) -> QWidget* {
                               return new TrainingReportConsole(ctx);
                           });
}

}  // namespace kelvo
