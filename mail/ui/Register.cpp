/*
 * Registers the Setup › E-mail command, which fills an EmailSetup from the database and runs it
 * modally over the main window.
 */
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "mail/ui/EmailSetup.h"

#include <QMainWindow>

namespace kelvo {

void RegisterMailWindows(WindowRegistry& registry) {
    // Setup > "&E-mail"
    registry.registerCommand(QStringLiteral("mnuEmailSetup"), [](AppContext& ctx) {
        EmailSetup dialog(ctx.db, ctx.mainWindow);
        dialog.InitForm();
        prompter().runModal(&dialog);
    });
}

}  // namespace kelvo
