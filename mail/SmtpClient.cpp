/*
 * Delivers one message per send call to an SMTP server through a libcurl easy handle owned by each
 * client. The constructor starts libcurl once per process, copies the settings, the password bytes
 * and the CA path, and creates the handle; the destructor frees the handle and overwrites the
 * password bytes. Each send resets the handle and refuses plain SMTP to another computer. It then
 * sets the URL, TLS, credentials, timeouts and envelope addresses, streams the message through
 * readMessage and collects the server's answers through keepReplies. The result carries sent, the
 * server line or error text, and stopsBatch for failures that would repeat for every message.
 */
#include "mail/SmtpClient.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace kelvo {

namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A server that sends or takes nothing for this long has gone.
constexpr long kStalledSeconds = 60;

// Read cursor over the message. data points at send's message argument, which lives until
// curl_easy_perform returns.
struct Upload {
    const QByteArray* data = nullptr;
    qsizetype offset = 0;
};

// libcurl calls this until it returns 0. Each call copies at most size*count bytes from offset. A
// 1000-byte message with a 16384-byte buffer gives 1000 on the first call and 0 on the second,
// which ends the upload.
size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    const qsizetype left = u->data->size() - u->offset;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    std::memcpy(buffer, u->data->constData() + u->offset, size_t(n));
    u->offset += n;
    return size_t(n);
}

// Keeps the server's answers (never what is said to it: that holds the
// password).
int keepReplies(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    // HEADER_IN lines are the server's responses. The outgoing commands, which include the login,
    // come through as HEADER_OUT and are ignored.
    if (type == CURLINFO_HEADER_IN) {
        auto* lines = static_cast<QStringList*>(user);
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (!line.isEmpty()) {
            lines->append(line);
            // Only the last 20 non-blank lines are kept, so a long session cannot grow the list
            // without bound.
            if (lines->size() > 20) {
                lines->removeFirst();
            }
        }
    }
    return 0;
}

}  // namespace

// The password is held as bytes so the destructor can overwrite it in place.
struct SmtpClient::Impl {
    MailSettings settings;
    QByteArray password;
    QByteArray caFile;
    CURL* curl = nullptr;
};

SmtpClient::SmtpClient(const MailSettings& settings, const QString& password,
                       const QString& caFile)
    : m(std::make_unique<Impl>()) {
    static std::once_flag once;
    // call_once keeps curl_global_init to a single call, however many clients are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m->settings = settings;
    m->password = password.toUtf8();
    m->caFile = caFile.toLocal8Bit();
    // curl_easy_init can return null; send then reports that and stops the batch.
    m->curl = curl_easy_init();
}

SmtpClient::~SmtpClient() {
    if (m->curl) {
        curl_easy_cleanup(m->curl);
    }
    m->password.fill('\0');
}

SmtpResult SmtpClient::send(const QString& from, const QStringList& recipients,
                            const QByteArray& message) {
    SmtpResult r;
    if (!m->curl) {
        r.reply = QStringLiteral("The mail library could not start.");
        r.stopsBatch = true;
        return r;
    }
    const MailSettings& s = m->settings;
    // Plain SMTP is allowed only when IsThisComputer accepts the server name.
    if (s.security == SmtpSecurity::None && !IsThisComputer(s.server)) {
        r.reply = QStringLiteral("A server on another computer is never spoken to without "
                                 "STARTTLS or TLS.");
        r.stopsBatch = true;
        return r;
    }
    CURL* c = m->curl;
    // The reset clears every option from the previous send, so a CA file or user name set then
    // does not carry over.
    curl_easy_reset(c);
    const QByteArray url = SmtpUrl(s).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail with CURLE_USE_SSL_FAILED when TLS cannot be set up,
    // instead of going on in plain text.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     s.security == SmtpSecurity::None ? long(CURLUSESSL_NONE)
                                                      : long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m->caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, m->caFile.constData());
    }
    const QByteArray user = s.user.trimmed().toUtf8();
    // Without a user name, no credentials are set and no login is attempted.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m->password.constData());
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Together with LOW_SPEED_TIME, this aborts a transfer that moves less than 1 byte per second
    // for 60 seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const QByteArray mailFrom = "<" + from.toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_slist* rcpt = nullptr;
    QList<QByteArray> keep;
    for (const QString& a : recipients) {
        keep << "<" + a.toUtf8() + ">";
        rcpt = curl_slist_append(rcpt, keep.back().constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    Upload upload{&message, 0};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    QStringList replies;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, keepReplies);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
    // VERBOSE must be on, or libcurl never calls keepReplies.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(c);
    curl_slist_free_all(rcpt);
    const QString last = replies.isEmpty() ? QString() : replies.back();
    if (code == CURLE_OK) {
        r.sent = true;
        r.reply = last;
        return r;
    }
    QString what = QString::fromUtf8(errorText).trimmed();
    if (what.isEmpty()) {
        what = QString::fromUtf8(curl_easy_strerror(code));
    }
    // The server's own words where it gave any, else what went wrong.
    QString refusal;
    // The last 4xx or 5xx line wins. With replies "220 ...", "535 ...", the reply becomes the 535
    // line followed by libcurl's text in brackets.
    for (const QString& line : replies) {
        if (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5'))) {
            refusal = line;
        }
    }
    r.reply = refusal.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(refusal, what);
    // These codes concern login, certificates, TLS, name lookup or protocol, so they recur for
    // every message. Other codes, such as a timeout, fail only this message.
    r.stopsBatch = code == CURLE_LOGIN_DENIED || code == CURLE_PEER_FAILED_VERIFICATION ||
                   code == CURLE_SSL_CONNECT_ERROR || code == CURLE_USE_SSL_FAILED ||
                   code == CURLE_SSL_CACERT_BADFILE || code == CURLE_COULDNT_RESOLVE_HOST ||
                   code == CURLE_UNSUPPORTED_PROTOCOL;
    return r;
}

}  // namespace kelvo
