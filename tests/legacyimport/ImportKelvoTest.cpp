/*
 * Drives the ImportKelvo dialog and the startup that offers it, with scripted prompts. The answers
 * queued on prompts are given to the prompts in turn, and records() keeps each prompt's text,
 * buttons and icon. queueModal supplies a callback that runs when a dialog is opened modally, and
 * the callback's return value stands as the dialog's result. setFolder fills the file list and the
 * path label, and clicking btnOK asks, imports and reports. An import recorded in tImportLog, or a
 * yard that already holds horses or owners, stops the startup from offering the import again and
 * makes the window refuse.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/ui/Lists.h"
#include "common/ui/WindowRegistry.h"
#include "db/DatabaseLocation.h"
#include "legacyimport/LegacyFixtures.h"
#include "legacyimport/LegacyImport.h"
#include "legacyimport/ui/ImportKelvo.h"
#include "masterdata/ui/GL.h"
#include "masterdata/ui/Horse.h"
#include "masterdata/ui/HorseOwners.h"
#include "masterdata/ui/Owner.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class ImportKelvoTest : public DbTest {
  protected:
    // Collects the texts of the filFiles list in the order it shows them.
    QStringList listed(ImportKelvo& w) {
        QStringList names;
        auto* files = child<QListWidget>(&w, "filFiles");
        for (int i = 0; i < files->count(); ++i) {
            names << files->item(i)->text();
        }
        return names;
    }
    // Finds the named push button among w's children and clicks it, which runs its slot before
    // returning.
    void click(QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }
};

// A folder with no tables gives a message and the dialog does not finish; the count of finished
// signals stays at 0.
TEST_F(ImportKelvoTest, FolderWithoutTablesKeepsTheWindowOpen) {
    QTemporaryDir empty;
    ImportKelvo w(db);
    EXPECT_EQ(w.windowTitle(), "Select the directory with old Kelvo data files to import");
    w.setFolder(empty.path());
    // The label shows the folder with the platform's native separators.
    EXPECT_EQ(child<QLabel>(&w, "lblPath")->text(), QDir::toNativeSeparators(empty.path()));
    int finished = 0;
    QObject::connect(&w, &QDialog::finished, [&] { ++finished; });
    click(&w, "btnOK");
    EXPECT_EQ(prompts->lastText(), "No Database files in selected directory!");
    EXPECT_EQ(finished, 0);
}

// The fixture folder lists its four tables in name order. Two answers are queued: Yes to the
// question and Ok to the summary, so exactly two prompts are expected.
TEST_F(ImportKelvoTest, OkAsksThenImportsAndTellsWhatNeedsAttention) {
    ImportKelvo w(db);
    w.setFolder(LegacyFixtureDir());
    EXPECT_EQ(listed(w),
              QStringList({"APCHG100.dbf", "APHOR100.dbf", "APOWN100.dbf", "APPCN100.dbf"}));
    prompts->queueAnswer(PromptAnswer::Yes);
    prompts->queueAnswer(PromptAnswer::Ok);
    click(&w, "btnOK");
    ASSERT_EQ(prompts->records().size(), 2u);
    EXPECT_EQ(prompts->records()[0].text,
              "You can import  General Ledger  Horses  Owners  Partnerships .  Do you want to "
              "continue? ");
    EXPECT_EQ(prompts->records()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompts->records()[0].icon, PromptIcon::Information);
    // Unlike the command-line output, the summary shown in the window breaks its lines with CR LF.
    EXPECT_TRUE(prompts->lastText().startsWith(
        "Imported: horses 4, owners 4, partnerships 4, charge items 5.\r\n"))
        << prompts->lastText().toStdString();
    EXPECT_TRUE(prompts->lastText().contains("  00003 Extraordinarily Long Name: 50%"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tHorse"), 4);
    EXPECT_EQ(countRows(db, "tHorseOwner"), 4);
}

// Answering No still closes the dialog as Accepted.
TEST_F(ImportKelvoTest, NoAnswerOrNoHorseFileClosesWithoutImporting) {
    {
        ImportKelvo w(db);
        w.setFolder(LegacyFixtureDir());
        prompts->queueAnswer(PromptAnswer::No);
        click(&w, "btnOK");
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    QTemporaryDir owners;
    CopyLegacyFixtures(owners.path(), {"APOWN100.dbf", "APOWN100.dbt"});
    ImportKelvo w(db);
    w.setFolder(owners.path());
    // The records are cleared so that the empty check below covers only the second window.
    prompts->clear();
    click(&w, "btnOK");
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // With no horse file, OK closes the dialog without any prompt and writes no horses or owners.
    EXPECT_EQ(countRows(db, "tHorse") + countRows(db, "tOwner"), 0);
}

// The horse memo is removed, so the import fails with error 53. The message is shown with a
// Critical icon, nothing is written to horses, owners or the ledger, and the dialog still closes
// as Accepted.
TEST_F(ImportKelvoTest, DamagedFileShowsTheErrorAndImportsNothing) {
    QTemporaryDir folder;
    CopyLegacyFixtures(folder.path());
    QFile::remove(folder.filePath("APHOR100.dbt"));
    ImportKelvo w(db);
    w.setFolder(folder.path());
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&w, "btnOK");
    EXPECT_EQ(prompts->lastText(),
              "Error: 53 occured while importing your data - (The memo file APHOR100.dbt of "
              "APHOR100.dbf is missing. Nothing was imported.)");
    EXPECT_EQ(prompts->last().icon, PromptIcon::Critical);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tHorse") + countRows(db, "tOwner") + countRows(db, "tGL"), 0);
}

TEST_F(ImportKelvoTest, CancelAsksBeforeClosing) {
    ImportKelvo w(db);
    // The dialog is shown so that isVisible tells whether Cancel closed it.
    w.show();
    // No to the quit question keeps the window open; Yes on the second click closes it as
    // Rejected.
    prompts->queueAnswer(PromptAnswer::No);
    click(&w, "btnCancel");
    EXPECT_EQ(prompts->lastText(),
              "You can import the data of an existing DOS version of Kelvo later (the hidden "
              "Import command, Ctrl+Alt+Shift+I) as long as the yard holds no owners or horses.  "
              "Do you want to quit the import now? ");
    EXPECT_EQ(prompts->last().icon, PromptIcon::Information);
    EXPECT_TRUE(w.isVisible());
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&w, "btnCancel");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// A new yard's first start offers the import; the price list's reserved items
// stay in their places after it.
TEST_F(ImportKelvoTest, FirstStartOffersTheImport) {
    // The fixture's connection is closed so that RunStartup opens the yard in data. The store and
    // install folders passed in "none" are subfolders that are never created.
    db.close();
    QTemporaryDir data;
    DatabaseLocationFolders none{data.filePath("nostore/"), data.filePath("noinstall/"),
                                 data.path() + "/"};
    auto registry = std::make_unique<WindowRegistry>();
    RegisterLegacyImportWindows(*registry);
    MainWindow main(db, std::move(registry));
    // The first queued answer accepts the offer. The modal callback then plays the user in
    // ImportKelvo: it sets the folder, queues Yes to the files question, clicks OK and hands back
    // the dialog's result.
    prompts->queueAnswer(PromptAnswer::Yes);  // the offer
    prompts->queueModal([&](QDialog* d) {
        auto* w = qobject_cast<ImportKelvo*>(d);
        EXPECT_TRUE(w);
        w->setFolder(LegacyFixtureDir());
        prompts->queueAnswer(PromptAnswer::Yes);  // the files found
        click(w, "btnOK");
        return w->result();
    });
    ASSERT_TRUE(RunStartup(main, db, data.path(), none));
    // The first prompt of the startup is the offer.
    EXPECT_EQ(prompts->records()[0].text,
              "Horses will be imported.\r\nThis option is not available in the program and can "
              "only be used here.\r\nDo you want to import horses from an existing DOS version of "
              "Kelvo? ");
    // No callback left pending shows that the startup did open the import dialog.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(countRows(db, "tHorse"), 4);
    EXPECT_EQ(countRows(db, "tOwner"), 4);
    // The reserved item 3 keeps its description after the import, and the ledger holds 8 items:
    // the 3 reserved ones and the 5 imported.
    EXPECT_EQ(scalar(db, "SELECT strDescription FROM tGL WHERE GLIR = 3").toString(),
              "Payment - Thank You");
    EXPECT_EQ(countRows(db, "tGL"), 8);

    // The imported records show in the program's own windows.
    Owner owners(db);
    owners.fill();
    EXPECT_EQ(child<SortableList>(&owners, "LVOwner")->count(), 4);
    Horse horses(db);
    horses.fill();
    EXPECT_EQ(child<SortableList>(&horses, "LVHorse")->count(), 4);
    GL items(db);
    items.fill();
    EXPECT_EQ(child<SortableList>(&items, "LVGL")->count(), 8);
    HorseOwners shares(db);
    // The share list needs the horse's id and name set before InitForm. Silver Arrow's two shares
    // are 60 and 40, and their total shows 100.
    shares.g_HorseIR = 1;
    shares.g_HorseName = "Silver Arrow";
    shares.InitForm();
    EXPECT_EQ(child<SortableList>(&shares, "LVHorseOwner")->columnTexts(3),
              (QStringList{"60", "40"}));
    EXPECT_EQ(child<QLineEdit>(&shares, "txtPercentageTotal")->text(), "100");
}

// Once the import is recorded the start does not offer it again (the company
// name is still empty), nor for a yard that holds owners or horses; the
// window refuses such a yard, saying why.
TEST_F(ImportKelvoTest, TheStartOffersTheImportOnlyToANewYard) {
    db.close();
    QTemporaryDir data;
    DatabaseLocationFolders none{data.filePath("nostore/"), data.filePath("noinstall/"),
                                 data.path() + "/"};
    // Each start builds a new main window and registry, clears the prompt records, runs the
    // startup and returns the texts it prompted.
    auto start = [&] {
        auto registry = std::make_unique<WindowRegistry>();
        RegisterLegacyImportWindows(*registry);
        MainWindow main(db, std::move(registry));
        prompts->clear();
        EXPECT_TRUE(RunStartup(main, db, data.path(), none));
        return prompts->texts();
    };
    // These queued entries are used up by the first start only.
    prompts->queueAnswer(PromptAnswer::Yes);
    prompts->queueModal([&](QDialog* d) {
        auto* w = qobject_cast<ImportKelvo*>(d);
        w->setFolder(LegacyFixtureDir());
        prompts->queueAnswer(PromptAnswer::Yes);
        click(w, "btnOK");
        return w->result();
    });
    // Counts the prompts that are the import offer, matched by the start of their text.
    const auto offered = [](const QStringList& texts) {
        return texts.filter(QRegularExpression("^Horses will be imported\\.")).size();
    };
    EXPECT_EQ(offered(start()), 1);
    EXPECT_EQ(countRows(db, "tImportLog", "strKind = 'Legacy'"), 1);
    EXPECT_EQ(scalar(db, "SELECT strName FROM tCompany").toString(), QString());
    // The connection is closed again so that the second start can open the same yard.
    db.close();
    EXPECT_EQ(offered(start()), 0);
    EXPECT_EQ(countRows(db, "tHorse"), 4);

    // Into a yard with horses the window refuses, and imports nothing.
    ImportKelvo w(db);
    w.setFolder(LegacyFixtureDir());
    prompts->clear();
    // The window refuses this yard: the only prompt is YardHoldsDataText, the result is Rejected
    // and the horses stay at 4.
    click(&w, "btnOK");
    EXPECT_EQ(prompts->texts(), QStringList{YardHoldsDataText()});
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(countRows(db, "tHorse"), 4);
}

}  // namespace
}  // namespace kelvo::test
