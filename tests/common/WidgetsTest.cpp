/*
 * Drives the shared form widgets inside shown dialogs with QTest key clicks and checks the
 * resulting text, focus, look and prompts. A ScriptedPrompter made at the start of a test takes
 * the messages the widgets raise, and the test reads them back through last, lastText, texts or
 * records; it also hands a queued file name to the browse button. The Form and Picker helpers
 * build small dialogs, fill them, show them and give them focus, because the focus checks and the
 * popup checks are made on shown windows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Picker.h"
#include "common/ui/PictureBox.h"
#include "common/ui/Prompter.h"

namespace kelvo::test {
namespace {

// A small dialog: date field, amount field, check box, a button.
struct Form {
    // Declared first, so it is built before and destroyed after the widget pointers below. The
    // layout reparents those widgets to it, and the dialog deletes them with itself.
    QDialog dialog;
    DateField* date = new DateField;
    AmountField* amount = new AmountField;
    QCheckBox* check = new QCheckBox(QStringLiteral("Flag"));
    QPushButton* accept = new QPushButton(QStringLiteral("&Accept"));
    Form() {
        auto* l = new QVBoxLayout(&dialog);
        // The date picker button's name is built from this one, as the check on txtdteDatePicker
        // below shows.
        date->setObjectName(QStringLiteral("txtdteDate"));
        for (QWidget* w : {static_cast<QWidget*>(date), static_cast<QWidget*>(amount),
                           static_cast<QWidget*>(check), static_cast<QWidget*>(accept)}) {
            l->addWidget(w);
        }
        // Return handling is installed on the whole dialog. The dialog is then shown and made
        // active so that QApplication::focusWidget reports the moves.
        InstallEnterToTab(&dialog);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
};

TEST(Widgets, DateFieldRewritesOrRefusesOnLeaving) {
    ScriptedPrompter prompts;
    Form f;
    f.date->setFocus();
    // validate rewrites a readable date as yyyy/mm/dd. An impossible day is refused with a message
    // naming the field, and the text is left as typed.
    f.date->setText("2011-5-3");
    EXPECT_TRUE(f.date->validate());
    EXPECT_EQ(f.date->text(), "2011/05/03");
    f.date->setText("2011/02/30");
    EXPECT_FALSE(f.date->validate());
    EXPECT_EQ(prompts.lastText(), "Date: 2011/02/30 is not a date. Enter yyyy/mm/dd.");
    EXPECT_EQ(f.date->text(), "2011/02/30");
    // pick writes the chosen date in the same form.
    f.date->pick(QDate(2012, 1, 9));
    EXPECT_EQ(f.date->text(), "2012/01/09");
    EXPECT_EQ(f.date->pickerButton()->objectName(), "txtdteDatePicker");
}

TEST(Widgets, EnterWalksTheFieldsInTabOrderUpToTheButton) {
    ScriptedPrompter prompts;
    Form f;
    f.date->setFocus();
    f.date->setText("2011/05/03");
    // Return on a valid date moves on without a prompt. On the amount it also rewrites 1234.5 as
    // 1,234.50 before moving.
    QTest::keyClick(f.date, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.amount);
    f.amount->setText("1234.5");
    QTest::keyClick(f.amount, Qt::Key_Return);
    EXPECT_EQ(f.amount->text(), "1,234.50");
    EXPECT_EQ(QApplication::focusWidget(), f.check);
    // From the check box Return goes to the button. The empty records show that no step raised a
    // prompt.
    QTest::keyClick(f.check, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.accept);
    EXPECT_TRUE(prompts.records().empty());
}

// Leaving the field rewrites an amount; anything else stays as typed, never
// turned into 0.00.
TEST(Widgets, AmountFieldFormatsAmountsAndKeepsOtherText) {
    // Made without a dialog: reformat is called directly, so no focus change is needed.
    AmountField a;
    // Only text that reads as an amount is rewritten. "1,5", with a misplaced separator, and other
    // text stay as typed.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "abc"}, {"1500", "1,500.00"}, {"", ""}, {"1,5", "1,5"}, {"12abc", "12abc"}};
    for (const auto& [in, out] : cases) {
        a.setText(QString::fromLatin1(in));
        a.reformat();
        EXPECT_EQ(a.text(), QString::fromLatin1(out)) << in;
    }
    // In plain-number mode the same amount is written as 1500, with no separators or trailing
    // decimals, and value() reads the number back.
    a.setPlainNumber(true);
    a.setText("1,500.00");
    a.reformat();
    EXPECT_EQ(a.text(), "1500");
    EXPECT_EQ(a.value(), 1500.0);
}

// The field never cuts what is typed; checkAmount refuses what is no amount
// with a message naming the field and puts the focus there.
TEST(Widgets, AmountFieldKeepsEveryDigitAndChecksTheAmount) {
    ScriptedPrompter prompts;
    Form f;
    // 32767 is QLineEdit's default maxLength, so no cap has been put on the field.
    EXPECT_EQ(f.amount->maxLength(), 32767);
    const QString tooLarge =
        "Winnings is too large: the largest amount accepted is 1,000,000,000.00.";
    const QString notANumber = "Winnings must be a number, such as 1,500.00.";
    const QString decimals = "Winnings takes at most two decimals, such as 1,500.50.";
    struct Case {
        const char* typed;
        const char* shown;
        QString message;  // empty: accepted
    };
    // Each row gives the text after reformat, whether checkAmount accepts it, and the one prompt
    // shown. 1e400 overflows a double and is not a number, while a 21-digit integer is too large.
    // -1,000,000,000.00 sits exactly at the limit and is accepted, and one cent beyond it is not.
    const Case cases[] = {
        {"100000000000000000000", "100000000000000000000", tooLarge},
        {"1e400", "1e400", notANumber},
        {"-1,000,000,000.00", "-1,000,000,000.00", {}},
        {"-1000000000.01", "-1000000000.01", tooLarge},
        {"1,5", "1,5", notANumber},
        {"1.234", "1.234", decimals},
    };
    for (const Case& c : cases) {
        // Cleared so texts() holds only this row's message.
        prompts.clear();
        // Focus is put elsewhere first, so the later focus check shows that checkAmount itself
        // moved focus to the amount.
        f.date->setFocus();
        f.amount->setText(QString::fromLatin1(c.typed));
        f.amount->reformat();
        EXPECT_EQ(f.amount->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(f.amount->checkAmount("Winnings"), c.message.isEmpty()) << c.typed;
        EXPECT_EQ(prompts.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.typed;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), f.amount) << c.typed;
        }
    }
}

// Enter walks the fields in screen order whatever the focus order, stops
// once at a group of option buttons, at the chosen one, and from the last field
// goes on to the default button, where Enter presses it.
TEST(Widgets, ScreenOrderAndOptionGroupsForEnter) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QLineEdit;
    auto* second = new QLineEdit;
    auto* group = new QWidget;
    auto* groupLayout = new QHBoxLayout(group);
    QRadioButton* options[3];
    for (int i = 0; i < 3; ++i) {
        options[i] = new QRadioButton(QString::number(i));
        groupLayout->addWidget(options[i]);
    }
    options[1]->setChecked(true);
    auto* add = new QPushButton(QStringLiteral("Add"));
    auto* button = new QPushButton(QStringLiteral("&Accept"));
    button->setObjectName(QStringLiteral("btnAccept"));
    int accepted = 0;
    // Counts clicks, so a Return that pressed the button early shows up as a nonzero count.
    QObject::connect(button, &QPushButton::clicked, [&accepted] { ++accepted; });
    for (QWidget* w : {static_cast<QWidget*>(top), static_cast<QWidget*>(second),
                       static_cast<QWidget*>(add), group, static_cast<QWidget*>(button)}) {
        layout->addWidget(w);
    }
    // Tab order puts second before top, against screen order, so the moves below show Enter
    // following positions on screen.
    SetFocusOrder({second, top, add, options[0], options[1], options[2], button});
    InstallEnterToTab(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The dialog opens on the field at the top.
    EXPECT_EQ(QApplication::focusWidget(), top);
    QTest::keyClick(top, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Return);
    // The Add button between second and the group is passed over, and Enter lands on the checked
    // option rather than the first.
    EXPECT_EQ(QApplication::focusWidget(), options[1]);
    EXPECT_EQ(accepted, 0);
    QTest::keyClick(options[1], Qt::Key_Return);
    // One Return from the group passes the other two options and reaches the button, and the
    // choice stays on options[1].
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(accepted, 0);
    // Only here, with focus on the button, does Return click it.
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(options[1]->isChecked());
}

// Locked fields look locked; view mode keeps values readable and unchangeable
// and gives them back when it ends.
TEST(Widgets, ReadOnlyLookAndViewMode) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* name = new QLineEdit(QStringLiteral("Smith"));
    auto* code = new QLineEdit(QStringLiteral("00001"));
    auto* notes = new QPlainTextEdit;
    auto* flag = new QCheckBox(QStringLiteral("Flag"));
    auto* browse = new QPushButton(QStringLiteral("..."));
    for (QWidget* w :
         {static_cast<QWidget*>(name), static_cast<QWidget*>(code), static_cast<QWidget*>(notes),
          static_cast<QWidget*>(flag), static_cast<QWidget*>(browse)}) {
        layout->addWidget(w);
    }
    // ShowReadOnly locks the field, takes it out of focus and paints its base in the window
    // colour. The untouched name field keeps its own base colour and serves for comparison.
    ShowReadOnly(code);
    const QColor window = dialog.palette().color(QPalette::Window);
    EXPECT_TRUE(code->isReadOnly());
    EXPECT_EQ(code->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(code->palette().color(QPalette::Base), window);
    EXPECT_NE(name->palette().color(QPalette::Base), window);

    // View mode blocks changes by different means for each kind: text fields become read-only, the
    // check box stops taking mouse events, and push buttons such as browse are disabled.
    ShowViewOnly(&dialog, true);
    for (QWidget* w :
         {static_cast<QWidget*>(name), static_cast<QWidget*>(notes), static_cast<QWidget*>(flag)}) {
        EXPECT_TRUE(w->isEnabled());  // drawn in full colour
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_TRUE(notes->isReadOnly());
    EXPECT_EQ(name->palette().color(QPalette::Base), window);
    EXPECT_TRUE(flag->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(browse->isEnabled());

    // Turning it off restores read-only state, base colour, mouse handling and enabled state for
    // the widgets it changed.
    ShowViewOnly(&dialog, false);
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_FALSE(notes->isReadOnly());
    EXPECT_NE(name->palette().color(QPalette::Base), window);
    EXPECT_FALSE(flag->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(browse->isEnabled());
    EXPECT_TRUE(code->isReadOnly());  // locked before view mode, locked after it
}

TEST(Widgets, SortableListSortsByTextAndSearchesByPrefix) {
    ScriptedPrompter prompts;
    SortableList list;
    list.setColumns({"Code", "Surname"});
    list.addRow({"00010", "smith"}, 10);
    list.addRow({"00002", "Adams"}, 2);
    list.addRow({"00100", "O'Neill"}, 100);
    // Sorting compares row text. The codes are zero-padded, so text order matches number order
    // here, and a second click on the same heading reverses it.
    list.clickHeading(0);
    EXPECT_EQ(list.columnTexts(0), QStringList({"00002", "00010", "00100"}));
    list.clickHeading(0);
    EXPECT_EQ(list.columnTexts(0), QStringList({"00100", "00010", "00002"}));

    // Searches column 1, the surnames, for a prefix without regard to case. The apostrophe is
    // matched as typed.
    SearchBox box(&list, 1);
    box.field()->setText("SMI");
    EXPECT_TRUE(box.search());
    EXPECT_EQ(list.selectedKey().toInt(), 10);
    box.field()->setText("o'n");
    EXPECT_TRUE(box.search());
    EXPECT_EQ(list.selectedKey().toInt(), 100);
    box.field()->setText(" Smi ");  // blanks around the text are no part of it
    EXPECT_TRUE(box.search());
    EXPECT_EQ(list.selectedKey().toInt(), 10);
    box.field()->setText("Smx");
    // With no match the search returns false and raises a prompt with that text and title.
    EXPECT_FALSE(box.search());
    EXPECT_EQ(prompts.last().text, "No match found");
    EXPECT_EQ(prompts.last().title, "Search Text Not Found");
    box.field()->setText("");
    EXPECT_TRUE(box.search());
    EXPECT_EQ(list.selectedKey().toInt(), 2);

    // Filled again, the rows are in the order added and no arrow is left.
    list.clear();
    list.addRow({"00003", "Zulu"}, 3);
    list.addRow({"00001", "Alpha"}, 1);
    EXPECT_FALSE(list.header()->isSortIndicatorShown());
    list.clickHeading(1);
    EXPECT_EQ(list.columnTexts(1), QStringList({"Alpha", "Zulu"}));
    EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST(Widgets, SelectionListTogglesAndJoinsKeys) {
    SelectionList list;
    list.setColumns({"Code", "Name", "Active"});
    list.addRow({"00001", "Alpha", "Yes"}, 1);
    list.addRow({"00002", "Beta", "No"}, 2);
    list.addRow({"00003", "Gamma", "Yes"}, 3);
    // A fourth column, Selected, is added after the three given.
    EXPECT_EQ(list.headerItem()->text(3), "Selected");
    EXPECT_EQ(list.joinedKeys(), "");
    // toggle marks the row Yes in that column and draws it blue. joinedKeys lists the selected
    // keys separated by commas, and is empty when none are selected.
    list.toggle(list.row(1));
    EXPECT_EQ(list.row(1)->text(3), "Yes");
    EXPECT_EQ(list.row(1)->foreground(0).color(), QColor(Qt::blue));
    EXPECT_EQ(list.joinedKeys(), "2");
    // selectWhere picks the rows whose column 2 reads Yes. Key 2, picked before, drops out, so the
    // other rows are deselected.
    list.selectWhere(2, "Yes");
    EXPECT_EQ(list.joinedKeys(), "1,3");
    list.selectAllRows();
    EXPECT_EQ(list.selectedCount(), 3);
    list.deselectAllRows();
    // Deselected rows go back to black text.
    EXPECT_EQ(list.row(0)->foreground(1).color(), QColor(Qt::black));
    EXPECT_EQ(list.joinedKeys(), "");
}

TEST(Widgets, PictureBoxLoadCases) {
    QTemporaryDir dir;
    const QString png = dir.filePath("pic.png");
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png));
    // Text saved under a .jpg name shows that a picture is judged by its content, not by its
    // extension.
    const QString fake = dir.filePath("fake.jpg");
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    PictureBox box;
    // setPath reports one of four outcomes, and hasPicture is false after the failed loads.
    EXPECT_EQ(box.setPath(png), PictureBox::LoadResult::Loaded);
    EXPECT_TRUE(box.hasPicture());
    EXPECT_EQ(box.setPath(""), PictureBox::LoadResult::Empty);
    EXPECT_EQ(box.setPath(dir.filePath("none.jpg")), PictureBox::LoadResult::Missing);
    EXPECT_EQ(box.setPath(fake), PictureBox::LoadResult::NotAPicture);
    EXPECT_FALSE(box.hasPicture());

    ScriptedPrompter prompts;
    // The queued name is handed to the browse button in place of a chosen file. It names no
    // existing file, so the not-found prompt is what gets checked.
    prompts.queueFile(dir.filePath("gone.jpg"));
    box.browseButton()->click();
    EXPECT_EQ(prompts.last().text,
              "An error occured while opening file: " + dir.filePath("gone.jpg"));
    EXPECT_EQ(prompts.last().title, "File not found");
}

// A horse picker as the windows fill it: names with keys.
struct Picker {
    QDialog dialog;
    QComboBox* combo = new QComboBox;
    Picker() {
        auto* l = new QVBoxLayout(&dialog);
        l->addWidget(combo);
        qint64 key = 0;
        for (const char* name :
             {"BRAVE BELLE", "BRAVE VALOUR", "DANCING HARBOUR", "DANCING STAR", "STARDUST"}) {
            // Keys start at 1 in list order, so DANCING STAR has key 4.
            combo->addItem(QString::fromLatin1(name), ++key);
        }
        combo->setCurrentIndex(1);  // BRAVE VALOUR
        MakeSearchable(combo);
        dialog.show();
        combo->setFocus();
    }
    QAbstractItemView* list() const { return combo->view(); }
    bool open() const { return list()->isVisible(); }
    QStringList shown() const {
        // Narrowing hides rows of the combo's list view instead of removing them, so shown reads
        // only the visible rows.
        auto* view = qobject_cast<QListView*>(combo->view());
        QStringList names;
        for (int row = 0; row < combo->count(); ++row) {
            if (!view->isRowHidden(row)) {
                names << combo->itemText(row);
            }
        }
        return names;
    }
    QString highlighted() const { return list()->currentIndex().data().toString(); }
    // Types on the closed picker: the first key opens the list, the rest go to it.
    void type(const QString& text) {
        // The first key goes to the closed combo and opens the list. Later keys must go to the
        // list view, which holds focus once the list is open.
        QTest::keyClicks(combo, text.left(1));
        QTest::keyClicks(list(), text.mid(1));
    }
};

TEST(Widgets, PickerNarrowsToEntriesContainingTheTypedTextSpacesIncluded) {
    Picker p;
    p.type(QStringLiteral("DANCING"));
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.shown(), (QStringList{"DANCING HARBOUR", "DANCING STAR"}));
    // Typing only filters; the combo's current item stays as it was until Return.
    EXPECT_EQ(p.combo->currentText(), "BRAVE VALOUR");  // nothing taken while typing
    QTest::keyClicks(p.list(), QStringLiteral(" s"));
    // The search text keeps the space and the case as typed. Matching ignores case, since a
    // lowercase s still finds STAR.
    EXPECT_EQ(PickerSearchText(p.combo), "DANCING s");
    EXPECT_EQ(p.shown(), QStringList{"DANCING STAR"});
    EXPECT_EQ(p.highlighted(), "DANCING STAR");
    QTest::keyClick(p.list(), Qt::Key_Return);
    EXPECT_FALSE(p.open());
    EXPECT_EQ(p.combo->currentText(), "DANCING STAR");
    EXPECT_EQ(p.combo->currentData().toLongLong(), 4);
    // Taking an entry empties the search text.
    EXPECT_EQ(PickerSearchText(p.combo), "");

    // Any part of the name; Backspace widens again; a key that finds nothing is refused.
    p.type(QStringLiteral("star"));
    EXPECT_EQ(p.shown(), (QStringList{"DANCING STAR", "STARDUST"}));
    QTest::keyClicks(p.list(), QStringLiteral("d"));
    EXPECT_EQ(p.shown(), QStringList{"STARDUST"});
    QTest::keyClick(p.list(), Qt::Key_Backspace);
    EXPECT_EQ(p.shown(), (QStringList{"DANCING STAR", "STARDUST"}));
    // A key that would leave no entry is not added to the search text, and the list stays as it
    // was.
    QTest::keyClicks(p.list(), QStringLiteral("x"));
    EXPECT_EQ(PickerSearchText(p.combo), "star");
    EXPECT_EQ(p.shown(), (QStringList{"DANCING STAR", "STARDUST"}));
    // Down moves the highlight to STARDUST, and Enter takes it as Return does.
    QTest::keyClick(p.list(), Qt::Key_Down);
    QTest::keyClick(p.list(), Qt::Key_Enter);
    EXPECT_EQ(p.combo->currentText(), "STARDUST");
    // Closed again, every entry is listed.
    p.combo->showPopup();
    EXPECT_EQ(p.shown().size(), 5);
    p.combo->hidePopup();
}

TEST(Widgets, EscapeOnThePickerKeepsThePreviousChoice) {
    Picker p;
    p.type(QStringLiteral("BRAVE B"));
    EXPECT_EQ(p.shown(), QStringList{"BRAVE BELLE"});
    // Escape closes the list without changing the choice, and the key stays 2.
    QTest::keyClick(p.list(), Qt::Key_Escape);
    EXPECT_FALSE(p.open());
    EXPECT_EQ(p.combo->currentText(), "BRAVE VALOUR");
    EXPECT_EQ(p.combo->currentData().toLongLong(), 2);
    // Opened with the mouse and moved through with the arrows, too.
    p.combo->showPopup();
    // Up moves the highlight away from BRAVE VALOUR, and Escape discards that move.
    QTest::keyClick(p.list(), Qt::Key_Up);
    QTest::keyClick(p.list(), Qt::Key_Escape);
    EXPECT_EQ(p.combo->currentText(), "BRAVE VALOUR");
    // A name no entry contains opens nothing.
    QTest::keyClicks(p.combo, QStringLiteral("Q"));
    EXPECT_FALSE(p.open());
    EXPECT_EQ(p.combo->currentText(), "BRAVE VALOUR");
}

}  // namespace
}  // namespace kelvo::test
