// kelvo-cli import-legacy: the one-time import of the earlier version's dBASE
// files, without questions, for automation and support.

#include <QDir>
#include <QFileInfo>

#include "cli/Commands.h"
#include "db/Database.h"
#include "common/SystemFunctions.h"
#include "legacyimport/LegacyImport.h"

namespace kelvo::cli {

// Runs import-legacy. It checks the options and the source folder before the data file is opened,
// so a wrong folder or missing files never touch the data file. It returns 0 on success or help, 2
// for a missing option or folder, and 1 for no dBASE files, no horse file, an unopenable data
// file, a yard already holding data or an import error.
int RunImportLegacy(const QStringList& args, QTextStream& out, QTextStream& err) {
    auto fail = [&](const QString& message, int code) {
        err << "import-legacy: " << message << '\n';
        err.flush();
        return code;
    };
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "Usage: kelvo-cli import-legacy --data-dir DIR --from FOLDER [--add-to-existing]\n\n"
               "Imports the horses, owners, partnerships and charge items of the earlier DOS\n"
               "version's files APHOR100.dbf, APOWN100.dbf, APPCN100.dbf and APCHG100.dbf in\n"
               "FOLDER into the data file in DIR (made when missing). Nothing is imported\n"
               "without APHOR100.dbf, and nothing at all when a file cannot be read.\n"
               "A yard that already holds owners or horses is refused: --add-to-existing\n"
               "adds every owner and horse of the files to it all the same.\n";
        out.flush();
        return 0;
    }
    const QString dataDir = Option(args, QStringLiteral("data-dir"));
    const QString from = Option(args, QStringLiteral("from"));
    // The flag is found by exact match, so a form such as "--add-to-existing=yes" is not taken as
    // the flag here.
    const bool addToExisting = args.contains(QStringLiteral("--add-to-existing"));
    if (dataDir.isEmpty()) {
        return fail(QStringLiteral("--data-dir DIR is required"), 2);
    }
    if (from.isEmpty()) {
        return fail(QStringLiteral("--from FOLDER is required"), 2);
    }
    // A path that does not exist, or that names a file rather than a folder, is refused with code
    // 2 before anything is listed.
    if (!QFileInfo(from).isDir()) {
        return fail(QStringLiteral("there is no folder %1").arg(QDir::toNativeSeparators(from)), 2);
    }
    const QStringList files = ListDbfFiles(from);
    if (files.isEmpty()) {
        return fail(NoDbfFilesText(), 1);
    }
    // The listed names are matched with the folder's absolute path. Only the horse file is
    // required here; the others may be absent from found.
    const LegacyFiles found = MatchLegacyFiles(QDir(from).absolutePath(), files);
    if (found.horses.isEmpty()) {
        return fail(QStringLiteral("there is no APHOR100.dbf in %1: nothing was imported")
                        .arg(QDir::toNativeSeparators(from)),
                    1);
    }
    Database db;
    QString error;
    if (!db.open(dataDir, &error)) {
        return fail(QStringLiteral("cannot open the data file in %1: %2").arg(dataDir, error), 1);
    }
    try {
        // The files found are printed before the yard check, so they show even when the yard is
        // then refused.
        out << "Found:" << found.text << '\n';
        // Without the flag, a yard holding data stops the run with code 1 before any import; with
        // the flag the check is skipped entirely.
        if (!addToExisting && YardHoldsData(db)) {
            return fail(YardHoldsDataText() +
                            QStringLiteral(" To add them all the same, give --add-to-existing."),
                        1);
        }
        LegacyImportOptions options;
        options.addToExisting = addToExisting;
        options.user = SystemUserName();
        const LegacyImportResult result = ImportLegacyData(db, found, {}, options);
        // The summary's CRLF line ends are turned into LF for the console.
        out << ImportSummaryText(result).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            << '\n';
        out.flush();
        return 0;
    } catch (const LegacyImportError& e) {
        return fail(ImportErrorText(e), 1);
    }
}

}  // namespace kelvo::cli
