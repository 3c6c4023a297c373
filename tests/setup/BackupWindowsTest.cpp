// The File menu's backup, restore and compaction as the user meets them:
// each ends saying what it did; the restore lists the yard's backups to
// choose from, keeps the file dialog for a file elsewhere, and a cancel is
// no error.

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "setup/Backup.h"
#include "setup/Users.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

// This is the confirmation asked before every restore. Prompt texts are compared with it exactly.
const QString kSure =
    QStringLiteral("Are you sure you want to Restore this backup? This process is irreversible!");

class BackupWindowsTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // Cheap hashing is switched on before the default users are seeded and switched off again
        // in TearDown, so it does not carry over into other tests.
        SetCheapPasswordHashingForTesting(true);
        SeedDefaultRecords(db, DefaultUserStoredPassword);
    }
    void TearDown() override {
        SetCheapPasswordHashingForTesting(false);
        DbTest::TearDown();
    }
    void addOwner(const QString& surname) {
        execSql(db, QStringLiteral("INSERT INTO tOwner (strSurname) VALUES (?)"), {surname});
    }
    QStringList owners() {
        QStringList names;
        Query q(db, QStringLiteral("SELECT strSurname FROM tOwner ORDER BY OwnerIR"));
        q.exec();
        while (q.next()) {
            names << q.str(0);
        }
        return names;
    }
    QStringList folders() {
        // Lists the folder names under the backup root, compared before and after to show that no
        // backup or kept copy was added.
        return QDir(BackupRoot(dataDir())).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(BackupWindowsTest, BackupAndCompactEndSayingWhatTheyDid) {
    MainWindow main(db);
    // A fixed date makes the menu's backups go to "2011-06-02" and then "2011-06-02-2".
    SetTodayForTesting(QDate(2011, 6, 2));
    for (const char* folder : {"2011-06-02", "2011-06-02-2"}) {
        SCOPED_TRACE(folder);
        // Prompts are cleared so that each round sees only its own message.
        prompts->clear();
        main.command("mnuBackupDatabase")->trigger();
        const QString path = QDir(BackupRoot(dataDir()))
                                 .filePath(QLatin1String(folder) + QStringLiteral("/KelvoData.bak"));
        ASSERT_TRUE(QFileInfo::exists(path));
        // Exactly one prompt appears, giving the path and size of the backup just made.
        EXPECT_EQ(prompts->texts(),
                  QStringList{QStringLiteral("The data was backed up to %1 (%2).")
                                  .arg(QDir::toNativeSeparators(path),
                                       DataSizeText(QFileInfo(path).size()))});
    }
    SetTodayForTesting(std::nullopt);
    prompts->clear();
    main.command("mnuCompactDatabase")->trigger();
    ASSERT_EQ(prompts->texts().size(), 1);
    // Sizes vary, so the compaction message is checked only by its shape.
    EXPECT_TRUE(prompts->texts()[0].contains(QStringLiteral(" was compacted: ")))
        << prompts->texts()[0].toStdString();
    EXPECT_TRUE(prompts->texts()[0].endsWith(QStringLiteral(" after.")));
}

TEST_F(BackupWindowsTest, RestoreListsTheBackupsAndRestoresTheOneChosen) {
    addOwner(QStringLiteral("Smith"));
    BackupManifest monthEnd;
    monthEnd.made = QStringLiteral("Month end of May 2011");
    monthEnd.month = QStringLiteral("2011/05");
    monthEnd.user = QStringLiteral("admin");
    monthEnd.stamp = QDateTime(QDate(2011, 6, 2), QTime(17, 45));
    const FileOpResult may = BackupDatabaseToFolder(db, QStringLiteral("2011-05"), monthEnd);
    ASSERT_TRUE(may.ok);
    addOwner(QStringLiteral("Jones"));
    BackupManifest manual;
    manual.made = QStringLiteral("Manual backup");
    manual.month = QStringLiteral("2011/06");
    manual.user = QStringLiteral("groom");
    manual.stamp = QDateTime(QDate(2011, 6, 20), QTime(9, 5));
    ASSERT_TRUE(BackupDatabaseToFolder(db, QStringLiteral("2011-06-20"), manual).ok);
    // Brown comes after both backups, so any restore must remove him.
    addOwner(QStringLiteral("Brown"));

    MainWindow main(db);
    QList<QStringList> rows;
    // When the chooser opens, this callback reads every row, selects May's month end and clicks
    // Restore, then returns the dialog's result.
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "RestoreChooser");
        EXPECT_EQ(d->windowTitle(), "Restore Database");
        auto* list = child<QTreeWidget>(d, "LVBackups");
        // The backup list has the focus when the chooser opens.
        EXPECT_EQ(d->focusWidget(), list);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList row;
            for (int c = 0; c < list->columnCount(); ++c) {
                row << list->topLevelItem(i)->text(c);
            }
            rows << row;
        }
        list->setCurrentItem(list->topLevelItem(1));  // May's month end
        child<QPushButton>(d, "btnRestore")->click();
        return d->result();
    });
    // The confirmation question is answered Yes.
    prompts->queueAnswer(PromptAnswer::Yes);
    main.command("mnuRestoreDatabase")->trigger();
    // The queued chooser was shown and used.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    const QString size = DataSizeText(QFileInfo(may.path).size());
    ASSERT_EQ(rows.size(), 2);
    // The newest backup comes first. Only its folder, month, date and made-by columns are checked,
    // while row 1 is checked in full.
    EXPECT_EQ(rows[0][0], "2011-06-20");
    EXPECT_EQ(rows[0][1], "June 2011");
    EXPECT_EQ(rows[0][2], "2011/06/20 09:05");
    EXPECT_EQ(rows[0][4], "Manual backup by groom");
    EXPECT_EQ(rows[1], (QStringList{"2011-05", "May 2011", "2011/06/02 17:45", size,
                                    "Month end of May 2011 by admin"}));
    // Two prompts appear: the question and the restore's result.
    ASSERT_EQ(prompts->texts().size(), 2);
    EXPECT_EQ(prompts->texts()[0], kSure);
    EXPECT_TRUE(prompts->texts()[1].startsWith(
        QStringLiteral("The backup %1 was restored.").arg(QDir::toNativeSeparators(may.path))));
    // Restoring May's backup leaves only Smith; Jones and Brown are gone.
    EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
}

// A cancel at any point of the restore says nothing and changes nothing.
TEST_F(BackupWindowsTest, ACancelledRestoreSaysNothing) {
    addOwner(QStringLiteral("Smith"));
    MainWindow main(db);
    // No backups yet: the file dialog, cancelled.
    prompts->queueFile(std::nullopt);
    main.command("mnuRestoreDatabase")->trigger();
    EXPECT_TRUE(prompts->texts().isEmpty());
    // No dialog appeared that the test had not queued.
    EXPECT_EQ(prompts->unscripted(), 0);

    const FileOpResult backup = BackupDatabaseToFolder(db, QStringLiteral("2011-05"));
    ASSERT_TRUE(backup.ok);
    addOwner(QStringLiteral("Jones"));
    const QStringList kept = folders();
    // click queues a chooser callback that presses the named button.
    auto click = [this](const char* button) {
        prompts->queueModal([button](QDialog* d) {
            child<QPushButton>(d, button)->click();
            return d->result();
        });
    };
    // The list cancelled.
    click("btnCancel");
    main.command("mnuRestoreDatabase")->trigger();
    // Another file wanted, then the file dialog cancelled.
    click("btnOtherFile");
    prompts->queueFile(std::nullopt);
    main.command("mnuRestoreDatabase")->trigger();
    // The question answered No.
    click("btnRestore");
    prompts->queueAnswer(PromptAnswer::No);
    main.command("mnuRestoreDatabase")->trigger();
    // Across the three cancels the only text shown is the question that was answered No.
    EXPECT_EQ(prompts->texts(), QStringList{kSure});
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(prompts->unscripted(), 0);
    EXPECT_EQ(owners(), (QStringList{"Smith", "Jones"}));
    // No cancel added a backup folder or a before-restore copy.
    EXPECT_EQ(folders(), kept);
}

// A backup kept elsewhere is still chosen with the file dialog; a file of
// another name is refused as before.
TEST_F(BackupWindowsTest, AFileElsewhereIsChosenWithTheFileDialog) {
    addOwner(QStringLiteral("Smith"));
    const FileOpResult backup = BackupDatabaseToFolder(db, QStringLiteral("2011-05"));
    ASSERT_TRUE(backup.ok);
    // The temporary folder lies outside the backup root and is removed when the test ends.
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.filePath(QStringLiteral("KelvoData.bak"));
    ASSERT_TRUE(QFile::copy(backup.path, moved));
    const QString renamed = elsewhere.filePath(QStringLiteral("KelvoData.bak.old"));
    ASSERT_TRUE(QFile::copy(backup.path, renamed));
    addOwner(QStringLiteral("Jones"));
    MainWindow main(db);
    // otherFile scripts the chooser's Other File button and then has the file dialog return path.
    auto otherFile = [this](const QString& path) {
        prompts->queueModal([](QDialog* d) {
            child<QPushButton>(d, "btnOtherFile")->click();
            return d->result();
        });
        prompts->queueFile(path);
    };
    otherFile(renamed);
    main.command("mnuRestoreDatabase")->trigger();
    // The wrong name is refused with the invalid-name text before any question is asked, and the
    // data stays as it was.
    EXPECT_EQ(prompts->texts(), QStringList{InvalidBackupNameText()});
    EXPECT_EQ(owners(), (QStringList{"Smith", "Jones"}));

    prompts->clear();
    otherFile(moved);
    // A correctly named file from elsewhere is accepted, and the question is answered Yes.
    prompts->queueAnswer(PromptAnswer::Yes);
    main.command("mnuRestoreDatabase")->trigger();
    ASSERT_EQ(prompts->texts().size(), 2);
    EXPECT_EQ(prompts->texts()[0], kSure);
    EXPECT_EQ(owners(), QStringList{QStringLiteral("Smith")});
}

}  // namespace
}  // namespace kelvo::test
