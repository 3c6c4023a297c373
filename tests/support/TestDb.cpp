#include "support/TestDb.h"

namespace kelvo::test {

void DbTest::SetUp() {
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    QString error;
    ASSERT_TRUE(db.open(m_dir->path(), &error)) << error.toStdString();
    prompts = std::make_unique<ScriptedPrompter>();
    SetTodayForTesting(QDate(2011, 5, 15));
}

void DbTest::TearDown() {
    SetTodayForTesting(std::nullopt);
    prompts.reset();
    db.close();
    m_dir.reset();
}

void DbTest::seedDefaults() {
    SeedDefaultRecords(db, [] { return QStringLiteral("qupel"); });
    SeedGeneralLedger(db);
}

void DbTest::reopen() {
    db.close();
    QString error;
    ASSERT_TRUE(db.open(m_dir->path(), &error)) << error.toStdString();
}

int countRows(Database& db, const QString& table, const QString& where) {
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return scalar(db, sql).toInt();
}

}  // namespace kelvo::test
