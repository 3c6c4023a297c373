// kelvo-cli backup, restore and compact, and the month end's one close per
// month, run as a user would: each ends saying what it did, refuses what it
// does not know, and no backup replaces another.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "setup/Backup.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

class CliBackupTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
    }
    // The tool on the test's yard (the server's on the server run), with the
    // test's connection closed meanwhile as another program's would be.
    CliResult cli(QStringList args) {
        // On the server run the address goes in front of the command as a global option, so
        // {"backup", ...} becomes {"--database", address, "backup", ...}; a local run passes the
        // arguments unchanged.
        if (!serverAddress().isEmpty()) {
            args = QStringList{"--database", serverAddress()} + args;
        }
        // The tool is looked up one folder above the folder of the running test binary.
        const QString tool =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
        CliResult r;
        // A missing tool counts as a test failure. It returns code -1 before the connection is
        // closed, so db stays usable.
        if (!QFileInfo::exists(tool)) {
            ADD_FAILURE() << "kelvo-cli is not built at " << tool.toStdString();
            return r;
        }
        // From here every path reaches reopen(), so the fixture's connection is back even when the
        // tool hangs and is killed.
        db.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each fixture has its own runtime folder, so runs of different tests never share one.
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        // The user name is fixed. The list line "Manual backup by clerk" and the month-end refusal
        // "closed ... by clerk" both depend on it.
        env.insert("USER", "clerk");
        p.setProcessEnvironment(env);
        p.start(tool, args);
        // There is a two-minute limit. On a timeout the child is killed and waited for, and r
        // keeps code -1 with empty output, so any later check on code 0 fails.
        if (!p.waitForFinished(120000)) {
            ADD_FAILURE() << "kelvo-cli did not finish";
            p.kill();
            p.waitForFinished();
        } else {
            r.code = p.exitCode();
            r.out = QString::fromUtf8(p.readAllStandardOutput());
            r.err = QString::fromUtf8(p.readAllStandardError());
        }
        // Reopening after the run lets owners(), folders() and countRows see what the tool wrote.
        reopen();
        return r;
    }
    void addOwner(const QString& surname) {
        execSql(db, QStringLiteral("INSERT INTO tOwner (strSurname) VALUES (?)"), {surname});
    }
    // This lists surnames in OwnerIR order. After a restore it shows exactly which owners the
    // restored backup held.
    QStringList owners() {
        QStringList names;
        Query q(db, QStringLiteral("SELECT strSurname FROM tOwner ORDER BY OwnerIR"));
        q.exec();
        while (q.next()) {
            names << q.str(0);
        }
        return names;
    }
    // These are the names of the subfolders under the backup root, one per backup. Files are not
    // listed. A missing root gives an empty list, as in the refusal test.
    QStringList folders() {
        return QDir(BackupRoot(dataDir())).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // The folder is removed with the fixture, after the last cli() call.
    QTemporaryDir m_runtime;
};

TEST_F(CliBackupTest, BackupListRestoreAndCompactRoundTrip) {
    addOwner(QStringLiteral("Smith"));
    // The first backup of the day goes into a folder named by today's date as yyyy-MM-dd.
    const CliResult backup = cli({"backup", "--data-dir", dataDir()});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    ASSERT_EQ(folders().size(), 1);
    const QString folder = folders().first();
    EXPECT_EQ(folder, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The message names this file with native separators, followed by its size as DataSizeText
    // renders it.
    const QString path = QDir(BackupRoot(dataDir())).filePath(folder + "/KelvoData.bak");
    EXPECT_EQ(backup.out, QStringLiteral("The data was backed up to %1 (%2).\n")
                              .arg(QDir::toNativeSeparators(path),
                                   DataSizeText(QFileInfo(path).size())));
    // A second backup the same day: a folder of its own.
    addOwner(QStringLiteral("Jones"));
    // Jones is added only after the first backup, so only the second backup holds both owners.
    ASSERT_EQ(cli({"backup", "--data-dir", dataDir()}).code, 0);
    // A second backup on the same day is given a "-2" suffix instead of writing over the first
    // folder.
    EXPECT_EQ(folders(), (QStringList{folder, folder + "-2"}));

    const CliResult list = cli({"backup", "--list", "--data-dir", dataDir()});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
    // The list has three non-empty lines: one before the two backups, then one line for each
    // backup.
    ASSERT_EQ(lines.size(), 3) << list.out.toStdString();
    // The newest backup is listed first. The space after the name keeps the bare folder name from
    // also matching "-2".
    EXPECT_TRUE(lines[1].trimmed().startsWith(folder + "-2 ")) << list.out.toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Manual backup by clerk")))
        << list.out.toStdString();
    // The space after the name keeps this line from being the "-2" folder, whose name starts with
    // the same date.
    EXPECT_TRUE(lines[2].trimmed().startsWith(folder + " ")) << list.out.toStdString();

    // The first backup, named by its folder, brings back one owner.
    const CliResult restore =
        cli({"restore", "--data-dir", dataDir(), "--from", folder, "--yes"});
    // Restore is named by folder rather than by file path, and --yes confirms it.
    ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.startsWith(
        QStringLiteral("The backup %1 was restored. The data as it was before is kept in ")
            .arg(QDir::toNativeSeparators(path))))
        << restore.out.toStdString();
    // Only Smith comes back, because the first backup was made before Jones was added.
    EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
    // There are three folders: the two backups, plus the data as it was just before the restore.
    EXPECT_EQ(folders().size(), 3);  // and the data as it was, kept

    // The compact message is checked only by its shape, because the byte counts before and after
    // vary from run to run.
    const CliResult compact = cli({"compact", "--data-dir", dataDir()});
    ASSERT_EQ(compact.code, 0) << compact.err.toStdString();
    // The message holds " was compacted: " and ends with " after.\n", with sizes on both sides.
    EXPECT_TRUE(compact.out.contains(QStringLiteral(" was compacted: ")) &&
                compact.out.endsWith(QStringLiteral(" after.\n")))
        << compact.out.toStdString();
    // Compacting keeps the rows the restore left.
    EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
}

TEST_F(CliBackupTest, RefusesWhatItDoesNotKnowAndChangesNothing) {
    addOwner(QStringLiteral("Smith"));
    // This path is in the data folder but is not a backup folder's file. Without --yes the tool
    // only says what it would restore; with --yes it refuses the name.
    const QString elsewhere = QDir(dataDir()).filePath("elsewhere/KelvoData.bak.old");
    struct Case {
        QStringList args;
        int code;
        QString err;
    };
    const QString dir = dataDir();
    // Usage errors end with code 2 and a pointer to the command's help. A refusal after the
    // options are read ends with code 1. The form "--from=b" counts as the same option as "--from
    // a".
    const Case cases[] = {
        {{"backup", "--data-dir", dir, "--to", "x"},
         2,
         "backup: unknown option --to (see kelvo-cli backup --help)\n"},
        {{"backup", "--data-dir", dir, "--data-dir", dir},
         2,
         "backup: --data-dir is given more than once (see kelvo-cli backup --help)\n"},
        {{"backup", "--list", "--list", "--data-dir", dir},
         2,
         "backup: --list is given more than once (see kelvo-cli backup --help)\n"},
        {{"backup"}, 2, "backup: --data-dir DIR is required\n"},
        {{"compact", "--data-dir", dir, "--yes"},
         2,
         "compact: unknown option --yes (see kelvo-cli compact --help)\n"},
        {{"restore", "--data-dir", dir, "--from", "a", "--from=b", "--yes"},
         2,
         "restore: --from is given more than once (see kelvo-cli restore --help)\n"},
        {{"restore", "--data-dir", dir, "--yes"}, 2, "restore: --from FILE is required\n"},
        {{"restore", "--data-dir", dir, "--from", elsewhere},
         2,
         QStringLiteral("restore: nothing was changed; add --yes to restore %1\n")
             .arg(QDir::toNativeSeparators(elsewhere))},
        {{"restore", "--data-dir", dir, "--from", elsewhere, "--yes"},
         1,
         QStringLiteral("restore: %1\n").arg(InvalidBackupNameText())},
    };
    // After each case nothing may have run: there is no standard output, Smith is the only owner
    // and no backup folder exists, so no refusal comes after a backup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
        EXPECT_TRUE(folders().isEmpty());
    }
}

// kelvo-cli month-end closes a month once: a second run of the month is
// refused, --yes or not, before anything is backed up; the next month runs.
TEST_F(CliBackupTest, MonthEndClosesEachMonthOnce) {
    addOwner(QStringLiteral("Smith"));
    // Last month's invoice: May 2011 is the open month.
    execSql(db,
            QStringLiteral("INSERT INTO tInvoice (lngInvoiceNo, dteInvoiceDate, refOwnerID) "
                           "VALUES (1, '2011/04/30', 1)"));
    // Every run passes --yes, so a refusal cannot be a missing confirmation.
    auto monthEnd = [&](const char* date) {
        return cli({"month-end", "--data-dir", dataDir(), "--date", date, "--yes"});
    };
    const CliResult first = monthEnd("2011/05/31");
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    // A month-end backup folder is named yyyy-MM after the month it closes, unlike the per-day
    // names of a manual backup.
    EXPECT_EQ(folders(), QStringList{"2011-05"});
    const QString refusal = QStringLiteral(
        "month-end: May 2011 was closed on 2011/05/31 by clerk. To close it again, restore its "
        "backup first.\n");
    // Both the closing date itself and a date in mid-May are refused, because once May is closed
    // any date in it is.
    for (const char* date : {"2011/05/31", "2011/05/15"}) {
        SCOPED_TRACE(date);
        const CliResult again = monthEnd(date);
        EXPECT_EQ(again.code, 1);
        EXPECT_EQ(again.err, refusal);
        EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
        EXPECT_EQ(folders(), QStringList{"2011-05"});
        // tMonthEnd holds one row per closed month, so a refused run adds none.
        EXPECT_EQ(countRows(db, "tMonthEnd"), 1);
    }
    // --check asks for April without closing anything. With May closed the open month is now June,
    // and April lies before it.
    const CliResult checks =
        cli({"month-end", "--data-dir", dataDir(), "--date", "2011/04/30", "--check"});
    EXPECT_EQ(checks.code, 1);
    EXPECT_EQ(checks.err,
              QStringLiteral("month-end: April 2011 is before the open month, June 2011, and is "
                             "closed already. To close it again, restore its backup first.\n"));
    // June is the open month, so it closes, adding a second backup folder and a second row.
    const CliResult june = monthEnd("2011/06/30");
    ASSERT_EQ(june.code, 0) << june.err.toStdString();
    EXPECT_EQ(folders(), (QStringList{"2011-05", "2011-06"}));
    EXPECT_EQ(countRows(db, "tMonthEnd"), 2);
}

}  // namespace
}  // namespace kelvo::test
