// kelvo-cli migrate: copies a yard from the data file to a PostgreSQL server
// or back, with every table's row count and the money totals checked.

#include <QDir>
#include <QFileInfo>

#include "cli/Commands.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "db/YardCopy.h"

namespace kelvo::cli {

namespace {
// Opens a data file (a path to KelvoData.mdb, or its folder) or a server address.
OpenResult openEnd(Database& db, const QString& where) {
    // A server address goes to openServer. Anything else is taken as a file path, and a folder is
    // turned into the data file inside it, e.g. a folder "Yard" becomes "Yard/" followed by
    // Database::kFileName.
    if (IsServerAddress(where)) {
        return db.openServer(where, {});
    }
    QString path = where;
    if (QFileInfo(path).isDir()) {
        path = QDir(path).filePath(QString::fromLatin1(Database::kFileName));
    }
    return db.openFile(path, OpenOptions{});
}
}  // namespace

// Runs migrate: it checks that both ends are given, opens the source and then the target, and
// hands both to CopyYard. It returns 0 on success or help, 2 for a missing option or source file,
// and 1 when either end cannot be opened or the copy reports a difference.
int RunMigrate(const QStringList& args, QTextStream& out, QTextStream& err) {
    auto fail = [&](const QString& message, int code) {
        err << "migrate: " << message << '\n';
        err.flush();
        return code;
    };
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "Usage: kelvo-cli migrate --from FILE|ADDRESS --to FILE|ADDRESS\n\n"
               "Copies a whole yard from a data file (KelvoData.mdb or its folder) to a\n"
               "PostgreSQL server (postgresql://user@host:port/dbname), or back. The target\n"
               "must hold no yard yet. Every table's row count and the balances and ledger\n"
               "totals are checked; on any difference nothing is kept.\n";
        out.flush();
        return 0;
    }
    const QString from = Option(args, QStringLiteral("from"));
    const QString to = Option(args, QStringLiteral("to"));
    if (from.isEmpty() || to.isEmpty()) {
        return fail(QStringLiteral("--from and --to are required"), 2);
    }
    // Only the source is checked for existence here; a file target is left to openEnd and the
    // copy.
    if (!IsServerAddress(from) && !QFileInfo::exists(from)) {
        return fail(QStringLiteral("there is no data file %1").arg(from), 2);
    }
    Database source;
    Database target;
    const OpenResult a = openEnd(source, from);
    if (!a.ok()) {
        return fail(OpenProblemText(a), 1);
    }
    // The target is opened only after the source opened, so a bad source never touches the target.
    const OpenResult b = openEnd(target, to);
    if (!b.ok()) {
        return fail(OpenProblemText(b), 1);
    }
    // Every check lives in CopyYard. A result that is not ok ends the command with its message and
    // code 1, and nothing is printed to out.
    const YardCopyResult copied = CopyYard(source, target);
    if (!copied.ok) {
        return fail(copied.message, 1);
    }
    // Each line of counts is printed as given, one per row before the summary.
    for (const QString& line : copied.counts) {
        out << line << '\n';
    }
    out << "Copied " << copied.rows << " rows; every count and total matches.\n";
    out.flush();
    return 0;
}

}  // namespace kelvo::cli
