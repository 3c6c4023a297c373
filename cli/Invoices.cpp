// kelvo-cli invoices: builds the current month's invoices of the chosen
// owners and writes them for sending (PDFs, e-mail files and an index), as
// the invoice exporter does.

#include <QDir>
#include <QFileInfo>

#include "cli/Commands.h"
#include "common/DataDir.h"
#include "common/SafeFile.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "ledger/Invoices.h"
#include "reports/InvoiceExport.h"
#include "reports/ReportDefinition.h"

namespace kelvo::cli {

namespace {
// Fewer invoices than this are written too quickly to need progress.
constexpr int kProgressFrom = 20;
}  // namespace

// Runs the invoices subcommand. All options are validated first. Then the data file and output
// folder are checked, the output folder is made, the database is opened, and the invoices are
// built and exported. It returns 0 on success or help, 2 for a malformed option or an output
// folder inside the data folder, and 1 for a missing data file, a non-empty output folder or any
// error raised while building or writing.
int RunInvoices(const QStringList& args, QTextStream& out, QTextStream& err) {
    auto fail = [&](const QString& message, int code) {
        err << "invoices: " << message << '\n';
        err.flush();
        return code;
    };
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "Usage: kelvo-cli invoices [--data-dir DIR] --date yyyy/mm/dd "
               "[--owners all|1,2,3] --out DIR\n\n"
               "Builds the current month's invoices of the owners (default: all) dated DATE,\n"
               "writes their settled ages back to the owners, and writes into the output\n"
               "folder (new or empty) one PDF per invoice, an e-mail file (.eml) for every\n"
               "owner with an e-mail address and index.csv. From 20 invoices on, progress\n"
               "is reported on stderr. Without --data-dir, the data folder is KELVO_DATA_DIR,\n"
               "else the program's own data folder.\n";
        out.flush();
        return 0;
    }
    // The data folder as the program finds it: --data-dir, else
    // KELVO_DATA_DIR, else the user's own data folder.
    QString dataDir = Option(args, QStringLiteral("data-dir"));
    if (dataDir.isEmpty()) {
        // With an empty override, ResolveDataDir picks the folder as the comment above describes.
        dataDir = ResolveDataDir({});
    }
    const QString dateText = Option(args, QStringLiteral("date"));
    const QString ownersText = Option(args, QStringLiteral("owners"));
    const QString outDir = Option(args, QStringLiteral("out"));
    if (outDir.isEmpty()) {
        return fail(QStringLiteral("--out DIR is required"), 2);
    }
    // An absent --date gives empty text, which fails to parse. The message quotes what was given,
    // e.g. (got "").
    const auto date = ParseDateText(dateText);
    if (!date) {
        return fail(QStringLiteral("--date yyyy/mm/dd is required (got \"%1\")").arg(dateText), 2);
    }
    std::vector<qint64> owners;
    // An empty value or "all" selects every owner. The owners vector then stays empty, and
    // build.allOwners carries the choice.
    const bool all = ownersText.isEmpty() || ownersText == QLatin1String("all");
    if (!all) {
        // Empty parts are skipped and each part is trimmed, so "1,,2" and "1, 2" both give owners
        // 1 and 2. A part such as "x", "0" or "-3" is refused with code 2.
        for (const QString& part : ownersText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 key = part.trimmed().toLongLong(&ok);
            if (!ok || key <= 0) {
                return fail(QStringLiteral("--owners takes all or owner codes such as 1,2,3 "
                                           "(\"%1\" is no code)")
                                .arg(part),
                            2);
            }
            owners.push_back(key);
        }
    }
    const QString file = QDir(dataDir).filePath(QString::fromLatin1(Database::kFileName));
    // The data file must already exist unless the database setting is a server address, in which
    // case no file is needed.
    if (!IsServerAddress(DatabaseSetting()) && !QFileInfo::exists(file)) {
        return fail(QStringLiteral("there is no data file %1").arg(QDir::toNativeSeparators(file)),
                    1);
    }
    // Never into the data folder (its backups included), nor into a folder
    // that already holds files.
    if (IsInDataFolder(outDir, dataDir)) {
        return fail(QStringLiteral("--out %1 is in the data folder; give a folder outside it")
                        .arg(QDir::toNativeSeparators(outDir)),
                    2);
    }
    const QDir target(outDir);
    // Hidden entries count too, so a folder holding only a dot-file is refused. A folder that does
    // not exist passes and is made below.
    if (target.exists() &&
        !target.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) {
        return fail(QStringLiteral("%1 already holds files; give a new or empty folder")
                        .arg(QDir::toNativeSeparators(outDir)),
                    1);
    }
    QString folderError;
    // The output folder is made before the database is opened, so a failure here leaves the data
    // file untouched.
    if (!MakeOwnerOnlyFolder(outDir, &folderError)) {
        return fail(folderError, 1);
    }
    Database db;
    QString error;
    if (!db.open(dataDir, &error)) {
        return fail(QStringLiteral("cannot open the data file in %1: %2").arg(dataDir, error), 1);
    }
    try {
        InvoiceBuild build = CurrentInvoiceBuild(owners, DateText(*date));
        build.allOwners = all;
        // The build runs to completion before any file is written; the export afterwards is given
        // the same database.
        const InvoiceBuildResult built = BuildInvoices(db, build);
        // A run of many invoices reports every tenth of the way on stderr.
        const InvoiceExportResult r = ExportInvoiceScratch(db, outDir, [&](int done, int total) {
            // step is total/10 rounded up: 45 invoices give step 5 and report at 5, 10, …, 45.
            // Because the total test comes first, a total of 0 (step 0) never reaches the modulo.
            const int step = (total + 9) / 10;
            if (total >= kProgressFrom && (done % step == 0 || done == total)) {
                err << "Writing invoices: " << done << " of " << total << '\n';
                err.flush();
            }
        });
        // r.invoices counts PDFs written, which is reported apart from built.invoices.
        out << "Built " << built.invoices << (built.invoices == 1 ? " invoice" : " invoices")
            << "; wrote " << r.invoices << " PDF, " << r.emails << " e-mail files and "
            << QDir::toNativeSeparators(r.indexPath) << '\n';
        // paperOnly holds the owners that got no .eml file; they are only counted here, and the
        // index lists them.
        if (!r.paperOnly.isEmpty()) {
            out << r.paperOnly.size() << " owners have no e-mail address (see the index).\n";
        }
        out.flush();
        return 0;
    } catch (const ReportError& e) {
        return fail(e.message(), 1);
    } catch (const DbError& e) {
        return fail(QStringLiteral("database error: %1").arg(e.description()), 1);
    }
}

}  // namespace kelvo::cli
