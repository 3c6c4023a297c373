// Formats of report fields: number patterns, zero-padded codes, yes/no and
// date patterns, written as the report designer writes them.
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "common/SystemFunctions.h"
#include "reports/ReportDocument.h"
#include "reports/ReportFormat.h"

namespace kelvo {

// Works out the kind of format from its text, trying number, then yes/no, then date. The first
// that fits wins, and anything else is Unknown and prints plainly. An empty or "@" format is
// Plain. For "###,##0.00" the dot sits at index 7 of 10 characters, so decimals = 10 - 7 - 1 = 2,
// grouping is on and the integer part "###,##0" holds one '0', so integerDigits = 1. "00000" gives
// 0 decimals and 5 integer digits.
ReportFormatStyle ClassifyReportFormat(const QString& format) {
    ReportFormatStyle style;
    const QString f = format.trimmed();
    if (f.isEmpty() || f == QLatin1String("@")) {
        style.kind = ReportFormatStyle::Kind::Plain;
        return style;
    }
    static const QRegularExpression number(QStringLiteral("^[#0,]*[#0](\\.[#0]+)?$"));
    if (number.match(f).hasMatch()) {
        style.kind = ReportFormatStyle::Kind::Number;
        const int dot = int(f.indexOf(QLatin1Char('.')));
        style.decimals = dot < 0 ? 0 : int(f.size()) - dot - 1;
        style.grouping = f.contains(QLatin1Char(','));
        const QString integerPart = dot < 0 ? f : f.left(dot);
        style.integerDigits = int(integerPart.count(QLatin1Char('0')));
        return style;
    }
    const QStringList pair = f.split(QLatin1Char('/'));
    static const QStringList truths = {QStringLiteral("yes/no"), QStringLiteral("true/false"),
                                       QStringLiteral("on/off")};
    // The match ignores case, but the labels keep the format's own spelling: "Yes/No" prints "Yes"
    // or "No", and "ON/OFF" prints "ON" or "OFF".
    if (pair.size() == 2 && truths.contains(f.toLower())) {
        style.kind = ReportFormatStyle::Kind::YesNo;
        style.yes = pair[0];
        style.no = pair[1];
        return style;
    }
    static const QRegularExpression date(QStringLiteral("^[dmy]+([ /.,-]+[dmy]+)*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (date.match(f).hasMatch()) {
        style.kind = ReportFormatStyle::Kind::Date;
        // The designer's tokens (mmmm, mm, dd, yyyy) in Qt's spelling.
        QString qt = f;
        // Qt reads 'm' as minutes and 'M' as month, so every lowercase m becomes M, while D and Y
        // are lowered. "dd mmmm yyyy" becomes "dd MMMM yyyy", the full month name.
        for (QChar& c : qt) {
            if (c == QLatin1Char('m')) {
                c = QLatin1Char('M');
            } else if (c == QLatin1Char('D')) {
                c = QLatin1Char('d');
            } else if (c == QLatin1Char('Y')) {
                c = QLatin1Char('y');
            }
        }
        style.datePattern = qt;
        return style;
    }
    style.kind = ReportFormatStyle::Kind::Unknown;
    return style;
}

double RoundForFormat(double value, int decimals) {
    // Rounded exactly as the text shows it, so that totals of shown amounts add up.
    return QString::number(value, 'f', decimals).toDouble();
}

namespace {

bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        // Bool counts as a number: under a number format true shows as 1, and under yes/no it is
        // true when non-zero.
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

// Whole doubles below 1e15 print without a fraction, so 12.0 shows "12". Other doubles keep up to
// 15 significant digits.
QString plain(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
            return QString::number(qint64(d));
        }
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

}  // namespace

QString FormatReportValue(const QVariant& value, const ReportFormatStyle& style) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (style.kind) {
        case ReportFormatStyle::Kind::Plain:
        case ReportFormatStyle::Kind::Unknown:
            return plain(value);
        case ReportFormatStyle::Kind::Number: {
            bool ok = false;
            // Values that are not numeric types are read as amount text; if that fails, or the
            // value is not finite, the stored text is shown as it is.
            double d = isNumeric(value) ? value.toDouble(&ok) : ParseAmount(value.toString(), &ok);
            if (!ok || !std::isfinite(d)) {
                return value.toString();
            }
            // Anything that rounds to zero at the shown precision is forced to 0. With 2 decimals,
            // -0.001 is below 0.005 and shows "0.00".
            if (std::fabs(d) < 0.5 * std::pow(10.0, -style.decimals)) {
                d = 0.0;  // never "-0.00"
            }
            // The default locale supplies the group separator, decimal point and minus sign.
            QLocale locale;
            if (!style.grouping) {
                locale.setNumberOptions(QLocale::OmitGroupSeparator);
            }
            QString text = locale.toString(d, 'f', style.decimals);
            // Zero padding goes after the sign, so with "00000", 42 gives "00042" and -42 gives
            // "-00042". Longer integers are left whole.
            if (style.integerDigits > 1) {
                const bool negative = text.startsWith(locale.negativeSign());
                QString body = negative ? text.mid(locale.negativeSign().size()) : text;
                const int dot = int(body.indexOf(locale.decimalPoint()));
                const int integerLength = dot < 0 ? int(body.size()) : dot;
                if (integerLength < style.integerDigits) {
                    body.prepend(QString(style.integerDigits - integerLength, QLatin1Char('0')));
                }
                text = negative ? locale.negativeSign() + body : body;
            }
            return text;
        }
        case ReportFormatStyle::Kind::YesNo: {
            bool truth = false;
            if (isNumeric(value)) {
                truth = value.toDouble() != 0.0;
            } else {
                // Any non-empty text other than "0", "no" or "false" counts as true, so "Y" or "x"
                // print the yes label.
                const QString s = value.toString().trimmed().toLower();
                truth = s == QLatin1String("yes") || s == QLatin1String("true") ||
                        (!s.isEmpty() && s != QLatin1String("0") && s != QLatin1String("no") &&
                         s != QLatin1String("false"));
            }
            return truth ? style.yes : style.no;
        }
        case ReportFormatStyle::Kind::Date: {
            QDate date;
            if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
                date = value.toDate();
            } else if (const auto parsed = ParseDateText(value.toString())) {
                date = *parsed;
            }
            // A text that does not parse as a date is shown as stored rather than as empty.
            if (!date.isValid()) {
                return value.toString();  // not a date: shown as stored
            }
            // The default locale supplies the month names for MMMM.
            return QLocale().toString(date, style.datePattern);
        }
    }
    // Reached only when the kind holds a value outside the enumerators.
    return plain(value);
}

QString FormatReportValue(const QVariant& value, const QString& format) {
    // The format is classified on every call; code that formats many values with one format can
    // classify once and use the style overload.
    return FormatReportValue(value, ClassifyReportFormat(format));
}

}  // namespace kelvo
