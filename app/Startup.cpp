#include "app/Startup.h"

#include <QDir>
#include <QFileInfo>

#include "app/MainWindow.h"
#include "app/MenuTree.h"
#include "app/Welcome.h"
#include "common/Session.h"
#include "common/SystemFunctions.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "db/DatabaseLocation.h"
#include "db/Seed.h"
#include "db/ServerAddress.h"
#include "legacyimport/LegacyImport.h"
#include "setup/FirstStart.h"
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

// What the welcome dialog leads to.
enum class WelcomeOutcome {
    Quit,      // closed: Kelvo ends, nothing written
    Continue,  // the yard is set up (or is to be imported): start-up goes on
    Demo,      // the demo yard is open
    Server,    // a server address was chosen: start again on it
};

WelcomeOutcome runWelcome(MainWindow& main, Database& db, const QString& dataDir,
                          bool& importNow) {
    const bool onServer = !DatabaseSetting().isEmpty();
    for (;;) {
        Welcome welcome(onServer, &main);
        prompter().runModal(&welcome);
        switch (welcome.choice) {
            case WelcomeChoice::None:
                return WelcomeOutcome::Quit;
            case WelcomeChoice::NewYard: {
                if (!db.isOpen() && !openConnection(main, db, dataDir)) {
                    return WelcomeOutcome::Quit;
                }
                NewYardDialog dialog(db, &main);
                if (prompter().runModal(&dialog) == QDialog::Accepted) {
                    return WelcomeOutcome::Continue;
                }
                break;
            }
            case WelcomeChoice::Import:
                if (!db.isOpen() && !openConnection(main, db, dataDir)) {
                    return WelcomeOutcome::Quit;
                }
                importNow = true;
                return WelcomeOutcome::Continue;
            case WelcomeChoice::Demo: {
                db.close();
                // The demo is a data folder of its own, never the server.
                SetDatabaseSetting(QString());
                if (OpenDemoYard(&main, db, DemoYardFolder(dataDir))) {
                    main.setWindowTitle(main.windowTitle() + DemoYardTitleSuffix());
                    return WelcomeOutcome::Demo;
                }
                break;
            }
            case WelcomeChoice::Server: {
                DatabaseConnection dialog(&main);
                dialog.InitForm(QDir::toNativeSeparators(dataDir));
                if (prompter().runModal(&dialog) == QDialog::Accepted &&
                    !SavedDatabaseSetting().isEmpty()) {
                    SetDatabaseSetting(SavedDatabaseSetting());
                    return WelcomeOutcome::Server;
                }
                break;
            }
        }
    }
}

bool companyNamed(Database& db) {
    const QVariant name =
        scalar(db, QStringLiteral("SELECT strName FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    return !NullToEmpty(name).trimmed().isEmpty();
}
}  // namespace

bool RunStartup(MainWindow& main, Database& db, const QString& dataDir,
                const std::optional<DatabaseLocationFolders>& folders, bool welcome) {
    const WindowRegistry& registry = main.registry();
    // 0. A new data folder: the welcome dialog, before any file is made.
    bool importNow = false;
    bool demo = false;
    bool welcomed = false;
    if (welcome && DatabaseSetting().isEmpty() &&
        !QFileInfo::exists(QDir(dataDir).filePath(QLatin1String(Database::kFileName)))) {
        welcomed = true;
        switch (runWelcome(main, db, dataDir, importNow)) {
            case WelcomeOutcome::Quit:
                db.close();
                return false;
            case WelcomeOutcome::Server:
                return RunStartup(main, db, dataDir, std::nullopt, welcome);
            case WelcomeOutcome::Demo:
                demo = true;
                break;
            case WelcomeOutcome::Continue:
                break;
        }
    }
    // The welcome may have opened the yard already (a new yard, the import,
    // the demo).
    const bool openedByWelcome = welcomed && db.isOpen();
    // 1. Two copies of the data file? (Only where the system moves files.)
    if (folders && !openedByWelcome) {
        const DatabaseLocationOutcome location = CheckDatabaseLocation(
            *folders, Today(), [&] { return db.open(dataDir, OpenOptions{}).ok(); },
            [&] { db.close(); });
        for (const QString& message : location.messages) {
            prompter().info(&main, message);
        }
    }
    // 2. The connection.
    if (!openedByWelcome && !openConnection(main, db, dataDir)) {
        return false;
    }
    // A read-only file is looked at as it is: start-up writes nothing to it.
    const bool writable = !db.isReadOnly();
    try {
        // An empty server database (or a data file left without users): the
        // welcome dialog too.
        if (welcome && writable && !welcomed &&
            scalar(db, QStringLiteral("SELECT count(*) FROM tUser")).toInt() == 0) {
            switch (runWelcome(main, db, dataDir, importNow)) {
                case WelcomeOutcome::Quit:
                    db.close();
                    return false;
                case WelcomeOutcome::Server:
                    db.close();
                    return RunStartup(main, db, dataDir, std::nullopt, welcome);
                case WelcomeOutcome::Demo:
                    demo = true;
                    break;
                case WelcomeOutcome::Continue:
                    break;
            }
        }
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
            if (importNow ||
                prompter().ask(&main, QString::fromUtf8(kImportQuestion),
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
        // The old default password, still the administrator's: changed now.
        if (welcome && writable && !demo &&
            CurrentUserName().compare(AdministratorName(db), Qt::CaseInsensitive) == 0 &&
            AdministratorHasOldDefaultPassword(db) &&
            prompter().okCancel(&main, ChangeDefaultPasswordText())) {
            AdminPasswordDialog dialog(db, &main);
            prompter().runModal(&dialog);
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
