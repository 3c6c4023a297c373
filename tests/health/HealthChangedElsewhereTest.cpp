// A health window saves only when nobody changed (or deleted) its record on
// another computer since the window read it; otherwise it stores nothing and
// says so.
#include "db/RecordStamp.h"
#include "health/Health.h"
#include "health/ui/HealthHorseBloodRecords.h"
#include "health/ui/HealthHorseIrregular.h"
#include "health/ui/HealthHorseRegular.h"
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

std::vector<RecordWindowCase> Cases() {
    return {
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

}  // namespace
}  // namespace kelvo::test
