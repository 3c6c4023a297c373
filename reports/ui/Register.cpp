#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterReportWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
