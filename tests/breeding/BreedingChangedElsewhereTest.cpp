// A breeding window saves only when nobody changed (or deleted) its record on
// another computer since the window read it; otherwise it stores nothing and
// says so.
#include "breeding/Breeding.h"
#include "breeding/Stallion.h"
#include "breeding/ui/BreedingEntryDetails.h"
#include "breeding/ui/StallionBookings.h"
#include "breeding/ui/StallionShares.h"
#include "db/RecordStamp.h"
#include "support/RecordWindowTest.h"

namespace kelvo::test {
namespace {

qint64 ASeason(Database& db) {
    const qint64 mare = insertRow(db, "tHorse", {{"strName", "BELLA"}});
    return insertRow(db, "tBreeding",
                     {{"refMareID", mare}, {"strSeason", "2011"}, {"strStallion", "Night Dancer"}});
}

qint64 AnEntry(Database& db, SeasonEntryKind kind, qint64 type) {
    SeasonEntry e{0, ASeason(db), type, "2011/03/01", "First", {}, {}};
    SaveSeasonEntry(db, kind, e);
    return e.entryIR;
}

qint64 AShare(Database& db) {
    const qint64 stallion = insertRow(db, "tHorse", {{"strName", "THUNDER"}});
    StallionShare s;
    s.stallionIR = stallion;
    s.season = "2011";
    s.share = 1;
    s.holder = "Ann Adams";
    s.mareName = "BELLA";
    SaveStallionShare(db, s);
    return s.shareIR;
}

template <class Window>
std::unique_ptr<QDialog> Modify(Database& db, qint64 Window::*key, qint64 value) {
    auto d = std::make_unique<Window>(db);
    d->g_DetailView = Window::kModify;
    (*d).*key = value;
    return d;
}

std::vector<RecordWindowCase> Cases() {
    return {
        {"BreedingActivityDetails", "tBreedingActivity", "BreedingActivityIR",
         [](Database& db) { return AnEntry(db, SeasonEntryKind::Activity, kCoveringActivityType); },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = Modify(db, &BreedingActivityDetails::g_BreedingActivityIR, key);
             auto* w = static_cast<BreedingActivityDetails*>(d.get());
             w->g_BreedingIR = scalar(db, "SELECT MAX(BreedingIR) FROM tBreeding").toLongLong();
             w->InitForm();
             return d;
         },
         "txtdteDate", "2011/03/02", "dteDate", "2011/03/02", "memNotes", "Second"},
        {"BreedingPregnancyDetails", "tBreedingPregnancy", "BreedingPregnancyIR",
         [](Database& db) {
             return AnEntry(
                 db, SeasonEntryKind::Pregnancy,
                 insertRow(db, "tBreedingPregnancyTest", {{"strDescription", "Positive"}}));
         },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = Modify(db, &BreedingPregnancyDetails::g_BreedingPregnancyIR, key);
             auto* w = static_cast<BreedingPregnancyDetails*>(d.get());
             w->g_BreedingIR = scalar(db, "SELECT MAX(BreedingIR) FROM tBreeding").toLongLong();
             w->InitForm();
             return d;
         },
         "txtdteDate", "2011/03/02", "dteDate", "2011/03/02", "memNotes", "Second"},
        {"BreedingStallionDetails", "tBreedingStallion", "BreedingStallionIR", AShare,
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = Modify(db, &BreedingStallionDetails::g_BreedingStallionIR, key);
             static_cast<BreedingStallionDetails*>(d.get())->InitForm();
             return d;
         },
         "txtstrMareName", "STELLA", "strMareName", "STELLA", "strOwner", "Bob Brown"},
        {"BreedingStallionBookings", "tBreedingStallionBookings", "BreedingStallionBookingsIR",
         [](Database& db) {
             StallionBooking b;
             b.shareIR = AShare(db);
             b.date = "2011/03/01";
             b.time = "09:00";
             b.type = kTeasing;
             SaveStallionBooking(db, b);
             return b.bookingIR;
         },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = Modify(db, &BreedingStallionBookings::g_BreedingStallionBookingsIR, key);
             auto* w = static_cast<BreedingStallionBookings*>(d.get());
             w->g_Season = "2011";
             w->InitForm();
             return d;
         },
         "txtdteBooking", "2011/03/02", "dteBooking", "2011/03/02", "tmeBooking", "10:30"},
    };
}

class BreedingChangedElsewhereTest : public RecordWindowTest {};

TEST_F(BreedingChangedElsewhereTest, AnUnchangedRecordSavesAsBefore) {
    expectSavedWhenUnchanged(Cases());
}

TEST_F(BreedingChangedElsewhereTest, ARecordChangedOnAnotherComputerIsNotOverwritten) {
    expectRefusedWhenChanged(Cases());
}

TEST_F(BreedingChangedElsewhereTest, ARecordDeletedOnAnotherComputerIsNotWrittenBack) {
    expectRefusedWhenDeleted(Cases());
}

}  // namespace
}  // namespace kelvo::test
