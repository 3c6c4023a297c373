#include "support/TestDb.h"

#include "support/TestServer.h"

namespace kelvo::test {

void DbTest::SetUp() {
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    QString error;
    if (OnServer()) {
        if (!ServerAvailable()) {
            GTEST_SKIP() << "no PostgreSQL server (KELVO_TEST_SERVER) for this run";
        }
        m_server = CreateServerYard(&error);
        ASSERT_FALSE(m_server.isEmpty()) << error.toStdString();
    }
    ASSERT_TRUE(db.open(m_dir->path(), &error)) << error.toStdString();
    prompts = std::make_unique<ScriptedPrompter>();
    SetTodayForTesting(QDate(2011, 5, 15));
}

void DbTest::TearDown() {
    SetTodayForTesting(std::nullopt);
    prompts.reset();
    db.close();
    if (!m_server.isEmpty()) {
        DropServerYard(m_server);
        m_server.clear();
    }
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

std::unique_ptr<Database> DbTest::otherComputer() {
    auto other = std::make_unique<Database>();
    QString error;
    // On the server the process's setting names the yard's database; a file
    // is opened by its path (the data folder's lock is this program's).
    const bool opened = m_server.isEmpty() ? other->openFile(db.filePath(), &error)
                                           : other->open(dataDir(), &error);
    EXPECT_TRUE(opened) << error.toStdString();
    return other;
}

int countRows(Database& db, const QString& table, const QString& where) {
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return scalar(db, sql).toInt();
}

}  // namespace kelvo::test
