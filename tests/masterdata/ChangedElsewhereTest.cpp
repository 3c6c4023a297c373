// A record window saves only when nobody changed (or deleted) its record on
// another computer since the window read it; otherwise it stores nothing and
// says so. A list deletes or opens a record only while it is as the list
// showed it.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "db/RecordStamp.h"
#include "masterdata/Arrivals.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"
#include "masterdata/Owners.h"
#include "masterdata/Partnerships.h"
#include "masterdata/PriceList.h"
#include "masterdata/ui/GL.h"
#include "masterdata/ui/GLDetails.h"
#include "masterdata/ui/Horse.h"
#include "masterdata/ui/HorseArrivals.h"
#include "masterdata/ui/HorseDetails.h"
#include "masterdata/ui/HorseOwners.h"
#include "masterdata/ui/HorseOwnersDetails.h"
#include "masterdata/ui/LookUpDetails.h"
#include "masterdata/ui/Owner.h"
#include "masterdata/ui/OwnerDetails.h"
#include "support/RecordWindowTest.h"

namespace kelvo::test {
namespace {

// One record window: how to store its record, open the window on it, and
// which column the user and the other computer each change.
qint64 Colour(Database& db) {
    // Each call adds a fresh lookup row, and AHorse calls these, so every horse gets its own
    // colour and gender rows.
    return insertRow(db, "tColour", {{"strDescription", "Bay"}});
}
qint64 Gender(Database& db) {
    return insertRow(db, "tGender", {{"strDescription", "Colt"}});
}
// Balances start at zero so that a posting made elsewhere can be checked as an exact sum.
qint64 AnOwner(Database& db, const QString& surname = "Smith") {
    return insertRow(db, "tOwner",
                     {{"strSurname", surname},
                      {"strFName", "Ann"},
                      {"dblCurrent", 0.0},
                      {"dblClosingBalance", 0.0}});
}
// bStatus 1 is the horse as arrived. Tests that delete a horse first set it to 0, because a
// present horse's delete is refused.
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

// Each entry gives, in order: the case name, table, key column, a maker of the record, an opener
// of the window on a key, the field typed into, the text typed, the column it lands in with the
// value expected there, and the column another computer changes with the value it writes.
std::vector<RecordWindowCase> Cases() {
    return {
        {"OwnerDetails", "tOwner", "OwnerIR", [](Database& db) { return AnOwner(db); },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<OwnerDetails>(db);
             // kModify opens the window on the existing record named by g_OwnerIR, and InitForm
             // reads it; the other computer's change is judged against that read.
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
             // Here the user and the other computer change the same column, dblPercentage, to 50
             // and 60.
             auto d = std::make_unique<HorseOwnersDetails>(db);
             d->g_HorseOwnerIR = key;
             // The maker stored only one share, so this query finds that share's horse, which the
             // window needs as well as the share key.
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
             // The lookup windows are given their current text through setName or setDescription
             // instead of InitForm, and the text given matches what the maker stored.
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
             // The track window loads its code through LoadTrackCode before the user edits it.
             d->LoadTrackCode();
             return d;
         },
         "txtstrCode", "S", "strCode", "S", "strDescription", "Sandown"},
    };
}

// A list window of type Window, filled, with the row of key current.
template <class Window>
std::unique_ptr<QWidget> ListOn(Database& db, qint64 key, const char* list) {
    auto w = std::make_unique<Window>(db);
    w->fill();
    child<SortableList>(w.get(), list)->selectKey(key);
    return w;
}

std::vector<RecordListCase> ListCases() {
    RecordListCase arrivals{
        "HorseArrivals",
        "tHorseArrival",
        "HorseArrivalIR",
        [](Database& db) { return LogMovement(db, AHorse(db), "2011/05/01", true); },
        [](Database& db, qint64) -> std::unique_ptr<QWidget> {
            // The movement list belongs to one horse: the newest one, which the maker has just
            // added. The key argument is ignored because the window shows all of that horse's
            // movements.
            auto d = std::make_unique<HorseArrivals>(db);
            d->g_HorseIR = scalar(db, "SELECT MAX(HorseIR) FROM tHorse").toLongLong();
            d->InitForm();
            return d;
        },
        "dteDate",
        "2011/05/02"};
    arrivals.view = nullptr;
    return {
        {"Owner", "tOwner", "OwnerIR", [](Database& db) { return AnOwner(db); },
         [](Database& db, qint64 key) { return ListOn<Owner>(db, key, "LVOwner"); }, "strFName",
         "Bob"},
        {"Horse", "tHorse", "HorseIR",
         [](Database& db) {
             const qint64 key = AHorse(db);
             execSql(db, "UPDATE tHorse SET bStatus = 0 WHERE HorseIR = ?", {key});
             return key;
         },
         [](Database& db, qint64 key) { return ListOn<Horse>(db, key, "LVHorse"); }, "strName",
         "COMET"},
        {"GL", "tGL", "GLIR",
         [](Database& db) {
             // Items 1 to 3 are never deleted.
             const qint64 name = AnAccountName(db);
             // Four items are stored and the last one's key is returned, so the record under test
             // is the fourth and not one of the first three, which are never deleted.
             qint64 key = 0;
             for (int i = 0; i < 4; ++i) {
                 key = insertRow(db, "tGL",
                                 {{"refGLAccountNameID", name},
                                  {"strDescription", QString("Oats %1").arg(i)},
                                  {"dblAmount", 10.0},
                                  {"bOwnerCharge", 0}});
             }
             return key;
         },
         [](Database& db, qint64 key) { return ListOn<GL>(db, key, "LVGL"); }, "dblAmount", 12.5},
        {"HorseOwners", "tHorseOwner", "HorseOwnerIR",
         [](Database& db) {
             return insertRow(db, "tHorseOwner",
                              {{"refHorseID", AHorse(db)},
                               {"refOwnerID", AnOwner(db)},
                               {"dblPercentage", 100.0},
                               {"bCharge", 1}});
         },
         [](Database& db, qint64) -> std::unique_ptr<QWidget> {
             auto d = std::make_unique<HorseOwners>(db);
             // MAX(HorseIR) is the horse the maker has just added, and the window lists that
             // horse's shares.
             d->g_HorseIR = scalar(db, "SELECT MAX(HorseIR) FROM tHorse").toLongLong();
             d->g_HorseName = "STAR";
             d->InitForm();
             return d;
         },
         "dblPercentage", 60.0},
        arrivals,
    };
}

// The base fixture supplies the database, the other computer's connection, the prompts recorder
// and the shared expect helpers used below.
class ChangedElsewhereTest : public RecordWindowTest {};

TEST_F(ChangedElsewhereTest, AnUnchangedRecordSavesAsBefore) {
    // Each helper runs its check over every case in turn.
    expectSavedWhenUnchanged(Cases());
}

TEST_F(ChangedElsewhereTest, ARecordChangedOnAnotherComputerIsNotOverwritten) {
    expectRefusedWhenChanged(Cases());
}

TEST_F(ChangedElsewhereTest, ARecordDeletedOnAnotherComputerIsNotWrittenBack) {
    expectRefusedWhenDeleted(Cases());
}

TEST_F(ChangedElsewhereTest, AListedRecordIsDeletedAsBefore) {
    expectListDeleteWhenUnchanged(ListCases());
}

TEST_F(ChangedElsewhereTest, AListedRecordChangedElsewhereIsNotDeleted) {
    expectListDeleteRefusedWhenChanged(ListCases());
}

TEST_F(ChangedElsewhereTest, AListedRecordDeletedElsewhereSaysSo) {
    expectListDeleteSaysDeleted(ListCases());
}

TEST_F(ChangedElsewhereTest, AListedRecordDeletedElsewhereDoesNotOpen) {
    expectListOpenRefusedWhenDeleted(ListCases());
}

// What refuses a delete is asked again when the delete runs: a horse that
// arrived on another computer after the list was filled (the list still says
// it is away) stays, with the refusal; so does a movement that is no longer
// the horse's last one.
TEST_F(ChangedElsewhereTest, ADeleteRefusalArisingElsewhereStillRefuses) {
    const qint64 horse = AHorse(db);
    execSql(db, "UPDATE tHorse SET bStatus = 0 WHERE HorseIR = ?", {horse});
    // The horse is away, and one departure is the last entry in its log.
    const qint64 departed = LogMovement(db, horse, "2011/05/01", false);
    // Both lists are filled now, before the other computer writes, so they show the horse as away
    // and the departure as its last movement.
    Horse horses(db);
    horses.fill();
    HorseArrivals log(db);
    log.g_HorseIR = horse;
    log.InitForm();
    {
        std::unique_ptr<Database> other = otherComputer();
        // The other connection is closed at the end of this scope, before either delete is tried.
        AddMovement(*other, horse, "2011/05/03", true);
    }
    child<SortableList>(&horses, "LVHorse")->selectKey(horse);
    child<QPushButton>(&horses, "btnDelete")->click();
    // The horse list still showed the horse as away, but the delete checks again, finds the horse
    // present and refuses, so the horse stays.
    EXPECT_EQ(prompts->lastText(), HorseActiveRefusal());
    EXPECT_EQ(countRows(db, "tHorse"), 1);

    prompts->clear();
    // The departure is no longer the horse's last movement, so its delete is refused as changed
    // and both movements remain.
    child<QPushButton>(&log, "btnDelete")->click();
    EXPECT_EQ(prompts->lastText(), RecordChangedText());
    EXPECT_EQ(countRows(db, "tHorseArrival", "HorseArrivalIR = " + QString::number(departed)), 1);
    EXPECT_EQ(countRows(db, "tHorseArrival"), 2);
}

// A new share whose owner, or whose horse, another computer deletes while it
// is saved: the save waits for the delete and stores no share of nobody.
TEST_F(ChangedElsewhereTest, AShareForAnOwnerOrHorseDeletedElsewhereMeanwhileIsNotStored) {
    const qint64 horse = AHorse(db);
    execSql(db, "UPDATE tHorse SET bStatus = 0 WHERE HorseIR = ?", {horse});
    const qint64 gone = AnOwner(db, "Gone");
    const qint64 stays = AnOwner(db, "Stays");
    // save offers a 50 percent share of the horse to the given owner; each use below is expected
    // to throw.
    const auto save = [&](qint64 owner) {
        Share s;
        s.horseIR = horse;
        s.ownerIR = owner;
        s.percentage = 50;
        SaveShare(db, s);
    };
    // The owner's delete elsewhere overlaps the save. The save must wait for it and refuse with
    // this exact text instead of storing a share for a deleted owner.
    whileAnotherComputerWrites([&](Database& other) { DeleteOwner(other, gone); },
                               [&] {
                                   try {
                                       save(gone);
                                       ADD_FAILURE() << "stored";
                                   } catch (const RecordChangedError& e) {
                                       EXPECT_EQ(e.text(),
                                                 "The owner you chose was deleted on another "
                                                 "computer. Nothing has been stored: choose "
                                                 "another.");
                                   }
                               });
    // The same holds for the horse: deleting it elsewhere refuses even a share for an owner who
    // still exists.
    whileAnotherComputerWrites([&](Database& other) { DeleteHorse(other, horse); },
                               [&] { EXPECT_THROW(save(stays), RecordChangedError); });
    // Neither save stored a share.
    EXPECT_EQ(countRows(db, "tHorseOwner"), 0);
}

// A horse's log alternates however two computers add to it: the window's
// add waits for a change to the log (or to the horse) under way elsewhere,
// then refuses when the entry it offers no longer follows the last one, or
// when the horse has gone, and shows the log as it now is.
TEST_F(ChangedElsewhereTest, TheMovementLogAlternatesWhenTwoComputersAddAtOnce) {
    // elsewhere is the write the other computer makes while the button is clicked; log is the
    // horse's movements as they must be afterwards, and horses is how many horse rows remain.
    struct Case {
        const char* name;
        bool arrivedBefore;  // the one entry listed is an arrival
        std::function<void(Database&, qint64 horse)> elsewhere;
        const char* button;
        QString message;
        QStringList log;  // "Arrive" / "Depart" as stored afterwards
        int horses;
    };
    // In the first case the log ends with a departure and the window offers an arrival, but an
    // arrival is logged elsewhere first, leaving Depart, Arrive. In the second, the only arrival
    // is deleted elsewhere, so the offered departure follows nothing and the log is empty. In the
    // third, the horse itself is deleted, so the prompt is RecordDeletedText and no horse is left.
    const std::vector<Case> cases = {
        {"arrival logged elsewhere",
         false,
         [](Database& other, qint64 horse) { AddMovement(other, horse, "2011/05/03", true); },
         "btnAddArrival",
         RecordChangedText(),
         {"Depart", "Arrive"},
         1},
        {"arrival deleted elsewhere",
         true,
         [](Database& other, qint64 horse) {
             DeleteMovement(other, ListMovements(other, horse).back().horseArrivalIR);
         },
         "btnAddDeparture",
         RecordChangedText(),
         {},
         1},
        {"horse deleted elsewhere",
         false,
         [](Database& other, qint64 horse) { DeleteHorse(other, horse); },
         "btnAddArrival",
         RecordDeletedText(),
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        // Each case starts from empty tables, so the counts and the newest rows belong to this
        // case only.
        execSql(db, "DELETE FROM tHorseArrival");
        execSql(db, "DELETE FROM tHorse");
        const qint64 horse = AHorse(db);
        // bStatus follows the one entry: 1 after an arrival and 0 after a departure.
        execSql(db, "UPDATE tHorse SET bStatus = ? WHERE HorseIR = ?",
                {c.arrivedBefore ? 1 : 0, horse});
        LogMovement(db, horse, "2011/05/01", c.arrivedBefore);
        HorseArrivals log(db);
        log.g_HorseIR = horse;
        log.InitForm();
        // This date is later than any entry either computer writes in these cases.
        child<DateField>(&log, "txtdteDate")->setText("2011/05/04");
        whileAnotherComputerWrites([&](Database& other) { c.elsewhere(other, horse); },
                                   [&] { child<QPushButton>(&log, c.button)->click(); });
        // Exactly one prompt appears, and it carries the case's text.
        EXPECT_EQ(prompts->texts(), QStringList{c.message});
        QStringList stored;
        for (const Movement& m : ListMovements(db, horse)) {
            stored << (m.arrival ? "Arrive" : "Depart");
        }
        EXPECT_EQ(stored, c.log);
        EXPECT_EQ(countRows(db, "tHorseArrival"), int(c.log.size()));
        EXPECT_EQ(countRows(db, "tHorse"), c.horses);
        // After the refusal the list shows the log as it is now stored.
        EXPECT_EQ(child<SortableList>(&log, "LVArrival")->count(), int(c.log.size()));
    }
}

// The ledger moves an owner's balances all the time; the owner window, which
// leaves the balances of an existing owner alone, saves over a posting made
// elsewhere meanwhile and keeps the posted balances.
TEST_F(ChangedElsewhereTest, AnOwnerSavesOverAPostingElsewhere) {
    const qint64 key = AnOwner(db);
    OwnerDetails d(db);
    d.g_DetailView = OwnerDetails::kModify;
    d.g_OwnerIR = key;
    // The window reads the owner, with zero balances, before the other computer posts 25 to both
    // balances.
    d.InitForm();
    {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other,
                "UPDATE tOwner SET dblCurrent = dblCurrent + 25, dblClosingBalance = "
                "dblClosingBalance + 25 WHERE OwnerIR = ?",
                {key});
    }
    // Only the cell number is edited and saved, and no prompt appears even though the record
    // changed elsewhere.
    child<QLineEdit>(&d, "txtstrCell")->setText("082 1");
    child<QPushButton>(&d, "btnAccept")->click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->lastText().toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(db, "SELECT strCell FROM tOwner").toString(), "082 1");
    // Both balances keep the posted 25, because the window writes no balances back for an existing
    // owner.
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblCurrent FROM tOwner").toDouble(), 25);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblClosingBalance FROM tOwner").toDouble(), 25);
}

}  // namespace
}  // namespace kelvo::test
