// The user guide (F1 and Help > User Guide, searchable) and the About box
// (version, licence, the yard open and its database version).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>

#include "app/MainWindow.h"
#include "app/UserGuide.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

// Fixture for the help tests; it adds only a factory for a main window and uses the database
// connection it inherits from DbTest.
class HelpTest : public DbTest {
  protected:
    // The registry is empty, so only the window's own commands, such as the guide and About, are
    // available. The window is resized and shown so its actions and top-level windows behave as on
    // screen. The caller owns the window.
    std::unique_ptr<MainWindow> makeMain() {
        auto main = std::make_unique<MainWindow>(db, std::make_unique<WindowRegistry>());
        main->resize(1000, 800);
        main->show();
        return main;
    }
};

// Returns the first visible UserGuide among the application's top-level widgets, or null if there
// is none. A guide that is hidden or closed is not counted.
UserGuide* openGuide() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* guide = qobject_cast<UserGuide*>(w); guide && guide->isVisible()) {
            return guide;
        }
    }
    return nullptr;
}

TEST_F(HelpTest, F1OpensTheGuideWithItsFiveParts) {
    auto main = makeMain();
    QAction* item = main->findChild<QAction*>("mnuUserGuide");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "&User Guide");
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F1));
    // No guide is open before the trigger, so the guide found after it is the one the action
    // opened.
    EXPECT_FALSE(openGuide());
    item->trigger();
    UserGuide* guide = openGuide();
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->windowTitle(), "Kelvo User Guide");
    const QString text = child<QTextBrowser>(guide, "txtGuide")->toPlainText();
    for (const char* part : {"Getting started", "A month in the office", "Backups and restore",
                             "Several computers", "The command line"}) {
        // Each title must appear at least twice. For example, a count of 1 for "Backups and
        // restore" means either the contents entry or the heading is missing.
        EXPECT_GE(text.count(QString::fromLatin1(part)), 2) << part;  // contents and heading
    }
    // A second F1 brings the same guide forward.
    item->trigger();
    // The same pointer shows that the open guide was reused rather than a second one created.
    EXPECT_EQ(openGuide(), guide);
    guide->close();
}

TEST_F(HelpTest, TheSearchFindsEachPlaceInTurnAndTellsWhatIsNotThere) {
    UserGuide guide;
    guide.show();
    auto* search = child<QLineEdit>(&guide, "txtSearch");
    auto* text = child<QTextBrowser>(&guide, "txtGuide");
    auto* found = child<QLabel>(&guide, "lblFound");
    search->setText("month end");
    QTest::keyClick(search, Qt::Key_Return);
    // The selection is compared in lower case, so a match written as "Month end" in the guide also
    // passes.
    EXPECT_EQ(text->textCursor().selectedText().toLower(), "month end");
    const int first = text->textCursor().position();
    child<QPushButton>(&guide, "btnFind")->click();
    EXPECT_GT(text->textCursor().position(), first);
    // After the last place, from the start again.
    int last = text->textCursor().position();
    // findNext is called while the cursor keeps moving forward, and the loop stops at the first
    // step where it moves back. For example, positions 120, 480, 900 and then 120 end the loop at
    // 120, which equals first. The cap of 20 calls ends the loop if the search never wraps, so the
    // test fails instead of hanging.
    for (int i = 0; i < 20 && text->textCursor().position() >= last; ++i) {
        last = text->textCursor().position();
        guide.findNext();
    }
    EXPECT_EQ(text->textCursor().position(), first);
    EXPECT_EQ(found->text(), "");
    search->setText("hovercraft");
    guide.findNext();
    EXPECT_EQ(found->text(), "\"hovercraft\" is not in the guide.");
}

TEST_F(HelpTest, AboutTellsTheVersionLicenceYardAndDatabaseVersion) {
    auto main = makeMain();
    QStringList labels;
    QString details;
    // Queued before the trigger. The callback runs when the About dialog is shown modally and
    // copies every label's text and the details label. Its return value of 1 is the dialog's
    // result.
    prompts->queueModal([&](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>()) {
            labels << l->text();
        }
        details = child<QLabel>(d, "lblDetails")->text();
        return 1;
    });
    main->trigger("mnuAboutKelvo");
    EXPECT_TRUE(labels.contains(QString("Kelvo 2011  ver ") + KELVO_VERSION));
    // A server yard is named by its address; a file yard is named by the native path of the folder
    // that holds the data file.
    const QString yard =
        OnServer() ? "Server: " + db.serverAddress()
                   : "Data folder: " + QDir::toNativeSeparators(QFileInfo(db.filePath()).absolutePath());
    EXPECT_EQ(details, QString("Licence: MIT\n%1\nDatabase version: %2")
                           .arg(yard)
                           .arg(Database::schemaVersion()));
}

}  // namespace
}  // namespace kelvo::test
