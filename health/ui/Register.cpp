// The health windows: the four schedules and the many-horse window from the
// Health menu (the latter also as Debtors > Horse Charges > Medical Charges),
// and the horse list's farrier, regular, irregular and blood windows.

#include "common/ui/WindowRegistry.h"
#include "health/ui/Health.h"
#include "health/ui/HealthHorseBloodRecords.h"
#include "health/ui/HealthHorseIrregular.h"
#include "health/ui/HealthHorseRegular.h"
#include "health/ui/HealthManyHorses.h"
#include "masterdata/ui/HorseDoors.h"

namespace kelvo {

namespace {

const QString kManyHorses = QStringLiteral("mnuHealthManyHorses");
const QString kSchedules = QStringLiteral("Health");

// A horse's window: one per kind, shown for the horse chosen last.
template <typename Window>
void RegisterHorseWindow(WindowRegistry& registry, HorseDoor door, const QString& id) {
    registry.registerChild(id, [](AppContext& ctx) -> QWidget* { return new Window(ctx.db); });
    RegisterHorseDoor(door, [id](AppContext& ctx, qint64 horseIR, const QString& horseName) {
        if (!ctx.openChild) {
            return;
        }
        if (auto* w = qobject_cast<Window*>(ctx.openChild(id))) {
            w->showHorse(horseIR, horseName);
        }
    });
}

}  // namespace

void RegisterHealthWindows(WindowRegistry& registry) {
    const std::pair<const char*, HealthKind> schedules[] = {
        {"mnuHealthFarrier", HealthKind::Farrier},
        {"mnuHealthDeworming", HealthKind::Deworming},
        {"mnuHealthImmunisation", HealthKind::Immunisation},
        {"mnuHealthDental", HealthKind::Dental},
    };
    // One schedule window: each menu item opens it, or switches it, to its kind.
    registry.registerChild(kSchedules, [](AppContext& ctx) -> QWidget* {
        auto* w = new Health(ctx.db, HealthKind::Farrier);
        w->fill();
        return w;
    });
    for (const auto& [id, kind] : schedules) {
        const HealthKind k = kind;
        registry.registerCommand(QString::fromLatin1(id), [k](AppContext& ctx) {
            if (!ctx.openChild) {
                return;
            }
            if (auto* w = qobject_cast<Health*>(ctx.openChild(kSchedules))) {
                w->showKind(k);
            }
        });
    }
    registry.registerChild(
        kManyHorses, [](AppContext& ctx) -> QWidget* { return new HealthManyHorses(ctx.db); });
    registry.registerCommand(QStringLiteral("mnuMedicalCharges"), [](AppContext& ctx) {
        if (ctx.openChild) {
            ctx.openChild(kManyHorses);
        }
    });

    RegisterHorseWindow<HealthHorseFarrier>(registry, HorseDoor::Farrier,
                                            QStringLiteral("HealthHorseFarrier"));
    RegisterHorseWindow<HealthHorseRegular>(registry, HorseDoor::MedicalRegular,
                                            QStringLiteral("HealthHorseRegular"));
    RegisterHorseWindow<HealthHorseIrregular>(registry, HorseDoor::MedicalIrregular,
                                              QStringLiteral("HealthHorseIrregular"));
    RegisterHorseWindow<HealthHorseBloodRecords>(registry, HorseDoor::BloodRecords,
                                                 QStringLiteral("HealthHorseBloodRecords"));
}

}  // namespace kelvo
