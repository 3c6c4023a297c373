// kelvo-cli audit: the audit trail of the yard's money, filtered as the
// window filters it, listed on the terminal or written as a CSV file.

#include <QDir>
#include <QFileInfo>

#include "cli/Commands.h"
#include "common/Audit.h"
#include "common/DataDir.h"
#include "common/SafeFile.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "reports/AuditTrail.h"

namespace kelvo::cli {

// The option checks return 2 before any database is opened; failures to open, to write or in the
// database return 1. The kind is matched against AuditKinds, and the rows are printed as text or
// written as CSV.
int RunAudit(const QStringList& args, QTextStream& out, QTextStream& err) {
    auto fail = [&](const QString& message, int code) {
        err << "audit: " << message << '\n';
        err.flush();
        return code;
    };
    // Help is answered before --data-dir is checked, so "audit --help" works without a data
    // folder.
    if (WantsHelp(args)) {
        out << "Usage: kelvo-cli audit --data-dir DIR [--from yyyy/mm/dd] [--to yyyy/mm/dd]\n"
               "                        [--user NAME] [--owner KEY] [--horse KEY] [--kind KIND]\n"
               "                        [--out FILE.csv]\n\n"
               "Lists the audit trail: every posting, deletion, run, invoice build, month end,\n"
               "restore and import, and every change of rates, company details, users and\n"
               "owners' terms, with its time, user and computer, oldest first.\n"
               "  --out   write the list as a CSV file instead (outside the data folder)\n"
               "  --kind  one of: "
            << AuditKinds().join(QStringLiteral(", ")) << '\n';
        out.flush();
        return 0;
    }
    const QString dataDir = Option(args, QStringLiteral("data-dir"));
    if (dataDir.isEmpty()) {
        return fail(QStringLiteral("--data-dir DIR is required"), 2);
    }
    AuditFilter filter;
    filter.from = Option(args, QStringLiteral("from"));
    filter.to = Option(args, QStringLiteral("to"));
    filter.user = Option(args, QStringLiteral("user"));
    filter.kind = Option(args, QStringLiteral("kind"));
    // AuditFilterProblem sees only the from, to, user and kind text as given, before the kind is
    // matched and the owner and horse keys are read.
    if (const QString problem = AuditFilterProblem(filter); !problem.isEmpty()) {
        return fail(problem, 2);
    }
    // The kind is compared case-insensitively against AuditKinds, and the filter then carries the
    // spelling AuditKinds gives, whatever case was typed.
    if (!filter.kind.isEmpty()) {
        bool known = false;
        for (const QString& kind : AuditKinds()) {
            if (kind.compare(filter.kind, Qt::CaseInsensitive) == 0) {
                filter.kind = kind;
                known = true;
            }
        }
        if (!known) {
            return fail(QStringLiteral("--kind %1 is not a kind of the audit trail (see kelvo-cli "
                                       "audit --help)")
                            .arg(filter.kind),
                        2);
        }
    }
    // Each pair ties an option name to the filter field it fills, so one loop reads both keys. A
    // key must be a whole number above 0, so "--owner 0", "--owner -3" and "--owner abc" all fail
    // with code 2.
    for (const auto& [name, key] : {std::pair{QStringLiteral("owner"), &filter.ownerId},
                                    std::pair{QStringLiteral("horse"), &filter.horseId}}) {
        const QString given = Option(args, name);
        if (given.isEmpty()) {
            continue;
        }
        bool ok = false;
        *key = given.toLongLong(&ok);
        if (!ok || *key <= 0) {
            return fail(QStringLiteral("--%1 %2 is not a key; give the %1's number").arg(name, given),
                        2);
        }
    }
    const QString outPath = Option(args, QStringLiteral("out"));
    // The check runs before the database is opened, so a refused path costs no open.
    // IsInDataFolder decides whether the path lies in the data folder.
    if (!outPath.isEmpty() && IsInDataFolder(outPath, dataDir)) {
        return fail(QStringLiteral("--out %1 is in the data folder; write the file somewhere else")
                        .arg(QDir::toNativeSeparators(outPath)),
                    2);
    }
    Database db;
    if (const QString problem = OpenYardToRead(db, dataDir); !problem.isEmpty()) {
        return fail(problem, 1);
    }
    try {
        const std::vector<AuditRow> rows = ReadAudit(db, filter);
        if (outPath.isEmpty()) {
            out << AuditText(rows);
            out.flush();
            return 0;
        }
        QString error;
        // ExistingFile::Replace lets a file already at the path be replaced. On failure, error
        // holds the reason that is reported with code 1.
        if (!WriteOwnerOnlyFile(outPath, AuditCsv(rows), ExistingFile::Replace, &error)) {
            return fail(error, 1);
        }
        // Only exactly one row reads " line": 0 gives "(0 lines)", 1 gives "(1 line)", 12 gives
        // "(12 lines)". The path is shown absolute, in native separators.
        out << "Wrote the audit trail (" << rows.size() << (rows.size() == 1 ? " line" : " lines")
            << ") to " << QDir::toNativeSeparators(QFileInfo(outPath).absoluteFilePath()) << '\n';
        out.flush();
        return 0;
    } catch (const DbError& e) {
        return fail(QStringLiteral("database error: %1").arg(e.description()), 1);
    }
}

}  // namespace kelvo::cli
