// The health windows driven as a user drives them: schedules, a horse's
// regular and farrier records with their charge, many horses, irregular
// visits and blood tests, and how the program reaches them.

#include <map>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "common/ui/Lists.h"
#include "common/ui/PictureBox.h"
#include "common/ui/WindowRegistry.h"
#include "db/RecordStamp.h"
#include "health/Health.h"
#include "health/ui/Health.h"
#include "health/ui/HealthHorseBloodRecords.h"
#include "health/ui/HealthHorseIrregular.h"
#include "health/ui/HealthHorseRegular.h"
#include "health/ui/HealthManyHorses.h"
#include "ledger/PostingRights.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "masterdata/Horses.h"
#include "masterdata/ui/HorseDoors.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

// Fixture for driving the health windows through their widgets, found by object name. It builds on
// DebtorsTest, which supplies db, prompts, the owner, horse and item builders and the balance
// reader these tests use.
class HealthWindowsTest : public DebtorsTest {
  protected:
    // Saves a new schedule entry of the given kind: id 0 with description, interval in days and
    // default item key gl. A gl of 0 is stored as no default item, as the refGLID = 0 check in the
    // first test shows. The returned key is used as a record's treatmentId.
    qint64 addTreatment(HealthKind kind, const QString& description, qint64 days, qint64 gl = 0) {
        return SaveTreatment(db, kind, {0, description, days, gl});
    }
    // Finds a line edit under w by its object name.
    static QLineEdit* field(QWidget* w, const QString& name) { return child<QLineEdit>(w, name); }
    // click() runs the button's handlers before press returns, so any modal queued in prompts has
    // already run when the next line checks the outcome.
    static void press(QWidget* w, const QString& button) { child<QPushButton>(w, button)->click(); }
    // Selects an entry by its visible text. ASSERT_GE in a void helper returns only from this
    // helper, not from the test; the text streamed into the failure names the missing entry.
    static void pick(QWidget* w, const QString& combo, const QString& text) {
        QComboBox* box = child<QComboBox>(w, combo);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // Flattens a list into one string per row, with cells joined by '|', for example "Float|180",
    // so a whole list compares in one expectation.
    static QStringList rowTexts(SortableList* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c) {
                cells << list->row(i)->text(c);
            }
            out << cells.join('|');
        }
        return out;
    }
};

// A two-week interval is stored and shown as 14 days. A second schedule entry with an existing
// description is refused with a warning, and the dialog stays open for editing.
TEST_F(HealthWindowsTest, ScheduleAddStoresWeeksAsDaysAndRefusesDuplicates) {
    addTreatment(HealthKind::Dental, "Float", 180);
    Health list(db, HealthKind::Dental);
    list.fill();
    EXPECT_EQ(list.windowTitle(), "Health : Dental");
    // A default item with amount 300; the dialog later shows it as "300.00" in a read-only field
    // once the item is chosen.
    const qint64 item = addItem({"Dentist", 300, true});

    // The callback runs when the details dialog opens. Its return value becomes the dialog's
    // result, which tells the list window whether to store anything.
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Health : Dental Details");
        EXPECT_FALSE(child<QWidget>(d, "fraDefaultCharge")->isVisibleTo(d));
        field(d, "txtstrDescription")->setText("Float");
        field(d, "txtlngDaysFrequency")->setText("2");
        pick(d, "cmbFrequency", "Weeks");
        // This accept is refused, so the same dialog stays open and the callback goes on to rename
        // the entry to "Check".
        press(d, "btnAccept");  // refused: the name exists
        field(d, "txtstrDescription")->setText("Check");
        child<QCheckBox>(d, "chkDefaultCharge")->setChecked(true);
        EXPECT_TRUE(child<QWidget>(d, "fraDefaultCharge")->isVisibleTo(d));
        choose(*static_cast<QDialog*>(d), "cmbCharge", item);
        EXPECT_EQ(field(d, "txtdblAmount")->text(), "300.00");
        EXPECT_TRUE(field(d, "txtdblAmount")->isReadOnly());
        press(d, "btnAccept");
        return d->result();
    });
    press(&list, "btnAdd");
    // The successful accept raises no prompt, so exactly one message is recorded: the duplicate
    // warning.
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_EQ(prompts->last().text, "Float already exists!");
    EXPECT_EQ(prompts->last().title, "Warning: Item already exists");
    // The existing entry keeps 180 days; the new entry has 2 weeks × 7 = 14 days, listed after it.
    EXPECT_EQ(rowTexts(list.list()), QStringList({"Float|180", "Check|14"}));
    EXPECT_EQ(countRows(db, "tHealthDental",
                        QString("strDescription = 'Check' AND refGLID = %1").arg(item)),
              1);

    // Reopened: the interval in days and the item chosen; clearing the box
    // stores no default item.
    list.list()->setCurrentItem(list.list()->row(1));
    // On reopening, the stored interval comes back in days (14, "Days"), not in the weeks it was
    // typed in.
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(field(d, "txtlngDaysFrequency")->text(), "14");
        EXPECT_EQ(child<QComboBox>(d, "cmbFrequency")->currentText(), "Days");
        EXPECT_TRUE(child<QCheckBox>(d, "chkDefaultCharge")->isChecked());
        EXPECT_EQ(ChosenKey(child<QComboBox>(d, "cmbCharge")), item);
        child<QCheckBox>(d, "chkDefaultCharge")->setChecked(false);
        press(d, "btnAccept");
        return d->result();
    });
    press(&list, "btnModify");
    // Unticking the default charge stores refGLID 0 rather than keeping the item chosen earlier.
    EXPECT_EQ(countRows(db, "tHealthDental", "strDescription = 'Check' AND refGLID = 0"), 1);
}

// A schedule entry used by any horse's record cannot be deleted. Once unused, deleting it asks for
// confirmation: No keeps it and Yes removes it.
TEST_F(HealthWindowsTest, ScheduleDeleteRefusesATreatmentInUse) {
    const qint64 horse = addHorse("ALPHA");
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    Health list(db, HealthKind::Farrier);
    list.fill();
    HealthRecord r;
    r.horseId = horse;
    r.treatmentId = shoe;
    r.date = "2011/05/01";
    // The record that refers to Shoeing is saved without a charge (std::nullopt).
    SaveHealthRecord(db, HealthKind::Farrier, r, std::nullopt);
    // No answer is queued here, because the refusal is only a message and asks nothing.
    press(&list, "btnDelete");
    EXPECT_EQ(prompts->lastText(),
              "This Item has been assigned to one or more horses and cannot be deleted.");
    // Removes the only usage directly in the table so that the next delete gets as far as the
    // confirmation.
    execSql(db, "DELETE FROM tHorseHealthFarrier");
    prompts->queueAnswer(PromptAnswer::No);
    press(&list, "btnDelete");
    EXPECT_EQ(prompts->lastText(),
              "Are you sure you want to delete the farrier treatment Shoeing?");
    EXPECT_EQ(list.list()->count(), 1);
    prompts->queueAnswer(PromptAnswer::Yes);
    press(&list, "btnDelete");
    EXPECT_EQ(list.list()->count(), 0);
    // Empties the record so that only the three messages below are counted.
    prompts->clear();
    // With the list now empty, each of View, Modify and Delete shows the same selection message,
    // giving three identical texts.
    for (const char* b : {"btnView", "btnModify", "btnDelete"}) {
        press(&list, b);
    }
    EXPECT_EQ(prompts->texts(), QStringList(3, "First select a Medical Visit!"));
}

// A farrier record with a charge splits the amount among the horse's partners by share. Unticking
// the charge removes it, and deleting the record reverses the balances.
TEST_F(HealthWindowsTest, FarrierVisitWithChargeMovesTheOwnersAndDeletingPutsThemBack) {
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 b = addOwner({"Brown", "Bob"});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 60);
    addPartner(horse, b, 40);
    // The fourth field set to true shows up as bDiscountable = 1 on the stored charge; the amount
    // 120 is proposed when the treatment's default item is this one.
    const qint64 shoeItem = addItem({"Shoeing all round", 120, false, true});
    addItem({"Another item", 5});
    // Shoeing, every 42 days, with shoeItem as its default; Trim has no default item.
    addTreatment(HealthKind::Farrier, "Shoeing", 42, shoeItem);
    addTreatment(HealthKind::Farrier, "Trim", 28);

    HealthHorseFarrier w(db);
    w.showHorse(horse, "ALPHA");
    EXPECT_EQ(w.windowTitle(), "Horse Health : ALPHA  -  Farrier");
    press(&w, "btnView");
    EXPECT_EQ(prompts->lastText(), "First select a farrier activity!");

    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Horse Health : ALPHA  -  Farrier Details");
        EXPECT_EQ(field(d, "txtHorseCode")->text(), "00001");
        EXPECT_EQ(field(d, "txtHorseName")->text(), "ALPHA");
        EXPECT_EQ(child<QComboBox>(d, "cmbHealth")->currentText(), "Shoeing");
        EXPECT_EQ(field(d, "txtdteDate")->text(), "2011/05/15");
        // The treatment proposes its default item.
        EXPECT_EQ(ChosenKey(child<QComboBox>(d, "cmbCharge")), shoeItem);
        EXPECT_EQ(field(d, "txtstrDescription")->text(), "Shoeing all round");
        EXPECT_EQ(field(d, "txtdblAmount")->text(), "120.00");
        // The default item is proposed, but charging stays off until the box is ticked.
        EXPECT_FALSE(child<QCheckBox>(d, "chkCharge")->isChecked());
        child<QCheckBox>(d, "chkCharge")->setChecked(true);
        field(d, "txtdblAmount")->setText("100");
        // Typed with dashes, the date is stored as 2011/05/02, as the charge and record queries
        // below show.
        field(d, "txtdteDate")->setText("2011-05-02");
        child<QPlainTextEdit>(d, "txtmemNotes")->setPlainText("front shoes");
        press(d, "btnAccept");
        return d->result();
    });
    press(&w, "btnAdd");
    EXPECT_EQ(prompts->unscripted(), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge",
                        "dblAmount = 100 AND dteDate = '2011/05/02' AND "
                        "strDescription = 'Shoeing all round' AND bDiscountable = 1"),
              1);
    // The subquery works because exactly one charge row exists at this point.
    EXPECT_EQ(
        countRows(db, "tHorseHealthFarrier",
                  "dteDate = '2011/05/02' AND memNotes = 'front shoes' AND refGLHorseChargeID "
                  "= (SELECT GLHorseChargeIR FROM tGLHorseCharge)"),
        1);
    // The next due date is 2011/05/02 + 42 days = 2011/06/13.
    EXPECT_EQ(rowTexts(w.list()), QStringList{"Shoeing|2011/05/02|2011/06/13"});
    // The 100 charged splits 60/40: Adams gets 60 and Brown 40, checked here on two different
    // balance fields.
    EXPECT_NEAR(owner(a, "dblCurrent"), 60, 1e-9);
    EXPECT_NEAR(owner(b, "dblClosingBalance"), 40, 1e-9);

    // Modify shows the linked charge; clearing the box removes it.
    prompts->queueModal([&](QDialog* d) {
        EXPECT_TRUE(child<QCheckBox>(d, "chkCharge")->isChecked());
        EXPECT_EQ(field(d, "txtdblAmount")->text(), "100.00");
        EXPECT_EQ(child<QPlainTextEdit>(d, "txtmemNotes")->toPlainText(), "front shoes");
        child<QCheckBox>(d, "chkCharge")->setChecked(false);
        press(d, "btnAccept");
        return d->result();
    });
    press(&w, "btnModify");
    // Unticking deletes the charge row and sets the record's link to 0, and both partners go back
    // to 0.
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier", "refGLHorseChargeID = 0"), 1);
    EXPECT_NEAR(owner(a, "dblCurrent"), 0, 1e-9);
    EXPECT_NEAR(owner(b, "dblClosingBalance"), 0, 1e-9);

    // Charged again, then deleted: the balances go back to nothing.
    prompts->queueModal([&](QDialog* d) {
        child<QCheckBox>(d, "chkCharge")->setChecked(true);
        press(d, "btnAccept");
        return d->result();
    });
    press(&w, "btnModify");
    EXPECT_NEAR(owner(a, "dblCurrent"), 72, 1e-9);  // the item's 120
    prompts->queueAnswer(PromptAnswer::Yes);
    // Deleting with Yes removes both the record and its linked charge, and all balances return to
    // 0.
    press(&w, "btnDelete");
    EXPECT_EQ(prompts->lastText(),
              "Are you sure you want to delete ALPHA's farrier record Shoeing of 2011/05/02?");
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 0);
    EXPECT_NEAR(owner(a, "dblCurrent"), 0, 1e-9);
    EXPECT_NEAR(owner(a, "dblClosingBalance"), 0, 1e-9);
    EXPECT_NEAR(owner(b, "dblClosingBalance"), 0, 1e-9);
}

// The charge page refuses an amount that is no amount or nothing, naming
// the field; nothing is stored.
TEST_F(HealthWindowsTest, AChargeOfNothingOrNoAmountIsRefused) {
    // Each case uses a fresh details dialog, opened directly rather than from the list window, so
    // no text or prompt carries over from the previous case.
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 100);
    addItem({"Shoeing all round", 120});
    addTreatment(HealthKind::Farrier, "Shoeing", 42);
    // Pairs of typed amount and expected message: zero, trailing letters, empty, and three
    // decimals.
    const std::pair<const char*, const char*> cases[] = {
        {"0.00", "Amount must be more than 0.00."},
        {"12abc", "Amount must be a number, such as 1,500.00."},
        {"", "Amount must be a number, such as 1,500.00."},
        {"1.234", "Amount takes at most two decimals, such as 1,500.50."},
    };
    for (const auto& [typed, message] : cases) {
        prompts->clear();
        HealthHorseRegularDetails d(db);
        // These members are set before InitForm, which is the order the test uses to open the
        // dialog in add mode for ALPHA's farrier records.
        d.g_strTableName = "Farrier";
        d.g_DetailView = HealthHorseRegularDetails::kAdd;
        d.g_HorseIR = horse;
        d.g_HorseName = "ALPHA";
        d.InitForm();
        child<QCheckBox>(&d, "chkCharge")->setChecked(true);
        field(&d, "txtdblAmount")->setText(typed);
        press(&d, "btnAccept");
        EXPECT_EQ(prompts->texts(), QStringList{message}) << typed;
        // A refused accept leaves the dialog not accepted, so the caller would store nothing.
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    // After all four refusals no record, no charge and no balance change exist.
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_EQ(owner(a, "dblClosingBalance"), 0);
}

// Without the Debtors right the charge page shows a stored charge but
// cannot raise, change or clear one; the record itself is saved.
TEST_F(HealthWindowsTest, WithoutTheDebtorsRightTheChargeCannotBeTouched) {
    // A record that already has a charge is saved directly, before the right is removed.
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 100);
    const qint64 item = addItem({"Shoeing all round", 120});
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42, item);
    HealthRecord charged;
    charged.horseId = horse;
    charged.treatmentId = shoe;
    charged.date = "2011/05/10";
    HorseEntry c;
    c.accountNameId = 4;
    c.description = "Shoeing all round";
    c.amount = 120;
    const qint64 id = SaveHealthRecord(db, HealthKind::Farrier, charged, c);

    // The right is turned off for this test only. The destructor turns it back on even when an
    // ASSERT leaves the test early, so later tests keep the right.
    struct RightGuard {
        RightGuard() { SetMayPostMoney(false); }
        ~RightGuard() { SetMayPostMoney(true); }
    } noRight;
    HealthHorseFarrier w(db);
    w.showHorse(horse, "ALPHA");
    prompts->queueModal([&](QDialog* d) {
        // For a new record the charge box is disabled and unticked, and the note label explains
        // why. The record is still saved, with charge link 0.
        EXPECT_FALSE(child<QCheckBox>(d, "chkCharge")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(d, "chkCharge")->isChecked());
        EXPECT_EQ(child<QLabel>(d, "lblChargeNote")->text(), "(Charging needs the Debtors right)");
        child<QPlainTextEdit>(d, "txtmemNotes")->setPlainText("trim only");
        press(d, "btnAccept");
        return d->result();
    });
    press(&w, "btnAdd");
    EXPECT_EQ(
        countRows(db, "tHorseHealthFarrier", "memNotes = 'trim only' AND refGLHorseChargeID = 0"),
        1);

    // Selects the already-charged record saved above by its key.
    w.list()->selectKey(id);
    prompts->queueModal([&](QDialog* d) {
        // A stored charge is still shown, ticked with its amount, but cannot be unticked.
        EXPECT_TRUE(child<QCheckBox>(d, "chkCharge")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "chkCharge")->isEnabled());
        EXPECT_EQ(field(d, "txtdblAmount")->text(), "120.00");
        // A new date would post the charge anew: refused, nothing stored.
        field(d, "txtdteDate")->setText("2011/05/12");
        press(d, "btnAccept");
        // endsWith allows text before the sentence; the failure output prints the whole message.
        EXPECT_TRUE(prompts->lastText().endsWith(
            "Only a user with the Debtors right can charge owners. The charge was not saved."))
            << prompts->lastText().toStdString();
        EXPECT_NE(d->result(), QDialog::Accepted);
        // Restoring the original date keeps the stored charge as it is, so only the changed notes
        // are saved.
        field(d, "txtdteDate")->setText("2011/05/10");
        child<QPlainTextEdit>(d, "txtmemNotes")->setPlainText("front shoes");
        press(d, "btnAccept");
        return d->result();
    });
    press(&w, "btnModify");
    EXPECT_EQ(
        countRows(db, "tHorseHealthFarrier", "memNotes = 'front shoes' AND dteDate = '2011/05/10'"),
        1);
    // The charge row and Adams's 120 balance are untouched.
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_NEAR(owner(a, "dblClosingBalance"), 120, 1e-9);
}

// View mode hides Accept and stores no edits. After CloseHealthChargeLinks the record's details
// dialog drops the charge tab, and saving notes leaves the charge row in place.
TEST_F(HealthWindowsTest, ViewNeverSavesAndAClosedRecordHasNoChargePage) {
    const qint64 horse = addHorse("ALPHA");
    const qint64 worm = addTreatment(HealthKind::Deworming, "Wormer", 60);
    HealthRecord r;
    r.horseId = horse;
    r.treatmentId = worm;
    r.date = "2011/05/01";
    HorseEntry charge;
    charge.accountNameId = 4;
    charge.description = "Wormer";
    charge.amount = 30;
    const qint64 id = SaveHealthRecord(db, HealthKind::Deworming, r, charge);

    HealthHorseRegular w(db);
    w.showHorse(horse, "ALPHA");
    EXPECT_EQ(w.windowTitle(), "Horse Health : ALPHA  -  Deworming");
    prompts->queueModal([&](QDialog* d) {
        EXPECT_FALSE(child<QPushButton>(d, "btnAccept")->isVisibleTo(d));
        EXPECT_TRUE(static_cast<HealthHorseRegularDetails*>(d)->hasChargePage());
        child<QPlainTextEdit>(d, "txtmemNotes")->setPlainText("changed");
        press(d, "btnAccept");  // hidden; does nothing
        // Rejected is returned directly because the hidden Accept button sets no result.
        return QDialog::Rejected;
    });
    press(&w, "btnView");
    // The notes typed in View are not stored; IFNULL treats a null memNotes the same as an empty
    // one.
    EXPECT_EQ(countRows(db, "tHorseHealthDeworming", "IFNULL(memNotes, '') = ''"), 1);

    // After this call the record's link reads -1, as the query below shows, and the dialog no
    // longer offers a charge page.
    CloseHealthChargeLinks(db);
    prompts->queueModal([&](QDialog* d) {
        EXPECT_FALSE(static_cast<HealthHorseRegularDetails*>(d)->hasChargePage());
        // Only one tab remains once the charge page is gone.
        EXPECT_EQ(child<QTabWidget>(d, "tabHealth")->count(), 1);
        child<QPlainTextEdit>(d, "txtmemNotes")->setPlainText("after month end");
        press(d, "btnAccept");
        return d->result();
    });
    press(&w, "btnModify");
    EXPECT_EQ(countRows(db, "tHorseHealthDeworming",
                        QString("HealthIR = %1 AND refGLHorseChargeID = -1 AND memNotes = 'after "
                                "month end'")
                            .arg(id)),
              1);
    // The closed charge keeps its 30, unaffected by the modify.
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "dblAmount = 30"), 1);
}

// The kind buttons cycle Deworming → Immunisation → Dental → Deworming. Of two records, the later
// one is coloured red.
TEST_F(HealthWindowsTest, RegularWindowStepsThroughItsKindsAndColoursTheOverdue) {
    const qint64 horse = addHorse("ALPHA");
    const qint64 flu = addTreatment(HealthKind::Immunisation, "Flu", 10);
    // Two Flu records, 30 days apart, with a 10-day interval.
    for (const char* date : {"2011/04/01", "2011/05/01"}) {
        HealthRecord r;
        r.horseId = horse;
        r.treatmentId = flu;
        r.date = date;
        SaveHealthRecord(db, HealthKind::Immunisation, r, std::nullopt);
    }
    HealthHorseRegular w(db);
    w.showHorse(horse, "ALPHA");
    QStringList captions;
    // Three presses starting from Deworming come back to Deworming, per the captions checked
    // below.
    for (int i = 0; i < 3; ++i) {
        press(&w, "btnNextKind");
        // Takes the kind after "-  " in a title such as "Horse Health : ALPHA  -  Immunisation".
        captions << w.windowTitle().section("-  ", 1);
        if (w.kind() == HealthKind::Immunisation) {
            ASSERT_EQ(w.list()->count(), 2);
            EXPECT_EQ(w.list()->row(0)->foreground(0).color(), QColor(Qt::black));
            // Row 1, the later record, is due 2011/05/01 + 10 = 2011/05/11 and is red, while row 0
            // stays black.
            EXPECT_EQ(w.list()->row(1)->foreground(0).color(), QColor(Qt::red));
            EXPECT_EQ(w.list()->row(1)->text(2), "2011/05/11");
        } else {
            EXPECT_EQ(w.list()->count(), 0);
        }
    }
    EXPECT_EQ(captions, QStringList({"Immunisation", "Dental", "Deworming"}));
    // Previous from Deworming goes back to Dental.
    press(&w, "btnPreviousKind");
    EXPECT_EQ(w.kind(), HealthKind::Dental);
    // Opened again for a horse, the window starts on deworming.
    w.showHorse(horse, "ALPHA");
    EXPECT_EQ(w.windowTitle(), "Horse Health : ALPHA  -  Deworming");
}

// The wizard records one treatment for several chosen horses, with one charge each, split among
// each horse's partners. An inactive horse needs a confirmation first.
TEST_F(HealthWindowsTest, ManyHorsesRecordsAndChargesEveryChosenHorse) {
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 b = addOwner({"Brown", "Bob"});
    const qint64 h1 = addHorse("ALPHA");
    // BRAVO is inactive, so the list shows it as "Inactive" and it triggers the question on
    // accept.
    const qint64 h2 = addHorse("BRAVO", /*active=*/false);
    const qint64 h3 = addHorse("CHARLIE");
    addPartner(h1, a, 50);
    addPartner(h1, b, 50);
    addPartner(h2, a, 100);
    // CHARLIE's partner shares are set, but CHARLIE ends up unchosen, so Brown's balance comes
    // only from ALPHA.
    addPartner(h3, b, 25);
    const qint64 wormItem = addItem({"Deworming", 45});
    addTreatment(HealthKind::Deworming, "Wormer", 60, wormItem);
    addTreatment(HealthKind::Farrier, "Shoeing", 42);

    HealthManyHorses w(db);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Horse Health Details");
    EXPECT_EQ(child<QComboBox>(&w, "cmbHealthType")->currentText(), "Farrier");
    auto* horses = child<SelectionList>(&w, "LVHorse");
    EXPECT_EQ(horses->columnTexts(2), QStringList({"Active", "Inactive", "Active"}));
    horses->setSelected(horses->row(1), true);
    press(&w, "btnSelectActive");  // adds the active ones, keeps BRAVO
    EXPECT_EQ(horses->selectedCount(), 3);
    // Unchoosing CHARLIE leaves ALPHA and BRAVO. Select Inactive then adds BRAVO, which is already
    // chosen, so the count stays 2.
    horses->setSelected(horses->row(2), false);
    press(&w, "btnSelectInactive");
    EXPECT_EQ(horses->selectedCount(), 2);

    pick(&w, "cmbHealthType", "Deworming");
    // Page 0 hides Back and Accept; Accept appears only on the last page, where Next is hidden.
    EXPECT_FALSE(child<QPushButton>(&w, "btnBack")->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>(&w, "btnAccept")->isVisibleTo(&w));
    press(&w, "btnNext");
    EXPECT_EQ(w.page(), 1);
    EXPECT_EQ(child<QComboBox>(&w, "cmbHealth")->currentText(), "Wormer");
    field(&w, "txtdteDate")->setText("2011/05/12");
    press(&w, "btnNext");
    EXPECT_EQ(w.page(), 2);
    EXPECT_TRUE(child<QPushButton>(&w, "btnAccept")->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>(&w, "btnNext")->isVisibleTo(&w));
    // The amount is proposed from Wormer's default item, 45.
    EXPECT_EQ(field(&w, "txtdblAmount")->text(), "45.00");
    child<QCheckBox>(&w, "chkCharge")->setChecked(true);
    field(&w, "txtdblAmount")->setText("100");
    // BRAVO is inactive: asked first; No stores nothing.
    prompts->queueAnswer(PromptAnswer::No);
    press(&w, "btnAccept");
    // Answering No stores nothing for any horse and keeps the wizard open, so it can be accepted
    // again.
    EXPECT_EQ(prompts->texts(),
              QStringList{"BRAVO is inactive. Record the treatment for this horse too?"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(countRows(db, "tHorseHealthDeworming"), 0);
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Yes);
    press(&w, "btnAccept");

    EXPECT_EQ(prompts->texts(),
              (QStringList{"BRAVO is inactive. Record the treatment for this horse too?",
                           "Wormer (Deworming) recorded for 2 horses on 2011/05/12, each with a "
                           "charge of 100.00."}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.writtenCount(), 2);
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "dblAmount = 100 AND dteDate = '2011/05/12'"), 2);
    EXPECT_EQ(countRows(db, "tHorseHealthDeworming",
                        QString("refGLID = %1 AND refGLHorseChargeID > 0").arg(wormItem)),
              2);
    // Each horse is charged 100. Adams gets 50 from ALPHA plus 100 from BRAVO, which is 150; Brown
    // gets 50 from ALPHA.
    EXPECT_NEAR(owner(a, "dblCurrent"), 150, 1e-9);
    EXPECT_NEAR(owner(b, "dblCurrent"), 50, 1e-9);
}

// A chosen horse deleted on another computer while the records are saved:
// the save waits for the delete, stores neither a record nor a charge for
// that horse, stores the others' and names the horse left out.
TEST_F(HealthWindowsTest, ManyHorsesStoresNothingForAHorseDeletedElsewhereMeanwhile) {
    // Both horses are chosen through Select All; BRAVO is deleted by the second connection while
    // the accept runs.
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 alpha = addHorse("ALPHA");
    const qint64 bravo = addHorse("BRAVO", /*active=*/false);
    addPartner(alpha, a, 100);
    addPartner(bravo, a, 100);
    // Shoeing's default item is Farrier at 80, which becomes the amount charged once the box is
    // ticked.
    addTreatment(HealthKind::Farrier, "Shoeing", 42, addItem({"Farrier", 80}));
    HealthManyHorses w(db);
    w.show();
    press(&w, "btnSelectAll");
    press(&w, "btnNext");
    field(&w, "txtdteDate")->setText("2011/05/12");
    press(&w, "btnNext");
    child<QCheckBox>(&w, "chkCharge")->setChecked(true);
    prompts->queueAnswer(PromptAnswer::Yes);  // BRAVO is inactive
    whileAnotherComputerWrites([&](Database& other) { DeleteHorse(other, bravo); },
                               [&] { press(&w, "btnAccept"); });
    // The summary counts only stored horses and uses the singular form: "1 horse", "with a charge"
    // rather than "each with".
    EXPECT_EQ(prompts->texts(),
              (QStringList{"BRAVO is inactive. Record the treatment for this horse too?",
                           "BRAVO was deleted on another computer after you chose it. Nothing has "
                           "been stored for it.",
                           "Shoeing (Farrier) recorded for 1 horse on 2011/05/12, with a charge of "
                           "80.00."}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.writtenCount(), 1);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 1);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier", "refHorseID = " + QString::number(alpha)), 1);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "refHorseID = " + QString::number(alpha)), 1);
    // Only ALPHA's 80 reaches Adams, who owns all of it.
    EXPECT_NEAR(owner(a, "dblCurrent"), 80, 1e-9);
}

// A horse's farrier record whose treatment, or whose horse, another computer
// deletes while the record is saved: the save waits for the delete, then
// stores neither the record nor its charge, and says what went.
TEST_F(HealthWindowsTest, AOneHorseRecordStoresNothingForATreatmentOrHorseDeletedElsewhere) {
    // ALPHA is inactive, yet only the deletion message is recorded, so the single-horse dialog
    // asks no inactive question.
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 horse = addHorse("ALPHA", /*active=*/false);
    addPartner(horse, a, 100);
    const qint64 item = addItem({"Farrier", 80});
    addTreatment(HealthKind::Farrier, "Shoeing", 42, item);
    const qint64 trim = addTreatment(HealthKind::Farrier, "Trim", 28, item);
    HealthHorseFarrier w(db);
    w.showHorse(horse, "ALPHA");
    // The modal callback captures treatment and gone by reference. That holds because press runs
    // the dialog before addRecord returns.
    const auto addRecord = [&](const QString& treatment,
                               const std::function<void(Database&)>& gone) {
        prompts->queueModal([&](QDialog* d) {
            pick(d, "cmbHealth", treatment);
            child<QCheckBox>(d, "chkCharge")->setChecked(true);
            whileAnotherComputerWrites(gone, [&] { press(d, "btnAccept"); });
            // The refused save leaves the dialog open, so it is closed here for the modal call to
            // return.
            d->reject();
            return d->result();
        });
        press(&w, "btnAdd");
    };

    addRecord("Trim", [&](Database& other) { DeleteTreatment(other, HealthKind::Farrier, trim); });
    EXPECT_EQ(prompts->texts(),
              QStringList{"The farrier treatment you chose was deleted on another computer. "
                          "Nothing has been stored: choose another."});
    // Only Trim was deleted; Shoeing remains in the schedule.
    EXPECT_EQ(countRows(db, "tHealthFarrier"), 1);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_NEAR(owner(a, "dblCurrent"), 0, 1e-9);

    prompts->clear();
    addRecord("Shoeing", [&](Database& other) { DeleteHorse(other, horse); });
    EXPECT_EQ(prompts->texts(), QStringList{RecordDeletedText()});
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_NEAR(owner(a, "dblCurrent"), 0, 1e-9);
    EXPECT_NEAR(owner(a, "dblClosingBalance"), 0, 1e-9);
}

// Accepting with no treatment, or with no horse chosen, is refused. The refusal for horses returns
// the wizard to page 0, where horses are chosen, and stores nothing.
TEST_F(HealthWindowsTest, ManyHorsesRefusesAcceptWithoutHorseOrTreatment) {
    addHorse("ALPHA");
    HealthManyHorses w(db);
    w.show();
    // Farrier is the kind first shown, and it has no treatments yet.
    press(&w, "btnNext");  // Farrier has no treatments
    press(&w, "btnNext");
    press(&w, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Health must be selected.");
    addTreatment(HealthKind::Farrier, "Shoeing", 42);
    press(&w, "btnBack");
    press(&w, "btnBack");
    // Going back to page 0 and forward again reloads the treatments, so the Shoeing added
    // meanwhile is now offered.
    press(&w, "btnNext");  // the list is read again
    press(&w, "btnNext");
    press(&w, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "At least one horse must be selected.");
    EXPECT_EQ(w.page(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 0);
}

// An irregular visit needs a vet, then a diagnosis. A picture path whose file is missing is stored
// and shown again, though no picture loads.
TEST_F(HealthWindowsTest, IrregularVisitNeedsVetAndDiagnosisAndKeepsAMissingPicture) {
    const qint64 horse = addHorse("ALPHA");
    HealthHorseIrregular w(db);
    w.showHorse(horse, "ALPHA");
    EXPECT_EQ(w.windowTitle(), "ALPHA : Irregular Medical Visit History");
    const QString gone = dataDir() + "/gone.jpg";
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "ALPHA : Horse Health Details");
        // Each refused accept records one message: first the vet, then, with the vet filled in,
        // the diagnosis.
        press(d, "btnAccept");
        field(d, "txtstrVet")->setText("Dr Who");
        press(d, "btnAccept");
        field(d, "txtstrDiagnosis")->setText("Cough");
        // Typed as day/month/year, the date is listed as 2011/05/03.
        field(d, "txtdteDate")->setText("3/5/2011");
        d->findChild<PictureBox*>()->setPath(gone);
        press(d, "btnAccept");
        return d->result();
    });
    press(&w, "btnAdd");
    EXPECT_EQ(prompts->texts(),
              QStringList({"Vet must be entered.", "Diagnosis must be entered."}));
    // Columns run date, diagnosis, vet.
    EXPECT_EQ(rowTexts(w.list()), QStringList{"2011/05/03|Cough|Dr Who"});
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(field(d, "txtstrPicturePath")->text(), gone);
        EXPECT_FALSE(d->findChild<PictureBox*>()->hasPicture());
        EXPECT_FALSE(child<QPushButton>(d, "btnAccept")->isVisibleTo(d));
        return QDialog::Rejected;
    });
    press(&w, "btnView");
    prompts->queueAnswer(PromptAnswer::Yes);
    press(&w, "btnDelete");
    EXPECT_EQ(countRows(db, "tHorseHealthIrregular"), 0);
}

// Blood records: a three-page dialog whose ESR 60 value is checked only on Accept. The list shows
// 24 columns, and deleting removes only the selected row.
TEST_F(HealthWindowsTest, BloodTestPagesChecksAndDelete) {
    const qint64 horse = addHorse("ALPHA");
    HealthHorseBloodRecords w(db);
    w.showHorse(horse, "ALPHA");
    EXPECT_EQ(w.windowTitle(), "Blood Records");
    EXPECT_EQ(w.list()->columnCount(), 24);
    press(&w, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "First select a Blood Record!");
    for (const char* value : {"41", "38"}) {
        // The callback captures value by reference; the loop variable is still alive because press
        // runs the dialog within the same iteration.
        prompts->queueModal([&](QDialog* d) {
            auto* dlg = static_cast<HealthHorseBloodRecordsDetails*>(d);
            EXPECT_EQ(d->windowTitle(), "Blood Record Details");
            EXPECT_EQ(field(d, "txtdblPCV")->text(), "0");
            EXPECT_FALSE(child<QPushButton>(d, "btnBack")->isVisibleTo(d));
            EXPECT_FALSE(child<QPushButton>(d, "btnAccept")->isVisibleTo(d));
            field(d, "txtdblPCV")->setText(value);
            field(d, "txtstrVet")->setText("Dr Who");
            field(d, "txtdblESR60")->setText("n/a");
            // Two Next presses pass despite "n/a", so the numeric check runs only when accepting.
            press(d, "btnNext");
            press(d, "btnNext");
            EXPECT_EQ(dlg->page(), 2);
            EXPECT_FALSE(child<QPushButton>(d, "btnNext")->isVisibleTo(d));
            press(d, "btnAccept");
            field(d, "txtdblESR60")->setText("7");
            press(d, "btnAccept");
            return d->result();
        });
        press(&w, "btnAdd");
    }
    // One refusal per record gives two messages.
    EXPECT_EQ(prompts->texts().count("ESR 60 is not numeric!"), 2);
    ASSERT_EQ(w.list()->count(), 2);
    EXPECT_EQ(w.list()->row(0)->text(0), "00001");
    EXPECT_EQ(w.list()->row(0)->text(3), "41");
    // Column 23, the last one, holds ESR 60.
    EXPECT_EQ(w.list()->row(1)->text(23), "7");
    w.list()->setCurrentItem(w.list()->row(0));
    prompts->queueAnswer(PromptAnswer::Yes);
    press(&w, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "Are you sure you want to delete this Blood Record Entry ?");
    EXPECT_EQ(countRows(db, "tBlood"), 1);
    // Only the row with PCV 41 is removed; the 38 record remains.
    EXPECT_EQ(countRows(db, "tBlood", "dblPCV = 38"), 1);
}

// Return moves the focus to the next field in screen order, in both the horse record dialog and
// the schedule dialog.
TEST_F(HealthWindowsTest, EnterWalksTheFieldsInScreenOrder) {
    const qint64 horse = addHorse("ALPHA");
    addTreatment(HealthKind::Farrier, "Shoeing", 42);
    // Records the focused widget's name, then presses Return on it. The window is shown and
    // activated, and events are processed first, so a focus widget exists. A missing focus records
    // an empty name and sends no key.
    auto walk = [](QDialog& d, const QStringList& expected) {
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        QStringList seen;
        for (int i = 0; i < expected.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            seen << (focus ? focus->objectName() : QString());
            if (focus) {
                QTest::keyClick(focus, Qt::Key_Return);
            }
        }
        EXPECT_EQ(seen, expected);
    };
    HealthHorseRegularDetails record(db);
    record.g_HorseIR = horse;
    record.g_HorseName = "ALPHA";
    record.InitForm();
    walk(record, {"cmbHealth", "txtdteDate", "txtmemNotes"});

    HealthDetails schedule(db, HealthKind::Farrier);
    schedule.InitForm();
    walk(schedule,
         {"txtstrDescription", "txtlngDaysFrequency", "cmbFrequency", "chkDefaultCharge"});
}

// Registration exposes six menu ids and four horse-button openers. An opener goes through
// openChild to build its window and shows the horse.
TEST_F(HealthWindowsTest, MenusAndHorseButtonsReachTheHealthWindows) {
    WindowRegistry registry;
    RegisterHealthWindows(registry);
    for (const char* id : {"mnuHealthFarrier", "mnuHealthDeworming", "mnuHealthImmunisation",
                           "mnuHealthDental", "mnuHealthManyHorses", "mnuMedicalCharges"}) {
        EXPECT_TRUE(registry.has(id)) << id;
    }
    for (HorseDoor door : {HorseDoor::Farrier, HorseDoor::MedicalRegular,
                           HorseDoor::MedicalIrregular, HorseDoor::BloodRecords}) {
        EXPECT_NE(HorseDoorOpenerFor(door), nullptr);
    }
    // A door opens its window through the main window and shows the horse.
    const qint64 horse = addHorse("ALPHA");
    // Owns each window built through openChild until the end of the test.
    std::vector<std::unique_ptr<QWidget>> opened;
    AppContext ctx{db, nullptr, nullptr, {}};
    // Builds the window through the registry's factory for the id. The context is passed by
    // reference, so the factory gets the same openChild.
    ctx.openChild = [&](const QString& id) -> QWidget* {
        opened.emplace_back((*registry.child(id))(ctx));
        return opened.back().get();
    };
    (*HorseDoorOpenerFor(HorseDoor::MedicalRegular))(ctx, horse, "ALPHA");
    // The MedicalRegular door opens exactly one window, the regular window, and it starts on
    // Deworming.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->windowTitle(), "Horse Health : ALPHA  -  Deworming");
    (*registry.command("mnuMedicalCharges"))(ctx);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1]->objectName(), "HealthManyHorses");
    // The openers are looked up without the registry, so they outlive it. Clearing them keeps them
    // from reaching later tests.
    for (HorseDoor door : {HorseDoor::Farrier, HorseDoor::MedicalRegular,
                           HorseDoor::MedicalIrregular, HorseDoor::BloodRecords}) {
        RegisterHorseDoor(door, nullptr);
    }
}

// The three schedule menus share one child window, which each command switches to its own kind and
// refills.
TEST_F(HealthWindowsTest, TheScheduleMenusSwitchOneHealthWindow) {
    WindowRegistry registry;
    RegisterHealthWindows(registry);
    // Rows are inserted straight into the tables, so each kind's list has a known content.
    insertRow(db, "tHealthFarrier", {{"strDescription", "Shoeing"}, {"lngDaysFrequency", 35}});
    insertRow(db, "tHealthDental", {{"strDescription", "Rasping"}, {"lngDaysFrequency", 365}});
    // The main window keeps one window per id and brings it back when asked again.
    std::map<QString, std::unique_ptr<QWidget>> open;
    AppContext ctx{db, nullptr, nullptr, {}};
    // Builds the window only the first time an id is asked for, then returns that same window.
    ctx.openChild = [&](const QString& id) -> QWidget* {
        auto& w = open[id];
        if (!w) {
            w.reset((*registry.child(id))(ctx));
        }
        return w.get();
    };
    (*registry.command("mnuHealthDental"))(ctx);
    ASSERT_EQ(open.size(), 1u);
    auto* w = open.begin()->second.get();
    EXPECT_EQ(w->windowTitle(), "Health : Dental");
    EXPECT_EQ(child<SortableList>(w, "LVHealth")->columnTexts(0), QStringList{"Rasping"});
    (*registry.command("mnuHealthFarrier"))(ctx);
    // Still one window, so the Farrier command reused the Dental one rather than opening a second.
    EXPECT_EQ(open.size(), 1u);
    EXPECT_EQ(w->windowTitle(), "Health : Farrier");
    EXPECT_EQ(child<SortableList>(w, "LVHealth")->columnTexts(0), QStringList{"Shoeing"});
    (*registry.command("mnuHealthImmunisation"))(ctx);
    EXPECT_EQ(w->windowTitle(), "Health : Immunisation");
    // Immunisation has no schedule rows, so the same list comes back empty.
    EXPECT_EQ(child<SortableList>(w, "LVHealth")->count(), 0);
}

}  // namespace
}  // namespace kelvo::test
