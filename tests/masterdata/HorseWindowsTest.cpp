/*
 * Drives the horse master-data windows through their buttons and checks both what they show and
 * what they write to the test database. The HorseWindowsTest fixture adds one colour, Bay, and
 * supplies helpers that insert owners and ownership shares. The `prompts` recorder has two roles.
 * It answers message boxes and input boxes from a queue. It also runs the queued handlers against
 * modal dialogs in the order the windows open them. A nested dialog therefore takes the next
 * handler while its parent's handler is still running. Each test arranges rows, opens a window,
 * clicks, and then reads back the prompt texts and the table contents.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/PictureBox.h"
#include "masterdata/RecordRoutines.h"
#include "masterdata/LookUps.h"
#include "masterdata/ui/DateSelect.h"
#include "masterdata/ui/Horse.h"
#include "masterdata/ui/HorseArrivals.h"
#include "masterdata/ui/HorseDetails.h"
#include "masterdata/ui/HorseOwners.h"
#include "masterdata/ui/HorseOwnersDetails.h"
#include "masterdata/ui/LookUpDetails.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class HorseWindowsTest : public DbTest {
  protected:
    // Runs the base setup first so that `db` exists before the colour row is saved, and keeps the
    // new colour's key for the add test.
    void SetUp() override {
        DbTest::SetUp();
        bay = SaveColourOrGender(db, LookUpList::Colour, 0, "Bay");
        // A new file's gender list: Colt, Filly, Mare, Stallion, Gelding.
        colt = 1;
    }
    // Owners get the first name "F", so combo captions read "Surname, F", for example "Smith, F".
    qint64 owner(const QString& surname) {
        return insertRow(db, "tOwner", {{"strSurname", surname}, {"strFName", "F"}});
    }
    // Writes the share directly with bCharge set, so a horse can have a partnership without any
    // dialog.
    qint64 share(qint64 horse, qint64 owner, double percentage) {
        return insertRow(db, "tHorseOwner",
                         {{"refHorseID", horse},
                          {"refOwnerID", owner},
                          {"dblPercentage", percentage},
                          {"bCharge", 1}});
    }
    void click(QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }
    QLineEdit* field(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
    // A share dialog handler: owner shown by caption, percentage typed.
    std::function<int(QDialog*)> shareHandler(const QString& ownerCaption,
                                              const QString& percentage) {
        // Captures the caption and percentage by value, so the handler still works after
        // shareHandler returns and while it waits in the queue. It returns the dialog's result so
        // the caller can see whether Accept was taken.
        return [=, this](QDialog* d) {
            auto* combo = child<QComboBox>(d, "cmbOwner");
            combo->setCurrentIndex(combo->findText(ownerCaption));
            field(d, "txtdblPercentage")->setText(percentage);
            // Setting the text alone fires no editingFinished, so the signal is sent by hand as if
            // the user had left the field. Anything the dialog does on that signal then happens
            // before Accept.
            emit field(d, "txtdblPercentage")->editingFinished();
            click(d, "btnAccept");
            return d->result();
        };
    }
    qint64 bay = 0;
    qint64 colt = 0;
};

// The handlers below are used in the order the Add command opens its windows: arrival date, then
// partnership, then the share dialog opened from inside the partnership, then the details.
TEST_F(HorseWindowsTest, AddingSequenceWalksArrivalPartnershipAndDetails) {
    owner("Smith");
    Horse list(db);
    list.fill();
    prompts->queueInput(QStringLiteral("Silver Arrow"));
    prompts->queueModal([&](QDialog* d) {  // DateSelect
        EXPECT_EQ(d->windowTitle(), "Select Arrival Date");
        // Preset dates in these tests are always 2011/05/15; the typed "2011-5-2" checks that a
        // dash form with single digits is accepted.
        EXPECT_EQ(field(d, "txtdteDate")->text(), "2011/05/15");
        field(d, "txtdteDate")->setText("2011-5-2");
        click(d, "btnOK");
        return d->result();
    });
    prompts->queueModal([&](QDialog* d) {  // HorseOwners
        EXPECT_EQ(d->windowTitle(), "Horse Partnership for Horse : Silver Arrow");
        // Closing with no shares gives a total of 0, so the dialog stays open and shows the total
        // message.
        click(d, "btnClose");  // no shares yet
        EXPECT_EQ(prompts->lastText(), "Ownership percentages must total 100%.");
        EXPECT_TRUE(d->result() != QDialog::Accepted);
        // This click runs the HorseOwnersDetails handler queued next, which adds a 100% Smith
        // share before the assertion below.
        click(d, "btnAdd");
        EXPECT_EQ(field(d, "txtPercentageTotal")->text(), "100");
        click(d, "btnClose");
        return d->result();
    });
    prompts->queueModal(shareHandler("Smith, F", "100"));  // HorseOwnersDetails
    prompts->queueModal([&](QDialog* d) {                  // HorseDetails
        EXPECT_EQ(field(d, "txtstrName")->text(), "SILVER ARROW");
        EXPECT_FALSE(child<QPushButton>(d, "btnAccept")->isHidden());
        EXPECT_EQ(child<SortableList>(d, "LVOwners")->count(), 1);
        // 2011/05/02 to 2011/05/15
        EXPECT_EQ(field(d, "txtDaysActive")->text(), "14");
        field(d, "txtstrPassportNumber")->setText("ZA-1");
        click(d, "btnAccept");
        return d->result();
    });
    child<QPushButton>(&list, "btnAdd")->click();
    // Zero means every prompt that appeared had a scripted answer.
    EXPECT_EQ(prompts->unscripted(), 0);
    EXPECT_EQ(prompts->records()[0].title, "Add New Horse");
    EXPECT_EQ(prompts->records()[0].text, "Enter the new horse's name");
    Query q(db, "SELECT * FROM tHorse");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("strName"), "SILVER ARROW");
    EXPECT_EQ(q.str("strPassportNumber"), "ZA-1");
    EXPECT_EQ(q.lng("refColourID"), bay);   // the entry shown counts as chosen
    EXPECT_EQ(q.lng("refGenderID"), colt);  // first by name
    EXPECT_EQ(countRows(db, "tHorseArrival", "dteDate = '2011/05/02' AND bArrival = 1"), 1);
    EXPECT_EQ(countRows(db, "tHorseOwner", "dblPercentage = 100"), 1);
    auto* lv = child<SortableList>(&list, "LVHorse");
    ASSERT_EQ(lv->count(), 1);
    // Column 2 reads "Yes" because the horse's last log entry is the arrival just recorded.
    EXPECT_EQ(lv->columnTexts(2), QStringList{"Yes"});
    EXPECT_EQ(child<QLabel>(&list, "lblCount")->text(), "Number of Horses: 1");

    // The same name in small letters is refused before anything is added.
    prompts->clear();
    // The name is refused even though it differs from the stored "SILVER ARROW" only in case, so
    // the duplicate test ignores case.
    prompts->queueInput(QStringLiteral("silver arrow"));
    child<QPushButton>(&list, "btnAdd")->click();
    EXPECT_EQ(prompts->lastText(),
              "Horse's name already exists.  No duplicate horse names allowed.");
    EXPECT_EQ(countRows(db, "tHorse"), 1);
    // Cancel ends the command.
    prompts->queueInput(std::nullopt);
    child<QPushButton>(&list, "btnAdd")->click();
    EXPECT_EQ(countRows(db, "tHorse"), 1);
}

// Builds a partnership that falls 0.01 short, then completes it so that the close rule is met.
TEST_F(HorseWindowsTest, ClosingRuleOfThePartnership) {
    const qint64 h = QuickAddHorse(db, "H");
    const qint64 a = owner("Alpha");
    const qint64 b = owner("Bravo");
    const qint64 c = owner("Charlie");
    HorseOwners d(db);
    d.g_HorseIR = h;
    d.g_HorseName = "H";
    share(h, a, 50);
    share(h, b, 49.99);
    d.InitForm();
    EXPECT_EQ(field(&d, "txtPercentageTotal")->text(), "99.99");
    d.show();
    // close() goes through the same check as the Close button, so with 99.99 the window stays
    // visible.
    d.close();  // the close box
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompts->lastText(), "Ownership percentages must total 100%.");

    // 33.33 + 33.33 + 33.34 closes.
    execSql(db, "UPDATE tHorseOwner SET dblPercentage = 33.33");
    // 33.344 is typed but 33.34 is stored, so the share is kept at two decimals: 33.33 + 33.33 +
    // 33.34 = 100.
    prompts->queueModal(shareHandler("Charlie, F", "33.344"));
    click(&d, "btnAdd");
    EXPECT_DOUBLE_EQ(
        scalar(db, "SELECT dblPercentage FROM tHorseOwner WHERE refOwnerID = ?", {c}).toDouble(),
        33.34);
    EXPECT_EQ(field(&d, "txtPercentageTotal")->text(), "100");
    EXPECT_EQ(child<SortableList>(&d, "LVHorseOwner")->columnTexts(3),
              (QStringList{"33.33", "33.33", "33.34"}));
    // Clearing the recorder first means the empty check below proves that a complete partnership
    // closes without any prompt.
    prompts->clear();
    click(&d, "btnClose");
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(prompts->records().empty());
}

// A new share dialog starts at 0% with Charge ticked.
TEST_F(HorseWindowsTest, ShareDialogRefusesZeroAndKeepsWhatItShows) {
    const qint64 h = QuickAddHorse(db, "H");
    HorseOwnersDetails d(db);
    d.g_HorseIR = h;
    d.InitForm();
    EXPECT_EQ(field(&d, "txtdblPercentage")->text(), "0");
    EXPECT_TRUE(child<QCheckBox>(&d, "chkbCharge")->isChecked());
    field(&d, "txtdblPercentage")->setText("25");
    // With no owners in tOwner there is nothing to select, so the owner check fails even though a
    // valid percentage is entered.
    click(&d, "btnAccept");  // no owner on the system yet
    EXPECT_EQ(prompts->lastText(),
              "An Owner must be selected.  If they are not in the list, they can be added by "
              "clicking on the "
              "'Add New Owner' button.");
    // Handler for the owner window that "Add New Owner" opens; only a surname is entered.
    prompts->queueModal([&](QDialog* o) {
        field(o, "txtstrSurname")->setText("Newman");
        click(o, "btnAccept");
        return o->result();
    });
    click(&d, "btnAddNewOwner");
    // The new owner becomes the selection, and the empty first name leaves "Newman, ".
    EXPECT_EQ(child<QComboBox>(&d, "cmbOwner")->currentText(), "Newman, ");
    field(&d, "txtdblPercentage")->setText("0");
    click(&d, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Partnership Percentage must be entered.");
    // 12.345 is rounded to 12.35, and the field and the stored value agree on it.
    field(&d, "txtdblPercentage")->setText("12.345");
    click(&d, "btnAccept");
    EXPECT_EQ(field(&d, "txtdblPercentage")->text(), "12.35");
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblPercentage FROM tHorseOwner").toDouble(), 12.35);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(HorseWindowsTest, ShareDialogRefusesPercentagesOutsideZeroToHundred) {
    const qint64 h = QuickAddHorse(db, "H");
    insertRow(db, "tOwner", {{"strSurname", "Newman"}});
    HorseOwnersDetails d(db);
    d.g_HorseIR = h;
    d.InitForm();
    // -50 and 150 are outside the range on each side; 100.01 shows that the upper limit is exactly
    // 100. Each is refused before any tHorseOwner row is written.
    for (const char* typed : {"-50", "150", "100.01"}) {
        field(&d, "txtdblPercentage")->setText(typed);
        click(&d, "btnAccept");
        EXPECT_EQ(prompts->lastText(),
                  "Partnership Percentage must be more than 0 and at most 100.")
            << typed;
        EXPECT_EQ(countRows(db, "tHorseOwner"), 0) << typed;
    }
    // 100 itself is allowed, so the upper bound is inclusive.
    field(&d, "txtdblPercentage")->setText("100");
    click(&d, "btnAccept");
    EXPECT_EQ(countRows(db, "tHorseOwner", "dblPercentage = 100"), 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Two horses are set up so that the name and passport of "Other" can collide with edits made on
// "Mine". "Mine" is given a real picture and an ID picture path that does not exist on disk.
TEST_F(HorseWindowsTest, DetailsAcceptChecksAndPictures) {
    const qint64 other = QuickAddHorse(db, "Other");
    execSql(db, "UPDATE tHorse SET strPassportNumber = 'P-1' WHERE HorseIR = ?", {other});
    const qint64 h = QuickAddHorse(db, "Mine");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString picture = dataDir() + "/horse.bmp";
    ASSERT_TRUE(image.save(picture));
    execSql(db, "UPDATE tHorse SET strPicturePath = ?, strHorseIDPath = ? WHERE HorseIR = ?",
            {picture, dataDir() + "/gone.jpg", h});

    HorseDetails d(db);
    d.g_HorseIR = h;
    d.InitForm();
    // Loading a missing picture file raises no message and shows no image, but the path text is
    // kept as stored.
    EXPECT_TRUE(prompts->records().empty());  // the missing ID picture is quiet
    EXPECT_TRUE(child<QLabel>(&d, "imgPicture")->pixmap().isNull() == false);
    EXPECT_TRUE(child<QLabel>(&d, "imgHorseID")->pixmap().isNull());
    EXPECT_EQ(field(&d, "txtstrHorseIDPath")->text(), dataDir() + "/gone.jpg");
    EXPECT_EQ(child<QTabWidget>(&d, "tabHorse")->count(), 5);

    // Each step types into one field. When a message is given, Accept is clicked and must be
    // refused with that text. When the message is null, the text is only left in place so that
    // later steps, and the final save, build on it.
    struct Step {
        const char* field;
        const char* text;
        const char* message;
    };
    // "p-1" clashes with P-1 and "other" clashes with OTHER, so both checks ignore case. Merit 200
    // is refused, while "199x" passes and is saved as 199.
    for (const Step s :
         {Step{"txtstrPassportNumber", "p-1",
               "Horse's Passport Number already exists.  No duplicate "
               "horse passport numbers allowed."},
          Step{"txtstrPassportNumber", "0", nullptr},
          Step{"txtstrName", "other",
               "Horse's name already exists.  No duplicate horse names allowed."},
          Step{"txtstrName", "mine", nullptr},
          Step{"txtlngMeritRating", "200", "Merit Rating must have a number less than 200."},
          Step{"txtlngMeritRating", "199x", nullptr}}) {
        field(&d, s.field)->setText(QString::fromLatin1(s.text));
        if (s.message) {
            prompts->clear();
            click(&d, "btnAccept");
            EXPECT_EQ(prompts->lastText(), QString::fromLatin1(s.message)) << s.text;
            EXPECT_NE(d.result(), QDialog::Accepted);
        }
    }
    // February 30 does not exist, so the text is refused as not being a date rather than being
    // moved to March.
    field(&d, "txtdteDOB")->setText("2011/02/30");
    click(&d, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Date Foaled: 2011/02/30 is not a date. Enter yyyy/mm/dd.");
    // The dash form is saved as "2009/08/01", zero-padded with slashes.
    field(&d, "txtdteDOB")->setText("2009-8-1");
    click(&d, "btnAccept");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    Query q(db, "SELECT * FROM tHorse WHERE HorseIR = ?", {h});
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("strName"), "MINE");
    EXPECT_EQ(q.lng("lngMeritRating"), 199);
    EXPECT_EQ(q.str("strPassportNumber"), "0");
    EXPECT_EQ(q.str("dteDOB"), "2009/08/01");
    EXPECT_EQ(q.str("strPicturePath"), picture);
}

// The picture pages name their path fields, the Owners page shows every
// column whole, and the locked fields look locked.
TEST_F(HorseWindowsTest, DetailsPagesShowCaptionsColumnsAndLockedFields) {
    const qint64 h = QuickAddHorse(db, "Mine");
    share(h, owner("Featherstonehaugh-Cholmondeley"), 100);
    HorseDetails d(db);
    d.g_HorseIR = h;
    d.InitForm();
    d.show();
    // The widgets must be shown and the events processed so that layout gives the list and its
    // columns their real sizes before they are measured.
    QApplication::processEvents();
    for (const auto& [label, caption, path] :
         {std::tuple{"lblstrHorseIDPath", "Picture of Horse ID", "txtstrHorseIDPath"},
          std::tuple{"lblstrPicturePath", "Picture of Horse", "txtstrPicturePath"}}) {
        auto* l = child<QLabel>(&d, label);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->text(), caption);
        EXPECT_EQ(l->buddy(), field(&d, path));
    }
    auto* tabs = child<QTabWidget>(&d, "tabHorse");
    // Index 1 is taken to be the Owners page; it is made current so that its list is laid out.
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    auto* lv = child<SortableList>(&d, "LVOwners");
    EXPECT_EQ(lv->headerItem()->text(4), "Charge ?");
    const QRect shown = lv->viewport()->rect();
    // Each column's left edge plus its size hint must fit inside the viewport. This means every
    // column fits whole, with no horizontal scrolling needed.
    for (int c = 0; c < lv->columnCount(); ++c) {
        const int left = lv->header()->sectionViewportPosition(c);
        EXPECT_LE(left + lv->header()->sectionSizeHint(c), shown.right() + 1) << c;
    }
    // Column 1 must be at least as wide as the long owner surname, so that the name is not cut
    // short.
    EXPECT_GE(lv->columnWidth(1),
              lv->fontMetrics().horizontalAdvance("Featherstonehaugh-Cholmondeley"));
    for (const char* locked : {"txtHorseIR", "txtDaysActive"}) {
        QLineEdit* e = field(&d, locked);
        EXPECT_TRUE(e->isReadOnly()) << locked;
        // A locked field is drawn with the window colour as its base. The editable name field
        // keeps a different base, which keeps the two kinds of field visibly apart.
        EXPECT_EQ(e->palette().color(QPalette::Base), e->palette().color(QPalette::Window))
            << locked;
        EXPECT_NE(field(&d, "txtstrName")->palette().color(QPalette::Base),
                  e->palette().color(QPalette::Base));
    }
}

TEST_F(HorseWindowsTest, AcceptWithoutColoursOrGendersIsRefused) {
    // With no genders, the horse cannot be saved, and the dialog offers no Gender add button.
    execSql(db, "DELETE FROM tGender");
    const qint64 h = QuickAddHorse(db, "Mine");
    HorseDetails d(db);
    d.g_HorseIR = h;
    d.InitForm();
    click(&d, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Gender must be selected.");
    EXPECT_TRUE(child<QPushButton>(&d, "btnGenderAdd")->isHidden());

    // A colour added from the dialog is the one shown afterwards.
    prompts->queueModal([&](QDialog* c) {
        EXPECT_EQ(c->windowTitle(), "Colour");
        field(c, "txtstrDescription")->setText("BAY");
        click(c, "btnAccept");
        // "BAY" matches the stored "Bay", so the colour duplicate check also ignores case.
        EXPECT_EQ(prompts->lastText(), "That colour already exists.");
        field(c, "txtstrDescription")->setText("Grey");
        click(c, "btnAccept");
        return c->result();
    });
    click(&d, "btnColourAdd");
    EXPECT_EQ(child<QComboBox>(&d, "cmbColour")->currentText(), "Grey");
}

TEST_F(HorseWindowsTest, ViewModeLocksEverything) {
    const qint64 h = QuickAddHorse(db, "Mine");
    HorseDetails d(db);
    // kView opens the details read-only: Accept is hidden and every tab page is disabled.
    d.g_DetailView = HorseDetails::kView;
    d.g_HorseIR = h;
    d.InitForm();
    EXPECT_TRUE(child<QPushButton>(&d, "btnAccept")->isHidden());
    auto* tabs = child<QTabWidget>(&d, "tabHorse");
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_FALSE(tabs->widget(i)->isEnabled()) << i;
    }
}

TEST_F(HorseWindowsTest, DeleteOnlyInactiveHorsesWithEverythingTheyOwn) {
    Horse list(db);
    list.fill();
    // With nothing selected, each of these four buttons gives the same message.
    for (const char* b : {"btnView", "btnModify", "btnDelete", "btnArrival"}) {
        click(&list, b);
    }
    EXPECT_EQ(prompts->texts(), QStringList(4, "First select a Horse!"));
    // These buttons are shown but disabled.
    for (const char* b :
         {"btnFarrier", "btnMedicalRegular", "btnMedicalIrregular", "btnBloodRecords"}) {
        EXPECT_FALSE(child<QPushButton>(&list, b)->isEnabled()) << b;
        EXPECT_FALSE(child<QPushButton>(&list, b)->isHidden()) << b;
    }

    const qint64 h = QuickAddHorse(db, "Mine");
    share(h, owner("Smith"), 100);
    // A charge row is added so that the delete can be seen to remove it along with the horse.
    insertRow(db, "tGLHorseCharge", {{"refHorseID", h}});
    list.fill();
    prompts->clear();
    click(&list, "btnDelete");
    // A horse with bStatus set is refused before any confirmation is asked.
    EXPECT_EQ(prompts->lastText(), "This horse is active and cannot be deleted.");
    EXPECT_EQ(countRows(db, "tHorse"), 1);

    execSql(db, "UPDATE tHorse SET bStatus = 0");
    list.fill();
    // Cancel on the Yes/No/Cancel warning leaves the horse in place; only Yes deletes.
    prompts->queueAnswer(PromptAnswer::Cancel);
    click(&list, "btnDelete");
    EXPECT_EQ(prompts->last().title, "WARNING!");
    EXPECT_EQ(prompts->last().buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompts->lastText(),
              "Are you sure you want to delete this horse and all associated entries? This "
              "operation is not "
              "reversable!");
    EXPECT_EQ(countRows(db, "tHorse"), 1);
    prompts->queueAnswer(PromptAnswer::Yes);
    click(&list, "btnDelete");
    // The horse, its owner shares and its charge rows are all removed, and the list is emptied.
    EXPECT_EQ(countRows(db, "tHorse"), 0);
    EXPECT_EQ(countRows(db, "tHorseOwner"), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_EQ(child<SortableList>(&list, "LVHorse")->count(), 0);
}

TEST_F(HorseWindowsTest, ArrivalLogAlternatesAndTheListFollowsIt) {
    const qint64 h = QuickAddHorse(db, "Mine");
    HorseArrivals d(db);
    d.g_HorseIR = h;
    d.InitForm();
    auto* arrive = child<QPushButton>(&d, "btnAddArrival");
    auto* depart = child<QPushButton>(&d, "btnAddDeparture");
    auto* lv = child<SortableList>(&d, "LVArrival");
    // With an empty log only Arrival is enabled; the two buttons then alternate, following the
    // kind of the last entry.
    EXPECT_TRUE(arrive->isEnabled());
    EXPECT_FALSE(depart->isEnabled());
    EXPECT_EQ(field(&d, "txtdteDate")->text(), "2011/05/15");

    field(&d, "txtdteDate")->setText("2011/05/10");
    arrive->click();
    EXPECT_FALSE(arrive->isEnabled());
    EXPECT_TRUE(depart->isEnabled());
    // A departure dated before the arrival: the arrival stays the last entry.
    field(&d, "txtdteDate")->setText("2011/05/01");
    depart->click();
    EXPECT_EQ(lv->columnTexts(1), (QStringList{"Depart", "Arrive"}));
    EXPECT_TRUE(depart->isEnabled());
    EXPECT_FALSE(IsHorseActive(db, h));
    // Same date as the arrival: ordered after it by key.
    field(&d, "txtdteDate")->setText("2011/05/10");
    depart->click();
    EXPECT_EQ(lv->columnTexts(1), (QStringList{"Depart", "Arrive", "Depart"}));
    EXPECT_EQ(lv->columnTexts(0), (QStringList{"2011/05/01", "2011/05/10", "2011/05/10"}));
    EXPECT_TRUE(arrive->isEnabled());
    // An unreadable date is refused and adds no entry.
    field(&d, "txtdteDate")->setText("nonsense");
    arrive->click();
    EXPECT_EQ(prompts->lastText(), "Date: nonsense is not a date. Enter yyyy/mm/dd.");
    EXPECT_EQ(lv->count(), 3);

    prompts->queueAnswer(PromptAnswer::Yes);
    // The last entry is deleted after a Yes. The arrival is last again, but bStatus is not changed
    // back.
    click(&d, "btnDelete");
    EXPECT_EQ(prompts->lastText(), "Are you sure you want to delete the last departure?");
    EXPECT_EQ(lv->count(), 2);
    EXPECT_TRUE(d.lastIsArrival());
    EXPECT_FALSE(IsHorseActive(db, h));  // a delete leaves the status alone

    // Through the horse list: closing shows the log's state in the list only.
    Horse list(db);
    list.fill();
    auto* horses = child<SortableList>(&list, "LVHorse");
    EXPECT_EQ(horses->columnTexts(2), QStringList{"No"});
    // The handler adds a departure and then deletes it, leaving the arrival as the last entry.
    prompts->queueModal([&](QDialog* a) {
        EXPECT_EQ(a->windowTitle(), "Arrival & Departure History for MINE");
        field(a, "txtdteDate")->setText("2011/05/12");
        click(a, "btnAddDeparture");
        prompts->queueAnswer(PromptAnswer::Yes);
        click(a, "btnDelete");
        return int(QDialog::Accepted);
    });
    click(&list, "btnArrival");
    EXPECT_EQ(prompts->lastText(), "Are you sure you want to delete the last departure?");
    // After the dialog closes, the list row shows "Yes" from the log, while the database still
    // holds inactive. A fresh fill reads the stored status and shows "No" again.
    EXPECT_EQ(horses->columnTexts(2), QStringList{"Yes"});
    EXPECT_FALSE(IsHorseActive(db, h));
    list.fill();
    EXPECT_EQ(horses->columnTexts(2), QStringList{"No"});
}

TEST_F(HorseWindowsTest, DateSelectCloseBoxRecordsNothing) {
    const qint64 h = QuickAddHorse(db, "Mine");
    {
        DateSelect d(db);
        d.g_HorseID = h;
        d.show();
        d.close();
    }
    EXPECT_EQ(countRows(db, "tHorseArrival"), 0);
    DateSelect d(db);
    d.g_HorseID = h;
    // OK works without showing the dialog and records the preset date as an arrival.
    click(&d, "btnOK");
    EXPECT_EQ(countRows(db, "tHorseArrival", "dteDate = '2011/05/15'"), 1);
}

TEST_F(HorseWindowsTest, TrackDetailsAddsAndRenames) {
    // A dialog with no track key adds a new track and stores the new key in g_TrackIR.
    TrackDetails add(db);
    add.LoadTrackCode();
    field(&add, "txtstrDescription")->setText("Sand");
    field(&add, "txtstrCode")->setText("X");
    click(&add, "btnAccept");
    ASSERT_GT(add.g_TrackIR, 0);
    SaveTrack(db, 0, "Turf", "T");

    TrackDetails rename(db);
    rename.g_TrackIR = add.g_TrackIR;
    rename.LoadTrackCode();
    EXPECT_EQ(field(&rename, "txtstrDescription")->text(), "Sand");
    EXPECT_EQ(field(&rename, "txtstrCode")->text(), "X");
    // The test expects this rename to "Turf" to be accepted even though a "Turf" track was saved
    // above.
    field(&rename, "txtstrDescription")->setText("Turf");
    click(&rename, "btnAccept");
    EXPECT_EQ(rename.result(), QDialog::Accepted);

    TrackDetails again(db);
    field(&again, "txtstrDescription")->setText("turf");
    // A new dialog with "turf" is refused, so the duplicate check on adding ignores case.
    click(&again, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "That Track already exists.");
}

}  // namespace
}  // namespace kelvo::test
