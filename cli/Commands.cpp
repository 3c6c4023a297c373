#include "cli/Commands.h"

#include "db/ServerAddress.h"

namespace kelvo::cli {

QString Option(const QStringList& args, const QString& name) {
    const QString flag = QStringLiteral("--") + name;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == flag && i + 1 < args.size()) {
            return args[i + 1];
        }
        if (args[i].startsWith(flag + QLatin1Char('='))) {
            return args[i].mid(int(flag.size()) + 1);
        }
    }
    return {};
}

QString UnknownArgument(const QStringList& args, const QStringList& valueOptions,
                        const QStringList& flags) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (flags.contains(a)) {
            continue;
        }
        bool known = false;
        for (const QString& name : valueOptions) {
            const QString flag = QStringLiteral("--") + name;
            if (a == flag && i + 1 < args.size()) {
                ++i;  // its value
                known = true;
                break;
            }
            if (a.startsWith(flag + QLatin1Char('='))) {
                known = true;
                break;
            }
        }
        if (!known) {
            return a;
        }
    }
    return {};
}

// Subcommands (each in its own file).
int RunGenerateYard(const QStringList& args, QTextStream& out, QTextStream& err);
int RunReport(const QStringList& args, QTextStream& out, QTextStream& err);
int RunImportLegacy(const QStringList& args, QTextStream& out, QTextStream& err);
int RunInvoices(const QStringList& args, QTextStream& out, QTextStream& err);
int RunMonthEnd(const QStringList& args, QTextStream& out, QTextStream& err);
int RunMigrate(const QStringList& args, QTextStream& out, QTextStream& err);
int RunBackup(const QStringList& args, QTextStream& out, QTextStream& err);
int RunRestore(const QStringList& args, QTextStream& out, QTextStream& err);
int RunCompact(const QStringList& args, QTextStream& out, QTextStream& err);

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        // Subcommands are added here as they are built.
        {"generate-yard", "Writes a synthetic demo yard into a new data folder", RunGenerateYard},
        {"report", "Renders a report to a PDF file", RunReport},
        {"import-legacy", "Imports the earlier DOS version's dBASE files", RunImportLegacy},
        {"invoices", "Builds the month's invoices and writes PDFs and e-mails", RunInvoices},
        {"month-end", "Closes the month: backup, invoices, history and aged balances", RunMonthEnd},
        {"migrate", "Copies a yard between the data file and a PostgreSQL server", RunMigrate},
        {"backup", "Backs the data up into a new Backup folder, or lists the backups", RunBackup},
        {"restore", "Replaces the data with a backup, keeping the data as it was", RunRestore},
        {"compact", "Rebuilds the data file without its free space", RunCompact},
    };
    return commands;
}

namespace {
void usage(QTextStream& out) {
    out << "Usage: kelvo-cli [--version] [--help] [--database ADDRESS] <command> [options]\n\n"
           "--database postgresql://user@host:port/dbname (or KELVO_DATABASE) works on a\n"
           "PostgreSQL server instead of the data folder's file; the password comes from\n"
           "the PostgreSQL password file (~/.pgpass or PGPASSFILE).\n\nCommands:\n";
    for (const Command& c : AllCommands()) {
        out << "  " << QString::fromLatin1(c.name).leftJustified(16) << ' ' << c.summary << '\n';
    }
    out.flush();
}
}  // namespace

int Run(const QStringList& given, QTextStream& out, QTextStream& err) {
    // The database setting may stand anywhere; the commands never see it.
    QStringList args;
    for (int i = 0; i < given.size(); ++i) {
        if (given[i] == QLatin1String("--database") && i + 1 < given.size()) {
            SetDatabaseSetting(given[++i]);
        } else if (given[i].startsWith(QLatin1String("--database="))) {
            SetDatabaseSetting(given[i].mid(int(qstrlen("--database="))));
        } else {
            args << given[i];
        }
    }
    const QString address = DatabaseSetting();
    QString addressError;
    if (!address.isEmpty() && !ParseServerAddress(address, &addressError)) {
        err << addressError << '\n';
        err.flush();
        return 2;
    }
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        usage(out);
        return args.isEmpty() ? 1 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        out << "kelvo-cli " << KELVO_VERSION << '\n';
        out.flush();
        return 0;
    }
    for (const Command& c : AllCommands()) {
        if (args.first() == QLatin1String(c.name)) {
            return c.run(args.mid(1), out, err);
        }
    }
    err << "Unknown command: " << args.first() << '\n';
    err.flush();
    usage(out);
    return 2;
}

}  // namespace kelvo::cli
