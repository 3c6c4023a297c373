// Building the current invoices of every owner of the large generated yard,
// beside the floor: the same lines, totals and ages made by SQLite alone with
// set-based statements on the same file, in the same run.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "db/Database.h"
#include "ledger/Invoices.h"
#include "ledger/YardGenerator.h"

namespace kelvo {
namespace {

// The large yard, generated once, and a fresh copy of it per benchmark.
std::unique_ptr<QTemporaryDir> invoiceYard() {
    // Static, so the large yard with seed 1 is generated once per process and every later call
    // only copies its file; both benchmarks therefore start from identical data.
    static std::unique_ptr<QTemporaryDir> generated;
    const QString name = QString::fromLatin1(Database::kFileName);
    if (!generated) {
        generated = std::make_unique<QTemporaryDir>();
        Database db;
        QString error;
        if (!db.open(generated->path(), &error)) {
            throw std::runtime_error(error.toStdString());
        }
        YardOptions options;
        options.size = YardSize::Large;
        options.seed = 1;
        GenerateYard(db, options);
    }
    auto copy = std::make_unique<QTemporaryDir>();
    // Only the database file is copied, into a new directory, so each benchmark's writes reach
    // neither the template nor the other benchmark's copy.
    if (!QFile::copy(generated->path() + QLatin1Char('/') + name,
                     copy->path() + QLatin1Char('/') + name)) {
        throw std::runtime_error("cannot copy the large yard");
    }
    // The caller owns the returned directory; the copy is removed when that pointer is destroyed
    // at the end of the benchmark function.
    return copy;
}

// Opens db on dir and turns a failure into an exception carrying the database's error text.
void open(Database& db, const QString& dir) {
    QString error;
    if (!db.open(dir, &error)) {
        throw std::runtime_error(error.toStdString());
    }
}

void BM_BuildInvoices_AllOwners(benchmark::State& state) {
    const auto dir = invoiceYard();
    Database db;
    open(db, dir->path());
    // The build is for the date 2011/05/31, and allOwners widens it to every owner.
    InvoiceBuild build = CurrentInvoiceBuild({}, QStringLiteral("2011/05/31"));
    build.allOwners = true;
    int invoices = 0;
    // Every iteration rebuilds on the same database, so the counter reports the invoice count of
    // the last run.
    for (auto _ : state) {
        invoices = BuildInvoices(db, build).invoices;
    }
    state.counters["invoices"] = invoices;
}
BENCHMARK(BM_BuildInvoices_AllOwners)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: invoices, owner lines, their VAT lines, horse share lines, the
// horses' VAT and total lines, the invoice totals and the owners' ages.
void BM_BuildInvoices_SqlFloor(benchmark::State& state) {
    // The floor gets its own copy, so the engine benchmark's writes never reach it.
    const auto dir = invoiceYard();
    Database db;
    open(db, dir->path());
    // Owner charges and credits as one row set: credits are negated, K is 0 for a charge and 1 for
    // a credit so that a charge sorts ahead of a credit on the same date, and IR keeps each
    // table's row order.
    const QString ownerRows = QStringLiteral(
        "(SELECT refOwnerID, dteDate, strDescription, dblAmount AS Amt, bVATCharge, strBalance, "
        "refGLAccountNameID AS Acc, 0 AS K, GLOwnerChargeIR AS IR FROM tGLOwnerCharge "
        "UNION ALL SELECT refOwnerID, dteDate, strDescription, -dblAmount, bVATCharge, "
        "strBalance, refGLAccountNameID, 1, GLOwnerCreditIR FROM tGLOwnerCredit)");
    // The same merge for horse rows, without the balance and account columns.
    const QString horseRows = QStringLiteral(
        "(SELECT refHorseID, dteDate, strDescription, dblAmount AS Amt, bVATCharge, 0 AS K, "
        "GLHorseChargeIR AS IR FROM tGLHorseCharge UNION ALL SELECT refHorseID, dteDate, "
        "strDescription, -dblAmount, bVATCharge, 1, GLHorseCreditIR FROM tGLHorseCredit)");
    // A horse line's name: the percentage as SQLite prints it, three spaces, then the upper-cased
    // horse name.
    const QString label =
        QStringLiteral("CAST(p.dblPercentage AS TEXT) || '%   ' || UPPER(h.strName)");
    // The statements run in this order: clear the items, then the invoices; one invoice per owner,
    // ordered by surname; owner lines, where VAT rows go to debit with '*' and others to credit; a
    // VAT line per taxed row (Amt 100 gives debit 15, credit 115); partnership share lines (25 %
    // of 400 gives 100, or 0 when bCharge is 0); a total per partnership; the invoice totals; the
    // owners' balances; and finally the invoice's current and total, which read the values the
    // earlier updates wrote.
    const QStringList statements = {
        QStringLiteral("DELETE FROM tmpInvoiceItem"),
        QStringLiteral("DELETE FROM tmpInvoice"),
        QStringLiteral(
            "INSERT INTO tmpInvoice (lngInvoiceNo, dteInvoiceDate, strTitle, strInitials, "
            "strFName, strSurname, strPostAddress1, strPostAddress2, strPostAddress3, "
            "strPostAddress4, strPostAddress5, dblOpeningBalance, refOwnerID, strVATNoOwner) "
            "SELECT OwnerIR, '2011/05/31', strTitle, strInitials, strFName, strSurname, "
            "strPostAddress1, strPostAddress2, strPostAddress3, strPostAddress4, "
            "strPostAddress5, dblOpeningBalance, OwnerIR, strVATNo FROM tOwner "
            "ORDER BY strSurname, OwnerIR"),
        QStringLiteral("INSERT INTO tmpInvoiceItem (refInvoiceID, strHorseName, dteDate, "
                       "strDescription, dblDebit, dblCredit, strVatIndicator) "
                       "SELECT i.InvoiceIR, ' ', r.dteDate, r.strDescription, "
                       "CASE WHEN r.bVATCharge <> 0 AND o.bChargeVAT <> 0 THEN r.Amt END, "
                       "CASE WHEN r.bVATCharge = 0 OR o.bChargeVAT = 0 THEN r.Amt END, "
                       "CASE WHEN r.bVATCharge <> 0 AND o.bChargeVAT <> 0 THEN '*' END "
                       "FROM ") +
            ownerRows +
            QStringLiteral(" r JOIN tmpInvoice i ON i.refOwnerID = r.refOwnerID "
                           "JOIN tOwner o ON o.OwnerIR = r.refOwnerID "
                           "ORDER BY i.InvoiceIR, r.dteDate, r.K, r.IR"),
        QStringLiteral("INSERT INTO tmpInvoiceItem (refInvoiceID, strHorseName, dteDate, "
                       "strDescription, dblDebit, dblCredit) "
                       "SELECT i.InvoiceIR, ' ', '2011/05/31', 'VAT', r.Amt * 0.15, "
                       "r.Amt * 1.15 FROM ") +
            ownerRows +
            QStringLiteral(" r JOIN tmpInvoice i ON i.refOwnerID = r.refOwnerID "
                           "JOIN tOwner o ON o.OwnerIR = r.refOwnerID "
                           "WHERE r.bVATCharge <> 0 AND o.bChargeVAT <> 0"),
        QStringLiteral("INSERT INTO tmpInvoiceItem (refInvoiceID, strHorseName, dteDate, "
                       "strDescription, dblDebit, strVatIndicator) "
                       "SELECT i.InvoiceIR, ") +
            label +
            QStringLiteral(", r.dteDate, r.strDescription, "
                           "CASE WHEN p.bCharge <> 0 THEN p.dblPercentage * r.Amt / 100 ELSE 0 "
                           "END, CASE WHEN p.bCharge <> 0 AND r.bVATCharge <> 0 AND "
                           "o.bChargeVAT <> 0 THEN '*' END "
                           "FROM tHorseOwner p JOIN tmpInvoice i ON i.refOwnerID = p.refOwnerID "
                           "JOIN tOwner o ON o.OwnerIR = p.refOwnerID "
                           "JOIN tHorse h ON h.HorseIR = p.refHorseID JOIN ") +
            horseRows +
            QStringLiteral(" r ON r.refHorseID = p.refHorseID "
                           "ORDER BY i.InvoiceIR, p.HorseOwnerIR, r.dteDate, r.K, r.IR"),
        QStringLiteral("INSERT INTO tmpInvoiceItem (refInvoiceID, strHorseName, dteDate, "
                       "strDescription, dblDebit, dblCredit) "
                       "SELECT i.InvoiceIR, ") +
            label +
            QStringLiteral(", '2011/05/31', 'Total for ' || UPPER(h.strName), "
                           "SUM(CASE WHEN r.bVATCharge <> 0 AND o.bChargeVAT <> 0 AND "
                           "p.bCharge <> 0 THEN 0.15 * p.dblPercentage * r.Amt / 100 ELSE 0 END), "
                           "SUM(CASE WHEN p.bCharge <> 0 THEN p.dblPercentage * r.Amt / 100 "
                           "ELSE 0 END) "
                           "FROM tHorseOwner p JOIN tmpInvoice i ON i.refOwnerID = p.refOwnerID "
                           "JOIN tOwner o ON o.OwnerIR = p.refOwnerID "
                           "JOIN tHorse h ON h.HorseIR = p.refHorseID JOIN ") +
            horseRows + QStringLiteral(" r ON r.refHorseID = p.refHorseID GROUP BY p.HorseOwnerIR"),
        QStringLiteral(
            "UPDATE tmpInvoice SET dblVVat = (SELECT SUM(dblDebit) FROM tmpInvoiceItem l "
            "WHERE l.refInvoiceID = tmpInvoice.InvoiceIR AND l.strDescription = 'VAT'), "
            "dblVExcl = (SELECT SUM(ROUND(dblDebit, 2)) FROM tmpInvoiceItem l "
            "WHERE l.refInvoiceID = tmpInvoice.InvoiceIR AND l.strVatIndicator = '*'), "
            "dblNV = (SELECT SUM(ROUND(COALESCE(dblCredit, dblDebit), 2)) FROM tmpInvoiceItem l "
            "WHERE l.refInvoiceID = tmpInvoice.InvoiceIR AND l.strVatIndicator IS NULL)"),
        QStringLiteral("UPDATE tOwner SET dblCurrent = COALESCE(dblPrevCurrent, 0) + "
                       "COALESCE((SELECT SUM(dblDebit) FROM tmpInvoiceItem l JOIN tmpInvoice i "
                       "ON l.refInvoiceID = i.InvoiceIR WHERE i.refOwnerID = tOwner.OwnerIR "
                       "AND l.strHorseName <> ' '), 0), "
                       "dblClosingBalance = dblCurrent + dblThirty + dblSixty + dblNinety"),
        QStringLiteral("UPDATE tmpInvoice SET dblCurrent = (SELECT dblCurrent FROM tOwner "
                       "WHERE OwnerIR = tmpInvoice.refOwnerID), dblTotal = COALESCE(dblVVat, 0) "
                       "+ COALESCE(dblVExcl, 0) + COALESCE(dblNV, 0)"),
    };
    // Each iteration runs all statements in one committed transaction; the deletes at the start
    // and dblCurrent being rebuilt from dblPrevCurrent keep later iterations from building on
    // earlier results.
    for (auto _ : state) {
        Transaction tx(db);
        for (const QString& sql : statements) {
            execSql(db, sql);
        }
        tx.commit();
    }
}
BENCHMARK(BM_BuildInvoices_SqlFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvo
