// A training window saves only when nobody changed (or deleted) its record on
// another computer since the window read it; a refused daily record moves no
// money.
#include <QLineEdit>
#include <QPushButton>

#include "db/RecordStamp.h"
#include "support/RecordWindowTest.h"
#include "tests/training/TrainingFixture.h"
#include "training/ui/DailyTraining.h"
#include "training/ui/FeedLeavings.h"
#include "training/ui/ForecastTraining.h"

namespace kelvo::test {
namespace {

qint64 AHorse(Database& db) {
    return insertRow(db, "tHorse",
                     {{"strName", "STAR"},
                      {"refColourID", insertRow(db, "tColour", {{"strDescription", "Bay"}})},
                      {"refGenderID", insertRow(db, "tGender", {{"strDescription", "Colt"}})},
                      {"bStatus", 1}});
}
ForecastRecord AnActivity(Database& db) {
    ForecastRecord r;
    r.horse = AHorse(db);
    r.activity = insertRow(db, "tTrainingActivities", {{"strDescription", "Gallop"}});
    r.track = insertRow(db, "tTrack", {{"strDescription", "Sand"}, {"strCode", "S"}});
    r.date = "2011/05/15";
    r.description = "Gallop";
    return r;
}

template <class Window>
std::unique_ptr<QDialog> Modify(Database& db, qint64 Window::*key, qint64 value) {
    auto d = std::make_unique<Window>(db);
    d->g_DetailView = 3;
    (*d).*key = value;
    d->InitForm();
    return d;
}

std::vector<RecordWindowCase> Cases() {
    RecordWindowCase daily{
        "TrainingHorseActivitiesDetails",
        "tTrainingHorseActivities",
        "TrainingHorseActivitiesIR",
        [](Database& db) {
            const ForecastRecord a = AnActivity(db);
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
    return {daily, forecast, leavings};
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

// A daily record with its charge: the refusal comes before the charge is
// rewritten, so the charge and every owner's balances stay as they were.
class ChargedDailyRecordTest : public TrainingTest {};

TEST_F(ChargedDailyRecordTest, ARefusedSaveMovesNoMoney) {
    setSystem("dblVAT", 15);
    const qint64 fee = addItem({"Gallop fee", 40});
    const qint64 ann = addOwner({"Adams", "Ann"});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, ann, 100);
    const qint64 gallop = addActivity("Gallop", fee);
    const qint64 sand = addTrack("Sand");
    TrainingCharge c;
    c.description = "Gallop fee";
    c.amount = 40;
    const DailySaveResult saved =
        SaveDailyRecord(db, {0, horse, gallop, sand, "2011/05/15", "Gallop", fee, 0, {}}, c);
    expectBalancesFromRows(ann, 40);

    TrainingHorseActivitiesDetails w(db);
    w.g_DetailView = 3;
    w.g_TrainingHorseActivitiesIR = saved.key;
    w.InitForm();
    {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other,
                "UPDATE tTrainingHorseActivities SET strDescription = 'Swim' WHERE "
                "TrainingHorseActivitiesIR = ?",
                {saved.key});
    }
    child<QLineEdit>(&w, "txtdblAmount")->setText("55");
    child<QPushButton>(&w, "btnAcceptClose")->click();
    EXPECT_EQ(prompts->texts(), QStringList{RecordChangedText()});
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(db, "SELECT dblAmount FROM tGLHorseCharge WHERE GLHorseChargeIR = ?",
                     {saved.chargeKey})
                  .toDouble(),
              40);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    expectBalancesFromRows(ann, 40);
}

}  // namespace
}  // namespace kelvo::test
