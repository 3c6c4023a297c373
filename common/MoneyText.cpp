#include "common/MoneyText.h"

#include <QLocale>

#include "common/SystemFunctions.h"

namespace kelvo {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads text with this thousands separator (none when group is empty) and
// decimal point. Returns false when the text is not of that form; on success
// *tooManyDecimals tells a third decimal digit, else *cents holds the value.
bool readForm(const QString& t, const QString& group, const QString& point, qint64* cents,
              bool* tooManyDecimals, bool* tooLarge) {
    int i = 0;
    const int n = int(t.size());
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QChar(0x2212))) {
        negative = true;
        ++i;
    }
    // The whole part: digits, grouped by three when separators are used.
    QString whole;
    int groupDigits = 0;  // digits since the last separator
    bool grouped = false;
    while (i < n) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            whole += c;
            ++groupDigits;
            ++i;
            continue;
        }
        if (!group.isEmpty() && t.mid(i, group.size()) == group) {
            // A separator needs 1 to 3 digits before it (3 after an earlier
            // one) and exactly three after it.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3)) {
                return false;
            }
            grouped = true;
            groupDigits = 0;
            i += int(group.size());
            continue;
        }
        break;
    }
    if (grouped && groupDigits != 3) {
        return false;
    }
    QString decimals;
    if (i < n && t.mid(i, point.size()) == point) {
        i += int(point.size());
        while (i < n && isAsciiDigit(t[i])) {
            decimals += t[i];
            ++i;
        }
        if (decimals.isEmpty()) {
            return false;
        }
    }
    if (i != n || (whole.isEmpty() && decimals.isEmpty())) {
        return false;
    }
    if (decimals.size() > 2) {
        *tooManyDecimals = true;
        return true;
    }
    // Leading zeros say nothing; more than 12 digits of whole units is
    // beyond any amount taken.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    if (whole.size() > 12) {
        *tooLarge = true;
        return true;
    }
    qint64 value = whole.isEmpty() ? 0 : whole.toLongLong();
    value *= 100;
    if (!decimals.isEmpty()) {
        value += decimals.size() == 1 ? decimals.toLongLong() * 10 : decimals.toLongLong();
    }
    if (value > kLargestMoneyCents) {
        *tooLarge = true;
        return true;
    }
    *cents = negative ? -value : value;
    return true;
}

}  // namespace

std::optional<qint64> ParseMoneyCents(const QString& text, MoneyError* error) {
    const QString t = text.trimmed();
    auto fail = [error](MoneyError e) -> std::optional<qint64> {
        if (error) {
            *error = e;
        }
        return std::nullopt;
    };
    const QLocale locale;
    // The user's form first, then the plain form the program writes.
    const QString forms[2][2] = {{locale.groupSeparator(), locale.decimalPoint()},
                                 {QString(), QStringLiteral(".")}};
    for (const auto& form : forms) {
        qint64 cents = 0;
        bool tooManyDecimals = false;
        bool tooLarge = false;
        if (!readForm(t, form[0], form[1], &cents, &tooManyDecimals, &tooLarge)) {
            continue;
        }
        if (tooManyDecimals) {
            return fail(MoneyError::TooManyDecimals);
        }
        if (tooLarge) {
            return fail(MoneyError::TooLarge);
        }
        if (error) {
            *error = MoneyError::None;
        }
        return cents;
    }
    return fail(MoneyError::NotANumber);
}

QString MoneyErrorMessage(const QString& caption, MoneyError error) {
    switch (error) {
        case MoneyError::None:
            return {};
        case MoneyError::NotANumber:
            return caption + QStringLiteral(" must be a number, such as ") + FormatAmount(1500.0) +
                   QLatin1Char('.');
        case MoneyError::TooManyDecimals:
            return caption + QStringLiteral(" takes at most two decimals, such as ") +
                   FormatAmount(1500.5) + QLatin1Char('.');
        case MoneyError::TooLarge:
            return caption + QStringLiteral(" is too large: the largest amount accepted is ") +
                   FormatAmount(CentsToAmount(kLargestMoneyCents)) + QLatin1Char('.');
    }
    return {};
}

QString AmountNotPositiveMessage() {
    return QStringLiteral("Amount must be more than ") + FormatAmount(0.0) + QLatin1Char('.');
}

}  // namespace kelvo
