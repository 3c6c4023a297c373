#include "mail/MailSettings.h"

#include <QRegularExpression>
#include <QUrl>

#include "db/Database.h"

namespace kelvo {

QString SecurityName(SmtpSecurity security) {
    switch (security) {
        case SmtpSecurity::StartTls:
            return QStringLiteral("STARTTLS");
        case SmtpSecurity::Tls:
            return QStringLiteral("TLS");
        case SmtpSecurity::None:
            break;
    }
    return QStringLiteral("None");
}

namespace {

// Any text other than "TLS" or "None", including "STARTTLS", an empty string or an unknown word,
// reads as StartTls.
SmtpSecurity securityOf(const QString& name) {
    if (name == QLatin1String("TLS")) {
        return SmtpSecurity::Tls;
    }
    if (name == QLatin1String("None")) {
        return SmtpSecurity::None;
    }
    return SmtpSecurity::StartTls;
}

// True for any character below 0x20 or DEL, so a tab counts as well as CR and LF.
bool hasLineBreak(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsEmailAddress(const QString& text) {
    static const QRegularExpression address(QStringLiteral(
        "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return text.size() <= 254 && address.match(text).hasMatch();
}

// Accepts "localhost" in any case with blanks around it, 127 followed by three dot-separated
// groups of one to three digits, "::1" and "[::1]".
bool IsThisComputer(const QString& host) {
    const QString h = host.trimmed().toLower();
    if (h == QLatin1String("localhost")) {
        return true;
    }
    static const QRegularExpression loopback(
        QStringLiteral("^(127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}|::1|\\[::1\\])$"));
    return loopback.match(h).hasMatch();
}

// Only the first row by MailSettingsIR is read. Without one, server stays empty and port and
// security keep 587 and StartTls, so MailSettingsProblem reports the server until one is entered.
MailSettings LoadMailSettings(Database& db) {
    MailSettings s;
    Query q(db, QStringLiteral("SELECT strServer, lngPort, strSecurity, strUser, strFromName, "
                               "strFromAddress, strReplyTo, strCopyTo FROM tMailSettings "
                               "ORDER BY MailSettingsIR LIMIT 1"));
    q.exec();
    if (q.next()) {
        s.server = q.str(0);
        s.port = int(q.lng(1));
        s.security = securityOf(q.str(2));
        s.user = q.str(3);
        s.fromName = q.str(4);
        s.fromAddress = q.str(5);
        s.replyTo = q.str(6);
        s.copyTo = q.str(7);
        return s;
    }
    // Sender name and address come from the first company, and Reply-To is set to that same
    // address.
    Query c(db, QStringLiteral("SELECT strName, strEmail FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    c.exec();
    if (c.next()) {
        s.fromName = c.str(0).trimmed();
        s.fromAddress = c.str(1).trimmed();
        s.replyTo = s.fromAddress;
    }
    return s;
}

// The checks run in a fixed order, and only the first problem found is returned: one-line fields,
// server, port, security, sender, Reply-To, Copy To.
QString MailSettingsProblem(const MailSettings& s) {
    const struct {
        const char* field;
        const QString& value;
    } texts[] = {{"Server", s.server},         {"User Name", s.user},
                 {"Sender Name", s.fromName},   {"Sender Address", s.fromAddress},
                 {"Reply-To", s.replyTo},       {"Copy To", s.copyTo}};
    for (const auto& t : texts) {
        if (hasLineBreak(t.value)) {
            return QStringLiteral("%1 must be on one line.").arg(QLatin1String(t.field));
        }
    }
    // Letters, digits, dots, hyphens and colons, the colons for IPv6 addresses; the server is
    // matched trimmed, as it is stored.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9.:-]+$"));
    if (s.server.trimmed().isEmpty() || !host.match(s.server.trimmed()).hasMatch()) {
        return QStringLiteral("Server must be a host name such as mail.example.com.");
    }
    if (s.port < 1 || s.port > 65535) {
        return QStringLiteral("Port must be a whole number from 1 to 65535.");
    }
    if (s.security == SmtpSecurity::None && !IsThisComputer(s.server)) {
        return QStringLiteral("Security must be STARTTLS or TLS: a server on another computer "
                              "is never spoken to without it.");
    }
    if (!IsEmailAddress(s.fromAddress.trimmed())) {
        return QStringLiteral("Sender Address must be an e-mail address such as "
                              "office@example.com.");
    }
    if (!s.replyTo.trimmed().isEmpty() && !IsEmailAddress(s.replyTo.trimmed())) {
        return QStringLiteral("Reply-To must be an e-mail address such as office@example.com, "
                              "or empty.");
    }
    if (!s.copyTo.trimmed().isEmpty() && !IsEmailAddress(s.copyTo.trimmed())) {
        return QStringLiteral("Copy To must be an e-mail address such as office@example.com, "
                              "or empty.");
    }
    return {};
}

void SaveMailSettings(Database& db, const MailSettings& s) {
    const QString problem = MailSettingsProblem(s);
    if (!problem.isEmpty()) {
        throw MailError(problem);
    }
    Transaction t(db);
    // Delete before insert keeps the table at one row; commit is reached only when both statements
    // ran. Values are stored trimmed.
    Query(db, QStringLiteral("DELETE FROM tMailSettings")).exec();
    Query(db,
          QStringLiteral("INSERT INTO tMailSettings (strServer, lngPort, strSecurity, strUser, "
                         "strFromName, strFromAddress, strReplyTo, strCopyTo) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          {s.server.trimmed(), s.port, SecurityName(s.security), s.user.trimmed(),
           s.fromName.trimmed(), s.fromAddress.trimmed(), s.replyTo.trimmed(),
           s.copyTo.trimmed()})
        .exec();
    t.commit();
}

QString SmtpUrl(const MailSettings& s) {
    QString host = s.server.trimmed();
    if (host.contains(QLatin1Char(':'))) {
        host = QStringLiteral("[%1]").arg(host);  // an IPv6 address
    }
    return QStringLiteral("%1://%2:%3")
        .arg(s.security == SmtpSecurity::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
             host)
        .arg(s.port);
}

bool ParseSmtpAddress(const QString& text, MailSettings& settings, QString* error) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Refused: an invalid URL, another scheme, no host, a user or password in the address, or any
    // path other than "/".
    if (!url.isValid() || (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/"))) {
        if (error) {
            *error = QStringLiteral("--smtp takes smtp://host:port or smtps://host:port "
                                    "(got \"%1\")")
                         .arg(text);
        }
        return false;
    }
    settings.server = url.host();
    if (scheme == QLatin1String("smtps")) {
        settings.security = SmtpSecurity::Tls;
    }
    settings.port = url.port(scheme == QLatin1String("smtps") ? 465 : 587);
    return true;
}

}  // namespace kelvo
