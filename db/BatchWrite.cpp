#include "db/BatchWrite.h"

#include <algorithm>
#include <stdexcept>

#include "db/Database.h"
#include "db/Dialect.h"

namespace kelvo {

namespace {

// Values are named (":b0", ":b1", ...): the file's driver binds a named value
// faster than a numbered one.
QString valueName(size_t i) {
    static std::vector<QString> names;
    while (names.size() <= i) {
        names.push_back(QStringLiteral(":b%1").arg(names.size()));
    }
    return names[i];
}

}  // namespace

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
    if (!m_pending.empty()) {
        Query rest(m_db, sql(int(m_pending.size() / size_t(m_columns.size()))));
        write(rest);
    }
}

QString BatchInsert::sql(int rows) const {
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                      .arg(m_table, m_columns.join(QStringLiteral(", ")));
    size_t v = 0;
    for (int r = 0; r < rows; ++r) {
        sql += r == 0 ? QStringLiteral("(") : QStringLiteral(", (");
        for (int c = 0; c < m_columns.size(); ++c) {
            sql += (c == 0 ? QString() : QStringLiteral(", ")) + valueName(v++);
        }
        sql += QLatin1Char(')');
    }
    return sql + m_returning;
}

void BatchInsert::write(Query& insert) {
    for (size_t v = 0; v < m_pending.size(); ++v) {
        insert.bind(valueName(v), m_pending[v]);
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

BatchUpdate::BatchUpdate(Database& db, const QString& table, const QString& keyColumn,
                         std::vector<Column> columns, int rowsPerStatement)
    : m_db(db),
      m_table(table),
      m_keyColumn(keyColumn),
      m_columns(std::move(columns)),
      m_rows(std::max(1, rowsPerStatement)) {}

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
    if (!m_pending.empty()) {
        Query rest(m_db, sql(int(m_pending.size() / (m_columns.size() + 1))));
        write(rest);
    }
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
    auto cast = [](const QString& value, Type type) {
        return QStringLiteral("CAST(%1 AS %2)")
            .arg(value, type == Type::Integer ? QStringLiteral("BIGINT")
                                              : QStringLiteral("DOUBLE PRECISION"));
    };
    QString values;
    size_t v = 0;
    for (int r = 0; r < rows; ++r) {
        values += r == 0 ? QStringLiteral("(") : QStringLiteral(", (");
        values += cast(valueName(v++), Type::Integer);
        for (const Column& column : m_columns) {
            values += QStringLiteral(", ") + cast(valueName(v++), column.type);
        }
        values += QLatin1Char(')');
    }
    return QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v WHERE %1.%4 = v.column1")
        .arg(m_table, sets.join(QStringLiteral(", ")), values, m_keyColumn);
}

void BatchUpdate::write(Query& update) {
    for (size_t v = 0; v < m_pending.size(); ++v) {
        update.bind(valueName(v), m_pending[v]);
    }
    update.exec();
    m_pending.clear();
}

}  // namespace kelvo
