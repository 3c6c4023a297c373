#pragma once
// Bulk writes many rows to a statement: one statement (one round trip to a
// database server) per batch instead of one per row.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace kelvo {

class Database;
class Query;

// The type of a column's values, for the statements that name it.
enum class BatchType { Integer, Real, Text };
struct BatchColumn {
    const char* name;
    BatchType type;
};

// New rows of one table, written in the order they were added. Each row takes
// the next key, as it would row by row; the new keys can be collected.
class BatchInsert {
  public:
    static constexpr int kDefaultRows = 64;
    // Rows per statement of typed columns on a database server.
    static constexpr int kServerRows = 4096;
    enum class Keys { Ignore, Collect };
    BatchInsert(Database& db, const QString& table, const QStringList& columns,
                Keys keys = Keys::Ignore, int rowsPerStatement = kDefaultRows);
    // With the columns' types: on a database server the rows of a statement
    // go as one array per column (kServerRows rows to a statement, each
    // array one value for the server to read instead of one per row and
    // column) and take their keys from the table's key counter all at once,
    // so only one computer at a time may add rows to the table (as the
    // invoice builds, which take turns); on the data file as above.
    BatchInsert(Database& db, const QString& table, std::span<const BatchColumn> columns,
                Keys keys = Keys::Ignore);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // One value per column, in the columns' order. Writes a full batch.
    void add(std::initializer_list<QVariant> values) { add(values.begin(), values.size()); }
    void add(const QVariantList& values) { add(values.constData(), size_t(values.size())); }
    // Writes the rows still waiting. Rows not flushed are never written.
    void flush();
    // With Keys::Collect: the new keys of the rows written so far, in the
    // order the rows were added.
    const std::vector<qint64>& keys() const { return m_keys; }
    // The rows one statement writes.
    int rowsPerStatement() const { return m_rows; }

  private:
    void add(const QVariant* values, size_t count);
    QString sql(int rows) const;
    QString arraySql() const;
    void write(Query& insert);

    Database& m_db;
    QString m_table;
    QStringList m_columns;
    std::vector<BatchType> m_arrays;  // the columns' types when they go as arrays
    QString m_returning;              // " RETURNING key" when the keys are collected
    int m_rows;
    std::vector<qint64> m_keys;
    std::vector<QVariant> m_pending;
    std::unique_ptr<Query> m_full;  // the statement of a full batch, prepared once
};

// After bulk writes: brings the database server's statistics of the tables
// up to date (ANALYZE), so the statements that follow, in the same
// transaction or after it, are planned for the rows now there rather than
// for empty tables. Nothing on the data file, whose engine keeps none.
void RefreshPlannerStatistics(Database& db, const QStringList& tables);

// After a bulk load has been committed (outside any transaction): on a
// database server, VACUUM of the tables, so their pages count as
// all visible and the indexes that hold the summed figures answer without
// reading the table, from the first recalculation on rather than after the
// server's own housekeeping has come round. Nothing on the data file. A
// failure here is ignored: the load has been committed and stands.
void TidyAfterBulkLoad(Database& db, const QStringList& tables);

// Rows of one table changed by key: each row's columns set to new values. On
// a database server the changes of a statement go as one array per column
// (BatchInsert::kServerRows rows to a statement).
class BatchUpdate {
  public:
    using Type = BatchType;
    using Column = BatchColumn;
    BatchUpdate(Database& db, const QString& table, const QString& keyColumn,
                std::vector<Column> columns, int rowsPerStatement = BatchInsert::kDefaultRows);
    ~BatchUpdate();
    BatchUpdate(const BatchUpdate&) = delete;
    BatchUpdate& operator=(const BatchUpdate&) = delete;

    // The row's new values, one per column in the columns' order.
    void add(qint64 key, std::initializer_list<QVariant> values);
    // Writes the changes still waiting. Changes not flushed are never written.
    void flush();

  private:
    QString sql(int rows) const;
    void write(Query& update);

    Database& m_db;
    QString m_table;
    QString m_keyColumn;
    std::vector<Column> m_columns;
    bool m_arrays = false;
    int m_rows;
    std::vector<QVariant> m_pending;  // key and values, row after row
    std::unique_ptr<Query> m_full;
};

}  // namespace kelvo
