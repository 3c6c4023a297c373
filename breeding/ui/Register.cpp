#include "common/ui/WindowRegistry.h"

namespace kelvo {

void RegisterBreedingWindows(WindowRegistry& /*registry*/) {}

}  // namespace kelvo
