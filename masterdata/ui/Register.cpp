#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterMasterdataWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
