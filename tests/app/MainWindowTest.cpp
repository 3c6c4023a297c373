#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "app/MenuTree.h"
#include "app/Startup.h"
#include "db/DatabaseLocation.h"
#include "db/ServerAddress.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class MainWindowTest : public DbTest {
  protected:
    // A registry with one child window and one command, so the tests do not
    // depend on which subsystems are built.
    std::unique_ptr<MainWindow> makeMain() {
        // Only mnuOwners and mnuHorses are registered, so every other menu item in the tree has no
        // registration.
        auto registry = std::make_unique<WindowRegistry>();
        // Only the Owners factory counts its builds in created, which lets a test tell a new
        // window from one that was brought forward.
        registry->registerChild("mnuOwners", [this](AppContext&) {
            ++created;
            auto* w = new QLabel("owners");
            w->setWindowTitle("Owners");
            return w;
        });
        registry->registerChild("mnuHorses", [](AppContext&) {
            auto* w = new QLabel("horses");
            w->setWindowTitle("Horses");
            return w;
        });
        // The registry is moved into the main window, which owns it from here on.
        auto main = std::make_unique<MainWindow>(db, std::move(registry));
        main->resize(1000, 800);
        main->show();
        return main;
    }
    int created = 0;
};

TEST_F(MainWindowTest, MenuTreeCaptionsAndDisabledItems) {
    auto main = makeMain();
    EXPECT_EQ(main->windowTitle(), "Kelvo 2011 - Stable Management");
    QStringList top;
    for (QAction* a : main->menuBar()->actions()) {
        top << a->text();
    }
    EXPECT_EQ(top, QStringList({"&File", "&Edit", "&Debtors", "&Health", "&Activities", "&Reports",
                                "&Setup", "&Window", "He&lp", "Abou&t"}));
    auto* debtors = main->findChild<QMenu*>("mnuDebtors");
    ASSERT_TRUE(debtors);
    QStringList items;
    for (QAction* a : debtors->actions()) {
        items << (a->isSeparator() ? QString("-") : a->text());
    }
    EXPECT_EQ(items, QStringList({"&Owner Charges", "Owner Receipts and Credits", "&Horse Charges",
                                  "Horse Credits", "&Bank Statement", "-",
                                  "&Process Interest Charges", "-",
                                  "&Invoices", "-", "&Month End", "-", "Audit &Trail"}));
    // command() finds an action by object name, including actions that appear in no menu.
    EXPECT_EQ(main->command("mnuChargeHorseMany")->text(), "Single Charge to Many &Horses");
    // Registered: enabled; not yet built: visible and disabled.
    EXPECT_TRUE(main->command("mnuOwners")->isEnabled());
    // mnuMonthEnd has no registration in this registry, so it is shown but disabled. mnuOwners is
    // registered, so it and its toolbar twin tbOwners are enabled.
    EXPECT_FALSE(main->command("mnuMonthEnd")->isEnabled());
    EXPECT_TRUE(main->command("mnuMonthEnd")->isVisible());
    EXPECT_TRUE(main->command("tbOwners")->isEnabled());
    EXPECT_FALSE(main->command("tbGeneralLedger")->isEnabled());
    // The maintenance commands exist but are never shown in a menu or toolbar.
    ASSERT_TRUE(main->command("cmdClear"));
    // Exactly one associated object: an entry in a menu or a toolbar would add another.
    EXPECT_TRUE(main->command("cmdClear")->associatedObjects().size() == 1);
}

TEST_F(MainWindowTest, ChildWindowOpensOnceAndComesToTheFront) {
    auto main = makeMain();
    // The triggers run Owners, Horses, Owners. The third one builds nothing, so created stays 1,
    // and it makes Owners the active subwindow.
    main->trigger("mnuOwners");
    main->trigger("mnuHorses");
    main->trigger("mnuOwners");
    EXPECT_EQ(created, 1);
    ASSERT_EQ(main->openChildren().size(), 2);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget()->windowTitle(), "Owners");
    // Once all children are closed, the next trigger builds a new Owners window, which raises
    // created to 2.
    main->closeAllChildren();
    EXPECT_TRUE(main->openChildren().isEmpty());
    main->trigger("mnuOwners");
    EXPECT_EQ(created, 2);
}

TEST_F(MainWindowTest, MessagesAboutAndClear) {
    auto main = makeMain();
    // This item has no registration here; the test checks the message the window shows for it.
    main->trigger("mnuRacingHistory");
    EXPECT_EQ(prompts->lastText(),
              "Racing History is not available in this version. Record a horse's races in the "
              "Notes of its Horse Details.");
    QString aboutTitle;
    prompts->queueModal([&](QDialog* d) {
        aboutTitle = d->windowTitle();
        return 1;
    });
    main->trigger("mnuAboutKelvo");
    EXPECT_EQ(aboutTitle, "About Kelvo 2011");

    seedDefaults();
    insertRow(db, "tOwner", {{"strSurname", "Smith"}});
    // The first clear is answered No, so the owner row stays. The second is answered Yes, so the
    // rows are deleted and a finish message follows.
    prompts->queueAnswer(PromptAnswer::No);
    main->trigger("cmdClear");
    EXPECT_EQ(countRows(db, "tOwner"), 1);
    EXPECT_EQ(prompts->lastText(),
              "Do you want to delete all horses, owners, GL Entries and partnerships?");
    prompts->queueAnswer(PromptAnswer::Yes);
    main->trigger("cmdClear");
    EXPECT_EQ(countRows(db, "tOwner"), 0);
    EXPECT_EQ(prompts->lastText(), "Delete finished!");
}

TEST_F(MainWindowTest, StartUpSeedsLogsInAndShowsTheLogo) {
    // The connection is closed so that RunStartup opens the database itself in the temporary
    // folder.
    db.close();
    QTemporaryDir data;
    // The store and install folders are subfolders that do not exist in the new temporary folder.
    DatabaseLocationFolders none{data.filePath("nostore/"), data.filePath("noinstall/"),
                                 data.path() + "/"};
    auto registry = std::make_unique<WindowRegistry>();
    int logins = 0;
    // The login succeeds only on its first call, so the second start-up follows the path of a
    // cancelled login.
    registry->login = [&](AppContext&) { return ++logins == 1; };
    MainWindow main(db, std::move(registry));
    ASSERT_TRUE(RunStartup(main, db, data.path(), none));
    EXPECT_TRUE(db.isOpen());
    // A new yard is seeded with one user and three GL rows.
    EXPECT_EQ(countRows(db, "tUser"), 1);
    EXPECT_EQ(countRows(db, "tGL"), 3);
    EXPECT_TRUE(main.findChild<QLabel*>("MainLogoStd"));
    // A cancelled login ends the start-up with the connection closed.
    EXPECT_FALSE(RunStartup(main, db, data.path(), none));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(logins, 2);
}

TEST_F(MainWindowTest, StartUpStopsWhenTheFileCannotBeOpened) {
    db.close();
    if (OnServer()) {
        // A yard on the server that is not there: the server's own reason.
        auto missing = ParseServerAddress(serverAddress());
        ASSERT_TRUE(missing);
        // The address keeps the real server and login but names a database that does not exist.
        // The setting is put back before the checks, so a failed check does not leave later tests
        // pointed at the missing yard.
        missing->database = "kelvo_no_such_yard";
        SetDatabaseSetting(missing->text());
        MainWindow main(db, std::make_unique<WindowRegistry>());
        QTemporaryDir data;
        const bool started = RunStartup(main, db, data.path(), std::nullopt);
        SetDatabaseSetting(serverAddress());
        EXPECT_FALSE(started);
        EXPECT_TRUE(prompts->lastText().startsWith(
            QString("The database server for %1 cannot be reached or refused the login: ")
                .arg(missing->text())))
            << prompts->lastText().toStdString();
        EXPECT_TRUE(prompts->lastText().contains("\"kelvo_no_such_yard\" does not exist"))
            << prompts->lastText().toStdString();
        EXPECT_EQ(prompts->last().icon, PromptIcon::Critical);
        EXPECT_FALSE(db.isOpen());
        return;
    }
    QTemporaryDir data;
    // 2048 bytes of 'z' make a file that exists and is not empty but is no database.
    QFile bad(data.filePath("KelvoData.mdb"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(2048, 'z'));
    bad.close();
    DatabaseLocationFolders none{data.filePath("nostore/"), data.filePath("noinstall/"),
                                 data.path() + "/"};
    MainWindow main(db, std::make_unique<WindowRegistry>());
    EXPECT_FALSE(RunStartup(main, db, data.path(), none));
    EXPECT_EQ(prompts->lastText(),
              QString("The file %1 is not a Kelvo data file: it is not a database, or its "
                      "beginning is damaged.\nIf it should hold your yard, keep a copy and restore "
                      "the last backup; otherwise move it out of the way.")
                  .arg(data.filePath("KelvoData.mdb")));
    EXPECT_EQ(prompts->last().icon, PromptIcon::Critical);
}

TEST_F(MainWindowTest, TheStatusBarShowsTheOpenMonthAndFollowsAMonthEnd) {
    auto registry = std::make_unique<WindowRegistry>();
    // Stand-ins for the month end: a command, and a child window that closes.
    registry->registerCommand("mnuSystemDetails", [this](AppContext&) {
        insertRow(db, "tMonthEnd", {{"strMonth", "2011/05"}, {"dteDate", "2011/05/31"}});
    });
    registry->registerChild("mnuOwners", [](AppContext&) { return new QLabel("owners"); });
    MainWindow main(db, std::move(registry));
    main.show();
    QLabel* month = child<QLabel>(&main, "lblOpenMonth");
    ASSERT_TRUE(month);
    EXPECT_EQ(month->text(), "Open month: May 2011");
    main.trigger("mnuSystemDetails");
    EXPECT_EQ(month->text(), "Open month: June 2011");
    QWidget* w = main.openChild("mnuOwners");
    ASSERT_TRUE(w);
    // The row is inserted while the child window is open. The label shows July only after the
    // window is deleted, so destroying a child refreshes the month.
    insertRow(db, "tMonthEnd", {{"strMonth", "2011/06"}, {"dteDate", "2011/06/30"}});
    delete w;
    EXPECT_EQ(month->text(), "Open month: July 2011");
}

}  // namespace
}  // namespace kelvo::test
