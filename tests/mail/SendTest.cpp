// E-mailing the month's invoices through a local SMTP server: what arrives,
// the send log, each kind of failure, and batches that resume without
// sending anything twice.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <set>

#include "MailTestSupport.h"
#include "db/Database.h"
#include "mail/MailPassword.h"
#include "mail/SendLog.h"
#include "mail/SmtpClient.h"
#include "reports/InvoiceExport.h"
#include "support/ToolEnvironment.h"

namespace kelvo::test {
namespace {

// Every send and every log read names its batch with InvoiceBatchName of this one value, so a
// later run finds the rows of an earlier one and can skip or resend from them.
const QString kDate = QStringLiteral("2011/05/31");

// Each test builds the invoices into the fixture's database and sends them through one or more
// LocalSmtp servers. It then checks three things against each other: the summary returned, the
// rows of the send log, and the messages the servers actually hold.
class Send : public MailTest {
  protected:
    QString pdfText(const QByteArray& pdf, const QString& name) {
        // Each call needs its own name, because the sent copy and the rendered copy of one invoice
        // are written side by side, and a shared name would overwrite the first before both are
        // read.
        const QString path = QDir(outDir()).filePath(name + QStringLiteral(".pdf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        f.close();
        return PdfText(path);
    }
    // The results of the log, "surname-owner-key:result", in log order.
    QStringList logResults() {
        QStringList out;
        // There is one entry per log row, in the order ReadSendLog returns them, so a test can
        // compare the whole log at once. For example, a first owner sent and a second failed gives
        // the owners' keys with ":Sent" and ":Failed" in that order.
        for (const SendLogRow& r : ReadSendLog(db, InvoiceBatchName(kDate))) {
            out << QStringLiteral("%1:%2").arg(r.ownerId).arg(r.result);
        }
        return out;
    }
    // How many messages of the servers went to each address.
    static std::map<QString, int> delivered(const std::vector<const LocalSmtp*>& servers) {
        std::map<QString, int> count;
        // Counts are summed over all the servers given, so an address that got one message from
        // each of two servers counts 2 and no longer equals eachOnce.
        for (const LocalSmtp* s : servers) {
            for (const QByteArray& m : s->messages()) {
                ++count[HeaderOf(m, QStringLiteral("To"))];
            }
        }
        return count;
    }
    // Three owners with an address, each expected exactly once; the owner who is printed instead
    // has no address and never appears here.
    const std::map<QString, int> eachOnce{{"adams@owners.example", 1},
                                          {"botha@owners.example", 1},
                                          {"cele@owners.example", 1}};
};

TEST_F(Send, DeliversEachInvoiceOnceWithItsPdfAndLogsIt) {
    buildInvoices();
    std::map<qint64, QByteArray> pdfs;
    // The PDFs the export itself renders, kept by owner key, are the reference that the
    // attachments are compared against further down.
    RenderInvoiceScratch(db, [&](RenderedInvoice&& r) { pdfs[r.ownerId] = r.pdf; });
    LocalSmtp server;
    // The password is empty because this LocalSmtp is started without --auth, so no login takes
    // place.
    SmtpClient client(settingsFor(server), QString());
    // Three owners have an address and are sent. The one without an address is listed by name in
    // paperOnly and counts as neither sent nor failed.
    const SendSummary s = SendInvoiceScratch(db, settingsFor(server), client, kDate);
    EXPECT_EQ(s.sent, 3);
    EXPECT_EQ(s.failed, 0);
    EXPECT_EQ(s.paperOnly, QStringList{QStringLiteral("J Dlamini")});

    const QList<QByteArray> got = server.messages();
    ASSERT_EQ(got.size(), 3);
    const std::vector<SendLogRow> log = ReadSendLog(db, InvoiceBatchName(kDate));
    ASSERT_EQ(log.size(), 3u);
    // The loop pairs the i-th message received with the i-th log row, so it also checks that the
    // log is written in sending order.
    for (int i = 0; i < 3; ++i) {
        const QByteArray& m = got[i];
        const SendLogRow& row = log[size_t(i)];
        EXPECT_EQ(row.result, kSendSent);
        EXPECT_TRUE(row.reply.startsWith(QStringLiteral("250 2.0.0 Ok: queued as KELVO")))
            << row.reply.toStdString();
        EXPECT_EQ(HeaderOf(m, QStringLiteral("Message-ID")), row.messageId);
        EXPECT_EQ(HeaderOf(m, QStringLiteral("To")), row.address);
        EXPECT_EQ(HeaderOf(m, QStringLiteral("From")),
                  QStringLiteral("\"Highveld Racing Stables\" <accounts@highveld.example>"));
        EXPECT_EQ(HeaderOf(m, QStringLiteral("Reply-To")),
                  QStringLiteral("office@highveld.example"));
        EXPECT_EQ(HeaderOf(m, QStringLiteral("Cc")), QStringLiteral("copies@highveld.example"));
        EXPECT_EQ(HeaderOf(m, QStringLiteral("X-Unsent")), QString());
        // The envelope must hold the owner and then the Cc address; a Cc header alone does not
        // make the server deliver the copy.
        EXPECT_EQ(server.recipients(i),
                  (QStringList{row.address, QStringLiteral("copies@highveld.example")}));
        // The invoice's PDF, whole (each rendering stamps its own creation time).
        const QByteArray attached = AttachmentOf(m);
        EXPECT_TRUE(attached.startsWith("%PDF-"));
        EXPECT_TRUE(attached.trimmed().endsWith("%%EOF"));
        // The names sent%1 and made%1 keep the two files of each invoice apart.
        EXPECT_EQ(pdfText(attached, QStringLiteral("sent%1").arg(i)),
                  pdfText(pdfs.at(row.ownerId), QStringLiteral("made%1").arg(i)))
            << "owner " << row.ownerId;
    }
    // Across the whole batch, no address received more than one message.
    EXPECT_EQ(delivered({&server}), eachOnce);

    // Run again: nothing more goes.
    const SendSummary again = SendInvoiceScratch(db, settingsFor(server), client, kDate);
    EXPECT_EQ(again.sent, 0);
    // All three log rows are already Sent, so each is counted as skipped and the server still
    // holds three messages.
    EXPECT_EQ(again.skipped, 3);
    EXPECT_EQ(server.messages().size(), 3);
}

TEST_F(Send, ARefusedRecipientIsLoggedAndTheBatchGoesOn) {
    buildInvoices();
    {
        // The --refuse option makes the server reject that one recipient with the 550 reply
        // checked below; the other two go through.
        LocalSmtp server({QStringLiteral("--refuse"), QStringLiteral("botha@owners.example")});
        SmtpClient client(settingsFor(server), QString());
        const SendSummary s = SendInvoiceScratch(db, settingsFor(server), client, kDate);
        EXPECT_EQ(s.sent, 2);
        EXPECT_EQ(s.failed, 1);
        // A refused recipient fails only its own invoice. The batch does not stop, so stoppedBy
        // stays empty.
        EXPECT_TRUE(s.stoppedBy.isEmpty());
        const std::vector<SendLogRow> log = ReadSendLog(db, InvoiceBatchName(kDate));
        ASSERT_EQ(log.size(), 3u);
        // The refused owner is second in log order, the same place it has in owners.
        EXPECT_EQ(log[1].ownerId, owners[1]);
        EXPECT_EQ(log[1].result, kSendFailed);
        EXPECT_TRUE(log[1].reply.contains(QStringLiteral("550 5.1.1 <botha@owners.example>: "
                                                         "Recipient address rejected")))
            << log[1].reply.toStdString();
        EXPECT_EQ(server.messages().size(), 2);
    }
    // Resend Failed: only the refused one goes, once.
    LocalSmtp fixed;
    SmtpClient client(settingsFor(fixed), QString());
    SendOptions resend;
    resend.resendFailed = true;
    // With resendFailed, only the Failed row is tried again; the two Sent rows are counted as
    // skipped.
    const SendSummary s = SendInvoiceScratch(db, settingsFor(fixed), client, kDate, resend);
    EXPECT_EQ(s.sent, 1);
    EXPECT_EQ(s.skipped, 2);
    ASSERT_EQ(fixed.messages().size(), 1);
    EXPECT_EQ(HeaderOf(fixed.messages()[0], QStringLiteral("To")),
              QStringLiteral("botha@owners.example"));
}

TEST_F(Send, RefusedLoginStopsTheBatchAndTheRightPasswordSendsTheRest) {
    buildInvoices();
    // The --auth option sets the one user:password pair the server accepts, and settings.user must
    // match its user part.
    LocalSmtp server({QStringLiteral("--auth"), QStringLiteral("office:s3cret")});
    MailSettings settings = settingsFor(server);
    settings.user = QStringLiteral("office");
    {
        SmtpClient wrong(settings, QStringLiteral("guess"));
        // The 535 refusal of the login stops the whole batch at the first owner. One Failed row is
        // logged, and the other two owners get no row at all.
        const SendSummary s = SendInvoiceScratch(db, settings, wrong, kDate);
        EXPECT_EQ(s.sent, 0);
        EXPECT_EQ(s.failed, 1);
        EXPECT_TRUE(s.stoppedBy.contains(QStringLiteral("535"))) << s.stoppedBy.toStdString();
        EXPECT_EQ(logResults(), QStringList{QStringLiteral("%1:Failed").arg(owners[0])});
    }
    SmtpClient right(settings, QStringLiteral("s3cret"));
    SendOptions resend;
    resend.resendFailed = true;
    // resendFailed retries the Failed row and also sends the two owners that never got a row, so
    // all three go, each once.
    const SendSummary s = SendInvoiceScratch(db, settings, right, kDate, resend);
    EXPECT_EQ(s.sent, 3);
    EXPECT_EQ(delivered({&server}), eachOnce);
}

TEST_F(Send, StartTlsVerifiesTheServersCertificate) {
    buildInvoices();
    QTemporaryDir certDir;
    // The certificate and key files live in certDir, which must outlive the server that reads
    // them.
    const TestCertificate cert = MakeTestCertificate(certDir.path());
    LocalSmtp server({QStringLiteral("--cert"), cert.cert, QStringLiteral("--key"), cert.key,
                      QStringLiteral("--auth"), QStringLiteral("office:s3cret")});
    MailSettings settings = settingsFor(server);
    settings.security = SmtpSecurity::StartTls;
    settings.user = QStringLiteral("office");
    {
        // A certificate nobody vouches for: nothing is sent.
        SmtpClient untrusting(settings, QStringLiteral("s3cret"));
        // This client is given no certificate to trust, so STARTTLS verification fails before any
        // message goes. The batch stops with a reason, and the server holds nothing.
        const SendSummary s = SendInvoiceScratch(db, settings, untrusting, kDate);
        EXPECT_EQ(s.sent, 0);
        EXPECT_FALSE(s.stoppedBy.isEmpty());
        EXPECT_EQ(server.messages().size(), 0);
    }
    // The third argument names the certificate file the client trusts, so the same self-made
    // certificate now verifies.
    SmtpClient trusting(settings, QStringLiteral("s3cret"), cert.cert);
    SendOptions resend;
    resend.resendFailed = true;
    EXPECT_EQ(SendInvoiceScratch(db, settings, trusting, kDate, resend).sent, 3);
    EXPECT_EQ(delivered({&server}), eachOnce);
}

TEST_F(Send, AServerThatDropsMidBatchLosesNothingAndSendsNothingTwice) {
    buildInvoices();
    {
        // The --drop-after 1 option makes the server end the connection after one message. The two
        // invoices after it are logged as Failed rather than vanishing from the log.
        LocalSmtp dropping({QStringLiteral("--drop-after"), QStringLiteral("1")});
        SmtpClient client(settingsFor(dropping), QString());
        const SendSummary s = SendInvoiceScratch(db, settingsFor(dropping), client, kDate);
        EXPECT_EQ(s.sent, 1);
        EXPECT_EQ(s.failed, 2);
        EXPECT_EQ(dropping.messages().size(), 1);
        EXPECT_EQ(logResults(), (QStringList{QStringLiteral("%1:Sent").arg(owners[0]),
                                             QStringLiteral("%1:Failed").arg(owners[1]),
                                             QStringLiteral("%1:Failed").arg(owners[2])}));
    }
    LocalSmtp server;
    SmtpClient client(settingsFor(server), QString());
    SendOptions resend;
    resend.resendFailed = true;
    // Only the two Failed rows go and the first owner's Sent row is skipped, so the second owner's
    // invoice is the first to arrive.
    EXPECT_EQ(SendInvoiceScratch(db, settingsFor(server), client, kDate, resend).sent, 2);
    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_EQ(HeaderOf(server.messages()[0], QStringLiteral("To")),
              QStringLiteral("botha@owners.example"));
}

// Sends through the server, then ends (as a killed program would) before the
// log hears the answer.
class KilledAfter : public MailTransport {
  public:
    // m_left counts down on each send. The exception is thrown only when it reaches exactly zero,
    // after the inner send has returned, so that message is delivered but the caller never gets
    // its result. Later calls drive m_left below zero and are passed straight through.
    KilledAfter(MailTransport& inner, int sends) : m_inner(inner), m_left(sends) {}
    SmtpResult send(const QString& from, const QStringList& to, const QByteArray& m) override {
        SmtpResult r = m_inner.send(from, to, m);
        if (--m_left == 0) {
            throw std::runtime_error("killed");
        }
        return r;
    }

  private:
    MailTransport& m_inner;
    int m_left;
};

TEST_F(Send, ACancelledOrKilledBatchResumesWithTheRestOnly) {
    buildInvoices();
    LocalSmtp server;
    SmtpClient client(settingsFor(server), QString());
    SendOptions cancelAfterFirst;
    // The batch goes on while progress returns true. Since done < 1 turns false once one invoice
    // is done, the batch is cancelled after exactly one.
    cancelAfterFirst.progress = [](int done, int) { return done < 1; };
    const SendSummary cancelled =
        SendInvoiceScratch(db, settingsFor(server), client, kDate, cancelAfterFirst);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.sent, 1);
    EXPECT_EQ(server.messages().size(), 1);

    // This run sends the second owner's invoice through client and then throws, so the server has
    // the message but the log never hears the reply.
    KilledAfter killed(client, 1);
    EXPECT_THROW(SendInvoiceScratch(db, settingsFor(server), killed, kDate), std::runtime_error);
    EXPECT_EQ(server.messages().size(), 2);
    // The row left at Sending shows that the log marks an invoice before handing it to the
    // transport; the third owner has no row yet.
    EXPECT_EQ(logResults(), (QStringList{QStringLiteral("%1:Sent").arg(owners[0]),
                                         QStringLiteral("%1:Sending").arg(owners[1])}));

    // Resumed: the one on its way when the program ended is not sent again
    // (it is marked Unconfirmed), the rest goes once.
    SendOptions resend;
    resend.resendFailed = true;
    // On resume, the Sending row becomes Unconfirmed and is not resent, the first owner's Sent row
    // is skipped, and only the third owner's invoice goes.
    const SendSummary resumed = SendInvoiceScratch(db, settingsFor(server), client, kDate, resend);
    EXPECT_EQ(resumed.sent, 1);
    EXPECT_EQ(resumed.unconfirmed, 1);
    EXPECT_EQ(resumed.skipped, 1);
    EXPECT_EQ(delivered({&server}), eachOnce);
    EXPECT_EQ(logResults(), (QStringList{QStringLiteral("%1:Sent").arg(owners[0]),
                                         QStringLiteral("%1:Unconfirmed").arg(owners[1]),
                                         QStringLiteral("%1:Sent").arg(owners[2])}));
}

TEST_F(Send, TheTestMessageGoesToTheSender) {
    LocalSmtp server;
    SmtpClient client(settingsFor(server), QString());
    // No invoices are built, because the test message needs only the settings and is addressed to
    // the sender address itself.
    const SmtpResult r = SendTestMessage(db, settingsFor(server), client);
    EXPECT_TRUE(r.sent) << r.reply.toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(HeaderOf(server.messages()[0], QStringLiteral("To")),
              QStringLiteral("accounts@highveld.example"));
    EXPECT_EQ(HeaderOf(server.messages()[0], QStringLiteral("Subject")),
              QStringLiteral("Kelvo test message"));
}

TEST_F(Send, CommandLineSendsEachInvoiceOnce) {
    LocalSmtp server({QStringLiteral("--auth"), QStringLiteral("office:s3cret")});
    // The fixture's own connection is closed before the command-line tool opens the same data
    // directory in another process.
    db.close();
    auto run = [&](const QStringList& extra) {
        QProcess p;
        QProcessEnvironment env = ToolEnvironment();
        // The password comes from the environment and matches the server's --auth pair; --user
        // gives the user name on the command line.
        env.insert(QStringLiteral("KELVO_SMTP_PASSWORD"), QStringLiteral("s3cret"));
        p.setProcessEnvironment(env);
        // The tool is looked for one directory above the test program's own directory.
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli"),
                QStringList{QStringLiteral("send"), QStringLiteral("--data-dir"), dataDir(),
                            QStringLiteral("--invoices"), kDate, QStringLiteral("--smtp"),
                            QStringLiteral("smtp://127.0.0.1:%1").arg(server.port()),
                            QStringLiteral("--user"), QStringLiteral("office")} +
                    extra);
        // Closing standard input makes any read of it by the tool end at once instead of waiting;
        // the -1 means the wait has no time limit.
        p.closeWriteChannel();
        p.waitForFinished(-1);
        // What it says (its errors after the toolkit's own notes).
        QString said = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split('\n')) {
            if (line.startsWith(QStringLiteral("send: "))) {
                said += line + QLatin1Char('\n');
            }
        }
        return std::make_pair(p.exitCode(), said);
    };
    // A dry run lists each invoice with its address and each owner without one, and sends nothing.
    const auto dry = run({QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.first, 0) << dry.second.toStdString();
    EXPECT_TRUE(dry.second.contains(QStringLiteral("Invoice 2 J Botha: botha@owners.example\n")))
        << dry.second.toStdString();
    EXPECT_TRUE(dry.second.contains(QStringLiteral("J Dlamini: no e-mail address: print\n")));
    EXPECT_EQ(server.messages().size(), 0);

    const auto first = run({});
    EXPECT_EQ(first.first, 0) << first.second.toStdString();
    // This is the exact summary of a first run: three sent, none sent before, and the one owner
    // without an address named for printing.
    EXPECT_EQ(first.second,
              QStringLiteral("Sent 3 invoices; 0 failed; 0 sent or failed before (not sent "
                             "again).\n1 owners have no e-mail address (print): J Dlamini\n"));
    const auto second = run({});
    // The second run finds all three in the log and sends none.
    EXPECT_TRUE(second.second.startsWith(
        QStringLiteral("Sent 0 invoices; 0 failed; 3 sent or failed before")))
        << second.second.toStdString();
    EXPECT_EQ(delivered({&server}), eachOnce);

    const auto both = run({QStringLiteral("--starttls"), QStringLiteral("--tls")});
    // Asking for both security modes is a usage error, giving exit code 2 and only the tool's one
    // error line.
    EXPECT_EQ(both.first, 2);
    EXPECT_EQ(both.second, QStringLiteral("send: give --starttls or --tls, not both\n"));
}

}  // namespace
}  // namespace kelvo::test
