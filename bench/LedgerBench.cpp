// Speed of the ledger engine: a posting on a horse held by four owners, the
// recalculation of every horse's owners, and generating and opening the large
// synthetic yard (2,000 owners, 5,000 horses, about 12,000 partnerships,
// 100,000 current ledger rows).

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/BenchYard.h"
#include "db/Database.h"
#include "db/Seed.h"
#include "ledger/Ledger.h"
#include "ledger/YardGenerator.h"

namespace kelvo {
namespace {

std::vector<qint64> horseKeys(Database& db) {
    std::vector<qint64> keys;
    Query q(db, QStringLiteral("SELECT HorseIR FROM tHorse ORDER BY HorseIR"));
    q.exec();
    while (q.next()) {
        keys.push_back(q.lng(0));
    }
    return keys;
}

// One posting as a window makes it: its own transaction, committed to disk.
// With inOuterTransaction the postings run inside one transaction (savepoints
// only), which measures the engine without the disk's commit time.
void BM_PostHorseCharge_FourOwners(benchmark::State& state) {
    const bool inOuterTransaction = state.range(0) != 0;
    QTemporaryDir dir;
    Database db;
    openOrThrow(db, dir.path());
    SeedDefaultRecords(db, [] { return QString(); });
    SeedGeneralLedger(db);
    execSql(db, QStringLiteral("UPDATE tSystem SET dblVAT = 15"));
    const qint64 horse =
        insertRow(db, QStringLiteral("tHorse"), {{"strName", QStringLiteral("BENCH")}});
    for (int i = 0; i < 4; ++i) {
        const qint64 owner =
            insertRow(db, QStringLiteral("tOwner"),
                      {{"strSurname", QStringLiteral("Owner %1").arg(i)}, {"bChargeVAT", i % 2}});
        insertRow(db, QStringLiteral("tHorseOwner"),
                  {{"refHorseID", horse},
                   {"refOwnerID", owner},
                   {"dblPercentage", 25.0},
                   {"bCharge", 1}});
    }
    HorseEntry entry;
    entry.horseId = horse;
    entry.accountNameId = 1;
    entry.description = QStringLiteral("Livery");
    entry.amount = 4500;
    entry.date = QStringLiteral("2011/05/01");
    entry.vat = true;
    std::unique_ptr<Transaction> outer;
    if (inOuterTransaction) {
        outer = std::make_unique<Transaction>(db);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(PostHorseCharge(db, entry));
    }
    if (outer) {
        outer->commit();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostHorseCharge_FourOwners)->ArgName("outerTransaction")->Arg(0)->Arg(1);

// RecalcHorseOwners for every horse of the large yard. Arg 0: each horse in
// its own transaction, as the health and training windows call it; arg 1: all
// in one transaction.
void BM_RecalcHorseOwners_LargeYard(benchmark::State& state) {
    const bool oneTransaction = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = copyOfLargeYard();
        {
            Database db;
            openOrThrow(db, copy->path());
            const std::vector<qint64> horses = horseKeys(db);
            state.ResumeTiming();
            std::unique_ptr<Transaction> outer;
            if (oneTransaction) {
                outer = std::make_unique<Transaction>(db);
            }
            for (qint64 horse : horses) {
                RecalcHorseOwners(db, horse);
            }
            if (outer) {
                outer->commit();
            }
            state.PauseTiming();
        }
        copy.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecalcHorseOwners_LargeYard)
    ->ArgName("oneTransaction")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_GenerateLargeYard(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        Database db;
        openOrThrow(db, dir.path());
        YardOptions options;
        options.size = YardSize::Large;
        options.seed = 1;
        const YardSummary s = GenerateYard(db, options);
        state.counters["ledgerRows"] = s.ledgerRows();
        state.counters["partnerships"] = s.partnerships;
    }
}
BENCHMARK(BM_GenerateLargeYard)->Unit(benchmark::kMillisecond)->Iterations(1);

// Opening the large yard's data file (the schema check included) and closing it.
void BM_OpenLargeYard(benchmark::State& state) {
    const QString dir = largeYardDir();
    for (auto _ : state) {
        Database db;
        openOrThrow(db, dir);
        db.close();
    }
}
BENCHMARK(BM_OpenLargeYard)->Unit(benchmark::kMillisecond);

// The start-up tidy of every owner's balances on the large yard.
void BM_ZeroNegligibleBalances_LargeYard(benchmark::State& state) {
    Database db;
    openOrThrow(db, largeYardDir());
    for (auto _ : state) {
        ZeroNegligibleBalances(db);
    }
}
BENCHMARK(BM_ZeroNegligibleBalances_LargeYard)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
