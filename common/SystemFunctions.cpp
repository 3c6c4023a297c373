/*
 * Small helpers built on QLocale. Amounts are read in the user's locale first, then in the C
 * locale without separators, and are written in the user's locale with two decimals. Dates are
 * read against a fixed list of C-locale formats, and a test override for today's date is held in
 * g_today.
 */
#include "common/SystemFunctions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace kelvo {

namespace {
// Empty means the real date; SetTodayForTesting sets or clears it.
std::optional<QDate> g_today;
}

double ZeroIfNegligible(double value) {
    // The bounds are strict: 0.004 and -0.009 become 0, while 0.01 and -0.01 stay.
    if ((value > -0.01 && value < 0.0) || (value > 0.0 && value < 0.01)) {
        return 0.0;
    }
    return value;
}

QString ZeroPad5(const QString& text) {
    // "12" becomes "00012"; "123456" stays as it is.
    return text.trimmed().rightJustified(5, QLatin1Char('0'));
}

QString ZeroPad5(qint64 key) {
    return ZeroPad5(QString::number(key));
}

double ParseAmount(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    bool good = false;
    double value = 0.0;
    if (!t.isEmpty()) {
        // The locale's own form: its thousands separators only between groups
        // of three digits ("1,500.00"; "1,5" is no number).
        value = QLocale().toDouble(t, &good);
        if (!good) {
            // The plain form the program writes ("1500.5"), without separators.
            QLocale plain = QLocale::c();
            // Without this the C locale would accept "1,5" as 15.
            plain.setNumberOptions(QLocale::RejectGroupSeparator);
            value = plain.toDouble(t, &good);
        }
        // A text that reads as infinity or not-a-number counts as no number.
        if (good && !std::isfinite(value)) {
            good = false;
        }
    }
    if (ok) {
        *ok = good;
    }
    return good ? value : 0.0;
}

QString FormatAmount(double value) {
    // Avoid "-0.00" for values that round to zero.
    if (std::fabs(value) < 0.005) {
        value = 0.0;
    }
    return QLocale().toString(value, 'f', 2);
}

QString FormatAmountText(const QString& text) {
    bool ok = false;
    const double value = ParseAmount(text, &ok);
    return ok ? FormatAmount(value) : FormatAmount(0.0);
}

QString PlainNumber(double value) {
    return QString::number(value, 'g', 15);
}

int CentreLeft(int mainInnerWidth, int width) {
    // Integer division halves the free width; the result is negative when the child is wider than
    // the area.
    return (mainInnerWidth - width) / 2;
}

int CentreTop(int mainInnerHeight, int height) {
    // A third of the free height goes above the child: an inner height of 600 and a child 300 tall
    // give 100.
    return (mainInnerHeight - height) / 3;
}

QString DateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

std::optional<QDate> ParseDateText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    // The formats are tried in this order and the first valid date in range wins, so an ambiguous
    // text is read day-first before any month-name form.
    static const QStringList formats = {
        QStringLiteral("yyyy/M/d"),    QStringLiteral("yyyy-M-d"),    QStringLiteral("yyyy.M.d"),
        QStringLiteral("d/M/yyyy"),    QStringLiteral("d-M-yyyy"),    QStringLiteral("d.M.yyyy"),
        QStringLiteral("yyyyMMdd"),    QStringLiteral("d MMMM yyyy"), QStringLiteral("d MMM yyyy"),
        QStringLiteral("MMMM d yyyy"), QStringLiteral("d-MMM-yyyy"),
    };
    const QLocale c = QLocale::c();
    for (const QString& f : formats) {
        const QDate d = c.toDate(t, f);
        // A date outside the years 1753 to 9999 is refused, and the next format is tried.
        if (d.isValid() && d.year() >= 1753 && d.year() <= 9999) {
            return d;
        }
    }
    return std::nullopt;
}

QDate Today() {
    return g_today ? *g_today : QDate::currentDate();
}

void SetTodayForTesting(std::optional<QDate> date) {
    g_today = date;
}

QString SystemUserName() {
    // USER is tried before USERNAME; the result is empty when neither is set.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    return user;
}

}  // namespace kelvo
