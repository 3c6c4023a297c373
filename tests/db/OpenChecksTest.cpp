// Opening a data file that is not what it should be: every problem is named,
// nothing is written to the file, a second program finds the folder in use,
// and a file that may not be changed opens read-only.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// the same.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A fatal assertion in this void helper returns only from the helper, so the caller goes on
    // after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs statements on a file through a connection of its own (another program).
void runOn(const QString& path, const QStringList& statements) {
    {
        // The QSqlDatabase and its query live in the inner block so that they are destroyed before
        // removeDatabase drops the connection; the fixed name lets a later call add it again.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
        other.setDatabaseName(path);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        for (const QString& s : statements) {
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase("other-program");
}

class OpenChecksTest : public DbTest {
  protected:
    void SetUp() override {
        // Skipped before DbTest::SetUp, so on a server no fixture connection is opened for these
        // checks of the file.
        if (OnServer()) {
            GTEST_SKIP() << "checks of the data file itself";
        }
        DbTest::SetUp();
    }
    // A Kelvo file with a few hundred owners (several pages), closed.
    QString makeYard(const QString& dir) {
        // Four hundred owners with 60-character addresses are written in one transaction so that
        // the file spreads over many pages, and the yard is closed before its file path is
        // returned.
        Database yard;
        EXPECT_TRUE(yard.open(dir));
        Transaction tx(yard);
        for (int i = 0; i < 400; ++i) {
            insertRow(yard, "tOwner",
                      {{"strSurname", QString("Owner %1 with a longer name").arg(i)},
                       {"strPostAddress1", QString(60, QChar('a' + i % 26))}});
        }
        tx.commit();
        yard.close();
        return QDir(dir).filePath("KelvoData.mdb");
    }
};

TEST_F(OpenChecksTest, EachProblemFileIsNamedAndLeftAsItWas) {
    QTemporaryDir source;
    const QByteArray yard = readBytes(makeYard(source.path()));
    // More than eight 4096-byte pages are needed so that the cut after three pages and the
    // overwritten sixth page both fall inside the yard.
    ASSERT_GT(yard.size(), 8 * 4096);

    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        OpenStatus status;
    };
    // Each case builds a file and names the status open must report. Foreign bytes, a start too
    // short or a database of other tables give NotADatabase or NotKelvo, and a yard cut short or
    // with a page overwritten gives Damaged. Versions 99 and -1 give NewerVersion and
    // UnknownVersion, and a zero-length file gives EmptyFile.
    const Case cases[] = {
        {"random bytes", [](const QString& p) { writeBytes(p, QByteArray(4096, char(0x9c))); },
         OpenStatus::NotADatabase},
        {"a text file", [](const QString& p) { writeBytes(p, "Owner,Balance\nSmith,12.50\n"); },
         OpenStatus::NotADatabase},
        {"the first 60 bytes of a yard", [&](const QString& p) { writeBytes(p, yard.left(60)); },
         OpenStatus::NotADatabase},
        {"a yard cut off after three pages",
         [&](const QString& p) { writeBytes(p, yard.left(3 * 4096)); }, OpenStatus::Damaged},
        {"a yard with a page overwritten",
         [&](const QString& p) {
             QByteArray bytes = yard;
             for (int i = 0; i < 4096; ++i) {
                 // Bytes 20480 to 24575, the sixth 4096-byte page, get the pattern i*7 turned into
                 // a char, while the first five pages stay as written.
                 bytes[5 * 4096 + i] = char(i * 7);
             }
             writeBytes(p, bytes);
         },
         OpenStatus::Damaged},
        {"another program's database",
         [](const QString& p) { runOn(p, {"CREATE TABLE songs (id INTEGER, title TEXT)"}); },
         OpenStatus::NotKelvo},
        {"another program's versioned database",
         [](const QString& p) {
             // Another program's file with a version set is still NotKelvo, so a version number
             // alone does not make a file count as a yard.
             runOn(p, {"CREATE TABLE songs (id INTEGER)", "PRAGMA user_version = 2"});
         },
         OpenStatus::NotKelvo},
        {"a yard of a newer version",
         [&](const QString& p) {
             writeBytes(p, yard);
             // The message test below gives 99 as newer than this version reads, so the otherwise
             // sound yard is NewerVersion.
             runOn(p, {"PRAGMA user_version = 99"});
         },
         OpenStatus::NewerVersion},
        {"a negative schema version",
         [&](const QString& p) {
             writeBytes(p, yard);
             runOn(p, {"PRAGMA user_version = -1"});
         },
         OpenStatus::UnknownVersion},
        {"an empty file", [](const QString& p) { writeBytes(p, {}); }, OpenStatus::EmptyFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own folder, and the bytes read before opening are compared
        // afterwards. A refused open must therefore leave the file exactly as it was and no lock
        // file behind.
        QTemporaryDir dir;
        const QString path = dir.filePath("KelvoData.mdb");
        c.make(path);
        const QByteArray before = readBytes(path);
        Database other;
        const OpenResult r = other.open(dir.path(), OpenOptions{});
        EXPECT_EQ(r.status, c.status) << r.detail.toStdString();
        EXPECT_FALSE(other.isOpen());
        EXPECT_EQ(readBytes(path), before);
        EXPECT_FALSE(QFile::exists(dir.filePath("KelvoData.ldb")));
        EXPECT_FALSE(OpenProblemText(r).isEmpty());
    }
}

TEST_F(OpenChecksTest, MessagesSayWhatIsWrongAndWhatToDo) {
    QTemporaryDir dir;
    const QString path = makeYard(dir.path());
    // The messages are compared word for word, with the path and this build's highest schema
    // version filled in.
    runOn(path, {"PRAGMA user_version = 99"});
    Database other;
    OpenResult r = other.open(dir.path(), OpenOptions{});
    EXPECT_EQ(
        OpenProblemText(r),
        QString("The data file %1 was written by a newer version of Kelvo (schema version 99; "
                "this version reads up to %2).\nOpen it with that newer version. Nothing has "
                "been changed.")
            .arg(path)
            .arg(Database::schemaVersion()));

    runOn(path, {"PRAGMA user_version = -1"});
    // The same Database object is opened again after a refused open, and the result carries the
    // version read from the file, here -1.
    r = other.open(dir.path(), OpenOptions{});
    EXPECT_EQ(r.fileVersion, -1);
    EXPECT_EQ(
        OpenProblemText(r),
        QString("The data file %1 has the schema version -1, which no version of Kelvo writes "
                "(this version reads 0 to %2).\nThe file is damaged or not a Kelvo data "
                "file: keep a copy and restore the last backup. Nothing has been changed.")
            .arg(path)
            .arg(Database::schemaVersion()));
    // The short form callers get says the same.
    QString error;
    // The bool form with an error string gives exactly the text that OpenProblemText makes from
    // the full result.
    EXPECT_FALSE(other.open(dir.path(), &error));
    EXPECT_EQ(error, OpenProblemText(r));

    // A data folder path that names a file.
    r = other.open(path, OpenOptions{});
    // Giving the data file's own path as the folder is reported as FolderIsFile, with that path in
    // the message.
    EXPECT_EQ(r.status, OpenStatus::FolderIsFile);
    EXPECT_EQ(OpenProblemText(r),
              QString("The data folder %1 is a file, not a folder.\nStart Kelvo with the folder "
                      "that holds the yard's data file (--data-dir), or move that file out of the "
                      "way.")
                  .arg(path));

    // A folder where the data file should be is called a folder.
    QTemporaryDir holder;
    const QString folder = holder.filePath("KelvoData.mdb");
    // A folder made under the data file's name must be reported as FileIsFolder and must not be
    // opened.
    ASSERT_TRUE(QDir().mkpath(folder));
    r = other.open(holder.path(), OpenOptions{});
    EXPECT_EQ(r.status, OpenStatus::FileIsFolder);
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(OpenProblemText(r),
              QString("%1 is a folder, not a data file.\nMove that folder out of the way, or "
                      "start Kelvo with the folder that holds the yard's data file "
                      "(--data-dir).")
                  .arg(folder));
}

TEST_F(OpenChecksTest, AnEmptyFileBecomesAYardOnlyWhenAsked) {
    QTemporaryDir dir;
    const QString path = dir.filePath("KelvoData.mdb");
    writeBytes(path, {});
    Database other;
    // By default a zero-length file is refused and left at size 0. With acceptEmptyFile the same
    // file becomes a yard at the current schema version, and other users cannot read it.
    EXPECT_EQ(other.open(dir.path(), OpenOptions{}).status, OpenStatus::EmptyFile);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    OpenOptions accept;
    accept.acceptEmptyFile = true;
    ASSERT_TRUE(other.open(dir.path(), accept).ok());
    EXPECT_EQ(scalar(other, "PRAGMA user_version").toInt(), Database::schemaVersion());
    EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::ReadOther);
}

TEST_F(OpenChecksTest, ASecondProgramFindsTheFolderInUseAndMayOnlyRead) {
    // The fixture's connection holds its data folder.
    EXPECT_TRUE(QFile::exists(QDir(dataDir()).filePath("KelvoData.ldb")));
    insertRow(db, "tOwner", {{"strSurname", "Smith"}});
    Database second;
    // The fixture's db in this same process holds the folder, so the holder named for a second
    // open is this process's id and the file name of its executable.
    OpenResult r = second.open(dataDir(), OpenOptions{});
    EXPECT_EQ(r.status, OpenStatus::InUse);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(r.holder.pid, QCoreApplication::applicationPid());
    EXPECT_EQ(r.holder.program, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(OpenProblemText(r).startsWith(
        QString("The data folder %1 is already open in %2 (process %3")
            .arg(QDir::toNativeSeparators(dataDir()), r.holder.program)
            .arg(r.holder.pid)));
    // The short form used by tools that only write refuses the same way.
    QString error;
    EXPECT_FALSE(second.open(dataDir(), &error));
    EXPECT_TRUE(error.contains("is already open in")) << error.toStdString();

    OpenOptions readOnly;
    readOnly.readOnly = true;
    // Asking for read-only succeeds despite the holder, with reason Asked: rows can be read, and
    // an insert throws DbError.
    r = second.open(dataDir(), readOnly);
    ASSERT_TRUE(r.ok()) << OpenProblemText(r).toStdString();
    EXPECT_EQ(r.readOnly, ReadOnlyReason::Asked);
    EXPECT_TRUE(second.isReadOnly());
    EXPECT_EQ(countRows(second, "tOwner"), 1);
    EXPECT_THROW(insertRow(second, "tOwner", {{"strSurname", "Jones"}}), DbError);
    EXPECT_EQ(ReadOnlyText(r),
              QString("Read-only: the data folder %1 is open in another Kelvo program. You can "
                      "look at everything, but nothing can be changed or saved.")
                  .arg(QDir::toNativeSeparators(dataDir())));
    second.close();

    // Closed, the folder is free again and the lock file is gone.
    db.close();
    // Once both connections are closed the lock file is removed, and a plain open no longer comes
    // up read-only.
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath("KelvoData.ldb")));
    EXPECT_TRUE(second.open(dataDir(), OpenOptions{}).ok());
    EXPECT_FALSE(second.isReadOnly());
}

TEST_F(OpenChecksTest, TheLockIsReleasedWhenItsHolderIsKilled) {
    db.close();
    // The child process takes the folder lock itself and then waits in pause() for a signal, so
    // the lock has a holder in another process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataFolderLock lock(dataDir());
        if (lock.acquire() != DataFolderLock::Result::Locked) {
            // Exit code 3 marks a lock not taken; _exit leaves the forked copy without running the
            // exit handlers it inherited from the test program.
            _exit(3);
        }
        for (;;) {
            pause();
        }
    }
    // Wait until the child has written itself into the lock file.
    const QString lockFile = QDir(dataDir()).filePath("KelvoData.ldb");
    const QByteArray childLine = QString("pid=%1\n").arg(child).toUtf8();
    // Polls up to 400 times at 25 ms, about ten seconds, until the lock file starts with the
    // child's "pid=" line; if that never happens the loop just ends and the checks below report
    // it.
    for (int i = 0; i < 400; ++i) {
        QFile f(lockFile);
        if (f.open(QIODevice::ReadOnly) && f.readAll().startsWith(childLine)) {
            break;
        }
        QThread::msleep(25);
    }
    DataFolderLock mine(dataDir());
    const DataFolderLock::Result result = mine.acquire();
    // While the child lives, acquiring reports Held and names the child's process id.
    EXPECT_EQ(result, DataFolderLock::Result::Held);
    EXPECT_EQ(mine.holder().pid, qint64(child));
    kill(child, SIGKILL);
    int status = 0;
    // waitpid reaps the killed child, so its process is gone before the folder is opened again.
    waitpid(child, &status, 0);
    // Killed, it leaves its lock file behind, but not its lock.
    EXPECT_TRUE(QFile::exists(QDir(dataDir()).filePath("KelvoData.ldb")));
    Database after;
    const OpenResult r = after.open(dataDir(), OpenOptions{});
    // The lock file still exists, yet open succeeds, so the lock follows the living holder and not
    // the presence of the file.
    EXPECT_TRUE(r.ok()) << OpenProblemText(r).toStdString();
}

// A file another program holds the engine's lock on is reported as locked at
// once instead of after the engine's long wait.
TEST_F(OpenChecksTest, AFileLockedByAnotherProgramIsReportedAtOnce) {
    db.close();
    const QString path = QDir(dataDir()).filePath("KelvoData.mdb");
    // Runs once in each journal mode, and each time another connection holds an exclusive
    // transaction with an uncommitted row.
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "write-ahead log" : "rollback journal");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
            other.setDatabaseName(path);
            ASSERT_TRUE(other.open());
            QSqlQuery q(other);
            ASSERT_TRUE(q.exec(wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE"));
            ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
            ASSERT_TRUE(q.exec("INSERT INTO tOwner (strSurname) VALUES ('Held')"));
            Database mine;
            QElapsedTimer timer;
            timer.start();
            const OpenResult r = mine.open(dataDir(), OpenOptions{});
            EXPECT_EQ(r.status, OpenStatus::Locked);
            // The refusal as Locked must come within 10000 ms.
            EXPECT_LT(timer.elapsed(), 10000);
            EXPECT_TRUE(OpenProblemText(r).startsWith(
                QString("The data file %1 is locked by another program").arg(path)));
            if (wal) {
                // Readers are not held up by a writer in this mode.
                OpenOptions readOnly;
                readOnly.readOnly = true;
                ASSERT_TRUE(mine.open(dataDir(), readOnly).ok());
                // No 'Held' row is seen because the holder's insert is not committed.
                EXPECT_EQ(countRows(mine, "tOwner", "strSurname = 'Held'"), 0);
                mine.close();
            }
            // Rolling back releases the exclusive lock before the connection is dropped and the
            // next journal mode is tried.
            ASSERT_TRUE(q.exec("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase("holder");
    }
}

class ReadOnlyFileTest : public OpenChecksTest {
  protected:
    // The access override is cleared before the base TearDown, so no later test inherits the
    // forbidden paths.
    void TearDown() override {
        SetFileAccessForTesting(std::nullopt);
        OpenChecksTest::TearDown();
    }
    // The file (or its folder) may not be written, whoever runs the tests.
    void forbidWriting(const QString& path) {
        // The file is made readable by its owner only, and the first callable of
        // FileAccessOverride denies writing to exactly this absolute path; the cannot-be-read test
        // fills the second callable to deny reading instead.
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        SetFileAccessForTesting(FileAccessOverride{
            [path](const QString& p) { return QFileInfo(p).absoluteFilePath() != path; }, {}});
    }
};

TEST_F(ReadOnlyFileTest, AFileThatMayNotBeChangedOpensReadOnlyOnRequest) {
    insertRow(db, "tOwner", {{"strSurname", "Smith"}});
    db.close();
    const QString path = QDir(dataDir()).filePath("KelvoData.mdb");
    // A file in write-ahead-log mode, as the program keeps it.
    runOn(path, {"PRAGMA journal_mode = WAL"});
    forbidWriting(path);
    // Read before any open, to show later that a read-only open of a file in WAL mode leaves its
    // bytes unchanged.
    const QByteArray before = readBytes(path);

    Database mine;
    OpenResult r = mine.open(dataDir(), OpenOptions{});
    // Without options a file that may not be written is refused as NotWritable.
    // readOnlyWhenNotWritable turns the same case into a read-only open with reason
    // FileNotWritable, where an UPDATE throws DbError.
    EXPECT_EQ(r.status, OpenStatus::NotWritable);

    OpenOptions options;
    options.readOnlyWhenNotWritable = true;
    r = mine.open(dataDir(), options);
    ASSERT_TRUE(r.ok()) << OpenProblemText(r).toStdString();
    EXPECT_EQ(r.readOnly, ReadOnlyReason::FileNotWritable);
    EXPECT_TRUE(mine.isReadOnly());
    EXPECT_EQ(countRows(mine, "tOwner"), 1);
    EXPECT_THROW(execSql(mine, "UPDATE tOwner SET strSurname = 'Jones'"), DbError);
    EXPECT_EQ(ReadOnlyText(r),
              QString("Read-only: you have no permission to change the data file %1. You can look "
                      "at everything, but nothing can be changed or saved.")
                  .arg(path));
    // A reader leaves the folder to a writer.
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath("KelvoData.ldb")));
    mine.close();
    EXPECT_EQ(readBytes(path), before);

    // The folder: the engine could not keep its journal beside the file.
    SetFileAccessForTesting(FileAccessOverride{
        [this](const QString& p) { return QFileInfo(p).absoluteFilePath() != dataDir(); }, {}});
    // The override now denies writing to the data folder rather than the file, and the read-only
    // open reports FolderNotWritable.
    r = mine.open(dataDir(), options);
    ASSERT_TRUE(r.ok()) << OpenProblemText(r).toStdString();
    EXPECT_EQ(r.readOnly, ReadOnlyReason::FolderNotWritable);
}

TEST_F(ReadOnlyFileTest, AnOlderFileThatCannotBeUpgradedIsRefused) {
    db.close();
    const QString path = QDir(dataDir()).filePath("KelvoData.mdb");
    // A data file at schema version 2 that may not be written cannot be upgraded. Even with
    // readOnlyWhenNotWritable the open reports NeedsUpgrade and stays closed.
    WriteOlderDataFile(path, 2);
    forbidWriting(path);
    Database mine;
    OpenOptions options;
    options.readOnlyWhenNotWritable = true;
    const OpenResult r = mine.open(dataDir(), options);
    EXPECT_EQ(r.status, OpenStatus::NeedsUpgrade);
    EXPECT_FALSE(mine.isOpen());
}

TEST_F(ReadOnlyFileTest, AFileThatCannotBeReadIsNamed) {
    db.close();
    const QString path = QDir(dataDir()).filePath("KelvoData.mdb");
    SetFileAccessForTesting(FileAccessOverride{
        {}, [path](const QString& p) { return QFileInfo(p).absoluteFilePath() != path; }});
    Database mine;
    const OpenResult r = mine.open(dataDir(), OpenOptions{});
    EXPECT_EQ(r.status, OpenStatus::NoPermission);
    EXPECT_EQ(OpenProblemText(r),
              QString("You have no permission to read the data file %1.\nAsk whoever looks after "
                      "this computer to give your user account access to the file and its folder.")
                  .arg(path));
}

}  // namespace
}  // namespace kelvo::test
