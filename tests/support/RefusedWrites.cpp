/*
 * Creates and drops a BEFORE trigger for one statement kind on one table that raises the given
 * message. It picks PostgreSQL or SQLite syntax by OnServer() rather than by the connection's
 * backend. The trigger name joins table and kind, so INSERT and UPDATE refusals on one table can
 * exist side by side.
 */
#include "support/RefusedWrites.h"

#include "support/TestServer.h"

namespace kelvo::test {

namespace {
QString triggerName(const QString& table, const QString& kind) {
    // For example, tHorse with UPDATE gives refuse_thorse_update.
    return QStringLiteral("refuse_%1_%2").arg(table, kind).toLower();
}
}  // namespace

void RefuseWrites(Database& db, const QString& table, const QString& kind, const QString& message,
                  const QString& condition) {
    const QString name = triggerName(table, kind);
    QString quoted = message;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    // The trailing space keeps the WHEN clause apart from the next keyword. An empty condition
    // adds nothing, and the trigger then fires for every row.
    const QString when =
        condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1) ").arg(condition);
    if (OnServer()) {
        // The function raises unconditionally; rows are filtered by the trigger's WHEN clause
        // instead.
        execSql(db, QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql "
                                   "AS $$ BEGIN RAISE EXCEPTION '%2'; END $$")
                        .arg(name, quoted));
        execSql(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4"
                                   "EXECUTE FUNCTION %1()")
                        .arg(name, kind, table, when));
        return;
    }
    execSql(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4"
                               "BEGIN SELECT RAISE(ABORT, '%5'); END")
                    .arg(name, kind, table, when, quoted));
}

void StopRefusingWrites(Database& db, const QString& table, const QString& kind) {
    const QString name = triggerName(table, kind);
    if (OnServer()) {
        // Drops the trigger first, then the function it depends on.
        execSql(db, QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
        execSql(db, QStringLiteral("DROP FUNCTION %1()").arg(name));
        return;
    }
    execSql(db, QStringLiteral("DROP TRIGGER %1").arg(name));
}

}  // namespace kelvo::test
