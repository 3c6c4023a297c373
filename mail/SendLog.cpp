/*
 * Sends batches of messages through a MailTransport and records every attempt in tSendLog, so a
 * batch run again resumes where it stopped. Each send goes through lastResults, stepFor,
 * logSending (row "Sending"), transport.send and logResult ("Sent" or "Failed"). The owner's last
 * result in the batch decides whether a message is sent, skipped or held as unconfirmed.
 * PlanInvoiceSend reports the same choices without sending, and SendTestMessage sends one logged
 * message outside any owner batch.
 */
#include "mail/SendLog.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include "common/Session.h"
#include "db/Database.h"

namespace kelvo {

namespace {

const QString kInvoiceKind = QStringLiteral("Invoice");

// DueReminders reads the first ten characters of this stamp back as a date.
QString stampNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// The last result of each owner's messages of the batch; rows an earlier run
// left "Sending" become "Unconfirmed" first.
QHash<qint64, QString> lastResults(Database& db, const QString& batch, const QString& kind,
                                   bool settle) {
    // A row still "Sending" here was logged by an earlier run that never recorded an outcome, so
    // its message may have gone; as "Unconfirmed" it is not sent again. This update matches the
    // batch only, not the kind.
    if (settle) {
        Query(db,
              QStringLiteral("UPDATE tSendLog SET strResult = ? WHERE strBatch = ? AND "
                             "strResult = ?"),
              {kSendUnconfirmed, batch, kSendSending})
            .exec();
    }
    QHash<qint64, QString> last;
    Query q(db,
            QStringLiteral("SELECT refOwnerID, strResult FROM tSendLog WHERE strBatch = ? AND "
                           "strKind = ? ORDER BY SendLogIR"),
            {batch, kind});
    q.exec();
    // Rows come in log order, so each owner's entry ends as his latest result. Without settle, the
    // same mapping is made in memory and nothing is written.
    while (q.next()) {
        QString result = q.str(1);
        if (!settle && result == kSendSending) {
            result = kSendUnconfirmed;
        }
        last.insert(q.lng(0), result);
    }
    return last;
}

// What is to become of an owner's message given his last result.
enum class Step { Send, AlreadySent, Failed, Unconfirmed };
// No result, "Printed" or any other text leads to Send; "Failed" is sent again only when
// resendFailed is set.
Step stepFor(const QString& last, bool resendFailed) {
    if (last == kSendSent) {
        return Step::AlreadySent;
    }
    if (last == kSendUnconfirmed) {
        return Step::Unconfirmed;
    }
    if (last == kSendFailed && !resendFailed) {
        return Step::Failed;
    }
    return Step::Send;
}

// The row is written before the transport is called, so a run that stops mid-send leaves it
// "Sending" for the next run to settle. Returns the new row's id for logResult; level stays 0
// except for reminders.
qint64 logSending(Database& db, const QString& batch, const QString& kind, qint64 owner,
                  qint64 invoiceNo, const QString& address, const QString& messageId,
                  int level = 0) {
    Query q(db,
            QStringLiteral("INSERT INTO tSendLog (strBatch, strKind, refOwnerID, lngInvoiceNo, "
                           "strAddress, dteStamp, strMessageID, strResult, strReply, strUser, "
                           "intLevel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {batch, kind, owner, invoiceNo, address, stampNow(), messageId, kSendSending,
             QString(), CurrentUserName(), level});
    q.exec();
    return q.lastInsertId();
}

// Updates that same row with "Sent" or "Failed", the reply cut to 1000 characters, and the time
// the attempt ended.
void logResult(Database& db, qint64 row, const SmtpResult& r) {
    Query(db,
          QStringLiteral("UPDATE tSendLog SET strResult = ?, strReply = ?, dteStamp = ? "
                         "WHERE SendLogIR = ?"),
          {r.sent ? kSendSent : kSendFailed, r.reply.left(1000), stampNow(), row})
        .exec();
}

// Overwrites the message's sender fields with the trimmed settings; Copy To becomes the only cc,
// or there is none when it is empty. Each call makes a fresh message id from the sender address.
void applySender(InvoiceEmail& email, const MailSettings& s) {
    email.from = s.fromAddress.trimmed();
    email.fromName = s.fromName.trimmed();
    email.replyTo = s.replyTo.trimmed();
    email.cc = s.copyTo.trimmed().isEmpty() ? QStringList() : QStringList{s.copyTo.trimmed()};
    email.unsent = false;
    email.messageId = NewMessageId(email.from);
}

// One owner's message of a batch, by the rules of the log; true when the
// batch must stop.
bool sendOne(Database& db, const MailSettings& settings, MailTransport& transport,
             const QString& batch, const QString& kind, const QHash<qint64, QString>& last,
             const OutgoingMessage& message, const SendOptions& options, SendSummary& summary) {
    // Owners without an address are listed for print before the log is consulted, so they are
    // never logged or counted as skipped.
    if (message.email.to.isEmpty()) {
        summary.paperOnly << message.name;
        return false;
    }
    switch (stepFor(last.value(message.ownerId), options.resendFailed)) {
        case Step::AlreadySent:
        case Step::Failed:
            ++summary.skipped;
            return false;
        case Step::Unconfirmed:
            ++summary.unconfirmed;
            return false;
        case Step::Send:
            break;
    }
    InvoiceEmail email = message.email;
    applySender(email, settings);
    const QByteArray mime = MimeMessage(email, QDateTime::currentDateTime());
    // The log keeps only the To addresses; the cc addresses go into the envelope as well.
    const qint64 row = logSending(db, batch, kind, message.ownerId, message.invoiceNo,
                                  email.to.join(QStringLiteral("; ")),
                                  QString::fromLatin1(email.messageId), message.level);
    const SmtpResult r = transport.send(email.from, email.to + email.cc, mime);
    logResult(db, row, r);
    if (r.sent) {
        ++summary.sent;
        return false;
    }
    ++summary.failed;
    summary.failures << QStringLiteral("%1: %2").arg(message.name, r.reply);
    // A failure that does not stop the batch lets the next owner be tried.
    if (r.stopsBatch) {
        summary.stoppedBy = r.reply;
        return true;
    }
    return false;
}

}  // namespace

// An empty batch returns every row; the same value is bound twice, once for the empty test and
// once for the match.
std::vector<SendLogRow> ReadSendLog(Database& db, const QString& batch) {
    std::vector<SendLogRow> rows;
    Query q(db, QStringLiteral("SELECT SendLogIR, strBatch, strKind, refOwnerID, lngInvoiceNo, "
                               "strAddress, dteStamp, strMessageID, strResult, strReply, strUser, "
                               "intLevel FROM tSendLog WHERE ? = '' OR strBatch = ? ORDER BY SendLogIR"),
            {batch, batch});
    q.exec();
    while (q.next()) {
        SendLogRow r;
        r.id = q.lng(0);
        r.batch = q.str(1);
        r.kind = q.str(2);
        r.ownerId = q.lng(3);
        r.invoiceNo = q.lng(4);
        r.address = q.str(5);
        r.stamp = q.str(6);
        r.messageId = q.str(7);
        r.result = q.str(8);
        r.reply = q.str(9);
        r.user = q.str(10);
        r.level = int(q.lng(11));
        rows.push_back(r);
    }
    return rows;
}

QString InvoiceBatchName(const QString& invoiceDate) {
    return QStringLiteral("Invoices %1").arg(invoiceDate);
}

SendSummary SendInvoiceScratch(Database& db, const MailSettings& settings,
                               MailTransport& transport, const QString& invoiceDate,
                               const SendOptions& options) {
    const QString problem = MailSettingsProblem(settings);
    if (!problem.isEmpty()) {
        throw MailError(problem);
    }
    const QString batch = InvoiceBatchName(invoiceDate);
    const QHash<qint64, QString> last = lastResults(db, batch, kInvoiceKind, true);
    int total = 0;
    {
        // This count of tmpInvoice serves only as the total passed to the progress callback.
        Query q(db, QStringLiteral("SELECT COUNT(*) FROM tmpInvoice"));
        q.exec();
        if (q.next()) {
            total = int(q.lng(0));
        }
    }
    SendSummary summary;
    bool stop = false;
    int done = 0;
    RenderInvoiceScratch(db, [&](RenderedInvoice&& invoice) {
        // Once stop is set, invoices still reaching the callback are ignored.
        if (stop) {
            return;
        }
        ++done;
        OutgoingMessage message;
        message.ownerId = invoice.ownerId;
        message.invoiceNo = invoice.number;
        message.name = invoice.name;
        message.email = std::move(invoice.email);
        // Recipients come from the rendered invoice's to list and replace any its e-mail carried.
        message.email.to = invoice.to;
        stop = sendOne(db, settings, transport, batch, kInvoiceKind, last, message, options,
                       summary);
        // Progress is asked after each invoice, whether it was sent, skipped or printed; a false
        // answer stops the batch and marks it cancelled.
        if (!stop && options.progress && !options.progress(done, total)) {
            summary.cancelled = true;
            stop = true;
        }
    });
    return summary;
}

SendSummary SendMessages(Database& db, const MailSettings& settings, MailTransport& transport,
                         const QString& batch, const QString& kind,
                         const std::vector<OutgoingMessage>& messages,
                         const SendOptions& options) {
    const QString problem = MailSettingsProblem(settings);
    if (!problem.isEmpty()) {
        throw MailError(problem);
    }
    const QHash<qint64, QString> last = lastResults(db, batch, kind, true);
    SendSummary summary;
    const int total = int(messages.size());
    // Messages go in the given order. The loop ends on a failure that stops the batch or on a
    // false progress answer, and the summary then holds only what was done.
    for (int i = 0; i < total; ++i) {
        if (sendOne(db, settings, transport, batch, kind, last, messages[size_t(i)], options,
                    summary)) {
            break;
        }
        if (options.progress && !options.progress(i + 1, total)) {
            summary.cancelled = true;
            break;
        }
    }
    return summary;
}

QStringList PlanInvoiceSend(Database& db, const QString& invoiceDate, const SendOptions& options) {
    // With settle false, planning writes nothing, and leftover "Sending" rows still show as
    // unconfirmed.
    const QHash<qint64, QString> last =
        lastResults(db, InvoiceBatchName(invoiceDate), kInvoiceKind, false);
    QStringList lines;
    // The inner join leaves out invoices whose owner is missing from tOwner. A line reads like
    // "Invoice 1042 J Smith: already sent".
    Query q(db, QStringLiteral("SELECT tmpInvoice.lngInvoiceNo, tmpInvoice.refOwnerID, "
                               "tmpInvoice.strInitials, tmpInvoice.strSurname, "
                               "tOwner.strAccountsEmail, tOwner.strEmail FROM tmpInvoice "
                               "INNER JOIN tOwner ON tOwner.OwnerIR = tmpInvoice.refOwnerID "
                               "ORDER BY tmpInvoice.InvoiceIR"));
    q.exec();
    while (q.next()) {
        QStringList to = EmailAddresses(q.str(4));
        if (to.isEmpty()) {
            to = EmailAddresses(q.str(5));
        }
        const QString who = QStringLiteral("Invoice %1 %2")
                                .arg(q.lng(0))
                                .arg(QStringLiteral("%1 %2").arg(q.str(2), q.str(3)).simplified());
        QString what;
        if (to.isEmpty()) {
            what = QStringLiteral("no e-mail address: print");
        } else {
            switch (stepFor(last.value(q.lng(1)), options.resendFailed)) {
                case Step::AlreadySent:
                    what = QStringLiteral("already sent");
                    break;
                case Step::Failed:
                    what = QStringLiteral("failed before: not sent again without resend");
                    break;
                case Step::Unconfirmed:
                    what = QStringLiteral("unconfirmed: check with the owner");
                    break;
                case Step::Send:
                    what = to.join(QStringLiteral("; "));
                    break;
            }
        }
        lines << QStringLiteral("%1: %2").arg(who, what);
    }
    return lines;
}

SmtpResult SendTestMessage(Database& db, const MailSettings& settings, MailTransport& transport) {
    const QString problem = MailSettingsProblem(settings);
    if (!problem.isEmpty()) {
        throw MailError(problem);
    }
    InvoiceEmail email;
    email.to = {settings.fromAddress.trimmed()};
    email.subject = QStringLiteral("Kelvo test message");
    email.body = QStringLiteral("This message was sent by Kelvo to test the e-mail settings.\n");
    applySender(email, settings);
    // applySender filled cc from Copy To; clearing it sends the test only to the sender's own
    // address.
    email.cc.clear();
    const QByteArray mime = MimeMessage(email, QDateTime::currentDateTime());
    // The batch is named by the second, so each test gets its own batch; owner and invoice are
    // logged as 0.
    const QString batch = QStringLiteral("Test %1").arg(stampNow());
    const qint64 row = logSending(db, batch, QStringLiteral("Test"), 0, 0, email.to.first(),
                                  QString::fromLatin1(email.messageId));
    // After logging, the result goes back to the caller unchanged, with no retry.
    const SmtpResult r = transport.send(email.from, email.to, mime);
    logResult(db, row, r);
    return r;
}

}  // namespace kelvo
