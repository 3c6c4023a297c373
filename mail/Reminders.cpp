/*
 * Finds the owners a reminder is due for, fills each level's subject and text with their figures,
 * and hands the messages to SendMessages under a batch name for the day. Settings come from
 * tReminderSettings and tReminderText, laid over built-in texts. DueReminders combines the send
 * log's last reminder per owner with the ledger's aged balances to choose the level and the
 * timing. SendReminders loads the settings, asks DueReminders and runs FillReminder on each
 * subject and body.
 */
#include "mail/Reminders.h"

#include <QDateTime>
#include <QHash>

#include "common/Money.h"
#include "common/Session.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "ledger/Ledger.h"

namespace kelvo {

namespace {

// DueReminders counts only log rows of this kind.
const QString kReminderKind = QStringLiteral("Reminder");
// A reminder at the same or a lower level than the last one waits at least this many days, or
// daysBetween when that is longer.
constexpr int kSameLevelAgainDays = 30;

// level must be 1 to kReminderLevels, as it indexes the arrays at level - 1. The body ends with
// "Kind regards" and a line break, and SendReminders appends the sender name after it.
ReminderText builtInText(int level) {
    static const char* const subjects[kReminderLevels] = {
        "Reminder: your account is overdue", "Second reminder: your account is overdue",
        "Final reminder: your account is seriously overdue"};
    static const char* const openings[kReminderLevels] = {
        "Our records show that part of your account is overdue.",
        "We wrote to you before about the overdue part of your account, which is still unpaid.",
        "Despite our reminders the overdue part of your account remains unpaid. Please pay it "
        "now or contact us."};
    ReminderText t;
    t.subject = QString::fromLatin1(subjects[level - 1]);
    t.body = QStringLiteral("Dear {Name}\n\n%1\n\n30 days: {Thirty}\n60 days: {Sixty}\n"
                            "90 days and more: {Ninety}\nOverdue: {Overdue}\n"
                            "Balance: {Balance}\nInvoices: {Invoices}\n\n"
                            "Please pay into:\n{BankDetails}\nReference: {Reference}\n\n"
                            "Kind regards\n")
                 .arg(QString::fromLatin1(openings[level - 1]));
    return t;
}

// Two decimals, no currency sign or grouping, worked in whole cents: if ToCents gives -1205 the
// text is "-12.05", and 700 gives "7.00".
QString money(double amount) {
    const qint64 c = ToCents(amount);
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3")
        .arg(c < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// The oldest bucket holding at least one cent decides: thirty 10.00, sixty 0 and ninety 5.00 give
// level 3. Zero or negative buckets raise nothing, and 0 means nothing is overdue.
int levelOf(const AgedBalances& b) {
    if (ToCents(b.ninety) > 0) {
        return 3;
    }
    if (ToCents(b.sixty) > 0) {
        return 2;
    }
    if (ToCents(b.thirty) > 0) {
        return 1;
    }
    return 0;
}

bool hasLineBreak(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Built-in texts go in first, so a level without a stored row keeps its built-in subject and body.
// Without a settings row, daysBetween stays 14 and the bank details stay empty.
ReminderSettings LoadReminderSettings(Database& db) {
    ReminderSettings s;
    for (int level = 1; level <= kReminderLevels; ++level) {
        s.texts[size_t(level - 1)] = builtInText(level);
    }
    Query q(db, QStringLiteral("SELECT lngDaysBetween, strBankDetails FROM tReminderSettings "
                               "ORDER BY ReminderSettingsIR LIMIT 1"));
    q.exec();
    if (q.next()) {
        s.daysBetween = int(q.lng(0));
        s.bankDetails = q.str(1);
    }
    Query t(db, QStringLiteral("SELECT intLevel, strSubject, strBody FROM tReminderText"));
    t.exec();
    while (t.next()) {
        const int level = int(t.lng(0));
        // Rows with a level outside 1 to 3 are ignored; when several rows share a level, the one
        // read last wins.
        if (level >= 1 && level <= kReminderLevels) {
            s.texts[size_t(level - 1)] = {t.str(1), t.str(2)};
        }
    }
    return s;
}

QString ReminderSettingsProblem(const ReminderSettings& s) {
    if (s.daysBetween < 1 || s.daysBetween > 365) {
        return QStringLiteral("Days Between Reminders must be a whole number from 1 to 365.");
    }
    for (int level = 1; level <= kReminderLevels; ++level) {
        const ReminderText& t = s.texts[size_t(level - 1)];
        // The subject must be one line; the body may hold line breaks and only needs some
        // non-blank text.
        if (t.subject.trimmed().isEmpty() || hasLineBreak(t.subject)) {
            return QStringLiteral("Subject of level %1 must be one line of text.").arg(level);
        }
        if (t.body.trimmed().isEmpty()) {
            return QStringLiteral("Text of level %1 must not be empty.").arg(level);
        }
    }
    return {};
}

void SaveReminderSettings(Database& db, const ReminderSettings& s) {
    const QString problem = ReminderSettingsProblem(s);
    if (!problem.isEmpty()) {
        throw MailError(problem);
    }
    Transaction t(db);
    // Both tables are emptied and refilled before the commit, so after a save tReminderText holds
    // one row per level. Subjects are stored trimmed and bodies as typed.
    Query(db, QStringLiteral("DELETE FROM tReminderSettings")).exec();
    Query(db, QStringLiteral("INSERT INTO tReminderSettings (lngDaysBetween, strBankDetails) "
                             "VALUES (?, ?)"),
          {s.daysBetween, s.bankDetails})
        .exec();
    Query(db, QStringLiteral("DELETE FROM tReminderText")).exec();
    for (int level = 1; level <= kReminderLevels; ++level) {
        const ReminderText& text = s.texts[size_t(level - 1)];
        Query(db, QStringLiteral("INSERT INTO tReminderText (intLevel, strSubject, strBody) "
                                 "VALUES (?, ?, ?)"),
              {level, text.subject.trimmed(), text.body})
            .exec();
    }
    t.commit();
}

// Stored as 1 or 0; DueReminders treats both 0 and NULL as not held.
void SetHoldReminders(Database& db, qint64 ownerId, bool hold) {
    Query(db, QStringLiteral("UPDATE tOwner SET bHoldReminders = ? WHERE OwnerIR = ?"),
          {hold ? 1 : 0, ownerId})
        .exec();
}

// Collects each owner's last reminder from the log and reads every owner not held back. It then
// drops owners without a positive closing balance or an overdue bucket, filters the rest by level
// and timing, and gathers their recent invoice numbers. onlyLevel 0 means every level.
std::vector<DueReminder> DueReminders(Database& db, const QDate& today, int onlyLevel) {
    const ReminderSettings settings = LoadReminderSettings(db);
    // Each owner's last reminder that went (or may have gone): level and day.
    struct Last {
        int level = 0;
        QDate date;
    };
    QHash<qint64, Last> last;
    {
        // Failed sends are not counted, so they do not delay the next reminder. Rows are read in
        // log order, so each insert overwrites the earlier one and the hash ends with each owner's
        // latest reminder.
        Query q(db, QStringLiteral("SELECT refOwnerID, intLevel, dteStamp FROM tSendLog "
                                   "WHERE strKind = ? AND strResult IN (?, ?, ?, ?) "
                                   "ORDER BY SendLogIR"),
                {kReminderKind, kSendSent, kSendSending, kSendUnconfirmed,
                 QStringLiteral("Printed")});
        q.exec();
        while (q.next()) {
            // Only the date part of the stamp is used. A stamp that cannot be read counts as
            // today, which holds that owner back for at least daysBetween days.
            last.insert(q.lng(0), {int(q.lng(1)),
                                   ParseDateText(q.str(2).left(10)).value_or(today)});
        }
    }
    // Invoice window: from the first of the month three months before today's month up to, but not
    // including, the first of today's month.
    const QString threeMonthsBack =
        DateText(QDate(today.year(), today.month(), 1).addMonths(-3));
    const QString monthStart = DateText(QDate(today.year(), today.month(), 1));
    std::vector<DueReminder> due;
    Query q(db, QStringLiteral("SELECT OwnerIR, strTitle, strInitials, strSurname, "
                               "strAccountsEmail, strEmail FROM tOwner "
                               "WHERE bHoldReminders = 0 OR bHoldReminders IS NULL "
                               "ORDER BY strSurname, strInitials, OwnerIR"));
    q.exec();
    std::vector<DueReminder> owners;
    while (q.next()) {
        DueReminder d;
        d.ownerId = q.lng(0);
        d.name = QStringLiteral("%1 %2 %3").arg(q.str(1), q.str(2), q.str(3)).simplified();
        // The accounts address is used first and the general address only when that gives none;
        // with no address, to stays empty and the reminder goes on paper.
        d.to = EmailAddresses(q.str(4));
        if (d.to.isEmpty()) {
            d.to = EmailAddresses(q.str(5));
        }
        owners.push_back(d);
    }
    for (DueReminder& d : owners) {
        OwnerBalances b;
        if (!ReadOwnerBalances(db, d.ownerId, &b) || ToCents(b.closing) <= 0) {
            continue;
        }
        d.buckets = b.buckets;
        d.closing = b.closing;
        d.level = levelOf(b.buckets);
        if (d.level == 0 || (onlyLevel > 0 && d.level != onlyLevel)) {
            continue;
        }
        if (last.contains(d.ownerId)) {
            const Last& l = last.value(d.ownerId);
            const qint64 days = l.date.daysTo(today);
            // With daysBetween 14 and a level 1 reminder twenty days ago, level 2 is due now
            // (higher, 20 ≥ 14), but level 1 again is not (20 < 30).
            const bool higher = d.level > l.level && days >= settings.daysBetween;
            const bool again = d.level <= l.level &&
                               days >= std::max<qint64>(kSameLevelAgainDays, settings.daysBetween);
            if (!higher && !again) {
                continue;
            }
        }
        Query inv(db, QStringLiteral("SELECT lngInvoiceNo FROM tInvoice WHERE refOwnerID = ? "
                                     "AND dteInvoiceDate >= ? AND dteInvoiceDate < ? "
                                     "ORDER BY dteInvoiceDate, lngInvoiceNo"),
                  {d.ownerId, threeMonthsBack, monthStart});
        inv.exec();
        while (inv.next()) {
            d.invoiceNumbers << QString::number(inv.lng(0));
        }
        due.push_back(d);
    }
    return due;
}

QString FillReminder(const QString& text, const DueReminder& d, const ReminderSettings& s) {
    QString out = text;
    // The buckets are summed in whole cents and then converted back.
    const double overdue = FromCents(ToCents(d.buckets.thirty) + ToCents(d.buckets.sixty) +
                                     ToCents(d.buckets.ninety));
    const std::pair<const char*, QString> values[] = {
        {"{Name}", d.name},
        {"{Thirty}", money(d.buckets.thirty)},
        {"{Sixty}", money(d.buckets.sixty)},
        {"{Ninety}", money(d.buckets.ninety)},
        {"{Overdue}", money(overdue)},
        {"{Balance}", money(d.closing)},
        {"{Invoices}", d.invoiceNumbers.join(QStringLiteral(", "))},
        {"{BankDetails}", s.bankDetails},
        {"{Reference}", ZeroPad5(d.ownerId)},
    };
    // Each key is replaced wherever it appears, in the array's order. A value holding a later key,
    // such as bank details containing "{Reference}", gets that key filled too.
    for (const auto& [key, value] : values) {
        out.replace(QLatin1String(key), value);
    }
    return out;
}

// One batch per day, so a second run on the same day continues the same log entries.
QString ReminderBatchName(const QDate& today) {
    return QStringLiteral("Reminders %1").arg(DateText(today));
}

SendSummary SendReminders(Database& db, const MailSettings& mail, MailTransport& transport,
                          const QDate& today, int level, const SendOptions& options) {
    const QString problem = MailSettingsProblem(mail);
    if (!problem.isEmpty()) {
        throw MailError(problem);
    }
    const ReminderSettings settings = LoadReminderSettings(db);
    const QString batch = ReminderBatchName(today);
    std::vector<OutgoingMessage> messages;
    for (const DueReminder& d : DueReminders(db, today, level)) {
        OutgoingMessage m;
        m.ownerId = d.ownerId;
        m.name = d.name;
        m.level = d.level;
        m.email.to = d.to;
        // d.level is 1 to 3 here because DueReminders drops level 0, so the index is in range.
        const ReminderText& text = settings.texts[size_t(d.level - 1)];
        m.email.subject = FillReminder(text.subject, d, settings);
        // The sender name goes after the filled body, under the text's closing line.
        m.email.body = FillReminder(text.body, d, settings) + mail.fromName.trimmed() +
                       QLatin1Char('\n');
        messages.push_back(std::move(m));
    }
    return SendMessages(db, mail, transport, batch, kReminderKind, messages, options);
}

}  // namespace kelvo
