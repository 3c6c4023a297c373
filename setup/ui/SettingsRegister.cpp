/*
 * Registers three Setup menu commands. Each one builds its dialog on the stack with the main
 * window as parent, fills it with InitForm, and runs it modally through the prompter, so the
 * dialog is destroyed when the command returns.
 */
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "setup/ui/CompanyDetails.h"
#include "setup/ui/DatabaseConnection.h"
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
    // Setup > "&Database Connection"
    registry.registerCommand(QStringLiteral("mnuDatabaseConnection"), [](AppContext& ctx) {
        DatabaseConnection dialog(ctx.mainWindow);
        // The dialog is told where the data lives: the server address for PostgreSQL, otherwise a
        // phrase naming the data file's path.
        dialog.InitForm(ctx.db.backend() == Backend::PostgreSQL
                            ? ctx.db.serverAddress()
                            : QStringLiteral("the data file %1").arg(ctx.db.filePath()));
        prompter().runModal(&dialog);
    });
}

}  // namespace kelvo
