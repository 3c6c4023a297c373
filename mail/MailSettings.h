#pragma once
// The office's outgoing mail server and sender, kept in the yard (one row of
// tMailSettings) except the password, which lives in the desktop's keyring
// (see MailPassword.h). A yard without the row starts from Company Details.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kelvo {

class Database;

// A refusal of the mail subsystem: bad settings, a message that cannot be
// made. The text is for the user.
class MailError : public std::runtime_error {
  public:
    explicit MailError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

  private:
    QString m_message;
};

enum class SmtpSecurity {
    StartTls,  // plain connection made secure before anything is said (port 587)
    Tls,       // secure from the start (port 465)
    None,      // only to a server on this computer
};

QString SecurityName(SmtpSecurity security);  // "STARTTLS", "TLS", "None"

struct MailSettings {
    QString server;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user;
    QString fromName;
    QString fromAddress;
    QString replyTo;  // empty: none
    QString copyTo;   // empty: no copy to the office
};

// The stored settings, or the defaults from Company Details (sender name and
// address, Reply-To) when none are stored. Throws DbError.
MailSettings LoadMailSettings(Database& db);

// What is wrong with the settings, naming the field and the expected form;
// empty when they can be used.
QString MailSettingsProblem(const MailSettings& settings);

// Stores the settings (never a password). Throws MailError with the problem
// when they cannot be used (and nothing is stored), DbError.
void SaveMailSettings(Database& db, const MailSettings& settings);

// The host names of this computer: localhost, 127.x.x.x, ::1.
bool IsThisComputer(const QString& host);

// One address ("name@example.com"), checked strictly.
bool IsEmailAddress(const QString& text);

// The server's URL for libcurl: smtp://host:port or smtps://host:port.
QString SmtpUrl(const MailSettings& settings);

// Reads an address such as smtp://host:port (smtps:// for TLS) into server,
// port and (for smtps) security. False with a message when it is none.
bool ParseSmtpAddress(const QString& text, MailSettings& settings, QString* error);

}  // namespace kelvo
