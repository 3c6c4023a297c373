/*
 * Runs a Python SMTP server script as a child process that writes each delivered message and its
 * envelope recipients into a temporary folder as numbered files, which the tests read back. The
 * first line the server prints on stdout is its port, and the constructor blocks until that line
 * comes or the process ends. The destructor closes the server's stdin and waits, killing it only
 * if waiting fails. Other helpers make a self-signed certificate with openssl and pull a header or
 * the base64 attachment out of a raw message. The fixture builds a yard with a company address,
 * three owners with e-mail and one without, each with one charge.
 */
#include "MailTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "db/Database.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"

namespace kelvo::test {

LocalSmtp::LocalSmtp(const QStringList& extra) {
    // Stderr goes straight to the test's stderr, leaving stdout for reading the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's own Python, which has Debian's aiosmtpd (python3-aiosmtpd).
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    // The server is given the temporary folder through --dir, followed by any extra options from
    // the caller.
    m_process.start(python,
                    QStringList{QStringLiteral(KELVO_SMTP_SERVER_SCRIPT), QStringLiteral("--dir"),
                                m_dir.path()} +
                        extra);
    // -1 means no timeout, here and in the waits below.
    if (!m_process.waitForStarted(-1)) {
        ADD_FAILURE() << "the local SMTP server did not start";
        return;
    }
    // Waits until a full line arrives or the process stops running. If it stops first, readLine
    // yields nothing, toInt gives 0, and the port check below fails.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(-1);
    }
    // For example, a line "2525\n" is trimmed to "2525", giving port 2525.
    m_port = m_process.readLine().trimmed().toInt();
    if (m_port <= 0) {
        ADD_FAILURE() << "the local SMTP server gave no port";
    }
}

LocalSmtp::~LocalSmtp() {
    m_process.closeWriteChannel();
    // If the wait returns false, the process is killed and then waited for again so it is reaped.
    if (!m_process.waitForFinished(-1)) {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
}

// Reads 1.eml, 2.eml and so on in order, stopping at the first number with no file.
QList<QByteArray> LocalSmtp::messages() const {
    QList<QByteArray> out;
    for (int n = 1;; ++n) {
        QFile f(QDir(m_dir.path()).filePath(QStringLiteral("%1.eml").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) {
            return out;
        }
        out << f.readAll();
    }
}

// index counts from 0 while the files count from 1. A missing file gives an empty list, and empty
// lines are dropped.
QStringList LocalSmtp::recipients(int index) const {
    QFile f(QDir(m_dir.path()).filePath(QStringLiteral("%1.rcpt").arg(index + 1)));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TestCertificate MakeTestCertificate(const QString& dir) {
    TestCertificate c{QDir(dir).filePath(QStringLiteral("cert.pem")),
                      QDir(dir).filePath(QStringLiteral("key.pem"))};
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
             QStringLiteral("-keyout"), c.key, QStringLiteral("-out"), c.cert});
    p.waitForFinished(-1);
    // The merged output is shown if openssl fails. The paths are returned either way.
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    return c;
}

QString HeaderOf(const QByteArray& message, const QString& name) {
    // Headers end at the first blank line, CRLF CRLF.
    const QString head = QString::fromUtf8(message.left(message.indexOf("\r\n\r\n")));
    for (const QString& line : head.split(QStringLiteral("\r\n"))) {
        // The name match ignores case and needs the colon and space. The first matching header
        // wins.
        if (line.startsWith(name + QStringLiteral(": "), Qt::CaseInsensitive)) {
            // Skips the name and the two characters ": ".
            return line.mid(name.size() + 2);
        }
    }
    return {};
}

QByteArray AttachmentOf(const QByteArray& message) {
    // Only the first attachment is found, and the header must match in exact case.
    const qsizetype at = message.indexOf("Content-Disposition: attachment");
    if (at < 0) {
        return {};
    }
    // The encoded body starts after the blank line that follows the attachment's headers.
    const qsizetype start = message.indexOf("\r\n\r\n", at) + 4;
    // The body ends at the next line that begins with the MIME boundary's "--".
    const qsizetype end = message.indexOf("\r\n--", start);
    QByteArray b64 = message.mid(start, end - start);
    // Line breaks are removed before decoding.
    b64.replace("\r\n", "");
    return QByteArray::fromBase64(b64);
}

void MailTest::SetUp() {
    // The base fixture's setup runs first, before any rows are added here.
    ReportTest::SetUp();
    seedDefaults();
    const qint64 company = addCompany(QStringLiteral("Highveld Racing Stables"));
    // Gives the company the address the e-mail tests expect as the sender.
    execSql(db,
            QStringLiteral("UPDATE tCompany SET strEmail = 'accounts@highveld.example' "
                           "WHERE CompanyIR = ?"),
            {company});
    owners = {mailedOwner(QStringLiteral("Adams"), QStringLiteral("adams@owners.example")),
              mailedOwner(QStringLiteral("Botha"), QStringLiteral("botha@owners.example")),
              mailedOwner(QStringLiteral("Cele"), QStringLiteral("cele@owners.example"))};
    // The owner without an address, for messages that must go on paper.
    paper = mailedOwner(QStringLiteral("Dlamini"), QString());
}

qint64 MailTest::mailedOwner(const QString& surname, const QString& address) {
    const qint64 o = addOwner(surname, QStringLiteral("J"));
    // The accounts address is emptied, so strEmail is the owner's only address.
    execSql(db, QStringLiteral("UPDATE tOwner SET strEmail = ?, strAccountsEmail = '' "
                               "WHERE OwnerIR = ?"),
            {address, o});
    // Each owner gets one charge of 250 dated 2011/05/02, so every owner has something to invoice.
    OwnerEntry e;
    e.ownerId = o;
    e.accountNameId = 4;
    e.description = QStringLiteral("Livery");
    e.amount = 250;
    e.date = QStringLiteral("2011/05/02");
    PostOwnerCharge(db, e);
    return o;
}

// Settings for the local server without encryption, with reply-to and copy-to both set so tests
// can check them.
MailSettings MailTest::settingsFor(const LocalSmtp& server) const {
    MailSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.security = SmtpSecurity::None;
    s.fromName = QStringLiteral("Highveld Racing Stables");
    s.fromAddress = QStringLiteral("accounts@highveld.example");
    s.replyTo = QStringLiteral("office@highveld.example");
    s.copyTo = QStringLiteral("copies@highveld.example");
    return s;
}

void MailTest::buildInvoices() {
    std::vector<qint64> all = owners;
    all.push_back(paper);
    // The paper owner is added so the build covers every owner, including the one without an
    // address.
    BuildInvoiceScratch(db, all, QString::fromLatin1(kDate));
}

}  // namespace kelvo::test
