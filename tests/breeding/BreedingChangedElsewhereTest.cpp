// A breeding window saves only when nobody changed (or deleted) its record on
// another computer since the window read it; otherwise it stores nothing and
// says so. A stallion's lists, and the season entries as listed, are deleted
// or opened only while they are as the list showed them.
#include <QLineEdit>
#include <functional>
#include <tuple>

#include "breeding/Breeding.h"
#include "breeding/Catalogues.h"
#include "breeding/Stallion.h"
#include "breeding/ui/BreedingCatalogues.h"
#include "breeding/ui/BreedingEntryDetails.h"
#include "breeding/ui/StallionBookings.h"
#include "breeding/ui/StallionShares.h"
#include "db/RecordStamp.h"
#include "support/RecordWindowTest.h"

namespace kelvo::test {
namespace {

// Runs the shared record-window and record-list expectations over the breeding detail windows and
// the stallion share and booking pages, and checks stamped deletes of season entries directly.
// Each case names a table and key column, a function that creates one row and returns its key, and
// a function that opens a window or page on that key. ASeason, AnEntry, AShare and ABooking build
// those rows; every call adds new horse rows, so windows and pages find their parent season or
// stallion as the newest row. The season-entry test takes stamps from ListSeasonEntries, changes
// or deletes rows through otherComputer(), and then deletes with the stale stamps.
qint64 ASeason(Database& db) {
    const qint64 mare = insertRow(db, "tHorse", {{"strName", "BELLA"}});
    return insertRow(db, "tBreeding",
                     {{"refMareID", mare}, {"strSeason", "2011"}, {"strStallion", "Night Dancer"}});
}

// Every call creates its own mare and season through ASeason, so two entries never share a season
// record.
qint64 AnEntry(Database& db, SeasonEntryKind kind, qint64 type) {
    // Key 0 makes SaveSeasonEntry insert a new row and write the new key back into e.entryIR,
    // which is returned.
    SeasonEntry e{0, ASeason(db), type, "2011/03/01", "First", {}, {}};
    SaveSeasonEntry(db, kind, e);
    return e.entryIR;
}

// Adds a new stallion horse each time, so the latest tHorse row is this share's stallion;
// StallionPage relies on that.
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

// Opens Window in modify mode on an existing row, setting its key member through the
// pointer-to-member. The result is returned as a QDialog, so callers static_cast it back to Window
// before setting more members and calling InitForm.
template <class Window>
std::unique_ptr<QDialog> Modify(Database& db, qint64 Window::*key, qint64 value) {
    auto d = std::make_unique<Window>(db);
    d->g_DetailView = Window::kModify;
    (*d).*key = value;
    return d;
}

// The booking hangs on a new share of a new stallion, so each booking brings its own share and
// horse.
qint64 ABooking(Database& db) {
    StallionBooking b;
    b.shareIR = AShare(db);
    b.date = "2011/03/01";
    b.time = "09:00";
    b.type = kTeasing;
    SaveStallionBooking(db, b);
    return b.bookingIR;
}

// The first six fields of each case, in order: window name, table, key column, a row creator
// returning the key, and a window opener for that key. The string fields that follow are consumed
// by the shared RecordWindowTest expectations.
std::vector<RecordWindowCase> Cases() {
    return {
        {"BreedingActivityTypeDetails", "tBreedingActivityType", "BreedingActivityTypeIR",
         [](Database& db) {
             ActivityType t{0, "Scan", "Z", {}};
             SaveActivityType(db, t);
             return t.typeIR;
         },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             // The activity type window is opened on the key and loaded with InitForm, without
             // Modify.
             auto d = std::make_unique<BreedingActivityTypeDetails>(db);
             d->g_BreedingActivityTypeIR = key;
             d->InitForm();
             return d;
         },
         "txtstrDescription", "Scanned", "strDescription", "Scanned", "strAbbreviation", "X"},
        {"BreedingPregnancyTestDetails", "tBreedingPregnancyTest", "BreedingPregnancyTestIR",
         [](Database& db) { return SavePregnancyTest(db, 0, "Positive"); },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<BreedingPregnancyTestDetails>(db);
             d->g_BreedingPregnancyTestIR = key;
             // Gives the window the stored description as its starting text in place of an
             // InitForm call.
             d->setDescription("Positive");
             return d;
         },
         "txtstrDescription", "Pos", "strDescription", "Pos", "strDescription", "Negative"},
        {"BreedingActivityDetails", "tBreedingActivity", "BreedingActivityIR",
         [](Database& db) { return AnEntry(db, SeasonEntryKind::Activity, kCoveringActivityType); },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = Modify(db, &BreedingActivityDetails::g_BreedingActivityIR, key);
             auto* w = static_cast<BreedingActivityDetails*>(d.get());
             // The season that AnEntry just created is the newest tBreeding row, so
             // MAX(BreedingIR) is the entry's own season.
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
             // Opened on an AShare row; that window needs no parent key set before InitForm.
             auto d = Modify(db, &BreedingStallionDetails::g_BreedingStallionIR, key);
             static_cast<BreedingStallionDetails*>(d.get())->InitForm();
             return d;
         },
         "txtstrMareName", "STELLA", "strMareName", "STELLA", "strOwner", "Bob Brown"},
        {"BreedingStallionBookings", "tBreedingStallionBookings", "BreedingStallionBookingsIR",
         ABooking,
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = Modify(db, &BreedingStallionBookings::g_BreedingStallionBookingsIR, key);
             auto* w = static_cast<BreedingStallionBookings*>(d.get());
             // The booking window is given the season as text; it matches the "2011" that AShare
             // stores on the share.
             w->g_Season = "2011";
             w->InitForm();
             return d;
         },
         "txtdteBooking", "2011/03/02", "dteBooking", "2011/03/02", "tmeBooking", "10:30"},
    };
}

// Uses the RecordWindowTest fixture unchanged; the tests differ only in the cases they pass.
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

// A stallion's page for the 2011 season, filled.
template <class Page, class... Args>
std::unique_ptr<QWidget> StallionPage(Database& db, Args... args) {
    // Args are forwarded by value to the page constructor; the shares page takes one extra flag,
    // passed as false.
    auto page = std::make_unique<Page>(db, args...);
    // The newest horse is the stallion that AShare just added, so the page shows that stallion's
    // shares or bookings for the season.
    page->setStallion(scalar(db, "SELECT MAX(HorseIR) FROM tHorse").toLongLong(), "THUNDER",
                      "2011");
    // Fills the list from the database so the shared expectations find the created row listed.
    page->reload();
    return page;
}

// Each list case names a page, table and key column, a row creator, and a page opener, followed by
// a column with a new value and the names of the delete and modify buttons.
std::vector<RecordListCase> ListCases() {
    RecordListCase shares{
        "StallionSharesPage",
        "tBreedingStallion",
        "BreedingStallionIR",
        AShare,
        [](Database& db, qint64) { return StallionPage<StallionSharesPage>(db, false); },
        "strMareName",
        "STELLA",
        "btnShareDelete",
        "btnShareModify"};
    RecordListCase bookings{
        "StallionBookingsPage",
        "tBreedingStallionBookings",
        "BreedingStallionBookingsIR",
        ABooking,
        [](Database& db, qint64) { return StallionPage<StallionBookingsPage>(db); },
        "tmeBooking",
        "10:30",
        "btnBookingDelete",
        "btnBookingModify"};
    return {shares, bookings};
}

TEST_F(BreedingChangedElsewhereTest, AListedRecordIsDeletedAsBefore) {
    expectListDeleteWhenUnchanged(ListCases());
}

TEST_F(BreedingChangedElsewhereTest, AListedRecordChangedElsewhereIsNotDeleted) {
    expectListDeleteRefusedWhenChanged(ListCases());
}

TEST_F(BreedingChangedElsewhereTest, AListedRecordDeletedElsewhereSaysSo) {
    expectListDeleteSaysDeleted(ListCases());
}

TEST_F(BreedingChangedElsewhereTest, AListedRecordDeletedElsewhereDoesNotOpen) {
    expectListOpenRefusedWhenDeleted(ListCases());
}

// The season's activities and pregnancy tests as the record window lists
// them: a delete goes through only while the entry is as listed.
TEST_F(BreedingChangedElsewhereTest, ASeasonEntryIsDeletedOnlyAsListed) {
    // One entry per SeasonEntryKind: the type supplier, table and key column used in the SQL
    // below.
    const struct {
        SeasonEntryKind kind;
        std::function<qint64(Database&)> type;
        QString table;
        QString key;
    } kinds[] = {
        {SeasonEntryKind::Activity, [](Database&) { return kCoveringActivityType; },
         "tBreedingActivity", "BreedingActivityIR"},
        {SeasonEntryKind::Pregnancy,
         [](Database& d) {
             return insertRow(d, "tBreedingPregnancyTest", {{"strDescription", "Positive"}});
         },
         "tBreedingPregnancy", "BreedingPregnancyIR"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.table.toStdString());
        // Three entries of this kind, each in its own season: one changed, one deleted and one
        // left alone, on the other computer.
        const qint64 changed = AnEntry(db, k.kind, k.type(db));
        const qint64 gone = AnEntry(db, k.kind, k.type(db));
        const qint64 kept = AnEntry(db, k.kind, k.type(db));
        // Returns the stamp that ListSeasonEntries shows for the entry in its season. If the entry
        // is missing it records a failure and returns a default RecordStamp, so the loop goes on
        // to the next check.
        auto listed = [&](qint64 entry) {
            // The entry's season is read back from its row, because AnEntry does not return it.
            const qint64 season =
                scalar(db, QString("SELECT refBreedingID FROM %1 WHERE %2 = ?").arg(k.table, k.key),
                       {entry})
                    .toLongLong();
            for (const SeasonEntry& e : ListSeasonEntries(db, k.kind, season)) {
                if (e.entryIR == entry) {
                    return e.listed;
                }
            }
            ADD_FAILURE() << "entry " << entry << " not listed";
            return RecordStamp();
        };
        // Stamps are taken before the other computer writes, so both are stale afterwards.
        const RecordStamp changedAsListed = listed(changed);
        const RecordStamp goneAsListed = listed(gone);
        {
            // The other connection is released at the end of the block, before this computer tries
            // its deletes.
            std::unique_ptr<Database> other = otherComputer();
            execSql(*other,
                    QString("UPDATE %1 SET memNotes = 'Second' WHERE %2 = ?").arg(k.table, k.key),
                    {changed});
            // The other computer deletes without a stamp.
            DeleteSeasonEntry(*other, k.kind, gone);
        }
        // Each delete with a stale stamp must throw RecordChangedError and report Changed for the
        // edited row and Deleted for the missing one; a delete that returns normally is a failure.
        for (const auto& [entry, stamp, state] :
             {std::tuple{changed, changedAsListed, RecordState::Changed},
              std::tuple{gone, goneAsListed, RecordState::Deleted}}) {
            try {
                DeleteSeasonEntry(db, k.kind, entry, stamp);
                ADD_FAILURE() << "deleted entry " << entry;
            } catch (const RecordChangedError& e) {
                EXPECT_EQ(e.state(), state);
            }
        }
        // The refused delete left the other computer's edit in place.
        EXPECT_EQ(scalar(db, QString("SELECT memNotes FROM %1 WHERE %2 = ?").arg(k.table, k.key),
                         {changed})
                      .toString(),
                  "Second");
        // A stamp taken now matches the untouched row, so this delete goes through and removes
        // exactly that row.
        DeleteSeasonEntry(db, k.kind, kept, listed(kept));
        EXPECT_EQ(countRows(db, k.table, k.key + " = " + QString::number(kept)), 0);
    }
}

}  // namespace
}  // namespace kelvo::test
