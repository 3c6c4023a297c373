#pragma once
// The send log (tSendLog): one row for every message the program sends,
// written before it goes ("Sending") and after ("Sent" or "Failed" with the
// server's reply). A batch run again skips what its log already holds, so a
// killed or cancelled batch resumes without sending anything twice: a row
// left at "Sending" (the program ended while the message was on its way) is
// marked "Unconfirmed" and not sent again by itself.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "mail/MailSettings.h"
#include "mail/SmtpClient.h"
#include "reports/InvoiceExport.h"

namespace kelvo {

class Database;

inline const QString kSendSending = QStringLiteral("Sending");
inline const QString kSendSent = QStringLiteral("Sent");
inline const QString kSendFailed = QStringLiteral("Failed");
inline const QString kSendUnconfirmed = QStringLiteral("Unconfirmed");

struct SendLogRow {
    qint64 id = 0;
    QString batch;  // "Invoices 2026/11/30"
    QString kind;   // "Invoice", "Test"
    qint64 ownerId = 0;
    qint64 invoiceNo = 0;
    QString address;
    QString stamp;  // yyyy/mm/dd hh:mm:ss
    QString messageId;
    QString result;
    QString reply;
    QString user;
    int level = 0;  // a reminder's level
};

// The log rows, newest last; batch empty: every batch.
std::vector<SendLogRow> ReadSendLog(Database& db, const QString& batch = {});

struct SendOptions {
    // Also sends again the owners whose last message of the batch failed.
    bool resendFailed = false;
    // Called after each owner: (done, total); returning false cancels the
    // rest of the batch (the owners not reached stay unsent).
    std::function<bool(int, int)> progress;
};

struct SendSummary {
    int sent = 0;
    int failed = 0;
    int skipped = 0;      // already sent (or failed, without resendFailed)
    int unconfirmed = 0;  // left "Sending" by an earlier run: not sent again
    QStringList paperOnly;  // owners without an e-mail address, for printing
    QStringList failures;   // "owner: reply"
    bool cancelled = false;
    QString stoppedBy;  // the reply that stopped the batch (login refused ...)
};

// One message of a batch: for an owner, with its e-mail (sender, Cc and
// Message-ID are set when it goes). No address: the owner is listed in
// paperOnly.
struct OutgoingMessage {
    qint64 ownerId = 0;
    qint64 invoiceNo = 0;
    int level = 0;
    QString name;
    InvoiceEmail email;
};

// Sends the messages of a batch of kind, with the log and resume rules above.
// Throws MailError, DbError.
SendSummary SendMessages(Database& db, const MailSettings& settings, MailTransport& transport,
                         const QString& batch, const QString& kind,
                         const std::vector<OutgoingMessage>& messages,
                         const SendOptions& options = {});

// The batch name of the invoices dated invoiceDate (yyyy/mm/dd).
QString InvoiceBatchName(const QString& invoiceDate);

// Sends every invoice of the scratch tables (the current-month build dated
// invoiceDate) to its owner's addresses, the office's copy to settings.copyTo,
// through transport. Throws DbError, ReportError, MailError (settings that
// cannot be used).
SendSummary SendInvoiceScratch(Database& db, const MailSettings& settings,
                               MailTransport& transport, const QString& invoiceDate,
                               const SendOptions& options = {});

// What SendInvoiceScratch would do, without a server or a log row: one line
// per invoice ("Invoice 2 J Smith: books@smith.example" / "... already sent"
// / "... no e-mail address: print").
QStringList PlanInvoiceSend(Database& db, const QString& invoiceDate,
                            const SendOptions& options = {});

// Sends a short test message from the sender to the sender (and the copy
// address); the result as the server gave it. Logged as kind "Test".
SmtpResult SendTestMessage(Database& db, const MailSettings& settings, MailTransport& transport);

}  // namespace kelvo
