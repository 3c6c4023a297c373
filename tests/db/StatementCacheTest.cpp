// The connection's prepared statements are reused, nested uses of one text
// still work, errors surface as before, and the file runs with a write-ahead
// log and synchronous=NORMAL.

#include <QFileInfo>
#include <QTemporaryDir>

#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class StatementCacheTest : public DbTest {};

TEST_F(StatementCacheTest, OneTextIsPreparedOnceAndReusedWithFreshValues) {
    const QString sql = QStringLiteral("SELECT CAST(? AS INTEGER) + CAST(? AS INTEGER)");
    const QSqlQuery* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        Query q(db, sql, {i, 10});
        if (first == nullptr) {
            first = &q.raw();
        }
        EXPECT_EQ(&q.raw(), first) << "prepared again on use " << i;
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.lng(0), i + 10);
    }
    EXPECT_EQ(scalar(db, "SELECT ? * 2", {21}).toInt(), 42);
    EXPECT_EQ(scalar(db, "SELECT ? * 2", {4}).toInt(), 8);
}

TEST_F(StatementCacheTest, TheSameTextInsideAnOpenReadGetsItsOwnStatement) {
    for (int i = 1; i <= 3; ++i) {
        insertRow(db, "tOwner", {{"strSurname", QStringLiteral("Owner %1").arg(i)}});
    }
    const QString sql = QStringLiteral(
        "SELECT OwnerIR, strSurname FROM tOwner WHERE OwnerIR >= ? "
        "ORDER BY OwnerIR");
    Query outer(db, sql, {1});
    outer.exec();
    QStringList seen;
    while (outer.next()) {
        Query inner(db, sql, {outer.lng(0)});
        inner.exec();
        int rest = 0;
        while (inner.next()) {
            ++rest;
        }
        seen << outer.str(1) + QStringLiteral(":%1").arg(rest);
    }
    EXPECT_EQ(seen, QStringList({"Owner 1:3", "Owner 2:2", "Owner 3:1"}));
}

TEST_F(StatementCacheTest, ErrorsStillSurfaceAndLeaveTheStatementUsable) {
    EXPECT_THROW(Query(db, "SELECT * FROM tNoSuchTable"), DbError);
    try {
        scalar(db, "SELECT nosuchcolumn FROM tOwner");
        FAIL() << "a bad statement must throw";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_EQ(e.sql(), "SELECT nosuchcolumn FROM tOwner");
    }
    const QString insert = QStringLiteral("INSERT INTO tOwner (OwnerIR, strSurname) VALUES (?, ?)");
    execSql(db, insert, {5, "First"});
    EXPECT_THROW(execSql(db, insert, {5, "Again"}), DbError);  // the key is taken
    execSql(db, insert, {6, "Second"});
    EXPECT_EQ(scalar(db, "SELECT strSurname FROM tOwner WHERE OwnerIR = 6").toString(), "Second");
    // A bound value left behind by a statement that never ran is not reused.
    {
        Query unused(db, "SELECT count(*) FROM tOwner WHERE strSurname = ?");
        unused.bind("First");
    }
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM tOwner WHERE strSurname = ?", {"Second"}).toInt(),
              1);
}

TEST_F(StatementCacheTest, StatementsAreGoneWithTheConnectionAndWorkAfterReopening) {
    insertRow(db, "tOwner", {{"strSurname", "Kept"}});
    EXPECT_EQ(countRows(db, "tOwner"), 1);
    reopen();
    EXPECT_EQ(countRows(db, "tOwner"), 1);
    EXPECT_EQ(scalar(db, "SELECT strSurname FROM tOwner").toString(), "Kept");
}

TEST_F(StatementCacheTest, TheFileUsesAWriteAheadLogWithNormalSync) {
    if (OnServer()) {
        GTEST_SKIP() << "about the data file";
    }
    EXPECT_EQ(scalar(db, "PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(scalar(db, "PRAGMA synchronous").toInt(), 1);  // NORMAL
    // A second connection sees committed rows at once and the log is folded
    // back into the file when the last connection closes.
    insertRow(db, "tOwner", {{"strSurname", "Seen"}});
    {
        Database other;
        ASSERT_TRUE(other.openFile(db.filePath()));  // the folder is this program's
        EXPECT_EQ(scalar(other, "PRAGMA journal_mode").toString(), "wal");
        EXPECT_EQ(countRows(other, "tOwner"), 1);
    }
    const QString wal = db.filePath() + QStringLiteral("-wal");
    db.close();
    EXPECT_FALSE(QFileInfo::exists(wal));
    reopen();
    EXPECT_EQ(countRows(db, "tOwner"), 1);
}

}  // namespace
}  // namespace kelvo::test
