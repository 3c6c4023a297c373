/*
 * Drives the stable management program's login, users list, user details and new password windows
 * through their widgets against a seeded test database. Each test starts from DbTest with cheap
 * password hashing and the default records, so tUser holds one original user named admin with
 * every right. Modal dialogs and message prompts are scripted ahead through the prompts fixture.
 * queueModal callbacks fill in and close each dialog as it opens, and queueAnswer supplies
 * message-box answers in order. The recorded prompt texts, titles and buttons are then compared
 * with what each window should have said.
 */
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/ui/Lists.h"
#include "db/DatabaseLocation.h"
#include "setup/Users.h"
#include "setup/ui/Login.h"
#include "setup/ui/PasswordNew.h"
#include "setup/ui/UserAccess.h"
#include "setup/ui/UserAccessDetails.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

// Clicks the push button with this object name. If child finds none, nothing happens, so a renamed
// button shows up as an unmet expectation rather than a crash.
void click(QWidget* w, const char* name) {
    if (auto* b = child<QPushButton>(w, name)) {
        b->click();
    }
}
// Sets the text directly with setText instead of typing keys. A missing field is skipped the same
// way.
void type(QWidget* w, const char* name, const QString& text) {
    if (auto* f = child<QLineEdit>(w, name)) {
        f->setText(text);
    }
}

class UsersWindowsTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // Cheap hashing keeps each test's password hashing fast. TearDown switches it off again
        // before the base teardown, so the setting does not leak into other fixtures.
        SetCheapPasswordHashingForTesting(true);
        // Seeds the default records, including the admin user stored with
        // DefaultUserStoredPassword. The tests log in to it with "qupel".
        SeedDefaultRecords(db, DefaultUserStoredPassword);
    }
    void TearDown() override {
        SetCheapPasswordHashingForTesting(false);
        DbTest::TearDown();
    }

    // The next login dialog is filled with name and password and OK clicked.
    void queueLogin(const QString& name, const QString& password) {
        // The callback runs when the next modal dialog opens. It returns the dialog's result, so
        // the login call sees Accepted only if OK actually succeeded.
        prompts->queueModal([name, password](QDialog* d) {
            type(d, "txtUserName", name);
            type(d, "txtPassword", password);
            click(d, "btnOK");
            return d->result();
        });
    }

    // An empty password leaves the user without one, as a user from an older file would be. The
    // returned id is whatever SaveUser leaves in u.
    qint64 addUser(const QString& name, const UserRights& rights, const QString& password = {}) {
        UserRecord u;
        u.userName = name;
        u.rights = rights;
        SaveUser(db, u);
        if (!password.isEmpty()) {
            SetUserPassword(db, u.id, password);
        }
        return u.id;
    }

    // Only actions named with a mnu, sep or tb prefix are considered. The sort makes the
    // comparison independent of the order findChildren returns.
    static QStringList hiddenItems(MainWindow& main) {
        QStringList out;
        for (QAction* a : main.findChildren<QAction*>()) {
            const QString n = a->objectName();
            if ((n.startsWith("mnu") || n.startsWith("sep") || n.startsWith("tb")) &&
                !a->isVisible()) {
                out << n;
            }
        }
        out.sort();
        return out;
    }
};

TEST_F(UsersWindowsTest, DefaultUserLogsInWithNameInCapitalsAndSeesEverything) {
    // The default user has every right, so after login no menu, separator or toolbar action may be
    // hidden.
    MainWindow main(db);
    ASSERT_TRUE(main.registry().login);
    queueLogin("ADMIN", "qupel");
    EXPECT_TRUE(main.registry().login(main.context()));
    // The joined texts in the failure message show any prompt that should not have appeared.
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join("|").toStdString();
    EXPECT_EQ(hiddenItems(main), QStringList());
    // Setup > Users is served and opens the users window.
    QAction* users = main.command("mnuUsers");
    ASSERT_TRUE(users);
    EXPECT_TRUE(users->isEnabled());
    // qobject_cast yields null if openChild returns any other window type, and the ASSERT then
    // stops the test.
    auto* window = qobject_cast<UserAccess*>(main.openChild("mnuUsers"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Users and Access Rights");
    EXPECT_EQ(child<SortableList>(window, "LVUser")->columnTexts(0), QStringList({"admin"}));
}

TEST_F(UsersWindowsTest, FailedLoginsKeepTheDialogOpenWithMessageAndFocus) {
    // The Login dialog is built directly, without a MainWindow, so each button click can be
    // checked on its own.
    Login login(db, nullptr);
    login.show();
    auto* name = child<QLineEdit>(&login, "txtUserName");
    auto* password = child<QLineEdit>(&login, "txtPassword");
    EXPECT_EQ(login.windowTitle(), "Kelvo Stable Management Login ");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // An empty field: nothing happens.
    name->setText("admin");
    // The password is still empty, so OK does nothing and records no prompt.
    click(&login, "btnOK");
    EXPECT_TRUE(prompts->records().empty());

    // There is no lockout: each wrong attempt adds exactly one prompt. The dialog stays open with
    // the focus on the password and the wrong text selected, ready to be typed over.
    for (int attempt = 0; attempt < 3; ++attempt) {
        password->setText("wrong");
        click(&login, "btnOK");
        ASSERT_EQ(prompts->records().size(), size_t(attempt + 1));
        EXPECT_EQ(prompts->last().text, "Invalid Password, try again!");
        EXPECT_EQ(prompts->last().title, "Login");
        EXPECT_EQ(prompts->last().buttons, PromptButtons::Ok);
        EXPECT_TRUE(login.isVisible());
        EXPECT_FALSE(login.LoginSucceeded);
        EXPECT_EQ(login.focusWidget(), password);
        EXPECT_EQ(password->selectedText(), "wrong");
    }

    // An unknown name gets a different message from a wrong password, but the focus still goes to
    // the password field.
    name->setText("nobody");
    click(&login, "btnOK");
    EXPECT_EQ(prompts->last().text, "Invalid User!");
    EXPECT_EQ(prompts->last().title, "Login");
    EXPECT_EQ(login.focusWidget(), password);
    EXPECT_TRUE(login.isVisible());

    // Enter in the password field presses OK.
    name->setText("Admin");
    password->setText("qupel");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(login.LoginSucceeded);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    // The successful login adds no prompt: three wrong passwords plus one invalid user make four.
    EXPECT_EQ(prompts->records().size(), size_t(4));
}

TEST_F(UsersWindowsTest, CancelEscapeAndCloseBoxEndTheLogin) {
    MainWindow main(db);
    // The three queued dialogs are used one per login call, in order: Cancel button, Escape key,
    // and the close box after a failed attempt.
    prompts->queueModal([](QDialog* d) {
        click(d, "btnCancel");
        return d->result();
    });
    prompts->queueModal([](QDialog* d) {
        d->show();
        QTest::keyClick(d, Qt::Key_Escape);
        return d->result();
    });
    prompts->queueModal([](QDialog* d) {
        d->show();
        // A failed login first: it does not end anything.
        type(d, "txtUserName", "admin");
        type(d, "txtPassword", "nope");
        click(d, "btnOK");
        // The failed attempt only prompts; the dialog is still open when the close box is used.
        EXPECT_TRUE(d->isVisible());
        d->close();
        return d->result();
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(main.registry().login(main.context())) << i;
    }
    EXPECT_EQ(prompts->pendingModals(), size_t(0));
    // Failed or cancelled logins hide none of the main window's actions.
    EXPECT_EQ(hiddenItems(main), QStringList());
}

TEST_F(UsersWindowsTest, RightsTableHidesMenusAtLogin) {
    // Builds UserRights from a list of pointers to its bool members. Members not listed keep the
    // value UserRights gives them by default.
    auto rights = [](std::initializer_list<bool UserRights::*> granted) {
        UserRights r;
        for (auto member : granted) {
            r.*member = true;
        }
        return r;
    };
    using R = UserRights;
    struct Case {
        const char* name;
        UserRights rights;
        QStringList hidden;
    };
    // These groups are hidden together when their whole section is lost. Combining them for the
    // trainer and nothing cases may repeat a name, which is why expected is deduplicated below.
    const QStringList debtors = {"mnuDebtorsAction", "sepDebtorsMonthEnd", "tbGeneralLedger",
                                 "mnuGeneralLedger"};
    const QStringList activities = {"mnuActivitiesAction", "mnuTrainerAction", "mnuBreederAction",
                                    "sepTrainerBreeder"};
    const QStringList reports = {"mnuReportsAction",
                                 "mnuReportConsole",
                                 "mnuReportHistoryConsole",
                                 "mnuReportConsoleHorseSelection",
                                 "sepReports1",
                                 "sepReports2"};
    // A separator goes with its neighbours. For example, sepTrainerBreeder is hidden when either
    // the trainer or the breeder right is missing, and sepReports2 is hidden when either current
    // or history is missing.
    const Case cases[] = {
        {"nodebtors",
         rights({&R::monthEnd, &R::trainer, &R::breeder, &R::current, &R::history, &R::setup}),
         debtors},
        {"nomonthend",
         rights({&R::debtors, &R::trainer, &R::breeder, &R::current, &R::history, &R::setup}),
         {"mnuMonthEnd", "sepDebtorsMonthEnd"}},
        {"notrainer",
         rights({&R::debtors, &R::monthEnd, &R::breeder, &R::current, &R::history, &R::setup}),
         {"mnuTrainerAction", "sepTrainerBreeder"}},
        {"nobreeder",
         rights({&R::debtors, &R::monthEnd, &R::trainer, &R::current, &R::history, &R::setup}),
         {"mnuBreederAction", "sepTrainerBreeder"}},
        {"noactivities", rights({&R::debtors, &R::monthEnd, &R::current, &R::history, &R::setup}),
         activities},
        {"nocurrent",
         rights({&R::debtors, &R::monthEnd, &R::trainer, &R::breeder, &R::history, &R::setup}),
         {"mnuReportConsole", "mnuReportConsoleHorseSelection", "sepReports1", "sepReports2"}},
        {"nohistory",
         rights({&R::debtors, &R::monthEnd, &R::trainer, &R::breeder, &R::current, &R::setup}),
         {"mnuReportHistoryConsole", "sepReports2"}},
        {"noreports", rights({&R::debtors, &R::monthEnd, &R::trainer, &R::breeder, &R::setup}),
         reports},
        {"nosetup",
         rights({&R::debtors, &R::monthEnd, &R::trainer, &R::breeder, &R::current, &R::history}),
         {"mnuSetupAction"}},
        {"trainer", rights({&R::trainer}),
         debtors + reports +
             QStringList{"mnuMonthEnd", "mnuBreederAction", "sepTrainerBreeder", "mnuSetupAction"}},
        {"nothing", UserRights{},
         debtors + activities + reports + QStringList{"mnuMonthEnd", "mnuSetupAction"}},
    };
    for (const Case& c : cases) {
        // Users accumulate in the same database, one per case, each with the password "pass". A
        // fresh MainWindow per case keeps one login's hiding from carrying over to the next.
        addUser(c.name, c.rights, "pass");
        MainWindow main(db);
        queueLogin(c.name, "pass");
        ASSERT_TRUE(main.registry().login(main.context())) << c.name;
        QStringList expected = c.hidden;
        // Deduplicated and sorted so the list matches the form hiddenItems returns.
        expected.removeDuplicates();
        expected.sort();
        EXPECT_EQ(hiddenItems(main), expected) << c.name;
        // A hidden action must also be disabled, not merely invisible.
        for (const QString& n : expected) {
            EXPECT_FALSE(main.findChild<QAction*>(n)->isEnabled()) << n.toStdString();
        }

        // For the trainer-only user, the menu bar keeps only the menus that still hold something,
        // and the toolbar keeps just owners and horses.
        if (QString(c.name) == "trainer") {
            QStringList menus;
            for (QAction* a : main.menuBar()->actions()) {
                if (a->isVisible()) {
                    menus << a->text();
                }
            }
            EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Health", "&Activities", "&Window",
                                          "He&lp", "Abou&t"}));
            QStringList buttons;
            for (QAction* a : main.findChild<QToolBar*>("Toolbar1")->actions()) {
                if (a->isVisible()) {
                    buttons << a->objectName();
                }
            }
            EXPECT_EQ(buttons, QStringList({"tbOwners", "tbHorses"}));
            EXPECT_TRUE(main.command("mnuOwners")->isVisible());
            EXPECT_TRUE(main.command("mnuHorses")->isVisible());
            EXPECT_TRUE(main.findChild<QAction*>("mnuTrainerAction")->isVisible());
        }
    }
}

TEST_F(UsersWindowsTest, UsersWindowListsSortsAndRefusesWithoutAUser) {
    // Zed is capitalised yet listed after bob. The list starts in the order admin, bob, Zed.
    addUser("Zed", UserRights{.debtors = true, .setup = true});
    addUser("bob", UserRights{.history = true});
    UserAccess window(db);
    window.fill();
    auto* list = child<SortableList>(&window, "LVUser");
    QStringList headings;
    for (int c = 0; c < list->columnCount(); ++c) {
        headings << list->headerItem()->text(c);
    }
    EXPECT_EQ(headings, QStringList({"User Name", "Debtors", "Month End", "Trainer", "Breeder",
                                     "Current", "History", "Setup"}));
    EXPECT_EQ(list->columnTexts(0), QStringList({"admin", "bob", "Zed"}));
    // Column 1 is Debtors: admin has every right, bob has only history, and Zed has debtors.
    EXPECT_EQ(list->columnTexts(1), QStringList({"Yes", "No", "Yes"}));
    EXPECT_EQ(list->columnTexts(6), QStringList({"Yes", "Yes", "No"}));
    // After two clicks on the name heading, bob comes first, which differs from the initial
    // admin-first order.
    list->clickHeading(0);
    list->clickHeading(0);
    EXPECT_EQ(list->columnTexts(0).first(), "bob");

    // Delete asks; No keeps, Yes removes (the first user too).
    list->selectKey(scalar(db, "SELECT UserID FROM tUser WHERE blnOrig = 1"));
    prompts->queueAnswer(PromptAnswer::No);
    click(&window, "btnDelete");
    EXPECT_EQ(prompts->last().text, "Are you sure you want to delete a User?");
    EXPECT_EQ(prompts->last().buttons, PromptButtons::YesNo);
    EXPECT_EQ(countRows(db, "tUser"), 3);
    // Three Yes answers empty the table. Since each click deletes one user, reaching zero shows a
    // row remains selected after each deletion.
    for (int i = 0; i < 3; ++i) {
        prompts->queueAnswer(PromptAnswer::Yes);
        click(&window, "btnDelete");
    }
    EXPECT_EQ(countRows(db, "tUser"), 0);
    EXPECT_EQ(list->count(), 0);

    prompts->clear();
    // With no rows left, each button only prompts; none opens a dialog.
    for (const char* button : {"btnModify", "btnDelete", "btnSetPassword"}) {
        click(&window, button);
        EXPECT_EQ(prompts->lastText(), "First select a User!") << button;
    }
    EXPECT_EQ(prompts->records().size(), size_t(3));
    EXPECT_EQ(prompts->pendingModals(), size_t(0));
}

// A user is saved only with a password: Accept on a new user is refused,
// naming the field; Set Password saves the user with it; a password window
// closed without one keeps no user.
TEST_F(UsersWindowsTest, ANewUserIsSavedOnlyWithAPassword) {
    UserAccess window(db);
    window.fill();
    // The whole new-user conversation runs inside this callback, while the details dialog opened
    // by Add is modal.
    prompts->queueModal([this](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "User Access Level Details");
        // Apostrophe and double quotes in the name check that it is stored, shown and matched
        // exactly as typed.
        type(d, "txtstrUserName", "O'Brien \"Jr\"");
        child<QCheckBox>(d, "chkblnTrainer")->setChecked(true);
        click(d, "btnAccept");
        EXPECT_EQ(prompts->lastText(),
                  "Password must be set before the user is saved: click Set Password. Nothing "
                  "was saved.");
        // Still only admin: Accept saved nothing.
        EXPECT_EQ(countRows(db, "tUser"), 1);
        // Set Password: saved first, then the password window is cancelled.
        prompts->queueAnswer(PromptAnswer::Ok);
        prompts->queueModal([](QDialog* p) {
            click(p, "btnCancel");
            return p->result();
        });
        click(d, "btnSetPassword");
        EXPECT_EQ(prompts->lastText(), "O'Brien \"Jr\" was not saved: a user is saved only with "
                                       "a password.");
        EXPECT_EQ(countRows(db, "tUser"), 1);
        // Again, with a password this time.
        prompts->queueAnswer(PromptAnswer::Ok);
        prompts->queueModal([](QDialog* p) {
            EXPECT_EQ(p->windowTitle(), "New Password for O'Brien \"Jr\"");
            type(p, "txtNewPassword", "Oats4");
            type(p, "txtConfirmPassword", "Oats4");
            click(p, "btnAccept");
            return p->result();
        });
        // This time the password is accepted, and the following Accept closes the details dialog
        // with the user kept.
        click(d, "btnSetPassword");
        click(d, "btnAccept");
        return d->result();
    });
    // Add opens the details dialog, which the callback above fills in and closes.
    click(&window, "btnAdd");
    EXPECT_EQ(prompts->pendingModals(), size_t(0));
    auto* list = child<SortableList>(&window, "LVUser");
    ASSERT_EQ(list->count(), 2);
    const qint64 id =
        scalar(db, "SELECT UserID FROM tUser WHERE strUserName = ?", {"O'Brien \"Jr\""})
            .toLongLong();
    ASSERT_GT(id, 0);
    // The new user is selected in the list after the dialog closes.
    EXPECT_EQ(list->selectedKey().toLongLong(), id);
    EXPECT_EQ(ReadUser(db, id)->rights, UserRights{.trainer = true});
    const QString stored =
        scalar(db, "SELECT strPassword FROM tUser WHERE UserID = ?", {id}).toString();
    // Only a hash is stored; the plain password appears nowhere in the column.
    EXPECT_NE(stored, "Oats4");
    EXPECT_FALSE(stored.contains("Oats4"));

    // A user of an older file without a password is told why the login fails.
    const qint64 older = addUser("Stable Hand", UserRights{.trainer = true});
    {
        Login login(db, nullptr);
        // Surrounding spaces are trimmed and capitals ignored. The message names the user as typed
        // and trimmed ("stable hand"), not as stored ("Stable Hand").
        type(&login, "txtUserName", " stable hand ");
        type(&login, "txtPassword", "anything");
        prompts->clear();
        click(&login, "btnOK");
        EXPECT_EQ(prompts->texts(),
                  QStringList{"The user stable hand has no password and cannot log in. A user "
                              "with the Setup right must set one under Setup > Users > Set "
                              "Password."});
        EXPECT_FALSE(login.LoginSucceeded);
    }
    EXPECT_GT(older, 0);

    Login login(db, nullptr);
    // Login matches the name regardless of capitals, quotes included.
    type(&login, "txtUserName", "O'BRIEN \"JR\"");
    type(&login, "txtPassword", "Oats4");
    click(&login, "btnOK");
    EXPECT_TRUE(login.LoginSucceeded);
    EXPECT_EQ(login.user().id, id);
}

// The login does not tell capitals apart, so neither may two user names.
TEST_F(UsersWindowsTest, UserNameDifferingOnlyInCapitalsIsRefused) {
    // Groom has a password so that the edit case below can save without being asked for one.
    const qint64 groom = addUser("Groom", UserRights{.trainer = true}, "stable1");
    struct Case {
        qint64 id;  // 0: a new user
        const char* typed;
        const char* refusal;  // empty: saved
    };
    const Case cases[] = {
        {0, "ADMIN",
         "There is already a user named admin. User names must differ in more than "
         "capital letters."},
        {0, "  groom ",
         "There is already a user named Groom. User names must differ in more "
         "than capital letters."},
        {groom, "ADMIN",
         "There is already a user named admin. User names must differ in more "
         "than capital letters."},
        {groom, "GROOM", ""},  // the user's own name in other letters
        // A new name passes, and then the password is asked for.
        {0, "Groomer",
         "Password must be set before the user is saved: click Set Password. Nothing was "
         "saved."},
    };
    // Each case builds a fresh details dialog. c.id 0 edits a new user; groom's id edits Groom.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts->clear();
        const int before = countRows(db, "tUser");
        UserAccessDetails details(db);
        details.g_UserID = c.id;
        // InitForm can itself prompt, as it does for the first user, so prompts are cleared again
        // after it.
        details.InitForm();
        prompts->clear();
        type(&details, "txtstrUserName", c.typed);
        click(&details, "btnAccept");
        // An empty refusal string means the save is expected to go through silently.
        if (*c.refusal) {
            EXPECT_EQ(prompts->texts(), QStringList{c.refusal});
            EXPECT_EQ(countRows(db, "tUser"), before);
        } else {
            EXPECT_EQ(prompts->texts(), QStringList());
            // Editing Groom updates the row in place, so the count changes only for a new user.
            EXPECT_EQ(countRows(db, "tUser"), before + (c.id == 0 ? 1 : 0));
        }
    }
    // Groom was renamed to GROOM. The lower() count shows no second admin slipped in under other
    // capitals.
    EXPECT_EQ(countRows(db, "tUser", "strUserName = 'GROOM'"), 1);
    EXPECT_EQ(countRows(db, "tUser", "strUserName = 'admin'"), 1);
    EXPECT_EQ(countRows(db, "tUser", "lower(strUserName) = 'admin'"), 1);
}

TEST_F(UsersWindowsTest, SetPasswordOnAnUnsavedUserSavesItFirst) {
    // Cancel: nothing saved, no password dialog.
    {
        UserAccessDetails details(db);
        details.InitForm();
        type(&details, "txtstrUserName", "groom");
        // Cancel answers the save-first question, so no password dialog is opened.
        prompts->queueAnswer(PromptAnswer::Cancel);
        click(&details, "btnSetPassword");
        EXPECT_EQ(prompts->last().text, "groom must be saved first.  Save and set password now?");
        EXPECT_EQ(prompts->last().buttons, PromptButtons::OkCancel);
        // g_UserID stays 0, meaning the user was never saved.
        EXPECT_EQ(details.g_UserID, 0);
        EXPECT_EQ(countRows(db, "tUser"), 1);
    }
    // An empty name fails the name test after OK.
    {
        UserAccessDetails details(db);
        details.InitForm();
        prompts->queueAnswer(PromptAnswer::Ok);
        // OK lets the save run, and the empty name then fails the same check that Accept uses.
        click(&details, "btnSetPassword");
        EXPECT_EQ(prompts->lastText(), "User Name must be entered.");
        EXPECT_EQ(countRows(db, "tUser"), 1);
        EXPECT_EQ(prompts->pendingModals(), size_t(0));
    }
    // OK saves, then the password dialog opens; Escape presses "Set &Password".
    UserAccessDetails details(db);
    details.InitForm();
    details.show();
    type(&details, "txtstrUserName", "groom");
    child<QCheckBox>(&details, "chkblnBreeder")->setChecked(true);
    prompts->queueAnswer(PromptAnswer::Ok);
    QString caption;
    prompts->queueModal([&caption](QDialog* d) {
        caption = d->windowTitle();
        type(d, "txtNewPassword", "hay-net");
        type(d, "txtConfirmPassword", "hay-net");
        click(d, "btnAccept");
        return d->result();
    });
    // The details dialog stays open afterwards, and the user now has an id, a password and the
    // breeder right.
    QTest::keyClick(&details, Qt::Key_Escape);
    EXPECT_TRUE(details.isVisible());
    EXPECT_EQ(caption, "New Password for groom");
    ASSERT_GT(details.g_UserID, 0);
    // Logging in with the name in capitals succeeds with the new password.
    EXPECT_EQ(CheckLogin(db, "GROOM", "hay-net").result, LoginResult::Succeeded);
    EXPECT_TRUE(ReadUser(db, details.g_UserID)->rights.breeder);
    // Accept now updates the same row.
    child<QCheckBox>(&details, "chkblnSetup")->setChecked(true);
    click(&details, "btnAccept");
    // Two rows, admin and groom, so Accept updated groom instead of inserting another row.
    EXPECT_EQ(countRows(db, "tUser"), 2);
    EXPECT_TRUE(ReadUser(db, details.g_UserID)->rights.setup);
}

TEST_F(UsersWindowsTest, FirstUsersRightsAreLockedButNameAndPasswordChange) {
    // The seeded admin is the only row at this point.
    const qint64 admin = scalar(db, "SELECT UserID FROM tUser").toLongLong();
    UserAccessDetails details(db);
    details.g_UserID = admin;
    details.InitForm();
    // Opening the first user shows this notice at once.
    EXPECT_EQ(prompts->lastText(),
              "This user's access rights cannot be modified.  Only user name and password can be "
              "changed.");
    for (const char* box : {"chkblnDebtors", "chkblnMonthEnd", "chkblnTrainer", "chkblnBreeder",
                            "chkblnCurrent", "chkblnHistory", "chkblnSetup"}) {
        EXPECT_FALSE(child<QCheckBox>(&details, box)->isEnabled()) << box;
        // All seven rights stay checked but cannot be changed.
        EXPECT_TRUE(child<QCheckBox>(&details, box)->isChecked()) << box;
    }
    // A name of only spaces counts as no name, and the dialog is not accepted.
    type(&details, "txtstrUserName", "   ");
    click(&details, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "User Name must be entered.");
    EXPECT_NE(details.result(), QDialog::Accepted);

    prompts->queueModal([](QDialog* d) {
        type(d, "txtNewPassword", "Gallop");
        type(d, "txtConfirmPassword", "Gallop");
        click(d, "btnAccept");
        return d->result();
    });
    type(&details, "txtstrUserName", "Head Lad");
    // The typed new name is not yet saved when Set Password runs.
    click(&details, "btnSetPassword");
    // A saved user's password is set without saving the name.
    EXPECT_EQ(ReadUser(db, admin)->userName, "admin");
    // Accept then saves the new name, while the rights stay the full set.
    click(&details, "btnAccept");
    EXPECT_EQ(details.result(), QDialog::Accepted);
    const UserRecord back = *ReadUser(db, admin);
    EXPECT_EQ(back.userName, "Head Lad");
    EXPECT_EQ(back.rights, UserRights::all());
    EXPECT_EQ(CheckLogin(db, "head lad", "Gallop").result, LoginResult::Succeeded);
    // The seeded password no longer works after the change.
    EXPECT_EQ(CheckLogin(db, "head lad", "qupel").result, LoginResult::WrongPassword);
}

TEST_F(UsersWindowsTest, PasswordDialogRefusals) {
    const qint64 admin = scalar(db, "SELECT UserID FROM tUser").toLongLong();
    // The stored hash is kept so each refusal can be shown to write nothing.
    const QString before = scalar(db, "SELECT strPassword FROM tUser").toString();
    PasswordNew dialog(db);
    dialog.g_UserID = admin;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "New Password");
    struct Case {
        const char* password;
        const char* confirmation;
        const char* message;
    };
    // "  ab  " is six characters but still refused, so the surrounding spaces do not count toward
    // the four. abcd against ABCD shows the confirmation is compared case-sensitively.
    const Case refusals[] = {
        {"abc", "abc", "A password must be a minimum of 4 letters long!"},
        {"  ab  ", "  ab  ", "A password must be a minimum of 4 letters long!"},
        {"abcd", "abc", "The password and confirmation do not match!"},
        {"abcd", "ABCD", "The password and confirmation do not match!"},
    };
    for (const Case& c : refusals) {
        type(&dialog, "txtNewPassword", c.password);
        type(&dialog, "txtConfirmPassword", c.confirmation);
        click(&dialog, "btnAccept");
        EXPECT_EQ(prompts->lastText(), c.message) << c.password << "/" << c.confirmation;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(scalar(db, "SELECT strPassword FROM tUser").toString(), before);
    }
    // The new password field holds at most 15 characters.
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtNewPassword")->maxLength(), 15);
    type(&dialog, "txtNewPassword", "abcd");
    type(&dialog, "txtConfirmPassword", "abcd");
    click(&dialog, "btnAccept");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(CheckLogin(db, "admin", "abcd").result, LoginResult::Succeeded);
}

TEST_F(UsersWindowsTest, StartUpSeedsTheHashedDefaultUserAndRunsTheLogin) {
    // The fixture's database is closed so that startup opens its own in the temporary folder.
    db.close();
    QTemporaryDir data;
    // The first two folders name subpaths of the temporary folder that are never created; the
    // third is the temporary folder itself.
    DatabaseLocationFolders none{data.filePath("nostore/"), data.filePath("noinstall/"),
                                 data.path() + "/"};
    {
        MainWindow main(db);
        prompts->queueAnswer(PromptAnswer::No);  // the import offer, where it is built
        queueLogin("Admin", "qupel");
        ASSERT_TRUE(RunStartup(main, db, data.path(), none));
        EXPECT_EQ(prompts->pendingModals(), size_t(0));
        const QString stored = scalar(db, "SELECT strPassword FROM tUser").toString();
        // Startup seeds the default user with a password in argon2id encoded form.
        EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    }
    // Cancel ends the program.
    MainWindow main(db);
    prompts->queueAnswer(PromptAnswer::No);
    prompts->queueModal([](QDialog* d) {
        click(d, "btnCancel");
        return d->result();
    });
    // Cancelling the login makes startup return false and leaves the database closed.
    EXPECT_FALSE(RunStartup(main, db, data.path(), none));
    EXPECT_FALSE(db.isOpen());
}

}  // namespace
}  // namespace kelvo::test
