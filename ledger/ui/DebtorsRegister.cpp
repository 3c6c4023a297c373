// The debtors menu's charge, credit, receipt, interest and recurring-charge
// windows. Each is a modal dialog over the main window.

#include <QMainWindow>

#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "ledger/ui/AuditTrailWindow.h"
#include "ledger/ui/ChargeHorseMany.h"
#include "ledger/ui/ChargeHorseSingle.h"
#include "ledger/ui/ChargeHorseStakes.h"
#include "ledger/ui/ChargeOwnerSingle.h"
#include "ledger/ui/CreditHorseSingle.h"
#include "ledger/ui/CreditOwnerSingle.h"
#include "ledger/ui/HorseRecurring.h"
#include "ledger/ui/ProcessInterest.h"
#include "ledger/ui/ReceiptsOwner.h"

namespace kelvo {

namespace {
// Returns a handler that builds the dialog on the stack, with the context's database and the main
// window as parent, and runs it modally. The dialog is destroyed when the handler returns, so each
// menu command opens a fresh window. Every Dialog used here needs a (Database&, QWidget*)
// constructor.
template <typename Dialog>
CommandHandler modal() {
    return [](AppContext& ctx) {
        Dialog dialog(ctx.db, ctx.mainWindow);
        prompter().runModal(&dialog);
    };
}
}  // namespace

// Binds one command name to each debtors window. Each call creates its own handler, and no handler
// keeps state between runs.
void RegisterDebtorsEntryWindows(WindowRegistry& registry) {
    registry.registerCommand(QStringLiteral("mnuChargeHorseSingle"), modal<ChargeHorseSingle>());
    registry.registerCommand(QStringLiteral("mnuChargeHorseMany"), modal<ChargeHorseMany>());
    registry.registerCommand(QStringLiteral("mnuChargeHorseStakes"), modal<ChargeHorseStakes>());
    registry.registerCommand(QStringLiteral("mnuChargeOwnerSingle"), modal<ChargeOwnerSingle>());
    registry.registerCommand(QStringLiteral("mnuCreditOwnerSingle"), modal<CreditOwnerSingle>());
    registry.registerCommand(QStringLiteral("mnuCreditHorseSingle"), modal<CreditHorseSingle>());
    registry.registerCommand(QStringLiteral("mnuReceiptsOwner"), modal<ReceiptsOwner>());
    registry.registerCommand(QStringLiteral("mnuProcessInterest"), modal<ProcessInterest>());
    registry.registerCommand(QStringLiteral("mnuHorseRecurring"), modal<HorseRecurring>());
    registry.registerCommand(QStringLiteral("mnuAuditTrail"), modal<AuditTrailWindow>());
}

}  // namespace kelvo
