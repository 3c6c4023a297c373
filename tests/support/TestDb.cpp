/*
 * Implements the DbTest fixture and its free helpers. SetUp makes the temporary data folder and,
 * on a server run, creates the test's yard before opening db. It then creates the scripted
 * prompter and fixes today at 2011-05-15. TearDown undoes these steps in reverse order.
 * otherComputer and whileAnotherComputerWrites give tests a second connection to the same yard.
 */
#include "support/TestDb.h"

#include "support/TestServer.h"

#include <QFile>

#include <chrono>
#include <future>
#include <thread>

namespace kelvo::test {

void DbTest::SetUp() {
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    QString error;
    if (OnServer()) {
        if (!ServerAvailable()) {
            // GTEST_SKIP in SetUp skips the test body when no server is named.
            GTEST_SKIP() << "no PostgreSQL server (KELVO_TEST_SERVER) for this run";
        }
        m_server = CreateServerYard(&error);
        ASSERT_FALSE(m_server.isEmpty()) << error.toStdString();
    }
    // An ASSERT failure here ends SetUp, and the test body does not run.
    ASSERT_TRUE(db.open(m_dir->path(), &error)) << error.toStdString();
    prompts = std::make_unique<ScriptedPrompter>();
    SetTodayForTesting(QDate(2011, 5, 15));
}

void DbTest::TearDown() {
    SetTodayForTesting(std::nullopt);
    prompts.reset();
    db.close();
    // Drops the yard only when SetUp created one.
    if (!m_server.isEmpty()) {
        DropServerYard(m_server);
        m_server.clear();
    }
    m_dir.reset();
}

void WriteOlderDataFile(const QString& path, int version,
                        const std::function<void(Database&)>& fill) {
    // Removes the file and its WAL, shared-memory and journal companions, so no stale side file is
    // left next to the new copy.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
    Database older;
    older.openReference(version);
    if (fill) {
        fill(older);
    }
    // SQLite's VACUUM INTO fails when the target already exists and is not empty, which is why the
    // path was cleared above.
    Query(older, QStringLiteral("VACUUM INTO ?"), {path}).exec();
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

void DbTest::whileAnotherComputerWrites(const std::function<void(Database&)>& write,
                                        const std::function<void()>& meanwhile) {
    // The promise tells this thread that write has run, so meanwhile starts only after the other
    // computer's change is under way.
    std::promise<void> written;
    std::future<void> ready = written.get_future();
    std::thread other([&] {
        // Opened in its own thread, as a connection belongs to the thread
        // that opens it.
        std::unique_ptr<Database> computer = otherComputer();
        // Prevents a second set_value in the catch block, which would throw std::future_error.
        bool signalled = false;
        try {
            Transaction tx(*computer);
            write(*computer);
            written.set_value();
            signalled = true;
            // Long enough for this computer's work to reach its own writes.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            // The commit comes after the pause, so the transaction is still open while meanwhile
            // runs.
            tx.commit();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the other computer's write failed: " << e.what();
            // A failure before the signal still releases ready.wait(); otherwise the test would
            // hang.
            if (!signalled) {
                written.set_value();
            }
        }
    });
    ready.wait();
    meanwhile();
    // The thread captures locals by reference, so it must finish before this function returns.
    other.join();
}

int countRows(Database& db, const QString& table, const QString& where) {
    // The where text is appended raw, for example "SELECT count(*) FROM tHorse WHERE bStatus = 1".
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return scalar(db, sql).toInt();
}

}  // namespace kelvo::test
