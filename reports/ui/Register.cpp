/*
 * Registers the three report windows with the window registry, each under its menu name, as a
 * factory that builds the window on the context's database.
 */
#include "common/ui/WindowRegistry.h"
#include "reports/ui/AccountingHistoryConsole.h"
#include "reports/ui/ReportConsole.h"
#include "reports/ui/ReportConsoleHorseSelection.h"

namespace kelvo {

void RegisterReportWindows(WindowRegistry& registry) {
    // The lambdas capture nothing, so each call builds a fresh window from whatever context it is
    // given.
    registry.registerChild(QStringLiteral("mnuReportConsole"),
                           [](AppContext& ctx) -> QWidget* { return new ReportConsole(ctx.db); });
    registry.registerChild(
        QStringLiteral("mnuReportHistoryConsole"),
        [](AppContext& ctx) -> QWidget* { return new AccountingHistoryConsole(ctx.db); });
    registry.registerChild(
        QStringLiteral("mnuReportConsoleHorseSelection"),
        [](AppContext& ctx) -> QWidget* { return new ReportConsoleHorseSelection(ctx.db); });
}

}  // namespace kelvo
