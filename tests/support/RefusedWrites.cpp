#include "support/RefusedWrites.h"

#include "support/TestServer.h"

namespace kelvo::test {

void RefuseWrites(Database& db, const QString& table, const QString& kind, const QString& message,
                  const QString& condition) {
    const QString name = QStringLiteral("refuse_%1_%2").arg(table, kind).toLower();
    const QString when =
        condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1) ").arg(condition);
    if (OnServer()) {
        execSql(db, QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql "
                                   "AS $$ BEGIN RAISE EXCEPTION '%2'; END $$")
                        .arg(name, message));
        execSql(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4"
                                   "EXECUTE FUNCTION %1()")
                        .arg(name, kind, table, when));
        return;
    }
    execSql(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4"
                               "BEGIN SELECT RAISE(ABORT, '%5'); END")
                    .arg(name, kind, table, when, message));
}

}  // namespace kelvo::test
