#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterLegacyImportWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
