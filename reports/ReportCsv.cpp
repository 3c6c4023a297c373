/*
 * Turns a report's layout and its rows into CSV bytes. ColumnCollector first notes the fixed texts
 * of the page header with their x positions. It then walks the group header bands and after them
 * the detail bands, gathering field items and {name} or {name:format} placeholders in text items.
 * The result is one CSV column per statement column, in the order the column is first met. Each
 * column is headed by the page-header text at the same x, or else by a caption made from its name.
 * ReportCsv writes the rows in the order ReportRowOrder gives, each cell shaped by csvCell from
 * the column's format, and WriteReportCsv passes the bytes to WriteOwnerOnlyFile.
 */
#include "reports/ReportCsv.h"

#include <QRegularExpression>
#include <QStringList>

#include "common/SafeFile.h"
#include "reports/CsvWriter.h"
#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"
#include "reports/ReportFormat.h"

namespace kelvo {

namespace {

// index is the column's place in ReportData::columns and is what add() compares to find
// duplicates; headed stays false while heading is only a caption made by captionOfColumn, so a
// later layout heading may still replace it.
struct CsvColumn {
    QString name;     // the statement's column
    QString heading;  // as the layout heads it
    QString format;
    int index = -1;
    bool headed = false;  // the heading is the layout's
};

// A column the layout does not head is named as a person reads it: the
// type prefix and key suffix dropped and the words parted
// (OwnerIR reads "Owner Code", strSurname "Surname", dteDate "Date").
QString captionOfColumn(const QString& name) {
    // The lookahead needs a capital after the prefix and keeps it, so "strSurname" loses "str" but
    // a name such as "string" is left whole.
    static const QRegularExpression prefix(
        QStringLiteral("^(str|dbl|dte|lng|int|mem|tme|ref|bln|b)(?=[A-Z])"));
    static const QRegularExpression suffix(QStringLiteral("(ID|IR)$"));
    static const QRegularExpression words(QStringLiteral("(?<=[a-z0-9])(?=[A-Z])"));
    QString caption = name;
    caption.remove(prefix);
    // The size check keeps a name that is only "ID" or "IR" from being emptied; for "lngOwnerID"
    // the prefix goes, then "ID", giving "Owner" and finally "Owner Code".
    const bool key = caption.size() > 2 && caption.contains(suffix);
    if (key) {
        caption.remove(suffix);
    }
    // A space goes only between a lowercase letter or digit and a capital, so "HorseName" reads
    // "Horse Name" while a run of capitals stays together.
    caption.replace(words, QStringLiteral(" "));
    if (caption.isEmpty()) {
        return name;
    }
    return key ? caption + QStringLiteral(" Code") : caption;
}

// Collects the CSV columns; the order of addBands calls decides the column order, so ReportCsv
// feeds the group headers before the detail.
class ColumnCollector {
  public:
    ColumnCollector(const ReportDefinition& def, const ReportData& data) : m_data(data) {
        for (const ReportBand& band : def.pageHeader) {
            for (const ReportItem& item : band.items) {
                // A page-header text holding '{' shows data rather than naming a column, so it is
                // not kept as a heading.
                if (item.kind == ItemKind::Text && !item.text.contains(QLatin1Char('{'))) {
                    m_headings.push_back({item.x, item.text});
                }
            }
        }
    }

    void addBands(const std::vector<ReportBand>& bands) {
        for (const ReportBand& band : bands) {
            addItems(band.items);
        }
    }

    // Filled by addBands; each entry names a distinct index into the rows.
    std::vector<CsvColumn> columns;

  private:
    // Sum, Count, Formula, Logo and Line items add no column; a Stack is searched through its
    // children.
    void addItems(const std::vector<ReportItem>& items) {
        // Group 1 is the column name and group 2 the optional format after ':', empty when the
        // placeholder has none.
        static const QRegularExpression placeholder(
            QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)(?::([^}]*))?\\}"));
        for (const ReportItem& item : items) {
            if (item.kind == ItemKind::Field) {
                add(item.column, headingAt(item.x), item.format);
            } else if (item.kind == ItemKind::Text) {
                auto it = placeholder.globalMatch(item.text);
                while (it.hasNext()) {
                    const auto m = it.next();
                    // A placeholder has no x of its own, so it gets no layout heading and takes a
                    // caption unless a field of the same column supplies one.
                    add(m.captured(1), {}, m.captured(2));
                }
            } else if (item.kind == ItemKind::Stack) {
                addItems(item.children);
            }
        }
    }

    // Positions are in points, and items placed by the same "col" share the same x exactly; the
    // 0.5 tolerance matches a heading to a field placed within half a point of it. Gives an empty
    // heading when no page-header text matches.
    QString headingAt(double x) const {
        for (const auto& [hx, text] : m_headings) {
            if (qAbs(hx - x) < 0.5) {
                return text;
            }
        }
        return {};
    }

    // A name the statement does not return is skipped. A column already collected keeps its first
    // place and format, and takes a heading only if it had none from the layout.
    void add(const QString& name, const QString& heading, const QString& format) {
        const int index = m_data.column(name);
        if (index < 0) {
            return;
        }
        for (CsvColumn& c : columns) {
            if (c.index == index) {
                if (!c.headed && !heading.isEmpty()) {
                    c.heading = heading;
                    c.headed = true;
                }
                return;
            }
        }
        columns.push_back({name, heading.isEmpty() ? captionOfColumn(name) : heading, format, index,
                           !heading.isEmpty()});
    }

    const ReportData& m_data;
    std::vector<std::pair<double, QString>> m_headings;
};

// One cell: a figure of a number format as that number, anything else by
// its value's type (see CsvValue).
QString csvCell(const QVariant& value, const QString& format) {
    // An absent or SQL NULL value gives an empty cell, whatever the format.
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    const ReportFormatStyle style = ClassifyReportFormat(format);
    switch (style.kind) {
        case ReportFormatStyle::Kind::Number: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            // A value that will not read as a number is written as text, even in a number column.
            if (!ok) {
                return CsvText(value.toString());
            }
            // An integer format without decimals casts the value to qint64, so a key of 42.0 is
            // written "42" rather than "42.0".
            if (style.integerDigits > 0 && style.decimals == 0) {
                return CsvInteger(qint64(d));  // codes: the key itself
            }
            // Otherwise the value is rounded to the format's decimals first, e.g. 2 decimals turn
            // 3.14159 into 3.14.
            return CsvNumber(RoundForFormat(d, style.decimals), style.decimals);
        }
        case ReportFormatStyle::Kind::YesNo:
            // Yes/no values are written as the paper prints them, as text.
            return CsvText(FormatReportValue(value, style));
        default:
            break;
    }
    return CsvValue(value);
}

}  // namespace

// The heading line is written even when there are no rows.
QByteArray ReportCsv(const ReportDefinition& definition, const ReportData& data) {
    ColumnCollector collector(definition, data);
    for (const ReportGroup& g : definition.groups) {
        collector.addBands(g.header);
    }
    collector.addBands(definition.detail);
    const std::vector<CsvColumn>& columns = collector.columns;

    CsvWriter csv;
    QStringList line;
    for (const CsvColumn& c : columns) {
        line << c.heading;
    }
    csv.addHeadings(line);
    // Rows follow the layout's sort and grouping, so the CSV lists them in the same order as the
    // printed report.
    for (const int row : ReportRowOrder(definition, data)) {
        line.clear();
        for (const CsvColumn& c : columns) {
            // Every row holds one value per statement column, so c.index, taken from data.column,
            // is in range for each row.
            line << csvCell(data.rows[size_t(row)].value(c.index), c.format);
        }
        csv.addRow(line);
    }
    return csv.data();
}

// Returns false with the message in error when the file cannot be written; an existing file is
// replaced.
bool WriteReportCsv(const ReportDefinition& definition, const ReportData& data, const QString& path,
                    QString* error) {
    return WriteOwnerOnlyFile(path, ReportCsv(definition, data), ExistingFile::Replace, error);
}

}  // namespace kelvo
