// kelvo-cli send: builds the current month's invoices dated DATE and e-mails
// them to the owners through the office's mail server, with the send log, so
// that running it again sends only what has not gone yet.

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

#include "cli/Commands.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "ledger/Invoices.h"
#include "mail/MailSettings.h"
#include "mail/Reminders.h"
#include "mail/SendLog.h"
#include "mail/SmtpClient.h"
#include "reports/ReportDefinition.h"

namespace kelvo::cli {

namespace {

// The password typed at the terminal, not shown.
std::optional<QString> promptPassword(QTextStream& err, const QString& user) {
    err << "Password for " << user << ": ";
    err.flush();
    // Echo is turned off only when stdin is a terminal whose settings could be read. Piped input
    // is read as it is, and the settings are never restored from an unset copy.
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    char buffer[1024];
    // One line of at most 1023 bytes is read. End of input, with nothing read, gives nullopt.
    const bool got = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    // Echo is put back before the result is looked at, so the terminal is restored even when
    // nothing was read.
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
    }
    // The newline the user typed was not echoed, so one is written to end the prompt's line.
    err << '\n';
    err.flush();
    if (!got) {
        return std::nullopt;
    }
    QString text = QString::fromLocal8Bit(buffer);
    // Only trailing CR and LF are stripped, so a Windows line ending goes too. Spaces are kept as
    // part of the password.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

// All argument checks happen before the data is opened, so a usage error (exit 2) touches nothing.
// Settings come from the data and are then overridden by --smtp, --starttls/--tls and --user. A
// dry run prints and returns before any password is asked. Exit codes are 0 when nothing failed, 1
// when sending failed or an error was thrown, and 2 for refused usage or settings.
int RunSend(const QStringList& args, QTextStream& out, QTextStream& err) {
    auto fail = [&](const QString& message, int code) {
        err << "send: " << message << '\n';
        err.flush();
        return code;
    };
    if (WantsHelp(args)) {
        out << "Usage: kelvo-cli send --data-dir DIR (--invoices yyyy/mm/dd | --reminders\n"
               "       [--level N]) [--dry-run] [--resend-failed]\n"
               "       [--smtp smtp://host:port|smtps://host:port] [--starttls|--tls]\n"
               "       [--user NAME] [--ca-file FILE]\n\n"
               "Builds the current month's invoices dated DATE and e-mails each to its\n"
               "owner through the mail server of Setup > E-mail (or --smtp), logging every\n"
               "message. Run again, it sends only what has not gone yet; --resend-failed\n"
               "also sends again the messages the server refused. --dry-run lists what\n"
               "would be sent and sends nothing. smtp:// without --starttls is plain and\n"
               "only to a server on this computer; smtps:// or --tls is TLS. The password\n"
               "comes from KELVO_SMTP_PASSWORD, else it is asked. --ca-file names\n"
               "certificates to trust besides the system's.\n\n"
               "--reminders e-mails today's due reminders to the owners with overdue\n"
               "balances (level N only: 1, 2 or 3 for 30, 60 and 90+ days) and lists the\n"
               "owners without an e-mail address, whose reminders are printed.\n";
        out.flush();
        return 0;
    }
    const QString dataDir = Option(args, QStringLiteral("data-dir"));
    const QString dateText = Option(args, QStringLiteral("invoices"));
    const bool reminders = Flag(args, QStringLiteral("reminders"));
    if (dataDir.isEmpty()) {
        return fail(QStringLiteral("--data-dir DIR is required"), 2);
    }
    // This tests whether --invoices appears at all, not what its value is. Even "--invoices" with
    // a missing value therefore counts in the "not both" check.
    const bool invoices = std::any_of(args.begin(), args.end(), [](const QString& a) {
        return a == QLatin1String("--invoices") || a.startsWith(QLatin1String("--invoices="));
    });
    if (reminders && invoices) {
        return fail(QStringLiteral("give --invoices yyyy/mm/dd or --reminders, not both"), 2);
    }
    // Reminders always use today's date. For invoices, a missing or unparsable --invoices text
    // reaches the refusal below, quoting what was given.
    const auto date = reminders ? std::optional<QDate>(Today()) : ParseDateText(dateText);
    if (!date) {
        return fail(QStringLiteral("--invoices yyyy/mm/dd or --reminders is required (got \"%1\")")
                        .arg(dateText),
                    2);
    }
    // Stays 0 when no --level is given, and 0 is what is passed on as the level.
    int level = 0;
    const QString levelText = Option(args, QStringLiteral("level"));
    // The presence of --level is tested apart from its value, so "--level" with an empty value is
    // still refused below as not being 1 to kReminderLevels.
    if (std::any_of(args.begin(), args.end(), [](const QString& a) {
            return a == QLatin1String("--level") || a.startsWith(QLatin1String("--level="));
        })) {
        bool ok = false;
        level = levelText.toInt(&ok);
        if (!reminders) {
            return fail(QStringLiteral("--level goes with --reminders"), 2);
        }
        if (!ok || level < 1 || level > kReminderLevels) {
            return fail(QStringLiteral("--level takes 1, 2 or 3 (got \"%1\")").arg(levelText), 2);
        }
    }
    if (Flag(args, QStringLiteral("starttls")) && Flag(args, QStringLiteral("tls"))) {
        return fail(QStringLiteral("give --starttls or --tls, not both"), 2);
    }
    const bool dryRun = Flag(args, QStringLiteral("dry-run"));
    Database db;
    if (const QString problem = OpenYard(db, dataDir); !problem.isEmpty()) {
        return fail(problem, 1);
    }
    try {
        MailSettings settings = LoadMailSettings(db);
        const QString smtp = Option(args, QStringLiteral("smtp"));
        if (!smtp.isEmpty()) {
            QString error;
            if (!ParseSmtpAddress(smtp, settings, &error)) {
                return fail(error, 2);
            }
            if (!smtp.startsWith(QLatin1String("smtps"), Qt::CaseInsensitive)) {
                settings.security = SmtpSecurity::None;
            }
        }
        if (Flag(args, QStringLiteral("starttls"))) {
            settings.security = SmtpSecurity::StartTls;
        } else if (Flag(args, QStringLiteral("tls"))) {
            settings.security = SmtpSecurity::Tls;
        }
        // Any --user, even one with an empty value, replaces the saved user. An empty user means
        // no password is asked for below.
        if (args.contains(QStringLiteral("--user")) ||
            args.filter(QStringLiteral("--user=")).size() > 0) {
            settings.user = Option(args, QStringLiteral("user"));
        }
        // The mail settings are checked only for a real send, so a dry run works before the mail
        // setup is complete.
        if (!dryRun) {
            const QString problem = MailSettingsProblem(settings);
            if (!problem.isEmpty()) {
                return fail(problem + QStringLiteral(" (see Setup > E-mail)"), 2);
            }
        }
        // The reminder dry run lists each due reminder and its addresses and builds nothing.
        if (reminders && dryRun) {
            const std::vector<DueReminder> due = DueReminders(db, *date, level);
            for (const DueReminder& d : due) {
                out << "Level " << d.level << ' ' << d.name << ": "
                    << (d.to.isEmpty() ? QStringLiteral("no e-mail address: print")
                                       : d.to.join(QStringLiteral("; ")))
                    << '\n';
            }
            out << "Dry run: " << due.size() << (due.size() == 1 ? " reminder" : " reminders")
                << " due; nothing was sent.\n";
            out.flush();
            return 0;
        }
        InvoiceBuildResult built;
        // For invoices, the current month's invoices are built for every owner before the dry-run
        // test, so a dry run builds them too and only the sending is skipped.
        if (!reminders) {
            InvoiceBuild build = CurrentInvoiceBuild({}, DateText(*date));
            build.allOwners = true;
            built = BuildInvoices(db, build);
        }
        if (dryRun) {
            for (const QString& line : PlanInvoiceSend(db, DateText(*date))) {
                out << line << '\n';
            }
            out << "Dry run: " << built.invoices
                << (built.invoices == 1 ? " invoice" : " invoices") << "; nothing was sent.\n";
            out.flush();
            return 0;
        }
        QString password;
        // A password is needed only when a user is set. The environment variable wins over the
        // prompt, and end of input at the prompt refuses with 2.
        if (!settings.user.trimmed().isEmpty()) {
            const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (env.contains(QStringLiteral("KELVO_SMTP_PASSWORD"))) {
                password = env.value(QStringLiteral("KELVO_SMTP_PASSWORD"));
            } else if (auto typed = promptPassword(err, settings.user)) {
                password = *typed;
            } else {
                return fail(QStringLiteral("no password was given (KELVO_SMTP_PASSWORD or the "
                                           "prompt)"),
                            2);
            }
        }
        SmtpClient client(settings, password, Option(args, QStringLiteral("ca-file")));
        SendOptions options;
        options.resendFailed = Flag(args, QStringLiteral("resend-failed"));
        // Progress goes to err only when there are 20 or more messages, at every step of about a
        // tenth and at the end. For 45 messages, step = (45+9)/10 = 5, so 5, 10, …, 45 are
        // reported. It always returns true.
        options.progress = [&](int done, int total) {
            const int step = std::max(1, (total + 9) / 10);
            if (total >= 20 && (done % step == 0 || done == total)) {
                err << "Sending " << (reminders ? "reminders: " : "invoices: ") << done << " of " << total << '\n';
                err.flush();
            }
            return true;
        };
        const QString what = reminders ? QStringLiteral("reminder") : QStringLiteral("invoice");
        const SendSummary s =
            reminders ? SendReminders(db, settings, client, *date, level, options)
                      : SendInvoiceScratch(db, settings, client, DateText(*date), options);
        // Each failure is listed on err before the summary line goes to out.
        for (const QString& f : s.failures) {
            err << "Not sent: " << f << '\n';
        }
        err.flush();
        out << "Sent " << s.sent << ' ' << what << (s.sent == 1 ? "" : "s") << "; " << s.failed
            << " failed; " << s.skipped << " sent or failed before (not sent again)";
        if (s.unconfirmed > 0) {
            out << "; " << s.unconfirmed
                << " unconfirmed (the program ended while sending them: check before resending)";
        }
        out << ".\n";
        if (!s.stoppedBy.isEmpty()) {
            out << "Sending stopped: " << s.stoppedBy << '\n';
        }
        if (!s.paperOnly.isEmpty()) {
            out << s.paperOnly.size() << " owners have no e-mail address (print): "
                << s.paperOnly.join(QStringLiteral(", ")) << '\n';
        }
        out.flush();
        // Only refused messages make the exit code 1. Skipped, unconfirmed and paper-only owners
        // still exit 0.
        return s.failed > 0 ? 1 : 0;
    } catch (const MailError& e) {
        return fail(e.message(), 1);
    } catch (const ReportError& e) {
        return fail(e.message(), 1);
    } catch (const DbError& e) {
        return fail(QStringLiteral("database error: %1").arg(e.description()), 1);
    }
}

}  // namespace kelvo::cli
