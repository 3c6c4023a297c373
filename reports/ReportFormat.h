#pragma once
// How a layout's format text reads: see FormatReportValue in ReportDocument.h.

#include <QString>
#include <QVariant>

namespace kelvo {

struct ReportFormatStyle {
    enum class Kind { Plain, Number, YesNo, Date, Unknown };
    Kind kind = Kind::Plain;
    int decimals = 0;       // Number
    bool grouping = false;  // Number: thousands separators
    int integerDigits = 0;  // Number: zero padding ("00000")
    QString yes, no;        // YesNo
    QString datePattern;    // Date, in Qt's spelling
};

ReportFormatStyle ClassifyReportFormat(const QString& format);
QString FormatReportValue(const QVariant& value, const ReportFormatStyle& style);
// The value rounded to the decimals exactly as its text shows it.
double RoundForFormat(double value, int decimals);

}  // namespace kelvo
