#pragma once
// Reminders to owners with overdue balances, at three levels: 1 when the
// oldest overdue money is 30 days old, 2 at 60, 3 at 90 days and more, as the
// ledger's aged balances of the owner say (tOwner's buckets). The office edits
// each level's subject and text; the placeholders are filled from the owner's
// figures. Every reminder is logged in the send log (kind "Reminder").
//
// A reminder is due for an owner who owes money (closing balance above 0)
// with some of it 30 days or older, who is not held back (Owner Details), and
// whose last reminder is either none, or of a lower level and at least the
// set number of days ago, or of the same or a higher level and at least 30
// days (and the set number of days) ago.

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "ledger/Aging.h"
#include "mail/SendLog.h"

namespace kelvo {

class Database;

// The placeholders of the reminder texts.
//   {Name}      the owner as addressed ("Mr J Smith")
//   {Thirty} {Sixty} {Ninety}  the amounts 30, 60 and 90+ days old
//   {Overdue}   the three added
//   {Balance}   the closing balance
//   {Invoices}  the numbers of his invoices of the last three months
//   {BankDetails}  the bank details of the reminder settings
//   {Reference} the payment reference: his owner code
inline constexpr int kReminderLevels = 3;

struct ReminderText {
    QString subject;
    QString body;
};

struct ReminderSettings {
    int daysBetween = 14;  // the next level goes no sooner than this
    QString bankDetails;
    std::array<ReminderText, kReminderLevels> texts;  // levels 1, 2, 3
};

// The stored settings, or the built-in texts. Throws DbError.
ReminderSettings LoadReminderSettings(Database& db);
// What is wrong with the settings, naming the field; empty when fine.
QString ReminderSettingsProblem(const ReminderSettings& settings);
// Throws MailError with the problem (nothing stored), DbError.
void SaveReminderSettings(Database& db, const ReminderSettings& settings);

// Holds an owner back from reminders, or lets him have them again.
void SetHoldReminders(Database& db, qint64 ownerId, bool hold);

struct DueReminder {
    qint64 ownerId = 0;
    QString name;
    int level = 0;
    AgedBalances buckets;
    double closing = 0.0;
    QStringList to;  // empty: printed
    QStringList invoiceNumbers;
};

// The owners a reminder is due for on today, by surname; level 1..3: only
// those of that level. Throws DbError.
std::vector<DueReminder> DueReminders(Database& db, const QDate& today, int level = 0);

// The text with its placeholders filled for the owner.
QString FillReminder(const QString& text, const DueReminder& due,
                     const ReminderSettings& settings);

// The batch name of the reminders of a day.
QString ReminderBatchName(const QDate& today);

// E-mails the due reminders; owners without an address are listed in
// paperOnly (and logged "Printed" when printed). Same log and resume rules as
// the invoices. Throws MailError, DbError.
SendSummary SendReminders(Database& db, const MailSettings& mail, MailTransport& transport,
                          const QDate& today, int level = 0, const SendOptions& options = {});

}  // namespace kelvo
