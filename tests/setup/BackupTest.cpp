// Backup, restore and compaction of the data file, with the file in
// write-ahead-log mode and the connection open throughout.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>

#include "common/SystemFunctions.h"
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
        // The tests expect ORDER BY OwnerIR to give the rows back in insertion order, so only the
        // surname is supplied and OwnerIR is left to the table.
        execSql(db, QStringLiteral("INSERT INTO tOwner (strSurname) VALUES (?)"), {surname});
    }
    QString backupPath(const QString& folder) const {
        // Gives the expected path of a copy as BackupRoot/folder/KelvoData.bak; for example,
        // folder "2011May-2" gives .../2011May-2/KelvoData.bak.
        return QDir(BackupRoot(dataDir())).filePath(folder + QStringLiteral("/KelvoData.bak"));
    }
    // The surnames of the owners in a backup (opened on its own; on the
    // server run, the dump restored into a scratch database).
    static QStringList ownersIn(const QString& file) {
        // On a server run a backup is a dump rather than a file that can be opened, so it is first
        // restored into a scratch database and read there.
        if (OnServer()) {
            return ownersInDump(file);
        }
        Database other;
        OpenOptions o;
        // The backup is opened read-only and without taking the folder lock, so reading it neither
        // changes the copy nor touches the live data file's lock.
        o.readOnly = true;
        o.lockFolder = false;
        const OpenResult r = other.openFile(file, o);
        // This is EXPECT rather than ASSERT, so a failed open still returns. surnames() then gives
        // an empty list for the closed Database, and the caller's comparison fails with the
        // problem text logged.
        EXPECT_TRUE(r.ok()) << OpenProblemText(r).toStdString();
        return surnames(other);
    }
    static QStringList ownersInDump(const QString& file) {
        QString error;
        // An empty name means the scratch database could not be made, and error then says why.
        const QString scratch = CreateEmptyServerDatabase(&error);
        EXPECT_FALSE(scratch.isEmpty()) << error.toStdString();
        QStringList names;
        {
            Database copy;
            EXPECT_TRUE(copy.openServer(scratch, {}).ok());
            // RestoreServerYard answers with an empty string on success and with the error text
            // otherwise.
            EXPECT_EQ(RestoreServerYard(copy, file), QString());
            copy.close();
            // The names are read through a fresh connection opened after the restore.
            EXPECT_TRUE(copy.openServer(scratch, {}).ok());
            names = surnames(copy);
        }
        // The inner block ends copy's lifetime before the scratch database is dropped.
        DropServerYard(scratch);
        return names;
    }
    static QStringList surnames(Database& yard) {
        QStringList names;
        // A closed database gives an empty list instead of a failing query, so a failed open shows
        // up as a list mismatch.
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
        // dumpOf builds a scratch server yard and lets change alter it, for example by dropping
        // tOwner or setting another schema version. It dumps the yard to file, drops the scratch
        // database and returns file unchanged.
        QString error;
        const QString scratch = CreateEmptyServerDatabase(&error);
        EXPECT_FALSE(scratch.isEmpty()) << error.toStdString();
        {
            Database yard;
            EXPECT_TRUE(yard.openServer(scratch, {}).ok());
            change(yard);
            // The dump's folder, such as junk/made-..., may not exist yet, so it is created first.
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
    // The journal mode applies only to the SQLite file, so a server run skips this check.
    if (!OnServer()) {
        ASSERT_EQ(journalMode(), QStringLiteral("wal"));
    }
    addOwner(QStringLiteral("Smith"));  // still in the log, not in the file
    // The backup is taken while the connection is open and Smith is still only in the log. Finding
    // Smith in the copy proves the log was taken in.
    const FileOpResult first = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.path, backupPath(QStringLiteral("2011May")));
    EXPECT_EQ(ownersIn(first.path), QStringList{QStringLiteral("Smith")});
    // Only its owner may read it, as the data file.
    const auto perms = QFileInfo(first.path).permissions();
    // QFileDevice's group and other permission bits all lie within 0x00FF, so a masked value of
    // zero means neither group nor others have any access.
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
    EXPECT_EQ(int(perms & 0x00FF), 0);
    // No -wal file lies beside the copy, so the backup is one self-contained file.
    EXPECT_FALSE(QFileInfo::exists(first.path + QStringLiteral("-wal")));

    // The connection stays open; a second backup of the same name gets a
    // folder of its own and never replaces the first, nor does a third.
    addOwner(QStringLiteral("Jones"));
    const FileOpResult second = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(second.ok);
    // A second backup under the same name counts up from 2: "2011May" becomes "2011May-2", and the
    // third becomes "2011May-3".
    EXPECT_EQ(second.path, backupPath(QStringLiteral("2011May-2")));
    addOwner(QStringLiteral("Brown"));
    const FileOpResult third = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(third.ok);
    EXPECT_EQ(third.path, backupPath(QStringLiteral("2011May-3")));
    // The first copy still holds only Smith, so the later backups did not write into it.
    EXPECT_EQ(ownersIn(first.path), QStringList{QStringLiteral("Smith")});
    EXPECT_EQ(ownersIn(second.path), (QStringList{"Smith", "Jones"}));
    EXPECT_EQ(ownersIn(third.path), (QStringList{"Smith", "Jones", "Brown"}));
    // QDir::entryList sorts by name by default, which is why the three folders come in this order.
    EXPECT_EQ(QDir(BackupRoot(dataDir())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"2011May", "2011May-2", "2011May-3"}));
    // Beside the copy only its manifest, both for the owner's eyes only.
    const QString folder = BackupRoot(dataDir()) + QStringLiteral("/2011May");
    // Hidden files are listed too, so nothing besides the copy and its manifest may lie in the
    // folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Backup.txt", "KelvoData.bak"}));
    EXPECT_EQ(int(QFileInfo(folder + QStringLiteral("/Backup.txt")).permissions() & 0x00FF), 0);
    // The folder itself, like the manifest, has no group or other permission bits.
    EXPECT_EQ(int(QFileInfo(folder).permissions() & 0x00FF), 0);
    // The result tells where the backup went and its size.
    EXPECT_EQ(third.done, QStringLiteral("The data was backed up to %1 (%2).")
                              .arg(QDir::toNativeSeparators(third.path),
                                   DataSizeText(QFileInfo(third.path).size())));
}

TEST_F(BackupTest, FailedBackupLeavesNothingAndKeepsTheConnection) {
    addOwner(QStringLiteral("Smith"));
    // The Backup folder's place is taken by a file.
    const QString root = BackupRoot(dataDir());
    {
        // A plain file is created at the backup root's path, so a folder cannot be made there.
        QFile blocker(root);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const FileOpResult failed = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, QStringLiteral("The backup folder %1 cannot be made.")
                                  .arg(QDir::toNativeSeparators(root)));
    // The failed backup left the connection usable, and Smith is still there.
    EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
    // The blocker is removed so that the refusals below come from the names alone and not from the
    // blocked root.
    ASSERT_TRUE(QFile::remove(root));

    // An empty name, a parent reference and a nested path are each refused.
    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral("a/b")}) {
        EXPECT_FALSE(BackupDatabaseToFolder(db, bad).ok) << bad.toStdString();
    }
    // The nested name "a/b" must not have created anything called "a" in the data directory.
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("a"))));
}

TEST_F(BackupTest, RestoreBringsBackTheBackupAndKeepsTheLiveFile) {
    addOwner(QStringLiteral("Smith"));
    const FileOpResult backup = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(backup.ok);
    addOwner(QStringLiteral("Jones"));

    // A fixed time makes the kept copy's folder predictable: 2011-05-31 17:45:10 gives
    // "before-restore-20110531-174510".
    const QDateTime at(QDate(2011, 5, 31), QTime(17, 45, 10));
    // Jones was added after the backup, so a successful restore has to drop him.
    const FileOpResult r = RestoreDatabase(db, backup.path, at);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
    if (!OnServer()) {
        // The restored file is back in write-ahead-log mode.
        EXPECT_EQ(journalMode(), QStringLiteral("wal"));
    }
    // The live file as it was, kept before the swap.
    EXPECT_EQ(r.path, backupPath(QStringLiteral("before-restore-20110531-174510")));
    // The kept copy holds both Smith and Jones, which is the live state just before the swap.
    EXPECT_EQ(ownersIn(r.path), (QStringList{"Smith", "Jones"}));
    // Nothing is left beside the data file but the file, its log and lock.
    const QStringList left = QDir(dataDir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("KelvoData.mdb")) ||
                    name == QStringLiteral("KelvoData.ldb"))
            << name.toStdString();
        // A leftover "KelvoData.mdb.restoring" would pass the startsWith check above, so it is
        // refused here on its own.
        EXPECT_FALSE(name.endsWith(QStringLiteral(".restoring"))) << name.toStdString();
    }
    // The restored file is the program's data file from now on.
    addOwner(QStringLiteral("Brown"));
    // Brown was written after the restore, and finding him after a reopen shows that the restored
    // file is the one the program opens.
    reopen();
    EXPECT_EQ(owners(), (QStringList{"Smith", "Brown"}));
}

TEST_F(BackupTest, RestoreRefusesWhatIsNoKelvoBackupAndChangesNothing) {
    addOwner(QStringLiteral("Smith"));
    const FileOpResult good = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(good.ok);
    QFile source(good.path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The good backup's bytes are read whole so that a cut-off copy and a renamed copy can be made
    // from them.
    const QByteArray bytes = source.readAll();
    source.close();

    const QString junk = QDir(dataDir()).filePath(QStringLiteral("junk"));
    // write creates junk/folder/name holding content, truncating any earlier file, and returns its
    // full path. The default name is the valid one, so only the content is wrong unless a name is
    // passed.
    auto write = [&](const QString& folder, const QByteArray& content,
                     const QString& name = QStringLiteral("KelvoData.bak")) {
        const QString dir = QDir(junk).filePath(folder);
        QDir().mkpath(dir);
        QFile f(QDir(dir).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return f.fileName();
    };
    // otherProgram makes a variant of the good backup that either lacks tOwner or carries the
    // given schema version. Both are put into the folder name so the two cases get separate
    // folders.
    auto otherProgram = [&](int version, bool kelvoTables) {
        const QString path = QDir(junk).filePath(
            QStringLiteral("made-%1-%2/KelvoData.bak").arg(version).arg(kelvoTables));
        // On a server run the variant is a dump of a scratch yard, with the version set in
        // kelvo_schema.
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
        // On a file run the good backup is copied and altered directly through a raw Qt SQLite
        // connection, bypassing Database.
        QFile::copy(good.path, path);
        {
            // The connection gets its own name, "raw", so Qt's default connection is left alone.
            // It is removed only after the block, once raw and q are out of scope, because Qt
            // warns if a connection still in use is removed.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
            raw.setDatabaseName(path);
            EXPECT_TRUE(raw.open());
            QSqlQuery q(raw);
            if (!kelvoTables) {
                EXPECT_TRUE(q.exec(QStringLiteral("DROP TABLE tOwner")));
            }
            // On a file run user_version carries the schema version, as kelvo_schema.version does
            // on a server run.
            EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return path;
    };
    // Each Case holds a label for SCOPED_TRACE, the path to restore and the expected message text.
    struct Case {
        const char* what;
        QString path;
        const char* message;  // the start of the refusal
    };
    // The cases are junk content, a half-length copy, an empty file, a copy without tOwner, a
    // schema one newer than the program's, a wrong file name, no path at all and a path that does
    // not exist.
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
    // Jones is added after the backup, so any change made by a refused restore would show up as a
    // missing Jones.
    addOwner(QStringLiteral("Jones"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileOpResult r = RestoreDatabase(db, c.path);
        EXPECT_FALSE(r.ok);
        // The expected text may appear at the start of the message or anywhere within it.
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.message)) ||
                    r.message.contains(QString::fromUtf8(c.message)))
            << r.message.toStdString();
        ASSERT_TRUE(db.isOpen());
        // After every refusal the connection is still open and both owners remain.
        EXPECT_EQ(owners(), (QStringList{"Smith", "Jones"}));
    }
    // Refused files leave no kept copy of the live file behind.
    EXPECT_EQ(QDir(BackupRoot(dataDir())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2011May")});
}

// The backups to restore from: each with its month, date, size and what made
// it; an older folder without a manifest by its name and file date.
TEST_F(BackupTest, BackupsAreListedNewestFirstWithWhatMadeThem) {
    SetTodayForTesting(QDate(2011, 6, 3));  // a yard without ledger rows is open on today's month
    addOwner(QStringLiteral("Smith"));
    // An explicit manifest supplies the made-by text, month, user and stamp that the listing
    // shows.
    BackupManifest monthEnd;
    monthEnd.made = QStringLiteral("Month end of May 2011");
    monthEnd.month = QStringLiteral("2011/05");
    monthEnd.user = QStringLiteral("admin");
    monthEnd.stamp = QDateTime(QDate(2011, 6, 2), QTime(17, 45));
    ASSERT_TRUE(BackupDatabaseToFolder(db, QStringLiteral("2011-05"), monthEnd).ok);
    // BackupDatabase names its folder after the date, "2011-06-03", and the repeat below gets
    // "2011-06-03-2".
    const FileOpResult manual = BackupDatabase(db, QDate(2011, 6, 3));
    ASSERT_TRUE(manual.ok) << manual.message.toStdString();
    EXPECT_EQ(manual.path, backupPath(QStringLiteral("2011-06-03")));
    const FileOpResult again = BackupDatabase(db, QDate(2011, 6, 3));
    EXPECT_EQ(again.path, backupPath(QStringLiteral("2011-06-03-2")));
    // An older program's folder: the copy alone, dated by its file.
    const QString old = QDir(BackupRoot(dataDir())).filePath(QStringLiteral("2011Mar"));
    ASSERT_TRUE(QDir().mkpath(old));
    // The 2011Mar folder holds only a copy with no manifest, so its file modification time is set
    // to give the listing a date.
    ASSERT_TRUE(QFile::copy(manual.path, old + QStringLiteral("/KelvoData.bak")));
    const QDateTime fileDate(QDate(2011, 3, 31), QTime(18, 0));
    {
        QFile f(old + QStringLiteral("/KelvoData.bak"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(fileDate, QFileDevice::FileModificationTime));
    }
    // A folder without a backup is no backup.
    ASSERT_TRUE(QDir().mkpath(BackupRoot(dataDir()) + QStringLiteral("/empty")));

    // Four entries come back: the two manual backups, the month end and 2011Mar. The "empty"
    // folder holds no backup and is left out.
    const std::vector<BackupListing> list = ListBackups(BackupRoot(dataDir()));
    ASSERT_EQ(list.size(), 4u);
    // The two manual backups were made now, so they come first.
    EXPECT_EQ(list[0].folder, QStringLiteral("2011-06-03-2"));
    EXPECT_EQ(list[1].folder, QStringLiteral("2011-06-03"));
    // 13 is the length of "Manual backup", so whatever follows, such as " by ...", is ignored.
    EXPECT_EQ(list[1].madeText().left(13), QStringLiteral("Manual backup"));
    EXPECT_EQ(list[1].monthText(), QStringLiteral("June 2011"));  // the open month
    // The manifest written by BackupDatabase records the program's current schema version.
    EXPECT_EQ(list[1].manifest->schemaVersion, Database::schemaVersion());
    EXPECT_EQ(list[2].folder, QStringLiteral("2011-05"));
    EXPECT_EQ(list[2].monthText(), QStringLiteral("May 2011"));
    // The date comes from the manifest's stamp and not from the file's time.
    EXPECT_EQ(list[2].dateText(), QStringLiteral("2011/06/02 17:45"));
    EXPECT_EQ(list[2].madeText(), QStringLiteral("Month end of May 2011 by admin"));
    EXPECT_EQ(list[2].size, QFileInfo(backupPath(QStringLiteral("2011-05"))).size());
    EXPECT_EQ(list[3].folder, QStringLiteral("2011Mar"));
    EXPECT_FALSE(list[3].manifest);
    EXPECT_EQ(list[3].monthText(), QString());
    EXPECT_EQ(list[3].madeText(), QString());
    // Without a manifest the month and made-by texts are empty, and the date falls back to the
    // file's modification time.
    EXPECT_EQ(list[3].date, fileDate);
    const QString text = BackupListText(BackupRoot(dataDir()), list);
    // The text lays the listing out in space-padded columns of fixed width.
    EXPECT_TRUE(text.contains(QStringLiteral("2011-05                   May 2011         "
                                             "2011/06/02 17:45")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Month end of May 2011 by admin")));
    EXPECT_TRUE(text.contains(QStringLiteral("2011Mar")));
    // The fixed date is cleared so that later tests see the real one.
    SetTodayForTesting(std::nullopt);
}

// A restore stopped before its copy replaced the data file leaves the copy
// beside it; the next start, or the next restore, removes it unused.
TEST_F(BackupTest, ACopyLeftByAStoppedRestoreIsRemoved) {
    if (OnServer()) {
        // The leftover is a file beside the data file, so the server run has nothing to test here.
        GTEST_SKIP() << "the file's restore";
    }
    addOwner(QStringLiteral("Smith"));
    const FileOpResult backup = BackupDatabaseToFolder(db, QStringLiteral("2011May"));
    ASSERT_TRUE(backup.ok);
    // This is the name a stopped restore's copy would have: the data file's path plus
    // ".restoring".
    const QString leftover = db.filePath() + QStringLiteral(".restoring");
    auto leave = [&] {
        ASSERT_TRUE(QFile::copy(backup.path, leftover));
    };
    leave();
    addOwner(QStringLiteral("Jones"));
    // A reopen stands in for the next start. It must delete the leftover and keep the current
    // data, Jones included.
    reopen();  // the next start
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(owners(), (QStringList{"Smith", "Jones"}));
    // The next restore writes its own copy in its place.
    leave();
    // The restore has to succeed with a stale leftover already sitting at its copy's path.
    const FileOpResult r = RestoreDatabase(db, backup.path);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
    // The data file that replaced the old one has no group or other permission bits.
    EXPECT_EQ(int(QFileInfo(db.filePath()).permissions() & 0x00FF), 0);
    EXPECT_EQ(r.done, QStringLiteral("The backup %1 was restored. The data as it was before is "
                                     "kept in %2.")
                          .arg(QDir::toNativeSeparators(backup.path),
                               QDir::toNativeSeparators(r.path)));
}

TEST_F(BackupTest, CompactingKeepsTheDataInOneFile) {
    if (OnServer()) {
        // The server reclaims free space without taking the yard from the
        // other computers; how much it gives back is the server's affair.
        for (int i = 0; i < 200; ++i) {
            addOwner(QStringLiteral("Owner %1").arg(i));
        }
        execSql(db, QStringLiteral("DELETE FROM tOwner WHERE OwnerIR > 1"));
        // Two rounds are run, so compacting a yard that was just compacted must also succeed.
        for (int round = 0; round < 2; ++round) {
            const FileOpResult r = CompactDataFile(db);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_GT(r.sizeBefore, 0);
            EXPECT_GT(r.sizeAfter, 0);
            EXPECT_TRUE(r.done.startsWith(
                QStringLiteral("The yard's database on the server was compacted: ")))
                << r.done.toStdString();
        }
        EXPECT_EQ(owners().size(), 1);
        // The server run leaves no files in the local data directory.
        EXPECT_TRUE(QDir(dataDir()).entryList(QDir::Files).isEmpty());
        reopen();
        EXPECT_EQ(owners().size(), 1);
        return;
    }
    // Two thousand long rows are added and then all but one deleted, leaving many free pages in
    // the file.
    for (int i = 0; i < 2000; ++i) {
        addOwner(QStringLiteral("Owner %1 with a long enough name to fill pages").arg(i));
    }
    execSql(db, QStringLiteral("DELETE FROM tOwner WHERE OwnerIR > 1"));
    // A TRUNCATE checkpoint moves the log into the main file and empties the -wal, so the size
    // read next covers every page and matches sizeBefore.
    Query(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
    const qint64 before = QFileInfo(db.filePath()).size();
    const FileOpResult compacted = CompactDataFile(db);
    ASSERT_TRUE(compacted.ok) << compacted.message.toStdString();
    EXPECT_EQ(compacted.sizeBefore, before);
    EXPECT_EQ(compacted.sizeAfter, QFileInfo(db.filePath()).size());
    EXPECT_LT(compacted.sizeAfter, before);
    // The result tells the size before and after.
    EXPECT_EQ(compacted.done, QStringLiteral("The data file %1 was compacted: %2 before, %3 after.")
                                  .arg(QDir::toNativeSeparators(db.filePath()),
                                       DataSizeText(before), DataSizeText(compacted.sizeAfter)));
    // A second compaction also succeeds, and the file stays smaller than it was before.
    ASSERT_TRUE(CompactDataFile(db).ok);
    EXPECT_LT(QFileInfo(db.filePath()).size(), before);
    EXPECT_EQ(owners().size(), 1);
    EXPECT_EQ(journalMode(), QStringLiteral("wal"));
    // No temporary file is left behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("KelvoTemp.mdb"))));
    const QStringList files =
        QDir(dataDir()).entryList({QStringLiteral("*.mdb"), QStringLiteral("*.bak")}, QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("KelvoData.mdb")});
    reopen();
    EXPECT_EQ(owners().size(), 1);
}

}  // namespace
}  // namespace kelvo::test
