#pragma once
// The one way the program writes CSV (reports, the invoice index): cells
// separated by commas, lines ended CRLF, UTF-8. A text a spreadsheet would
// take for a formula (one starting with =, +, -, @, a tab or a carriage
// return) starts with an apostrophe, so it shows as the text it is; numbers
// stay numbers, negative ones too. Cells are quoted where CSV needs it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kelvo {

// A text cell: guarded against formulas unless it is a plain number
// (-1541.68, 12, 0.5), which is written as that number.
QString CsvText(const QString& text);

// A number cell, with the given decimals (a dot before them).
QString CsvNumber(double value, int decimals);
QString CsvInteger(qint64 value);

// A cell by its value's type: numbers as numbers, anything else as text;
// nothing for a null value.
QString CsvValue(const QVariant& value);

// Whether text is a plain number: an optional minus, digits, and optionally
// a dot and more digits.
bool IsPlainCsvNumber(const QString& text);

// Collects the lines of a CSV file.
class CsvWriter {
  public:
    // One line of cells made by the functions above.
    void addRow(const QStringList& cells);
    // A line of headings (text cells).
    void addHeadings(const QStringList& headings);
    QByteArray data() const { return m_text.toUtf8(); }

  private:
    QString m_text;
};

}  // namespace kelvo
