/*
 * Drives the mare breeding window, the activity and pregnancy entry dialogs, both stallion windows
 * and the breeder menu registrations against a test database. A fixture stores two colours, a mare
 * and a stallion, and can store a 2011 season with two coverings directly. Answers and modal
 * handlers queued on prompts stand in for the user and are consumed in the order the windows ask.
 * The tests follow a season from selection through foaling, exercise catalogues, shares and
 * bookings, and check that saves and deletes respect rows changed or deleted on a second
 * connection. A second fixture checks saving a season on a new yard.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "breeding/Breeding.h"
#include "breeding/Stallion.h"
#include "breeding/ui/Breeding.h"
#include "breeding/ui/BreedingEntryDetails.h"
#include "breeding/ui/BreedingStallion.h"
#include "breeding/ui/StallionBookings.h"
#include "breeding/ui/StallionShares.h"
#include "common/ui/Lists.h"
#include "common/ui/WindowRegistry.h"
#include "db/RecordStamp.h"
#include "db/Seed.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

// Fixture with two colours (Bay kept in bay, Grey only to make the colour list non-trivial), one
// mare and one stallion, both named so the windows' combos start on them.
class BreedingWindowsTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        bay = insertRow(db, "tColour", {{"strDescription", "Bay"}});
        insertRow(db, "tColour", {{"strDescription", "Grey"}});
        mare = insertRow(db, "tHorse", {{"strName", "BELLA"}, {"refGenderID", kMareGender}});
        stallion =
            insertRow(db, "tHorse", {{"strName", "THUNDER"}, {"refGenderID", kStallionGender}});
    }
    // The mare's 2011 season (with the status of that row of the list) and two
    // coverings in it, on 2011/03/01 and 2011/04/01.
    struct SeasonWithCoverings {
        // The stored season row; SaveSeasonRecord fills its breedingIR, which the two entries then
        // point at.
        SeasonRecord record;
        // Both coverings, each created with entry key 0; the tests later select them by entryIR,
        // so SaveSeasonEntry is expected to set it.
        SeasonEntry first, second;
    };
    // Stores the mare's 2011 season directly, bypassing the window, with statusRow picking a row
    // of ListBreedingStatuses, then adds coverings on 2011/03/01 and 2011/04/01 so the later one
    // sets the last service date. The save result is checked, but not the entry saves.
    SeasonWithCoverings seasonWithTwoCoverings(int statusRow) {
        SeasonWithCoverings s;
        SeasonRecord& r = s.record;
        r.mareIR = mare;
        r.season = "2011";
        r.stallion = "Night Dancer";
        r.statusIR = ListBreedingStatuses(db).at(statusRow).first;
        r.colourIR = bay;
        r.genderIR = 2;
        EXPECT_TRUE(SaveSeasonRecord(db, r));
        s.first = {0, r.breedingIR, kCoveringActivityType, "2011/03/01", "", ""};
        SaveSeasonEntry(db, SeasonEntryKind::Activity, s.first);
        s.second = {0, r.breedingIR, kCoveringActivityType, "2011/04/01", "", ""};
        SaveSeasonEntry(db, SeasonEntryKind::Activity, s.second);
        return s;
    }
    // Small lookups used by every test; child fails the test when the named widget is missing.
    void click(QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }
    QLineEdit* field(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
    // Selects an entry of a combo by its visible text, so tests name catalogue entries rather than
    // indexes; a missing text stops the current test or handler.
    void choose(QWidget* w, const char* combo, const QString& text) {
        auto* c = child<QComboBox>(w, combo);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    // Picks a status as the user does: the rule runs when the list is left.
    void pickStatus(Breeding& w, const QString& text) {
        choose(&w, "cmbStatus", text);
        w.statusLeft();
    }
    // Builds a modal handler for either entry dialog. It checks the season, mare and stallion
    // shown from the open record, fills type and date and accepts. The combo is chosen from the
    // dialog's object name, and the handler returns the dialog's own result, so an entry that
    // fails validation counts as not accepted.
    std::function<int(QDialog*)> entryHandler(const QString& type, const QString& date) {
        return [=, this](QDialog* d) {
            EXPECT_EQ(field(d, "txtSeason")->text(), "2011");
            EXPECT_EQ(field(d, "txtMare")->text(), "BELLA");
            EXPECT_EQ(field(d, "txtStallion")->text(), "Night Dancer");
            choose(d,
                   d->objectName() == "BreedingActivityDetails" ? "cmbBreedingActivity"
                                                                : "cmbPregnancyTest",
                   type);
            field(d, "txtdteDate")->setText(date);
            click(d, "btnAccept");
            return d->result();
        };
    }
    qint64 bay = 0;
    qint64 mare = 0;
    qint64 stallion = 0;
};

// Follows one season through the window: season checks, refused statuses, the first covering that
// forces a save, pregnancy, a second covering, foaling, adding the foal, saving and reopening.
TEST_F(BreedingWindowsTest, ASeasonFromFirstCoveringToFoalAndWeaning) {
    Breeding w(db);
    w.fillMares();
    EXPECT_EQ(w.windowTitle(), "Breeding Horses");
    EXPECT_EQ(child<QComboBox>(&w, "cmbMare")->currentText(), "BELLA");
    auto* tabs = child<QTabWidget>(&w, "tabBreeding");

    // Next validates the season text before anything is loaded: an empty season, then one that is
    // not four digits.
    click(&w, "btnNext");
    EXPECT_EQ(prompts->lastText(), "A Season must be entered.");
    field(&w, "txtSeason")->setText("20a1");
    click(&w, "btnNext");
    EXPECT_EQ(prompts->lastText(), "The Season must be a year of four digits, such as 2011.");
    field(&w, "txtSeason")->setText("2011");
    click(&w, "btnNext");
    // A new season record is open but not yet stored, hence key 0 and the default status and
    // weight.
    EXPECT_FALSE(child<QPushButton>(&w, "btnAcceptBack")->isHidden());
    EXPECT_TRUE(child<QPushButton>(&w, "btnNext")->isHidden());
    EXPECT_EQ(w.g_BreedingIR, 0);
    EXPECT_EQ(child<QComboBox>(&w, "cmbStatus")->currentText(), "Not In Foal");
    EXPECT_FALSE(field(&w, "txtdteDueDate")->isEnabled());
    EXPECT_EQ(field(&w, "txtdblWeight")->text(), "0");

    // No covering yet: an in-foal status is refused, and so is the foaling.
    prompts->clear();
    pickStatus(w, "In Foal");
    EXPECT_EQ(prompts->lastText(), "Invalid status, this mare has no last service date!");
    EXPECT_EQ(child<QComboBox>(&w, "cmbStatus")->currentText(), "Not In Foal");
    child<QCheckBox>(&w, "chkblnFoal")->click();
    EXPECT_EQ(prompts->lastText(),
              "You can only enter foaling details for a mare whose status is 'In Foal'");
    EXPECT_FALSE(child<QCheckBox>(&w, "chkblnFoal")->isChecked());
    // The tab constants are one-based page numbers, hence the minus one here and g_FrameInx equal
    // to kFoaling later; the change is refused and the tab snaps back to the first page.
    tabs->setCurrentIndex(Breeding::kFoaling - 1);
    EXPECT_EQ(prompts->lastText(),
              "Foaling Details Cannot be entered until the Mare has been "
              "marked as foaled on the Breeding Details tab!");
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The first activity asks to save the record, whose checks run first.
    tabs->setCurrentIndex(Breeding::kActivities - 1);
    click(&w, "btnActivityView");
    EXPECT_EQ(prompts->lastText(), "First select a Breeding Activity!");
    // Yes agrees to save the unsaved record, but the save's own checks run first, and the missing
    // stallion stops it, so no breeding row exists and no entry dialog opens.
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&w, "btnActivityAdd");
    EXPECT_EQ(prompts->lastText(), "A Stallion must be entered.");
    EXPECT_EQ(countRows(db, "tBreeding"), 0);
    field(&w, "txtstrStallion")->setText("Night Dancer");
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Yes);
    // The date is typed as 2011-3-1 and listed as 2011/03/01, so the dialog stores dates in the
    // slash form with padded month and day.
    prompts->queueModal(entryHandler("Covering", "2011-3-1"));
    click(&w, "btnActivityAdd");
    EXPECT_EQ(prompts->records().at(0).text,
              "This Record must be saved before you can add Activities! Do you wish to save it "
              "now?");
    // Cancel is offered too, not just Yes or No; the Yes answer saved the record and gave it a key
    // before the activity dialog opened.
    EXPECT_EQ(prompts->records().at(0).buttons, PromptButtons::YesNoCancel);
    EXPECT_GT(w.g_BreedingIR, 0);
    EXPECT_EQ(child<SortableList>(&w, "LVActivities")->columnTexts(0), QStringList{"2011/03/01"});
    EXPECT_EQ(field(&w, "txtLastServiceDate")->text(), "2011/03/01");

    // Pregnancy tests wait for an in-foal status.
    click(&w, "btnPregnancyAdd");
    EXPECT_EQ(prompts->lastText(),
              "You can not add pregnancy details for a mare with a status other than 'In Foal'");
    pickStatus(w, "In Foal");
    // The due date 2012/02/04 lies 340 days after the 2011/03/01 service, and the field becomes
    // editable only with the in-foal status.
    EXPECT_EQ(field(&w, "txtdteDueDate")->text(), "2012/02/04");
    EXPECT_TRUE(field(&w, "txtdteDueDate")->isEnabled());
    prompts->queueModal(entryHandler("Positive", "2011/04/15"));
    click(&w, "btnPregnancyAdd");
    EXPECT_EQ(child<SortableList>(&w, "LVPregnancy")->columnTexts(1), QStringList{"Positive"});

    // A later covering moves the due date on.
    prompts->queueModal(entryHandler("Covering", "2011/03/20"));
    click(&w, "btnActivityAdd");
    // After the 2011/03/20 covering the due date moves to 2012/02/23, again 340 days on, since the
    // latest covering is now the last service.
    EXPECT_EQ(field(&w, "txtdteDueDate")->text(), "2012/02/23");

    // Foaled: the foaling page opens with the due date as date foaled.
    child<QCheckBox>(&w, "chkblnFoal")->click();
    ASSERT_TRUE(child<QCheckBox>(&w, "chkblnFoal")->isChecked());
    tabs->setCurrentIndex(Breeding::kFoaling - 1);
    EXPECT_EQ(w.g_FrameInx, Breeding::kFoaling);
    // The date foaled starts at the due date and is overwritten before the foal is added.
    EXPECT_EQ(field(&w, "txtdteDOB")->text(), "2012/02/23");
    field(&w, "txtdteDOB")->setText("2012/02/20");
    field(&w, "txtstrFoalName")->setText("Little Bell");
    choose(&w, "cmbColour", "Bay");
    choose(&w, "cmbGender", "Filly");
    field(&w, "txtTOBHours")->setText("7");
    field(&w, "txtTOBMinutes")->setText("5");
    field(&w, "txtdblWeight")->setText("48.5");
    field(&w, "txtdteWeaningDate")->setText("2012/08/01");

    // The queued items are used in order. Yes confirms adding the foal, then the partnership
    // dialog opens and then the new horse's details, each rejected.
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Yes);
    prompts->queueModal([](QDialog* d) {  // the partnership
        EXPECT_EQ(d->objectName(), "HorseOwners");
        return int(QDialog::Rejected);
    });
    prompts->queueModal([&](QDialog* d) {  // the new horse's details
        EXPECT_EQ(d->objectName(), "HorseDetails");
        // The name arrives upper-cased, the dam and sire come from the season record, and the
        // colour, gender and date come from the foaling page.
        EXPECT_EQ(field(d, "txtstrName")->text(), "LITTLE BELL");
        EXPECT_EQ(field(d, "txtstrDam")->text(), "BELLA");
        EXPECT_EQ(field(d, "txtstrSire")->text(), "Night Dancer");
        EXPECT_EQ(field(d, "txtdteDOB")->text(), "2012/02/20");
        EXPECT_EQ(field(d, "txtstrPassportNumber")->text(), "0");
        EXPECT_EQ(child<QComboBox>(d, "cmbColour")->currentText(), "Bay");
        EXPECT_EQ(child<QComboBox>(d, "cmbGender")->currentText(), "Filly");
        return int(QDialog::Rejected);
    });
    click(&w, "btnAddFoal");
    EXPECT_EQ(prompts->records().at(0).text,
              "Are you sure you want to add Foal 'Little Bell' to the Horse List?");
    // Both queued dialogs were consumed, and even though both were rejected the horse and its
    // arrival on the date foaled were stored.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(countRows(db, "tHorseArrival", "dteDate = '2012/02/20' AND bArrival = 1"), 1);
    prompts->queueAnswer(PromptAnswer::Yes);
    // A second add finds the horse by name and refuses, leaving one row.
    click(&w, "btnAddFoal");
    EXPECT_EQ(prompts->lastText(),
              "Foal 'Little Bell' is already in the Horse List; it is not added again.");
    EXPECT_EQ(countRows(db, "tHorse", "strName = 'LITTLE BELL'"), 1);

    // Accept-and-back stores the record and returns to selection. Hours 7 and minutes 5 are stored
    // zero-padded as 07:05.
    click(&w, "btnAcceptBack");
    EXPECT_FALSE(child<QPushButton>(&w, "btnNext")->isHidden());
    const std::optional<SeasonRecord> saved = FindSeasonRecord(db, mare, "2011");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->stallion, "Night Dancer");
    EXPECT_EQ(saved->dueDate, "2012/02/23");
    EXPECT_TRUE(saved->foaled);
    EXPECT_EQ(saved->foalName, "Little Bell");
    EXPECT_EQ(saved->colourIR, bay);
    EXPECT_EQ(saved->timeFoaled, "07:05");
    EXPECT_DOUBLE_EQ(saved->weight, 48.5);
    EXPECT_EQ(saved->dateWeaned, "2012/08/01");

    // Opened again: the record, its lists and the foaling history.
    click(&w, "btnNext");
    EXPECT_EQ(w.g_BreedingIR, saved->breedingIR);
    EXPECT_EQ(field(&w, "txtLastServiceDate")->text(), "2011/03/20");
    EXPECT_EQ(child<QComboBox>(&w, "cmbStatus")->currentText(), "In Foal");
    EXPECT_EQ(field(&w, "txtTOBHours")->text(), "07");
    EXPECT_EQ(field(&w, "txtTOBMinutes")->text(), "05");
    EXPECT_EQ(child<SortableList>(&w, "LVActivities")->count(), 2);
    auto* history = child<SortableList>(&w, "LVFoalingHistory");
    ASSERT_EQ(history->count(), 1);
    EXPECT_EQ(history->columnTexts(2), QStringList{"Little Bell"});
    EXPECT_EQ(history->columnTexts(3), QStringList{"Bay"});
    EXPECT_EQ(history->columnTexts(6), QStringList{"48.5"});

    // Back asks before it drops the changes.
    prompts->queueAnswer(PromptAnswer::No);
    click(&w, "btnBack");
    EXPECT_EQ(prompts->lastText(),
              "Going Back the the selection screen will lose all changes you "
              "have made to the current record.\n\nDo you wish to continue?");
    EXPECT_TRUE(child<QPushButton>(&w, "btnNext")->isHidden());
}

// Starts from a stored in-foal season with coverings on 2011/03/01 and 2011/04/01, so the due date
// opens at 2012/03/06.
TEST_F(BreedingWindowsTest, DeletingTheCoveringAndTimeChecks) {
    const SeasonWithCoverings season = seasonWithTwoCoverings(1);  // In Foal
    const SeasonEntry& later = season.second;

    Breeding w(db);
    w.fillMares();
    field(&w, "txtSeason")->setText("2011");
    click(&w, "btnNext");
    EXPECT_EQ(field(&w, "txtdteDueDate")->text(), "2012/03/06");
    auto* list = child<SortableList>(&w, "LVActivities");
    list->selectKey(later.entryIR);
    // No leaves both rows. The prompt names the activity type, its date, the mare and the season.
    prompts->queueAnswer(PromptAnswer::No);
    click(&w, "btnActivityDelete");
    EXPECT_EQ(prompts->lastText(),
              "Are you sure you want to delete the Covering of 2011/04/01 from BELLA's 2011 "
              "season?");
    EXPECT_EQ(list->count(), 2);
    prompts->queueAnswer(PromptAnswer::Yes);
    // Deleting the later covering makes 2011/03/01 the last service again, and the due date is
    // recomputed to 2012/02/04.
    click(&w, "btnActivityDelete");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(field(&w, "txtLastServiceDate")->text(), "2011/03/01");
    EXPECT_EQ(field(&w, "txtdteDueDate")->text(), "2012/02/04");

    // A time that is no time stops the save.
    child<QCheckBox>(&w, "chkblnFoal")->click();
    field(&w, "txtTOBHours")->setText("24");
    click(&w, "btnAcceptClose");
    EXPECT_EQ(prompts->lastText(), "Invalid Hours in Time!");
    field(&w, "txtTOBHours")->setText("23");
    field(&w, "txtTOBMinutes")->setText("60");
    click(&w, "btnAcceptClose");
    EXPECT_EQ(prompts->lastText(), "Invalid Minutes in Time!");
    EXPECT_FALSE(FindSeasonRecord(db, mare, "2011")->foaled);
    field(&w, "txtTOBMinutes")->setText("59");
    click(&w, "btnAcceptClose");
    EXPECT_TRUE(FindSeasonRecord(db, mare, "2011")->foaled);
    EXPECT_EQ(FindSeasonRecord(db, mare, "2011")->timeFoaled, "23:59");
}

// Both entry dialogs can add or modify their catalogue entries through a nested type dialog, and
// duplicates are refused before the change is kept.
TEST_F(BreedingWindowsTest, CataloguesAreKeptFromTheEntryWindows) {
    SeasonRecord r;
    r.mareIR = mare;
    r.season = "2011";
    r.stallion = "Night Dancer";
    ASSERT_TRUE(SaveSeasonRecord(db, r));
    BreedingActivityDetails d(db);
    // The breeding key is set before InitForm so the dialog can load its season, mare and
    // stallion.
    d.g_BreedingIR = r.breedingIR;
    d.InitForm();
    prompts->queueModal([&](QDialog* t) {
        EXPECT_EQ(t->windowTitle(), "Breeding Activity Type Details");
        field(t, "txtstrDescription")->setText("Walk");
        // The abbreviation c is refused as one that already exists, then W is accepted and the new
        // type becomes the dialog's selection.
        field(t, "txtstrAbbreviation")->setText("c");
        click(t, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "That breeding activity type Abbreviation already exists.");
        field(t, "txtstrAbbreviation")->setText("W");
        click(t, "btnAccept");
        return t->result();
    });
    click(&d, "btnTypeAdd");
    EXPECT_EQ(child<QComboBox>(&d, "cmbBreedingActivity")->currentText(), "Walk");

    BreedingPregnancyDetails p(db);
    p.g_BreedingIR = r.breedingIR;
    p.InitForm();
    // Modify opens on the selected test. Renaming it to an existing test is refused, and the
    // accepted rename is reselected in the combo.
    choose(&p, "cmbPregnancyTest", "Twins");
    prompts->queueModal([&](QDialog* t) {
        EXPECT_EQ(field(t, "txtstrDescription")->text(), "Twins");
        field(t, "txtstrDescription")->setText("Positive");
        click(t, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "That pregnancy test already exists.");
        field(t, "txtstrDescription")->setText("Twins (confirmed)");
        click(t, "btnAccept");
        return t->result();
    });
    click(&p, "btnTypeModify");
    EXPECT_EQ(child<QComboBox>(&p, "cmbPregnancyTest")->currentText(), "Twins (confirmed)");
    // An empty date blocks the accept with the field-named message, so no pregnancy row is
    // written.
    field(&p, "txtdteDate")->setText("");
    click(&p, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Date: a date must be entered. Enter yyyy/mm/dd.");
    EXPECT_EQ(countRows(db, "tBreedingPregnancy"), 0);
}

// The newer stallion window: shares created in a batch, share holders, bookings and the last
// service date they keep, deleting bookings and shares, and switching seasons.
TEST_F(BreedingWindowsTest, StallionSharesAndBookingsForASeason) {
    BreedingStallion2 w(db);
    w.InitForm();
    EXPECT_EQ(field(&w, "txtSeason")->text(), "2011");
    EXPECT_EQ(child<QComboBox>(&w, "cmbStallion")->currentText(), "THUNDER");
    EXPECT_TRUE(prompts->records().empty());
    auto* tabs = child<QTabWidget>(&w, "tabStallion");

    // No shares yet: bookings are refused, the shares come in a batch.
    emit tabs->tabBarClicked(1);
    EXPECT_EQ(w.windowTitle(), "Stallion Bookings  :  THUNDER");
    click(&w, "btnBookingAdd");
    EXPECT_EQ(prompts->lastText(),
              "Cannot add a booking for this horse as there are no shares "
              "for this horse for this year.");
    emit tabs->tabBarClicked(0);
    EXPECT_EQ(prompts->lastText(),
              "No shares exist for this Stallion. Please add shares using the Add button.");
    // The share count comes from an input prompt: non-numeric text is refused, and 4 creates
    // shares numbered 00001 to 00004.
    prompts->queueInput(QStringLiteral("four"));
    click(&w, "btnShareAdd");
    EXPECT_EQ(prompts->lastText(), "Invalid number of shares!");
    prompts->queueInput(QStringLiteral("4"));
    click(&w, "btnShareAdd");
    EXPECT_EQ(prompts->records().back().title, "Create Shares");
    auto* shares = child<SortableList>(&w, "LVShares");
    EXPECT_EQ(shares->columnTexts(0), (QStringList{"00001", "00002", "00003", "00004"}));

    // A share without holder cannot be booked; the holder is entered on the share.
    emit tabs->tabBarClicked(1);
    // Rejected here: a booking on a share without a holder cannot be accepted.
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(field(d, "txtStallion")->text(), "THUNDER");
        choose(d, "cmbBookedFor", "Covering");
        click(d, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "A Share Holder must be entered.");
        return int(QDialog::Rejected);
    });
    click(&w, "btnBookingAdd");
    emit tabs->tabBarClicked(0);
    // Row 1 is share 2. The holder and signed contract entered there are listed, the contract
    // showing as Yes.
    shares->setCurrentItem(shares->row(1));
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(field(d, "txtShareNum")->text(), "2");
        field(d, "txtstrShareHolder")->setText("Smith Syndicate");
        field(d, "txtstrMareName")->setText("ROSIE");
        child<QCheckBox>(d, "chkbSignedContract")->setChecked(true);
        click(d, "btnAccept");
        return d->result();
    });
    click(&w, "btnShareModify");
    EXPECT_EQ(shares->columnTexts(1).at(1), "Smith Syndicate");
    EXPECT_EQ(shares->columnTexts(4).at(1), "Yes");

    // Key of share 2, read from its row's user data, so its stored last service date can be
    // checked.
    const qint64 share2 = shares->row(1)->data(0, Qt::UserRole).toLongLong();
    emit tabs->tabBarClicked(1);
    // Each booking is first accepted without a type to check that refusal, then filled and
    // accepted. The finished and successful flags follow done.
    auto book = [&](const QString& date, const QString& type, bool done) {
        prompts->queueModal([=, this](QDialog* d) {
            choose(d, "cmbShareNumber", "2");
            EXPECT_EQ(field(d, "txtShareHolder")->text(), "Smith Syndicate");
            click(d, "btnAccept");
            EXPECT_EQ(prompts->lastText(), "The type of booking must be selected.");
            choose(d, "cmbBookedFor", type);
            field(d, "txtdteBooking")->setText(date);
            field(d, "txtBookingHours")->setText("7");
            field(d, "txtBookingMinutes")->setText("5");
            child<QCheckBox>(d, "chkbFinished")->setChecked(done);
            child<QCheckBox>(d, "chkbSuccessful")->setChecked(done);
            click(d, "btnAccept");
            return d->result();
        });
        click(&w, "btnBookingAdd");
    };
    book("2011/03/01", "Covering", true);
    book("2011/02/10", "Covering", true);
    book("2011/03/05", "Teasing", true);
    auto* bookings = child<SortableList>(&w, "LVBookings");
    // Bookings are listed by date and time, not by entry order. The last service date is the
    // latest covering, 2011/03/01, and the teasing on 2011/03/05 does not count.
    EXPECT_EQ(bookings->columnTexts(0),
              (QStringList{"2011-02-10 07:05", "2011-03-01 07:05", "2011-03-05 07:05"}));
    EXPECT_EQ(bookings->columnTexts(4).at(0), "00002");
    EXPECT_EQ(LoadStallionShare(db, share2)->lastServiceDate, "2011/03/01");

    // Deleting the covering that set the date takes it back.
    bookings->setCurrentItem(bookings->row(1));
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&w, "btnBookingDelete");
    EXPECT_EQ(bookings->count(), 2);
    EXPECT_EQ(LoadStallionShare(db, share2)->lastServiceDate, "2011/02/10");

    // Share 2 of 4 can only be cleared; share 4 goes with its bookings.
    emit tabs->tabBarClicked(0);
    // Only the highest-numbered share is deleted. Any other is cleared instead, keeping its row
    // but blanking its holder and other columns.
    shares->setCurrentItem(shares->row(1));
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&w, "btnShareDelete");
    EXPECT_EQ(prompts->last().text,
              "Can only delete the last share! Would you like to clear this "
              "share? This operation is not reversable!");
    EXPECT_EQ(prompts->last().title, "WARNING!");
    EXPECT_EQ(shares->count(), 4);
    EXPECT_EQ(shares->columnTexts(1).at(1), "");
    EXPECT_EQ(shares->columnTexts(5).at(1), "");
    shares->setCurrentItem(shares->row(3));
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&w, "btnShareDelete");
    EXPECT_EQ(prompts->last().text,
              "Are you sure you want to delete this share of the stallion? "
              "This operation is not reversable!");
    EXPECT_EQ(shares->count(), 3);

    // An extra share takes the next number.
    prompts->queueAnswer(PromptAnswer::Yes);
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(field(d, "txtShareNum")->text(), "4");
        EXPECT_EQ(field(d, "txtSeason")->text(), "2011");
        click(d, "btnAccept");
        EXPECT_EQ(prompts->lastText(), "A Share Holder must be entered.");
        field(d, "txtstrShareHolder")->setText("Jones");
        click(d, "btnAccept");
        return d->result();
    });
    click(&w, "btnShareAdd");
    EXPECT_EQ(prompts->records().at(prompts->records().size() - 2).text,
              "Are you sure you want to add an extra share for this stallion?");
    EXPECT_EQ(shares->columnTexts(0).back(), "00004");

    // Another season lists nothing of this one.
    field(&w, "txtSeason")->setText("2012");
    w.refresh();
    EXPECT_EQ(shares->count(), 0);
    emit tabs->tabBarClicked(1);
    EXPECT_EQ(bookings->count(), 0);
}

// The older stallion window validates the season (non-numeric, then blank) and asks for the share
// count when the season has no shares. Back stays disabled until the share page is reached, then
// lists two shares in five columns.
TEST_F(BreedingWindowsTest, OlderStallionWindowChecksTheSeasonAndCreatesShares) {
    BreedingStallion w(db);
    w.InitForm();
    field(&w, "txtSeason")->setText("20a1");
    click(&w, "btnNext");
    EXPECT_EQ(prompts->lastText(), "Season must be numeric.");
    field(&w, "txtSeason")->setText(" ");
    click(&w, "btnNext");
    EXPECT_EQ(prompts->lastText(), "A Season must be entered.");
    field(&w, "txtSeason")->setText("2012");
    prompts->queueInput(QStringLiteral("0"));
    click(&w, "btnNext");
    EXPECT_EQ(prompts->lastText(), "Invalid number of shares!");
    EXPECT_FALSE(child<QPushButton>(&w, "btnBack")->isEnabled());
    prompts->queueInput(QStringLiteral("2"));
    click(&w, "btnNext");
    EXPECT_EQ(w.windowTitle(), "Stallion Breeding  :  THUNDER");
    EXPECT_TRUE(child<QPushButton>(&w, "btnBack")->isEnabled());
    EXPECT_EQ(child<SortableList>(&w, "LVShares")->columnCount(), 5);
    EXPECT_EQ(child<SortableList>(&w, "LVShares")->count(), 2);
    EXPECT_EQ(CountStallionShares(db, stallion, "2012"), 2);
}

// The registry hands out the menu windows as factories taking the context, and the older stallion
// window as a command that runs it as a modal dialog.
TEST_F(BreedingWindowsTest, BreederMenuOpensTheBreedingAndStallionWindows) {
    WindowRegistry registry;
    RegisterBreedingWindows(registry);
    AppContext ctx{db, nullptr, nullptr, {}};
    ASSERT_TRUE(registry.child("mnuBreeding"));
    std::unique_ptr<QWidget> breeding((*registry.child("mnuBreeding"))(ctx));
    EXPECT_EQ(breeding->objectName(), "Breeding");
    EXPECT_EQ(child<QComboBox>(breeding.get(), "cmbMare")->currentText(), "BELLA");
    ASSERT_TRUE(registry.child("mnuBreedingStallion2"));
    std::unique_ptr<QWidget> stallions((*registry.child("mnuBreedingStallion2"))(ctx));
    EXPECT_EQ(child<QComboBox>(stallions.get(), "cmbStallion")->currentText(), "THUNDER");
    ASSERT_TRUE(registry.command("mnuBreedingStallion"));
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "BreedingStallion");
        return int(QDialog::Rejected);
    });
    (*registry.command("mnuBreedingStallion"))(ctx);
    EXPECT_EQ(prompts->pendingModals(), 0u);

    // Without mares there is nothing to select.
    execSql(db, "DELETE FROM tHorse WHERE refGenderID = 3");
    Breeding empty(db);
    empty.fillMares();
    click(&empty, "btnNext");
    EXPECT_EQ(prompts->lastText(), "A Mare must be selected!");
}

// The season record stays open while its entries are added: each save
// checks against the record as last read or saved, so the window's own saves
// go through and a change made on another computer meanwhile is kept.
TEST_F(BreedingWindowsTest, ASeasonRecordChangedOnAnotherComputerIsNotOverwritten) {
    // Stored with status row 0, colour Bay and gender key 2, so the window opens an existing
    // record.
    SeasonRecord r;
    r.mareIR = mare;
    r.season = "2011";
    r.stallion = "Night Dancer";
    r.statusIR = ListBreedingStatuses(db).at(0).first;
    r.colourIR = bay;
    r.genderIR = 2;
    ASSERT_TRUE(SaveSeasonRecord(db, r));

    Breeding w(db);
    w.fillMares();
    field(&w, "txtSeason")->setText("2011");
    click(&w, "btnNext");
    // Two successive saves both go through, so each save becomes the baseline for the next.
    field(&w, "txtstrContract")->setText("C-1");
    click(&w, "btnAcceptClose");
    EXPECT_EQ(FindSeasonRecord(db, mare, "2011")->contract, "C-1");
    field(&w, "txtstrContract")->setText("C-2");
    click(&w, "btnAcceptClose");
    EXPECT_EQ(FindSeasonRecord(db, mare, "2011")->contract, "C-2");

    {
        // The second connection is scoped so it is closed before the window saves again.
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other, "UPDATE tBreeding SET strStallion = 'Sea Bird' WHERE BreedingIR = ?",
                {r.breedingIR});
    }
    prompts->clear();
    field(&w, "txtstrContract")->setText("C-3");
    click(&w, "btnAcceptClose");
    // Only the changed-record message is shown. C-3 is not written and the other computer's
    // stallion is kept.
    EXPECT_EQ(prompts->texts(), QStringList{RecordChangedText()});
    EXPECT_EQ(FindSeasonRecord(db, mare, "2011")->contract, "C-2");
    EXPECT_EQ(FindSeasonRecord(db, mare, "2011")->stallion, "Sea Bird");

    {
        std::unique_ptr<Database> other = otherComputer();
        // Once the row is deleted elsewhere, the save neither updates nor recreates it.
        execSql(*other, "DELETE FROM tBreeding WHERE BreedingIR = ?", {r.breedingIR});
    }
    prompts->clear();
    click(&w, "btnAcceptClose");
    EXPECT_EQ(prompts->texts(),
              QStringList{"This season record no longer exists; nothing was saved."});
    EXPECT_EQ(countRows(db, "tBreeding"), 0);
}

// The season's activities as the window lists them: one changed on another
// computer since is not deleted, one deleted there neither opens nor is
// deleted again, and each says so.
TEST_F(BreedingWindowsTest, ListedActivitiesChangedOrDeletedElsewhere) {
    // Status row 0. The first covering will be changed and the second deleted from another
    // connection after the window has listed both.
    const SeasonWithCoverings season = seasonWithTwoCoverings(0);
    const SeasonEntry& changed = season.first;
    const SeasonEntry& gone = season.second;

    Breeding w(db);
    w.fillMares();
    field(&w, "txtSeason")->setText("2011");
    click(&w, "btnNext");
    auto* list = child<SortableList>(&w, "LVActivities");
    ASSERT_EQ(list->count(), 2);
    {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other,
                "UPDATE tBreedingActivity SET dteDate = '2011/03/02' WHERE BreedingActivityIR = ?",
                {changed.entryIR});
        execSql(*other, "DELETE FROM tBreedingActivity WHERE BreedingActivityIR = ?",
                {gone.entryIR});
    }
    prompts->clear();
    list->selectKey(gone.entryIR);
    click(&w, "btnActivityView");
    EXPECT_EQ(prompts->texts(), QStringList{RecordGoneText()});
    // The vanished entry opens no dialog, and the list is reloaded, so it shows the changed date.
    EXPECT_EQ(prompts->unscripted(), 0);  // no entry window was opened
    // The list shows what is stored now; the changed entry as changed.
    EXPECT_EQ(list->columnTexts(0), QStringList{"2011/03/02"});

    // A second window loads the activities after the first changes, then the notes change again
    // elsewhere, so its listed copy is stale. Yes to the delete is answered with the
    // changed-record message, and the row stays.
    Breeding before(db);
    before.fillMares();
    field(&before, "txtSeason")->setText("2011");
    click(&before, "btnNext");
    SortableList* stale = child<SortableList>(&before, "LVActivities");
    {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other,
                "UPDATE tBreedingActivity SET memNotes = 'Rechecked' WHERE "
                "BreedingActivityIR = ?",
                {changed.entryIR});
    }
    prompts->clear();
    stale->selectKey(changed.entryIR);
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&before, "btnActivityDelete");
    EXPECT_EQ(prompts->lastText(), RecordChangedText());
    EXPECT_EQ(countRows(db, "tBreedingActivity"), 1);
}

// A new yard, as its first start leaves it: a mare's season is recorded
// without first keeping a colour list.
class NewYardBreedingTest : public DbTest {
  protected:
    // Only a mare is stored: no colours or other catalogues unless a test seeds them.
    void SetUp() override {
        DbTest::SetUp();
        mare = insertRow(db, "tHorse", {{"strName", "BELLA"}, {"refGenderID", kMareGender}});
    }
    // Opens the mare's 2011 season and enters a stallion.
    void enterSeason(Breeding& w) {
        w.fillMares();
        child<QLineEdit>(&w, "txtSeason")->setText("2011");
        child<QPushButton>(&w, "btnNext")->click();
        EXPECT_EQ(w.windowTitle(), "Breeding Horses - BELLA, season 2011");
        child<QLineEdit>(&w, "txtstrStallion")->setText("Night Dancer");
    }
    qint64 mare = 0;
};

// Seeding succeeds once and refuses a second run, and afterwards every catalogue a season may need
// has rows, so the save raises no prompt at all.
TEST_F(NewYardBreedingTest, ASeasonIsSavedOnANewYardWithoutADetour) {
    // As the first start does.
    ASSERT_TRUE(SeedDefaultRecords(db, [] { return QStringLiteral("x"); }));
    SeedNewYardLists(db);
    EXPECT_FALSE(SeedDefaultRecords(db, [] { return QStringLiteral("x"); }));
    for (const char* table :
         {"tColour", "tGender", "tTrack", "tTrainingActivities", "tHealthFarrier",
          "tHealthDeworming", "tHealthImmunisation", "tHealthDental", "tBreedingActivityType",
          "tBreedingPregnancyTest", "tBreedingStatus"}) {
        EXPECT_GT(countRows(db, table), 0) << table;
    }
    Breeding w(db);
    enterSeason(w);
    child<QPushButton>(&w, "btnAcceptBack")->click();
    EXPECT_TRUE(prompts->records().empty()) << prompts->lastText().toStdString();
    ASSERT_EQ(countRows(db, "tBreeding"), 1);
    EXPECT_EQ(w.windowTitle(), "Breeding Horses");
}

// Without seeding the colour list is empty. Yes to the offer opens the colour dialog, and the
// colour entered there is stored on the season.
TEST_F(NewYardBreedingTest, AnEmptyColourListIsFilledFromTheSeason) {
    // A yard whose colour list was emptied.
    Breeding w(db);
    enterSeason(w);
    prompts->queueAnswer(PromptAnswer::Yes);
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "ColourDetails");
        child<QLineEdit>(d, "txtstrDescription")->setText("Liver Chestnut");
        child<QPushButton>(d, "btnAccept")->click();
        return d->result();
    });
    child<QPushButton>(&w, "btnAcceptBack")->click();
    ASSERT_FALSE(prompts->records().empty());
    EXPECT_EQ(prompts->records().front().text,
              "Colour: the colour list is empty. A season record needs a colour; add one now?");
    ASSERT_EQ(countRows(db, "tBreeding"), 1);
    EXPECT_EQ(scalar(db,
                     "SELECT c.strDescription FROM tBreeding b JOIN tColour c "
                     "ON c.ColourIR = b.refColourID")
                  .toString(),
              "Liver Chestnut");

    // No answers: the refusal as before, nothing stored.
    Breeding again(db);
    // Both tables are emptied for a fresh attempt. Answering No falls back to the plain colour
    // refusal, and nothing is stored.
    execSql(db, "DELETE FROM tBreeding");
    execSql(db, "DELETE FROM tColour");
    enterSeason(again);
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::No);
    child<QPushButton>(&again, "btnAcceptBack")->click();
    EXPECT_EQ(prompts->lastText(), "A Colour must be selected.");
    EXPECT_EQ(countRows(db, "tBreeding"), 0);
}

}  // namespace
}  // namespace kelvo::test
