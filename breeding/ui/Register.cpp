/*
 * Registers the breeding menu entries with the window registry: three child windows built by
 * factories and one modal command.
 */
#include <QMainWindow>

#include "breeding/ui/Breeding.h"
#include "breeding/ui/BreedingReportConsole.h"
#include "breeding/ui/BreedingStallion.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterBreedingWindows(WindowRegistry& registry) {
    // Child factories create the window without a parent and prepare it before returning it;
    // Breeding needs fillMares and BreedingStallion2 needs InitForm.
    registry.registerChild(QStringLiteral("mnuBreeding"), [](AppContext& ctx) -> QWidget* {
        auto* breeding = new Breeding(ctx.db);
        breeding->fillMares();
        return breeding;
    });
    registry.registerChild(QStringLiteral("mnuBreedingStallion2"), [](AppContext& ctx) -> QWidget* {
        auto* stallion = new BreedingStallion2(ctx.db);
        stallion->InitForm();
        return stallion;
    });
    // The modal command keeps the dialog on the stack and fills its stallion list before running
    // it.
    registry.registerCommand(QStringLiteral("mnuBreedingStallion"), [](AppContext& ctx) {
        BreedingStallion stallion(ctx.db, ctx.mainWindow);
        stallion.InitForm();
        prompter().runModal(&stallion);
    });
    registry.registerChild(
        QStringLiteral("mnuBreedingReportConsole"),
        [](AppContext& ctx) -> QWidget* { return new BreedingReportConsole(ctx); });
}

}  // namespace kelvo
