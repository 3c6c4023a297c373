/*
 * Reads the number a field's text starts with and writes values back as field text. One scanner,
 * LeadingNumberDigits, feeds every reader. LeadingNumber, LeadingWholeNumber and JockeyClubNumber
 * convert its digits with different cuts, giving 0 whenever nothing usable is found. DiscountText
 * and PercentageText turn a text into its formatted display.
 */
#include "masterdata/FieldRules.h"

#include <cmath>

namespace kelvo {

namespace {

// The leading number of a text as digits, sign and point ("-12.5"); empty
// when the text starts with no number.
QString LeadingNumberDigits(const QString& text) {
    // Blanks and tabs are skipped anywhere. A sign counts only before any digit or point, and '+'
    // is dropped. Only the first point is kept, and the first other character ends the scan. " - 1
    // 2.5x" gives "-12.5", "1.2.3" gives "1.2", and "-." gives empty.
    QString out;
    bool sign = false;
    bool point = false;
    bool digits = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            continue;
        }
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !sign && !digits && !point) {
            sign = true;
            if (c == QLatin1Char('-')) {
                out += c;
            }
            continue;
        }
        if (c == QLatin1Char('.') && !point) {
            point = true;
            out += c;
            continue;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits = true;
            out += c;
            continue;
        }
        break;
    }
    return digits ? out : QString();
}

}  // namespace

double LeadingNumber(const QString& text) {
    const QString digits = LeadingNumberDigits(text);
    if (digits.isEmpty()) {
        return 0.0;
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // Very long digit runs can overflow to infinity; those give 0, as does a failed parse.
    return ok && std::isfinite(value) ? value : 0.0;
}

qint64 LeadingWholeNumber(const QString& text) {
    QString digits = LeadingNumberDigits(text);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        digits.truncate(point);
    }
    // Any 18 digits fit in a qint64, so longer runs are cut to 18 digits, plus the sign when
    // present.
    if (digits.size() > 18) {
        digits.truncate(digits.startsWith(QLatin1Char('-')) ? 19 : 18);
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // ".5" is cut to an empty text, which fails to parse and gives 0.
    return ok ? value : 0;
}

QString NumberText(double value) {
    // This keeps negative zero from showing as "-0".
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    // 15 significant digits: 12.5 gives "12.5" and 1e20 gives "1e+20".
    return QString::number(value, 'g', 15);
}

qint64 JockeyClubNumber(const QString& text) {
    QString digits = LeadingNumberDigits(text);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        digits.truncate(point);
    }
    // The nine characters include a minus sign: "-1234567890" gives -12345678.
    if (digits.size() > 9) {
        digits.truncate(9);
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

QString DiscountText(const QString& text) {
    const qint64 value = LeadingWholeNumber(text);
    QString digits = QString::number(value < 0 ? -value : value);
    // Blanks are inserted from the right every three digits: 1234567 gets one at index 4, then at
    // index 1, giving "1 234 567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) {
        digits.insert(i, QLatin1Char(' '));
    }
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

double DiscountValue(const QString& text) {
    return LeadingNumber(text);
}

QString PercentageText(const QString& text) {
    return QString::number(LeadingNumber(text), 'f', 2);
}

double PercentageValue(const QString& text) {
    // The value is read back from the two-decimal text, so it equals what is shown: "7.5" gives
    // "7.50" and 7.5.
    return PercentageText(text).toDouble();
}

bool IsUnknownPassport(const QString& passport) {
    const QString t = passport.trimmed();
    if (t.isEmpty()) {
        return true;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    // "00A" does not parse, so it counts as a real passport number.
    return ok && value == 0.0;
}

}  // namespace kelvo
