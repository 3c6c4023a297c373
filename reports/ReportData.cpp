/*
 * Reads a report's rows: FetchReportData runs one statement only if it begins as SELECT or WITH.
 * It binds the values in order and takes the column names from the result's record, then reads
 * every row into memory. ReportData::column finds a column by name ignoring case, and KeyList
 * renders integer keys for IN lists.
 */
#include "reports/ReportData.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include "db/Database.h"
#include "reports/ReportDefinition.h"

namespace kelvo {

// Linear scan; the first name matching ignoring case wins.
int ReportData::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

ReportData FetchReportData(Database& db, const ReportQuery& query) {
    // Reports only read: anything but a query is refused before it runs.
    static const QRegularExpression select(QStringLiteral("^[\\s(]*(SELECT|WITH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Leading whitespace and opening brackets may come before the keyword, and \b rejects words
    // that only start with SELECT or WITH.
    if (!select.match(query.sql).hasMatch()) {
        throw ReportError(QStringLiteral("A report statement must be a SELECT statement."));
    }
    Query q(db, query.sql);
    // Each value fills the next '?' in turn.
    for (const QVariant& v : query.values) {
        q.bind(v);
    }
    q.exec();
    ReportData data;
    // The names come from the executed statement's record, so a result with no rows still has its
    // columns.
    const QSqlRecord record = q.raw().record();
    for (int i = 0; i < record.count(); ++i) {
        data.columns << record.fieldName(i);
    }
    const int n = int(data.columns.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            row << q.value(i);
        }
        data.rows.push_back(std::move(row));
    }
    return data;
}

QString KeyList(const std::vector<qint64>& keys) {
    if (keys.empty()) {
        // "0" keeps "IN (0)" valid SQL where an empty list would not be.
        return QStringLiteral("0");
    }
    QStringList parts;
    parts.reserve(qsizetype(keys.size()));
    for (qint64 k : keys) {
        parts << QString::number(k);
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace kelvo
