/*
 * Turns values into CSV cells and collects them into CRLF-ended lines. CsvValue picks a form by
 * the QVariant's type and sends text through CsvText, which adds the apostrophe guard before
 * quoting. CsvWriter only joins the cells it is given, so callers build them first; addHeadings
 * does that step itself.
 */
#include "reports/CsvWriter.h"

#include <QRegularExpression>
#include <cmath>

namespace kelvo {

namespace {

// Quotes only when a comma, double quote or line break is present, and doubles inner quotes, so
// a"b becomes "a""b".
QString quoted(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString q = text;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

bool IsPlainCsvNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

QString CsvText(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // A formula start that is a plain number, such as -12.5, stays as it is; -A1 becomes '-A1
    // before quoting.
    if (!text.isEmpty() && formulaStarts.contains(text.front()) && !IsPlainCsvNumber(text)) {
        return quoted(QLatin1Char('\'') + text);
    }
    return quoted(text);
}

QString CsvNumber(double value, int decimals) {
    // Infinity and NaN have no numeric cell, so their text is guarded, and -inf becomes '-inf.
    if (!std::isfinite(value)) {
        return CsvText(QString::number(value));
    }
    QString s = QString::number(value, 'f', decimals);
    // Rounding can leave a minus on zero: -0.001 with two decimals gives -0.00.
    if (s.startsWith(QLatin1Char('-')) && s.mid(1) == QString::number(0.0, 'f', decimals)) {
        s.remove(0, 1);  // no "-0.00"
    }
    return s;
}

QString CsvInteger(qint64 value) {
    return QString::number(value);
}

QString CsvValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return value.toString();
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            const QString s = QString::number(d, 'g', 15);
            return std::isfinite(d) ? s : CsvText(s);
        }
        default:
            return CsvText(value.toString());
    }
}

void CsvWriter::addRow(const QStringList& cells) {
    m_text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

void CsvWriter::addHeadings(const QStringList& headings) {
    QStringList cells;
    for (const QString& h : headings) {
        cells << CsvText(h);
    }
    addRow(cells);
}

}  // namespace kelvo
