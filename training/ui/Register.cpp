#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterTrainingWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
