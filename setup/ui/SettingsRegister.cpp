#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterSettingsWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
