#pragma once
// How the master-data windows rewrite a field when it is left: the leading
// number of a text, whole numbers, the Jockey Club number, the discount
// factor and percentages.

#include <QString>

namespace kelvo {

// The number a text starts with, as a number parser reads it from the start:
// leading blanks skipped, blanks between digits ignored, an optional sign,
// digits with one decimal point; "12abc" gives 12, "abc" 0.
double LeadingNumber(const QString& text);
// The same, cut to its whole part ("12.7" gives 12).
qint64 LeadingWholeNumber(const QString& text);
// A value as the plain text that replaces the field ("12", "12.5", "-3").
QString NumberText(double value);

// "Jockey Club No": the leading whole number; above 999999999 only its first
// nine characters are kept.
qint64 JockeyClubNumber(const QString& text);

// "Discount Factor": the leading whole number written "### ### ##0" (blanks
// between thousands, "1 234 567"); reading the text back ignores the blanks.
QString DiscountText(const QString& text);
double DiscountValue(const QString& text);

// A percentage: the leading number written with two decimals ("0.00").
QString PercentageText(const QString& text);
// The value of a percentage text as shown (two decimals).
double PercentageValue(const QString& text);

// Whether a passport number stands for "unknown": blank, or a text that reads
// as the number 0 ("0", "00", "0.0"). Such numbers may repeat.
bool IsUnknownPassport(const QString& passport);

}  // namespace kelvo
