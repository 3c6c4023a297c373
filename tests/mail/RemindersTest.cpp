// Reminders: exactly the overdue owners, at the level of their oldest debt,
// with their figures; held-back owners left out; the next level only after
// the set days; sent through the local SMTP server and logged.

#include <QCoreApplication>
#include <QProcess>

#include "MailTestSupport.h"
#include "support/ToolEnvironment.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "mail/Reminders.h"
#include "mail/SendLog.h"
#include "mail/SmtpClient.h"

namespace kelvo::test {
namespace {

// Reminder fixture. It starts every owner with no debt, saves reminder texts whose subjects name
// the level, and gives a helper that lists who is due.
class Reminders : public MailTest {
  protected:
    void SetUp() override {
        MailTest::SetUp();
        // The fixture's owners start with their May charges as current debt.
        for (qint64 o : owners) {
            // All ages are zeroed so each test sets only the debts it needs.
            ages(o, 0, 0, 0, 0);
        }
        ages(paper, 0, 0, 0, 0);
        ReminderSettings s = LoadReminderSettings(db);
        s.bankDetails = QStringLiteral("First Bank 123456");
        s.daysBetween = 10;
        // The body lists each placeholder between bars, so one string comparison checks every
        // figure. Levels 2 and 3 reuse this body and differ only in subject, so a message's level
        // can be read from its subject.
        s.texts[0] = {QStringLiteral("Overdue {Reference}"),
                      QStringLiteral("{Name}|{Thirty}|{Sixty}|{Ninety}|{Overdue}|{Balance}|"
                                     "{Invoices}|{BankDetails}|")};
        s.texts[1] = {QStringLiteral("Second {Reference}"), s.texts[0].body};
        s.texts[2] = {QStringLiteral("Final {Reference}"), s.texts[0].body};
        SaveReminderSettings(db, s);
    }
    void ages(qint64 owner, double current, double thirty, double sixty, double ninety) {
        setAges(owner, current, thirty, sixty, ninety);
        // The closing balance is the sum of the four ages rounded to cents. For example, 0 + 5 +
        // 7.25 + 1000.01 gives 1012.26.
        execSql(db, QStringLiteral("UPDATE tOwner SET dblClosingBalance = ? WHERE OwnerIR = ?"),
                {FromCentsText(current + thirty + sixty + ninety), owner});
    }
    // Rounds to whole cents, so a sum such as 1012.26 carries no floating-point tail.
    static double FromCentsText(double v) { return double(qRound64(v * 100)) / 100; }
    // Lists entries as "name Llevel", for example "J Cele L3". The test below shows that level 0
    // gives every level, while 1 to 3 keeps just that one.
    QStringList due(const QDate& day, int level = 0) {
        QStringList out;
        for (const DueReminder& d : DueReminders(db, day, level)) {
            out << QStringLiteral("%1 L%2").arg(d.name).arg(d.level);
        }
        return out;
    }
    // Five days after kDate, 2011/05/31.
    const QDate june = QDate(2011, 6, 5);
};

TEST_F(Reminders, ExactlyTheOverdueOwnersAtTheLevelOfTheirOldestDebt) {
    const qint64 credit = mailedOwner(QStringLiteral("Eksteen"), QStringLiteral("e@x.example"));
    const qint64 held = mailedOwner(QStringLiteral("Fourie"), QStringLiteral("f@x.example"));
    ages(owners[0], 100, 0, 0, 0);          // current only: not overdue
    ages(owners[1], 10, 20.5, 0, 0);        // 30 days
    ages(owners[2], 0, 5, 7.25, 1000.01);   // 90+ days
    ages(paper, 0, 0, 40, 0);               // 60 days, no address
    ages(credit, -500, 100, 0, 0);          // owes nothing on balance
    // A held-back owner with 90+ day debt.
    ages(held, 0, 0, 0, 300);
    SetHoldReminders(db, held, true);
    // The level follows the oldest debt: 30 days gives 1, 60 gives 2 and 90+ gives 3. The owner
    // without an address is still due. The credit owner is not, since the balance is -400.
    EXPECT_EQ(due(june), (QStringList{"J Botha L1", "J Cele L3", "J Dlamini L2"}));
    EXPECT_EQ(due(june, 3), QStringList{"J Cele L3"});

    const std::vector<DueReminder> d = DueReminders(db, june, 3);
    ASSERT_EQ(d.size(), 1u);
    // Overdue is 5 + 7.25 + 1000.01 = 1012.26, equal to the balance because current is 0.
    // Reference is the owner id padded to five digits.
    EXPECT_EQ(FillReminder(QStringLiteral("{Name}|{Thirty}|{Sixty}|{Ninety}|{Overdue}|{Balance}|"
                                          "{BankDetails}|{Reference}"),
                           d[0], LoadReminderSettings(db)),
              QStringLiteral("J Cele|5.00|7.25|1000.01|1012.26|1012.26|First Bank 123456|%1")
                  .arg(ZeroPad5(owners[2])));
    SetHoldReminders(db, held, false);
    // Releasing the hold puts the held owner back among those due at level 3.
    EXPECT_EQ(due(june, 3), (QStringList{"J Cele L3", "J Fourie L3"}));
}

TEST_F(Reminders, SentToTheOverdueOwnersOnceAndTheNextLevelAfterTheSetDays) {
    ages(owners[1], 0, 20.5, 0, 0);
    ages(owners[2], 0, 0, 0, 80);
    ages(paper, 0, 0, 40, 0);
    LocalSmtp server;
    SmtpClient client(settingsFor(server), QString());
    // Only owners with an address get a message. The other is listed in paperOnly.
    SendSummary s = SendReminders(db, settingsFor(server), client, june);
    EXPECT_EQ(s.sent, 2);
    EXPECT_EQ(s.paperOnly, QStringList{QStringLiteral("J Dlamini")});
    ASSERT_EQ(server.messages().size(), 2);
    EXPECT_EQ(HeaderOf(server.messages()[0], QStringLiteral("To")),
              QStringLiteral("botha@owners.example"));
    EXPECT_EQ(HeaderOf(server.messages()[0], QStringLiteral("Subject")),
              QStringLiteral("Overdue %1").arg(ZeroPad5(owners[1])));
    EXPECT_EQ(HeaderOf(server.messages()[1], QStringLiteral("Subject")),
              QStringLiteral("Final %1").arg(ZeroPad5(owners[2])));
    const QByteArray body = server.messages()[0];
    // Skips the 10 bytes of "base64\r\n\r\n" and takes the text up to the first '-', which starts
    // the boundary. It then removes line breaks and decodes the result.
    const QByteArray text = QByteArray::fromBase64(
        body.mid(body.indexOf("base64\r\n\r\n") + 10).split('-').first().replace("\r\n", ""));
    // {Invoices} is empty here. The company name follows the body on its own line, ending in CRLF.
    EXPECT_EQ(QString::fromUtf8(text),
              QStringLiteral("J Botha|20.50|0.00|0.00|20.50|20.50||First Bank 123456|"
                             "Highveld Racing Stables\r\n"));
    // The log is read by the batch name built from the send day.
    const std::vector<SendLogRow> log = ReadSendLog(db, ReminderBatchName(june));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, QStringLiteral("Reminder"));
    EXPECT_EQ(log[0].level, 1);
    EXPECT_EQ(log[1].level, 3);

    // The same day again: nothing more.
    EXPECT_EQ(SendReminders(db, settingsFor(server), client, june).sent, 0);
    // Botha's debt ages to 60 days: the second level only after the set days.
    ages(owners[1], 0, 0, 20.5, 0);
    const QDate today = QDate::currentDate();  // the log's stamps are today's
    // With daysBetween 10, level 2 is due on the 10th day after the last reminder but not on the
    // 9th. The paper owner was never logged, so it stays due.
    EXPECT_EQ(due(today.addDays(9)), QStringList{"J Dlamini L2"});
    EXPECT_EQ(due(today.addDays(10)), (QStringList{"J Botha L2", "J Dlamini L2"}));
    // The same level again only a month later.
    EXPECT_EQ(due(today.addDays(29), 3), QStringList{});
    // Day 29 is still inside the month and day 30 is the first day the same level is due again.
    EXPECT_EQ(due(today.addDays(30), 3), QStringList{"J Cele L3"});
}

TEST_F(Reminders, BadSettingsAreRefusedNamingTheField) {
    ReminderSettings s = LoadReminderSettings(db);
    s.daysBetween = 0;
    // 0 is outside the allowed range of 1 to 365.
    EXPECT_EQ(ReminderSettingsProblem(s),
              QStringLiteral("Days Between Reminders must be a whole number from 1 to 365."));
    s.daysBetween = 7;
    // A line break in a subject would add a header line, so it is refused.
    s.texts[1].subject = QStringLiteral("Pay\r\nBcc: all@x.example");
    EXPECT_EQ(ReminderSettingsProblem(s),
              QStringLiteral("Subject of level 2 must be one line of text."));
    // Saving invalid settings throws, and the stored value stays at the 10 saved in SetUp.
    EXPECT_THROW(SaveReminderSettings(db, s), MailError);
    EXPECT_EQ(LoadReminderSettings(db).daysBetween, 10);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

TEST_F(Reminders, CommandLineSendsTheDueRemindersOnce) {
    ages(owners[1], 0, 20.5, 0, 0);
    ages(owners[2], 0, 0, 0, 80);
    LocalSmtp server;
    // The fixture's connection is closed before the command-line tool opens the same data folder.
    db.close();
    auto run = [&](const QStringList& extra) {
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        // The tool is found one folder above the test executable.
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli"),
                QStringList{QStringLiteral("send"), QStringLiteral("--data-dir"), dataDir(),
                            QStringLiteral("--smtp"),
                            QStringLiteral("smtp://127.0.0.1:%1").arg(server.port())} +
                    extra);
        // Closing stdin means the tool never waits for input.
        p.closeWriteChannel();
        p.waitForFinished(-1);
        QString said = QString::fromUtf8(p.readAllStandardOutput());
        // Stdout is kept whole, and from stderr only lines starting with "send: " are appended.
        for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split('\n')) {
            if (line.startsWith(QStringLiteral("send: "))) {
                said += line + QLatin1Char('\n');
            }
        }
        return std::make_pair(p.exitCode(), said);
    };
    // A dry run lists each due owner with the address and sends nothing. The paper owner has no
    // debt here, so it is not listed.
    const auto dry = run({QStringLiteral("--reminders"), QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.second, QStringLiteral("Level 1 J Botha: botha@owners.example\n"
                                         "Level 3 J Cele: cele@owners.example\n"
                                         "Dry run: 2 reminders due; nothing was sent.\n"));
    // Level 3 sends only the 90+ owner first. The plain run then finds only the level 1 owner
    // still due, which is why the messages arrive in that order.
    const auto third = run({QStringLiteral("--reminders"), QStringLiteral("--level"),
                            QStringLiteral("3")});
    EXPECT_EQ(third.second, QStringLiteral("Sent 1 reminder; 0 failed; 0 sent or failed before "
                                           "(not sent again).\n"));
    const auto all = run({QStringLiteral("--reminders")});
    EXPECT_EQ(all.second, QStringLiteral("Sent 1 reminder; 0 failed; 0 sent or failed before "
                                         "(not sent again).\n"));
    // Once both are logged, a further run sends nothing.
    EXPECT_EQ(run({QStringLiteral("--reminders")}).second,
              QStringLiteral("Sent 0 reminders; 0 failed; 0 sent or failed before (not sent "
                             "again).\n"));
    ASSERT_EQ(server.messages().size(), 2);
    EXPECT_EQ(HeaderOf(server.messages()[0], QStringLiteral("To")),
              QStringLiteral("cele@owners.example"));
    EXPECT_EQ(HeaderOf(server.messages()[1], QStringLiteral("To")),
              QStringLiteral("botha@owners.example"));

    const auto badLevel = run({QStringLiteral("--reminders"), QStringLiteral("--level"),
                               QStringLiteral("4")});
    // An out-of-range level ends with exit code 2 and a "send: " line on stderr.
    EXPECT_EQ(badLevel.first, 2);
    EXPECT_EQ(badLevel.second, QStringLiteral("send: --level takes 1, 2 or 3 (got \"4\")\n"));
}

}  // namespace
}  // namespace kelvo::test
