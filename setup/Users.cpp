/*
 * Hashes, checks and stores user passwords with libsodium's crypto_pwhash, runs the login check,
 * and lists, reads, saves and deletes tUser rows. It also maps missing rights to hidden
 * main-window items. Each write that changes a user's row runs in a transaction and writes an
 * audit entry built by userText, which holds only the name and rights, never a password.
 * Stale-edit checks rest on the RecordStamp that each read attaches, which SaveUser and DeleteUser
 * check before writing. The hashing cost is read from one process-wide flag on every hash, so on a
 * writable database CheckLogin renews a cheap test-cost hash at the next successful login after
 * the flag is cleared.
 */
#include "setup/Users.h"

#include <sodium.h>

#include <QByteArray>
#include <stdexcept>

#include "common/Audit.h"
#include "db/Database.h"

namespace kelvo {

namespace {

// Read by opsLimit and memLimit on each call; only SetCheapPasswordHashingForTesting changes it.
bool g_cheapHashing = false;

void ensureSodium() {
    // sodium_init runs once per process, on the first call. Its result is kept, so after a failure
    // every later call throws again without retrying.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("The password library could not be started.");
    }
}

unsigned long long opsLimit() {
    return g_cheapHashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

size_t memLimit() {
    return g_cheapHashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

// The UTF-8 bytes of a secret, wiped when they go out of scope.
class SecretBytes {
  public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    // Zeroes the whole buffer before it is released, so the UTF-8 copy of the secret does not
    // linger in freed memory.
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    // Copying is deleted, so the bytes have one owner and get one wipe.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

  private:
    QByteArray m_bytes;
};

UserRecord readRecord(const Query& q) {
    UserRecord u;
    u.id = q.lng("UserID");
    u.userName = q.str("strUserName");
    u.rights.debtors = q.bln("blnDebtors");
    u.rights.monthEnd = q.bln("blnMonthEnd");
    u.rights.trainer = q.bln("blnTrainer");
    u.rights.breeder = q.bln("blnBreeder");
    u.rights.current = q.bln("blnCurrent");
    u.rights.history = q.bln("blnHistory");
    u.rights.setup = q.bln("blnSetup");
    u.orig = q.bln("blnOrig");
    // Only whether a password is set is kept; the stored value is not copied into the record.
    u.hasPassword = !q.str("strPassword").isEmpty();
    return u;
}

// One column list shared by CheckLogin, ListUsers and ReadUser, so readRecord always finds the
// columns it reads.
const QString kUserColumns = QStringLiteral(
    "UserID, strUserName, strPassword, blnDebtors, blnMonthEnd, blnTrainer, blnBreeder, "
    "blnCurrent, blnHistory, blnSetup, blnOrig");

}  // namespace

// --- Passwords -------------------------------------------------------------

QString HashPassword(const QString& password) {
    ensureSodium();
    const SecretBytes secret(password);
    // crypto_pwhash_STRBYTES leaves room for the terminating NUL. crypto_pwhash_str writes an
    // ASCII string, so fromLatin1 keeps it byte for byte.
    char out[crypto_pwhash_STRBYTES];
    // A nonzero result throws, so no unhashed or partial value is ever returned.
    if (crypto_pwhash_str(out, secret.data(), secret.size(), opsLimit(), memLimit()) != 0) {
        throw std::runtime_error("Not enough memory to protect the password.");
    }
    return QString::fromLatin1(out);
}

// The upper bound leaves room for the terminating NUL, and the prefix names the Argon2 family. A
// short clear-text value such as "abc" is therefore rejected before any hashing.
bool IsPasswordHash(const QString& stored) {
    // A hash is far longer than the 15 characters a clear-text password had.
    return stored.size() > 15 && stored.size() < int(crypto_pwhash_STRBYTES) &&
           stored.startsWith(QLatin1String("$argon2"));
}

bool VerifyPassword(const QString& storedHash, const QString& typed) {
    // Clear-text and empty values fail here, before the library sees them.
    if (!IsPasswordHash(storedHash)) {
        return false;
    }
    ensureSodium();
    const QByteArray stored = storedHash.toLatin1();
    const SecretBytes secret(typed);
    return crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size()) == 0;
}

QString AdminPasswordSetting() {
    const QString value = qEnvironmentVariable("KELVO_ADMIN_PASSWORD").trimmed();
    // Trimming comes first, so a setting of only spaces counts as unset.
    return value.isEmpty() ? QStringLiteral("qupel") : value;
}

QString DefaultUserStoredPassword() {
    return HashPassword(AdminPasswordSetting());
}

int HashClearTextPasswords(Database& db) {
    std::vector<std::pair<qint64, QString>> clear;
    {
        Query q(db, QStringLiteral("SELECT UserID, strPassword FROM tUser"));
        q.exec();
        while (q.next()) {
            const QString stored = q.str("strPassword");
            // Hashed values and empty passwords are skipped, so a second run changes nothing and
            // returns 0.
            if (!stored.isEmpty() && !IsPasswordHash(stored)) {
                clear.emplace_back(q.lng("UserID"), stored);
            }
        }
    }
    // Nothing to hash: no transaction is opened.
    if (clear.empty()) {
        return 0;
    }
    Transaction tx(db);
    for (const auto& [id, stored] : clear) {
        // The login compares the trimmed typed text, so that is what is kept.
        execSql(db, QStringLiteral("UPDATE tUser SET strPassword = ? WHERE UserID = ?"),
                {HashPassword(stored.trimmed()), id});
    }
    tx.commit();
    return int(clear.size());
}

void SetCheapPasswordHashingForTesting(bool cheap) {
    g_cheapHashing = cheap;
}

// --- Login -----------------------------------------------------------------

LoginOutcome CheckLogin(Database& db, const QString& typedName, const QString& typedPassword) {
    LoginOutcome outcome;
    // The untrimmed fields are tested, so a name of only spaces still goes on to the lookup, with
    // an empty trimmed name.
    if (typedName.isEmpty() || typedPassword.isEmpty()) {
        return outcome;
    }
    // When several rows match the trimmed name, the one with the lowest UserID wins.
    Query q(db,
            QStringLiteral("SELECT ") + kUserColumns +
                QStringLiteral(" FROM tUser WHERE strUserName = ? ORDER BY UserID LIMIT 1"),
            {typedName.trimmed()});
    q.exec();
    if (!q.next()) {
        outcome.result = LoginResult::NoSuchUser;
        return outcome;
    }
    const QString stored = q.str("strPassword");
    const QString typed = typedPassword.trimmed();
    // Checked before verification, so a user never given a password gets NoPassword rather than
    // WrongPassword.
    if (stored.isEmpty()) {
        outcome.result = LoginResult::NoPassword;
        return outcome;
    }
    if (!VerifyPassword(stored, typed)) {
        outcome.result = LoginResult::WrongPassword;
        return outcome;
    }
    outcome.result = LoginResult::Succeeded;
    // The user is filled only on success; every refusal returns an empty UserRecord.
    outcome.user = readRecord(q);
    // A hash made at a lower cost than today's is renewed while the password is at hand.
    ensureSodium();
    const QByteArray storedBytes = stored.toLatin1();
    // (Not on a yard opened read-only, which keeps the hash it has.)
    if (!db.isReadOnly() &&
        crypto_pwhash_str_needs_rehash(storedBytes.constData(), opsLimit(), memLimit()) != 0) {
        // The verified, trimmed text is hashed again at the current cost and stored under the
        // logged-in user's key.
        execSql(db, QStringLiteral("UPDATE tUser SET strPassword = ? WHERE UserID = ?"),
                {HashPassword(typed), outcome.user.id});
    }
    return outcome;
}

QStringList HiddenMainWindowItems(const UserRights& r) {
    QStringList hidden;
    // A separator shared by two menu groups is requested by both, so the lambda drops repeats:
    // with neither the debtors nor the month-end right, sepDebtorsMonthEnd is listed once.
    auto hide = [&hidden](const char* name) {
        const QString n = QString::fromLatin1(name);
        if (!hidden.contains(n)) {
            hidden << n;
        }
    };
    if (!r.debtors) {
        hide("mnuDebtorsAction");
        hide("sepDebtorsMonthEnd");
        hide("tbGeneralLedger");
        hide("mnuGeneralLedger");
    }
    if (!r.monthEnd) {
        hide("mnuMonthEnd");
        hide("sepDebtorsMonthEnd");
    }
    if (!r.trainer) {
        hide("mnuTrainerAction");
        hide("sepTrainerBreeder");
    }
    if (!r.breeder) {
        hide("mnuBreederAction");
        hide("sepTrainerBreeder");
    }
    // The whole Activities menu goes only when both of its rights are missing; with one of them,
    // only the other item is hidden.
    if (!r.trainer && !r.breeder) {
        hide("mnuActivitiesAction");
    }
    if (!r.current) {
        hide("mnuReportConsole");
        hide("mnuReportConsoleHorseSelection");
        hide("sepReports1");
        hide("sepReports2");
    }
    if (!r.history) {
        hide("mnuReportHistoryConsole");
        hide("sepReports2");
    }
    // Likewise, the whole Reports menu goes only when both the current and history rights are
    // missing.
    if (!r.current && !r.history) {
        hide("mnuReportsAction");
    }
    if (!r.setup) {
        hide("mnuSetupAction");
    }
    return hidden;
}

// --- Users -------------------------------------------------------------------

std::vector<UserRecord> ListUsers(Database& db) {
    std::vector<UserRecord> users;
    Query q(db, QStringLiteral("SELECT ") + kUserColumns +
                    QStringLiteral(" FROM tUser ORDER BY strUserName, UserID"));
    q.exec();
    while (q.next()) {
        UserRecord user = readRecord(q);
        std::vector<std::pair<QString, QVariant>> shown;
        // The stamp is built from the shown columns only, the name and the seven rights. A change
        // to the password alone therefore does not make a listed row stale for SaveUser or
        // DeleteUser.
        for (const QString& column : ShownUserColumns()) {
            shown.emplace_back(column, q.value(column));
        }
        user.loaded =
            RecordStamp(QStringLiteral("tUser"), QStringLiteral("UserID"), user.id, shown);
        users.push_back(user);
    }
    return users;
}

std::optional<UserRecord> ReadUser(Database& db, qint64 userId) {
    Query q(
        db,
        QStringLiteral("SELECT ") + kUserColumns + QStringLiteral(" FROM tUser WHERE UserID = ?"),
        {userId});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    UserRecord user = readRecord(q);
    // Unlike ListUsers, the stamp here comes from RecordStamp::Of over the row as read.
    user.loaded = RecordStamp::Of(q, QStringLiteral("tUser"), QStringLiteral("UserID"), userId);
    return user;
}

namespace {
// A user's name and rights as the audit trail keeps them.
QString userText(const QString& name, const UserRights& r) {
    QStringList rights;
    // Rights appear in this fixed order in the audit text; a user with none gives "Rights none".
    const std::pair<bool, const char*> named[] = {
        {r.debtors, "Debtors"}, {r.monthEnd, "Month End"}, {r.trainer, "Trainer"},
        {r.breeder, "Breeder"}, {r.current, "Current"},    {r.history, "History"},
        {r.setup, "Setup"}};
    for (const auto& [on, right] : named) {
        if (on) {
            rights << QLatin1String(right);
        }
    }
    return QStringLiteral("User %1; Rights %2")
        .arg(name, rights.isEmpty() ? QStringLiteral("none") : rights.join(QStringLiteral(", ")));
}

// The stored user of that key as userText writes it; empty when none.
QString storedUserText(Database& db, qint64 userId) {
    const std::optional<UserRecord> stored = ReadUser(db, userId);
    // Empty text when the user is gone, which the audit then records as an empty before or after.
    return stored ? userText(stored->userName, stored->rights) : QString();
}

void auditUser(Database& db, qint64 userId, const QString& before, const QString& after,
               const QString& description = {}) {
    AuditEntry e;
    e.kind = QLatin1String(audit::kUser);
    e.table = QStringLiteral("tUser");
    e.record = userId;
    e.before = before;
    e.after = after;
    e.description = description;
    WriteAudit(db, e);
}
}  // namespace

void SaveUser(Database& db, UserRecord& user) {
    const QString name = user.userName.trimmed();
    const UserRights& r = user.rights;
    // Zero or a negative id means a new row. The password starts empty and blnOrig is 0, so a new
    // user is never the first user and cannot log in until SetUserPassword runs.
    if (user.id <= 0) {
        Transaction tx(db);
        user.id = insertRow(db, QStringLiteral("tUser"),
                            {{"strUserName", name},
                             {"strPassword", QString()},
                             {"blnDebtors", yesNo(r.debtors)},
                             {"blnMonthEnd", yesNo(r.monthEnd)},
                             {"blnTrainer", yesNo(r.trainer)},
                             {"blnBreeder", yesNo(r.breeder)},
                             {"blnCurrent", yesNo(r.current)},
                             {"blnHistory", yesNo(r.history)},
                             {"blnSetup", yesNo(r.setup)},
                             {"blnOrig", 0}});
        // Audited with an empty before text; the after text uses the trimmed name.
        auditUser(db, user.id, {}, userText(name, r));
        tx.commit();
        // The trimmed name is copied back only after commit, so a failed save leaves the caller's
        // record as it was.
        user.userName = name;
        return;
    }
    Transaction tx(db);
    // Runs before anything is read or written, so a stale edit throws while the transaction still
    // holds no changes.
    EnsureUnchanged(db, user.loaded, ShownUserColumns());
    const QString before = storedUserText(db, user.id);
    const QVariant orig =
        scalar(db, QStringLiteral("SELECT blnOrig FROM tUser WHERE UserID = ?"), {user.id});
    // An invalid value means no row with this key.
    if (!orig.isValid()) {
        throw DbError(QStringLiteral("The user no longer exists."));
    }
    // The first user keeps its stored rights; only its name is written, whatever user.rights
    // holds.
    if (orig.toInt() != 0) {
        execSql(db, QStringLiteral("UPDATE tUser SET strUserName = ? WHERE UserID = ?"),
                {name, user.id});
    } else {
        execSql(db,
                QStringLiteral("UPDATE tUser SET strUserName = ?, blnDebtors = ?, blnMonthEnd = ?, "
                               "blnTrainer = ?, blnBreeder = ?, blnCurrent = ?, blnHistory = ?, "
                               "blnSetup = ? WHERE UserID = ?"),
                {name, yesNo(r.debtors), yesNo(r.monthEnd), yesNo(r.trainer), yesNo(r.breeder),
                 yesNo(r.current), yesNo(r.history), yesNo(r.setup), user.id});
    }
    // Read back from the database, so the audit shows what was stored, for the first user its
    // unchanged rights. A save that changes nothing writes no entry.
    const QString after = storedUserText(db, user.id);
    if (after != before) {
        auditUser(db, user.id, before, after);
    }
    tx.commit();
    user.userName = name;
}

// The comparison is made here, trimmed and ignoring case, over every other row rather than in SQL.
// The stored spelling is returned, so a wanted "ann" matches " ANN ", and " ANN " comes back as
// stored.
QString UserNameTakenBy(Database& db, const QString& name, qint64 userId) {
    const QString wanted = name.trimmed();
    Query q(db, QStringLiteral("SELECT strUserName FROM tUser WHERE UserID <> ?"), {userId});
    q.exec();
    while (q.next()) {
        const QString other = q.str(0);
        if (other.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            return other;
        }
    }
    return {};
}

const QStringList& ShownUserColumns() {
    static const QStringList columns = {QStringLiteral("strUserName"), QStringLiteral("blnDebtors"),
                                        QStringLiteral("blnMonthEnd"), QStringLiteral("blnTrainer"),
                                        QStringLiteral("blnBreeder"),  QStringLiteral("blnCurrent"),
                                        QStringLiteral("blnHistory"),  QStringLiteral("blnSetup")};
    return columns;
}

void DeleteUser(Database& db, qint64 userId, const RecordStamp& listed) {
    Transaction tx(db);
    // The lock and the check against the listed stamp come before the before text is read, so the
    // audit records the row that is actually deleted.
    LockRowForDelete(db, QStringLiteral("tUser"), QStringLiteral("UserID"), userId, listed);
    const QString before = storedUserText(db, userId);
    execSql(db, QStringLiteral("DELETE FROM tUser WHERE UserID = ?"), {userId});
    auditUser(db, userId, before, {}, QStringLiteral("User deleted"));
    tx.commit();
}

void SetUserPassword(Database& db, qint64 userId, const QString& password) {
    // The login compares the trimmed typed text, so the trimmed text is what is kept.
    Transaction tx(db);
    // execSql gives the number of rows changed. Zero means no row with that key, and throwing
    // before commit leaves the transaction uncommitted.
    const int rows =
        execSql(db, QStringLiteral("UPDATE tUser SET strPassword = ? WHERE UserID = ?"),
                {HashPassword(password.trimmed()), userId});
    if (rows == 0) {
        throw RecordChangedError(RecordState::Deleted);
    }
    // Never the password itself, nor its hash.
    const QString who = storedUserText(db, userId);
    // Before and after are the same name-and-rights text; only the description says that the
    // password changed.
    auditUser(db, userId, who, who, QStringLiteral("Password changed"));
    tx.commit();
}

// --- New password ------------------------------------------------------------

NewPasswordCheck CheckNewPassword(const QString& password, const QString& confirmation) {
    // Length is checked on the trimmed text but equality on the raw text: "abcd" against "abcd "
    // gives Mismatch, though the trimmed texts are equal.
    if (password.trimmed().size() < 4) {
        return NewPasswordCheck::TooShort;
    }
    if (confirmation.trimmed().size() < 4 || confirmation != password) {
        return NewPasswordCheck::Mismatch;
    }
    return NewPasswordCheck::Ok;
}

}  // namespace kelvo
