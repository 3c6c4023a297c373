// The mail settings (checked, stored without a password, defaults from
// Company Details) and the password kept in the keyring or, without one, in
// this session's memory.

#include "MailTestSupport.h"
#include "db/Database.h"
#include "mail/MailPassword.h"
#include "mail/MailSettings.h"

namespace kelvo::test {
namespace {

using Settings = MailTest;

// Every case below starts from these settings and spoils exactly one field, so the refusal must
// name that field.
MailSettings good() {
    MailSettings s;
    s.server = QStringLiteral("mail.example.com");
    s.port = 587;
    s.user = QStringLiteral("office");
    s.fromName = QStringLiteral("Highveld Racing Stables");
    s.fromAddress = QStringLiteral("accounts@highveld.example");
    return s;
}

TEST_F(Settings, DefaultsComeFromCompanyDetails) {
    // Nothing has been saved, so the sender fields come from Company Details, Reply-To falls back
    // to the sender address, and security defaults to STARTTLS.
    const MailSettings s = LoadMailSettings(db);
    EXPECT_EQ(s.fromName, QStringLiteral("Highveld Racing Stables"));
    EXPECT_EQ(s.fromAddress, QStringLiteral("accounts@highveld.example"));
    EXPECT_EQ(s.replyTo, QStringLiteral("accounts@highveld.example"));
    EXPECT_EQ(s.security, SmtpSecurity::StartTls);
}

TEST_F(Settings, BadSettingsAreRefusedNamingTheFieldAndNothingIsStored) {
    struct Case {
        // change spoils one field of a copy of good(), and message is the exact text the MailError
        // must carry.
        std::function<void(MailSettings&)> change;
        QString message;
    };
    // A line break in the sender name or Reply-To would start another header line, so those values
    // are refused alongside the address, port, host and security checks.
    const std::vector<Case> cases = {
        {[](MailSettings& s) { s.fromName = QStringLiteral("Yard\r\nBcc: all@x.example"); },
         QStringLiteral("Sender Name must be on one line.")},
        {[](MailSettings& s) { s.replyTo = QStringLiteral("a@b.example\nX: y"); },
         QStringLiteral("Reply-To must be on one line.")},
        {[](MailSettings& s) { s.fromAddress = QStringLiteral("accounts at highveld"); },
         QStringLiteral("Sender Address must be an e-mail address such as office@example.com.")},
        {[](MailSettings& s) { s.copyTo = QStringLiteral("copies@"); },
         QStringLiteral("Copy To must be an e-mail address such as office@example.com, or "
                        "empty.")},
        {[](MailSettings& s) { s.port = 0; },
         QStringLiteral("Port must be a whole number from 1 to 65535.")},
        {[](MailSettings& s) { s.server = QStringLiteral("mail example"); },
         QStringLiteral("Server must be a host name such as mail.example.com.")},
        {[](MailSettings& s) { s.security = SmtpSecurity::None; },
         QStringLiteral("Security must be STARTTLS or TLS: a server on another computer is "
                        "never spoken to without it.")},
    };
    // Each case starts again from good(). SaveMailSettings must throw MailError with the case's
    // text; reaching ADD_FAILURE means the bad settings were accepted.
    for (const Case& c : cases) {
        MailSettings s = good();
        c.change(s);
        try {
            SaveMailSettings(db, s);
            ADD_FAILURE() << "stored: " << c.message.toStdString();
        } catch (const MailError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // After every refusal the table is still empty, so nothing is stored, not even in part.
        EXPECT_EQ(countRows(db, QStringLiteral("tMailSettings")), 0);
    }
    // Plain is allowed to this computer only.
    MailSettings local = good();
    // The None that is refused for a remote host passes for the loopback address, where an empty
    // MailSettingsProblem means no problem.
    local.server = QStringLiteral("127.0.0.1");
    local.security = SmtpSecurity::None;
    EXPECT_EQ(MailSettingsProblem(local), QString());
}

TEST_F(Settings, StoredSettingsReadBackAndHoldNoPassword) {
    MailSettings s = good();
    s.security = SmtpSecurity::Tls;
    s.port = 465;
    s.copyTo = QStringLiteral("copies@highveld.example");
    SaveMailSettings(db, s);
    // Saving twice leaves one row, so a save replaces the stored settings instead of adding to
    // them.
    SaveMailSettings(db, s);
    EXPECT_EQ(countRows(db, QStringLiteral("tMailSettings")), 1);
    const MailSettings back = LoadMailSettings(db);
    EXPECT_EQ(back.server, s.server);
    EXPECT_EQ(back.port, 465);
    EXPECT_EQ(back.security, SmtpSecurity::Tls);
    EXPECT_EQ(back.copyTo, s.copyTo);
    // TLS on connect gives the smtps scheme, with the port written out.
    EXPECT_EQ(SmtpUrl(back), QStringLiteral("smtps://mail.example.com:465"));
}

class FakeKeyring : public Keyring {
  public:
    // With runs set to false, the keyring behaves like a computer without one: read finds nothing,
    // write keeps nothing and returns false, and available is false.
    explicit FakeKeyring(bool runs) : m_runs(runs) {}
    std::optional<QString> read(const QString& key) override {
        ++reads;
        if (!m_runs || !stored.contains(key)) {
            return std::nullopt;
        }
        return stored.value(key);
    }
    bool write(const QString& key, const QString& password) override {
        if (m_runs) {
            stored.insert(key, password);
        }
        return m_runs;
    }
    bool available() override { return m_runs; }
    QHash<QString, QString> stored;
    int reads = 0;

  private:
    bool m_runs;
};

// Each test uses its own user name and forgets its password at the end, so a password held in
// session memory by one test cannot answer for the other.
TEST(MailPassword, WithoutAKeyringItIsAskedOnceAndKeptInMemoryOnly) {
    MailSettings s = good();
    s.user = QStringLiteral("nokeyring");
    FakeKeyring none(false);
    int asked = 0;
    auto ask = [&]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("typed");
    };
    EXPECT_EQ(SessionMailPassword(s, none, ask), QStringLiteral("typed"));
    // The second call is answered from memory, so ask ran only once, and the keyring, which has
    // nowhere to store it, holds nothing.
    EXPECT_EQ(SessionMailPassword(s, none, ask), QStringLiteral("typed"));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(none.stored.isEmpty());
    // Refused by the server: forgotten, so asked again.
    ForgetSessionMailPassword(s);
    EXPECT_EQ(SessionMailPassword(s, none, ask), QStringLiteral("typed"));
    EXPECT_EQ(asked, 2);
    ForgetSessionMailPassword(s);
}

TEST(MailPassword, WithAKeyringItIsStoredThereAndReadBack) {
    MailSettings s = good();
    s.user = QStringLiteral("withkeyring");
    FakeKeyring ring(true);
    int asked = 0;
    auto ask = [&]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("typed");
    };
    EXPECT_EQ(SessionMailPassword(s, ring, ask), QStringLiteral("typed"));
    // With a working keyring, the typed password is written under MailPasswordKey of these
    // settings.
    EXPECT_EQ(ring.stored.value(MailPasswordKey(s)), QStringLiteral("typed"));
    ForgetSessionMailPassword(s);  // a new session
    // After the session copy is forgotten, the password is read back from the keyring, so ask is
    // not called again.
    EXPECT_EQ(SessionMailPassword(s, ring, ask), QStringLiteral("typed"));
    EXPECT_EQ(asked, 1);
    // No user name: no password needed, nothing asked.
    MailSettings anonymous = good();
    anonymous.user.clear();
    // No user name means no login, so an empty password comes back without asking.
    EXPECT_EQ(SessionMailPassword(anonymous, ring, ask), QString());
    EXPECT_EQ(asked, 1);
    ForgetSessionMailPassword(s);
}

}  // namespace
}  // namespace kelvo::test
