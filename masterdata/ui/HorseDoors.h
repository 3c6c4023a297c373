#pragma once
// The horse list's doors to the windows of other subsystems ("&Farrier",
// "Medical - &Regular", "Medical - &Irregular", "&Blood Records"). The
// subsystem that owns such a window registers its opener here from its
// Register*Windows function; the horse list enables a door's button exactly
// when an opener is registered for it.

#include <QString>
#include <functional>

namespace kelvo {

struct AppContext;

enum class HorseDoor { Farrier, MedicalRegular, MedicalIrregular, BloodRecords };

// Opens the door's window for one horse (its key and name), normally as a
// child window through the context.
using HorseDoorOpener =
    std::function<void(AppContext& ctx, qint64 horseIR, const QString& horseName)>;

void RegisterHorseDoor(HorseDoor door, HorseDoorOpener opener);
// The registered opener, or nullptr.
const HorseDoorOpener* HorseDoorOpenerFor(HorseDoor door);

}  // namespace kelvo
