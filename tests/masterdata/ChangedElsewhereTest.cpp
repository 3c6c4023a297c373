// A record window saves only when nobody changed (or deleted) its record on
// another computer since the window read it; otherwise it stores nothing and
// says so.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "db/RecordStamp.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"
#include "masterdata/Owners.h"
#include "masterdata/Partnerships.h"
#include "masterdata/PriceList.h"
#include "masterdata/ui/GLDetails.h"
#include "masterdata/ui/HorseDetails.h"
#include "masterdata/ui/HorseOwnersDetails.h"
#include "masterdata/ui/LookUpDetails.h"
#include "masterdata/ui/OwnerDetails.h"
#include "support/RecordWindowTest.h"

namespace kelvo::test {
namespace {

// One record window: how to store its record, open the window on it, and
// which column the user and the other computer each change.
qint64 Colour(Database& db) {
    return insertRow(db, "tColour", {{"strDescription", "Bay"}});
}
qint64 Gender(Database& db) {
    return insertRow(db, "tGender", {{"strDescription", "Colt"}});
}
qint64 AnOwner(Database& db, const QString& surname = "Smith") {
    return insertRow(db, "tOwner",
                     {{"strSurname", surname},
                      {"strFName", "Ann"},
                      {"dblCurrent", 0.0},
                      {"dblClosingBalance", 0.0}});
}
qint64 AHorse(Database& db) {
    return insertRow(db, "tHorse",
                     {{"strName", "STAR"},
                      {"refColourID", Colour(db)},
                      {"refGenderID", Gender(db)},
                      {"bStatus", 1}});
}
qint64 AnAccountName(Database& db) {
    return insertRow(db, "tGLAccountName", {{"strDescription", "Feed"}});
}

std::vector<RecordWindowCase> Cases() {
    return {
        {"OwnerDetails", "tOwner", "OwnerIR", [](Database& db) { return AnOwner(db); },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<OwnerDetails>(db);
             d->g_DetailView = OwnerDetails::kModify;
             d->g_OwnerIR = key;
             d->InitForm();
             return d;
         },
         "txtstrSurname", "Jones", "strSurname", "Jones", "strFName", "Bob"},
        {"HorseDetails", "tHorse", "HorseIR", AHorse,
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<HorseDetails>(db);
             d->g_DetailView = HorseDetails::kModify;
             d->g_HorseIR = key;
             d->InitForm();
             return d;
         },
         "txtstrSire", "Sire One", "strSire", "Sire One", "strName", "COMET"},
        {"HorseOwnersDetails", "tHorseOwner", "HorseOwnerIR",
         [](Database& db) {
             return insertRow(db, "tHorseOwner",
                              {{"refHorseID", AHorse(db)},
                               {"refOwnerID", AnOwner(db)},
                               {"dblPercentage", 100.0},
                               {"bCharge", 1}});
         },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<HorseOwnersDetails>(db);
             d->g_HorseOwnerIR = key;
             d->g_HorseIR = scalar(db, "SELECT refHorseID FROM tHorseOwner").toLongLong();
             d->InitForm();
             return d;
         },
         "txtdblPercentage", "50", "dblPercentage", "50", "dblPercentage", 60.0},
        {"GLDetails", "tGL", "GLIR",
         [](Database& db) {
             return insertRow(db, "tGL",
                              {{"refGLAccountNameID", AnAccountName(db)},
                               {"strDescription", "Oats"},
                               {"dblAmount", 10.0},
                               {"bOwnerCharge", 0}});
         },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<GLDetails>(db);
             d->g_GLIR = key;
             d->InitForm();
             return d;
         },
         "txtstrDescription", "Rolled Oats", "strDescription", "Rolled Oats", "dblAmount", 12.5},
        {"AccountNameDetails", "tGLAccountName", "GLAccountNameIR", AnAccountName,
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<AccountNameDetails>(db);
             d->g_AccountNameIR = key;
             d->setName("Feed");
             return d;
         },
         "txtstrDescription", "Fodder", "strDescription", "Fodder", "strDescription", "Hay"},
        {"ColourDetails", "tColour", "ColourIR", Colour,
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<ColourDetails>(db);
             d->g_ColourIR = key;
             d->setDescription("Bay");
             return d;
         },
         "txtstrDescription", "Dark Bay", "strDescription", "Dark Bay", "strDescription", "Grey"},
        {"GenderDetails", "tGender", "GenderIR", Gender,
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<GenderDetails>(db);
             d->g_GenderIR = key;
             d->setDescription("Colt");
             return d;
         },
         "txtstrDescription", "Ridgling", "strDescription", "Ridgling", "strDescription",
         "Weanling"},
        {"TrackDetails", "tTrack", "TrackIR",
         [](Database& db) {
             return insertRow(db, "tTrack", {{"strDescription", "Ascot"}, {"strCode", "A"}});
         },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<TrackDetails>(db);
             d->g_TrackIR = key;
             d->LoadTrackCode();
             return d;
         },
         "txtstrCode", "S", "strCode", "S", "strDescription", "Sandown"},
    };
}

class ChangedElsewhereTest : public RecordWindowTest {};

TEST_F(ChangedElsewhereTest, AnUnchangedRecordSavesAsBefore) {
    expectSavedWhenUnchanged(Cases());
}

TEST_F(ChangedElsewhereTest, ARecordChangedOnAnotherComputerIsNotOverwritten) {
    expectRefusedWhenChanged(Cases());
}

TEST_F(ChangedElsewhereTest, ARecordDeletedOnAnotherComputerIsNotWrittenBack) {
    expectRefusedWhenDeleted(Cases());
}

// The ledger moves an owner's balances all the time; the owner window, which
// leaves the balances of an existing owner alone, saves over a posting made
// elsewhere meanwhile and keeps the posted balances.
TEST_F(ChangedElsewhereTest, AnOwnerSavesOverAPostingElsewhere) {
    const qint64 key = AnOwner(db);
    OwnerDetails d(db);
    d.g_DetailView = OwnerDetails::kModify;
    d.g_OwnerIR = key;
    d.InitForm();
    {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other,
                "UPDATE tOwner SET dblCurrent = dblCurrent + 25, dblClosingBalance = "
                "dblClosingBalance + 25 WHERE OwnerIR = ?",
                {key});
    }
    child<QLineEdit>(&d, "txtstrCell")->setText("082 1");
    child<QPushButton>(&d, "btnAccept")->click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->lastText().toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(db, "SELECT strCell FROM tOwner").toString(), "082 1");
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblCurrent FROM tOwner").toDouble(), 25);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblClosingBalance FROM tOwner").toDouble(), 25);
}

}  // namespace
}  // namespace kelvo::test
