#pragma once
// Small routines every window and operation uses: null-safe reads, amount
// formatting, the negligible-amount rule, code padding, dates and placement.

#include <QDate>
#include <QSize>
#include <QString>
#include <QVariant>
#include <optional>

namespace kelvo {

// 0 when the value is Null (or not a number), else the value.
double NullToZero(const QVariant& v);
// Empty text when the value is Null, else the value as text.
QString NullToEmpty(const QVariant& v);

// 0 for values strictly between -0.01 and 0.01 (other than 0 itself);
// -0.01 and 0.01 stay.
double ZeroIfNegligible(double value);

// The trimmed text padded on the left with "0" to five characters; longer
// texts are returned trimmed and unchanged.
QString ZeroPad5(const QString& text);
QString ZeroPad5(qint64 key);

// "###,##0.00" of the trimmed text when it is numeric, else "0.00". The
// separators follow the locale (QLocale()).
QString FormatAmountText(const QString& text);
// "###,##0.00" of a value.
QString FormatAmount(double value);
// Reads a numeric text strictly in the locale (thousands separators only
// between groups of three digits) or as a plain number ("1500.5"); anything
// else, and a number too large for a double, is 0. ok tells whether it was
// numeric.
double ParseAmount(const QString& text, bool* ok = nullptr);
// A value as a plain number text without thousands separators ("1500", "12.5").
QString PlainNumber(double value);

// Child window placement in the main window's inner area.
int CentreLeft(int mainInnerWidth, int width);
int CentreTop(int mainInnerHeight, int height);

// Dates are stored as "yyyy/mm/dd" text.
QString DateText(const QDate& date);
// Reads a typed date: "yyyy/mm/dd", "yyyy-mm-dd", "yyyy/m/d", "dd/mm/yyyy",
// "d mmmm yyyy" and similar. No value when the text is no date.
std::optional<QDate> ParseDateText(const QString& text);

// Today's date. Tests fix it with SetTodayForTesting.
QDate Today();
void SetTodayForTesting(std::optional<QDate> date);

// The user account this program runs under (for the yard's records).
QString SystemUserName();

}  // namespace kelvo
