#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "legacyimport/ui/ImportKelvo.h"

#include <QMainWindow>

namespace kelvo {

void RegisterLegacyImportWindows(WindowRegistry& registry) {
    // The first start's offer and the hidden "Import" command open the window.
    registry.registerCommand(QStringLiteral("cmdImport"), [](AppContext& ctx) {
        ImportKelvo window(ctx.db, ctx.mainWindow);
        prompter().runModal(&window);
    });
}

}  // namespace kelvo
