// Restoring from the File menu: a restored file whose users differ from the
// ones of the file it replaces asks for a login again, and that login alone
// decides what the main window offers.

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "setup/Backup.h"
#include "setup/Users.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

const QString kSure =
    QStringLiteral("Are you sure you want to Restore this backup? This process is irreversible!");

class RestoreLoginTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        SetCheapPasswordHashingForTesting(true);
        SeedDefaultRecords(db, DefaultUserStoredPassword);
        UserRecord groom;
        groom.userName = QStringLiteral("groom");
        groom.rights.trainer = true;
        SaveUser(db, groom);
        SetUserPassword(db, groom.id, QStringLiteral("hay"));
        groomId = groom.id;
    }
    void TearDown() override {
        SetCheapPasswordHashingForTesting(false);
        DbTest::TearDown();
    }

    QString backUp(const QString& folder) {
        const FileOpResult r = BackupDatabaseToFolder(db, folder);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.path;
    }
    // The File menu's restore of path, chosen from the list of backups and
    // answered Yes; then the dialogs queueAfter queues (a login).
    void restore(MainWindow& main, const QString& path,
                 const std::function<void()>& queueAfter = {}) {
        prompts->queueModal([path](QDialog* d) {
            EXPECT_EQ(d->objectName(), "RestoreChooser");
            auto* list = child<QTreeWidget>(d, "LVBackups");
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == path) {
                    list->setCurrentItem(list->topLevelItem(i));
                }
            }
            child<QPushButton>(d, "btnRestore")->click();
            return d->result();
        });
        if (queueAfter) {
            queueAfter();
        }
        prompts->queueAnswer(PromptAnswer::Yes);
        main.command("mnuRestoreDatabase")->trigger();
    }
    // The next login dialog: name and password typed and OK clicked, or Cancel.
    void queueLogin(const QString& name, const QString& password, bool* asked = nullptr) {
        prompts->queueModal([=](QDialog* d) {
            EXPECT_EQ(d->objectName(), "Login");
            if (asked) {
                *asked = true;
            }
            if (name.isEmpty()) {
                child<QPushButton>(d, "btnCancel")->click();
            } else {
                child<QLineEdit>(d, "txtUserName")->setText(name);
                child<QLineEdit>(d, "txtPassword")->setText(password);
                child<QPushButton>(d, "btnOK")->click();
            }
            return d->result();
        });
    }
    static bool offered(MainWindow& main, const char* name) {
        QAction* a = main.findChild<QAction*>(QLatin1String(name));
        EXPECT_TRUE(a) << name;
        return a && a->isVisible() && a->isEnabled();
    }

    qint64 groomId = 0;
};

TEST_F(RestoreLoginTest, TheSameUsersKeepTheSessionAndOtherUsersAskForALogin) {
    const QString same = backUp(QStringLiteral("same"));
    struct Case {
        const char* what;
        std::function<void()> changeLiveFile;
        bool loginAsked;
    };
    const Case cases[] = {
        {"nothing about the users changed", [] {}, false},
        {"a password changed since",
         [this] { SetUserPassword(db, groomId, QStringLiteral("straw")); }, true},
        {"a user added since",
         [this] {
             UserRecord boss;
             boss.userName = QStringLiteral("boss");
             SaveUser(db, boss);
         },
         true},
        {"a user's rights changed since",
         [this] {
             execSql(db, QStringLiteral("UPDATE tUser SET blnMonthEnd = 1 WHERE UserID = ?"),
                     {groomId});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow main(db);
        c.changeLiveFile();
        prompts->clear();
        bool asked = false;
        const int unscripted = prompts->unscripted();
        restore(main, same, [&] {
            if (c.loginAsked) {
                queueLogin(QStringLiteral("ADMIN"), QStringLiteral("qupel"), &asked);
            }
        });
        // The question, then what was done.
        ASSERT_EQ(prompts->texts().size(), 2);
        EXPECT_EQ(prompts->texts()[0], kSure);
        EXPECT_TRUE(prompts->texts()[1].startsWith(
            QStringLiteral("The backup %1 was restored. ").arg(QDir::toNativeSeparators(same))))
            << prompts->texts()[1].toStdString();
        EXPECT_EQ(asked, c.loginAsked);
        EXPECT_EQ(prompts->pendingModals(), 0u);
        EXPECT_EQ(prompts->unscripted(), unscripted);  // no login unasked for
        EXPECT_TRUE(offered(main, "mnuMonthEnd"));
        // The restored users are the backup's.
        EXPECT_EQ(CheckLogin(db, QStringLiteral("groom"), QStringLiteral("hay")).result,
                  LoginResult::Succeeded);
        EXPECT_EQ(countRows(db, "tUser"), 2);
    }
}

TEST_F(RestoreLoginTest, TheNewLoginAloneDecidesTheMenus) {
    const QString old = backUp(QStringLiteral("old"));
    SetUserPassword(db, groomId, QStringLiteral("straw"));
    MainWindow main(db);
    // The groom is logged in: no month end, no setup.
    queueLogin(QStringLiteral("groom"), QStringLiteral("straw"));
    ASSERT_TRUE(main.registry().login(main.context()));
    EXPECT_FALSE(offered(main, "mnuMonthEnd"));
    EXPECT_FALSE(offered(main, "mnuSetupAction"));
    EXPECT_TRUE(offered(main, "mnuTrainerAction"));

    // After the restore the head of the yard logs in and has everything back.
    restore(main, old, [&] { queueLogin(QStringLiteral("admin"), QStringLiteral("qupel")); });
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_TRUE(offered(main, "mnuMonthEnd"));
    EXPECT_TRUE(offered(main, "mnuSetupAction"));
    EXPECT_TRUE(offered(main, "mnuTrainerAction"));

    // And the other way: the groom again, after another restore.
    SetUserPassword(db, groomId, QStringLiteral("oats"));
    restore(main, old, [&] { queueLogin(QStringLiteral("groom"), QStringLiteral("hay")); });
    EXPECT_FALSE(offered(main, "mnuMonthEnd"));
    EXPECT_FALSE(offered(main, "mnuDebtorsAction"));
    EXPECT_TRUE(offered(main, "mnuTrainerAction"));
}

TEST_F(RestoreLoginTest, ACancelledLoginEndsTheSession) {
    const QString old = backUp(QStringLiteral("old"));
    SetUserPassword(db, groomId, QStringLiteral("straw"));
    MainWindow main(db);
    main.show();
    restore(main, old, [&] { queueLogin({}, {}); });
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_FALSE(main.isVisible());
    for (const char* item : {"mnuDebtorsAction", "mnuMonthEnd", "mnuTrainerAction",
                             "mnuBreederAction", "mnuReportsAction", "mnuSetupAction"}) {
        EXPECT_FALSE(offered(main, item)) << item;
    }
}

TEST_F(RestoreLoginTest, AnOlderFilesClearTextPasswordsAreHashedAtOnce) {
    execSql(db,
            QStringLiteral("UPDATE tUser SET strPassword = 'qupel' WHERE strUserName = 'admin'"));
    const QString clear = backUp(QStringLiteral("clear"));
    SetUserPassword(db, groomId, QStringLiteral("straw"));
    MainWindow main(db);
    restore(main, clear, [this] {
        prompts->queueModal([this](QDialog* d) {
            // Hashed before anyone logs in.
            EXPECT_EQ(countRows(db, "tUser", "strPassword = 'qupel'"), 0);
            child<QLineEdit>(d, "txtUserName")->setText(QStringLiteral("admin"));
            child<QLineEdit>(d, "txtPassword")->setText(QStringLiteral("qupel"));
            child<QPushButton>(d, "btnOK")->click();
            return d->result();
        });
    });
    EXPECT_EQ(prompts->pendingModals(), 0u);
    const QString stored =
        scalar(db, QStringLiteral("SELECT strPassword FROM tUser WHERE strUserName = 'admin'"))
            .toString();
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(offered(main, "mnuMonthEnd"));
}

}  // namespace
}  // namespace kelvo::test
