// Backup, restore and compaction of the data file, with the file in
// write-ahead-log mode and the connection open throughout.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>

#include "db/Database.h"
#include "db/ServerTools.h"
#include "setup/Backup.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class BackupTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
    }
    void addOwner(const QString& surname) {
        execSql(db, QStringLiteral("INSERT INTO tOwner (strSurname) VALUES (?)"), {surname});
    }
    QString backupPath(const QString& folder) const {
        return QDir(BackupRoot(dataDir())).filePath(folder + QStringLiteral("/KelvoData.bak"));
    }
    // The surnames of the owners in a backup (opened on its own; on the
    // server run, the dump restored into a scratch database).
    static QStringList ownersIn(const QString& file) {
        if (OnServer()) {
            return ownersInDump(file);
        }
        Database other;
        OpenOptions o;
        o.readOnly = true;
        o.lockFolder = false;
        const OpenResult r = other.openFile(file, o);
        EXPECT_TRUE(r.ok()) << OpenProblemText(r).toStdString();
        return surnames(other);
    }
    static QStringList ownersInDump(const QString& file) {
        QString error;
        const QString scratch = CreateEmptyServerDatabase(&error);
        EXPECT_FALSE(scratch.isEmpty()) << error.toStdString();
        QStringList names;
        {
            Database copy;
            EXPECT_TRUE(copy.openServer(scratch, {}).ok());
            EXPECT_EQ(RestoreServerYard(copy, file), QString());
            copy.close();
            EXPECT_TRUE(copy.openServer(scratch, {}).ok());
            names = surnames(copy);
        }
        DropServerYard(scratch);
        return names;
    }
    static QStringList surnames(Database& yard) {
        QStringList names;
        if (!yard.isOpen()) {
            return names;
        }
        Query q(yard, QStringLiteral("SELECT strSurname FROM tOwner ORDER BY OwnerIR"));
        q.exec();
        while (q.next()) {
            names << q.str(0);
        }
        return names;
    }
    // A dump of a server yard changed by change (for backups a Kelvo would
    // not write itself).
    static QString dumpOf(const std::function<void(Database&)>& change, const QString& file) {
        QString error;
        const QString scratch = CreateEmptyServerDatabase(&error);
        EXPECT_FALSE(scratch.isEmpty()) << error.toStdString();
        {
            Database yard;
            EXPECT_TRUE(yard.openServer(scratch, {}).ok());
            change(yard);
            QDir().mkpath(QFileInfo(file).absolutePath());
            EXPECT_EQ(DumpServerYard(yard, file), QString());
        }
        DropServerYard(scratch);
        return file;
    }
    QStringList owners() { return surnames(db); }
    QString journalMode() { return scalar(db, QStringLiteral("PRAGMA journal_mode")).toString(); }
};

TEST_F(BackupTest, BackupIsAVerifiedCopyOfTheOpenFileIncludingItsLog) {
    if (!OnServer()) {
        ASSERT_EQ(journalMode(), QStringLiteral("wal"));
    }
    addOwner(QStringLiteral("Smith"));  // still in the log, not in the file
    const FileOpResult first = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.path, backupPath(QStringLiteral("2011May")));
    EXPECT_EQ(ownersIn(first.path), QStringList{QStringLiteral("Smith")});
    // Only its owner may read it, as the data file.
    const auto perms = QFileInfo(first.path).permissions();
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
    EXPECT_EQ(int(perms & 0x00FF), 0);
    EXPECT_FALSE(QFileInfo::exists(first.path + QStringLiteral("-wal")));

    // The connection stays open; a second backup into the folder replaces the first.
    addOwner(QStringLiteral("Jones"));
    ASSERT_TRUE(BackupDatabaseToFolder(db, QStringLiteral("2011May")).ok);
    EXPECT_EQ(ownersIn(first.path), (QStringList{"Smith", "Jones"}));
    // Another month: a second folder, the first left alone.
    addOwner(QStringLiteral("Brown"));
    ASSERT_TRUE(BackupDatabaseToFolder(db, QStringLiteral("2011Jun")).ok);
    EXPECT_EQ(ownersIn(first.path), (QStringList{"Smith", "Jones"}));
    EXPECT_EQ(ownersIn(backupPath(QStringLiteral("2011Jun"))),
              (QStringList{"Smith", "Jones", "Brown"}));
    EXPECT_EQ(QDir(BackupRoot(dataDir())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"2011Jun", "2011May"}));
    EXPECT_EQ(QDir(BackupRoot(dataDir()) + QStringLiteral("/2011May"))
                  .entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("KelvoData.bak")});
}

TEST_F(BackupTest, FailedBackupKeepsTheEarlierOneAndTheConnection) {
    addOwner(QStringLiteral("Smith"));
    const FileOpResult first = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(first.ok);
    // The place the new copy is written to is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(first.path + QStringLiteral(".new/blocked")));
    addOwner(QStringLiteral("Jones"));
    const FileOpResult second = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(second.message.startsWith(QStringLiteral("The backup could not be written: ")))
        << second.message.toStdString();
    EXPECT_EQ(ownersIn(first.path), QStringList{QStringLiteral("Smith")});
    EXPECT_EQ(owners(), (QStringList{"Smith", "Jones"}));

    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral("a/b")}) {
        EXPECT_FALSE(BackupDatabaseToFolder(db, bad).ok) << bad.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("a"))));
}

TEST_F(BackupTest, RestoreBringsBackTheBackupAndKeepsTheLiveFile) {
    addOwner(QStringLiteral("Smith"));
    const FileOpResult backup = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(backup.ok);
    addOwner(QStringLiteral("Jones"));

    const QDateTime at(QDate(2011, 5, 31), QTime(17, 45, 10));
    const FileOpResult r = RestoreDatabase(db, backup.path, at);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
    if (!OnServer()) {
        EXPECT_EQ(journalMode(), QStringLiteral("wal"));
    }
    // The live file as it was, kept before the swap.
    EXPECT_EQ(r.path, backupPath(QStringLiteral("before-restore-20110531-174510")));
    EXPECT_EQ(ownersIn(r.path), (QStringList{"Smith", "Jones"}));
    // Nothing is left beside the data file but the file, its log and lock.
    const QStringList left = QDir(dataDir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("KelvoData.mdb")) ||
                    name == QStringLiteral("KelvoData.ldb"))
            << name.toStdString();
        EXPECT_FALSE(name.endsWith(QStringLiteral(".restoring"))) << name.toStdString();
    }
    // The restored file is the program's data file from now on.
    addOwner(QStringLiteral("Brown"));
    reopen();
    EXPECT_EQ(owners(), (QStringList{"Smith", "Brown"}));
}

TEST_F(BackupTest, RestoreRefusesWhatIsNoKelvoBackupAndChangesNothing) {
    addOwner(QStringLiteral("Smith"));
    const FileOpResult good = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(good.ok);
    QFile source(good.path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();

    const QString junk = QDir(dataDir()).filePath(QStringLiteral("junk"));
    auto write = [&](const QString& folder, const QByteArray& content,
                     const QString& name = QStringLiteral("KelvoData.bak")) {
        const QString dir = QDir(junk).filePath(folder);
        QDir().mkpath(dir);
        QFile f(QDir(dir).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return f.fileName();
    };
    auto otherProgram = [&](int version, bool kelvoTables) {
        const QString path = QDir(junk).filePath(
            QStringLiteral("made-%1-%2/KelvoData.bak").arg(version).arg(kelvoTables));
        if (OnServer()) {
            return dumpOf(
                [&](Database& yard) {
                    if (!kelvoTables) {
                        execSql(yard, QStringLiteral("DROP TABLE tOwner"));
                    }
                    execSql(yard, QStringLiteral("UPDATE kelvo_schema SET version = ?"), {version});
                },
                path);
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::copy(good.path, path);
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
            raw.setDatabaseName(path);
            EXPECT_TRUE(raw.open());
            QSqlQuery q(raw);
            if (!kelvoTables) {
                EXPECT_TRUE(q.exec(QStringLiteral("DROP TABLE tOwner")));
            }
            EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return path;
    };
    struct Case {
        const char* what;
        QString path;
        const char* message;  // the start of the refusal
    };
    const Case cases[] = {
        {"text file", write("text", "Dear sir, please find our accounts attached.\n"),
         "This file cannot be restored. "},
        {"cut-off copy", write("cut", bytes.left(bytes.size() / 2)),
         "This file cannot be restored. "},
        {"empty file", write("empty", QByteArray()), "This file cannot be restored. "},
        {"another program's database", otherProgram(Database::schemaVersion(), false),
         "This file cannot be restored. "},
        {"newer version", otherProgram(Database::schemaVersion() + 1, true),
         "This file cannot be restored. "},
        {"other name", write("named", bytes, QStringLiteral("KelvoData.bak.old")),
         "Invalid File! All Backup Files are named 'KelvoData.bak', and are stored in the "
         "'Backup' Directory under the appropriate month."},
        {"no choice", QString(),
         "Invalid File! All Backup Files are named 'KelvoData.bak', and are stored in the "
         "'Backup' Directory under the appropriate month."},
        {"missing", QDir(junk).filePath(QStringLiteral("none/KelvoData.bak")), "There is no file "},
    };
    addOwner(QStringLiteral("Jones"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileOpResult r = RestoreDatabase(db, c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.message)) ||
                    r.message.contains(QString::fromUtf8(c.message)))
            << r.message.toStdString();
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(owners(), (QStringList{"Smith", "Jones"}));
    }
    // Refused files leave no kept copy of the live file behind.
    EXPECT_EQ(QDir(BackupRoot(dataDir())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2011May")});
}

TEST_F(BackupTest, CompactingKeepsTheDataInOneFile) {
    if (OnServer()) {
        // The server reclaims free space without taking the yard from the
        // other computers; how much it gives back is the server's affair.
        for (int i = 0; i < 200; ++i) {
            addOwner(QStringLiteral("Owner %1").arg(i));
        }
        execSql(db, QStringLiteral("DELETE FROM tOwner WHERE OwnerIR > 1"));
        for (int round = 0; round < 2; ++round) {
            const FileOpResult r = CompactDataFile(db);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
        }
        EXPECT_EQ(owners().size(), 1);
        EXPECT_TRUE(QDir(dataDir()).entryList(QDir::Files).isEmpty());
        reopen();
        EXPECT_EQ(owners().size(), 1);
        return;
    }
    for (int i = 0; i < 2000; ++i) {
        addOwner(QStringLiteral("Owner %1 with a long enough name to fill pages").arg(i));
    }
    execSql(db, QStringLiteral("DELETE FROM tOwner WHERE OwnerIR > 1"));
    Query(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
    const qint64 before = QFileInfo(db.filePath()).size();
    for (int round = 0; round < 2; ++round) {
        const FileOpResult r = CompactDataFile(db);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }
    EXPECT_LT(QFileInfo(db.filePath()).size(), before);
    EXPECT_EQ(owners().size(), 1);
    EXPECT_EQ(journalMode(), QStringLiteral("wal"));
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("KelvoTemp.mdb"))));
    const QStringList files =
        QDir(dataDir()).entryList({QStringLiteral("*.mdb"), QStringLiteral("*.bak")}, QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("KelvoData.mdb")});
    reopen();
    EXPECT_EQ(owners().size(), 1);
}

}  // namespace
}  // namespace kelvo::test
