#pragma once
// Setup › E-mail: the office's outgoing mail server and sender, and "Send
// Test Message". The password goes into the desktop's keyring (or, without
// one, this session's memory), never into the yard.

#include <QDialog>
#include <memory>

#include "mail/MailPassword.h"
#include "mail/MailSettings.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

class Database;

class EmailSetup : public QDialog {
    Q_OBJECT
  public:
    // keyring: where the password is kept (nullptr: the desktop's).
    EmailSetup(Database& db, QWidget* parent = nullptr, std::unique_ptr<Keyring> keyring = {});

    void InitForm();
    // The settings as the fields hold them.
    MailSettings typedSettings() const;

    static QString NoKeyringText() {
        return QStringLiteral("No keyring runs on this computer: the password is kept until "
                              "Kelvo closes and asked again next time.");
    }
    static QString PasswordNeededText() {
        return QStringLiteral("Password must be typed to send with User Name.");
    }

  private:
    void onAccept();
    void onSendTest();
    // The settings if they can be used, else a message naming the field.
    std::optional<MailSettings> checkedSettings();

    Database& m_db;
    std::unique_ptr<Keyring> m_keyring;
    QLineEdit* m_server;
    QLineEdit* m_port;
    QComboBox* m_security;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_fromName;
    QLineEdit* m_fromAddress;
    QLineEdit* m_replyTo;
    QLineEdit* m_copyTo;
};

}  // namespace kelvo
