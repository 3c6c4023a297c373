// kelvo-cli report: renders a report of the catalogue to a PDF file, for
// users who automate their month's paperwork.

#include <QDir>
#include <QFileInfo>

#include "cli/Commands.h"
#include "common/DataDir.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "reports/HistoryStatements.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportDefinition.h"

namespace kelvo::cli {

namespace {

// Writes the report; the file is made owner-only beside the target and
// renamed over it only when complete, so a failure never leaves half a file
// and never touches what was there (see WriteOwnerOnlyFile).
ReportDocument exportReport(Database& db, const QString& name, const ReportPeriod& period,
                            const QString& outPath, ReportFileFormat format, bool history) {
    const QString target = QFileInfo(outPath).absoluteFilePath();
    return history ? ExportHistoryReport(db, name, period, target, {}, format)
                   : ExportCatalogueReport(db, name, period, target, {}, format);
}

}  // namespace

int RunReport(const QStringList& args, QTextStream& out, QTextStream& err) {
    auto fail = [&](const QString& message, int code) {
        err << "report: " << message << '\n';
        err.flush();
        return code;
    };
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "Usage: kelvo-cli report [--data-dir DIR] --report NAME --out FILE.pdf "
               "[--from yyyy/mm/dd --to yyyy/mm/dd] [--format pdf|csv] [--history]\n\n"
               "Renders a report of the data file in DIR to a PDF file. NAME is the report's\n"
               "name (crHorseList) or its load operation (LoadHorseList). The period (default\n"
               "1990/01/01 to today) bounds the reports that cover one. --format csv writes the\n"
               "report's rows as comma-separated UTF-8 text instead. Without --data-dir, DIR\n"
               "is KELVO_DATA_DIR, else the program's own data folder. Reports that can run:\n";
        for (const ReportCatalogueEntry& e : ReportCatalogue()) {
            if (e.standalone) {
                out << "  " << e.definition << '\n';
            }
        }
        out << "\n--history reports on the closed months: the entries the month ends moved\n"
               "into the history, dated from --from to --to (both included), as the\n"
               "Accounting Report History Console does. Its reports:\n";
        for (const QString& n : HistoryReportNames()) {
            out << "  " << n << '\n';
        }
        out.flush();
        return 0;
    }
    // The data folder as the program finds it: --data-dir, else
    // KELVO_DATA_DIR, else the user's own data folder.
    QString dataDir = Option(args, QStringLiteral("data-dir"));
    if (dataDir.isEmpty()) {
        dataDir = ResolveDataDir({});
    }
    const QString name = Option(args, QStringLiteral("report"));
    const QString outPath = Option(args, QStringLiteral("out"));
    if (name.isEmpty()) {
        return fail(QStringLiteral("--report NAME is required"), 2);
    }
    if (outPath.isEmpty()) {
        return fail(QStringLiteral("--out FILE.pdf is required"), 2);
    }
    const QString format = Option(args, QStringLiteral("format")).toLower();
    if (!format.isEmpty() && format != QLatin1String("pdf") && format != QLatin1String("csv")) {
        return fail(QStringLiteral("--format must be pdf or csv, not %1").arg(format), 2);
    }
    const bool history = args.contains(QStringLiteral("--history"));
    if (history ? !IsHistoryReport(name) : !FindCatalogueReport(name)) {
        return fail((history ? QStringLiteral("there is no report of the closed months named %1")
                             : QStringLiteral("there is no report named %1"))
                        .arg(name),
                    2);
    }
    if (IsInDataFolder(outPath, dataDir)) {
        return fail(QStringLiteral("--out %1 is in the data folder; write the report somewhere "
                                   "else")
                        .arg(QDir::toNativeSeparators(outPath)),
                    2);
    }
    if (QFileInfo(outPath).isDir()) {
        return fail(QStringLiteral("--out %1 is a folder; name the PDF file to write")
                        .arg(QDir::toNativeSeparators(outPath)),
                    2);
    }
    // A report only reads, and never makes a new, empty yard: it opens the
    // file read-only, so it neither waits for nor holds up the program, even
    // while the program has the folder open. A report that first fills its
    // working table (the VAT report) writes.
    const ReportCatalogueEntry* entry = FindCatalogueReport(name);
    Database db;
    const bool readOnly = history ? !HistoryReportWrites(name) : !(entry && entry->prepare);
    if (const QString problem = OpenYardToRead(db, dataDir, readOnly); !problem.isEmpty()) {
        return fail(problem, 1);
    }
    try {
        const ReportPeriod period{Option(args, QStringLiteral("from")),
                                  Option(args, QStringLiteral("to"))};
        const bool csv = format == QLatin1String("csv");
        const ReportDocument doc =
            exportReport(db, name, period, outPath,
                         csv ? ReportFileFormat::Csv : ReportFileFormat::Pdf, history);
        out << "Wrote " << doc.title << " (" << doc.detailRows
            << (doc.detailRows == 1 ? " line" : " lines");
        if (!csv) {
            out << ", " << doc.pageCount() << (doc.pageCount() == 1 ? " page" : " pages");
        }
        out << ") to " << QDir::toNativeSeparators(QFileInfo(outPath).absoluteFilePath()) << '\n';
        out.flush();
        return 0;
    } catch (const ReportError& e) {
        return fail(e.message(), 1);
    } catch (const DbError& e) {
        return fail(QStringLiteral("database error: %1").arg(e.description()), 1);
    }
}

}  // namespace kelvo::cli
