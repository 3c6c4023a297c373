#pragma once
// Users, their seven rights and their passwords; the login check and the
// main-window items a user's missing rights hide.
//
// Passwords are never stored as typed: tUser.strPassword holds a salted,
// deliberately slow hash (Argon2id, libsodium's crypto_pwhash_str), or stays
// empty for a user whose password was never set. Such a user cannot log in.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

struct UserRights {
    bool debtors = false;
    bool monthEnd = false;
    bool trainer = false;
    bool breeder = false;
    bool current = false;
    bool history = false;
    bool setup = false;

    static UserRights all() { return {true, true, true, true, true, true, true}; }
    bool operator==(const UserRights&) const = default;
};

struct UserRecord {
    qint64 id = 0;  // tUser.UserID; 0 for a user not yet saved
    QString userName;
    UserRights rights;
    bool orig = false;         // the first user start-up made; its rights are fixed
    bool hasPassword = false;  // whether a password was ever set
    RecordStamp loaded;        // the row as ReadUser read it (unset: no check)
};

// --- Passwords -------------------------------------------------------------

// The salted hash stored for a password. Throws std::runtime_error when the
// hash cannot be made (out of memory).
QString HashPassword(const QString& password);
// Whether typed matches a stored hash. An empty or malformed stored value
// (a clear-text password included) never matches.
bool VerifyPassword(const QString& storedHash, const QString& typed);
// Whether a stored value is a hash this program made (rather than clear text).
bool IsPasswordHash(const QString& stored);

// The default user's password: the environment setting KELVO_ADMIN_PASSWORD,
// trimmed, or "qupel" when it is unset or blank.
QString AdminPasswordSetting();
// What start-up stores as the default user's password: the hash of the setting.
QString DefaultUserStoredPassword();

// Replaces every clear-text password in tUser with its hash (files written
// before passwords were hashed). Empty passwords stay empty. Returns how many
// rows were changed.
int HashClearTextPasswords(Database& db);

// Tests make hashing cheap; the program always uses the interactive cost.
void SetCheapPasswordHashingForTesting(bool cheap);

// --- Login -----------------------------------------------------------------

enum class LoginResult {
    Incomplete,     // the name or the password field is empty: nothing happens
    NoSuchUser,     // "Invalid User!"
    WrongPassword,  // "Invalid Password, try again!"
    NoPassword,     // the user has no password yet (a user of an older file)
    Succeeded,
};

struct LoginOutcome {
    LoginResult result = LoginResult::Incomplete;
    UserRecord user;  // filled when the login succeeded
};

// The user name is trimmed and compared without regard to case (the first
// user of that name counts); the trimmed password must match exactly.
LoginOutcome CheckLogin(Database& db, const QString& typedName, const QString& typedPassword);

inline QString InvalidUserText() {
    return QStringLiteral("Invalid User!");
}
inline QString NoPasswordText(const QString& name) {
    return QStringLiteral("The user ") + name +
           QStringLiteral(
               " has no password and cannot log in. A user with the Setup right must set one "
               "under Setup > Users > Set Password.");
}
inline QString InvalidPasswordText() {
    return QStringLiteral("Invalid Password, try again!");
}
inline QString LoginTitle() {
    return QStringLiteral("Login");
}

// Object names of the main window's actions (menu actions of whole menus,
// items, separators and toolbar buttons) that a user with these rights must
// not see. Each name appears once.
QStringList HiddenMainWindowItems(const UserRights& rights);

// --- Users -------------------------------------------------------------------

// Every user, by name.
// Every user by name; loaded holds the name and rights as listed.
std::vector<UserRecord> ListUsers(Database& db);
// One user; no value when there is none with this key.
std::optional<UserRecord> ReadUser(Database& db, qint64 userId);
// Adds the user (id 0; the new key is written back into user.id) or writes the
// name and rights of an existing one. The first user's rights are never
// changed, only its name. The password and the first-user mark are not
// written here. The name is stored trimmed. Throws RecordChangedError,
// storing nothing, when the stored name or rights are no longer what
// user.loaded holds or the user is gone (DbError when gone and never read).
void SaveUser(Database& db, UserRecord& user);
// With the user as listed (a set stamp: ListUsers'), one whose name or
// rights another computer changed since, or who was deleted, throws
// RecordChangedError and nothing is deleted.
void DeleteUser(Database& db, qint64 userId, const RecordStamp& listed = {});
// The columns the user windows show and check: the name and the rights.
const QStringList& ShownUserColumns();
// The name of another user (not userId) that equals name, trimmed, when
// capitals and small letters are not told apart; empty text when none does.
QString UserNameTakenBy(Database& db, const QString& name, qint64 userId);
// Stores the hash of the new password. Throws RecordChangedError (deleted),
// storing nothing, when the user was deleted (on another computer).
void SetUserPassword(Database& db, qint64 userId, const QString& password);

inline QString UserNameRequiredText() {
    return QStringLiteral("User Name must be entered.");
}
inline QString UserNameTakenText(const QString& existing) {
    return QStringLiteral("There is already a user named ") + existing +
           QStringLiteral(". User names must differ in more than capital letters.");
}
inline QString OrigUserRightsLockedText() {
    return QStringLiteral(
        "This user's access rights cannot be modified.  Only user name and password can be "
        "changed.");
}
inline QString SelectUserFirstText() {
    return QStringLiteral("First select a User!");
}
inline QString DeleteUserQuestion() {
    return QStringLiteral("Are you sure you want to delete a User?");
}
// A user is saved only with a password: one without could never log in.
inline QString PasswordRequiredText() {
    return QStringLiteral(
        "Password must be set before the user is saved: click Set Password. Nothing was saved.");
}
inline QString UserNotKeptWithoutPasswordText(const QString& name) {
    return name + QStringLiteral(" was not saved: a user is saved only with a password.");
}
inline QString SaveUserFirstQuestion(const QString& name) {
    return name + QStringLiteral(" must be saved first.  Save and set password now?");
}
inline QString NewPasswordCaption(const QString& name) {
    return QStringLiteral("New Password for ") + name;
}

// --- New password ------------------------------------------------------------

enum class NewPasswordCheck { Ok, TooShort, Mismatch };
// The two refusals of the new-password dialog, in order: the trimmed new
// password shorter than 4 characters; the trimmed confirmation shorter than 4
// or the two fields not exactly equal.
NewPasswordCheck CheckNewPassword(const QString& password, const QString& confirmation);
inline QString PasswordTooShortText() {
    return QStringLiteral("A password must be a minimum of 4 letters long!");
}
inline QString PasswordMismatchText() {
    return QStringLiteral("The password and confirmation do not match!");
}

}  // namespace kelvo
