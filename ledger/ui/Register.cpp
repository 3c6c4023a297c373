#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterLedgerWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
