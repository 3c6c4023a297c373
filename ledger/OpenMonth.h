#pragma once
// The open month: the month the current ledger rows belong to and the next
// month end closes. It is the month after the last month end (recorded in
// tMonthEnd, or for a yard closed before that record was kept, the month of
// its latest numbered invoice); a yard never closed is open on the month of
// its earliest current ledger row, else on today's month.

#include <QDate>
#include <QString>

namespace kelvo {

class Database;

struct OpenMonthInfo {
    QDate first;  // the open month's first day
    QDate last;   // its last day

    bool contains(const QDate& date) const { return date >= first && date <= last; }
    // "May 2011"
    QString name() const;
    // "2011/05", as tMonthEnd and tRunLog store a month.
    QString key() const;
};

OpenMonthInfo OpenMonth(Database& db);

// The date a posting window, run or month end starts on: today when today is
// in the open month, else the open month's last day.
QDate DefaultWorkDate(const OpenMonthInfo& month);

// The question asked once when a date outside the open month is chosen:
// "2026/12/14 is outside the open month, May 2011. It will be billed on May's
// invoice. Post it?"
QString OutsideOpenMonthQuestion(const QDate& date, const OpenMonthInfo& month);

// "May 2011" for a month key "2011/05" (or any date text in that month);
// the text itself when it is no month.
QString MonthName(const QString& monthKey);

}  // namespace kelvo
