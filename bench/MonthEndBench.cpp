// Speed of the month end on the large yard: the whole run without printing
// (backup, invoices, history, roll, in one transaction), the same work done by
// set-based SQL alone as the floor to compare with, and the backup alone.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "bench/BenchYard.h"
#include "db/Database.h"
#include "ledger/MonthEnd.h"
#include "setup/Backup.h"

namespace kelvo {
namespace {

// The month-end date of both timed runs. The floor's invoice join repeats it as literal text, so
// the two must stay the same.
const QString kDate = QStringLiteral("2011/05/31");

// Times RunMonthEnd alone. Each pass pauses the clock while a fresh copy of the large yard is made
// and opened, because a run changes the data it works on. A failed run marks the benchmark with
// its message and does not throw.
void BM_MonthEnd_LargeYard(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = copyOfLargeYard();
        {
            // The Database lives in this block, so it is destroyed before the copy is reset below.
            Database db;
            openOrThrow(db, copy->path());
            state.ResumeTiming();
            const MonthEndResult r = RunMonthEnd(db, kDate);
            // The clock stops before the result check and the teardown, so only the month end
            // itself is measured.
            state.PauseTiming();
            if (!r.ok) {
                state.SkipWithError(r.message.toStdString().c_str());
            }
        }
        copy.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MonthEnd_LargeYard)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: a verified-free copy, then invoices and their lines, the owners'
// new current ages, the move into history and the roll as a handful of
// set-based statements in one transaction.
void sqlFloor(Database& db, const QString& backupDir) {
    // VACUUM INTO writes a compacted copy of the database to the named file. It runs before the
    // transaction opens, because SQLite refuses a vacuum inside an open transaction. It also needs
    // its folder to exist, which is why the caller runs mkpath first.
    Query(db, QStringLiteral("VACUUM INTO ?"), {backupDir + QStringLiteral("/KelvoData.bak")})
        .exec();
    Transaction tx(db);
    // Makes one invoice per owner, numbered as the system's next invoice number plus the owner's
    // key. A next number of 1000 and owner 7 give invoice 1007.
    execSql(
        db,
        QStringLiteral("INSERT INTO tInvoice (lngInvoiceNo, dteInvoiceDate, refOwnerID, strTitle, "
                       "strInitials, strFName, strSurname, strPostAddress1, strPostAddress2, "
                       "strPostAddress3, strPostAddress4, strPostAddress5, dblOpeningBalance, "
                       "strVATNoOwner) SELECT (SELECT lngNextInvoiceNo FROM tSystem) + OwnerIR, ?, "
                       "OwnerIR, strTitle, strInitials, strFName, strSurname, strPostAddress1, "
                       "strPostAddress2, strPostAddress3, strPostAddress4, strPostAddress5, "
                       "dblOpeningBalance, strVATNo FROM tOwner ORDER BY strSurname, strFName"),
        {kDate});
    // Joins a line's owner to that owner's invoice of this month end. %1 is the owner column of
    // the source rows.
    const QString invoiceOf = QStringLiteral(
        "INNER JOIN tInvoice i ON i.refOwnerID = %1 AND i.dteInvoiceDate = '2011/05/31'");
    // Owner lines: charges go in as positive debits and credits as negated debits, with a blank
    // horse name and a zero credit.
    execSql(db, QStringLiteral("INSERT INTO tInvoiceItem (refInvoiceID, strHorseName, dteDate, "
                               "strDescription, dblDebit, dblCredit) SELECT i.InvoiceIR, ' ', "
                               "r.dteDate, r.strDescription, r.amount, 0 FROM (SELECT refOwnerID, "
                               "dteDate, strDescription, dblAmount AS amount FROM tGLOwnerCharge "
                               "UNION ALL SELECT refOwnerID, dteDate, strDescription, -dblAmount "
                               "FROM tGLOwnerCredit) r ") +
                    invoiceOf.arg(QStringLiteral("r.refOwnerID")) +
                    QStringLiteral(" ORDER BY i.InvoiceIR, r.dteDate"));
    // Horse lines: each horse charge or credit is split among its owners by share. A 200 charge on
    // a 25 per cent share puts 50 on that owner's invoice, labelled with the share and the horse
    // name in capitals.
    execSql(db, QStringLiteral("INSERT INTO tInvoiceItem (refInvoiceID, strHorseName, dteDate, "
                               "strDescription, dblDebit, dblCredit) SELECT i.InvoiceIR, "
                               "ho.dblPercentage || '%   ' || UPPER(h.strName), r.dteDate, "
                               "r.strDescription, r.amount * ho.dblPercentage / 100, 0 FROM "
                               "(SELECT refHorseID, dteDate, strDescription, dblAmount AS amount "
                               "FROM tGLHorseCharge UNION ALL SELECT refHorseID, dteDate, "
                               "strDescription, -dblAmount FROM tGLHorseCredit) r INNER JOIN "
                               "tHorseOwner ho ON ho.refHorseID = r.refHorseID INNER JOIN tHorse "
                               "h ON h.HorseIR = r.refHorseID ") +
                    invoiceOf.arg(QStringLiteral("ho.refOwnerID")) +
                    QStringLiteral(" ORDER BY i.InvoiceIR, h.HorseIR, r.dteDate"));
    // The total sums the debits, with credits already negative. An invoice with no lines gets a
    // NULL total, which the next step counts as 0.
    execSql(db,
            QStringLiteral("UPDATE tInvoice SET dblTotal = (SELECT SUM(dblDebit) FROM "
                           "tInvoiceItem WHERE refInvoiceID = InvoiceIR) WHERE "
                           "dteInvoiceDate = ?"),
            {kDate});
    // The new current balance is the previous current balance plus this month's invoice total. For
    // example, 120 before and an invoice of 50 give 170.
    execSql(db,
            QStringLiteral("UPDATE tOwner SET dblCurrent = COALESCE(dblPrevCurrent, 0) + "
                           "COALESCE((SELECT dblTotal FROM tInvoice WHERE refOwnerID = "
                           "OwnerIR AND dteInvoiceDate = ?), 0)"),
            {kDate});
    // The ledger moves into history only after the invoice lines have read the ledger tables. The
    // aged balances roll after that, and all of it commits together.
    MoveLedgerToHistory(db);
    RollAgedBalances(db);
    tx.commit();
}

void BM_MonthEndSqlFloor_LargeYard(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = copyOfLargeYard();
        // The backup goes under the copy's own path. The folder is made first because the vacuum
        // does not create it.
        const QString backup = copy->path() + QStringLiteral("/Backup");
        QDir().mkpath(backup);
        {
            Database db;
            openOrThrow(db, copy->path());
            state.ResumeTiming();
            sqlFloor(db, backup);
            state.PauseTiming();
        }
        copy.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MonthEndSqlFloor_LargeYard)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times the backup alone, on one copy and connection opened once outside the loop.
void BM_Backup_LargeYard(benchmark::State& state) {
    auto copy = copyOfLargeYard();
    Database db;
    openOrThrow(db, copy->path());
    for (auto _ : state) {
        const FileOpResult r = BackupDatabaseToFolder(db, QStringLiteral("bench"));
        if (!r.ok) {
            state.SkipWithError(r.message.toStdString().c_str());
        }
        // Each backup makes a folder of its own: this one goes again.
        state.PauseTiming();
        // Removes the folder this backup made, with the clock paused.
        QDir(QFileInfo(r.path).absolutePath()).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Backup_LargeYard)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
