// The first start: the welcome dialog on a new data folder (or an empty
// server database) and each of its four ways; a new yard's administrator
// chooses a password (a weak or mismatched one is refused, nothing stored);
// an administrator who still has the old default password is asked for one.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/Welcome.h"
#include "common/Session.h"
#include "db/ServerAddress.h"
#include "ledger/Ledger.h"
#include "setup/FirstStart.h"
#include "setup/Settings.h"
#include "setup/Users.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

const QString kGood = QStringLiteral("Paddock-Gate-42");

// Each test starts from a data folder that does not exist yet (or, on a server run, the test's
// empty database) and drives RunStartup through queued answers to its dialogs and messages.
class WelcomeTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // When DbTest has skipped the test, nothing more is prepared.
        if (IsSkipped()) {
            return;
        }
        // Closed so that RunStartup opens the database itself from the folder it is given; the
        // tests read it afterwards through the same db.
        db.close();
        ASSERT_TRUE(m_root.isValid());
        // Switched back off in TearDown, so it holds only while these tests run.
        SetCheapPasswordHashingForTesting(true);
    }
    void TearDown() override {
        SetCheapPasswordHashingForTesting(false);
        DbTest::TearDown();
    }
    // A data folder not made yet; on a server run the test's empty database.
    QString folder() const { return m_root.filePath("yard"); }

    // The registry's stubs stand in for the real import and login: each run bumps a counter and
    // the login always succeeds as admin, so a test can tell how often startup reached them.
    std::unique_ptr<MainWindow> makeMain() {
        auto registry = std::make_unique<WindowRegistry>();
        registry->registerCommand("cmdImport", [this](AppContext&) { ++imports; });
        registry->defaultUserPassword = [] { return DefaultUserStoredPassword(); };
        registry->login = [this](AppContext&) {
            ++logins;
            SetCurrentUserName(QStringLiteral("admin"));
            return true;
        };
        return std::make_unique<MainWindow>(db, std::move(registry));
    }
    // RunStartup's result; it is false in the tests where the welcome is closed or quit, or the
    // chosen server cannot be reached.
    bool start(MainWindow& main, const QString& dir) {
        return RunStartup(main, db, dir, std::nullopt, true);
    }
    // The welcome dialog answered with the button of that name.
    void choose(const char* button) {
        // Runs when the welcome is shown modally and counts every button but btnQuit, so a test
        // can check how many ways were offered; the dialog's result becomes the modal's answer.
        prompts->queueModal([this, button](QDialog* d) {
            EXPECT_EQ(d->objectName(), "Welcome");
            welcomeButtons = 0;
            for (QPushButton* b : d->findChildren<QPushButton*>()) {
                welcomeButtons += b->objectName() != "btnQuit";
            }
            child<QPushButton>(d, button)->click();
            return d->result();
        });
    }
    // Types the password twice and clicks OK; the dialog's result.
    static int typePasswords(QDialog* d, const QString& password, const QString& confirmation) {
        child<QLineEdit>(d, "txtPassword")->setText(password);
        child<QLineEdit>(d, "txtConfirmPassword")->setText(confirmation);
        child<QPushButton>(d, "btnOK")->click();
        return d->result();
    }

    int imports = 0;
    int logins = 0;
    int welcomeButtons = 0;

  private:
    // Removed with the fixture, taking the yard folder and any demo yard made under it.
    QTemporaryDir m_root;
};

// Three weak passwords and one mismatch are refused before the fourth attempt is accepted; each
// refusal is a message, and only the accepted one stores the yard and its administrator.
TEST_F(WelcomeTest, ANewYardGetsItsParticularsAndTheAdministratorsOwnPassword) {
    auto main = makeMain();
    choose("btnNewYard");
    QStringList strengths;
    int usersWhileRefused = -1;
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "NewYard");
        EXPECT_EQ(d->focusWidget(), child<QLineEdit>(d, "txtCompanyName"));
        // The surrounding spaces are trimmed: the stored name is "Highfield Stables".
        child<QLineEdit>(d, "txtCompanyName")->setText("  Highfield Stables ");
        child<QLineEdit>(d, "txtAddress1")->setText("PO Box 12");
        child<QLineEdit>(d, "txtAddress2")->setText("Newmarket");
        child<QLineEdit>(d, "txtVATNo")->setText("4123456789");
        child<QLineEdit>(d, "txtVATRate")->setText("15");
        // The percent sign is dropped when it is read: the stored interest rate is 2.0.
        child<QLineEdit>(d, "txtInterestRate")->setText("2%");
        auto* strength = child<QLabel>(d, "lblStrength");
        // Weak ones: short, one kind of character, the old default.
        for (const QString& weak : {QString("Ab1-x"), QString("paddockgate"), QString("qupel")}) {
            // The label is read after each attempt, giving the four strengths checked below.
            EXPECT_EQ(typePasswords(d, weak, weak), QDialog::Rejected);
            strengths << strength->text();
        }
        // Strong enough but typed differently the second time.
        EXPECT_EQ(typePasswords(d, kGood, kGood + "x"), QDialog::Rejected);
        strengths << strength->text();
        // Zero here shows that no company and no user is written while a password is still
        // refused.
        usersWhileRefused = countRows(db, "tUser") + countRows(db, "tCompany");
        return typePasswords(d, kGood, kGood);
    });
    ASSERT_TRUE(start(*main, folder()));
    EXPECT_EQ(strengths, QStringList({"Strength: weak", "Strength: weak", "Strength: weak",
                                      "Strength: strong"}));
    EXPECT_EQ(usersWhileRefused, 0);
    EXPECT_EQ(prompts->texts(),
              QStringList({AdminPasswordWeakText(), AdminPasswordWeakText(),
                           AdminPasswordWeakText(), AdminPasswordMismatchText(),
                           "The yard Highfield Stables is ready: log in as admin with the "
                           "password you chose."}));
    // One way fewer is offered on a server run than on a data folder.
    EXPECT_EQ(welcomeButtons, OnServer() ? 3 : 4);
    EXPECT_EQ(logins, 1);
    // A new yard does not run the import.
    EXPECT_EQ(imports, 0);
    const std::optional<CompanyRecord> company = ReadCompany(db);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->name, "Highfield Stables");
    EXPECT_EQ(company->postAddress[0], "PO Box 12");
    EXPECT_EQ(company->postAddress[1], "Newmarket");
    EXPECT_EQ(company->vatNo, "4123456789");
    const std::optional<SystemRates> rates = ReadSystemRates(db);
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->vat, 15.0);
    EXPECT_DOUBLE_EQ(rates->interestRate, 2.0);
    EXPECT_EQ(countRows(db, "tUser"), 1);
    EXPECT_EQ(CheckLogin(db, "admin", kGood).result, LoginResult::Succeeded);
    // The old default no longer logs the administrator in.
    EXPECT_EQ(CheckLogin(db, "admin", "qupel").result, LoginResult::WrongPassword);
    EXPECT_FALSE(AdministratorHasOldDefaultPassword(db));
    // Every queued dialog was used, so no dialog was expected that never came.
    EXPECT_EQ(prompts->pendingModals(), 0u);
}

// Rejecting the welcome makes RunStartup fail with no login and no KelvoData.mdb; on a server run
// the database is opened again to show that no user was written.
TEST_F(WelcomeTest, ClosingTheWelcomeEndsKelvoWithoutMakingAFile) {
    auto main = makeMain();
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Welcome to Kelvo");
        d->reject();
        return d->result();
    });
    EXPECT_FALSE(start(*main, folder()));
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath("KelvoData.mdb")));
    if (OnServer()) {
        ASSERT_TRUE(db.open(folder()));
        EXPECT_EQ(countRows(db, "tUser"), 0);
    }
}

// Cancel on the new-yard dialog shows the welcome a second time; that one is quit, so both queued
// dialogs are used and startup fails.
TEST_F(WelcomeTest, ANewYardCancelledGoesBackToTheWelcome) {
    auto main = makeMain();
    choose("btnNewYard");
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "NewYard");
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "Welcome");
        child<QPushButton>(d, "btnQuit")->click();
        return d->result();
    });
    EXPECT_FALSE(start(*main, folder()));
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(prompts->pendingModals(), 0u);
}

// The import runs before the login; the imported yard still has the default password, so startup
// asks for a new one, and "short1" is refused as weak before kGood is taken.
TEST_F(WelcomeTest, TheImportRunsAtOnceAndTheDefaultPasswordIsThenReplaced) {
    auto main = makeMain();
    choose("btnImport");
    // Answers the message that asks for a new password.
    prompts->queueAnswer(PromptAnswer::Ok);  // the request to change the password
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "AdminPassword");
        EXPECT_EQ(typePasswords(d, "short1", "short1"), QDialog::Rejected);
        return typePasswords(d, kGood, kGood);
    });
    ASSERT_TRUE(start(*main, folder()));
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(prompts->texts(),
              QStringList({ChangeDefaultPasswordText(), AdminPasswordWeakText(),
                           "The administrator's password was changed."}));
    EXPECT_EQ(CheckLogin(db, "admin", kGood).result, LoginResult::Succeeded);
    EXPECT_FALSE(AdministratorHasOldDefaultPassword(db));
}

TEST_F(WelcomeTest, AnExistingYardWithTheOldDefaultPasswordIsAskedForANewOne) {
    // A yard of an earlier version: admin's password "qupel" (as clear text).
    ASSERT_TRUE(db.open(dataDir()));
    // Leaves admin with the old default password, as the test's opening comment says.
    seedDefaults();
    insertRow(db, "tCompany", {{"strName", "Old Yard"}});
    db.close();
    {
        auto main = makeMain();
        prompts->queueAnswer(PromptAnswer::Cancel);  // not now: asked again next time
        // Startup still succeeds after Cancel, and the default password stays.
        ASSERT_TRUE(start(*main, dataDir()));
        EXPECT_EQ(prompts->texts(), QStringList({ChangeDefaultPasswordText()}));
        EXPECT_TRUE(AdministratorHasOldDefaultPassword(db));
        db.close();
    }
    // Cleared so the next check sees only the messages of the second start.
    prompts->clear();
    auto main = makeMain();
    prompts->queueAnswer(PromptAnswer::Ok);
    prompts->queueModal([](QDialog* d) {
        // "Paddock-Gate-24" differs from kGood, so the pair is refused as a mismatch.
        EXPECT_EQ(typePasswords(d, kGood, "Paddock-Gate-24"), QDialog::Rejected);
        return typePasswords(d, kGood, kGood);
    });
    ASSERT_TRUE(start(*main, dataDir()));
    EXPECT_EQ(prompts->texts(),
              QStringList({ChangeDefaultPasswordText(), AdminPasswordMismatchText(),
                           "The administrator's password was changed."}));
    EXPECT_EQ(CheckLogin(db, "admin", kGood).result, LoginResult::Succeeded);
    // The yard's own password is never asked to be changed.
    db.close();
    prompts->clear();
    // A third start queues no answers, and it must show no message at all.
    auto again = makeMain();
    ASSERT_TRUE(start(*again, dataDir()));
    EXPECT_TRUE(prompts->texts().isEmpty());
}

// Skipped on a server run; otherwise the demo is made in a folder of its own beside the chosen
// one, which stays without KelvoData.mdb, and the window title names the demo yard.
TEST_F(WelcomeTest, TheDemoYardIsGeneratedInItsOwnFolderAndNamedInTheTitle) {
    if (OnServer()) {
        GTEST_SKIP() << "the demo yard is a data folder of its own";
    }
    auto main = makeMain();
    choose("btnDemo");
    ASSERT_TRUE(start(*main, folder()));
    const QString demo = DemoYardFolder(folder());
    EXPECT_EQ(QFileInfo(demo).fileName(), "Kelvo Demo Yard");
    EXPECT_EQ(QFileInfo(db.filePath()).absolutePath(), QDir(demo).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath("KelvoData.mdb")));
    EXPECT_EQ(main->windowTitle(), "Kelvo 2011 - Stable Management - Demo Yard");
    // The demo yard is made with 20 owners and 50 horses.
    EXPECT_EQ(countRows(db, "tOwner"), 20);
    EXPECT_EQ(countRows(db, "tHorse"), 50);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(prompts->texts(),
              QStringList({QString("The demo yard in %1 is made up: look around and try "
                                   "anything. Log in as admin with the password qupel.")
                               .arg(QDir::toNativeSeparators(demo))}));
}

// Skipped on a server run; the address's host is a socket folder that does not exist, so the
// connection fails and startup ends after the setting has been stored.
TEST_F(WelcomeTest, TheServerChosenIsConnectedToAtOnce) {
    if (OnServer()) {
        GTEST_SKIP() << "an empty server database offers no other server";
    }
    const QString address = "postgresql://office@/kelvo?host=" + folder() + "-nosuchserver";
    auto main = makeMain();
    choose("btnServer");
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "DatabaseConnection");
        child<QLineEdit>(d, "txtDatabase")->setText(address);
        child<QPushButton>(d, "btnAccept")->click();
        return d->result();
    });
    // The server cannot be reached: told, and Kelvo ends.
    EXPECT_FALSE(start(*main, folder()));
    // The address is kept both as the current setting and as the saved one.
    EXPECT_EQ(DatabaseSetting(), address);
    EXPECT_EQ(SavedDatabaseSetting(), address);
    ASSERT_GE(prompts->texts().size(), 2);
    EXPECT_EQ(prompts->texts()[0], "The new database setting is used when Kelvo starts next.");
    // The last message is the connection error, which names the user "office" from the address.
    EXPECT_TRUE(prompts->lastText().contains("office")) << prompts->lastText().toStdString();
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath("KelvoData.mdb")));
    // Reset so that later tests do not start with this address.
    SaveDatabaseSetting(QString());
    SetDatabaseSetting(QString());
}

}  // namespace
}  // namespace kelvo::test
