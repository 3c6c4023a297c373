/*
 * Command-line plumbing of kelvo-cli. Run takes every --database out of the arguments and checks
 * its address. It then finds the command named by the first remaining argument, checks the rest
 * against that command's listed options, and hands the rest to the command's run function. Option,
 * Flag and WantsHelp read the arguments. OptionProblem, RepeatedOption and UnknownArgument find
 * bad ones, and OpenYard and OpenYardToRead open a yard's data, returning a readable reason, or an
 * empty string when it opened.
 */
#include "cli/Commands.h"

#include <QDir>
#include <QFileInfo>

#include "db/Database.h"

#include "db/ServerAddress.h"

namespace kelvo::cli {

namespace {
// The reason a yard cannot be opened because its data file is not there.
QString missingFile(const QString& dataDir) {
    // The data file is looked for only when DatabaseSetting is not a server address, so a
    // PostgreSQL yard never reports a missing file; this relies on Run having stored the
    // --database setting before any command opens a yard.
    const QString file = QDir(dataDir).filePath(QString::fromLatin1(Database::kFileName));
    if (!IsServerAddress(DatabaseSetting()) && !QFileInfo::exists(file)) {
        return QStringLiteral("there is no data file %1").arg(QDir::toNativeSeparators(file));
    }
    return {};
}
}  // namespace

QString OpenYard(Database& db, const QString& dataDir) {
    if (QString missing = missingFile(dataDir); !missing.isEmpty()) {
        return missing;
    }
    QString error;
    // An open failure is reported with the data folder and the error text Database::open gave; an
    // empty return means the yard is open.
    if (!db.open(dataDir, &error)) {
        return QStringLiteral("cannot open the data file in %1: %2").arg(dataDir, error);
    }
    return {};
}

QString OpenYardToRead(Database& db, const QString& dataDir, bool readOnly) {
    if (QString missing = missingFile(dataDir); !missing.isEmpty()) {
        return missing;
    }
    OpenOptions options;
    options.readOnly = readOnly;
    OpenResult opened = db.open(dataDir, options);
    // If the first open says the data needs an upgrade or is not writable, it is tried once more
    // as a writable open that may fall back to read-only; a yard whose data needs an upgrade can
    // then still be read.
    if (opened.status == OpenStatus::NeedsUpgrade || opened.status == OpenStatus::NotWritable) {
        options.readOnly = false;
        options.readOnlyWhenNotWritable = true;
        opened = db.open(dataDir, options);
    }
    // The reason comes from the last open attempt only, so after a retry the first attempt's
    // status is not reported.
    return opened.ok() ? QString() : OpenProblemText(opened);
}

// The first occurrence wins. "--name VALUE" takes the next argument even if it starts with "--".
// "--name" as the last argument is skipped, and the search goes on. "--name=" gives an empty
// value, which callers treat the same as an absent option.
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

bool Flag(const QStringList& args, const QString& name) {
    // Only the exact argument counts, so "--dry-run=yes" does not set the flag.
    return args.contains(QStringLiteral("--") + name);
}

bool WantsHelp(const QStringList& args) {
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

namespace {
// "--name" of "--name" or "--name=VALUE".
QString optionName(const QString& arg) {
    // Everything before the first '='; "--from=a=b" gives "--from", and an argument without '='
    // comes back whole.
    return arg.section(QLatin1Char('='), 0, 0);
}
}  // namespace

QString OptionProblem(const QStringList& args, const CommandOptions& options) {
    QStringList seen;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            continue;
        }
        // A word not starting with '-' that is not taken as an option's value is rejected, e.g. a
        // stray file name after a flag.
        if (!a.startsWith(QLatin1Char('-'))) {
            return QStringLiteral("unexpected argument %1").arg(a);
        }
        const QString option = optionName(a);
        const QString name = option.mid(2);
        // Any '=' makes the value inline, even "--from=" with nothing after it, so that form
        // passes here and reaches the command as an empty value.
        const bool inlineValue = a.size() > option.size();
        // Single-dash arguments other than -h are unknown, e.g. "-x", as is any "--name" missing
        // from both lists.
        if (!a.startsWith(QLatin1String("--")) ||
            (!options.values.contains(name) && !options.flags.contains(name))) {
            return QStringLiteral("unknown option %1").arg(option);
        }
        if (seen.contains(option)) {
            return QStringLiteral("%1 is given more than once").arg(option);
        }
        seen << option;
        if (options.values.contains(name)) {
            if (!inlineValue) {
                // A following argument that starts with "--" is not taken as the value: "--from
                // --yes" reports that --from needs a value. A single dash is accepted, so "--date
                // -5" gives --date the value "-5".
                if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
                    return QStringLiteral("%1 needs a value (%1 VALUE)").arg(option);
                }
                ++i;  // its value
            }
        } else if (inlineValue) {
            // A flag written as "--yes=1" is refused rather than read as set.
            return QStringLiteral("%1 takes no value").arg(option);
        }
    }
    return {};
}

// Used for commands with no listed options. Only arguments starting with "--" are compared, by
// name before any '=', and values are not skipped, so a value that itself starts with "--" counts
// as an option here.
QString RepeatedOption(const QStringList& args) {
    QStringList seen;
    for (const QString& a : args) {
        if (!a.startsWith(QLatin1String("--"))) {
            continue;
        }
        const QString option = optionName(a);
        if (seen.contains(option)) {
            return QStringLiteral("%1 is given more than once").arg(option);
        }
        seen << option;
    }
    return {};
}

// Flags are matched as whole arguments with their dashes, while value options are given as bare
// names. A value option that stands last without a value is returned as unknown.
QString UnknownArgument(const QStringList& args, const QStringList& valueOptions,
                        const QStringList& flags) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Flags are skipped even when they stand where a value could be; only value options
        // consume the next argument.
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
int RunInterest(const QStringList& args, QTextStream& out, QTextStream& err);
int RunRecurring(const QStringList& args, QTextStream& out, QTextStream& err);
int RunBackup(const QStringList& args, QTextStream& out, QTextStream& err);
int RunRestore(const QStringList& args, QTextStream& out, QTextStream& err);
int RunCompact(const QStringList& args, QTextStream& out, QTextStream& err);
int RunBankImport(const QStringList& args, QTextStream& out, QTextStream& err);
int RunSend(const QStringList& args, QTextStream& out, QTextStream& err);
int RunAudit(const QStringList& args, QTextStream& out, QTextStream& err);

const std::vector<Command>& AllCommands() {
    // Both statics are built on the first call and shared by every later call.
    static const QString dataDir = QStringLiteral("data-dir");
    // Each entry is name, summary, run function and {value option names, flag names}, all without
    // dashes. Every entry here lists at least one value option, so Run checks each of them with
    // OptionProblem rather than RepeatedOption.
    static const std::vector<Command> commands = {
        // Subcommands are added here as they are built, with their options.
        {"generate-yard", "Writes a synthetic demo yard into a new data folder", RunGenerateYard,
         {{dataDir, QStringLiteral("size"), QStringLiteral("seed"), QStringLiteral("month")}, {}}},
        {"report", "Renders a report to a PDF file", RunReport,
         {{dataDir, QStringLiteral("report"), QStringLiteral("out"), QStringLiteral("from"),
           QStringLiteral("to"), QStringLiteral("format")},
          {QStringLiteral("history")}}},
        {"import-legacy", "Imports the earlier DOS version's dBASE files", RunImportLegacy,
         {{dataDir, QStringLiteral("from")}, {QStringLiteral("add-to-existing")}}},
        {"invoices", "Builds the month's invoices and writes PDFs and e-mails", RunInvoices,
         {{dataDir, QStringLiteral("date"), QStringLiteral("owners"), QStringLiteral("out")}, {}}},
        {"interest", "Charges interest on overdue balances for the open month", RunInterest,
         {{dataDir, QStringLiteral("date")},
          {QStringLiteral("again"), QStringLiteral("outside-open-month")}}},
        {"recurring", "Raises last month's monthly horse charges again", RunRecurring,
         {{dataDir, QStringLiteral("date")},
          {QStringLiteral("again"), QStringLiteral("outside-open-month")}}},
        {"month-end", "Closes the month: backup, invoices, history and aged balances", RunMonthEnd,
         {{dataDir, QStringLiteral("date"), QStringLiteral("invoices-out")},
          {QStringLiteral("check"), QStringLiteral("yes")}}},
        {"migrate", "Copies a yard between the data file and a PostgreSQL server", RunMigrate,
         {{QStringLiteral("from"), QStringLiteral("to")}, {}}},
        {"backup", "Backs the data up into a new Backup folder, or lists the backups", RunBackup,
         {{dataDir}, {QStringLiteral("list")}}},
        {"restore", "Replaces the data with a backup, keeping the data as it was", RunRestore,
         {{dataDir, QStringLiteral("from")}, {QStringLiteral("yes")}}},
        {"compact", "Rebuilds the data file without its free space", RunCompact, {{dataDir}, {}}},
        {"bank-import", "Reads a bank statement and proposes the owner of each payment",
         RunBankImport,
         {{dataDir, QStringLiteral("file"), QStringLiteral("format"), QStringLiteral("mapping"),
           QStringLiteral("format-out")},
          {QStringLiteral("dry-run"), QStringLiteral("post-confident")}}},
        {"send", "E-mails the month's invoices or the reminders, with a send log", RunSend,
         {{dataDir, QStringLiteral("invoices"), QStringLiteral("level"), QStringLiteral("smtp"),
           QStringLiteral("user"), QStringLiteral("ca-file")},
          {QStringLiteral("reminders"), QStringLiteral("dry-run"), QStringLiteral("starttls"),
           QStringLiteral("tls"), QStringLiteral("resend-failed")}}},
        {"audit", "Lists the audit trail of the money, or writes it as CSV", RunAudit,
         {{dataDir, QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("user"),
           QStringLiteral("owner"), QStringLiteral("horse"), QStringLiteral("kind"),
           QStringLiteral("out")},
          {}}},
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
        // Names are padded to 16 characters so the summaries line up in one column.
        out << "  " << QString::fromLatin1(c.name).leftJustified(16) << ' ' << c.summary << '\n';
    }
    out.flush();
}
}  // namespace

int Run(const QStringList& given, QTextStream& out, QTextStream& err) {
    // The database setting may stand anywhere; the commands never see it.
    QStringList args;
    int databases = 0;
    // --database is taken out wherever it stands, even after the command name. "--database" as the
    // very last argument has no value and is passed on to the command like any other argument.
    for (int i = 0; i < given.size(); ++i) {
        if (given[i] == QLatin1String("--database") && i + 1 < given.size()) {
            // Each occurrence is stored at once, but two or more are refused below before anything
            // else is done.
            SetDatabaseSetting(given[++i]);
            ++databases;
        } else if (given[i].startsWith(QLatin1String("--database="))) {
            SetDatabaseSetting(given[i].mid(int(qstrlen("--database="))));
            ++databases;
        } else {
            args << given[i];
        }
    }
    if (databases > 1) {
        err << "--database is given more than once\n";
        err.flush();
        return 2;
    }
    const QString address = DatabaseSetting();
    QString addressError;
    // The address is checked before help and version, so a bad address fails with code 2 even with
    // --help.
    if (!address.isEmpty() && !ParseServerAddress(address, &addressError)) {
        err << addressError << '\n';
        err.flush();
        return 2;
    }
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        usage(out);
        // No arguments at all print the usage and return 1; asking for help returns 0.
        return args.isEmpty() ? 1 : 0;
    }
    // --version is recognised only as the first argument after the --database arguments are taken
    // out.
    if (args.first() == QLatin1String("--version")) {
        out << "kelvo-cli " << KELVO_VERSION << '\n';
        out.flush();
        return 0;
    }
    for (const Command& c : AllCommands()) {
        if (args.first() == QLatin1String(c.name)) {
            const QStringList rest = args.mid(1);
            // When the command's own arguments ask for help, the option checks are skipped, so its
            // help shows even beside bad options; the command answers the help itself.
            if (!WantsHelp(rest)) {
                const bool listed = !c.options.values.isEmpty() || !c.options.flags.isEmpty();
                const QString problem =
                    listed ? OptionProblem(rest, c.options) : RepeatedOption(rest);
                if (!problem.isEmpty()) {
                    err << c.name << ": " << problem << " (see kelvo-cli " << c.name
                        << " --help)\n";
                    err.flush();
                    return 2;
                }
            }
            return c.run(rest, out, err);
        }
    }
    // An unknown command writes its message to err and the usage to out, and returns 2.
    err << "Unknown command: " << args.first() << '\n';
    err.flush();
    usage(out);
    return 2;
}

}  // namespace kelvo::cli
