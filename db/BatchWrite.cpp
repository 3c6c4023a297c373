#include "db/BatchWrite.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "db/Database.h"
#include "db/Dialect.h"

namespace kelvo {

namespace {

// The few values of a statement of arrays are named (":b0", ":b1", ...), as
// the statement uses them out of order. A statement of VALUES lists, with
// hundreds of values, binds them by position ("?"): a named value costs the
// driver a look-up of its name for every value of every statement.
QString valueName(size_t i) {
    static std::vector<QString> names;
    while (names.size() <= i) {
        names.push_back(QStringLiteral(":b%1").arg(names.size()));
    }
    return names[i];
}

const char* serverArrayType(BatchType type) {
    switch (type) {
        case BatchType::Integer:
            return "BIGINT[]";
        case BatchType::Real:
            return "DOUBLE PRECISION[]";
        case BatchType::Text:
            break;
    }
    return "TEXT[]";
}

// A value the drivers store as NULL: none, a null of a column, or a null text.
bool isNullValue(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull());
}

// One column of rows held row after row (stride values a row) as the text of
// an array the server reads: {1,NULL,2.5} or {"a","b \"c\"",NULL}. Numbers
// are written in the shortest form that reads back to the same value.
QString arrayText(const std::vector<QVariant>& rows, size_t column, size_t stride, BatchType type) {
    QString text = QStringLiteral("{");
    for (size_t v = column; v < rows.size(); v += stride) {
        if (v != column) {
            text += QLatin1Char(',');
        }
        const QVariant& value = rows[v];
        if (isNullValue(value)) {
            text += QLatin1String("NULL");
            continue;
        }
        switch (type) {
            case BatchType::Integer:
                text += QString::number(value.toLongLong());
                break;
            case BatchType::Real: {
                const double d = value.toDouble();
                if (std::isnan(d)) {
                    text += QLatin1String("NaN");
                } else if (std::isinf(d)) {
                    text += d < 0 ? QLatin1String("-Infinity") : QLatin1String("Infinity");
                } else {
                    text += QString::number(d, 'g', QLocale::FloatingPointShortest);
                }
                break;
            }
            case BatchType::Text: {
                text += QLatin1Char('"');
                for (const QChar c : value.toString()) {
                    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                        text += QLatin1Char('\\');
                    }
                    text += c;
                }
                text += QLatin1Char('"');
                break;
            }
        }
    }
    return text + QLatin1Char('}');
}

// unnest(CAST(:b0 AS BIGINT[]), ...): the arrays of the columns as rows.
QString unnestArrays(const std::vector<BatchType>& types) {
    QStringList arrays;
    for (size_t c = 0; c < types.size(); ++c) {
        arrays << QStringLiteral("CAST(%1 AS %2)")
                      .arg(valueName(c), QLatin1String(serverArrayType(types[c])));
    }
    return QStringLiteral("unnest(%1)").arg(arrays.join(QStringLiteral(", ")));
}

}  // namespace

BatchInsert::BatchInsert(Database& db, const QString& table, std::span<const BatchColumn> columns,
                         Keys keys)
    : BatchInsert(
          db, table,
          [&] {
              QStringList names;
              for (const BatchColumn& c : columns) {
                  names << QLatin1String(c.name);
              }
              return names;
          }(),
          keys, db.backend() == Backend::PostgreSQL ? kServerRows : kDefaultRows) {
    if (db.backend() == Backend::PostgreSQL) {
        for (const BatchColumn& c : columns) {
            m_arrays.push_back(c.type);
        }
    }
}

BatchInsert::BatchInsert(Database& db, const QString& table, const QStringList& columns, Keys keys,
                         int rowsPerStatement)
    : m_db(db), m_table(table), m_columns(columns), m_rows(std::max(1, rowsPerStatement)) {
    m_pending.reserve(size_t(m_rows) * size_t(m_columns.size()));
    if (keys == Keys::Collect) {
        const auto key = TableKeys().constFind(table.toLower());
        if (key == TableKeys().constEnd()) {
            throw std::logic_error("BatchInsert: the table has no key column");
        }
        m_returning = QStringLiteral(" RETURNING ") + key->column;
    }
}

BatchInsert::~BatchInsert() = default;

void BatchInsert::add(const QVariant* values, size_t count) {
    if (count != size_t(m_columns.size())) {
        throw std::logic_error("BatchInsert: one value for each column");
    }
    m_pending.insert(m_pending.end(), values, values + count);
    if (m_pending.size() == size_t(m_rows) * size_t(m_columns.size())) {
        if (!m_full) {
            m_full = std::make_unique<Query>(m_db, sql(m_rows));
        }
        write(*m_full);
    }
}

void BatchInsert::flush() {
    if (m_pending.empty()) {
        return;
    }
    if (!m_arrays.empty()) {
        // One statement for any number of rows.
        if (!m_full) {
            m_full = std::make_unique<Query>(m_db, sql(m_rows));
        }
        write(*m_full);
        return;
    }
    Query rest(m_db, sql(int(m_pending.size() / size_t(m_columns.size()))));
    write(rest);
}

// The rows of a statement take their keys at once: the table's key counter
// moves on by the number of rows, as that many rows one by one would move it,
// and the rows take the keys it passed over, in the arrays' order:
//   WITH ... kelvo_keys AS (SELECT setval(counter, nextval(counter) + n - 1) - n
//   AS kelvo_before ...) INSERT INTO t (key, a, b) SELECT kelvo_before +
//   kelvo_row, a, b FROM kelvo_keys, unnest(...) WITH ORDINALITY AS
//   kelvo_rows(a, b, kelvo_row)
// (the server spends about a fifth of a row's writing on taking its key from
// the counter). The counter is already past the keys written, so the
// statement needs none of the catching up that follows keys written by the
// program (its form, WITH ... INSERT, is left as it is by the translation).
// A table without a key counter takes the rows in the arrays' order.
QString BatchInsert::arraySql() const {
    const QString columns = m_columns.join(QStringLiteral(", "));
    const QString rows =
        unnestArrays(m_arrays) +
        QStringLiteral(" WITH ORDINALITY AS kelvo_rows(%1, kelvo_row)").arg(columns);
    const auto key = TableKeys().constFind(m_table.toLower());
    if (key == TableKeys().constEnd()) {
        return QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY kelvo_row")
                   .arg(m_table, columns, rows) +
               m_returning;
    }
    const size_t more = m_arrays.size();
    return QStringLiteral(
               "WITH kelvo_counter AS (SELECT pg_get_serial_sequence(%1, %2) AS "
               "kelvo_sequence), kelvo_keys AS (SELECT setval(kelvo_sequence, "
               "nextval(kelvo_sequence) + CAST(%3 AS BIGINT) - 1) - CAST(%4 AS BIGINT) "
               "AS kelvo_before FROM kelvo_counter) INSERT INTO %5 (%6, %7) SELECT "
               "kelvo_before + kelvo_row, %7 FROM kelvo_keys, %8")
               .arg(valueName(more + 2), valueName(more + 3), valueName(more), valueName(more + 1),
                    m_table, key->column, columns, rows) +
           m_returning;
}

QString BatchInsert::sql(int rows) const {
    if (!m_arrays.empty()) {
        return arraySql();
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                      .arg(m_table, m_columns.join(QStringLiteral(", ")));
    QString row = QStringLiteral("(?");
    for (int c = 1; c < m_columns.size(); ++c) {
        row += QStringLiteral(", ?");
    }
    row += QLatin1Char(')');
    for (int r = 0; r < rows; ++r) {
        sql += r == 0 ? row : QStringLiteral(", ") + row;
    }
    return sql + m_returning;
}

void BatchInsert::write(Query& insert) {
    if (!m_arrays.empty()) {
        const size_t columns = m_arrays.size();
        for (size_t c = 0; c < columns; ++c) {
            insert.bind(valueName(c), arrayText(m_pending, c, columns, m_arrays[c]));
        }
        const auto key = TableKeys().constFind(m_table.toLower());
        if (key != TableKeys().constEnd()) {
            const qint64 rows = qint64(m_pending.size() / columns);
            insert.bind(valueName(columns), rows);
            insert.bind(valueName(columns + 1), rows);
            insert.bind(valueName(columns + 2), m_table);
            insert.bind(valueName(columns + 3), key->column.toLower());
        }
    } else {
        for (const QVariant& value : m_pending) {
            insert.bind(value);
        }
    }
    insert.exec();
    m_pending.clear();
    if (!m_returning.isEmpty()) {
        // Each row of a statement takes the next key in the order written;
        // the keys themselves may come back in any order.
        const size_t from = m_keys.size();
        while (insert.next()) {
            m_keys.push_back(insert.lng(0));
        }
        std::sort(m_keys.begin() + std::ptrdiff_t(from), m_keys.end());
    }
}

void RefreshPlannerStatistics(Database& db, const QStringList& tables) {
    if (db.backend() == Backend::PostgreSQL && !tables.isEmpty()) {
        Query(db, QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", "))).exec();
    }
}

void TidyAfterBulkLoad(Database& db, const QStringList& tables) {
    if (db.backend() != Backend::PostgreSQL || tables.isEmpty() || db.transactionDepth() != 0) {
        return;
    }
    // A server set not to wait for the disk at commit may not have written
    // the load's commit yet, and VACUUM marks a page all visible only once the
    // commit that wrote its rows is on disk. A small transaction that writes
    // (the unchanged schema version) and waits at commit brings the server's
    // log to disk up to and past the load's commit; one that wrote nothing
    // would not wait.
    // Housekeeping only: the load stands whatever happens here (the server
    // would come round to it later), so a failure is not reported as the
    // load's.
    try {
        {
            Transaction flush(db);
            Query(db, QStringLiteral("SET LOCAL synchronous_commit = on")).exec();
            Query(db, QStringLiteral("UPDATE kelvo_schema SET version = version")).exec();
            flush.commit();
        }
        // Without ANALYZE (the statistics were refreshed before the commit):
        // its own commits, not waited for, would hold back the marks of the
        // tables after the first.
        Query(db, QStringLiteral("VACUUM ") + tables.join(QStringLiteral(", "))).exec();
    } catch (const DbError&) {
    }
}

BatchUpdate::BatchUpdate(Database& db, const QString& table, const QString& keyColumn,
                         std::vector<Column> columns, int rowsPerStatement)
    : m_db(db),
      m_table(table),
      m_keyColumn(keyColumn),
      m_columns(std::move(columns)),
      m_arrays(db.backend() == Backend::PostgreSQL),
      m_rows(m_arrays ? BatchInsert::kServerRows : std::max(1, rowsPerStatement)) {}

BatchUpdate::~BatchUpdate() = default;

void BatchUpdate::add(qint64 key, std::initializer_list<QVariant> values) {
    if (values.size() != m_columns.size()) {
        throw std::logic_error("BatchUpdate: one value for each column");
    }
    m_pending.push_back(key);
    m_pending.insert(m_pending.end(), values.begin(), values.end());
    if (m_pending.size() == size_t(m_rows) * (m_columns.size() + 1)) {
        if (!m_full) {
            m_full = std::make_unique<Query>(m_db, sql(m_rows));
        }
        write(*m_full);
    }
}

void BatchUpdate::flush() {
    if (m_pending.empty()) {
        return;
    }
    if (m_arrays) {
        if (!m_full) {
            m_full = std::make_unique<Query>(m_db, sql(m_rows));
        }
        write(*m_full);
        return;
    }
    Query rest(m_db, sql(int(m_pending.size() / (m_columns.size() + 1))));
    write(rest);
}

// UPDATE t SET a = v.column2, ... FROM (VALUES (key, a, ...), ...) AS v
// WHERE t.key = v.column1: both databases name a VALUES list's columns
// column1, column2, ...; every value is cast to its column's type, which the
// server cannot tell from a bare value in a VALUES list.
QString BatchUpdate::sql(int rows) const {
    QStringList sets;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        sets << QStringLiteral("%1 = v.column%2").arg(QLatin1String(m_columns[c].name)).arg(c + 2);
    }
    if (m_arrays) {
        // The same with the arrays of the columns as rows.
        std::vector<BatchType> types = {Type::Integer};
        QStringList names = {QStringLiteral("column1")};
        for (size_t c = 0; c < m_columns.size(); ++c) {
            types.push_back(m_columns[c].type);
            names << QStringLiteral("column%1").arg(c + 2);
        }
        return QStringLiteral("UPDATE %1 SET %2 FROM %3 AS v(%4) WHERE %1.%5 = v.column1")
            .arg(m_table, sets.join(QStringLiteral(", ")), unnestArrays(types),
                 names.join(QStringLiteral(", ")), m_keyColumn);
    }
    auto cast = [](const QString& value, Type type) {
        return QStringLiteral("CAST(%1 AS %2)")
            .arg(value, type == Type::Integer ? QStringLiteral("BIGINT")
                                              : QStringLiteral("DOUBLE PRECISION"));
    };
    QString row = QLatin1Char('(') + cast(QStringLiteral("?"), Type::Integer);
    for (const Column& column : m_columns) {
        row += QStringLiteral(", ") + cast(QStringLiteral("?"), column.type);
    }
    row += QLatin1Char(')');
    QString values;
    for (int r = 0; r < rows; ++r) {
        values += r == 0 ? row : QStringLiteral(", ") + row;
    }
    return QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v WHERE %1.%4 = v.column1")
        .arg(m_table, sets.join(QStringLiteral(", ")), values, m_keyColumn);
}

void BatchUpdate::write(Query& update) {
    if (m_arrays) {
        const size_t stride = m_columns.size() + 1;
        update.bind(valueName(0), arrayText(m_pending, 0, stride, Type::Integer));
        for (size_t c = 0; c < m_columns.size(); ++c) {
            update.bind(valueName(c + 1), arrayText(m_pending, c + 1, stride, m_columns[c].type));
        }
    } else {
        for (const QVariant& value : m_pending) {
            update.bind(value);
        }
    }
    update.exec();
    m_pending.clear();
}

}  // namespace kelvo
