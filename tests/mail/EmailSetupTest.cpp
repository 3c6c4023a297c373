// Setup › E-mail: the fields from Company Details, bad input refused naming
// the field, the settings stored without the password, and "Send Test
// Message" through the local SMTP server.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "MailTestSupport.h"
#include "db/Database.h"
#include "mail/MailPassword.h"
#include "mail/ui/EmailSetup.h"

namespace kelvo::test {
namespace {

// A keyring that stores nothing and reports itself unavailable, so the password cannot be kept
// beyond the session.
class NoKeyring : public Keyring {
  public:
    std::optional<QString> read(const QString&) override { return std::nullopt; }
    bool write(const QString&, const QString&) override { return false; }
    bool available() override { return false; }
};

using EmailSetupWindow = MailTest;

TEST_F(EmailSetupWindow, RefusesBadInputStoresTheRestAndSendsATestMessage) {
    LocalSmtp server;
    EmailSetup w(db, nullptr, std::make_unique<NoKeyring>());
    w.InitForm();
    // The From fields come from the company that MailTest::SetUp creates and gives an address.
    EXPECT_EQ(child<QLineEdit>(&w, "txtFromAddress")->text(),
              QStringLiteral("accounts@highveld.example"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtFromName")->text(),
              QStringLiteral("Highveld Racing Stables"));
    child<QLineEdit>(&w, "txtServer")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(&w, "txtPort")->setText(QString::number(server.port()));
    child<QComboBox>(&w, "cboSecurity")->setCurrentText(QStringLiteral("None"));
    child<QLineEdit>(&w, "txtCopyTo")->setText(QStringLiteral("copies@"));
    // "copies@" is not an address, so Accept is refused with a prompt naming Copy To, and no
    // settings row is written.
    child<QPushButton>(&w, "btnAccept")->click();
    EXPECT_EQ(prompts->lastText(),
              QStringLiteral("Copy To must be an e-mail address such as office@example.com, or "
                             "empty."));
    EXPECT_EQ(countRows(db, QStringLiteral("tMailSettings")), 0);

    child<QLineEdit>(&w, "txtCopyTo")->clear();
    // A test message can be sent before anything is saved. It goes to the From address.
    child<QPushButton>(&w, "btnSendTest")->click();
    EXPECT_EQ(prompts->lastText(),
              QStringLiteral("The test message was sent to accounts@highveld.example."));
    ASSERT_EQ(server.messages().size(), 1);

    child<QLineEdit>(&w, "txtUser")->setText(QStringLiteral("office"));
    child<QLineEdit>(&w, "txtPassword")->setText(QStringLiteral("s3cret"));
    child<QPushButton>(&w, "btnAccept")->click();
    // Saving with a password but no keyring shows NoKeyringText, yet the settings are still
    // stored, as the checks below show.
    EXPECT_EQ(prompts->lastText(), EmailSetup::NoKeyringText());
    const MailSettings stored = LoadMailSettings(db);
    EXPECT_EQ(stored.port, server.port());
    EXPECT_EQ(stored.security, SmtpSecurity::None);
    EXPECT_EQ(stored.user, QStringLiteral("office"));
    // The password is nowhere in the yard.
    EXPECT_EQ(countRows(db, QStringLiteral("tMailSettings"),
                        QStringLiteral("strServer LIKE '%s3cret%' OR strUser LIKE '%s3cret%' OR "
                                       "strFromName LIKE '%s3cret%'")),
              0);
    // Kept for this session: a second window sends without asking.
    NoKeyring none;
    // The password is returned from the session store even though the keyring reads nothing.
    // ForgetSessionMailPassword then clears it, so later tests do not see it.
    EXPECT_EQ(SessionMailPassword(stored, none, {}), QStringLiteral("s3cret"));
    ForgetSessionMailPassword(stored);
}

}  // namespace
}  // namespace kelvo::test
