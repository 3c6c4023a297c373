// kelvo-cli generate-yard: writes a synthetic yard into a new data folder, for
// demonstrations and benchmarks.

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <stdexcept>

#include "cli/Commands.h"
#include "db/Database.h"
#include "db/Seed.h"
#include "ledger/YardGenerator.h"
#include "setup/Users.h"

namespace kelvo::cli {

// Runs the generate-yard subcommand. It checks each option in turn, opens the data folder, refuses
// a yard that already holds data, then generates, seeds the defaults and prints the counts. It
// returns 0 on success or help, 2 for a missing or malformed option, and 1 when the data file
// cannot be opened, the yard is not empty, or an error is thrown.
int RunGenerateYard(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Writes the message to err with the command's name in front and flushes it so it appears
    // before the process ends. It hands back the exit code, so each failure is a single return
    // statement.
    auto fail = [&](const QString& message, int code) {
        err << "generate-yard: " << message << '\n';
        err.flush();
        return code;
    };
    // Help is looked for by hand before any option is read, so --help works even when the required
    // options are missing.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "Usage: kelvo-cli generate-yard --data-dir DIR --size small|large [--seed N] "
               "[--month YYYY/MM]\n\n"
               "Writes a synthetic yard into the data file of DIR (created when missing):\n"
               "  small   20 owners, 50 horses, about 120 partnerships, 1,000 ledger rows\n"
               "  large   2,000 owners, 5,000 horses, about 12,000 partnerships, 100,000 ledger "
               "rows\n"
               "The same seed (default 1) always gives the same yard. The ledger rows are dated "
               "in\n"
               "the open month (default 2011/05). The data file must not hold owners, horses or\n"
               "ledger rows yet.\n";
        out.flush();
        return 0;
    }
    const QString dataDir = Option(args, QStringLiteral("data-dir"));
    if (dataDir.isEmpty()) {
        return fail(QStringLiteral("--data-dir DIR is required"), 2);
    }
    // --size has no default. When it is absent, Option gives an empty string, which matches
    // neither word and is refused with code 2.
    YardOptions options;
    const QString size = Option(args, QStringLiteral("size"));
    if (size == QLatin1String("small")) {
        options.size = YardSize::Small;
    } else if (size == QLatin1String("large")) {
        options.size = YardSize::Large;
    } else {
        return fail(QStringLiteral("--size must be small or large"), 2);
    }
    // Without --seed, options.seed keeps whatever YardOptions starts it at.
    const QString seed = Option(args, QStringLiteral("seed"));
    if (!seed.isEmpty()) {
        bool ok = false;
        // ok turns false for text that is not a whole number, such as "abc" or "1.5", and the
        // command stops before touching the data folder.
        options.seed = seed.toULongLong(&ok);
        if (!ok) {
            return fail(QStringLiteral("--seed must be a whole number of 0 or more"), 2);
        }
    }
    const QString month = Option(args, QStringLiteral("month"));
    if (!month.isEmpty()) {
        // Appending "/01" turns "2011/05" into "2011/05/01", so the stored date is the first of
        // the month. Input such as "2011/13" or "May" gives an invalid date and is refused.
        const QDate first =
            QDate::fromString(month + QStringLiteral("/01"), QStringLiteral("yyyy/MM/dd"));
        if (!first.isValid()) {
            return fail(QStringLiteral("--month must be written YYYY/MM"), 2);
        }
        options.month = first;
    }

    Database db;
    QString error;
    // All option checks come before this open, so a bad option never opens or creates the data
    // file.
    if (!db.open(dataDir, &error)) {
        return fail(QStringLiteral("cannot open the data file in %1: %2").arg(dataDir, error), 1);
    }
    // The yard as the user names it: the data file, or the server's address.
    const QString yard = db.backend() == Backend::PostgreSQL ? db.serverAddress() : db.filePath();
    try {
        // The emptiness check comes before generation, so synthetic rows are never mixed into a
        // yard in use. The message says "database" for a server and "data folder" for a file.
        if (!YardIsEmpty(db)) {
            return fail(
                QStringLiteral("%1 already holds owners, horses or ledger rows; "
                               "choose an empty %2")
                    .arg(yard, db.backend() == Backend::PostgreSQL ? QStringLiteral("database")
                                                                   : QStringLiteral("data folder")),
                1);
        }
        // The timer covers only generation and seeding, not the argument checks or opening the
        // data file.
        QElapsedTimer timer;
        timer.start();
        const YardSummary s = GenerateYard(db, options);
        // The default user and the system row, as the first start adds them:
        // the yard can be logged into at once, also read-only.
        if (SeedDefaultRecords(db, DefaultUserStoredPassword)) {
            // The yard's lists are seeded only when SeedDefaultRecords reports true.
            SeedNewYardLists(db);
        }
        out << "Generated a " << size << " yard (seed " << options.seed << ") in " << yard << ":\n"
            << "  " << s.owners << " owners, " << s.horses << " horses, " << s.partnerships
            << " partnerships, " << s.items << " charge items\n"
            << "  " << s.ledgerRows() << " ledger rows: " << s.horseCharges << " horse charges, "
            << s.horseCredits << " horse credits, " << s.ownerCharges << " owner charges, "
            << s.ownerCredits << " owner credits\n"
            << "  in " << QString::number(double(timer.elapsed()) / 1000.0, 'f', 1) << " s\n";
        out.flush();
    } catch (const DbError& e) {
        return fail(e.description(), 1);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()), 1);
    }
    return 0;
}

}  // namespace kelvo::cli
