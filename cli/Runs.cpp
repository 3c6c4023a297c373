// kelvo-cli interest / recurring: the interest run and the recurring-charges
// run, with the window's checks: the date in the open month, and a month's
// second run only when asked for.

#include <QDir>
#include <QFileInfo>

#include "cli/Commands.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "ledger/Interest.h"
#include "ledger/OpenMonth.h"
#include "ledger/Recurring.h"

namespace kelvo::cli {

namespace {

// Shared body of the interest and recurring commands. The checks run in a fixed order: help,
// unknown options, the data folder, the date text, opening the data, the open-month check, then
// the run. It exits 0 on success, 2 for a refusal that changed nothing (bad usage, a date outside
// the open month, a run already made), and 1 for a failure.
int runCommand(const char* name, const QString& summary, RunKind kind, const QStringList& args,
               QTextStream& out, QTextStream& err) {
    const QString command = QString::fromLatin1(name);
    // Every refusal is written to err, prefixed with the command's name, and its exit code is
    // passed back so each caller can simply return it.
    auto fail = [&](const QString& message, int code) {
        err << command << ": " << message << '\n';
        err.flush();
        return code;
    };
    // Help is checked first, so it prints even beside bad options and never opens the data.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "Usage: kelvo-cli " << command
            << " --data-dir DIR [--date yyyy/mm/dd] [--outside-open-month] [--again]\n\n"
            << summary
            << "\n  --date                the date the rows bear (default: today when today is in\n"
               "                        the open month, else the open month's last day)\n"
               "  --outside-open-month  run with a date outside the open month\n"
               "  --again               run although the open month already has this run\n";
        out.flush();
        return 0;
    }
    // Options that take a value and bare flags are given in separate lists. A non-empty result is
    // an argument in neither list.
    const QString unknown =
        UnknownArgument(args, {QStringLiteral("data-dir"), QStringLiteral("date")},
                        {QStringLiteral("--again"), QStringLiteral("--outside-open-month"),
                         QStringLiteral("--help"), QStringLiteral("-h")});
    if (!unknown.isEmpty()) {
        return fail(
            QStringLiteral("unknown option %1 (see kelvo-cli %2 --help)").arg(unknown, command), 2);
    }
    const QString dataDir = Option(args, QStringLiteral("data-dir"));
    if (dataDir.isEmpty()) {
        return fail(QStringLiteral("--data-dir DIR is required"), 2);
    }
    const QString dateText = Option(args, QStringLiteral("date"));
    std::optional<QDate> date;
    // A --date that will not parse is refused with 2 before the data is opened. With no --date,
    // the default is chosen only once the open month is known.
    if (!dateText.isEmpty()) {
        date = ParseDateText(dateText);
        if (!date) {
            return fail(
                QStringLiteral("--date must be a date yyyy/mm/dd (got \"%1\")").arg(dateText), 2);
        }
    }
    Database db;
    // OpenYard reports a problem as non-empty text; the run stops with 1 and the try block below
    // is never entered.
    if (const QString problem = OpenYard(db, dataDir); !problem.isEmpty()) {
        return fail(problem, 1);
    }
    try {
        // Inside the try block, because reading the open month can throw DbError like the run
        // itself.
        const OpenMonthInfo month = OpenMonth(db);
        if (!date) {
            date = DefaultWorkDate(month);
        }
        // A date outside the open month is refused before anything is written. Only
        // --outside-open-month lets it through.
        if (!month.contains(*date) && !args.contains(QStringLiteral("--outside-open-month"))) {
            return fail(OutsideOpenMonthQuestion(*date, month) +
                            QStringLiteral(" Nothing was changed; add --outside-open-month to "
                                           "run with this date."),
                        2);
        }
        RunOptions options;
        options.again = args.contains(QStringLiteral("--again"));
        // The two runs return different types; each is wrapped in a RunReport so one switch
        // handles both.
        const RunReport report = kind == RunKind::Interest
                                     ? RunReport(RaiseInterestCharges(db, *date, options))
                                     : RunReport(RaiseRecurringCharges(db, *date, options));
        // Ran, NothingToDo and LostStored print to out and exit 0. AlreadyRan exits 2 with a hint
        // about --again. Busy, LostNotStored and LostUnknown fall through to the message on err
        // with 1.
        switch (report.outcome) {
            case RunOutcome::Ran:
            case RunOutcome::NothingToDo:
            case RunOutcome::LostStored:
                out << report.message << '\n';
                out.flush();
                return 0;
            case RunOutcome::AlreadyRan:
                return fail(
                    report.message +
                        QStringLiteral(" Nothing was changed; add --again to run it again."),
                    2);
            case RunOutcome::Busy:
            case RunOutcome::LostNotStored:
            case RunOutcome::LostUnknown:
                break;
        }
        return fail(report.message, 1);
    } catch (const DbError& e) {
        return fail(QStringLiteral("database error: %1").arg(e.description()), 1);
    }
}

}  // namespace

int RunInterest(const QStringList& args, QTextStream& out, QTextStream& err) {
    return runCommand("interest",
                      QStringLiteral("Charges interest to every owner who is charged interest "
                                     "and has balances\nolder than his credit term."),
                      RunKind::Interest, args, out, err);
}

int RunRecurring(const QStringList& args, QTextStream& out, QTextStream& err) {
    return runCommand("recurring",
                      QStringLiteral("Raises last month's monthly horse charges again for every "
                                     "horse that stayed\nin the yard."),
                      RunKind::Recurring, args, out, err);
}

}  // namespace kelvo::cli
