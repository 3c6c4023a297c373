// A training window saves only when nobody changed (or deleted) its record on
// another computer since the window read it; a refused daily record moves no
// money. A training list deletes or opens a record only while it is as the
// list showed it, and a daily record's charge is reversed once however many
// computers delete it.
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <thread>

#include "common/ui/Lists.h"
#include "db/RecordStamp.h"
#include "support/RecordWindowTest.h"
#include "support/TestServer.h"
#include "tests/training/TrainingFixture.h"
#include "training/ui/DailyTraining.h"
#include "training/ui/FeedLeavings.h"
#include "training/ui/ForecastTraining.h"
#include "training/ui/TrainingActivities.h"

namespace kelvo::test {
namespace {

// The colour and gender rows are inserted first so the horse can refer to their keys. Each call
// adds a new horse, colour and gender.
qint64 AHorse(Database& db) {
    return insertRow(db, "tHorse",
                     {{"strName", "STAR"},
                      {"refColourID", insertRow(db, "tColour", {{"strDescription", "Bay"}})},
                      {"refGenderID", insertRow(db, "tGender", {{"strDescription", "Colt"}})},
                      {"bStatus", 1}});
}
// The date matches the fixture's fixed today and the date the day lists are filled for.
ForecastRecord AnActivity(Database& db) {
    ForecastRecord r;
    r.horse = AHorse(db);
    r.activity = insertRow(db, "tTrainingActivities", {{"strDescription", "Gallop"}});
    r.track = insertRow(db, "tTrack", {{"strDescription", "Sand"}, {"strCode", "S"}});
    r.date = "2011/05/15";
    r.description = "Gallop";
    return r;
}

// The key is set through a member pointer, so one template serves windows whose key members have
// different names. g_DetailView and the key are set before InitForm.
template <class Window>
std::unique_ptr<QDialog> Modify(Database& db, qint64 Window::*key, qint64 value) {
    auto d = std::make_unique<Window>(db);
    d->g_DetailView = 3;
    (*d).*key = value;
    d->InitForm();
    return d;
}

// In the daily and leavings cases the other computer changes a different column from the user's,
// so the unchanged-column check in expectRefusedWhenChanged applies. In the forecast and activity
// cases both sides edit strDescription.
std::vector<RecordWindowCase> Cases() {
    RecordWindowCase daily{
        "TrainingHorseActivitiesDetails",
        "tTrainingHorseActivities",
        "TrainingHorseActivitiesIR",
        [](Database& db) {
            const ForecastRecord a = AnActivity(db);
            // The record is saved with an empty charge and only its key is kept.
            return SaveDailyRecord(
                       db, {0, a.horse, a.activity, a.track, a.date, a.description, 0, 0, {}}, {})
                .key;
        },
        [](Database& db, qint64 key) {
            return Modify(db, &TrainingHorseActivitiesDetails::g_TrainingHorseActivitiesIR, key);
        },
        "txtstrDescription",
        "Fast work",
        "strDescription",
        "Fast work",
        "dteDate",
        "2011/05/16"};
    // These detail windows save through btnAcceptClose instead of the default btnAccept.
    daily.accept = "btnAcceptClose";
    RecordWindowCase forecast{
        "TrainingHorseForecastDetails",
        "tTrainingHorseForecast",
        "TrainingHorseForecastIR",
        [](Database& db) { return SaveForecastRecord(db, AnActivity(db)); },
        [](Database& db, qint64 key) {
            return Modify(db, &TrainingHorseForecastDetails::g_TrainingHorseForecastIR, key);
        },
        "txtstrDescription",
        "Canter",
        "strDescription",
        "Canter",
        "strDescription",
        "Swim"};
    forecast.accept = "btnAcceptClose";
    // The user changes the quantity from 2 to 3 while the other computer changes the description.
    RecordWindowCase leavings{
        "TrainingHorseLeavingsDetails",
        "tTrainingHorseLeavings",
        "TrainingHorseLeavingsIR",
        [](Database& db) {
            LeavingsEntry e;
            e.horse = AHorse(db);
            e.date = "2011/05/15";
            e.quantity = "2";
            e.description = "Oats";
            return SaveLeavingsEntry(db, e);
        },
        [](Database& db, qint64 key) {
            return Modify(db, &TrainingHorseLeavingsDetails::g_TrainingHorseLeavingsIR, key);
        },
        "txtstrQty",
        "3",
        "strQty",
        "3",
        "strDescription",
        "Hay"};
    leavings.accept = "btnAcceptClose";
    // The activity window keeps the default btnAccept.
    RecordWindowCase activity{"TrainingActivitiesDetails",
                              "tTrainingActivities",
                              "TrainingActivitiesIR",
                              [](Database& db) {
                                  return SaveTrainingActivity(db, {0, "Gallop", 0});
                              },
                              [](Database& db, qint64 key) {
                                  return Modify(
                                      db, &TrainingActivitiesDetails::g_TrainingActivitiesIR, key);
                              },
                              "txtstrDescription",
                              "Canter",
                              "strDescription",
                              "Canter",
                              "strDescription",
                              "Swim"};
    return {daily, forecast, leavings, activity};
}

// A day's list (the records are of 2011/05/15), filled.
template <class Window>
std::unique_ptr<QWidget> DayList(Database& db) {
    auto w = std::make_unique<Window>(db);
    // The date goes in before fill, so the list shows the rows of 2011/05/15.
    child<QLineEdit>(w.get(), "txtdteDate")->setText("2011/05/15");
    w->fill();
    return w;
}

// None of the open callbacks uses the key. Every case keeps the default btnDelete and btnModify
// buttons, so each one is also checked for a refused open.
std::vector<RecordListCase> ListCases() {
    return {
        {"TrainingActivities", "tTrainingActivities", "TrainingActivitiesIR",
         [](Database& db) {
             return SaveTrainingActivity(db, {0, "Gallop", 0});
         },
         [](Database& db, qint64) -> std::unique_ptr<QWidget> {
             // The activity catalogue is filled without a date field.
             auto w = std::make_unique<TrainingActivities>(db);
             w->fill();
             return w;
         },
         "strDescription", "Swim"},
        {"TrainingHorseActivities", "tTrainingHorseActivities", "TrainingHorseActivitiesIR",
         [](Database& db) {
             const ForecastRecord a = AnActivity(db);
             return SaveDailyRecord(
                        db, {0, a.horse, a.activity, a.track, a.date, a.description, 0, 0, {}}, {})
                 .key;
         },
         [](Database& db, qint64) { return DayList<TrainingHorseActivities>(db); },
         "strDescription", "Fast work"},
        {"TrainingHorseForecast", "tTrainingHorseForecast", "TrainingHorseForecastIR",
         [](Database& db) { return SaveForecastRecord(db, AnActivity(db)); },
         [](Database& db, qint64) { return DayList<TrainingHorseForecast>(db); }, "strDescription",
         "Canter"},
        {"TrainingHorseLeavings", "tTrainingHorseLeavings", "TrainingHorseLeavingsIR",
         [](Database& db) {
             LeavingsEntry e;
             e.horse = AHorse(db);
             e.date = "2011/05/15";
             e.quantity = "2";
             e.description = "Oats";
             return SaveLeavingsEntry(db, e);
         },
         [](Database& db, qint64) { return DayList<TrainingHorseLeavings>(db); }, "strQty", "3"},
    };
}

class TrainingChangedElsewhereTest : public RecordWindowTest {};

TEST_F(TrainingChangedElsewhereTest, AnUnchangedRecordSavesAsBefore) {
    expectSavedWhenUnchanged(Cases());
}

TEST_F(TrainingChangedElsewhereTest, ARecordChangedOnAnotherComputerIsNotOverwritten) {
    expectRefusedWhenChanged(Cases());
}

TEST_F(TrainingChangedElsewhereTest, ARecordDeletedOnAnotherComputerIsNotWrittenBack) {
    expectRefusedWhenDeleted(Cases());
}

TEST_F(TrainingChangedElsewhereTest, AListedRecordIsDeletedAsBefore) {
    expectListDeleteWhenUnchanged(ListCases());
}

TEST_F(TrainingChangedElsewhereTest, AListedRecordChangedElsewhereIsNotDeleted) {
    expectListDeleteRefusedWhenChanged(ListCases());
}

TEST_F(TrainingChangedElsewhereTest, AListedRecordDeletedElsewhereSaysSo) {
    expectListDeleteSaysDeleted(ListCases());
}

TEST_F(TrainingChangedElsewhereTest, AListedRecordDeletedElsewhereDoesNotOpen) {
    expectListOpenRefusedWhenDeleted(ListCases());
}

// An activity another computer is recording for a horse while the catalogue
// deletes it: the delete waits for that record, then keeps the activity and
// says it is in use.
TEST_F(TrainingChangedElsewhereTest, AnActivityTakenIntoUseElsewhereMeanwhileIsKept) {
    // The activity starts with no daily record that uses it.
    ForecastRecord a = AnActivity(db);
    TrainingActivities list(db);
    list.fill();
    child<SortableList>(&list, "LVTrainingActivities")->selectKey(a.activity);
    // Answers Yes to the delete confirmation.
    prompts->queueAnswer(PromptAnswer::Yes);
    // The other computer saves a daily record that uses the activity inside a transaction it keeps
    // open, and the delete click runs meanwhile.
    whileAnotherComputerWrites(
        [&](Database& other) {
            SaveDailyRecord(other,
                            {0, a.horse, a.activity, a.track, a.date, a.description, 0, 0, {}},
                            std::nullopt);
        },
        [&] { child<QPushButton>(&list, "btnDelete")->click(); });
    EXPECT_EQ(prompts->lastText(), TrainingActivityInUseMessage());
    EXPECT_EQ(countRows(db, "tTrainingActivities"), 1);
    // The record the other computer saved still points at the kept activity.
    EXPECT_EQ(countRows(db, "tTrainingHorseActivities",
                        "refTrainingActivitiesID = " + QString::number(a.activity)),
              1);
}

// A daily record with its charge: the refusal comes before the charge is
// rewritten, so the charge and every owner's balances stay as they were.
class ChargedDailyRecordTest : public TrainingTest {
  protected:
    // One horse of one owner, and the gallop that charges its fee.
    void addChargedGallop() {
        fee = addItem({"Gallop fee", 40});
        ann = addOwner({"Adams", "Ann"});
        horse = addHorse("ALPHA");
        addPartner(horse, ann, 100);
        gallop = addActivity("Gallop", fee);
        sand = addTrack("Sand");
    }
    // A daily gallop of the horse, its fee charged at amount.
    DailySaveResult saveGallop(const QString& description, double amount) {
        TrainingCharge c;
        c.description = "Gallop fee";
        c.amount = amount;
        // The fee item and the charge go in together, so the save writes both the record and its
        // charge.
        return SaveDailyRecord(db, {0, horse, gallop, sand, "2011/05/15", description, fee, 0, {}},
                               c);
    }

    qint64 fee = 0, ann = 0, horse = 0, gallop = 0, sand = 0;
};

TEST_F(ChargedDailyRecordTest, ARefusedSaveMovesNoMoney) {
    setSystem("dblVAT", 15);
    addChargedGallop();
    const DailySaveResult saved = saveGallop("Gallop", 40);
    // One charge of 40 gives Ann a balance of 40.
    expectBalancesFromRows(ann, 40);

    TrainingHorseActivitiesDetails w(db);
    w.g_DetailView = 3;
    w.g_TrainingHorseActivitiesIR = saved.key;
    w.InitForm();
    {
        // The description is changed elsewhere, while the user changes only the amount.
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other,
                "UPDATE tTrainingHorseActivities SET strDescription = 'Swim' WHERE "
                "TrainingHorseActivitiesIR = ?",
                {saved.key});
    }
    // The amount is set to 55; after the refusal the stored charge must still read 40.
    child<QLineEdit>(&w, "txtdblAmount")->setText("55");
    child<QPushButton>(&w, "btnAcceptClose")->click();
    EXPECT_EQ(prompts->texts(), QStringList{RecordChangedText()});
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(db, "SELECT dblAmount FROM tGLHorseCharge WHERE GLHorseChargeIR = ?",
                     {saved.chargeKey})
                  .toDouble(),
              40);
    // No second charge row was written.
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    expectBalancesFromRows(ann, 40);
}

// A daily record deleted from its list: refused, moving no money, when
// another computer changed it since it was listed; when another computer
// deleted it (reversing its charge), the list's delete says so and reverses
// nothing a second time.
TEST_F(ChargedDailyRecordTest, ADeleteFromTheListReversesTheChargeOnce) {
    setSystem("dblVAT", 15);
    addChargedGallop();
    const DailySaveResult first = saveGallop("Gallop", 40);
    // Two records at 40 each bring the balance to 80.
    const DailySaveResult second = saveGallop("Canter", 40);
    expectBalancesFromRows(ann, 80);

    // Two lists, filled before the other computer acts.
    TrainingHorseActivities list(db);
    // Both lists are filled before the other computer acts. stale is kept to delete the record
    // that is later deleted elsewhere.
    TrainingHorseActivities stale(db);
    for (TrainingHorseActivities* l : {&list, &stale}) {
        child<QLineEdit>(l, "txtdteDate")->setText("2011/05/15");
        l->fill();
    }
    {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other,
                "UPDATE tTrainingHorseActivities SET strDescription = 'Swim' WHERE "
                "TrainingHorseActivitiesIR = ?",
                {first.key});
        // Deleting the second record reverses its 40, leaving 40.
        EXPECT_TRUE(DeleteDailyRecord(*other, second.key));
    }
    expectBalancesFromRows(ann, 40);

    SortableList* rows = child<SortableList>(&list, "LVHorse");
    rows->selectKey(first.key);
    // The first record was changed elsewhere, so this delete is refused and its charge stays.
    child<QPushButton>(&list, "btnDelete")->click();
    EXPECT_EQ(prompts->lastText(), RecordChangedText());
    EXPECT_EQ(countRows(db, "tTrainingHorseActivities"), 1);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    expectBalancesFromRows(ann, 40);
    // The list was filled again: the changed record is listed as it is now.
    ASSERT_EQ(rows->count(), 1);
    // Column 2 of the refilled list shows the description the other computer wrote.
    EXPECT_EQ(rows->columnTexts(2), QStringList{"Swim"});

    prompts->clear();
    child<SortableList>(&stale, "LVHorse")->selectKey(second.key);
    // stale still lists the record deleted elsewhere, so the delete reports it gone and the charge
    // count and balance stay unchanged.
    child<QPushButton>(&stale, "btnDelete")->click();
    EXPECT_EQ(prompts->lastText(), RecordDeletedText());
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    expectBalancesFromRows(ann, 40);
}

// Two computers deleting the same charged records at the same moment: each
// record is deleted, and its charge reversed, by one of them only (the other
// finds nothing to delete), and the balances still equal the rows.
TEST_F(ChargedDailyRecordTest, TwoComputersDeletingOneRecordReverseItsChargeOnce) {
    // The run is skipped on a data file.
    if (!OnServer()) {
        GTEST_SKIP() << "two computers share a database server only";
    }
    addChargedGallop();
    constexpr int kRecords = 40;
    std::vector<qint64> keys;
    // Saves 41 records at 10 each, 410 in all; the last one is left out of the keys to delete.
    for (int i = 0; i < kRecords + 1; ++i) {
        keys.push_back(saveGallop("Gallop", 10).key);
    }
    const qint64 kept = keys.back();
    keys.pop_back();
    expectBalancesFromRows(ann, 10.0 * (kRecords + 1));
    const QString dir = dataDir();
    std::atomic<int> deleted{0};
    // Each thread copies dir and keys and opens its own Database inside that thread.
    auto computer = [&dir, &keys, &deleted] {
        return std::thread([dir, keys, &deleted] {
            Database other;
            QString error;
            if (!other.open(dir, &error)) {
                ADD_FAILURE() << error.toStdString();
                return;
            }
            for (qint64 key : keys) {
                if (DeleteDailyRecord(other, key)) {
                    // The counter is atomic because both threads increment it.
                    ++deleted;
                }
            }
            other.close();
        });
    };
    std::thread a = computer();
    std::thread b = computer();
    a.join();
    b.join();
    // A total of exactly 40 means each key was deleted by one thread only.
    EXPECT_EQ(deleted.load(), kRecords);
    EXPECT_EQ(countRows(db, "tTrainingHorseActivities"), 1);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_EQ(
        scalar(db, "SELECT TrainingHorseActivitiesIR FROM tTrainingHorseActivities").toLongLong(),
        kept);
    // Only the kept record's charge of 10 remains.
    expectBalancesFromRows(ann, 10);
}

}  // namespace
}  // namespace kelvo::test
