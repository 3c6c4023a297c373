// The training windows driven through their object names: the activity
// catalogue, daily training for one and many horses, forecast and leavings.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>

#include "common/ui/Lists.h"
#include "common/ui/WindowRegistry.h"
#include "db/RecordStamp.h"
#include "ledger/Ledger.h"
#include "masterdata/Horses.h"
#include "tests/training/TrainingFixture.h"
#include "training/ui/DailyTraining.h"
#include "training/ui/FeedLeavings.h"
#include "training/ui/ForecastTraining.h"
#include "training/ui/TrainingActivities.h"

namespace kelvo::test {
namespace {

// Builds a shared ledger setup: 15% VAT, tracks Sand and Grass, two charge items, Gallop with
// Gallop fee as its default charge and Walk with none. Ann pays VAT and Bob does not. ALPHA is
// owned 60% by Ann and 40% by Bob, BRAVO wholly by Bob, and inactive SLEEPY wholly by Ann. The
// balance checks in the tests below are derived from these shares.
class TrainingWindowsTest : public TrainingTest {
  protected:
    void SetUp() override {
        TrainingTest::SetUp();
        setSystem("dblVAT", 15);
        sand = addTrack("Sand");
        grass = addTrack("Grass");
        fee = addItem({"Gallop fee", 40, true, true, false});
        swimFee = addItem({"Swim fee", 25});
        gallop = addActivity("Gallop", fee);
        walk = addActivity("Walk");
        ann = addOwner({"Adams", "Ann", /*chargeVat=*/true});
        bob = addOwner({"Brown", "Bob"});
        alpha = addHorse("ALPHA");
        bravo = addHorse("BRAVO");
        sleepy = addHorse("SLEEPY", /*active=*/false);
        addPartner(alpha, ann, 60);
        addPartner(alpha, bob, 40);
        addPartner(bravo, bob, 100);
        addPartner(sleepy, ann, 100);
    }
    // Clicks a push button found by object name, since these windows are driven only through their
    // object names.
    static void click(QWidget& w, const QString& button) {
        child<QPushButton>(&w, button)->click();
    }
    static void tick(QWidget& w, const QString& box, bool on) {
        child<QCheckBox>(&w, box)->setChecked(on);
    }
    // Chooses rows of a many-horses window by horse name.
    static void chooseHorses(QDialog& w, const QStringList& names) {
        SelectionList* list = child<SelectionList>(&w, "LVHorse");
        // toggle flips each matching row, so this assumes none of the named horses is chosen yet.
        // Rows are matched on the name in column 1.
        for (int i = 0; i < list->count(); ++i) {
            if (names.contains(list->row(i)->text(1))) {
                list->toggle(list->row(i));
            }
        }
    }
    // Counts daily training records, optionally filtered by a raw SQL where clause.
    int dailyCount(const QString& where = {}) {
        return countRows(db, "tTrainingHorseActivities", where);
    }

    // Keys filled in by SetUp; the tests use them to choose combo entries and build where clauses.
    qint64 sand = 0, grass = 0, fee = 0, swimFee = 0, gallop = 0, walk = 0;
    qint64 ann = 0, bob = 0, alpha = 0, bravo = 0, sleepy = 0;
};

TEST_F(TrainingWindowsTest, ActivityCatalogueAddsChecksAndGuardsDeletion) {
    TrainingActivities list(db);
    list.fill();
    SortableList* rows = child<SortableList>(&list, "LVTrainingActivities");
    // The catalogue lists descriptions in alphabetical order, which is why the new Canter appears
    // first once it is added.
    EXPECT_EQ(rows->columnTexts(1), (QStringList{"Gallop", "Walk"}));

    // A new activity: a blank description is refused; "Default Charge ?"
    // unticked stores no charge item, whatever the hidden list shows.
    prompts->queueModal([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "TrainingActivitiesDetails");
        // The charge frame stays hidden until "Default Charge ?" is ticked.
        EXPECT_FALSE(child<QGroupBox>(d, "fraDefaultCharge")->isVisibleTo(d));
        child<QPushButton>(d, "btnAccept")->click();
        EXPECT_EQ(prompts->lastText(), "Description must be entered.");
        child<QLineEdit>(d, "txtstrDescription")->setText("Canter");
        child<QCheckBox>(d, "chkDefaultCharge")->setChecked(true);
        QComboBox* item = child<QComboBox>(d, "cmbCharge");
        // Picking Swim fee fills the amount from that item, 25.00, before the box is unticked
        // again.
        item->setCurrentIndex(item->findData(swimFee));
        EXPECT_EQ(child<QLineEdit>(d, "txtdblAmount")->text(), "25.00");
        child<QCheckBox>(d, "chkDefaultCharge")->setChecked(false);
        child<QPushButton>(d, "btnAccept")->click();
        // Accept closes the dialog itself, so its own result is returned rather than a fixed one.
        return d->result();
    });
    click(list, "btnAdd");
    EXPECT_EQ(rows->columnTexts(1), (QStringList{"Canter", "Gallop", "Walk"}));
    // refGLID = 0 confirms that the unticked box stored no charge item, although Swim fee was
    // still showing in the hidden list.
    EXPECT_EQ(countRows(db, "tTrainingActivities", "strDescription = 'Canter' AND refGLID = 0"), 1);

    // Modify shows the stored default charge item.
    rows->selectKey(gallop);
    // Modify loads Gallop's stored item with its amount and VAT flag and ticks the box, because a
    // charge item is stored.
    prompts->queueModal([&](QDialog* d) {
        EXPECT_TRUE(child<QCheckBox>(d, "chkDefaultCharge")->isChecked());
        EXPECT_EQ(child<QComboBox>(d, "cmbCharge")->currentText(), "Gallop fee");
        EXPECT_EQ(child<QLineEdit>(d, "txtdblAmount")->text(), "40.00");
        EXPECT_TRUE(child<QCheckBox>(d, "chkbVATCharge")->isChecked());
        return int(QDialog::Rejected);
    });
    click(list, "btnModify");

    // An activity used by a daily record stays; one used only by a forecast goes.
    DailyRecord used;
    used.horse = alpha;
    used.activity = gallop;
    used.track = sand;
    used.date = "2011/05/15";
    used.description = "Gallop";
    SaveDailyRecord(db, used, std::nullopt);
    SaveForecastRecord(db, {0, alpha, walk, sand, "2011/05/16", ""});
    prompts->clear();
    // Gallop is still the selected row, and the daily record refers to it, so Delete refuses with
    // the in-use message and asks no confirmation.
    click(list, "btnDelete");
    EXPECT_EQ(prompts->texts(), QStringList{TrainingActivityInUseMessage()});
    rows->selectKey(walk);
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Yes);
    // Walk is referred to only by the forecast, so after the Yes answer it is removed from the
    // list.
    click(list, "btnDelete");
    EXPECT_EQ(prompts->texts(),
              QStringList{"Are you sure you want to delete a Training Activity?"});
    EXPECT_EQ(rows->columnTexts(1), (QStringList{"Canter", "Gallop"}));
}

TEST_F(TrainingWindowsTest, OneHorseRecordRaisesItsChargeAndStaysOpenForTheNext) {
    TrainingHorseActivitiesDetails w(db);
    w.g_DetailView = 1;
    // The date is given without a leading zero and is shown normalised to 2011/05/14.
    w.g_Date = "2011/5/14";
    w.InitForm();
    open(w);
    EXPECT_EQ(w.focusWidget(), child<QComboBox>(&w, "cmbHorse"));
    EXPECT_EQ(text(w, "txtdteDate"), "2011/05/14");
    EXPECT_TRUE(child<QPushButton>(&w, "btnAccept")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(&w, "fraChargeDetails")->isVisible());

    choose(w, "cmbHorse", alpha);
    // Choosing the activity copies its description and its default charge item into the form.
    choose(w, "cmbTrainingActivity", gallop);
    choose(w, "cmbTrack", grass);
    EXPECT_EQ(text(w, "txtstrDescription"), "Gallop");
    EXPECT_EQ(child<QComboBox>(&w, "cmbCharge")->currentData().toLongLong(), fee);
    tick(w, "chkCharge", true);
    EXPECT_TRUE(child<QGroupBox>(&w, "fraChargeDetails")->isVisible());
    EXPECT_EQ(text(w, "txtstrChargeDescription"), "Gallop fee");
    EXPECT_EQ(text(w, "txtdblAmount"), "40.00");
    // Leaving the amount field reformats 50 to two decimals.
    typeAndLeave(w, "txtdblAmount", "50");
    EXPECT_EQ(text(w, "txtdblAmount"), "50.00");

    // "&Accept" saves, reports success, keeps the window open and puts focus back on the horse,
    // ready for the next entry.
    click(w, "btnAccept");
    EXPECT_EQ(prompts->texts(), QStringList{"Training Activity successfully saved!"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.focusWidget(), child<QComboBox>(&w, "cmbHorse"));
    // The next horse keeps the date, track and activity.
    choose(w, "cmbHorse", bravo);
    click(w, "btnAccept");
    // Both horses get a record with the kept date, track and activity, and each record links to
    // its own charge row.
    EXPECT_EQ(dailyCount(QString("dteDate = '2011/05/14' AND refTrackID = %1 AND refGLID = %2 AND "
                                 "strDescription = 'Gallop' AND refGLHorseChargeID > 0")
                             .arg(grass)
                             .arg(fee)),
              2);
    EXPECT_EQ(countRows(db, "tGLHorseCharge",
                        "dblAmount = 50 AND strDescription = 'Gallop fee' AND bVATCharge = 1 AND "
                        "dteDate = '2011/05/14'"),
              2);
    // Ann owns 60% of ALPHA and pays 15% VAT: 50 × 0.6 × 1.15 = 34.5. Bob pays no VAT: 50 × 0.4
    // for ALPHA plus all 50 for BRAVO, 70 in total.
    expectBalancesFromRows(ann, 50 * 0.6 * 1.15);
    expectBalancesFromRows(bob, 50 * 0.4 + 50);
}

// A one-horse daily record whose activity, or whose horse, another computer
// deletes while it is saved: the save waits for the delete, then stores
// neither the record nor its charge and says what went; the window stays
// open. Forecast and leavings entries for a horse deleted elsewhere are
// refused alike.
TEST_F(TrainingWindowsTest, OneHorseEntriesStoreNothingForAnActivityOrHorseDeletedElsewhere) {
    // Swim is created here so that deleting it elsewhere leaves Gallop and Walk in place for the
    // rest of the test.
    const qint64 swim = addActivity("Swim", swimFee);
    TrainingHorseActivitiesDetails w(db);
    w.g_DetailView = 1;
    w.g_Date = "2011/05/14";
    w.InitForm();
    open(w);
    choose(w, "cmbHorse", alpha);
    choose(w, "cmbTrainingActivity", swim);
    choose(w, "cmbTrack", grass);
    tick(w, "chkCharge", true);
    // The delete runs on a second connection while Accept is saving. The save waits for it and
    // then finds the activity gone.
    whileAnotherComputerWrites([&](Database& other) { DeleteTrainingActivity(other, swim); },
                               [&] { click(w, "btnAccept"); });
    EXPECT_EQ(prompts->texts(),
              QStringList{"The training activity you chose was deleted on another computer. "
                          "Nothing has been stored: choose another."});

    // Second case: SLEEPY is inactive, so the warning comes first. Ok lets the save go on, and
    // only then is the deleted horse detected.
    choose(w, "cmbHorse", sleepy);
    choose(w, "cmbTrainingActivity", gallop);
    tick(w, "chkCharge", true);
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Ok);  // SLEEPY, inactive, goes on
    whileAnotherComputerWrites([&](Database& other) { DeleteHorse(other, sleepy); },
                               [&] { click(w, "btnAccept"); });
    EXPECT_EQ(prompts->texts(),
              (QStringList{"Horse: SLEEPY is currently inactive! Are you sure you want to proceed?",
                           RecordDeletedText()}));
    EXPECT_TRUE(w.isVisible());
    // Neither attempt left a record, a charge or a balance behind.
    EXPECT_EQ(dailyCount(), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    expectBalancesFromRows(ann, 0);
    expectBalancesFromRows(bob, 0);

    // GONE is deleted before anything tries to use it. The save functions themselves throw
    // RecordChangedError, without any window involved.
    const qint64 gone = addHorse("GONE", /*active=*/false);
    DeleteHorse(*otherComputer(), gone);
    EXPECT_THROW(SaveForecastRecord(db, {0, gone, gallop, grass, "2011/05/15", "Gallop"}),
                 RecordChangedError);
    EXPECT_THROW(SaveLeavingsEntry(db, {0, gone, "2011/05/15", "half", "Oats"}),
                 RecordChangedError);
    EXPECT_EQ(countRows(db, "tTrainingHorseForecast"), 0);
    EXPECT_EQ(countRows(db, "tTrainingHorseLeavings"), 0);
}

TEST_F(TrainingWindowsTest, OneHorseChecksInOrderAndTheInactiveQuestion) {
    // With no tracks, the track check fails first even though the description is also blank, so
    // the track is checked before the description.
    execSql(db, "DELETE FROM tTrack");
    TrainingHorseActivitiesDetails w(db);
    w.g_Date = "2011/05/15";
    w.InitForm();
    open(w);
    setText(w, "txtstrDescription", " ");
    click(w, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Track must be selected.");
    const qint64 track = addTrack("Beach");
    // InitForm runs again so the track combo reloads and contains the new Beach track.
    w.InitForm();
    choose(w, "cmbTrack", track);
    setText(w, "txtstrDescription", " ");
    // A description of only a space counts as empty. The refusal leaves the window open even on
    // "Accept and Clo&se".
    click(w, "btnAcceptClose");
    EXPECT_EQ(prompts->lastText(), "Charge Description must be entered.");
    EXPECT_TRUE(w.isVisible());

    // An inactive horse: Cancel writes nothing; after "&Accept" the window
    // stays, after "Accept and Clo&se" it closes.
    choose(w, "cmbHorse", sleepy);
    setText(w, "txtstrDescription", "Walk");
    tick(w, "chkCharge", true);
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Cancel);
    click(w, "btnAccept");
    EXPECT_EQ(
        prompts->texts(),
        QStringList{"Horse: SLEEPY is currently inactive! Are you sure you want to proceed?"});
    // The inactive-horse question is shown under the title "Warning".
    EXPECT_EQ(prompts->last().title, "Warning");
    EXPECT_TRUE(w.isVisible());
    // Cancel on "Accept and Clo&se" still closes the window but writes nothing, as the zero counts
    // show.
    prompts->queueAnswer(PromptAnswer::Cancel);
    click(w, "btnAcceptClose");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dailyCount(), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
}

TEST_F(TrainingWindowsTest, TrackButtonsAddAndRenameATrack) {
    TrainingHorseActivitiesDetails one(db);
    one.g_Date = "2011/05/15";
    one.InitForm();
    open(one);
    choose(one, "cmbTrack", sand);
    // "Add": the new track is chosen afterwards.
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "TrackDetails");
        child<QLineEdit>(d, "txtstrDescription")->setText("Beach");
        child<QLineEdit>(d, "txtstrCode")->setText("B");
        child<QPushButton>(d, "btnAccept")->click();
        return d->result();
    });
    click(one, "btnTrackAdd");
    EXPECT_EQ(child<QComboBox>(&one, "cmbTrack")->currentText(), "Beach");
    // "Modify": the same track stays chosen under its new name.
    choose(one, "cmbTrack", grass);
    // Modify opens with the current track's name. After the rename, the combo keeps the same key
    // and shows the new text.
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(child<QLineEdit>(d, "txtstrDescription")->text(), "Grass");
        child<QLineEdit>(d, "txtstrDescription")->setText("Turf");
        child<QPushButton>(d, "btnAccept")->click();
        return d->result();
    });
    click(one, "btnTrackModify");
    EXPECT_EQ(child<QComboBox>(&one, "cmbTrack")->currentData().toLongLong(), grass);
    EXPECT_EQ(child<QComboBox>(&one, "cmbTrack")->currentText(), "Turf");

    // The many-horses window chooses the first track after either.
    TrainingHorseForecastMany many(db);
    open(many);
    click(many, "btnSelectAll");
    click(many, "btnNext");
    choose(many, "cmbTrack", sand);
    // Even a rejected Modify dialog leaves Beach chosen instead of Sand in the many-horses window.
    prompts->queueModal([](QDialog*) { return int(QDialog::Rejected); });
    click(many, "btnTrackModify");
    EXPECT_EQ(child<QComboBox>(&many, "cmbTrack")->currentText(), "Beach");
}

TEST_F(TrainingWindowsTest, EnterWalksTheFieldsInScreenOrder) {
    TrainingHorseActivitiesDetails w(db);
    w.g_Date = "2011/05/15";
    w.InitForm();
    open(w);
    // The charge box is ticked so that the charge fields are visible and take part in the Enter
    // order.
    tick(w, "chkCharge", true);
    QStringList order;
    QWidget* at = w.focusWidget();
    // The loop stops after nine fields, or sooner if focus is lost. After the ninth Return, focus
    // is on btnAccept, which is checked but never pressed.
    for (int i = 0; i < 9 && at; ++i) {
        order << at->objectName();
        QTest::keyClick(at, Qt::Key_Return);
        at = QApplication::focusWidget();
    }
    EXPECT_EQ(order, (QStringList{"cmbHorse", "cmbTrainingActivity", "cmbTrack", "txtdteDate",
                                  "txtstrDescription", "chkCharge", "cmbCharge",
                                  "txtstrChargeDescription", "txtdblAmount"}));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "btnAccept");
}

TEST_F(TrainingWindowsTest, DailyListModifiesAndDeletesWithTheCharge) {
    DailyRecord r;
    r.horse = alpha;
    r.activity = gallop;
    r.track = sand;
    r.date = "2011/05/15";
    r.description = "Fast work";
    r.glId = fee;
    TrainingCharge c;
    c.accountNameId = 4;
    c.description = "Gallop fee";
    c.amount = 40;
    const DailySaveResult saved = SaveDailyRecord(db, r, c);
    // ALPHA's record carries a charge. BRAVO gets records on two days with no charge, and only the
    // 2011/05/15 one should be listed.
    SaveDailyRecord(db, {0, bravo, walk, grass, "2011/05/15", "Walk", fee, 0}, std::nullopt);
    SaveDailyRecord(db, {0, bravo, walk, grass, "2011/05/16", "Walk", fee, 0}, std::nullopt);

    TrainingHorseActivities list(db);
    list.fill();
    SortableList* rows = child<SortableList>(&list, "LVHorse");
    // The list shows only today's records, 2011/05/15, so BRAVO's record for the 16th is left out.
    ASSERT_EQ(rows->count(), 2);
    // Horse keys are zero-padded to five digits, as in the report dialog.
    EXPECT_EQ(rows->row(0)->text(0), QString("%1").arg(alpha, 5, 10, QChar('0')));
    EXPECT_EQ(rows->columnTexts(2), (QStringList{"Fast work", "Walk"}));
    EXPECT_EQ(rows->columnTexts(3), (QStringList{"Sand", "Grass"}));

    // Modify: the stored description and charge are shown; a new amount
    // reverses the charge and posts it anew.
    rows->selectKey(saved.key);
    prompts->queueModal([&](QDialog* d) {
        // Modify shows only "Accept and Clo&se", because staying open for a next entry applies
        // only to new records.
        EXPECT_FALSE(child<QPushButton>(d, "btnAccept")->isVisibleTo(d));
        EXPECT_TRUE(child<QPushButton>(d, "btnAcceptClose")->isVisibleTo(d));
        EXPECT_EQ(child<QLineEdit>(d, "txtstrDescription")->text(), "Fast work");
        EXPECT_TRUE(child<QCheckBox>(d, "chkCharge")->isChecked());
        EXPECT_EQ(child<QLineEdit>(d, "txtdblAmount")->text(), "40.00");
        child<QLineEdit>(d, "txtdblAmount")->setText("60");
        child<QPushButton>(d, "btnAcceptClose")->click();
        return d->result();
    });
    click(list, "btnModify");
    // The old charge is reversed and a new one posted, yet a single charge row remains, now
    // holding 60.
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_EQ(scalar(db,
                     "SELECT c.dblAmount FROM tGLHorseCharge c INNER JOIN tTrainingHorseActivities "
                     "t ON t.refGLHorseChargeID = c.GLHorseChargeIR "
                     "WHERE t.TrainingHorseActivitiesIR = ?",
                     {saved.key})
                  .toDouble(),
              60);
    expectBalancesFromRows(ann, 60 * 0.6);  // the stored charge bears no VAT

    // View hides both accept buttons.
    prompts->queueModal([&](QDialog* d) {
        EXPECT_FALSE(child<QPushButton>(d, "btnAccept")->isVisibleTo(d));
        EXPECT_FALSE(child<QPushButton>(d, "btnAcceptClose")->isVisibleTo(d));
        return int(QDialog::Rejected);
    });
    // Activating a row opens the record in view mode.
    emit rows->rowActivated(rows->currentItem());

    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Yes);
    // Delete removes the record and its charge, so both owners' balances return to zero.
    click(list, "btnDelete");
    EXPECT_EQ(prompts->texts(),
              QStringList{"Are you sure you want to delete a Training Activity for ALPHA?"});
    EXPECT_EQ(rows->count(), 1);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    expectBalancesFromRows(ann, 0);
    expectBalancesFromRows(bob, 0);

    // Another day after Refresh; an empty day refuses View.
    child<QLineEdit>(&list, "txtdteDate")->setText("2011/05/16");
    // Refresh reloads the list for the date typed in the field.
    click(list, "btnRefresh");
    EXPECT_EQ(rows->count(), 1);
    child<QLineEdit>(&list, "txtdteDate")->setText("2011/05/17");
    click(list, "btnRefresh");
    prompts->clear();
    // On a day with no records, View refuses with a prompt instead of opening a window.
    click(list, "btnView");
    EXPECT_EQ(prompts->texts(), QStringList{"First select a Horse!"});
}

TEST_F(TrainingWindowsTest, ARecordWhoseChargeLeftTheLedgerSaysSo) {
    DailyRecord r{0, alpha, gallop, sand, "2011/05/15", "Gallop", fee, 0};
    TrainingCharge c;
    c.description = "Gallop fee";
    c.amount = 40;
    const DailySaveResult saved = SaveDailyRecord(db, r, c);
    DeleteHorseChargeRow(db, saved.chargeKey);  // deleted from the horse invoice

    TrainingHorseActivitiesDetails w(db);
    // The window is opened on the stored record, whose charge row no longer exists.
    w.g_DetailView = 3;
    w.g_TrainingHorseActivitiesIR = saved.key;
    w.InitForm();
    open(w);
    // The missing charge is shown by a label, and the charge box starts unticked.
    EXPECT_TRUE(child<QLabel>(&w, "lblChargeGone")->isVisible());
    EXPECT_FALSE(child<QCheckBox>(&w, "chkCharge")->isChecked());
    // Ticking the box again posts a fresh charge with a higher key. Ann's share with VAT is 40 ×
    // 0.6 × 1.15 = 27.6.
    tick(w, "chkCharge", true);
    click(w, "btnAcceptClose");
    const qint64 newCharge = scalar(db,
                                    "SELECT refGLHorseChargeID FROM tTrainingHorseActivities "
                                    "WHERE TrainingHorseActivitiesIR = ?",
                                    {saved.key})
                                 .toLongLong();
    EXPECT_GT(newCharge, saved.chargeKey);
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "dblAmount = 40"), 1);
    expectBalancesFromRows(ann, 40 * 0.6 * 1.15);
}

TEST_F(TrainingWindowsTest, AnotherActivityInModifyModeProposesItsNameAndCharge) {
    const qint64 walkFee = addItem({"Walk fee", 5});
    // Walk is given Walk fee as its default charge so that switching activities has something to
    // propose.
    execSql(db, "UPDATE tTrainingActivities SET refGLID = ? WHERE TrainingActivitiesIR = ?",
            {walkFee, walk});
    const DailySaveResult saved =
        SaveDailyRecord(db, {0, alpha, gallop, sand, "2011/05/15", "Fast work", fee, 0}, {});
    TrainingHorseActivitiesDetails w(db);
    w.g_DetailView = 3;
    w.g_TrainingHorseActivitiesIR = saved.key;
    w.InitForm();
    open(w);
    // Loading keeps the stored description and item.
    EXPECT_EQ(text(w, "txtstrDescription"), "Fast work");
    EXPECT_EQ(child<QComboBox>(&w, "cmbCharge")->currentData().toLongLong(), fee);
    // In modify mode, choosing another activity replaces both the stored description and the
    // stored item with the new activity's own.
    choose(w, "cmbTrainingActivity", walk);
    EXPECT_EQ(text(w, "txtstrDescription"), "Walk");
    EXPECT_EQ(child<QComboBox>(&w, "cmbCharge")->currentData().toLongLong(), walkFee);
    EXPECT_EQ(text(w, "txtstrChargeDescription"), "Walk fee");
    EXPECT_EQ(text(w, "txtdblAmount"), "5.00");
    click(w, "btnAcceptClose");
    // The record is saved with Walk's description and item, and with no charge, because the box
    // was never ticked.
    EXPECT_EQ(countRows(db, "tTrainingHorseActivities",
                        QString("refTrainingActivitiesID = %1 AND strDescription = 'Walk' AND "
                                "refGLID = %2 AND refGLHorseChargeID = 0")
                            .arg(walk)
                            .arg(walkFee)),
              1);
}

TEST_F(TrainingWindowsTest, ManyHorsesDailyTrainingWithCharges) {
    TrainingHorseActivitiesMany w(db);
    open(w);
    SelectionList* horses = child<SelectionList>(&w, "LVHorse");
    // Inactive horses are listed too, marked Inactive, so SLEEPY makes three rows.
    ASSERT_EQ(horses->count(), 3);
    EXPECT_EQ(horses->columnTexts(0).at(0), QString("%1").arg(alpha, 5, 10, QChar('0')));
    EXPECT_EQ(horses->columnTexts(2), (QStringList{"Active", "Active", "Inactive"}));
    // Next with no horse chosen refuses and stays on page 0.
    click(w, "btnNext");
    EXPECT_EQ(prompts->lastText(), "At least one horse must be selected.");
    EXPECT_EQ(w.page(), 0);

    // Space toggles the current row, as a click does.
    horses->setFocus();
    horses->setCurrentItem(horses->row(1));
    // Column 3 shows Yes for a chosen row.
    QTest::keyClick(horses, Qt::Key_Space);
    EXPECT_EQ(horses->row(1)->text(3), "Yes");
    click(w, "btnSelectInactive");
    click(w, "btnDeselectAll");
    // Select Inactive and Deselect All run first, so the count of 3 comes from Select All alone.
    click(w, "btnSelectAll");
    EXPECT_EQ(horses->selectedCount(), 3);

    QTest::keyClick(horses, Qt::Key_Return);  // Enter in the list moves on
    EXPECT_EQ(w.page(), 1);
    EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(&w, "cmbTrainingActivity"));
    // Page 1 opens with today's date and the description of the activity shown in the combo.
    EXPECT_EQ(text(w, "txtdteDate"), "2011/05/15");
    EXPECT_EQ(text(w, "txtstrDescription"), "Gallop");
    choose(w, "cmbTrack", grass);
    tick(w, "chkCharge", true);
    EXPECT_EQ(text(w, "txtdblAmount"), "40.00");
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Cancel);  // leave the inactive horse out
    click(w, "btnAccept");
    EXPECT_EQ(
        prompts->texts(),
        QStringList{"Horse: SLEEPY is currently inactive! Are you sure you want to proceed?"});
    // Accept closes the window after writing two records, one each for ALPHA and BRAVO; SLEEPY was
    // left out by the Cancel answer.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.writtenCount(), 2);
    EXPECT_EQ(dailyCount(QString("refTrackID = %1 AND refGLHorseChargeID > 0").arg(grass)), 2);
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "dblAmount = 40"), 2);
    // Ann: 40 × 0.6 × 1.15 = 27.6. Bob: 40 × 0.4 + 40 = 56.
    expectBalancesFromRows(ann, 40 * 0.6 * 1.15);
    expectBalancesFromRows(bob, 40 * 0.4 + 40);
}

// Chosen horses deleted on another computer before or while the records
// are saved: nothing is stored or charged for them (a horse already gone is
// not asked about), the others' records and charges are, and the window
// names the horses left out.
TEST_F(TrainingWindowsTest, ManyHorsesDailyStoresNothingForHorsesDeletedElsewhere) {
    // EARLY is inactive and deleted before Accept, so no inactive-horse question is asked about
    // it.
    const qint64 early = addHorse("EARLY", /*active=*/false);
    addPartner(early, bob, 100);
    TrainingHorseActivitiesMany w(db);
    open(w);
    chooseHorses(w, {"ALPHA", "SLEEPY", "EARLY"});
    click(w, "btnNext");
    tick(w, "chkCharge", true);
    {
        // The block scope ends the second connection before Accept is clicked.
        std::unique_ptr<Database> other = otherComputer();
        DeleteHorse(*other, early);
    }
    prompts->queueAnswer(PromptAnswer::Ok);  // SLEEPY, inactive, goes on
    whileAnotherComputerWrites([&](Database& other) { DeleteHorse(other, sleepy); },
                               [&] { click(w, "btnAccept"); });
    EXPECT_EQ(prompts->texts(),
              (QStringList{"Horse: SLEEPY is currently inactive! Are you sure you want to proceed?",
                           "These horses were deleted on another computer after you chose them. "
                           "Nothing has been stored for them: SLEEPY, EARLY."}));
    EXPECT_FALSE(w.isVisible());
    // Only ALPHA is written, so Bob's balance holds just his 40% share of ALPHA's charge: 40 × 0.4
    // = 16.
    EXPECT_EQ(w.writtenCount(), 1);
    EXPECT_EQ(dailyCount(), 1);
    EXPECT_EQ(dailyCount("refHorseID = " + QString::number(alpha)), 1);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "refHorseID = " + QString::number(alpha)), 1);
    expectBalancesFromRows(ann, 40 * 0.6 * 1.15);
    expectBalancesFromRows(bob, 40 * 0.4);
}

TEST_F(TrainingWindowsTest, ManyHorsesDailyChecks) {
    // With these tGL rows deleted, a filled-in description still fails on the charge check.
    execSql(db, "DELETE FROM tGL WHERE bOwnerCharge = 0");
    TrainingHorseActivitiesMany w(db);
    open(w);
    chooseHorses(w, {"ALPHA"});
    click(w, "btnNext");
    // The empty description is reported before the charge.
    setText(w, "txtstrDescription", "");
    click(w, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Charge Description must be entered.");
    setText(w, "txtstrDescription", "Gallop");
    click(w, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Charge must be selected.");
    // Back returns to the horse page without storing anything.
    click(w, "btnBack");
    EXPECT_EQ(w.page(), 0);
    EXPECT_EQ(dailyCount(), 0);
}

TEST_F(TrainingWindowsTest, ForecastForOneAndManyHorses) {
    TrainingHorseForecastDetails one(db);
    one.g_Date = "2011/05/20";
    one.InitForm();
    open(one);
    choose(one, "cmbHorse", bravo);
    choose(one, "cmbTrainingActivity", walk);
    setText(one, "txtstrDescription", "");
    click(one, "btnAccept");  // the plan needs no description
    EXPECT_EQ(prompts->texts(), QStringList{"Training Activity successfully saved!"});
    EXPECT_EQ(
        countRows(db, "tTrainingHorseForecast",
                  QString("refHorseID = %1 AND dteDate = '2011/05/20' AND strDescription = ''")
                      .arg(bravo)),
        1);

    TrainingHorseForecastMany many(db);
    open(many);
    SelectionList* horses = child<SelectionList>(&many, "LVHorse");
    // The forecast list shows the plain key, unlike the five-digit padding in the daily windows.
    EXPECT_EQ(horses->row(0)->text(0), QString::number(alpha));  // plain key
    // Select Active picks only ALPHA and BRAVO.
    click(many, "btnSelectActive");
    EXPECT_EQ(horses->selectedCount(), 2);
    click(many, "btnNext");
    // The many-horses forecast refuses a blank description, although the one-horse forecast
    // accepted an empty one.
    setText(many, "txtstrDescription", " ");
    prompts->clear();
    click(many, "btnAccept");
    EXPECT_EQ(prompts->texts(), QStringList{"Charge Description must be entered."});
    setText(many, "txtstrDescription", "Canter 3f");
    child<QLineEdit>(&many, "txtdteDate")->setText("2011/05/16");
    click(many, "btnAccept");
    EXPECT_FALSE(many.isVisible());
    EXPECT_EQ(countRows(db, "tTrainingHorseForecast",
                        "dteDate = '2011/05/16' AND strDescription = 'Canter 3f'"),
              2);
    // Forecast entries go only to the forecast table; no daily records are written.
    EXPECT_EQ(dailyCount(), 0);

    TrainingHorseForecast list(db);
    // The date is set before fill so that the list loads the 2011/05/16 entries just saved.
    child<QLineEdit>(&list, "txtdteDate")->setText("2011/05/16");
    list.fill();
    SortableList* rows = child<SortableList>(&list, "LVHorse");
    EXPECT_EQ(rows->columnTexts(1), (QStringList{"ALPHA", "BRAVO"}));
    prompts->clear();
    prompts->queueAnswer(PromptAnswer::Yes);
    // With no row chosen by hand, Delete acts on ALPHA, the first row.
    click(list, "btnDelete");
    EXPECT_EQ(
        prompts->texts(),
        QStringList{"Are you sure you want to delete a Forecast Training Activity for ALPHA?"});
    EXPECT_EQ(rows->count(), 1);
}

TEST_F(TrainingWindowsTest, LeavingsForOneAndManyHorses) {
    TrainingHorseLeavingsDetails one(db);
    one.g_Date = "2011/05/15";
    one.InitForm();
    open(one);
    choose(one, "cmbHorse", alpha);
    // Quantity is checked before Description.
    click(one, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Quantity must be entered.");
    setText(one, "txtstrQty", "half");
    click(one, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Description must be entered.");
    setText(one, "txtstrDescription", "Left the oats");
    click(one, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Leavings Entry successfully saved!");
    // The fields cap input at 10 and 100 characters.
    EXPECT_EQ(child<QLineEdit>(&one, "txtstrQty")->maxLength(), 10);
    EXPECT_EQ(child<QLineEdit>(&one, "txtstrDescription")->maxLength(), 100);

    TrainingHorseLeavingsMany many(db);
    open(many);
    click(many, "btnSelectAll");
    click(many, "btnNext");
    // The many-horses leavings page opens with focus on the quantity field.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&many, "txtstrQty"));
    setText(many, "txtstrQty", "2");
    setText(many, "txtstrDescription", "Off feed");
    prompts->clear();
    // Cancel on the inactive-horse question leaves SLEEPY out, so only two entries are written.
    prompts->queueAnswer(PromptAnswer::Cancel);
    click(many, "btnAccept");
    EXPECT_EQ(many.writtenCount(), 2);

    TrainingHorseLeavings list(db);
    list.fill();
    SortableList* rows = child<SortableList>(&list, "LVHorse");
    // The list for today shows the one-horse entry and the two many-horses entries.
    EXPECT_EQ(rows->columnTexts(1), (QStringList{"ALPHA", "ALPHA", "BRAVO"}));
    EXPECT_EQ(rows->columnTexts(2), (QStringList{"half", "2", "2"}));
}

TEST_F(TrainingWindowsTest, EveryTrainerMenuItemIsServed) {
    WindowRegistry registry;
    RegisterTrainingWindows(registry);
    for (const char* id :
         {"mnuTrainingActivities", "mnuTrainingHorseActivities", "mnuTrainingHorseActivitiesMany",
          "mnuTrainingHorseForecast", "mnuTrainingHorseForecastMany", "mnuTrainingHorseLeavings",
          "mnuTrainingHorseLeavingsMany"}) {
        // The menu id is streamed into the failure message, so a missing entry names itself.
        EXPECT_TRUE(registry.has(id)) << id;
    }
    AppContext ctx{db, nullptr, nullptr, {}};
    // The registered factory builds the daily list, whose date field starts at today, 2011/05/15.
    std::unique_ptr<QWidget> daily((*registry.child("mnuTrainingHorseActivities"))(ctx));
    EXPECT_EQ(daily->objectName(), "TrainingHorseActivities");
    EXPECT_EQ(child<QLineEdit>(daily.get(), "txtdteDate")->text(), "2011/05/15");
}

}  // namespace
}  // namespace kelvo::test
