#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterHealthWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
