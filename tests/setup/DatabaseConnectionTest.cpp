// Setup > Database Connection: the server address saved for the next start,
// refused with the reason when it is no address or holds a password, tried
// against the server with Test; Cancel changes nothing.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "db/ServerAddress.h"
#include "setup/ui/DatabaseConnection.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

const QString kSaved = QStringLiteral("The new database setting is used when Kelvo starts next.");

class DatabaseConnectionTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // The user's settings live in a folder of the test's own.
        ASSERT_TRUE(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void TearDown() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        DbTest::TearDown();
    }
    static void type(QWidget* d, const QString& text) {
        child<QLineEdit>(d, "txtDatabase")->setText(text);
    }
    static void click(QWidget* d, const char* name) { child<QPushButton>(d, name)->click(); }
    // The settings file as written, to show what is kept.
    QByteArray settingsFile() const {
        QFile f(QSettings().fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private:
    QTemporaryDir m_settings;
};

TEST_F(DatabaseConnectionTest, AnAddressIsSavedAndReadBack) {
    const QString address = "postgresql://office@yardserver:5432/kelvo";
    {
        DatabaseConnection d;
        d.InitForm("the data file /yard/KelvoData.mdb");
        EXPECT_EQ(d.windowTitle(), "Database Connection");
        EXPECT_EQ(child<QLabel>(&d, "lblCurrent")->text(),
                  "In use now: the data file /yard/KelvoData.mdb");
        EXPECT_EQ(child<QLineEdit>(&d, "txtDatabase")->text(), "");
        d.show();
        type(&d, "  " + address + " ");
        click(&d, "btnAccept");
        EXPECT_EQ(prompts->texts(), QStringList{kSaved});
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(SavedDatabaseSetting(), address);
    // The setting of this start is unchanged: the address counts from the next.
    EXPECT_NE(DatabaseSetting(), address);
    DatabaseConnection again;
    again.InitForm(address);
    EXPECT_EQ(child<QLineEdit>(&again, "txtDatabase")->text(), address);
    EXPECT_EQ(child<QLabel>(&again, "lblCurrent")->text(), "In use now: " + address);
    // An empty address goes back to the data file.
    again.show();
    type(&again, "");
    click(&again, "btnAccept");
    EXPECT_EQ(SavedDatabaseSetting(), "");
    EXPECT_FALSE(QSettings().contains("database/address"));
}

TEST_F(DatabaseConnectionTest, AnAddressWithAPasswordOrNoAddressIsRefused) {
    SaveDatabaseSetting("postgresql://office@yardserver/kelvo");
    const QString noPassword =
        "The database address must not hold the password. Keep the password in the PostgreSQL "
        "password file (~/.pgpass), or leave it out and Kelvo will ask for it.";
    struct Case {
        const char* typed;
        QString message;
    };
    const Case cases[] = {
        {"postgresql://office:hay4horses@yardserver/kelvo", noPassword},
        {"postgresql://office@yardserver/kelvo?password=hay4horses", noPassword},
        {"mysql://office@yardserver/kelvo",
         "The database address must start with postgresql:// (for example "
         "postgresql://office@yardserver:5432/kelvo)."},
        {"postgresql://office@yardserver",
         "The database address must name the database after the server, for example "
         "postgresql://office@yardserver/kelvo."},
        {"postgresql://office@yardserver/kelvo?sslmode=require",
         "The database address has the unknown setting \"sslmode\"."},
    };
    DatabaseConnection d;
    d.InitForm("postgresql://office@yardserver/kelvo");
    d.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts->clear();
        type(&d, c.typed);
        for (const char* button : {"btnAccept", "btnTest"}) {
            click(&d, button);
            EXPECT_EQ(prompts->texts(), QStringList{c.message}) << button;
            prompts->clear();
        }
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), child<QLineEdit>(&d, "txtDatabase"));
    }
    EXPECT_EQ(SavedDatabaseSetting(), "postgresql://office@yardserver/kelvo");
    EXPECT_FALSE(settingsFile().contains("hay4horses"));
}

TEST_F(DatabaseConnectionTest, CancelChangesNothing) {
    SaveDatabaseSetting("postgresql://office@yardserver/kelvo");
    const QByteArray before = settingsFile();
    DatabaseConnection d;
    d.InitForm("postgresql://office@yardserver/kelvo");
    d.show();
    type(&d, "postgresql://office@otherserver/kelvo");
    click(&d, "btnCancel");
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(SavedDatabaseSetting(), "postgresql://office@yardserver/kelvo");
    EXPECT_EQ(settingsFile(), before);
}

TEST_F(DatabaseConnectionTest, TestTriesTheServerAndSaysWhatIsWrong) {
    if (!OnServer()) {
        GTEST_SKIP() << "needs the test's database server";
    }
    DatabaseConnection d;
    d.InitForm(db.serverAddress());
    d.show();
    // The test's own yard, and a new database without a yard.
    type(&d, serverAddress());
    click(&d, "btnTest");
    EXPECT_EQ(prompts->texts(), QStringList{"The server answered: the connection works."});
    QString error;
    const QString empty = CreateEmptyServerDatabase(&error);
    ASSERT_FALSE(empty.isEmpty()) << error.toStdString();
    prompts->clear();
    type(&d, empty);
    click(&d, "btnTest");
    EXPECT_EQ(prompts->texts(),
              QStringList{"The server answered: the connection works. The database holds no "
                          "yard yet; Kelvo sets one up in it when it starts."});
    DropServerYard(empty);
    // Testing neither saves the address nor leaves anything in the new database.
    EXPECT_EQ(SavedDatabaseSetting(), "");

    // A database that is not there, and a host that does not answer.
    auto missing = ParseServerAddress(serverAddress());
    ASSERT_TRUE(missing);
    missing->database = "kelvo_no_such_yard";
    prompts->clear();
    type(&d, missing->text());
    click(&d, "btnTest");
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_TRUE(prompts->lastText().startsWith(
        QString("The database server for %1 cannot be reached or refused the login: ")
            .arg(missing->text())))
        << prompts->lastText().toStdString();
    EXPECT_TRUE(prompts->lastText().contains("\"kelvo_no_such_yard\" does not exist"));
    EXPECT_TRUE(prompts->lastText().endsWith(
        "\nCheck that the server is running, the address, and your user name and password."));

    prompts->clear();
    type(&d, "postgresql://kelvo@127.0.0.1:1/kelvo");
    click(&d, "btnTest");
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_TRUE(
        prompts->lastText().startsWith("The database server for postgresql://kelvo@127.0.0.1:1/"
                                       "kelvo cannot be reached or refused the login: "))
        << prompts->lastText().toStdString();
    EXPECT_TRUE(prompts->lastText().contains("Connection refused"))
        << prompts->lastText().toStdString();
    EXPECT_TRUE(d.isVisible());
}

// The dialog as a user sees it: nothing cut off, the focus in the address,
// Enter from the address to Accept.
TEST_F(DatabaseConnectionTest, TheDialogShowsWholeAndEnterGoesToAccept) {
    DatabaseConnection d;
    d.InitForm(
        "the data file /home/office/Kelvo/a rather long folder name/for the yard's "
        "data/KelvoData.mdb");
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    const QImage shot = d.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    if (qEnvironmentVariableIsSet("KELVO_SCREENSHOTS")) {
        shot.save(
            QDir(qEnvironmentVariable("KELVO_SCREENSHOTS")).filePath("DatabaseConnection.png"));
    }
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!w->isVisible()) {
            continue;
        }
        SCOPED_TRACE(w->objectName().toStdString() + " " + w->metaObject()->className());
        EXPECT_TRUE(d.rect().contains(QRect(w->mapTo(&d, QPoint(0, 0)), w->size())));
        const QSize need = w->minimumSizeHint();
        EXPECT_GE(w->width(), need.width());
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
            EXPECT_GE(w->height(), label->heightForWidth(w->width()));
        } else {
            EXPECT_GE(w->height(), need.height());
        }
    }
    auto* address = child<QLineEdit>(&d, "txtDatabase");
    EXPECT_EQ(QApplication::focusWidget(), address);
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(&d, "btnAccept"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(prompts->records().empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(prompts->texts(), QStringList{kSaved});
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The start's password prompt: the field hides what is typed, Enter accepts,
// Cancel gives nothing.
TEST_F(DatabaseConnectionTest, ThePasswordPromptHidesThePasswordAndCancels) {
    prompts->queueModal([](QDialog* d) {
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        auto* field = child<QLineEdit>(d, "txtPassword");
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<QLabel>(d, "lblPrompt")->text(),
                  "The database server postgresql://office@yardserver/kelvo asks for a "
                  "password.\nfe_sendauth: no password supplied");
        QTest::keyClicks(field, "hay4horses");
        QTest::keyClick(field, Qt::Key_Return);
        return d->result();
    });
    EXPECT_EQ(AskServerPassword(nullptr, "postgresql://office@yardserver/kelvo",
                                "fe_sendauth: no password supplied"),
              std::optional<QString>("hay4horses"));
    prompts->queueModal([](QDialog* d) {
        child<QLineEdit>(d, "txtPassword")->setText("hay4horses");
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    EXPECT_EQ(AskServerPassword(nullptr, "postgresql://office@yardserver/kelvo", "x"),
              std::nullopt);
    EXPECT_FALSE(settingsFile().contains("hay4horses"));
}

}  // namespace
}  // namespace kelvo::test
