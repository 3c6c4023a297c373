#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterUserWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
