// The database setting, the statements as the server gets them, and the
// yard's life on a PostgreSQL server (run on the server only).
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "db/Dialect.h"
#include "db/ServerAddress.h"
#include "db/ServerTools.h"
#include "db/YardCopy.h"
#include "ledger/Ledger.h"
#include "setup/Backup.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

TEST(ServerAddressTest, AddressesAreReadOrRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* user;
        const char* host;
        int port;
        const char* database;
        const char* error;  // a part of the message, or nullptr when read
    };
    const Case cases[] = {
        {"postgresql://office@yardserver:5433/kelvo", "office", "yardserver", 5433, "kelvo",
         nullptr},
        {"postgres://office@yardserver/kelvo", "office", "yardserver", 0, "kelvo", nullptr},
        {"postgresql://office@/kelvo?host=/run/postgresql", "office", "/run/postgresql", 0, "kelvo",
         nullptr},
        {"postgresql://office:secret@yardserver/kelvo", "", "", 0, "",
         "must not hold the password"},
        {"postgresql://office@yardserver/kelvo?password=x", "", "", 0, "",
         "must not hold the password"},
        {"postgresql://office@yardserver/", "", "", 0, "", "must name the database"},
        {"mysql://office@yardserver/kelvo", "", "", 0, "", "must start with postgresql://"},
        {"postgresql://office@yardserver/kelvo?sslmode=x", "", "", 0, "", "unknown setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto a = ParseServerAddress(QString::fromLatin1(c.text), &error);
        if (c.error) {
            EXPECT_FALSE(a.has_value());
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(a.has_value()) << error.toStdString();
        EXPECT_EQ(a->user, QLatin1String(c.user));
        EXPECT_EQ(a->host, QLatin1String(c.host));
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->database, QLatin1String(c.database));
        // Shown back without a password, and read back the same.
        const auto again = ParseServerAddress(a->text());
        ASSERT_TRUE(again.has_value()) << a->text().toStdString();
        EXPECT_EQ(again->host, a->host);
        EXPECT_EQ(again->database, a->database);
    }
}

TEST(ServerAddressTest, TheCommandLineComesBeforeTheEnvironment) {
    qputenv("KELVO_DATABASE", "postgresql://env@host/envdb");
    EXPECT_EQ(ResolveDatabaseSetting({"kelvo", "--database", "postgresql://arg@host/argdb"}),
              QStringLiteral("postgresql://arg@host/argdb"));
    EXPECT_EQ(ResolveDatabaseSetting({"kelvo", "--database=postgresql://arg@host/x"}),
              QStringLiteral("postgresql://arg@host/x"));
    EXPECT_EQ(ResolveDatabaseSetting({"kelvo"}), QStringLiteral("postgresql://env@host/envdb"));
    qunsetenv("KELVO_DATABASE");
}

TEST(ServerStatementTest, StatementsAreRewrittenOnlyWhereTheServerDiffers) {
    struct Case {
        const char* sql;
        const char* server;
        bool returnsKey;
        const char* followKeysOf;
    };
    const Case cases[] = {
        {"BEGIN IMMEDIATE", "BEGIN", false, ""},
        {"SELECT 1 FROM tOwner WHERE strSurname = ? COLLATE NOCASE",
         "SELECT 1 FROM tOwner WHERE strSurname = ?", false, ""},
        {"SELECT 1 FROM tHorse WHERE strName LIKE 'a LIKE b%'",
         "SELECT 1 FROM tHorse WHERE strName ILIKE 'a LIKE b%'", false, ""},
        {"SELECT x FROM tGLOwnerCharge ORDER BY tGLOwnerCharge.rowid",
         "SELECT x FROM tGLOwnerCharge ORDER BY tGLOwnerCharge.GLOwnerChargeIR", false, ""},
        {"INSERT INTO tOwner (strSurname) VALUES (?)",
         "INSERT INTO tOwner (strSurname) VALUES (?) RETURNING OwnerIR", true, ""},
        {"INSERT INTO tGL (GLIR, strName) VALUES (?, ?)",
         "INSERT INTO tGL (GLIR, strName) VALUES (?, ?) RETURNING GLIR", true, "tgl"},
        {"INSERT INTO tMonthOwnerCharge SELECT * FROM tGLOwnerCharge",
         "INSERT INTO tMonthOwnerCharge SELECT * FROM tGLOwnerCharge", false, "tmonthownercharge"},
        {"SELECT CASE WHEN 1 = 1 THEN 1 + ? ELSE 1 END",
         "SELECT CASE WHEN 1 = 1 THEN 1 + CAST(? AS DOUBLE PRECISION) ELSE 1 END", false, ""},
        {"SELECT count(*) FROM (SELECT refHorseID FROM tHorseOwner) WHERE 1 = 1",
         "SELECT count(*) FROM (SELECT refHorseID FROM tHorseOwner) AS kelvo_derived1 WHERE 1 = 1",
         false, ""},
        {"SELECT n FROM (SELECT 1 AS n) AS t", "SELECT n FROM (SELECT 1 AS n) AS t", false, ""},
        {"PRAGMA synchronous = OFF", "SET synchronous_commit = off", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const ServerStatement s = TranslateForServer(QString::fromLatin1(c.sql));
        EXPECT_EQ(s.sql.toStdString(), c.server);
        EXPECT_EQ(s.returnsKey, c.returnsKey);
        EXPECT_EQ(s.followKeysOf.toStdString(), c.followKeysOf);
    }
}

TEST(ServerStatementTest, TheServerSchemaComesFromTheOneDescription) {
    const QString schema = ServerSchemaScript(
        QStringLiteral("CREATE TABLE tColour (\n    ColourIR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "    strDescription TEXT COLLATE NOCASE, -- 20\n    dblRate REAL,\n"
                       "    bActive INTEGER NOT NULL DEFAULT 0\n);"));
    EXPECT_EQ(schema.toStdString(),
              "CREATE TABLE tColour (\n    ColourIR BIGINT GENERATED BY DEFAULT AS IDENTITY "
              "PRIMARY KEY,\n    strDescription CITEXT, -- 20\n    dblRate DOUBLE PRECISION,\n"
              "    bActive BIGINT NOT NULL DEFAULT 0\n);");
    EXPECT_EQ(TableKeys().value("tuser").column, QStringLiteral("UserID"));
    EXPECT_EQ(TableKeys().value("thealthfarrier").column, QStringLiteral("HealthFarrierIR"));
}

class ServerYardTest : public DbTest {
  protected:
    void SetUp() override {
        if (!OnServer()) {
            GTEST_SKIP() << "a yard on a database server";
        }
        DbTest::SetUp();
        seedDefaults();
    }
};

TEST_F(ServerYardTest, KeysWrittenByTheProgramAreNeverHandedOutAgain) {
    // Reserved rows carry their own keys; the next new row follows them.
    execSql(db, "INSERT INTO tColour (ColourIR, strDescription) VALUES (?, ?)", {40, "Bay"});
    const qint64 next = insertRow(db, "tColour", {{"strDescription", QStringLiteral("Grey")}});
    EXPECT_EQ(next, 41);
    // Text compares without regard to case, also in LIKE.
    EXPECT_EQ(countRows(db, "tColour", "strDescription = 'BAY'"), 1);
    EXPECT_EQ(countRows(db, "tColour", "strDescription LIKE 'gr%'"), 1);
}

TEST_F(ServerYardTest, ABackupIsTheServersDumpAndRestoresTheYard) {
    const qint64 owner = insertRow(db, "tOwner", {{"strSurname", QStringLiteral("Before")}});
    const FileOpResult backup = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(backup.ok) << backup.message.toStdString();
    EXPECT_EQ(backup.path,
              QDir(dataDir()).filePath(QStringLiteral("Backup/2011May/KelvoData.bak")));
    EXPECT_EQ(CheckServerDump(backup.path), QString());
    // Restored into a scratch database on the server, the yard is whole.
    QString error;
    const QString scratch = CreateEmptyServerDatabase(&error);
    ASSERT_FALSE(scratch.isEmpty()) << error.toStdString();
    {
        Database copy;
        ASSERT_TRUE(copy.openServer(scratch, {}).ok());
        // The new database has its tables now; the restore replaces them.
        EXPECT_EQ(RestoreServerYard(copy, backup.path), QString());
        copy.close();
        ASSERT_TRUE(copy.openServer(scratch, {}).ok());
        EXPECT_EQ(scalar(copy, "SELECT strSurname FROM tOwner WHERE OwnerIR = ?", {owner}),
                  QVariant(QStringLiteral("Before")));
        EXPECT_EQ(countRows(copy, "tGL"), countRows(db, "tGL"));
    }
    DropServerYard(scratch);
    // Restoring over the live yard brings the row back after a change.
    execSql(db, "UPDATE tOwner SET strSurname = 'After' WHERE OwnerIR = ?", {owner});
    const FileOpResult restored = RestoreDatabase(db, backup.path);
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();
    EXPECT_EQ(scalar(db, "SELECT strSurname FROM tOwner WHERE OwnerIR = ?", {owner}),
              QVariant(QStringLiteral("Before")));
    EXPECT_TRUE(QFileInfo::exists(restored.path));
    // Something that is no dump is refused and changes nothing.
    QFile junk(QDir(dataDir()).filePath("KelvoData.bak"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a dump");
    junk.close();
    EXPECT_FALSE(RestoreDatabase(db, junk.fileName()).ok);
    EXPECT_EQ(countRows(db, "tOwner"), 1);
}

TEST_F(ServerYardTest, AYardMovesFromTheFileToTheServerAndBackWithEveryRow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Database file;
    ASSERT_TRUE(file.openFile(QDir(dir.path()).filePath("KelvoData.mdb")));
    SeedDefaultRecords(file, [] { return QStringLiteral("x"); });
    SeedGeneralLedger(file);
    std::vector<qint64> owners;
    for (int i = 0; i < 5; ++i) {
        owners.push_back(insertRow(file, "tOwner",
                                   {{"strSurname", QStringLiteral("Owner %1").arg(i)},
                                    {"dblThirty", 10.0 * i},
                                    {"dblClosingBalance", 10.0 * i}}));
        OwnerEntry e;
        e.ownerId = owners.back();
        e.accountNameId = 3;
        e.description = QStringLiteral("Livery");
        e.amount = 12.5 + i;
        e.date = QStringLiteral("2011/05/15");
        PostOwnerCharge(file, e);
    }
    const YardCopyResult up = CopyYard(file, db);
    ASSERT_TRUE(up.ok) << up.message.toStdString();
    EXPECT_TRUE(up.counts.contains(QStringLiteral("tOwner: 5")));
    EXPECT_TRUE(up.counts.contains(QStringLiteral("tGLOwnerCharge: 5")));
    for (qint64 o : owners) {
        const QString sql =
            QStringLiteral("SELECT dblClosingBalance FROM tOwner WHERE OwnerIR = ?");
        EXPECT_DOUBLE_EQ(scalar(db, sql, {o}).toDouble(), scalar(file, sql, {o}).toDouble());
    }
    // The copied ledger is tidied at once: its pages count as all visible, so
    // the indexes that hold the summed figures answer without the table.
    EXPECT_EQ(scalar(db, "SELECT relallvisible FROM pg_class WHERE relname = 'tglownercharge'"),
              scalar(db, "SELECT relpages FROM pg_class WHERE relname = 'tglownercharge'"));
    EXPECT_GT(scalar(db, "SELECT relpages FROM pg_class WHERE relname = 'tglownercharge'").toInt(),
              0);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM pg_indexes WHERE tablename = 'tglownercharge' AND "
                         "indexdef LIKE '%(refownerid) INCLUDE (strbalance, dblamount, bvatcharge)'")
                  .toInt(),
              1);
    // The server goes on numbering after the copied keys.
    EXPECT_GT(insertRow(db, "tOwner", {{"strSurname", QStringLiteral("New")}}), owners.back());

    // A yard is never copied over another one.
    const YardCopyResult again = CopyYard(file, db);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message.toStdString(),
              "The target already holds a yard (tOwner has rows): nothing was copied.");

    // And back to a new file.
    Database back;
    ASSERT_TRUE(back.openFile(QDir(dir.path()).filePath("Back.mdb")));
    const YardCopyResult down = CopyYard(db, back);
    ASSERT_TRUE(down.ok) << down.message.toStdString();
    EXPECT_EQ(countRows(back, "tOwner"), 6);
    EXPECT_EQ(countRows(back, "tGLOwnerCharge"), 5);
    EXPECT_EQ(countRows(back, "tGL"), countRows(file, "tGL"));
}

}  // namespace
}  // namespace kelvo::test
