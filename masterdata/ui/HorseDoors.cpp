/*
 * Keeps one opener per horse door in a map built on first use; registering an empty opener removes
 * the door, and lookup returns nullptr for an unregistered door.
 */
#include "masterdata/ui/HorseDoors.h"

#include <map>

namespace kelvo {

namespace {
std::map<HorseDoor, HorseDoorOpener>& doors() {
    static std::map<HorseDoor, HorseDoorOpener> d;
    return d;
}
}  // namespace

void RegisterHorseDoor(HorseDoor door, HorseDoorOpener opener) {
    if (opener) {
        doors()[door] = std::move(opener);
    } else {
        doors().erase(door);
    }
}

const HorseDoorOpener* HorseDoorOpenerFor(HorseDoor door) {
    auto it = doors().find(door);
    // The pointer refers into the map, so a later registration for the door changes what it calls.
    return it == doors().end() ? nullptr : &it->second;
}

}  // namespace kelvo
