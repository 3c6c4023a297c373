// Backups and data files that hold anything but what Kelvo makes (a planted
// trigger, a view, an index, a missing table or index, a changed or extra
// column) are refused, naming the first difference, and the live yard stays
// as it was; a file of an older version is still taken and upgraded.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

#include "db/Database.h"
#include "db/ServerTools.h"
#include "setup/Backup.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

// Builds backups and data files that each differ from the expected schema in one way, then checks
// that restoring or opening them is refused with a message naming that difference, leaving the
// live database and the file itself unchanged. Files written at every older schema version must
// instead be restored and upgraded. Each kHostile entry holds the statements for a SQLite file and
// for a server yard, plus the expected text for each. hostileBackup turns one entry into a file,
// by VACUUM INTO plus a raw Qt connection, or by dumping a scratch server database. readBytes
// snapshots a file for before and after comparison, returning an empty array if the file cannot be
// opened; on a server run the data-file and version tests skip themselves.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One way a file can differ from the schema. File and server need separate statement lists because
// the same change takes different SQL: the server trigger needs a plpgsql function first, and
// SQLite cannot change a column type, so tColour is dropped and recreated with strDescription as
// REAL. The server texts show column and index names in lower case and CITEXT as the type, while
// table names such as tOwner keep their case.
struct Hostile {
    const char* what;
    QStringList file;    // statements on the data file
    QStringList server;  // the same on a server yard
    // Texts holding %1 get the subject substituted; the missing table and missing index texts have
    // no %1, so arg() leaves them as they are (Qt only warns).
    const char* difference;        // the first difference on the file, after the subject
    const char* serverDifference;  // on the server
};

// "%1" stands for the subject ("The backup" or "The data file").
const Hostile kHostile[] = {
    {"a trigger that deletes every receipt",
     {"CREATE TRIGGER tr_x AFTER INSERT ON tGLHorseCharge BEGIN DELETE FROM tGLOwnerCredit; "
      "END"},
     {"CREATE FUNCTION tr_x_f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN DELETE FROM "
      "tGLOwnerCredit; RETURN NULL; END $$",
      "CREATE TRIGGER tr_x AFTER INSERT ON tGLHorseCharge FOR EACH STATEMENT EXECUTE FUNCTION "
      "tr_x_f()"},
     "%1 holds a trigger tr_x that Kelvo does not make.",
     "%1 holds a trigger tr_x that Kelvo does not make."},
    {"a view", {"CREATE VIEW v_owners AS SELECT strSurname FROM tOwner"},
     {"CREATE VIEW v_owners AS SELECT strSurname FROM tOwner"},
     "%1 holds a view v_owners that Kelvo does not make.",
     "%1 holds a view v_owners that Kelvo does not make."},
    {"an index", {"CREATE INDEX ix_x ON tOwner (strSurname)"},
     {"CREATE INDEX ix_x ON tOwner (strSurname)"},
     "%1 holds an index ix_x that Kelvo does not make.",
     "%1 holds an index ix_x that Kelvo does not make."},
    {"a missing table", {"DROP TABLE tGLHorseCharge"}, {"DROP TABLE tGLHorseCharge"},
     "The table tGLHorseCharge is missing.", "The table tGLHorseCharge is missing."},
    {"a changed column type",
     {"DROP TABLE tColour",
      "CREATE TABLE tColour (ColourIR INTEGER PRIMARY KEY AUTOINCREMENT, strDescription REAL)"},
     {"ALTER TABLE tColour ALTER COLUMN strDescription TYPE double precision USING NULL"},
     "The column tColour.strDescription is not as Kelvo makes it: it is of type REAL where "
     "Kelvo makes TEXT.",
     "The column tColour.strdescription is not as Kelvo makes it: it is of type DOUBLE "
     "PRECISION where Kelvo makes CITEXT."},
    {"an extra column", {"ALTER TABLE tOwner ADD COLUMN strExtra TEXT"},
     {"ALTER TABLE tOwner ADD COLUMN strExtra TEXT"},
     "%1 holds a column strExtra in the table tOwner that Kelvo does not make.",
     "%1 holds a column strextra in the table tOwner that Kelvo does not make."},
    {"a missing index", {"DROP INDEX ix_tHorse_refColourID"}, {"DROP INDEX ix_tHorse_refColourID"},
     "The index ix_tHorse_refColourID is missing.", "The index ix_thorse_refcolourid is missing."},
};

class SchemaCheckTest : public DbTest {
  protected:
    // The single owner 'Live' is the marker the tests read back to prove a refused restore neither
    // replaced nor added owners.
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
        execSql(db, "INSERT INTO tOwner (strSurname) VALUES ('Live')");
    }
    // A backup of this yard changed by statements, at path.
    QString hostileBackup(const Hostile& h, const QString& path) {
        // Each entry writes into its own numbered subfolder, which must exist before the file is
        // written into it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // On a server the statements run on a separate empty scratch database, never on the test's
        // own yard; the result is dumped to path and the scratch database dropped.
        if (OnServer()) {
            QString error;
            const QString scratch = CreateEmptyServerDatabase(&error);
            EXPECT_FALSE(scratch.isEmpty()) << error.toStdString();
            {
                // The inner scope closes this connection before DropServerYard, so the scratch
                // database is no longer in use when it is dropped.
                Database yard;
                EXPECT_TRUE(yard.openServer(scratch, {}).ok());
                for (const QString& s : h.server) {
                    Query(yard, s).exec();
                }
                // An empty string back from DumpServerYard means no error text.
                EXPECT_EQ(DumpServerYard(yard, path), QString());
            }
            DropServerYard(scratch);
            return path;
        }
        // Copies the test's database to path without changing it, then alters the copy through a
        // raw QSQLITE connection rather than through Database.
        Query(db, "VACUUM INTO ?", {path}).exec();
        {
            // The named connection must be closed and its QSqlQuery destroyed at the end of this
            // block before removeDatabase, or Qt reports the connection still in use.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "hostile");
            raw.setDatabaseName(path);
            EXPECT_TRUE(raw.open());
            QSqlQuery q(raw);
            for (const QString& s : h.file) {
                EXPECT_TRUE(q.exec(s)) << s.toStdString();
            }
            raw.close();
        }
        QSqlDatabase::removeDatabase("hostile");
        return path;
    }
    // Surnames in OwnerIR order joined by commas, so extra or replaced owners show up as a
    // different string.
    QString liveOwners() {
        QStringList names;
        Query q(db, "SELECT strSurname FROM tOwner ORDER BY OwnerIR");
        q.exec();
        while (q.next()) {
            names << q.value(0).toString();
        }
        return names.join(QLatin1Char(','));
    }
};

TEST_F(SchemaCheckTest, AHostileBackupIsRefusedNamingTheFirstDifference) {
    QTemporaryDir junk;
    int n = 0;
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        const QString path =
            hostileBackup(h, junk.filePath(QStringLiteral("%1/KelvoData.bak").arg(++n)));
        const FileOpResult r = RestoreDatabase(db, path);
        EXPECT_FALSE(r.ok);
        // The restore message is the fixed prefix plus the entry's file or server text, with "The
        // backup" as the subject.
        const QString expected =
            QString::fromUtf8(OnServer() ? h.serverDifference : h.difference)
                .arg(QStringLiteral("The backup"));
        EXPECT_EQ(r.message, QStringLiteral("This file cannot be restored. ") + expected);
        // The live yard is as it was: its owner, its tables, no trigger.
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(liveOwners(), QStringLiteral("Live"));
        // tGLHorseCharge must still be present with no rows, even after the entry whose backup
        // dropped it.
        EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
        // Only in file mode can sqlite_master be searched for the trigger, view and index names
        // the entries planted.
        if (!OnServer()) {
            EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('tr_x', "
                                 "'v_owners', 'ix_x')")
                          .toInt(),
                      0);
        }
    }
}

// The file is named KelvoData.mdb inside its own folder because open() takes the folder, not the
// file.
TEST_F(SchemaCheckTest, AHostileDataFileIsRefusedAtTheStartAndLeftAsItWas) {
    if (OnServer()) {
        GTEST_SKIP() << "the data file's own start-up check";
    }
    QTemporaryDir junk;
    int n = 0;
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        const QString dir = junk.filePath(QString::number(++n));
        hostileBackup(h, QDir(dir).filePath("KelvoData.mdb"));
        // The bytes are captured before the open so the refused open can be shown to have changed
        // nothing in the file.
        const QByteArray before = readBytes(QDir(dir).filePath("KelvoData.mdb"));
        Database other;
        const OpenResult r = other.open(dir, OpenOptions{});
        EXPECT_EQ(r.status, OpenStatus::ForeignSchema);
        EXPECT_EQ(r.detail, QString::fromUtf8(h.difference).arg(QStringLiteral("The data file")));
        // The user-facing problem text must carry the same detail, so the difference reaches
        // whoever opens the file.
        EXPECT_TRUE(OpenProblemText(r).contains(r.detail));
        EXPECT_FALSE(other.isOpen());
        EXPECT_EQ(readBytes(QDir(dir).filePath("KelvoData.mdb")), before);
        // Read-only (the report tool's way) finds it too.
        OpenOptions readOnly;
        readOnly.readOnly = true;
        // The same Database object is opened again read-only, and it must still report
        // ForeignSchema.
        EXPECT_EQ(other.open(dir, readOnly).status, OpenStatus::ForeignSchema);
    }
}

TEST_F(SchemaCheckTest, AFileOfEachOlderVersionIsTakenAndUpgraded) {
    if (OnServer()) {
        GTEST_SKIP() << "versions of the data file";
    }
    // Every version from 1 up to but not including the current one is tried; if schemaVersion()
    // were 3, versions 1 and 2 would run, each in its own temporary folder.
    for (int version = 1; version < Database::schemaVersion(); ++version) {
        SCOPED_TRACE(version);
        QTemporaryDir junk;
        const QString path = junk.filePath("older/KelvoData.bak");
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            Database older;
            older.openReference(version);
            execSql(older, "INSERT INTO tOwner (strSurname) VALUES ('Older')");
            // The older database is copied out with VACUUM INTO while still open, then closed at
            // the end of the block.
            Query(older, "VACUUM INTO ?", {path}).exec();
        }
        const FileOpResult r = RestoreDatabase(db, path);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(liveOwners(), QStringLiteral("Older"));
        // After the restore the owners are those of the older file, and user_version has been
        // raised to the current schema version.
        EXPECT_EQ(scalar(db, "PRAGMA user_version").toInt(), Database::schemaVersion());
        // And restored, then reopened, it passes the start's check.
        reopen();
        // Reopening the restored file must pass the start-up schema check and keep its data.
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(liveOwners(), QStringLiteral("Older"));
    }
}

}  // namespace
}  // namespace kelvo::test
