// A health window saves only when nobody changed (or deleted) its record on
// another computer since the window read it; otherwise it stores nothing and
// says so. A health list deletes or opens a record only while it is as the
// list showed it; a treatment record's charge is reversed once.
#include <QPushButton>

#include "common/ui/Lists.h"
#include "db/RecordStamp.h"
#include "health/Health.h"
#include "health/ui/Health.h"
#include "health/ui/HealthHorseBloodRecords.h"
#include "health/ui/HealthHorseIrregular.h"
#include "health/ui/HealthHorseRegular.h"
#include "masterdata/Horses.h"
#include "support/RecordWindowTest.h"

namespace kelvo::test {
namespace {

qint64 AHorse(Database& db) {
    return insertRow(db, "tHorse",
                     {{"strName", "STAR"},
                      {"refColourID", insertRow(db, "tColour", {{"strDescription", "Bay"}})},
                      {"refGenderID", insertRow(db, "tGender", {{"strDescription", "Colt"}})},
                      {"bStatus", 1}});
}

template <class Window>
std::unique_ptr<QDialog> Modify(Database& db, qint64 Window::*key, qint64 value) {
    auto d = std::make_unique<Window>(db);
    d->g_DetailView = Window::kModify;
    (*d).*key = value;
    d->g_HorseIR = scalar(db, "SELECT HorseIR FROM tHorse").toLongLong();
    d->g_HorseName = "STAR";
    d->InitForm();
    return d;
}

qint64 ATreatment(Database& db) {
    return SaveTreatment(db, HealthKind::Farrier, {0, "Shoeing", 42, 0});
}

qint64 AFarrierRecord(Database& db) {
    HealthRecord r;
    r.horseId = AHorse(db);
    r.treatmentId = ATreatment(db);
    r.date = "2011/05/15";
    r.notes = "Front shoes";
    return SaveHealthRecord(db, HealthKind::Farrier, r, std::nullopt);
}

qint64 AnIrregularVisit(Database& db) {
    IrregularVisit v;
    v.horseId = AHorse(db);
    v.date = "2011/05/15";
    v.vet = "Dr Vos";
    v.diagnosis = "Colic";
    return SaveIrregularVisit(db, v);
}

qint64 ABloodTest(Database& db) {
    BloodTest t;
    t.horseId = AHorse(db);
    t.date = "2011/05/15";
    t.vet = "Dr Vos";
    return SaveBloodTest(db, t);
}

// A horse's list window, filled for the horse of the stored record.
template <class Window>
std::unique_ptr<QWidget> HorseList(Database& db) {
    auto w = std::make_unique<Window>(db);
    w->showHorse(scalar(db, "SELECT MAX(HorseIR) FROM tHorse").toLongLong(), "STAR");
    return w;
}

std::vector<RecordWindowCase> Cases() {
    return {
        {"HealthDetails", "tHealthFarrier", "HealthFarrierIR", ATreatment,
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<HealthDetails>(db, HealthKind::Farrier);
             d->g_DetailView = HealthDetails::kModify;
             d->g_IR = key;
             d->InitForm();
             return d;
         },
         "txtstrDescription", "Trimming", "strDescription", "Trimming", "lngDaysFrequency", 56},
        {"HealthHorseRegularDetails", "tHorseHealthFarrier", "HealthIR",
         [](Database& db) {
             HealthRecord r;
             r.horseId = AHorse(db);
             r.treatmentId = SaveTreatment(db, HealthKind::Farrier, {0, "Shoeing", 42, 0});
             r.date = "2011/05/15";
             r.notes = "Front shoes";
             return SaveHealthRecord(db, HealthKind::Farrier, r, std::nullopt);
         },
         [](Database& db, qint64 key) { return Modify(db, &HealthHorseRegularDetails::g_IR, key); },
         "txtdteDate", "2011/05/20", "dteDate", "2011/05/20", "memNotes", "All four"},
        {"HealthHorseIrregularDetails", "tHorseHealthIrregular", "HorseHealthIrregularIR",
         [](Database& db) {
             IrregularVisit v;
             v.horseId = AHorse(db);
             v.date = "2011/05/15";
             v.vet = "Dr Vos";
             v.diagnosis = "Colic";
             return SaveIrregularVisit(db, v);
         },
         [](Database& db, qint64 key) {
             return Modify(db, &HealthHorseIrregularDetails::g_IR, key);
         },
         "txtstrDiagnosis", "Lame", "strDiagnosis", "Lame", "strVet", "Dr Smit"},
        {"HealthHorseBloodRecordsDetails", "tBlood", "BloodIR",
         [](Database& db) {
             BloodTest t;
             t.horseId = AHorse(db);
             t.date = "2011/05/15";
             t.vet = "Dr Vos";
             return SaveBloodTest(db, t);
         },
         [](Database& db, qint64 key) {
             return Modify(db, &HealthHorseBloodRecordsDetails::g_BloodIR, key);
         },
         "txtstrVet", "Dr Smit", "strVet", "Dr Smit", "dblPCV", 41.5},
    };
}

class HealthChangedElsewhereTest : public RecordWindowTest {};

TEST_F(HealthChangedElsewhereTest, AnUnchangedRecordSavesAsBefore) {
    expectSavedWhenUnchanged(Cases());
}

TEST_F(HealthChangedElsewhereTest, ARecordChangedOnAnotherComputerIsNotOverwritten) {
    expectRefusedWhenChanged(Cases());
}

TEST_F(HealthChangedElsewhereTest, ARecordDeletedOnAnotherComputerIsNotWrittenBack) {
    expectRefusedWhenDeleted(Cases());
}

std::vector<RecordListCase> ListCases() {
    return {
        {"Health", "tHealthFarrier", "HealthFarrierIR", ATreatment,
         [](Database& db, qint64) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<Health>(db, HealthKind::Farrier);
             w->fill();
             return w;
         },
         "strDescription", "Trimming"},
        {"HealthHorseFarrier", "tHorseHealthFarrier", "HealthIR", AFarrierRecord,
         [](Database& db, qint64) { return HorseList<HealthHorseFarrier>(db); }, "dteDate",
         "2011/05/20"},
        {"HealthHorseIrregular", "tHorseHealthIrregular", "HorseHealthIrregularIR",
         AnIrregularVisit, [](Database& db, qint64) { return HorseList<HealthHorseIrregular>(db); },
         "strDiagnosis", "Lame"},
        {"HealthHorseBloodRecords", "tBlood", "BloodIR", ABloodTest,
         [](Database& db, qint64) { return HorseList<HealthHorseBloodRecords>(db); }, "strVet",
         "Dr Smit"},
    };
}

TEST_F(HealthChangedElsewhereTest, AListedRecordIsDeletedAsBefore) {
    expectListDeleteWhenUnchanged(ListCases());
}

TEST_F(HealthChangedElsewhereTest, AListedRecordChangedElsewhereIsNotDeleted) {
    expectListDeleteRefusedWhenChanged(ListCases());
}

TEST_F(HealthChangedElsewhereTest, AListedRecordDeletedElsewhereSaysSo) {
    expectListDeleteSaysDeleted(ListCases());
}

TEST_F(HealthChangedElsewhereTest, AListedRecordDeletedElsewhereDoesNotOpen) {
    expectListOpenRefusedWhenDeleted(ListCases());
}

// A treatment another computer is giving a horse while the schedule deletes
// it: the delete waits for that record, then keeps the treatment and says it
// is in use.
TEST_F(HealthChangedElsewhereTest, ATreatmentTakenIntoUseElsewhereMeanwhileIsKept) {
    const qint64 horse = AHorse(db);
    const qint64 shoeing = ATreatment(db);
    Health list(db, HealthKind::Farrier);
    list.fill();
    prompts->queueAnswer(PromptAnswer::Yes);
    whileAnotherComputerWrites(
        [&](Database& other) {
            HealthRecord r;
            r.horseId = horse;
            r.treatmentId = shoeing;
            r.date = "2011/05/15";
            SaveHealthRecord(other, HealthKind::Farrier, r, std::nullopt);
        },
        [&] { child<QPushButton>(&list, "btnDelete")->click(); });
    EXPECT_EQ(prompts->lastText(), TreatmentInUseMessage());
    EXPECT_EQ(countRows(db, "tHealthFarrier"), 1);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier", "refListID = " + QString::number(shoeing)), 1);
    EXPECT_EQ(list.list()->count(), 1);
}

// A visit, blood test or treatment record entered for a horse that another
// computer deletes meanwhile: the save waits for the delete and stores
// nothing.
TEST_F(HealthChangedElsewhereTest, ARecordForAHorseDeletedElsewhereMeanwhileIsNotStored) {
    const qint64 shoeing = ATreatment(db);
    const struct {
        const char* table;
        std::function<void(qint64 horse)> save;
    } cases[] = {
        {"tHorseHealthFarrier",
         [&](qint64 horse) {
             HealthRecord r;
             r.horseId = horse;
             r.treatmentId = shoeing;
             r.date = "2011/05/15";
             SaveHealthRecord(db, HealthKind::Farrier, r, std::nullopt);
         }},
        {"tHorseHealthIrregular",
         [&](qint64 horse) {
             SaveIrregularVisit(db, {0, horse, "2011/05/15", "Dr Vos", "Colic"});
         }},
        {"tBlood",
         [&](qint64 horse) {
             SaveBloodTest(db, {0, horse, "2011/05/15", "Dr Vos"});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const qint64 horse = AHorse(db);
        execSql(db, "UPDATE tHorse SET bStatus = 0 WHERE HorseIR = ?", {horse});
        whileAnotherComputerWrites([&](Database& other) { DeleteHorse(other, horse); },
                                   [&] {
                                       try {
                                           c.save(horse);
                                           ADD_FAILURE() << "stored";
                                       } catch (const RecordChangedError& e) {
                                           EXPECT_EQ(e.state(), RecordState::Deleted);
                                       }
                                   });
        EXPECT_EQ(countRows(db, c.table), 0);
    }
}

}  // namespace
}  // namespace kelvo::test
