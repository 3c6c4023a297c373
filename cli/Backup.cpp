// kelvo-cli backup, restore and compact: the File menu's backup, restore and
// compaction of the yard's data, with the same checks and messages, each
// ending with what it did.

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "cli/Commands.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "setup/Backup.h"
#include "setup/Users.h"

namespace kelvo::cli {

namespace {

// The first option or flag given more than once; empty when none is.
QString RepeatedArgument(const QStringList& args, const QStringList& valueOptions,
                         const QStringList& flags) {
    // Names are kept with their dashes, and both "--from X" and "--from=X" record "--from", so one
    // of each counts as a repeat.
    QStringList seen;
    for (int i = 0; i < args.size(); ++i) {
        QString name;
        if (flags.contains(args[i])) {
            name = args[i];
        } else {
            for (const QString& option : valueOptions) {
                const QString flag = QStringLiteral("--") + option;
                if (args[i] == flag) {
                    name = flag;
                    // The separate value is skipped, so in "--from --yes" the "--yes" is read as
                    // the value and not counted as the flag.
                    ++i;  // its value
                    break;
                }
                if (args[i].startsWith(flag + QLatin1Char('='))) {
                    name = flag;
                    break;
                }
            }
        }
        // Arguments that match neither list are passed over; parse has already rejected them with
        // UnknownArgument.
        if (name.isEmpty()) {
            continue;
        }
        if (seen.contains(name)) {
            return name;
        }
        seen << name;
    }
    return {};
}

// The parsed command line of one of these commands.
struct Parsed {
    QString dataDir;
    // dataDir is only meaningful when exitCode is empty; the run functions return at once
    // otherwise.
    std::optional<int> exitCode;  // set when the command ends here (help, bad options)
};

// The checks run in a fixed order: help (exit 0), an unknown argument, a repeated one, then a
// missing --data-dir (each exit 2). Because help comes first, "--help --bogus" still prints the
// help.
Parsed parse(const char* command, const QStringList& args, const QStringList& valueOptions,
             const QStringList& flags, const char* help, QTextStream& out, QTextStream& err) {
    Parsed p;
    auto fail = [&](const QString& message) {
        err << command << ": " << message << '\n';
        err.flush();
        // Each failure marks the result with code 2 and returns it with dataDir still empty, so
        // the caller stops before opening anything.
        p.exitCode = 2;
        return p;
    };
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << help;
        out.flush();
        p.exitCode = 0;
        return p;
    }
    const QStringList allFlags =
        flags + QStringList{QStringLiteral("--help"), QStringLiteral("-h")};
    const QString unknown = UnknownArgument(args, valueOptions, allFlags);
    if (!unknown.isEmpty()) {
        return fail(QStringLiteral("unknown option %1 (see kelvo-cli %2 --help)")
                        .arg(unknown, QLatin1String(command)));
    }
    const QString repeated = RepeatedArgument(args, valueOptions, allFlags);
    if (!repeated.isEmpty()) {
        return fail(QStringLiteral("%1 is given more than once (see kelvo-cli %2 --help)")
                        .arg(repeated, QLatin1String(command)));
    }
    p.dataDir = Option(args, QStringLiteral("data-dir"));
    if (p.dataDir.isEmpty()) {
        return fail(QStringLiteral("--data-dir DIR is required"));
    }
    return p;
}

// The backup file --from names: the file itself, a folder holding it, or the
// name of a folder in the yard's Backup folder.
QString backupFileOf(const QString& from, const QString& dataDir) {
    // The checks run in order. An existing folder gives kBackupFileName inside it, whether or not
    // that file is there. A name with no '/' that is not an existing path gives
    // BackupRoot(dataDir)/name/kBackupFileName, but only if that file exists.
    const QFileInfo given(from);
    if (given.isDir()) {
        return QDir(from).filePath(QString::fromLatin1(kBackupFileName));
    }
    if (!given.exists() && !from.contains(QLatin1Char('/'))) {
        const QString inBackups = QDir(BackupRoot(dataDir))
                                      .filePath(from + QLatin1Char('/') +
                                                QString::fromLatin1(kBackupFileName));
        if (QFileInfo::exists(inBackups)) {
            return inBackups;
        }
    }
    // Anything else is returned as given and unchecked; RestoreDatabase finds out whether it is a
    // usable backup.
    return from;
}

}  // namespace

int RunBackup(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Parsed p = parse(
        "backup", args, {QStringLiteral("data-dir")}, {QStringLiteral("--list")},
        "Usage: kelvo-cli backup --data-dir DIR [--list]\n\n"
        "Backs the yard's data up into a new folder Backup/yyyy-mm-dd of the data\n"
        "folder (a second one the same day: yyyy-mm-dd-2, and so on); no backup ever\n"
        "replaces another. On a PostgreSQL server the backup is the server's own dump.\n"
        "  --list  list the backups instead: folder, month, date, size, what made each\n",
        out, err);
    if (p.exitCode) {
        return *p.exitCode;
    }
    auto fail = [&](const QString& message) {
        err << "backup: " << message << '\n';
        err.flush();
        return 1;
    };
    if (args.contains(QStringLiteral("--list"))) {
        // The listing opens no database, so it needs only the folder; the data folder is made
        // absolute before BackupRoot is taken from it.
        const QString root = BackupRoot(QFileInfo(p.dataDir).absoluteFilePath());
        out << BackupListText(root, ListBackups(root));
        out.flush();
        return 0;
    }
    Database db;
    if (const QString problem = OpenYard(db, p.dataDir); !problem.isEmpty()) {
        return fail(problem);
    }
    // Today() is passed in to name the new dated folder; the result's done text says what was
    // written.
    const FileOpResult r = BackupDatabase(db, Today());
    if (!r.ok) {
        return fail(r.message);
    }
    out << r.done << '\n';
    out.flush();
    return 0;
}

int RunRestore(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Parsed p = parse(
        "restore", args, {QStringLiteral("data-dir"), QStringLiteral("from")},
        {QStringLiteral("--yes")},
        "Usage: kelvo-cli restore --data-dir DIR --from FILE --yes\n\n"
        "Replaces the yard's data with a backup (a file named KelvoData.bak, its\n"
        "folder, or the name of a folder in the Backup folder; see kelvo-cli backup\n"
        "--list). The backup is checked first, and the data as it was is kept as a\n"
        "backup of its own before it is replaced.\n"
        "  --yes  restore (without it nothing is changed)\n",
        out, err);
    if (p.exitCode) {
        return *p.exitCode;
    }
    auto fail = [&](const QString& message, int code) {
        err << "restore: " << message << '\n';
        err.flush();
        return code;
    };
    const QString from = Option(args, QStringLiteral("from"));
    if (from.isEmpty()) {
        return fail(QStringLiteral("--from FILE is required"), 2);
    }
    // The file is resolved before the --yes check, so the refusal message names the file that
    // would be restored.
    const QString file = backupFileOf(from, p.dataDir);
    // Without --yes the command stops with code 2 before the database is opened, so nothing is
    // touched.
    if (!args.contains(QStringLiteral("--yes"))) {
        return fail(QStringLiteral("nothing was changed; add --yes to restore %1")
                        .arg(QDir::toNativeSeparators(file)),
                    2);
    }
    Database db;
    if (const QString problem = OpenYard(db, p.dataDir); !problem.isEmpty()) {
        return fail(problem, 1);
    }
    const FileOpResult r = RestoreDatabase(db, file);
    if (!r.ok) {
        return fail(r.message, 1);
    }
    // This runs only after RestoreDatabase has succeeded, on the data as restored.
    try {
        // An older file's clear-text passwords are hashed at once.
        HashClearTextPasswords(db);
    } catch (const DbError& e) {
        return fail(QStringLiteral("database error: %1").arg(e.description()), 1);
    }
    out << r.done << '\n';
    out.flush();
    return 0;
}

int RunCompact(const QStringList& args, QTextStream& out, QTextStream& err) {
    // compact lists no flags, but parse still rejects unknown or repeated options and a missing
    // --data-dir.
    const Parsed p = parse("compact", args, {QStringLiteral("data-dir")}, {},
                           "Usage: kelvo-cli compact --data-dir DIR\n\n"
                           "Rebuilds the yard's data without its free space and tells its\n"
                           "size before and after.\n",
                           out, err);
    if (p.exitCode) {
        return *p.exitCode;
    }
    auto fail = [&](const QString& message) {
        err << "compact: " << message << '\n';
        err.flush();
        return 1;
    };
    Database db;
    if (const QString problem = OpenYard(db, p.dataDir); !problem.isEmpty()) {
        return fail(problem);
    }
    const FileOpResult r = CompactDataFile(db);
    if (!r.ok) {
        return fail(r.message);
    }
    out << r.done << '\n';
    out.flush();
    return 0;
}

}  // namespace kelvo::cli
