#include "common/ui/WindowRegistry.h"
#include "ledger/Ledger.h"

namespace kelvo {

void RegisterLedgerWindows(WindowRegistry& registry) {
    // Start-up, after login: owner balances within a cent of zero become zero.
    registry.tidyBalances = [](Database& db) { ZeroNegligibleBalances(db); };
}

}  // namespace kelvo
