/*
 * Copies every table named by TableKeys from source to target inside one transaction on the
 * target, refusing at once when the target already has rows in any of five core tables. For each
 * table it keeps only the source columns the target also has, deletes the target's rows and
 * streams the source rows through a BatchInsert. Before committing it compares each table's row
 * count and the money sums listed in kTotals on both sides; any difference, or any DbError,
 * returns with ok false and tx.commit() never reached. TidyAfterBulkLoad runs only once the commit
 * has happened.
 */
#include "db/YardCopy.h"

#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

#include "db/BatchWrite.h"
#include "db/Database.h"
#include "db/Dialect.h"

namespace kelvo {

namespace {

// The table's columns as the source names them.
QStringList columnsOf(Database& db, const QString& table) {
    // PostgreSQL folds unquoted names to lower case, so the record is looked up under the lowered
    // table name there; other backends take the name as written.
    const QSqlRecord record =
        db.handle().record(db.backend() == Backend::PostgreSQL ? table.toLower() : table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
    }
    return names;
}

// COALESCE turns the NULL sum of an empty table into 0, so an empty table compares as 0 on both
// sides.
double sumOf(Database& db, const QString& table, const QString& column) {
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2").arg(column, table))
        .toDouble();
}

// Money totals that must match after the copy.
const std::pair<const char*, const char*> kTotals[] = {
    {"tOwner", "dblClosingBalance"},    {"tOwner", "dblCurrent"},
    {"tGLHorseCharge", "dblAmount"},    {"tGLHorseCredit", "dblAmount"},
    {"tGLOwnerCharge", "dblAmount"},    {"tGLOwnerCredit", "dblAmount"},
    {"tMonthHorseCharge", "dblAmount"}, {"tMonthOwnerCharge", "dblAmount"},
    {"tInvoice", "dblClosingBalance"},
};

}  // namespace

YardCopyResult CopyYard(Database& source, Database& target) {
    YardCopyResult result;
    QStringList tables;
    for (const KeyColumn& key : TableKeys()) {
        tables << key.table;
    }
    // Sorted so the tables are copied, checked and listed in counts in the same alphabetical order
    // on every run.
    std::sort(tables.begin(), tables.end());
    // Checked before any transaction or DELETE: one row in any of these five tables refuses the
    // whole copy, so yard data already on the target is never deleted below.
    for (const char* busy : {"tOwner", "tHorse", "tGLHorseCharge", "tGLOwnerCharge", "tInvoice"}) {
        if (scalar(target, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(busy)))
                .toInt() > 0) {
            result.message =
                QStringLiteral("The target already holds a yard (%1 has rows): nothing was copied.")
                    .arg(QLatin1String(busy));
            return result;
        }
    }
    try {
        Transaction tx(target);
        for (const QString& table : tables) {
            // Rows the target already had, such as look-up rows, go first so only the source's
            // rows remain in this table.
            execSql(target, QStringLiteral("DELETE FROM %1").arg(table));
            QStringList columns = columnsOf(source, table);
            const QStringList have = columnsOf(target, table);
            // Source columns the target lacks are dropped, matched case-insensitively; columns
            // only the target has are not written by the insert.
            columns.erase(std::remove_if(columns.begin(), columns.end(),
                                         [&](const QString& c) {
                                             return !have.contains(c, Qt::CaseInsensitive);
                                         }),
                          columns.end());
            const QString list = columns.join(QStringLiteral(", "));
            Query read(source, QStringLiteral("SELECT %1 FROM %2").arg(list, table));
            // Many rows to a statement: one round trip to a server per batch.
            BatchInsert write(target, table, columns);
            read.exec();
            int n = 0;
            QVariantList row;
            while (read.next()) {
                row.clear();
                // read.value(i) follows the order of columns, the same order BatchInsert was built
                // with.
                for (int i = 0; i < columns.size(); ++i) {
                    row << read.value(i);
                }
                write.add(row);
                ++n;
            }
            // Called after the last row so anything the batch still holds is written before the
            // counts below are taken.
            write.flush();
            result.counts << QStringLiteral("%1: %2").arg(table).arg(n);
            result.rows += n;
        }
        // The server plans what follows for the rows now there.
        RefreshPlannerStatistics(target, tables);
        // Counts and totals as the source has them, before anything is kept.
        QStringList mismatches;
        for (const QString& table : tables) {
            const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(table);
            if (scalar(source, count).toLongLong() != scalar(target, count).toLongLong()) {
                mismatches << QStringLiteral("%1 rows").arg(table);
            }
        }
        for (const auto& [table, column] : kTotals) {
            const double a = sumOf(source, QLatin1String(table), QLatin1String(column));
            const double b = sumOf(target, QLatin1String(table), QLatin1String(column));
            // A relative tolerance: for a source sum of 1,000,000 a difference up to 1.0 passes;
            // for 0.5, max(1, 0.5) gives 1, so only up to 1e-6.
            if (std::abs(a - b) > 1e-6 * std::max(1.0, std::abs(a))) {
                mismatches << QStringLiteral("%1.%2").arg(QLatin1String(table),
                                                          QLatin1String(column));
            }
        }
        // Returning here skips tx.commit(), so the rows inserted above are not kept.
        if (!mismatches.isEmpty()) {
            result.message = QStringLiteral(
                                 "The copy does not match the source (%1): nothing "
                                 "was copied.")
                                 .arg(mismatches.join(QStringLiteral(", ")));
            return result;
        }
        tx.commit();
        // Runs after the commit, outside the transaction.
        TidyAfterBulkLoad(target, tables);
    } catch (const DbError& e) {
        result.message =
            QStringLiteral("The copy failed: %1. Nothing was copied.").arg(e.description());
        // Counts and rows are cleared so the result reports nothing copied, in line with the
        // uncommitted transaction.
        result.counts.clear();
        result.rows = 0;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace kelvo
