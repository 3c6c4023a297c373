// The File menu's backup, restore and compaction of the data file.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "setup/Backup.h"

namespace kelvo {

namespace {

// The users and their passwords: a restored file with other users asks for
// a login again.
QStringList usersOf(Database& db) {
    QStringList users;
    Query q(db, QStringLiteral("SELECT strUserName, strPassword FROM tUser ORDER BY UserID"));
    q.exec();
    while (q.next()) {
        users << q.str(0) + QLatin1Char('\n') + q.str(1);
    }
    return users;
}

void restore(AppContext& ctx, const WindowRegistry& registry) {
    QWidget* parent = ctx.mainWindow;
    const QString folder = BackupRoot(QFileInfo(ctx.db.filePath()).absolutePath());
    const QString chosen =
        prompter()
            .chooseFile(parent, QStringLiteral("Select the Database you would like to restore"),
                        folder, QStringLiteral("Backup files (*.bak)"))
            .value_or(QString());
    if (!IsBackupFileName(chosen)) {
        prompter().info(parent, InvalidBackupNameText());
        return;
    }
    if (prompter().ask(parent,
                       QStringLiteral("Are you sure you want to Restore this backup? This "
                                      "process is irreversable!"),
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
    try {
        if (usersOf(ctx.db) != usersBefore && registry.login && !registry.login(ctx)) {
            QApplication::quit();
        }
    } catch (const DbError& e) {
        ShowError(parent, e);
    }
}

}  // namespace

void RegisterBackupWindows(WindowRegistry& registry) {
    registry.registerCommand(QStringLiteral("mnuBackupDatabase"), [](AppContext& ctx) {
        const FileOpResult r = BackupDatabase(ctx.db);
        if (!r.ok) {
            prompter().info(ctx.mainWindow, r.message);
        }
    });
    registry.registerCommand(QStringLiteral("mnuRestoreDatabase"),
                             [&registry](AppContext& ctx) { restore(ctx, registry); });
    registry.registerCommand(QStringLiteral("mnuCompactDatabase"), [](AppContext& ctx) {
        const FileOpResult r = CompactDataFile(ctx.db);
        if (!r.ok) {
            prompter().info(ctx.mainWindow, r.message);
        }
    });
}

}  // namespace kelvo
