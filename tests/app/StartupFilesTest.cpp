// Start-up with a data file that is not simply there and writable: the
// reason is told, an empty file is not made a yard unasked, a folder another
// Kelvo has open is offered read-only, a file that may not be changed opens
// read-only with its banner and no way to write.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "db/DatabaseLocation.h"
#include "db/ServerAddress.h"
#include "setup/Backup.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class StartupFilesTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        db.close();
        ASSERT_TRUE(m_data.isValid());
    }
    void TearDown() override {
        SetFileAccessForTesting(std::nullopt);
        DbTest::TearDown();
    }
    QString data() const { return m_data.path(); }
    // The data file that start-up looks for inside the data folder.
    QString file() const { return m_data.filePath("KelvoData.mdb"); }

    // Owners is a plain widget with five buttons. Each caption is the button's name without "btn",
    // so "btnAdd" becomes "Add". The charge command and the login only count their calls, and the
    // login always accepts. The window is not shown here; tests that check visibility show it
    // themselves.
    std::unique_ptr<MainWindow> makeMain() {
        auto registry = std::make_unique<WindowRegistry>();
        registry->registerChild("mnuOwners", [](AppContext&) {
            auto* w = new QWidget;
            w->setObjectName("Owner");
            auto* column = new QVBoxLayout(w);
            for (const char* name : {"btnAdd", "btnView", "btnModify", "btnDelete", "btnClose"}) {
                auto* b = new QPushButton(QString::fromLatin1(name).mid(3), w);
                b->setObjectName(name);
                column->addWidget(b);
            }
            return w;
        });
        registry->registerCommand("mnuChargeHorseSingle", [this](AppContext&) { ++charges; });
        registry->login = [this](AppContext&) {
            ++logins;
            return true;
        };
        auto main = std::make_unique<MainWindow>(db, std::move(registry));
        main->resize(1000, 800);
        return main;
    }
    // Passing nullopt means no moved-file folders are checked.
    bool start(MainWindow& main) { return RunStartup(main, db, data(), std::nullopt); }

    int charges = 0;
    int logins = 0;

  private:
    QTemporaryDir m_data;
};

TEST_F(StartupFilesTest, AnEmptyFileIsMadeAYardOnlyWhenTheUserSaysSo) {
    if (OnServer()) {
        GTEST_SKIP() << "a data file of 0 bytes; an empty server database becomes a new yard "
                        "when it is first opened";
    }
    // Opening the file for writing and closing it at once leaves a 0-byte file.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString question =
        QString(
            "The data file %1 is empty (0 bytes): it holds no yard. A full disk or a failed "
            "copy can leave a file like this.\nIf your yard should be in it, restore the last "
            "backup.\n\nDo you want to start a new, empty yard in this file? No: Kelvo ends "
            "and the file stays as it is.")
            .arg(file());
    {
        // The first main window lives in its own scope, so it is destroyed before the second
        // start-up.
        auto main = makeMain();
        prompts->queueAnswer(PromptAnswer::No);
        EXPECT_FALSE(start(*main));
        EXPECT_EQ(prompts->lastText(), question);
        EXPECT_EQ(prompts->last().buttons, PromptButtons::YesNo);
        // After No, the file is still 0 bytes and the login is never reached.
        EXPECT_EQ(QFileInfo(file()).size(), 0);
        EXPECT_EQ(logins, 0);
    }
    auto main = makeMain();
    prompts->queueAnswer(PromptAnswer::Yes);
    ASSERT_TRUE(start(*main));
    // The question is asked once per start-up, so the two start-ups leave it twice.
    EXPECT_EQ(prompts->texts(), QStringList({question, question}));
    EXPECT_EQ(countRows(db, "tUser"), 1);
    EXPECT_FALSE(main->isReadOnly());
}

TEST_F(StartupFilesTest, TheRealReasonIsShown) {
    if (OnServer()) {
        {
            // A yard opened in its own scope has its schema version raised by one. The connection
            // closes before the start-up reads it.
            Database yard;
            ASSERT_TRUE(yard.open(data()));
            execSql(yard, "UPDATE kelvo_schema SET version = ?", {Database::schemaVersion() + 1});
        }
        auto main = makeMain();
        EXPECT_FALSE(start(*main));
        EXPECT_EQ(prompts->lastText(),
                  QString("The yard database %1 on the server was written by a newer version "
                          "of Kelvo (schema version %2; this version reads up to %3).\nOpen it "
                          "with that newer version. Nothing has been changed.")
                      .arg(ParseServerAddress(serverAddress())->text())
                      .arg(Database::schemaVersion() + 1)
                      .arg(Database::schemaVersion()));
        EXPECT_EQ(prompts->last().icon, PromptIcon::Critical);
        EXPECT_EQ(logins, 0);
        EXPECT_FALSE(db.isOpen());
        return;
    }
    {
        // Opening the data folder creates a yard file, and the scope closes it again.
        Database yard;
        ASSERT_TRUE(yard.open(data()));
    }
    {
        // A separate SQLite connection under its own name writes a user_version of -1. Its object
        // leaves scope before removeDatabase, because Qt expects no object of that connection to
        // remain when it is removed.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "older-kelvo");
        other.setDatabaseName(file());
        ASSERT_TRUE(other.open());
        QSqlQuery(other).exec("PRAGMA user_version = -1");
    }
    QSqlDatabase::removeDatabase("older-kelvo");
    auto main = makeMain();
    EXPECT_FALSE(start(*main));
    EXPECT_EQ(prompts->lastText(),
              QString("The data file %1 has the schema version -1, which no version of Kelvo "
                      "writes (this version reads 0 to %2).\nThe file is damaged or not a Kelvo "
                      "data file: keep a copy and restore the last backup. Nothing has been "
                      "changed.")
                  .arg(file())
                  .arg(Database::schemaVersion()));
    EXPECT_EQ(prompts->last().icon, PromptIcon::Critical);
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(db.isOpen());
}

TEST_F(StartupFilesTest, ASecondProgramIsOfferedReadOnlyOrQuit) {
    if (OnServer()) {
        // Computers share a yard on a server: a second program starts
        // writable without a question, and each sees what the other writes.
        Database first;
        // The first connection stays open while the second program starts, and each then writes
        // one owner. A count of 2 on both connections shows that each sees the other's row.
        ASSERT_TRUE(first.open(data()));
        SeedDefaultRecords(first, [] { return QStringLiteral("x"); });
        auto main = makeMain();
        ASSERT_TRUE(start(*main));
        EXPECT_EQ(prompts->records().size(), 0u);
        EXPECT_EQ(logins, 1);
        EXPECT_FALSE(db.isReadOnly());
        EXPECT_FALSE(main->isReadOnly());
        insertRow(first, "tOwner", {{"strSurname", "First"}});
        insertRow(db, "tOwner", {{"strSurname", "Second"}});
        EXPECT_EQ(countRows(first, "tOwner"), 2);
        EXPECT_EQ(countRows(db, "tOwner"), 2);
        return;
    }
    // The first connection keeps the file open for the whole test. tGL is emptied so that a later
    // count shows whether start-up wrote anything.
    Database first;
    ASSERT_TRUE(first.open(data()));
    SeedDefaultRecords(first, [] { return QStringLiteral("x"); });
    execSql(first, "DELETE FROM tGL");
    // Only the start of the question is fixed: the folder, this executable's file name and this
    // process's ID. The open connection belongs to this same test process.
    const QString question =
        QString("The data folder %1 is already open in %2 (process %3")
            .arg(data(), QFileInfo(QCoreApplication::applicationFilePath()).fileName())
            .arg(QCoreApplication::applicationPid());
    {
        auto main = makeMain();
        prompts->queueAnswer(PromptAnswer::No);
        EXPECT_FALSE(start(*main));
        EXPECT_TRUE(prompts->lastText().startsWith(question)) << prompts->lastText().toStdString();
        EXPECT_TRUE(prompts->lastText().endsWith(
            ".\n\nDo you want to open it read-only? Yes: you can look at everything but change "
            "nothing. No: Kelvo ends."));
        EXPECT_EQ(logins, 0);
    }
    auto main = makeMain();
    prompts->queueAnswer(PromptAnswer::Yes);
    ASSERT_TRUE(start(*main));
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(db.isReadOnly());
    EXPECT_TRUE(main->isReadOnly());
    // Start-up wrote nothing: the reserved price-list rows are not added.
    EXPECT_EQ(countRows(first, "tGL"), 0);
    EXPECT_EQ(
        main->findChild<QLabel*>("lblReadOnly")->text(),
        QString("Read-only: the data folder %1 is open in another Kelvo program. You can look "
                "at everything, but nothing can be changed or saved.")
            .arg(data()));
    // isVisible needs the window to be shown, so it is shown first.
    main->show();
    EXPECT_TRUE(main->findChild<QLabel*>("lblReadOnly")->isVisible());
}

TEST_F(StartupFilesTest, AFileThatMayNotBeChangedOpensReadOnlyWithEveryWriteDisabled) {
    if (OnServer()) {
        GTEST_SKIP() << "the permissions of the data file; on a server its grants decide";
    }
    {
        Database yard;
        ASSERT_TRUE(yard.open(data()));
        SeedDefaultRecords(yard, [] { return QStringLiteral("x"); });
        QSqlQuery(yard.handle()).exec("PRAGMA journal_mode = WAL");
    }
    // Only the owner may read the file.
    QFile::setPermissions(file(), QFileDevice::ReadOwner);
    const QString path = file();
    // The first callback answers false for the data file and true for every other path; the second
    // is left empty. Start-up therefore treats just this file as one it may not change.
    SetFileAccessForTesting(FileAccessOverride{
        [path](const QString& p) { return QFileInfo(p).absoluteFilePath() != path; }, {}});
    auto main = makeMain();
    ASSERT_TRUE(start(*main));
    main->show();
    // No prompt is recorded: read-only is chosen without a question.
    EXPECT_EQ(prompts->records().size(), 0u);
    auto* banner = main->findChild<QLabel*>("lblReadOnly");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(),
              QString("Read-only: you have no permission to change the data file %1. You can look "
                      "at everything, but nothing can be changed or saved.")
                  .arg(file()));
    // Commands that write are disabled; looking stays possible.
    EXPECT_FALSE(main->command("mnuChargeHorseSingle")->isEnabled());
    EXPECT_FALSE(main->command("cmdClear")->isEnabled());
    EXPECT_TRUE(main->command("mnuOwners")->isEnabled());
    EXPECT_TRUE(main->command("tbOwners")->isEnabled());
    // The disabled command does not run its handler when triggered, so charges stays 0.
    main->trigger("mnuChargeHorseSingle");
    EXPECT_EQ(charges, 0);
    // A window's writing buttons are disabled and stay so.
    QWidget* owners = main->openChild("mnuOwners");
    ASSERT_TRUE(owners);
    for (const char* name : {"btnAdd", "btnModify", "btnDelete"}) {
        auto* b = child<QPushButton>(owners, name);
        EXPECT_FALSE(b->isEnabled()) << name;
        // Enabling a button by hand does not last; it reads as disabled again at once.
        b->setEnabled(true);
        EXPECT_FALSE(b->isEnabled()) << name;
    }
    EXPECT_TRUE(child<QPushButton>(owners, "btnView")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(owners, "btnClose")->isEnabled());
    // Nothing slips through: the connection itself refuses.
    EXPECT_THROW(insertRow(db, "tOwner", {{"strSurname", "Smith"}}), DbError);
}

TEST_F(StartupFilesTest, AWritableFileKeepsEveryButton) {
    // The names decide: "btnGenderAdd" counts as writing, while "txtAddress1" does not despite the
    // "Add" inside it, because it is no btn button.
    EXPECT_TRUE(IsWritingButton("btnAccept"));
    EXPECT_TRUE(IsWritingButton("btnAcceptClose"));
    EXPECT_TRUE(IsWritingButton("btnGenderAdd"));
    EXPECT_TRUE(IsWritingButton("btnModifyPartnership"));
    EXPECT_TRUE(IsWritingButton("btnRunProcess"));
    for (const char* name : {"btnView", "btnClose", "btnCancel", "btnPrint", "btnSavePdf",
                             "btnSearch", "btnOK", "btnArrival", "txtAddress1"}) {
        EXPECT_FALSE(IsWritingButton(name)) << name;
    }
    auto main = makeMain();
    ASSERT_TRUE(start(*main));
    EXPECT_FALSE(main->isReadOnly());
    // The window is not shown, so visibility is checked relative to main.
    EXPECT_FALSE(main->findChild<QLabel*>("lblReadOnly")->isVisibleTo(main.get()));
    EXPECT_TRUE(main->command("mnuChargeHorseSingle")->isEnabled());
    QWidget* owners = main->openChild("mnuOwners");
    EXPECT_TRUE(child<QPushButton>(owners, "btnAdd")->isEnabled());
}

// Messages the program writes while a test runs (its log).
QStringList g_logged;
// Appends every logged message text to g_logged. It is installed only for the password test.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_logged << text;
}

// The server asks for a password the password file does not hold: Kelvo asks
// for it, keeps it in memory only and hands it on to the server's own tools.
TEST_F(StartupFilesTest, AServerPasswordMissingFromThePasswordFileIsAskedFor) {
    if (!OnServer()) {
        GTEST_SKIP() << "a yard on a database server";
    }
    const QByteArray passFile = qgetenv("PGPASSFILE");
    QFile entries(QString::fromLocal8Bit(passFile));
    ASSERT_TRUE(entries.open(QIODevice::ReadOnly));
    // The pgpass line format is host:port:database:user:password, so section 4 is the password.
    const QString password = QString::fromUtf8(entries.readAll()).trimmed().section(':', 4);
    ASSERT_FALSE(password.isEmpty());
    // An empty temporary file replaces the password file, so the server's client finds no stored
    // password.
    QTemporaryFile noEntries;
    ASSERT_TRUE(noEntries.open());
    qputenv("PGPASSFILE", QFile::encodeName(noEntries.fileName()));
    g_logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    // Its destructor restores PGPASSFILE and the old message handler even when an ASSERT leaves
    // the test early.
    struct Restore {
        QByteArray passFile;
        QtMessageHandler handler;
        ~Restore() {
            qputenv("PGPASSFILE", passFile);
            qInstallMessageHandler(handler);
        }
    } restore{passFile, before};

    const QString address = ParseServerAddress(serverAddress())->text();
    // Checks that the field is masked and has focus, types the text, clicks OK and returns the
    // dialog's result as the modal result.
    auto typeAndOk = [](QDialog* d, const QString& typed) {
        auto* field = child<QLineEdit>(d, "txtPassword");
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d->focusWidget(), field);
        field->setText(typed);
        child<QPushButton>(d, "btnOK")->click();
        return d->result();
    };
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "ServerPassword");
        EXPECT_EQ(d->windowTitle(), "Database Password");
        EXPECT_TRUE(
            child<QLabel>(d, "lblPrompt")
                ->text()
                .startsWith(QString("The database server %1 asks for a password.\n").arg(address)));
        // The first answer is wrong on purpose, with "not" in front of the real password.
        return typeAndOk(d, "not" + password);
    });
    prompts->queueModal([&](QDialog* d) {
        // A wrong password is asked for again, with the server's reason.
        EXPECT_TRUE(
            child<QLabel>(d, "lblPrompt")->text().contains("password authentication failed"))
            << child<QLabel>(d, "lblPrompt")->text().toStdString();
        return typeAndOk(d, password);
    });
    auto main = makeMain();
    ASSERT_TRUE(start(*main));
    // Both queued dialogs were used: exactly one wrong try and one right one.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(logins, 1);
    ASSERT_TRUE(db.isOpen());
    EXPECT_FALSE(db.isReadOnly());
    // The server's dump is made with the typed password.
    const FileOpResult backup = BackupDatabaseToFolder(db, "typed");
    EXPECT_TRUE(backup.ok) << backup.message.toStdString();
    // A restore connects again with it.
    const FileOpResult restored = RestoreDatabase(db, backup.path);
    EXPECT_TRUE(restored.ok) << restored.message.toStdString();
    EXPECT_TRUE(db.isOpen());

    // Cancel ends the start, with nothing more to say.
    db.close();
    // The records are cleared so the check below sees only what the cancelled start-up writes.
    prompts->clear();
    prompts->queueModal([](QDialog* d) {
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    auto second = makeMain();
    EXPECT_FALSE(start(*second));
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_FALSE(db.isOpen());
    // logins stays 1: the cancelled start never reaches the login.
    EXPECT_EQ(logins, 1);

    // The password is kept nowhere: not in the settings, not in a message.
    QSettings settings;
    for (const QString& key : settings.allKeys()) {
        EXPECT_FALSE(settings.value(key).toString().contains(password)) << key.toStdString();
    }
    QFile stored(settings.fileName());
    if (stored.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(stored.readAll().contains(password.toUtf8()));
    }
    for (const QString& message : g_logged) {
        EXPECT_FALSE(message.contains(password)) << message.toStdString();
    }
    EXPECT_EQ(SavedDatabaseSetting().contains(password), false);
}

// Where the system does not move files into a per-user store, files that
// happen to carry the store's names in the working folder are left alone.
TEST_F(StartupFilesTest, NoMovedFileCheckWithoutFileVirtualisation) {
#ifndef Q_OS_WIN
    // Outside Windows there are no platform folders for moved files.
    EXPECT_FALSE(PlatformDatabaseLocationFolders(data()).has_value());
    {
        Database yard;
        ASSERT_TRUE(yard.open(data()));
        insertRow(yard, "tOwner", {{"strSurname", "Live yard"}});
    }
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    // The store and install paths are relative here, so the stray files land in the working
    // folder.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const DatabaseLocationFolders platform = DefaultDatabaseLocationFolders(data());
    const QStringList strays = {platform.store + "KelvoData.mdb",
                                platform.install + "KelvoData.mdb"};
    for (const QString& stray : strays) {
        QFile f(stray);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << stray.toStdString();
        f.write("stray");
    }
    auto main = makeMain();
    const bool started = RunStartup(*main, db, data(), PlatformDatabaseLocationFolders(data()));
    // The working folder is restored before the ASSERT, so a failure does not leave it changed for
    // later tests.
    QDir::setCurrent(before);
    ASSERT_TRUE(started);
    EXPECT_EQ(countRows(db, "tOwner", "strSurname = 'Live yard'"), 1);
    EXPECT_EQ(prompts->records().size(), 0u);
    for (const QString& stray : strays) {
        EXPECT_TRUE(QFile::exists(work.filePath(stray))) << stray.toStdString();
    }
    // No KelvoData_* copies appear in the data folder, so nothing was moved or renamed aside.
    EXPECT_EQ(QDir(data()).entryList({"KelvoData_*"}, QDir::Files).size(), 0);
#else
    EXPECT_TRUE(PlatformDatabaseLocationFolders(data()).has_value());
#endif
}

}  // namespace
}  // namespace kelvo::test
