/*
 * Installs and removes a per-table BEFORE INSERT trigger that aborts the insert with a given
 * message. It uses PostgreSQL or SQLite syntax according to db.backend(). The trigger name comes
 * from the table alone, so StopRefusingRows finds the trigger by rebuilding that name.
 */
#include "support/RefuseRows.h"

#include "db/Database.h"

namespace kelvo::test {

namespace {
QString triggerName(const QString& table) {
    // For example, table tHorse gives the name kelvo_refuse_thorse.
    return QStringLiteral("kelvo_refuse_") + table.toLower();
}
}  // namespace

void RefuseRows(Database& db, const QString& table, const QString& condition,
                const QString& message) {
    const QString name = triggerName(table);
    QString quoted = message;
    // Doubles each single quote so the message fits inside an SQL string literal. For example,
    // can't becomes can''t.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    if (db.backend() == Backend::PostgreSQL) {
        // An empty condition becomes TRUE, so the function raises for every row.
        const QString test = condition.isEmpty() ? QStringLiteral("TRUE") : condition;
        // PostgreSQL needs a trigger function and then a trigger. The function's RETURN NEW lets a
        // row through when the IF test is false.
        execSql(db, QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                   "BEGIN IF %2 THEN RAISE EXCEPTION '%3'; END IF; RETURN NEW; "
                                   "END $$")
                        .arg(name, test, quoted));
        execSql(db, QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE "
                                   "FUNCTION %1()")
                        .arg(name, table));
        return;
    }
    // On SQLite the WHEN clause is added only when there is a condition; without it the temporary
    // trigger fires on every insert.
    const QString when = condition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condition;
    execSql(db, QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE INSERT ON %2%3 BEGIN SELECT "
                               "RAISE(ABORT, '%4'); END")
                    .arg(name, table, when, quoted));
}

void StopRefusingRows(Database& db, const QString& table) {
    const QString name = triggerName(table);
    if (db.backend() == Backend::PostgreSQL) {
        // The trigger is dropped before its function because the trigger depends on the function.
        execSql(db, QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
        execSql(db, QStringLiteral("DROP FUNCTION %1()").arg(name));
        return;
    }
    execSql(db, QStringLiteral("DROP TRIGGER %1").arg(name));
}

}  // namespace kelvo::test
