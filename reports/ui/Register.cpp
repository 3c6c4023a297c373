#include "common/ui/WindowRegistry.h"
#include "reports/ui/ReportConsole.h"

namespace kelvo {

void RegisterReportWindows(WindowRegistry& registry) {
    registry.registerChild(QStringLiteral("mnuReportConsole"),
                           [](AppContext& ctx) -> QWidget* { return new ReportConsole(ctx.db); });
}

}  // namespace kelvo
