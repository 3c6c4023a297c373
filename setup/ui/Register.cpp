#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterSetupWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
