// Speed of the ledger engine on the large synthetic yard (2,000 owners, 5,000
// horses, about 12,000 partnerships, 100,000 current ledger rows): a posting
// on a horse held by four owners, recalculating every owner, every horse's
// owners, the recurring and interest runs, generating and opening the yard.
//
// The whole-yard benchmarks run beside their floor: the same work written by
// hand as plain SQL and run by SQLite alone on a copy of the same file, in the
// same run. Their counters give both CPU times (engine_s, floor_s) and the
// ratio engine / floor.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/BenchYard.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/Seed.h"
#include "ledger/Interest.h"
#include "ledger/Ledger.h"
#include "ledger/Recurring.h"
#include "ledger/YardGenerator.h"

namespace kelvo {
namespace {

// The keys a one-column statement returns, in its order.
std::vector<qint64> keysOf(Database& db, const char* sql) {
    std::vector<qint64> keys;
    Query q(db, QString::fromLatin1(sql));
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
BENCHMARK(BM_PostHorseCharge_FourOwners)
    ->ArgName("outerTransaction")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs work on a fresh copy of the large yard (after prepare, untimed) and
// returns its CPU seconds.
double timeOnCopy(const std::function<void(Database&)>& prepare,
                  const std::function<void(Database&)>& work) {
    auto copy = copyOfLargeYard();
    Database db;
    openOrThrow(db, copy->path());
    prepare(db);
    const double start = threadCpuSeconds();
    work(db);
    return threadCpuSeconds() - start;
}

// Plain SQL on the connection, as SQLite alone would run it.
void plain(Database& db, const QString& sql) {
    QSqlQuery q(db.handle());
    if (!q.exec(sql)) {
        throw std::runtime_error(q.lastError().text().toStdString());
    }
}

// The engine's work against its floor, each on its own copy, once per
// iteration; the benchmark's time is the engine's.
void againstFloor(benchmark::State& state, const std::function<void(Database&)>& prepare,
                  const std::function<void(Database&)>& engine,
                  const std::function<void(Database&)>& floor) {
    double engineTotal = 0;
    double floorTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floorTotal += timeOnCopy(prepare, floor);
        state.ResumeTiming();
        const double e = timeOnCopy(prepare, engine);
        state.SetIterationTime(e);
        engineTotal += e;
    }
    const double n = double(state.iterations());
    state.counters["engine_s"] = engineTotal / n;
    state.counters["floor_s"] = floorTotal / n;
    state.counters["ratio"] = engineTotal / floorTotal;
}

void noPreparation(Database&) {}

// The recalculation written by hand: the four buckets from last month's and
// the rows (VAT 15 %), then the closing balance.
const char* const kFloorRecalc = R"sql(
UPDATE tOwner SET
 dblCurrent = COALESCE(dblPrevCurrent, 0)
  + (SELECT COALESCE(SUM(CASE WHEN c.dblAmount > 0 THEN c.dblAmount ELSE 0 END
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tGLOwnerCharge c WHERE c.refOwnerID = tOwner.OwnerIR
      AND UPPER(COALESCE(c.strBalance, '')) NOT IN ('N', 'S', 'T'))
  - (SELECT COALESCE(SUM(c.dblAmount
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tGLOwnerCredit c WHERE c.refOwnerID = tOwner.OwnerIR
      AND UPPER(COALESCE(c.strBalance, '')) NOT IN ('N', 'S', 'T'))
  + (SELECT COALESCE(SUM(c.dblAmount * ho.dblPercentage / 100.0
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tHorseOwner ho JOIN tGLHorseCharge c ON c.refHorseID = ho.refHorseID
     WHERE ho.refOwnerID = tOwner.OwnerIR AND ho.bCharge <> 0)
  - (SELECT COALESCE(SUM(c.dblAmount * ho.dblPercentage / 100.0
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tHorseOwner ho JOIN tGLHorseCredit c ON c.refHorseID = ho.refHorseID
     WHERE ho.refOwnerID = tOwner.OwnerIR AND ho.bCharge <> 0),
 dblThirty = COALESCE(dblPrevThirty, 0)
  + (SELECT COALESCE(SUM(CASE WHEN c.dblAmount > 0 THEN c.dblAmount ELSE 0 END
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tGLOwnerCharge c WHERE c.refOwnerID = tOwner.OwnerIR AND UPPER(c.strBalance) = 'T')
  - (SELECT COALESCE(SUM(c.dblAmount
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tGLOwnerCredit c WHERE c.refOwnerID = tOwner.OwnerIR AND UPPER(c.strBalance) = 'T'),
 dblSixty = COALESCE(dblPrevSixty, 0)
  + (SELECT COALESCE(SUM(CASE WHEN c.dblAmount > 0 THEN c.dblAmount ELSE 0 END
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tGLOwnerCharge c WHERE c.refOwnerID = tOwner.OwnerIR AND UPPER(c.strBalance) = 'S')
  - (SELECT COALESCE(SUM(c.dblAmount
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tGLOwnerCredit c WHERE c.refOwnerID = tOwner.OwnerIR AND UPPER(c.strBalance) = 'S'),
 dblNinety = COALESCE(dblPrevNinety, 0)
  + (SELECT COALESCE(SUM(CASE WHEN c.dblAmount > 0 THEN c.dblAmount ELSE 0 END
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tGLOwnerCharge c WHERE c.refOwnerID = tOwner.OwnerIR AND UPPER(c.strBalance) = 'N')
  - (SELECT COALESCE(SUM(c.dblAmount
      * (CASE WHEN c.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 THEN 1.15 ELSE 1 END)), 0)
     FROM tGLOwnerCredit c WHERE c.refOwnerID = tOwner.OwnerIR AND UPPER(c.strBalance) = 'N')
)sql";

void floorRecalcWhere(Database& db, const QString& filter) {
    plain(db, QString::fromLatin1(kFloorRecalc) + QStringLiteral(" WHERE ") + filter);
    plain(db, QStringLiteral("UPDATE tOwner SET dblClosingBalance = dblCurrent + dblThirty + "
                             "dblSixty + dblNinety WHERE ") +
                  filter);
}

std::vector<qint64> horseKeys(Database& db) {
    return keysOf(db, "SELECT HorseIR FROM tHorse ORDER BY HorseIR");
}

std::vector<qint64> ownerKeys(Database& db) {
    return keysOf(db, "SELECT OwnerIR FROM tOwner ORDER BY OwnerIR");
}

// Every owner of the large yard recalculated in one transaction. Arg 0:
// RecalcOwnerBalance for each owner; arg 1: RecalcAllOwners.
void BM_RecalcEveryOwner_LargeYard(benchmark::State& state) {
    const bool all = state.range(0) != 0;
    againstFloor(
        state, noPreparation,
        [all](Database& db) {
            Transaction tx(db);
            const double rate = GetVatRate(db);
            if (all) {
                RecalcAllOwners(db, rate);
            } else {
                for (qint64 owner : ownerKeys(db)) {
                    RecalcOwnerBalance(db, owner, rate);
                }
            }
            tx.commit();
        },
        [](Database& db) {
            plain(db, QStringLiteral("BEGIN"));
            floorRecalcWhere(db, QStringLiteral("1 = 1"));
            plain(db, QStringLiteral("COMMIT"));
        });
}
BENCHMARK(BM_RecalcEveryOwner_LargeYard)
    ->ArgName("allAtOnce")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// RecalcHorseOwners for every horse of the large yard, each horse committed on
// its own as the health and training windows call it.
void BM_RecalcHorseOwners_LargeYard(benchmark::State& state) {
    againstFloor(
        state, noPreparation,
        [](Database& db) {
            for (qint64 horse : horseKeys(db)) {
                RecalcHorseOwners(db, horse);
            }
        },
        [](Database& db) {
            for (qint64 horse : horseKeys(db)) {
                const QString h = QString::number(horse);
                plain(db, QStringLiteral("BEGIN"));
                floorRecalcWhere(db, QStringLiteral("OwnerIR IN (SELECT refOwnerID FROM "
                                                    "tHorseOwner WHERE bCharge <> 0 AND "
                                                    "refHorseID = %1)")
                                         .arg(h));
                plain(db, QStringLiteral("COMMIT"));
            }
        });
}
BENCHMARK(BM_RecalcHorseOwners_LargeYard)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The recurring run for June after May (the yard's month) was closed into
// history: every monthly charge raised again and shared among the owners.
void closeMayIntoHistory(Database& db) {
    plain(db, QStringLiteral(
                  "INSERT INTO tMonthHorseCharge (refHorseID, refGLAccountNameID, "
                  "strDescription, dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) "
                  "SELECT refHorseID, refGLAccountNameID, strDescription, dblAmount, dteDate, "
                  "bVATCharge, bDiscountable, bMonthly FROM tGLHorseCharge"));
}

void BM_RecurringRun_LargeYard(benchmark::State& state) {
    againstFloor(
        state, closeMayIntoHistory,
        [&state](Database& db) {
            const RecurringRunResult r = RaiseRecurringCharges(db, QDate(2011, 6, 15), RunAgain());
            state.counters["rows"] = r.rowsCopied;
            state.counters["horses"] = r.horsesCharged;
        },
        [](Database& db) {
            const QString history = QStringLiteral(
                "m.dteDate >= '2011/05/01' AND m.dteDate < '2011/06/01' AND m.bMonthly <> 0 "
                "AND m.refHorseID NOT IN (SELECT refHorseID FROM tHorseArrival "
                "WHERE dteDate > '2011/05/01')");
            plain(db, QStringLiteral("BEGIN"));
            plain(db, QStringLiteral("CREATE TEMP TABLE f AS SELECT m.refHorseID AS h, "
                                     "SUM(m.dblAmount) AS total, SUM(CASE WHEN m.bVATCharge "
                                     "<> 0 THEN m.dblAmount ELSE 0 END) AS taxable FROM "
                                     "tMonthHorseCharge m WHERE ") +
                          history + QStringLiteral(" GROUP BY m.refHorseID"));
            plain(db,
                  QStringLiteral("INSERT INTO tGLHorseCharge (refHorseID, refGLAccountNameID, "
                                 "strDescription, dblAmount, dteDate, bVATCharge, bDiscountable, "
                                 "bMonthly) SELECT m.refHorseID, m.refGLAccountNameID, "
                                 "m.strDescription, m.dblAmount, '2011/06/15', m.bVATCharge, "
                                 "m.bDiscountable, m.bMonthly FROM tMonthHorseCharge m WHERE ") +
                      history + QStringLiteral(" ORDER BY m.refHorseID, m.MonthHorseChargeIR"));
            const QString share = QStringLiteral(
                "(SELECT SUM(ho.dblPercentage / 100.0 * CASE WHEN tOwner.bChargeVAT <> 0 THEN "
                "f.total + f.taxable * 0.15 ELSE f.total END) FROM tHorseOwner ho JOIN "
                "temp.f f ON f.h = ho.refHorseID WHERE ho.refOwnerID = tOwner.OwnerIR AND "
                "ho.bCharge <> 0)");
            plain(db, QStringLiteral("UPDATE tOwner SET dblCurrent = dblCurrent + %1, "
                                     "dblClosingBalance = dblClosingBalance + %1 WHERE OwnerIR "
                                     "IN (SELECT ho.refOwnerID FROM tHorseOwner ho JOIN temp.f "
                                     "f ON f.h = ho.refHorseID WHERE ho.bCharge <> 0)")
                          .arg(share));
            plain(db, QStringLiteral("DROP TABLE temp.f"));
            plain(db, QStringLiteral("COMMIT"));
        });
}
BENCHMARK(BM_RecurringRun_LargeYard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InterestRun_LargeYard(benchmark::State& state) {
    againstFloor(
        state, noPreparation,
        [&state](Database& db) {
            state.counters["owners"] = RaiseInterestCharges(db, Today(), RunAgain()).ownersCharged;
        },
        [](Database& db) {
            const QString interest = QStringLiteral(
                "(CASE WHEN lngDaysCredit <= 30 THEN 0.02 * dblThirty ELSE 0 END + "
                "CASE WHEN lngDaysCredit <= 60 THEN 0.02 * dblSixty ELSE 0 END + "
                "CASE WHEN lngDaysCredit <= 90 THEN 0.02 * dblNinety ELSE 0 END)");
            plain(db, QStringLiteral("BEGIN"));
            plain(db, QStringLiteral("INSERT INTO tGLOwnerCharge (refGLAccountNameID, refOwnerID, "
                                     "strDescription, dblAmount, dteDate, bVATCharge, "
                                     "bDiscountable, bMonthly, strBalance) SELECT 1, OwnerIR, "
                                     "'Interest on Overdue Accounts', %1, '2011/05/31', 0, 0, 0, "
                                     "'C' FROM tOwner WHERE bChargeInterest <> 0 AND %1 > 0 "
                                     "ORDER BY OwnerIR")
                          .arg(interest));
            plain(db, QStringLiteral("UPDATE tOwner SET dblCurrent = dblCurrent + %1, "
                                     "dblClosingBalance = dblClosingBalance + %1 "
                                     "WHERE bChargeInterest <> 0 AND %1 > 0")
                          .arg(interest));
            plain(db, QStringLiteral("COMMIT"));
        });
}
BENCHMARK(BM_InterestRun_LargeYard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Generating the large yard (arg 0: the rows in bulk, as kelvo-cli does;
// arg 1: every row posted through the engine); its floor is SQLite writing
// the same rows in bulk (every table of a generated yard copied into an
// empty file with INSERT ... SELECT).
void BM_GenerateLargeYard(benchmark::State& state) {
    const bool throughEngine = state.range(0) != 0;
    double floorTotal = 0;
    double engineTotal = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        QTemporaryDir dir;
        Database db;
        openOrThrow(db, dir.path());
        YardOptions options;
        options.size = YardSize::Large;
        options.seed = 1;
        options.throughEngine = throughEngine;
        const YardSummary s = GenerateYard(db, options);
        engineTotal += threadCpuSeconds() - start;
        state.counters["ledgerRows"] = s.ledgerRows();
        state.counters["partnerships"] = s.partnerships;
        state.PauseTiming();
        {
            QTemporaryDir bulkDir;
            Database bulk;
            openOrThrow(bulk, bulkDir.path());
            bulk.close();
            plain(db, QStringLiteral("ATTACH DATABASE '%1' AS bulk")
                          .arg(bulkDir.path() + QLatin1Char('/') +
                               QString::fromLatin1(Database::kFileName)));
            const double bulkStart = threadCpuSeconds();
            plain(db, QStringLiteral("BEGIN"));
            for (const char* table :
                 {"tOwner", "tHorse", "tHorseArrival", "tHorseOwner", "tGLHorseCharge",
                  "tGLHorseCredit", "tGLOwnerCharge", "tGLOwnerCredit"}) {
                plain(db, QStringLiteral("INSERT INTO bulk.%1 SELECT * FROM main.%1")
                              .arg(QLatin1String(table)));
            }
            plain(db, QStringLiteral("COMMIT"));
            floorTotal += threadCpuSeconds() - bulkStart;
            plain(db, QStringLiteral("DETACH DATABASE bulk"));
        }
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["engine_s"] = engineTotal / n;
    state.counters["floor_s"] = floorTotal / n;
    state.counters["ratio"] = engineTotal / floorTotal;
}
BENCHMARK(BM_GenerateLargeYard)
    ->ArgName("throughEngine")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
