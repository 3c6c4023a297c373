#pragma once
// The rows that feed a report: one SELECT statement with bound values, run on
// the program's connection and read whole into memory.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace kelvo {

class Database;

// A report's statement: SQL with '?' placeholders and the values bound to them
// in order. Callers put every outside value (names, dates, texts) in values,
// never into the SQL text; IN lists are built only from integer keys.
struct ReportQuery {
    QString sql;
    QVariantList values;

    ReportQuery() = default;
    ReportQuery(QString statement, QVariantList bound = {})  // NOLINT: a plain statement converts
        : sql(std::move(statement)), values(std::move(bound)) {}
    ReportQuery(const char* statement) : sql(QString::fromUtf8(statement)) {}  // NOLINT
    bool isEmpty() const { return sql.trimmed().isEmpty(); }
};

struct ReportData {
    QStringList columns;
    std::vector<QVariantList> rows;

    // Index of a column by name, ignoring case as the database does; -1 when absent.
    int column(const QString& name) const;
    bool isEmpty() const { return rows.empty(); }
};

// Runs the statement and reads every row. Throws DbError when the database
// rejects it, and ReportError when it is not a SELECT.
ReportData FetchReportData(Database& db, const ReportQuery& query);

// "IN (...)" lists of integer keys only: "1, 2, 3" ("0" for an empty list, which matches no row).
QString KeyList(const std::vector<qint64>& keys);

}  // namespace kelvo
