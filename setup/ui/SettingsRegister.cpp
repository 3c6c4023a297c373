#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "setup/ui/CompanyDetails.h"
#include "setup/ui/SystemDetails.h"

#include <QMainWindow>

namespace kelvo {

void RegisterSettingsWindows(WindowRegistry& registry) {
    // Setup > "&Company Details"
    registry.registerCommand(QStringLiteral("mnuCompanyDetails"), [](AppContext& ctx) {
        CompanyDetails dialog(ctx.db, ctx.mainWindow);
        dialog.InitForm();
        prompter().runModal(&dialog);
    });
    // Setup > "&Interest Rate"
    registry.registerCommand(QStringLiteral("mnuSystemDetails"), [](AppContext& ctx) {
        SystemDetails dialog(ctx.db, ctx.mainWindow);
        dialog.InitForm();
        prompter().runModal(&dialog);
    });
}

}  // namespace kelvo
