/*
 * Registers the factories that build the Owners, Horses and General Ledger windows under their
 * menu names. Each factory fills its list before returning the window.
 */
#include "common/ui/WindowRegistry.h"
#include "masterdata/ui/GL.h"
#include "masterdata/ui/Horse.h"
#include "masterdata/ui/Owner.h"

namespace kelvo {

void RegisterMasterdataWindows(WindowRegistry& registry) {
    registry.registerChild(QStringLiteral("mnuOwners"), [](AppContext& ctx) -> QWidget* {
        auto* owners = new Owner(ctx.db);
        owners->fill();
        return owners;
    });
    registry.registerChild(QStringLiteral("mnuHorses"), [](AppContext& ctx) -> QWidget* {
        // Horse alone also receives the application context.
        auto* horses = new Horse(ctx.db, &ctx);
        horses->fill();
        return horses;
    });
    registry.registerChild(QStringLiteral("mnuGeneralLedger"), [](AppContext& ctx) -> QWidget* {
        auto* items = new GL(ctx.db);
        items->fill();
        return items;
    });
}

}  // namespace kelvo
