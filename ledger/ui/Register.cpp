#include "common/ui/WindowRegistry.h"
#include "ledger/Ledger.h"

namespace kelvo {

// The charge, credit, receipt, interest and recurring-charge windows
// (DebtorsRegister.cpp).
void RegisterDebtorsEntryWindows(WindowRegistry& registry);

void RegisterLedgerWindows(WindowRegistry& registry) {
    RegisterDebtorsEntryWindows(registry);
    // Start-up, after login: owner balances within a cent of zero become zero.
    registry.tidyBalances = [](Database& db) { ZeroNegligibleBalances(db); };
}

}  // namespace kelvo
