// Speed of the health records that raise charges: one treatment with a charge
// for every horse of the large synthetic yard (5,000 horses, about 12,000
// partnerships, 100,000 current ledger rows) in one action.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "db/Database.h"
#include "health/Health.h"
#include "ledger/YardGenerator.h"

namespace kelvo {
namespace {

void BM_HealthForEveryHorse_LargeYard(benchmark::State& state) {
    for (auto _ : state) {
        // Setup is untimed: each iteration builds a fresh temporary directory and database and
        // generates the large yard, so the timed call always starts from an untouched yard and
        // never from one carrying the previous iteration's charges.
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        auto db = std::make_unique<Database>();
        QString error;
        if (!db->open(dir->path(), &error)) {
            throw std::runtime_error(error.toStdString());
        }
        YardOptions options;
        options.size = YardSize::Large;
        GenerateYard(*db, options);
        ManyHorsesHealth entry;
        entry.kind = HealthKind::Deworming;
        // The treatment is saved before the timed step, so its cost stays out of the measurement
        // and entry carries the key that SaveTreatment returns.
        entry.treatmentId = SaveTreatment(*db, entry.kind, {0, QStringLiteral("Wormer"), 60, 0});
        entry.date = QStringLiteral("2011/05/20");
        HorseEntry charge;
        charge.accountNameId = 4;
        charge.description = QStringLiteral("Wormer");
        charge.amount = 85;
        charge.vat = true;
        entry.charge = charge;
        QList<qint64> horses;
        // Every horse key, in key order, goes into the list, so one call charges the whole yard.
        Query q(*db, QStringLiteral("SELECT HorseIR FROM tHorse ORDER BY HorseIR"));
        q.exec();
        while (q.next()) {
            horses << q.lng(0);
        }
        state.ResumeTiming();
        // Only this call is timed; DoNotOptimize keeps its result from being discarded.
        benchmark::DoNotOptimize(RecordHealthForHorses(*db, entry, horses));
        state.PauseTiming();
        state.counters["horses"] = double(horses.size());
        // The database is released before the directory that holds its file.
        db.reset();
        dir.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HealthForEveryHorse_LargeYard)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kelvo
