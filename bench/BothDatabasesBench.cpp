// The ledger's work on the large generated yard on both databases side by
// side: the data file (".../sqlite") and, when KELVO_BENCH_SERVER names a
// PostgreSQL server, the server (".../postgresql"), the same code on the same
// yard in the same run. Times are wall-clock: on the server the work is split
// between this program and the server's processes, so each benchmark also
// reports the CPU seconds of both (cpu_client_s: this program and the child
// programs it ran, such as pg_dump; cpu_server_s: every process of the
// server) and the machine's load average when it started (load1).
//
// Work on the whole yard runs on a fresh copy of the yard per iteration (on
// the server a new database made from the generated one as its template),
// made before the clock starts; postings and reversals run one after another
// on one copy (after a few untimed ones), each committed on its own, and the
// copy's balances are then checked against a recalculation from the rows.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchServer.h"
#include "bench/BenchYard.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "ledger/Interest.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"
#include "ledger/MonthEnd.h"
#include "ledger/Recurring.h"
#include "ledger/YardGenerator.h"

namespace kelvo {
namespace {

const char* suffix(Backend backend) {
    return backend == Backend::SQLite ? "/sqlite" : "/postgresql";
}

// The CPU both sides spend, and the load, around a measured stretch.
class CpuMeter {
  public:
    void start(Database& db) {
        m_client = ClientCpuSeconds();
        m_server = ServerCpuSeconds(db);
        m_load += LoadAverage();
        ++m_starts;
    }
    void stop(Database& db) {
        m_clientTotal += ClientCpuSeconds() - m_client;
        m_serverTotal += ServerCpuSeconds(db) - m_server;
    }
    // Per iteration (per: the number of iterations).
    void report(benchmark::State& state, double per) const {
        state.counters["cpu_client_s"] = m_clientTotal / per;
        state.counters["cpu_server_s"] = m_serverTotal / per;
        state.counters["load1"] = m_starts > 0 ? m_load / m_starts : 0;
    }

  private:
    double m_client = 0, m_server = 0, m_clientTotal = 0, m_serverTotal = 0, m_load = 0;
    int m_starts = 0;
};

std::vector<qint64> keysOf(Database& db, const QString& sql) {
    std::vector<qint64> keys;
    Query q(db, sql);
    q.exec();
    while (q.next()) {
        keys.push_back(q.lng(0));
    }
    return keys;
}

// Every owner's closing balance equals the recalculation from the rows
// (checked in a transaction rolled back afterwards). Empty when so.
std::string balancesHold(Database& db) {
    const QString read =
        QStringLiteral("SELECT OwnerIR, dblClosingBalance FROM tOwner ORDER BY OwnerIR");
    std::vector<std::pair<qint64, double>> before;
    {
        Query q(db, read);
        q.exec();
        while (q.next()) {
            before.emplace_back(q.lng(0), q.dbl(1));
        }
    }
    Transaction tx(db);
    RecalcAllOwners(db, GetVatRate(db));
    Query q(db, read);
    q.exec();
    size_t i = 0;
    while (q.next()) {
        if (i >= before.size() || before[i].first != q.lng(0) ||
            std::abs(before[i].second - q.dbl(1)) > 0.005) {
            return "owner " + std::to_string(q.lng(0)) + ": closing balance " +
                   std::to_string(i < before.size() ? before[i].second : 0) + ", recalculated " +
                   std::to_string(q.dbl(1));
        }
        ++i;
    }
    return {};
}

constexpr int kWarmUp = 20;
constexpr int kActions = 300;

// One action after another on one copy of the yard, each its own committed
// transaction; the time per action.
void eachOnOneCopy(benchmark::State& state, Backend backend,
                   const std::function<std::function<void(int)>(Database&)>& setUp) {
    FreshLargeYard yard(backend);
    Database& db = yard.db();
    const std::function<void(int)> action = setUp(db);
    // Statements prepared and pages read before the clock starts, as in a
    // program that has been running for a while.
    int n = 0;
    for (; n < kWarmUp; ++n) {
        action(n);
    }
    CpuMeter meter;
    meter.start(db);
    for (auto _ : state) {
        action(n++);
    }
    meter.stop(db);
    meter.report(state, double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
    const std::string problem = balancesHold(db);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
    }
}

// The tables the ledger's work reads, each touched once before the clock
// starts on a fresh copy: a program at work has opened them at its login (on
// the server a new connection's first statement on a table loads its
// description and its indexes', some milliseconds a table; on the file the
// first statement reads the schema).
void touchLedgerTables(Database& db) {
    for (const char* table : {"tSystem", "tGL", "tOwner", "tHorse", "tHorseArrival",
                              "tHorseOwner", "tGLOwnerCharge", "tGLOwnerCredit",
                              "tGLHorseCharge", "tGLHorseCredit", "tMonthHorseCharge"}) {
        Query(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).exec();
    }
}

// The work on a fresh copy of the yard per iteration (after prepare and a
// touch of the ledger's tables); the clock runs for the work alone.
void onFreshCopies(benchmark::State& state, Backend backend,
                   const std::function<void(Database&)>& prepare,
                   const std::function<void(Database&, benchmark::State&)>& work) {
    CpuMeter meter;
    for (auto _ : state) {
        FreshLargeYard yard(backend);
        Database& db = yard.db();
        prepare(db);
        touchLedgerTables(db);
        meter.start(db);
        QElapsedTimer clock;
        clock.start();
        work(db, state);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        meter.stop(db);
        state.SetIterationTime(seconds);
        const std::string problem = balancesHold(db);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
    }
    meter.report(state, double(state.iterations()));
}

void noPreparation(Database&) {}

// ---- Postings and reversals ----

// A charge on a horse held by four charged owners.
void postHorseCharge(benchmark::State& state, Backend backend) {
    eachOnOneCopy(state, backend, [](Database& db) {
        const std::vector<qint64> horses = keysOf(
            db, QStringLiteral("SELECT refHorseID FROM tHorseOwner WHERE bCharge <> 0 GROUP BY "
                               "refHorseID HAVING count(*) = 4 ORDER BY refHorseID"));
        if (horses.empty()) {
            throw std::runtime_error("the large yard has no horse with four charged owners");
        }
        return [&db, horses](int i) {
            HorseEntry e;
            e.horseId = horses[size_t(i) % horses.size()];
            e.accountNameId = 1;
            e.description = QStringLiteral("Livery");
            e.amount = 4500;
            e.date = QStringLiteral("2011/05/20");
            e.vat = true;
            benchmark::DoNotOptimize(PostHorseCharge(db, e));
        };
    });
}

// A receipt from an owner, taken off his oldest debt first.
void postReceipt(benchmark::State& state, Backend backend) {
    eachOnOneCopy(state, backend, [](Database& db) {
        const std::vector<qint64> owners =
            keysOf(db, QStringLiteral("SELECT OwnerIR FROM tOwner ORDER BY OwnerIR"));
        return [&db, owners](int i) {
            OwnerEntry e;
            e.ownerId = owners[size_t(i) % owners.size()];
            e.accountNameId = 1;
            e.description = QStringLiteral("Payment - Thank You");
            e.amount = 250;
            e.date = QStringLiteral("2011/05/20");
            e.bucket = Bucket::Ninety;
            benchmark::DoNotOptimize(PostOwnerCredit(db, e).rowId);
        };
    });
}

// A horse charge of the month reversed and deleted, as the invoice window
// deletes a line.
void deleteHorseCharge(benchmark::State& state, Backend backend) {
    eachOnOneCopy(state, backend, [](Database& db) {
        const std::vector<qint64> rows =
            keysOf(db, QStringLiteral("SELECT GLHorseChargeIR FROM tGLHorseCharge ORDER BY "
                                      "GLHorseChargeIR"));
        return [&db, rows](int i) {
            if (size_t(i) >= rows.size() || !DeleteHorseChargeRow(db, rows[size_t(i)])) {
                throw std::runtime_error("no horse charge left to delete");
            }
        };
    });
}

// An owner's receipt reversed and deleted.
void deleteOwnerCredit(benchmark::State& state, Backend backend) {
    eachOnOneCopy(state, backend, [](Database& db) {
        const std::vector<qint64> rows =
            keysOf(db, QStringLiteral("SELECT GLOwnerCreditIR FROM tGLOwnerCredit ORDER BY "
                                      "GLOwnerCreditIR"));
        return [&db, rows](int i) {
            if (size_t(i) >= rows.size() || !DeleteOwnerCreditRow(db, rows[size_t(i)])) {
                throw std::runtime_error("no owner credit left to delete");
            }
        };
    });
}

// ---- The whole yard ----

void recalcAllOwners(benchmark::State& state, Backend backend) {
    onFreshCopies(state, backend, noPreparation,
                  [](Database& db, benchmark::State&) { RecalcAllOwners(db, GetVatRate(db)); });
}

// Every owner recalculated on his own, one transaction for all.
void recalcEachOwner(benchmark::State& state, Backend backend) {
    onFreshCopies(state, backend, noPreparation, [](Database& db, benchmark::State&) {
        Transaction tx(db);
        const double rate = GetVatRate(db);
        for (qint64 owner : keysOf(db, QStringLiteral("SELECT OwnerIR FROM tOwner"))) {
            RecalcOwnerBalance(db, owner, rate);
        }
        tx.commit();
    });
}

// Every horse's owners recalculated, each horse committed on its own as the
// health and training windows do.
void recalcEachHorse(benchmark::State& state, Backend backend) {
    onFreshCopies(state, backend, noPreparation, [](Database& db, benchmark::State&) {
        for (qint64 horse : keysOf(db, QStringLiteral("SELECT HorseIR FROM tHorse"))) {
            RecalcHorseOwners(db, horse);
        }
    });
}

// May (the yard's month) closed into history, so June's run has charges to
// raise again.
void closeMayIntoHistory(Database& db) {
    execSql(db, QStringLiteral("INSERT INTO tMonthHorseCharge (refHorseID, refGLAccountNameID, "
                               "strDescription, dblAmount, dteDate, bVATCharge, bDiscountable, "
                               "bMonthly) SELECT refHorseID, refGLAccountNameID, strDescription, "
                               "dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly FROM "
                               "tGLHorseCharge"));
}

void recurringRun(benchmark::State& state, Backend backend) {
    onFreshCopies(state, backend, closeMayIntoHistory, [](Database& db, benchmark::State& s) {
        s.counters["rows"] = RaiseRecurringCharges(db, QDate(2011, 6, 15), RunAgain()).rowsCopied;
    });
}

void interestRun(benchmark::State& state, Backend backend) {
    onFreshCopies(state, backend, noPreparation, [](Database& db, benchmark::State& s) {
        s.counters["owners"] = RaiseInterestCharges(db, Today(), RunAgain()).ownersCharged;
    });
}

void buildInvoices(benchmark::State& state, Backend backend) {
    onFreshCopies(state, backend, noPreparation, [](Database& db, benchmark::State& s) {
        InvoiceBuild build = CurrentInvoiceBuild({}, QStringLiteral("2011/05/31"));
        build.allOwners = true;
        s.counters["invoices"] = BuildInvoices(db, build).invoices;
    });
}

// The month end without printing: backup, invoices, history and the roll,
// with the wall time of each step (backup_s, invoices_s, history_s: the
// move into history, roll_s: the roll, the health links and the commit),
// averaged over the iterations.
void monthEnd(benchmark::State& state, Backend backend) {
    double backup = 0, invoices = 0, history = 0, roll = 0;
    onFreshCopies(state, backend, noPreparation, [&](Database& db, benchmark::State& s) {
        QElapsedTimer clock;
        clock.start();
        double* running = nullptr;
        auto lap = [&](double* next) {
            if (running) {
                *running += double(clock.nsecsElapsed()) / 1e9;
            }
            clock.restart();
            running = next;
        };
        MonthEndHooks hooks;
        hooks.progress = [&](MonthEndStep step, int) {
            switch (step) {
                case MonthEndStep::Backup:
                    lap(&backup);
                    break;
                case MonthEndStep::Invoices:
                    lap(&invoices);
                    break;
                case MonthEndStep::History:
                    lap(&history);
                    break;
                case MonthEndStep::Roll:
                    lap(&roll);
                    break;
                default:
                    break;
            }
        };
        const MonthEndResult r = RunMonthEnd(db, QStringLiteral("2011/05/31"), hooks);
        lap(nullptr);
        if (!r.ok) {
            s.SkipWithError(r.message.toStdString().c_str());
        }
        s.counters["invoices"] = r.invoices;
    });
    const double n = std::max(1.0, double(state.iterations()));
    state.counters["backup_s"] = backup / n;
    state.counters["invoices_s"] = invoices / n;
    state.counters["history_s"] = history / n;
    state.counters["roll_s"] = roll / n;
}

// Generating the large yard into an empty database, as kelvo-cli does.
void generateLargeYard(benchmark::State& state, Backend backend) {
    CpuMeter meter;
    for (auto _ : state) {
        QTemporaryDir dir;
        QString address;
        Database db;
        if (backend == Backend::SQLite) {
            openOrThrow(db, dir.path());
        } else {
            address = CreateBenchServerDatabase("generated");
            const OpenResult r = db.openServer(address, dir.path());
            if (!r.ok()) {
                throw std::runtime_error(OpenProblemText(r).toStdString());
            }
        }
        YardOptions options;
        options.size = YardSize::Large;
        options.seed = 1;
        meter.start(db);
        QElapsedTimer clock;
        clock.start();
        const YardSummary summary = GenerateYard(db, options);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        meter.stop(db);
        state.SetIterationTime(seconds);
        state.counters["ledgerRows"] = summary.ledgerRows();
        const std::string problem = balancesHold(db);
        db.close();
        if (!address.isEmpty() && !AdoptServerLargeYard(address)) {
            DropBenchServerDatabase(address);
        }
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
    }
    meter.report(state, double(state.iterations()));
}

using Body = void (*)(benchmark::State&, Backend);

// Each benchmark on the file, then on the server when there is one.
void both(const char* name, Body body, int iterations) {
    std::vector<Backend> backends = {Backend::SQLite};
    if (!BenchServerAddress().isEmpty()) {
        backends.push_back(Backend::PostgreSQL);
    }
    for (Backend backend : backends) {
        auto* b = benchmark::RegisterBenchmark(
            (std::string(name) + suffix(backend)).c_str(),
            [body, backend](benchmark::State& state) { body(state, backend); });
        if (iterations > 0) {
            b->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
        } else {
            b->UseRealTime()->Iterations(kActions)->Unit(benchmark::kMicrosecond);
        }
    }
}

const bool registered = [] {
    both("BM_Ledger_GenerateLargeYard", generateLargeYard, 1);
    both("BM_Ledger_PostHorseCharge", postHorseCharge, 0);
    both("BM_Ledger_PostReceipt", postReceipt, 0);
    both("BM_Ledger_DeleteHorseCharge", deleteHorseCharge, 0);
    both("BM_Ledger_DeleteOwnerCredit", deleteOwnerCredit, 0);
    both("BM_Ledger_RecalcAllOwners", recalcAllOwners, 3);
    both("BM_Ledger_RecalcEachOwner", recalcEachOwner, 1);
    both("BM_Ledger_RecalcEachHorse", recalcEachHorse, 1);
    both("BM_Ledger_RecurringRun", recurringRun, 3);
    both("BM_Ledger_InterestRun", interestRun, 3);
    both("BM_Ledger_BuildInvoices", buildInvoices, 3);
    both("BM_Ledger_MonthEnd", monthEnd, 3);
    return true;
}();

}  // namespace
}  // namespace kelvo
