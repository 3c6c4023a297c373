#include "reports/ReportCsv.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"
#include "reports/ReportFormat.h"

namespace kelvo {

namespace {

struct CsvColumn {
    QString name;     // the statement's column
    QString heading;  // as the layout heads it
    QString format;
    int index = -1;
};

QString csvField(const QString& text) {
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return text;
}

class ColumnCollector {
  public:
    ColumnCollector(const ReportDefinition& def, const ReportData& data) : m_data(data) {
        for (const ReportBand& band : def.pageHeader) {
            for (const ReportItem& item : band.items) {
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

    std::vector<CsvColumn> columns;

  private:
    void addItems(const std::vector<ReportItem>& items) {
        static const QRegularExpression placeholder(
            QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)(?::([^}]*))?\\}"));
        for (const ReportItem& item : items) {
            if (item.kind == ItemKind::Field) {
                add(item.column, headingAt(item.x), item.format);
            } else if (item.kind == ItemKind::Text) {
                auto it = placeholder.globalMatch(item.text);
                while (it.hasNext()) {
                    const auto m = it.next();
                    add(m.captured(1), {}, m.captured(2));
                }
            } else if (item.kind == ItemKind::Stack) {
                addItems(item.children);
            }
        }
    }

    QString headingAt(double x) const {
        for (const auto& [hx, text] : m_headings) {
            if (qAbs(hx - x) < 0.5) {
                return text;
            }
        }
        return {};
    }

    void add(const QString& name, const QString& heading, const QString& format) {
        const int index = m_data.column(name);
        if (index < 0) {
            return;
        }
        for (CsvColumn& c : columns) {
            if (c.index == index) {
                if (c.heading == c.name && !heading.isEmpty()) {
                    c.heading = heading;
                }
                return;
            }
        }
        columns.push_back({name, heading.isEmpty() ? name : heading, format, index});
    }

    const ReportData& m_data;
    std::vector<std::pair<double, QString>> m_headings;
};

QString csvValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    const ReportFormatStyle style = ClassifyReportFormat(format);
    switch (style.kind) {
        case ReportFormatStyle::Kind::Number: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok) {
                return value.toString();
            }
            if (style.integerDigits > 0 && style.decimals == 0) {
                return QString::number(qint64(d));  // codes: the key itself
            }
            return QString::number(RoundForFormat(d, style.decimals), 'f', style.decimals);
        }
        case ReportFormatStyle::Kind::YesNo:
            return FormatReportValue(value, style);
        default:
            break;
    }
    if (value.typeId() == QMetaType::Double) {
        return QString::number(value.toDouble(), 'g', 15);
    }
    return value.toString();
}

}  // namespace

QByteArray ReportCsv(const ReportDefinition& definition, const ReportData& data) {
    ColumnCollector collector(definition, data);
    for (const ReportGroup& g : definition.groups) {
        collector.addBands(g.header);
    }
    collector.addBands(definition.detail);
    const std::vector<CsvColumn>& columns = collector.columns;

    QString out;
    QStringList line;
    for (const CsvColumn& c : columns) {
        line << csvField(c.heading);
    }
    out += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const int row : ReportRowOrder(definition, data)) {
        line.clear();
        for (const CsvColumn& c : columns) {
            line << csvField(csvValue(data.rows[size_t(row)].value(c.index), c.format));
        }
        out += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

bool WriteReportCsv(const ReportDefinition& definition, const ReportData& data, const QString& path,
                    QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    file.write(ReportCsv(definition, data));
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

}  // namespace kelvo
