#include "app/Startup.h"

#include "app/MainWindow.h"
#include "app/MenuTree.h"
#include "common/SystemFunctions.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "db/DatabaseLocation.h"
#include "db/Seed.h"
#include "legacyimport/LegacyImport.h"
#include "setup/ui/DatabaseConnection.h"

namespace kelvo {

namespace {
// Opens the data file for the program. A folder another Kelvo program has
// open may be read; an empty file becomes a new yard only when the user says
// so; any other failure is told with its reason. A file this user cannot
// write opens read-only.
bool openConnection(MainWindow& main, Database& db, const QString& dataDir) {
    OpenOptions options;
    options.readOnlyWhenNotWritable = true;
    OpenResult r = db.open(dataDir, options);
    if (r.status == OpenStatus::InUse) {
        if (!prompter().yesNo(&main, OpenProblemText(r) + OpenReadOnlyQuestion())) {
            return false;
        }
        options.readOnly = true;
        r = db.open(dataDir, options);
    }
    // A server that wants a password the password file does not hold: asked
    // for, kept in memory only.
    while (r.status == OpenStatus::NeedsPassword) {
        const std::optional<QString> typed = AskServerPassword(&main, r.filePath, r.detail);
        if (!typed) {
            return false;
        }
        options.password = *typed;
        r = db.open(dataDir, options);
    }
    if (r.status == OpenStatus::EmptyFile && !options.readOnly) {
        if (!prompter().yesNo(&main, OpenProblemText(r) + StartNewYardQuestion())) {
            return false;
        }
        options.acceptEmptyFile = true;
        r = db.open(dataDir, options);
    }
    if (!r.ok()) {
        prompter().info(&main, OpenProblemText(r), QString::fromLatin1(kDefaultPromptTitle),
                        PromptIcon::Critical);
        return false;
    }
    main.setReadOnly(ReadOnlyText(r));
    return true;
}

bool companyNamed(Database& db) {
    const QVariant name =
        scalar(db, QStringLiteral("SELECT strName FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    return !NullToEmpty(name).trimmed().isEmpty();
}
}  // namespace

bool RunStartup(MainWindow& main, Database& db, const QString& dataDir,
                const std::optional<DatabaseLocationFolders>& folders) {
    const WindowRegistry& registry = main.registry();
    // 1. Two copies of the data file? (Only where the system moves files.)
    if (folders) {
        const DatabaseLocationOutcome location = CheckDatabaseLocation(
            *folders, Today(), [&] { return db.open(dataDir, OpenOptions{}).ok(); },
            [&] { db.close(); });
        for (const QString& message : location.messages) {
            prompter().info(&main, message);
        }
    }
    // 2. The connection.
    if (!openConnection(main, db, dataDir)) {
        return false;
    }
    // A read-only file is looked at as it is: start-up writes nothing to it.
    const bool writable = !db.isReadOnly();
    try {
        // 3. Default user and system row.
        // The users subsystem gives the stored form of the default password;
        // without it the default user is seeded without one.
        if (writable) {
            if (SeedDefaultRecords(db, registry.defaultUserPassword)) {
                SeedNewYardLists(db);
            }
        }
        // 4. Offer the import of an earlier version's files on a new yard (never
        // once done, nor into a yard that holds owners or horses).
        if (writable && registry.has(QStringLiteral("cmdImport")) && !companyNamed(db) &&
            OfferLegacyImport(db)) {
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
        if (writable) {
            if (SeedGeneralLedger(db) == SeedLedgerResult::PossibleError) {
                prompter().info(&main, SeedLedgerWarningText(), SeedLedgerWarningTitle(),
                                PromptIcon::Critical);
            }
            if (registry.tidyBalances) {
                registry.tidyBalances(db);
            }
            UpgradeSchema(db);
        }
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
