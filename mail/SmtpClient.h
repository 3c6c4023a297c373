#pragma once
// Sending one message at a time to the office's SMTP server through libcurl,
// certificates verified. The password is handed to libcurl only; it is never
// written anywhere.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "mail/MailSettings.h"

namespace kelvo {

struct SmtpResult {
    bool sent = false;
    // The batch cannot go on (login refused, the server's certificate or the
    // secure connection failed): every further message would fail the same.
    bool stopsBatch = false;
    QString reply;  // the server's last answer, or what went wrong
};

// Where messages go: the SMTP server, or a stand-in of the tests.
class MailTransport {
  public:
    virtual ~MailTransport() = default;
    virtual SmtpResult send(const QString& from, const QStringList& recipients,
                            const QByteArray& message) = 0;
};

class SmtpClient : public MailTransport {
  public:
    // caFile: certificates to trust besides the system's (empty: only the
    // system's).
    SmtpClient(const MailSettings& settings, const QString& password,
               const QString& caFile = {});
    ~SmtpClient() override;
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    SmtpResult send(const QString& from, const QStringList& recipients,
                    const QByteArray& message) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace kelvo
