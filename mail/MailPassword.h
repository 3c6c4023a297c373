#pragma once
// The mail server's password: in the desktop's keyring (QtKeychain); where no
// keyring runs it is asked once per session and kept in this program's memory
// only. It never goes into the yard, a settings file, a log or a command line.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "mail/MailSettings.h"

namespace kelvo {

// The keyring the password is kept in.
class Keyring {
  public:
    virtual ~Keyring() = default;
    // The stored password; nullopt when there is none or no keyring runs
    // (available() says which).
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual bool write(const QString& key, const QString& password) = 0;
    virtual bool available() = 0;
};

// The desktop's keyring through QtKeychain (never its file fallback).
std::unique_ptr<Keyring> DesktopKeyring();

// The keyring's name of the settings' password ("user@server:port").
QString MailPasswordKey(const MailSettings& settings);

// The password for the settings: this session's, else the keyring's, else
// ask() once (its answer kept for the session and put into the keyring when
// one runs). nullopt when ask gives none. A server without user name needs
// none: empty.
std::optional<QString> SessionMailPassword(const MailSettings& settings, Keyring& keyring,
                                           const std::function<std::optional<QString>()>& ask);

// Sets the password typed in Setup › E-mail: kept for the session and in the
// keyring when one runs; true when the keyring holds it.
bool StoreMailPassword(const MailSettings& settings, Keyring& keyring, const QString& password);

// Forgets this session's password of the settings (after the server refused
// it), so that the next send asks again.
void ForgetSessionMailPassword(const MailSettings& settings);

}  // namespace kelvo
