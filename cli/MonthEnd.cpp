// kelvo-cli month-end: the month end without questions, for automation:
// the checks, the backup, the numbered invoices, the move into history and
// the ageing of the balances, all or nothing.

#include <QDir>
#include <QFileInfo>

#include "cli/Commands.h"
#include "common/DataDir.h"
#include "common/SafeFile.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "ledger/MonthEnd.h"
#include "reports/InvoiceStatements.h"
#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"

namespace kelvo::cli {

namespace {

// The run's invoices as one PDF (the month-end invoice layout).
void writeInvoicesPdf(Database& db, qint64 firstInvoiceIR, const QString& path) {
    // Fetches the data of the statement built from the run's first invoice number and adds the
    // print columns. It then lays it out with the crInvoiceMonthEnd definition, so the PDF holds
    // the invoices of this run.
    ReportData data = FetchReportData(db, MonthEndInvoiceStatement(firstInvoiceIR));
    AddInvoicePrintColumns(data);
    const ReportDocument doc =
        LayoutReport(LoadReportDefinition(QStringLiteral("crInvoiceMonthEnd")), data, {});
    QString error;
    // A write failure is thrown rather than returned, so it leaves the outputs hook and ends in
    // the ReportError handler of RunMonthEnd with code 1.
    if (!WriteReportPdf(doc, path, &error)) {
        throw ReportError(error);  // names the file and why
    }
}

}  // namespace

// Runs the month-end subcommand. It checks the options, the data file and the optional invoice
// folder before opening the database. Then comes the refusal test and the checklist, and only with
// --yes the month end itself. It returns 0 on success, --check or help, 2 for a malformed option,
// a missing --yes or an invoice folder inside the data folder, and 1 for a missing data file, a
// refusal, a failed run or an error.
int RunMonthEnd(const QStringList& args, QTextStream& out, QTextStream& err) {
    auto fail = [&](const QString& message, int code) {
        err << "month-end: " << message << '\n';
        err.flush();
        return code;
    };
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "Usage: kelvo-cli month-end --data-dir DIR --date yyyy/mm/dd [--check] [--yes]\n"
               "                           [--invoices-out DIR]\n\n"
               "Closes the month of DATE: backs the data file up into Backup/yyyy-mm,\n"
               "stores every owner's numbered invoice, moves the month's rows into history\n"
               "and ages the balances, all or nothing. A month is closed once: a month\n"
               "closed already, or one before the open month, is refused.\n"
               "  --check         print the checks before a month end and stop\n"
               "  --yes           run (without it only the checks are printed)\n"
               "  --invoices-out  also write the run's invoices as one PDF into DIR\n";
        out.flush();
        return 0;
    }
    const QString dataDir = Option(args, QStringLiteral("data-dir"));
    const QString dateText = Option(args, QStringLiteral("date"));
    const QString invoicesOut = Option(args, QStringLiteral("invoices-out"));
    // Both flags are found by exact match in the arguments.
    const bool checkOnly = args.contains(QStringLiteral("--check"));
    const bool yes = args.contains(QStringLiteral("--yes"));
    if (dataDir.isEmpty()) {
        return fail(QStringLiteral("--data-dir DIR is required"), 2);
    }
    const auto date = ParseDateText(dateText);
    if (!date) {
        return fail(QStringLiteral("--date yyyy/mm/dd is required (got \"%1\")").arg(dateText), 2);
    }
    const QString file = QDir(dataDir).filePath(QString::fromLatin1(Database::kFileName));
    // As for invoices, the data file must exist unless the database setting is a server address.
    if (!IsServerAddress(DatabaseSetting()) && !QFileInfo::exists(file)) {
        return fail(QStringLiteral("there is no data file %1").arg(QDir::toNativeSeparators(file)),
                    1);
    }
    // Both steps run only when --invoices-out is given. The folder is checked and made before the
    // database is opened, so a refusal here changes nothing in the yard.
    if (!invoicesOut.isEmpty() && IsInDataFolder(invoicesOut, dataDir)) {
        return fail(QStringLiteral("--invoices-out %1 is in the data folder; give a folder "
                                   "outside it")
                        .arg(QDir::toNativeSeparators(invoicesOut)),
                    2);
    }
    QString folderError;
    if (!invoicesOut.isEmpty() && !MakeOwnerOnlyFolder(invoicesOut, &folderError)) {
        return fail(folderError, 1);
    }
    Database db;
    QString error;
    if (!db.open(dataDir, &error)) {
        return fail(QStringLiteral("cannot open the data file in %1: %2").arg(dataDir, error), 1);
    }
    // The same date text is used for the refusal, the checklist, the run and the PDF's file name.
    const QString monthEndDate = DateText(*date);
    try {
        // A month closed already is refused before anything else, --yes or not.
        if (const QString refusal = MonthEndRefusal(db, monthEndDate); !refusal.isEmpty()) {
            return fail(refusal, 1);
        }
        // The checklist prints in both modes; only the second argument differs, 0 with --check and
        // 20 otherwise.
        out << MonthEndChecklistText(MonthEndChecklist(db, monthEndDate), checkOnly ? 0 : 20);
        out.flush();
        // --check wins over --yes: given both, only the checks print and the command exits 0.
        if (checkOnly) {
            return 0;
        }
        // Without --yes the checklist has been printed and the command stops with code 2, having
        // changed nothing.
        if (!yes) {
            return fail(QStringLiteral("nothing was changed; add --yes to run the month end"), 2);
        }
        MonthEndHooks hooks;
        // Each step the month end reports is printed with its owner count and flushed at once, so
        // progress shows while it runs.
        hooks.progress = [&](MonthEndStep step, int owners) {
            out << MonthEndStepText(step) << " (" << owners << " owners)\n";
            out.flush();
        };
        if (!invoicesOut.isEmpty()) {
            // The hook receives the first invoice number of the run. For example, the date text
            // "2011/05/31" yields "Invoices-2011-05-31.pdf", since slashes are not allowed in a
            // file name.
            hooks.outputs = [&](qint64 first) {
                if (first == 0) {
                    return;  // nobody was invoiced
                }
                writeInvoicesPdf(db, first,
                                 QDir(invoicesOut)
                                     .filePath(QStringLiteral("Invoices-%1.pdf")
                                                   .arg(QString(monthEndDate)
                                                            .replace(QLatin1Char('/'),
                                                                     QLatin1Char('-')))));
            };
        }
        const MonthEndResult r = RunMonthEnd(db, monthEndDate, hooks);
        // A failed run reports the month end's own message with code 1.
        if (!r.ok) {
            return fail(r.message, 1);
        }
        // The summary gives the invoice count, the rows moved and the backup path in native
        // separators.
        out << "Month end " << monthEndDate << ": " << r.invoices
            << (r.invoices == 1 ? " invoice, " : " invoices, ") << r.rowsMoved
            << " rows moved into history; backup " << QDir::toNativeSeparators(r.backupPath)
            << '\n';
        out.flush();
        return 0;
    } catch (const ReportError& e) {
        return fail(e.message(), 1);
    } catch (const DbError& e) {
        return fail(QStringLiteral("database error: %1").arg(e.description()), 1);
    }
}

}  // namespace kelvo::cli
