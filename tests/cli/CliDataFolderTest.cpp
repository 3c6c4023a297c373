// kelvo-cli and the data folder: the report never writes over the yard's own
// files, refuses what it does not know, writes owner-only PDFs, reads a
// folder the program has open; a damaged or unknown file is refused.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "setup/Users.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

// This cli() leaves db open. Tests close it themselves when the tool must find the folder unheld,
// and ToolRespectsAFolderTheProgramHasOpen keeps it open to stand for the program. USER is not
// overridden here.
class CliDataFolderTest : public DbTest {
  protected:
    // The tool on the test's yard: on the server run, the server's yard
    // (the data folder then holds only its Backup folder).
    CliResult cli(QStringList args) {
        // On the server run the address goes in front of the command as a global option, the same
        // way CliBackupTest's cli() adds it.
        if (!serverAddress().isEmpty()) {
            args = QStringList{"--database", serverAddress()} + args;
        }
        const QString tool =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
        CliResult r;
        // A missing tool fails the test and gives back code -1 with empty output.
        if (!QFileInfo::exists(tool)) {
            ADD_FAILURE() << "kelvo-cli is not built at " << tool.toStdString();
            return r;
        }
        QProcess p;
        // The tool's own messages only, without the toolkit's note on a
        // missing runtime folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        p.setProcessEnvironment(env);
        p.start(tool, args);
        // There is a two-minute limit. After killing the child, the run returns code -1, which the
        // expected codes 0, 1 and 2 never match.
        if (!p.waitForFinished(120000)) {
            ADD_FAILURE() << "kelvo-cli did not finish";
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // This builds a crOwnerList report written to out. Extra arguments go after --out, so a bad
    // option is the last thing the tool reads.
    CliResult report(const QString& out, const QStringList& more = {}) {
        return cli(QStringList{"report", "--data-dir", dataDir(), "--report", "crOwnerList",
                               "--out", out} +
                   more);
    }
    // On the server run this file does not exist, since the data folder holds only Backup.
    QString dataFile() const { return QDir(dataDir()).filePath("KelvoData.mdb"); }
    QTemporaryDir m_runtime;
    // When the file cannot be opened this returns an empty array. On the server run both snapshots
    // are then empty, and the byte comparisons still hold.
    QByteArray dataBytes() const {
        QFile f(dataFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(CliDataFolderTest, ReportNeverWritesOverTheDataFolderFiles) {
    insertRow(db, "tOwner", {{"strSurname", "Smith"}});
    // The connection is closed before the snapshot, so the bytes are the file as the tool will
    // find it, with no connection open.
    db.close();
    const QByteArray before = dataBytes();
    QTemporaryDir elsewhere;
    // The Backup folder is made so paths into it, in either case, point at a real folder.
    ASSERT_TRUE(QDir(dataDir()).mkdir("Backup"));
    // Each path is refused. This covers the data file by its exact name, in another case and
    // through "." and "..", its -wal, .ldb and temp companions, anything in Backup whether spelled
    // "Backup" or "backup", and any new file in the data folder or in a subfolder that does not
    // exist yet.
    QStringList refused = {
        dataFile(),
        QDir(dataDir()).filePath("kelvodata.MDB"),
        dataDir() + "/./sub/../KelvoData.mdb",
        QDir(dataDir()).filePath("KelvoData.mdb-wal"),
        QDir(dataDir()).filePath("KelvoData.ldb"),
        QDir(dataDir()).filePath("KelvoTemp.mdb"),
        QDir(dataDir()).filePath("Backup/owners.pdf"),
        QDir(dataDir()).filePath("backup/2011-05-31/owners.pdf"),
        QDir(dataDir()).filePath("owners.pdf"),
        QDir(dataDir()).filePath("Reports/owners.pdf"),
    };
    // A link to the data file (a yard on the server has none), and a folder
    // elsewhere that is the data folder by another name.
    if (!OnServer()) {
        // A link elsewhere named .pdf that points at the data file must be refused like the file
        // itself.
        ASSERT_TRUE(QFile::link(dataFile(), elsewhere.filePath("link.pdf")));
        refused << elsewhere.filePath("link.pdf");
    }
    // A link to the whole data folder, so paths through "yard" land inside it.
    ASSERT_TRUE(QFile::link(dataDir(), elsewhere.filePath("yard")));
    refused << elsewhere.filePath("yard/owners.pdf") << elsewhere.filePath("yard/Backup/a.pdf");
    for (const QString& out : refused) {
        SCOPED_TRACE(out.toStdString());
        const CliResult r = report(out);
        EXPECT_EQ(r.code, 2);
        // The message repeats the path as it was given, not as it resolves. For example, the link
        // path appears as elsewhere/yard/owners.pdf.
        EXPECT_EQ(r.err,
                  QString("report: --out %1 is in the data folder; write the report somewhere "
                          "else\n")
                      .arg(out));
    }
    // The data file is byte for byte as before.
    EXPECT_EQ(dataBytes(), before);
    // No refused write has left a temp file, a PDF, a Reports folder or anything in Backup behind.
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath("KelvoTemp.mdb")));
    EXPECT_TRUE(QDir(dataDir()).entryList({"*.pdf"}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath("Reports")));
    EXPECT_TRUE(QDir(QDir(dataDir()).filePath("Backup")).isEmpty());

    // Beside the data folder is fine.
    const QString beside = elsewhere.filePath("owners.pdf");
    // The same report written to a folder outside the data folder succeeds, and the data file
    // still does not change.
    const CliResult ok = report(beside);
    EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
    EXPECT_TRUE(QFile::exists(beside));
    EXPECT_EQ(dataBytes(), before);
}

TEST_F(CliDataFolderTest, ReportRefusesUnknownOptions) {
    db.close();
    QTemporaryDir outDir;
    const QString out = outDir.filePath("owners.pdf");
    // There is a misspelled option with a value, an unknown flag and a bare word. Only the bare
    // word is called "unexpected argument"; the two options are each an "unknown option".
    for (const QStringList& extra :
         {QStringList{"--ouput", "x.pdf"}, QStringList{"--force"}, QStringList{"stray"}}) {
        const CliResult r = report(out, extra);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, QString("report: %1 %2 (see kelvo-cli report --help)\n")
                             .arg(extra.first() == "stray" ? "unexpected argument" : "unknown option",
                                  extra.first()));
    }
    // No report was written for any of the refused runs.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliDataFolderTest, ReportPdfIsOwnerOnlyAndReplacedWhole) {
    db.close();
    QTemporaryDir outDir;
    const QString out = outDir.filePath("owners.pdf");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older report");
    }
    // The older file is given the mode owner read-write, group read, others read.
    QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // With umask 022 a newly made file would still be readable by group and others. The report
    // must end up owner-only anyway. The old umask is put back right after.
    const mode_t mask = umask(022);
    const CliResult r = report(out);
    umask(mask);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QFile pdf(out);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The file starts with the PDF signature, so the older text was replaced and not added to.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // Read permission stays with the owner, and no group or other bit is left.
    EXPECT_TRUE(QFileInfo(out).permissions() & QFileDevice::ReadOwner);
    EXPECT_FALSE(QFileInfo(out).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                  QFileDevice::WriteOther));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"owners.pdf"});
}

// A link another user planted at the report's name: the report is refused
// and the file the link points to stays as it was.
TEST_F(CliDataFolderTest, ReportNeverWritesThroughALink) {
    db.close();
    QTemporaryDir outDir;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    // The same refusal is checked for both the pdf and the csv writer, each with a link named like
    // its output that points at the victim file.
    for (const QString& format : {QString("pdf"), QString("csv")}) {
        const QString out = outDir.filePath("owners." + format);
        ASSERT_TRUE(QFile::link(victim, out));
        const CliResult r = report(out, {"--format", format});
        // The code is 1, not 2: the options are fine and the refusal comes only at the write.
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err,
                  QString("report: %1 could not be written: it is a link, and links are not "
                          "followed.\n")
                      .arg(out));
        // The link itself is left in place, not removed or replaced.
        EXPECT_TRUE(QFileInfo(out).isSymLink());
    }
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "precious");
    // Sorted by name, the folder holds only the two links. No temporary file or anything else was
    // made.
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                                QDir::System,
                                            QDir::Name),
              (QStringList{"owners.csv", "owners.pdf"}));
}

TEST_F(CliDataFolderTest, ToolRespectsAFolderTheProgramHasOpen) {
    // The fixture's connection stands for the program holding the folder.
    insertRow(db, "tOwner", {{"strSurname", "Smith"}});
    QTemporaryDir outDir;
    // With db still open, the report reads the folder anyway.
    const CliResult read = report(outDir.filePath("owners.pdf"));
    EXPECT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_TRUE(QFile::exists(outDir.filePath("owners.pdf")));

    // Generating a yard writes, so it is refused with code 1 while the folder is held.
    const CliResult write = cli({"generate-yard", "--data-dir", dataDir(), "--size", "small"});
    EXPECT_EQ(write.code, 1);
    if (OnServer()) {
        // Computers share a yard on a server: only the yard's rows stop the tool.
        EXPECT_EQ(write.err, QString("generate-yard: %1 already holds owners, horses or ledger "
                                     "rows; choose an empty database\n")
                                 .arg(db.serverAddress()));
        // The existing owner row is left as it was.
        EXPECT_EQ(countRows(db, "tOwner"), 1);
        return;
    }
    // On a local folder the refusal names the folder as already open.
    EXPECT_TRUE(
        write.err.contains(QString("The data folder %1 is already open in ").arg(dataDir())))
        << write.err.toStdString();
    EXPECT_EQ(countRows(db, "tOwner"), 1);
}

// A generated yard logs in at once, also read-only (its default user and
// password hash are made with it, not at the first start).
TEST_F(CliDataFolderTest, AGeneratedYardCanBeLoggedIntoReadOnly) {
    QTemporaryDir fresh;
    // On the server run the server yard is used. Locally a fresh empty folder is used, and the
    // fixture's connection is closed.
    const QString folder = OnServer() ? dataDir() : fresh.path();
    if (!OnServer()) {
        db.close();
    }
    const CliResult r = cli({"generate-yard", "--data-dir", folder, "--size", "small"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    Database yard;
    OpenOptions readOnly;
    readOnly.readOnly = true;
    // The yard is opened read-only, so logging in cannot depend on anything being written at this
    // first open.
    const OpenResult opened = yard.open(folder, readOnly);
    ASSERT_TRUE(opened.ok()) << OpenProblemText(opened).toStdString();
    ASSERT_TRUE(yard.isReadOnly());
    // The admin password setting succeeds. A wrong password is reported as a wrong password.
    EXPECT_EQ(CheckLogin(yard, "ADMIN", AdminPasswordSetting()).result, LoginResult::Succeeded);
    EXPECT_EQ(CheckLogin(yard, "admin", "wrong").result, LoginResult::WrongPassword);
}

TEST_F(CliDataFolderTest, ReportReadsWithoutHoldingTheFolderButUpgradesAnOlderFile) {
    if (OnServer()) {
        // No folder lock on a server; an older yard there is upgraded too.
        execSql(db, "UPDATE kelvo_schema SET version = ?", {Database::schemaVersion() - 1});
        db.close();
        QTemporaryDir outDir;
        const CliResult r = report(outDir.filePath("b.pdf"));
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        reopen();
        // The report has upgraded it, so the newest recorded version is current again.
        EXPECT_EQ(scalar(db, "SELECT max(version) FROM kelvo_schema").toInt(),
                  Database::schemaVersion());
        return;
    }
    db.close();
    QTemporaryDir outDir;
    // A plain report on a current file.
    EXPECT_EQ(report(outDir.filePath("a.pdf")).code, 0);
    // No .ldb lock file is left after the report, so the report did not hold the folder.
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath("KelvoData.ldb")));
    // An older data file is written in place, with 2 as the argument WriteOlderDataFile takes.
    WriteOlderDataFile(dataFile(), 2);
    const CliResult r = report(outDir.filePath("b.pdf"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    reopen();
    // After the report, user_version is the current schema version, so the older file was
    // upgraded.
    EXPECT_EQ(scalar(db, "PRAGMA user_version").toInt(), Database::schemaVersion());
}

TEST_F(CliDataFolderTest, ToolRefusesAFileOfUnknownVersionOrDamaged) {
    if (OnServer()) {
        // A yard a newer Kelvo wrote, or a database of another program.
        execSql(db, "UPDATE kelvo_schema SET version = ?", {Database::schemaVersion() + 1});
        db.close();
        QTemporaryDir outDir;
        CliResult r = report(outDir.filePath("owners.pdf"));
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("was written by a newer version of Kelvo"))
            << r.err.toStdString();
        r = cli({"generate-yard", "--data-dir", dataDir(), "--size", "small"});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("was written by a newer version of Kelvo"))
            << r.err.toStdString();
        // Neither refused run wrote the report.
        EXPECT_FALSE(QFile::exists(outDir.filePath("owners.pdf")));
        return;
    }
    db.close();
    {
        // A separately named connection keeps clear of the fixture's own. The block ends this
        // handle's scope before removeDatabase, which Qt expects when a connection is removed.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "version");
        other.setDatabaseName(dataFile());
        ASSERT_TRUE(other.open());
        // user_version -1 is a schema version no Kelvo writes.
        QSqlQuery(other).exec("PRAGMA user_version = -1");
    }
    QSqlDatabase::removeDatabase("version");
    QTemporaryDir outDir;
    CliResult r = report(outDir.filePath("owners.pdf"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QString("report: The data file %1 has the schema version -1, "
                                         "which no version of Kelvo writes")
                                     .arg(dataFile())))
        << r.err.toStdString();
    // generate-yard refuses the same file rather than writing over it.
    r = cli({"generate-yard", "--data-dir", dataDir(), "--size", "small"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("has the schema version -1")) << r.err.toStdString();

    // The data file is cut down to 0 bytes.
    QFile f(dataFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    r = report(outDir.filePath("owners.pdf"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("is empty (0 bytes): it holds no yard")) << r.err.toStdString();
    // The empty file is left as it was and not filled in. No report was written.
    EXPECT_EQ(QFileInfo(dataFile()).size(), 0);
    EXPECT_FALSE(QFile::exists(outDir.filePath("owners.pdf")));
}

}  // namespace
}  // namespace kelvo::test
