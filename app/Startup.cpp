#include "app/Startup.h"

#include "app/MainWindow.h"
#include "app/MenuTree.h"
#include "common/SystemFunctions.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "db/DatabaseLocation.h"
#include "db/Seed.h"

namespace kelvo {

namespace {
bool openConnection(MainWindow& main, Database& db, const QString& dataDir) {
    QString error;
    if (db.open(dataDir, &error)) {
        return true;
    }
    prompter().info(&main, OpenConnectionFailedText());
    return false;
}

bool companyNamed(Database& db) {
    const QVariant name =
        scalar(db, QStringLiteral("SELECT strName FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    return !NullToEmpty(name).trimmed().isEmpty();
}
}  // namespace

bool RunStartup(MainWindow& main, Database& db, const QString& dataDir,
                const DatabaseLocationFolders& folders) {
    const WindowRegistry& registry = main.registry();
    // 1. Two copies of the data file?
    const DatabaseLocationOutcome location = CheckDatabaseLocation(
        folders, Today(), [&] { return openConnection(main, db, dataDir); }, [&] { db.close(); });
    for (const QString& message : location.messages) {
        prompter().info(&main, message);
    }
    // 2. The connection.
    if (!openConnection(main, db, dataDir)) {
        return false;
    }
    try {
        // 3. Default user and system row.
        // The users subsystem gives the stored form of the default password;
        // without it the default user is seeded without one.
        SeedDefaultRecords(db, registry.defaultUserPassword);
        // 4. Offer the import of an earlier version's files on a new yard.
        if (registry.has(QStringLiteral("cmdImport")) && !companyNamed(db)) {
            if (prompter().ask(&main, QString::fromUtf8(kImportQuestion),
                               QString::fromLatin1(kDefaultPromptTitle), PromptButtons::YesNo,
                               PromptIcon::Question) == PromptAnswer::Yes) {
                (*registry.command(QStringLiteral("cmdImport")))(main.context());
            }
        }
        // 5. Login.
        if (registry.login && !registry.login(main.context())) {
            db.close();
            return false;
        }
        // 6. Reserved price-list rows, balance tidy-up, schema check.
        if (SeedGeneralLedger(db) == SeedLedgerResult::PossibleError) {
            prompter().info(&main, SeedLedgerWarningText(), SeedLedgerWarningTitle(),
                            PromptIcon::Critical);
        }
        if (registry.tidyBalances) {
            registry.tidyBalances(db);
        }
        UpgradeSchema(db);
    } catch (const DbError& e) {
        prompter().info(&main,
                        QStringLiteral("Error: %1 - %2").arg(e.nativeCode(), e.description()));
        db.close();
        return false;
    }
    // 7. The logo window.
    main.showLogo();
    return true;
}

}  // namespace kelvo
