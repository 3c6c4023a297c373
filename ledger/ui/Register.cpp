#include "common/ui/WindowRegistry.h"
#include "ledger/Ledger.h"
#include "ledger/ui/InvoiceWindows.h"
#include "ledger/ui/MonthEnd.h"

namespace kelvo {

// The charge, credit, receipt, interest and recurring-charge windows
// (DebtorsRegister.cpp).
void RegisterDebtorsEntryWindows(WindowRegistry& registry);

void RegisterLedgerWindows(WindowRegistry& registry) {
    RegisterDebtorsEntryWindows(registry);
    registry.registerChild(QStringLiteral("mnuInvoiceOwner"),
                           [](AppContext& ctx) -> QWidget* { return new InvoiceOwner(ctx.db); });
    registry.registerChild(QStringLiteral("mnuInvoiceHorse"),
                           [](AppContext& ctx) -> QWidget* { return new InvoiceHorse(ctx.db); });
    registry.registerChild(QStringLiteral("mnuMonthEnd"),
                           [](AppContext& ctx) -> QWidget* { return new MonthEnd(ctx.db); });
    // Start-up, after login: owner balances within a cent of zero become zero.
    registry.tidyBalances = [](Database& db) { ZeroNegligibleBalances(db); };
}

}  // namespace kelvo
