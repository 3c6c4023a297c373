/*
 * Finds the mail server's password for a user, server and port: first this process's session
 * cache, then the keyring, then the user's answer. A password from the keyring or from the user is
 * cached under the same key; a typed one goes into the keyring only when the keyring's read showed
 * it running. The cache is shared by all callers and guarded by one mutex, which is never held
 * during a keyring call or the question.
 */
#include "mail/MailPassword.h"

#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <qt6keychain/keychain.h>

namespace kelvo {

namespace {

const QString kService = QStringLiteral("Kelvo mail server");

QMutex g_lock;
// A function-local static, so the hash is built on first use whatever the order of static
// initialisation.
QHash<QString, QString>& sessionPasswords() {
    static QHash<QString, QString> passwords;
    return passwords;
}

class QtKeychainRing : public Keyring {
  public:
    std::optional<QString> read(const QString& key) override {
        QKeychain::ReadPasswordJob job(kService);
        // The job lives on the stack, so it must not delete itself; no insecure fallback keeps the
        // password out of a plain file.
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(key);
        // QKeychain jobs finish asynchronously; the local event loop waits for finished while
        // still handling events.
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        // EntryNotFound still means the keyring runs, just without this key; any other error marks
        // it unavailable for available().
        m_available = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
        if (job.error() != QKeychain::NoError) {
            return std::nullopt;
        }
        return job.textData();
    }
    bool write(const QString& key, const QString& password) override {
        QKeychain::WritePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(key);
        job.setTextData(password);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        m_available = job.error() == QKeychain::NoError;
        return m_available;
    }
    bool available() override { return m_available; }

  private:
    bool m_available = true;
};

}  // namespace

std::unique_ptr<Keyring> DesktopKeyring() {
    return std::make_unique<QtKeychainRing>();
}

QString MailPasswordKey(const MailSettings& s) {
    return QStringLiteral("%1@%2:%3").arg(s.user.trimmed(), s.server.trimmed().toLower()).arg(s.port);
}

std::optional<QString> SessionMailPassword(const MailSettings& settings, Keyring& keyring,
                                           const std::function<std::optional<QString>()>& ask) {
    // No user name needs no password: an empty string, not nullopt, so the send goes on.
    if (settings.user.trimmed().isEmpty()) {
        return QString();
    }
    const QString key = MailPasswordKey(settings);
    {
        QMutexLocker lock(&g_lock);
        const auto it = sessionPasswords().constFind(key);
        if (it != sessionPasswords().constEnd()) {
            return *it;
        }
    }
    if (auto stored = keyring.read(key)) {
        QMutexLocker lock(&g_lock);
        sessionPasswords().insert(key, *stored);
        return stored;
    }
    // Taken from the read just made, so it tells whether the keyring is missing or only lacks this
    // key.
    const bool keyringRuns = keyring.available();
    std::optional<QString> typed = ask ? ask() : std::nullopt;
    // No answer, or no ask given: nothing is cached, so the next call asks again.
    if (!typed) {
        return std::nullopt;
    }
    {
        QMutexLocker lock(&g_lock);
        sessionPasswords().insert(key, *typed);
    }
    if (keyringRuns) {
        // The write's result is not checked; the session copy already serves this run.
        keyring.write(key, *typed);
    }
    return typed;
}

bool StoreMailPassword(const MailSettings& settings, Keyring& keyring, const QString& password) {
    const QString key = MailPasswordKey(settings);
    {
        QMutexLocker lock(&g_lock);
        // Cached before the write, so this session uses the password even when the keyring refuses
        // it.
        sessionPasswords().insert(key, password);
    }
    return keyring.write(key, password);
}

void ForgetSessionMailPassword(const MailSettings& settings) {
    QMutexLocker lock(&g_lock);
    sessionPasswords().remove(MailPasswordKey(settings));
}

}  // namespace kelvo
