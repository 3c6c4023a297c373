#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/DataDir.h"
#include "common/ui/FocusFrameStyle.h"
#include "common/ui/Logo.h"
#include "db/Database.h"
#include "ledger/Ledger.h"
#include "db/DatabaseLocation.h"
#include "db/ServerAddress.h"

int main(int argc, char* argv[]) {
    // Told without a window (nor a display).
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kelvo %s\n", KELVO_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvo"));
    QApplication::setApplicationName(QStringLiteral("Kelvo"));
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelvo.Kelvo"));
    QApplication::setWindowIcon(QIcon(kelvo::KelvoLogo(QSize(64, 64))));
    kelvo::InstallFocusFrameStyle();

    kelvo::RegisterLedgerUpgrades();
    const QString dataDir = kelvo::ResolveDataDir(QApplication::arguments());
    // The yard on a PostgreSQL server instead of the data file, if chosen.
    kelvo::SetDatabaseSetting(kelvo::ResolveDatabaseSetting(QApplication::arguments()));
    kelvo::Database db;
    int rc = 0;
    {
        kelvo::MainWindow main(db);
        // The welcome on a new yard, unless automation gives the password.
        const bool welcome = qEnvironmentVariable("KELVO_ADMIN_PASSWORD").trimmed().isEmpty();
        if (!kelvo::RunStartup(main, db, dataDir,
                               kelvo::PlatformDatabaseLocationFolders(dataDir), welcome)) {
            return 0;
        }
        // Maximised on the screen; also sized to it for window managers (or
        // none, as under Xvfb) that ignore the maximised state.
        if (const QScreen* screen = QApplication::primaryScreen()) {
            main.setGeometry(screen->availableGeometry());
        }
        main.showMaximized();
        rc = QApplication::exec();
    }
    db.close();
    return rc;
}
