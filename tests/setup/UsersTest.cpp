/*
 * Tests user accounts: salted argon2id password hashing and checking, login, saving and deleting
 * users, the rules for a new password, the main window items hidden for a set of rights, and the
 * upgrade of an old file whose passwords are clear text. The fixture turns cheap hashing on for
 * each test and off again in TearDown, so seeded hashes use low-cost parameters unless a test
 * switches them off. EnvScope sets or clears KELVO_ADMIN_PASSWORD for one block and restores its
 * earlier state afterwards, keeping the admin password tests from reaching other tests.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "setup/Users.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class UsersTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // Hashes made during the test carry the low-cost parameters, which the renewal test finds
        // as m=8,t=1 in the stored string.
        SetCheapPasswordHashingForTesting(true);
    }
    void TearDown() override {
        // Cheap hashing is switched off before the base TearDown so no later test inherits it.
        SetCheapPasswordHashingForTesting(false);
        DbTest::TearDown();
    }
    void seedUsers() { SeedDefaultRecords(db, DefaultUserStoredPassword); }
    QString storedPassword(qint64 id) {
        return scalar(db, QStringLiteral("SELECT strPassword FROM tUser WHERE UserID = ?"), {id})
            .toString();
    }
    // Returns the UserID of the first row the query yields; the tests call it only while the
    // seeded user is the sole row.
    qint64 adminId() { return scalar(db, QStringLiteral("SELECT UserID FROM tUser")).toLongLong(); }
};

// Sets or clears an environment variable for one scope.
class EnvScope {
  public:
    // Records whether the variable was set and its old value before changing it; a null value
    // unsets it.
    EnvScope(const char* name, const char* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        if (value) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    // m_had tells a variable that was unset from one set to an empty value, so each is restored to
    // its own state.
    ~EnvScope() {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

  private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST_F(UsersTest, StoredPasswordIsASaltedHashNotThePassword) {
    seedUsers();
    // The stored form is an argon2id string that does not contain the password; checking it is
    // exact, so a change of case or a missing letter fails.
    const QString stored = storedPassword(adminId());
    EXPECT_NE(stored, "qupel");
    EXPECT_FALSE(stored.contains("qupel"));
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_TRUE(VerifyPassword(stored, "qupel"));
    EXPECT_FALSE(VerifyPassword(stored, "QUPEL"));
    EXPECT_FALSE(VerifyPassword(stored, "qupe"));
    // The same password hashes differently each time (salt).
    EXPECT_NE(HashPassword("qupel"), HashPassword("qupel"));
    // Clear text, empty and junk are never taken for a hash.
    EXPECT_FALSE(VerifyPassword("qupel", "qupel"));
    EXPECT_FALSE(VerifyPassword("", ""));
    // A string with the argon2id prefix but a malformed remainder must fail, just as clear text
    // and empty input do.
    EXPECT_FALSE(VerifyPassword("$argon2id$v=19$garbage-garbage", "qupel"));
}

TEST_F(UsersTest, ProgramHashesAtInteractiveCostAndRenewsCheaperHashesAtLogin) {
    seedUsers();  // cheap hash
    // In the argon2 string, m is the memory cost and t the number of passes; the seeded hash has
    // the cheap values.
    EXPECT_TRUE(storedPassword(adminId()).contains("m=8,t=1"));
    SetCheapPasswordHashingForTesting(false);
    EXPECT_EQ(CheckLogin(db, "admin", "qupel").result, LoginResult::Succeeded);
    const QString renewed = storedPassword(adminId());
    // With cheap hashing off, a successful login replaces the stored hash with one of the full
    // cost, which still verifies.
    EXPECT_TRUE(renewed.contains("m=65536,t=2")) << renewed.toStdString();
    EXPECT_TRUE(VerifyPassword(renewed, "qupel"));
}

TEST_F(UsersTest, AdminPasswordComesFromTheSettingWithTheUsualDefault) {
    {
        EnvScope env("KELVO_ADMIN_PASSWORD", nullptr);
        // An unset or whitespace-only variable falls back to the default; any other value is
        // trimmed.
        EXPECT_EQ(AdminPasswordSetting(), "qupel");
    }
    {
        EnvScope env("KELVO_ADMIN_PASSWORD", "   ");
        EXPECT_EQ(AdminPasswordSetting(), "qupel");
    }
    EnvScope env("KELVO_ADMIN_PASSWORD", " Str0ng-Yard ");
    EXPECT_EQ(AdminPasswordSetting(), "Str0ng-Yard");
    seedUsers();
    // The seeded admin takes the password from the setting, so the default no longer logs in.
    EXPECT_EQ(CheckLogin(db, "admin", "qupel").result, LoginResult::WrongPassword);
    EXPECT_EQ(CheckLogin(db, "admin", "Str0ng-Yard").result, LoginResult::Succeeded);
}

TEST_F(UsersTest, LoginComparesNameWithoutCaseAndTrimmedPasswordExactly) {
    EnvScope env("KELVO_ADMIN_PASSWORD", nullptr);
    seedUsers();
    struct Case {
        const char* name;
        const char* password;
        LoginResult expected;
    };
    // Names are trimmed and compared without case, and passwords are trimmed and then compared
    // exactly. Emptiness is checked before trimming: "" gives Incomplete, while "   " as a name
    // gives NoSuchUser and as a password gives WrongPassword.
    const Case cases[] = {
        {"ADMIN", "qupel", LoginResult::Succeeded},
        {"  Admin ", " qupel  ", LoginResult::Succeeded},
        {"admin", "Qupel", LoginResult::WrongPassword},
        {"admin", "qupel1", LoginResult::WrongPassword},
        {"admin", "   ", LoginResult::WrongPassword},
        {"nobody", "qupel", LoginResult::NoSuchUser},
        {"   ", "qupel", LoginResult::NoSuchUser},
        {"", "qupel", LoginResult::Incomplete},
        {"admin", "", LoginResult::Incomplete},
    };
    for (const Case& c : cases) {
        const LoginOutcome out = CheckLogin(db, c.name, c.password);
        EXPECT_EQ(out.result, c.expected) << c.name << " / " << c.password;
        if (out.result == LoginResult::Succeeded) {
            EXPECT_EQ(out.user.userName, "admin");
            // The seeded admin is the first user, with orig set and all rights.
            EXPECT_TRUE(out.user.orig);
            EXPECT_EQ(out.user.rights, UserRights::all());
        }
    }
}

TEST_F(UsersTest, NewUserCannotLogInUntilAPasswordIsSet) {
    UserRecord u;
    u.userName = "  O'Neil \"Jr\"  ";
    u.rights.trainer = true;
    SaveUser(db, u);
    // SaveUser writes the new id back into u and trims the name.
    ASSERT_GT(u.id, 0);
    EXPECT_EQ(u.userName, "O'Neil \"Jr\"");
    EXPECT_EQ(storedPassword(u.id), "");
    for (const char* typed : {"x", "    ", "anything"}) {
        // Told so, rather than that the password is wrong.
        EXPECT_EQ(CheckLogin(db, "o'neil \"jr\"", typed).result, LoginResult::NoPassword)
            << typed;
    }
    // The password is trimmed before hashing, so "s3cret" logs in.
    SetUserPassword(db, u.id, " s3cret ");
    EXPECT_NE(storedPassword(u.id), " s3cret ");
    const LoginOutcome out = CheckLogin(db, "O'NEIL \"JR\"", "s3cret");
    ASSERT_EQ(out.result, LoginResult::Succeeded);
    EXPECT_EQ(out.user.id, u.id);
    EXPECT_TRUE(out.user.rights.trainer);
    EXPECT_FALSE(out.user.rights.debtors);
    EXPECT_FALSE(out.user.orig);
    EXPECT_TRUE(ReadUser(db, u.id)->hasPassword);
}

TEST_F(UsersTest, FirstUsersRightsStayWhileItsNameChanges) {
    seedUsers();
    // Rights of the orig user are kept as all rights whatever the record says, while its name
    // still changes.
    UserRecord admin = *ReadUser(db, adminId());
    admin.userName = "Boss";
    admin.rights = UserRights{};
    SaveUser(db, admin);
    const UserRecord back = *ReadUser(db, admin.id);
    EXPECT_EQ(back.userName, "Boss");
    EXPECT_EQ(back.rights, UserRights::all());
    EXPECT_TRUE(back.orig);

    // Any other user's rights change.
    UserRecord clerk;
    clerk.userName = "clerk";
    clerk.rights = UserRights::all();
    SaveUser(db, clerk);
    clerk.rights = UserRights{};
    clerk.rights.history = true;
    SaveUser(db, clerk);
    EXPECT_EQ(ReadUser(db, clerk.id)->rights, clerk.rights);
    EXPECT_FALSE(ReadUser(db, clerk.id)->orig);
}

TEST_F(UsersTest, ListDeleteAndMissingUsers) {
    seedUsers();
    for (const char* name : {"zoe", "Bob", "carl"}) {
        UserRecord u;
        u.userName = name;
        SaveUser(db, u);
    }
    QStringList names;
    for (const UserRecord& u : ListUsers(db)) {
        names << u.userName;
    }
    // ListUsers orders names without regard to case: admin, Bob, carl, zoe.
    EXPECT_EQ(names, QStringList({"admin", "Bob", "carl", "zoe"}));

    // Every user can go, the first one included; the next start seeds it again.
    for (const UserRecord& u : ListUsers(db)) {
        DeleteUser(db, u.id);
    }
    EXPECT_EQ(countRows(db, "tUser"), 0);
    EXPECT_FALSE(ReadUser(db, 1).has_value());
    UserRecord gone;
    gone.id = 1;
    gone.userName = "ghost";
    // Once every row is deleted, saving id 1 throws DbError and setting its password throws
    // RecordChangedError; neither creates a row.
    EXPECT_THROW(SaveUser(db, gone), DbError);
    EXPECT_THROW(SetUserPassword(db, 1, "abcd"), RecordChangedError);
    EXPECT_EQ(countRows(db, "tUser"), 0);
    // Seeding again restores the default user, so login works after the table was emptied.
    seedUsers();
    EXPECT_EQ(CheckLogin(db, "admin", "qupel").result, LoginResult::Succeeded);
}

TEST_F(UsersTest, NewPasswordRefusals) {
    struct Case {
        const char* password;
        const char* confirmation;
        NewPasswordCheck expected;
    };
    // Length is counted after trimming, so " abc  " is too short and "abcd" is the shortest
    // accepted. The two entries are compared without trimming or case folding, so "abcd " and
    // "abcD" do not match "abcd".
    const Case cases[] = {
        {"abc", "abc", NewPasswordCheck::TooShort},
        {" abc  ", " abc  ", NewPasswordCheck::TooShort},
        {"", "", NewPasswordCheck::TooShort},
        {"abcd", "abc", NewPasswordCheck::Mismatch},
        {"abcd", "abcD", NewPasswordCheck::Mismatch},
        {"abcd", "abcd ", NewPasswordCheck::Mismatch},
        {"abcd", "abcd", NewPasswordCheck::Ok},
        {"Pass word", "Pass word", NewPasswordCheck::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckNewPassword(c.password, c.confirmation), c.expected)
            << c.password << " / " << c.confirmation;
    }
}

TEST_F(UsersTest, HiddenItemsFollowTheRightsTable) {
    // All rights hide nothing; trainer-only rights hide the listed items, and both lists are
    // sorted so their order does not matter.
    EXPECT_TRUE(HiddenMainWindowItems(UserRights::all()).isEmpty());
    UserRights trainerOnly;
    trainerOnly.trainer = true;
    QStringList hidden = HiddenMainWindowItems(trainerOnly);
    hidden.sort();
    QStringList expected = {
        "mnuDebtorsAction",  "sepDebtorsMonthEnd", "tbGeneralLedger",
        "mnuGeneralLedger",  "mnuMonthEnd",        "mnuBreederAction",
        "sepTrainerBreeder", "mnuReportConsole",   "mnuReportConsoleHorseSelection",
        "sepReports1",       "sepReports2",        "mnuReportHistoryConsole",
        "mnuReportsAction",  "mnuSetupAction"};
    expected.sort();
    EXPECT_EQ(hidden, expected);
}

// A data file written before passwords were hashed: version 1 of the schema
// with the default user's password in clear text.
TEST_F(UsersTest, OlderFileKeepsItsUsersAndGetsItsClearPasswordsHashed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("KelvoData.mdb");
    {
        // A version-1 file is built by hand: schema.sql from the resources runs one statement at a
        // time inside a transaction, skipping comment lines and ending a statement at each line
        // that ends with ';'.
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "old-file");
        old.setDatabaseName(path);
        ASSERT_TRUE(old.open());
        QFile f(":/db/schema.sql");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(old.transaction());
        QString statement;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            if (line.trimmed().startsWith("--")) {
                continue;
            }
            statement += line + '\n';
            if (line.trimmed().endsWith(';')) {
                QSqlQuery q(old);
                ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
                statement.clear();
            }
        }
        QSqlQuery q(old);
        // Three users: the admin with the default password in clear text, clerk with surrounding
        // spaces, and new with no password.
        ASSERT_TRUE(
            q.exec("INSERT INTO tUser (strUserName, strPassword, blnDebtors, blnOrig) "
                   "VALUES ('admin', 'qupel', 1, 1), ('clerk', ' Hay4 ', 0, 0), "
                   "('new', '', 0, 0)"));
        ASSERT_TRUE(old.commit());
        // user_version is set to 1 after the commit, marking the file as version 1 for the open
        // below.
        ASSERT_TRUE(q.exec("PRAGMA user_version = 1"));
        old.close();
    }
    QSqlDatabase::removeDatabase("old-file");

    Database older;
    QString error;
    // Opening the file upgrades it to the current schema version and keeps all three users.
    ASSERT_TRUE(older.openFile(path, &error)) << error.toStdString();
    EXPECT_EQ(scalar(older, "PRAGMA user_version").toInt(), Database::schemaVersion());
    EXPECT_EQ(countRows(older, "tUser"), 3);
    // Passwords are now compared exactly by the column itself.
    EXPECT_EQ(countRows(older, "tUser", "strPassword = 'QUPEL'"), 0);
    // User names still match without case, and the orig and debtors flags survive the upgrade.
    EXPECT_EQ(countRows(older, "tUser", "strUserName = 'ADMIN' AND blnOrig = 1 AND blnDebtors = 1"),
              1);

    // The two non-empty clear passwords are hashed and counted; the empty one stays empty, and a
    // second run finds nothing left to hash, returning 0.
    EXPECT_EQ(HashClearTextPasswords(older), 2);
    EXPECT_EQ(countRows(older, "tUser", "strPassword LIKE '$argon2id$%'"), 2);
    EXPECT_EQ(countRows(older, "tUser", "strPassword = ''"), 1);
    EXPECT_EQ(HashClearTextPasswords(older), 0);
    EXPECT_EQ(CheckLogin(older, "Admin", "qupel").result, LoginResult::Succeeded);
    // clerk's stored ' Hay4 ' logs in as "Hay4", as a typed password is trimmed.
    EXPECT_EQ(CheckLogin(older, "clerk", "Hay4").result, LoginResult::Succeeded);
    EXPECT_EQ(CheckLogin(older, "new", "x").result, LoginResult::NoPassword);

    // A new user after the rebuild gets a fresh key.
    UserRecord u;
    u.userName = "later";
    SaveUser(older, u);
    // The new user gets id 4, after the three existing rows.
    EXPECT_EQ(u.id, 4);
    older.close();
}

}  // namespace
}  // namespace kelvo::test
