#pragma once
// The local SMTP server the mail tests send to (tests/mail/smtp_server.py on
// 127.0.0.1), and a small yard whose month's invoices go out by e-mail.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "../reports/ReportTestSupport.h"
#include "mail/MailSettings.h"

namespace kelvo::test {

class LocalSmtp {
  public:
    // extra: the server's options (--auth user:pass, --refuse addr,
    // --drop-after N, --cert FILE --key FILE).
    explicit LocalSmtp(const QStringList& extra = {});
    ~LocalSmtp();
    int port() const { return m_port; }
    // The messages delivered, in order, and their envelope recipients.
    QList<QByteArray> messages() const;
    QStringList recipients(int index) const;

  private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// A throwaway self-signed certificate for 127.0.0.1 (openssl), in dir.
struct TestCertificate {
    QString cert;
    QString key;
};
TestCertificate MakeTestCertificate(const QString& dir);

// One header's value of a message ("" when it has none).
QString HeaderOf(const QByteArray& message, const QString& name);
// The attachment of a MIME message, decoded.
QByteArray AttachmentOf(const QByteArray& message);

class MailTest : public ReportTest {
  protected:
    void SetUp() override;
    qint64 mailedOwner(const QString& surname, const QString& address);
    MailSettings settingsFor(const LocalSmtp& server) const;
    // The current-month build dated kDate of every owner.
    void buildInvoices();
    std::vector<qint64> owners;
    qint64 paper = 0;
    static constexpr const char* kDate = "2011/05/31";
};

}  // namespace kelvo::test
