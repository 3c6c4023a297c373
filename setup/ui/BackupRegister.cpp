// The File menu's backup, restore and compaction of the data file.

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

#include "common/SystemFunctions.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "setup/Backup.h"
#include "setup/Users.h"
#include "setup/ui/Login.h"
#include "setup/ui/RestoreChooser.h"

namespace kelvo {

namespace {

// The users with their passwords and rights: a restored file with other
// users asks for a login again.
QStringList usersOf(Database& db) {
    QStringList users;
    Query q(db, QStringLiteral("SELECT * FROM tUser ORDER BY UserID"));
    q.exec();
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.raw().record().count(); ++i) {
            fields << q.str(i);
        }
        users << fields.join(QLatin1Char('\n'));
    }
    return users;
}

// No user is logged in: nothing the rights govern stays usable, and the
// program ends with its main window.
void endSession(AppContext& ctx) {
    if (ctx.mainWindow) {
        ApplyUserRights(ctx.mainWindow, UserRights{});
        ctx.mainWindow->close();
    }
}

void restore(AppContext& ctx, const WindowRegistry& registry) {
    QWidget* parent = ctx.mainWindow;
    const QString folder = BackupRootOf(ctx.db);
    // The yard's backups to choose from; the file dialog for a file elsewhere.
    QString chosen;
    const std::vector<BackupListing> backups = ListBackups(folder);
    if (!backups.empty()) {
        RestoreChooser chooser(backups, parent);
        if (prompter().runModal(&chooser) != QDialog::Accepted) {
            return;
        }
        chosen = chooser.chosenPath();
    }
    if (chosen.isEmpty()) {
        const std::optional<QString> file = prompter().chooseFile(
            parent, QStringLiteral("Select the Database you would like to restore"), folder,
            QStringLiteral("Backup files (*.bak)"));
        if (!file) {
            return;  // cancelled: nothing to say
        }
        chosen = *file;
    }
    if (!IsBackupFileName(chosen)) {
        prompter().info(parent, InvalidBackupNameText());
        return;
    }
    if (prompter().ask(parent,
                       QStringLiteral("Are you sure you want to Restore this backup? This "
                                      "process is irreversible!"),
                       QString::fromLatin1(kDefaultPromptTitle), PromptButtons::YesNoCancel,
                       PromptIcon::Information) != PromptAnswer::Yes) {
        return;
    }
    QStringList usersBefore;
    try {
        usersBefore = usersOf(ctx.db);
    } catch (const DbError&) {
    }
    const FileOpResult r = RestoreDatabase(ctx.db, chosen);
    if (!r.ok) {
        prompter().info(parent, r.message);
        return;
    }
    prompter().info(parent, r.done);
    try {
        // An older file's clear-text passwords are hashed at once.
        HashClearTextPasswords(ctx.db);
        if (usersOf(ctx.db) != usersBefore && registry.login && !registry.login(ctx)) {
            endSession(ctx);
        }
    } catch (const DbError& e) {
        ShowError(parent, e);
        endSession(ctx);
    }
}

}  // namespace

void RegisterBackupWindows(WindowRegistry& registry) {
    registry.registerCommand(QStringLiteral("mnuBackupDatabase"), [](AppContext& ctx) {
        const FileOpResult r = BackupDatabase(ctx.db, Today());
        prompter().info(ctx.mainWindow, r.ok ? r.done : r.message);
    });
    registry.registerCommand(QStringLiteral("mnuRestoreDatabase"),
                             [&registry](AppContext& ctx) { restore(ctx, registry); });
    registry.registerCommand(QStringLiteral("mnuCompactDatabase"), [](AppContext& ctx) {
        const FileOpResult r = CompactDataFile(ctx.db);
        prompter().info(ctx.mainWindow, r.ok ? r.done : r.message);
    });
}

}  // namespace kelvo
