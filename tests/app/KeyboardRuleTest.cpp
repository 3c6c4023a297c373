// The keyboard rule, checked on every window the main window opens and on
// the dialogs they open: the focus opens on an input field; Enter walks every
// input field once, in screen order, without stopping on a button; no two
// visible controls share an Alt letter; a child window's Alt letters are its
// own and not the main menu's.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include "app/MainWindow.h"
#include "app/MenuTree.h"
#include "breeding/ui/BreedingEntryDetails.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Mnemonics.h"
#include "masterdata/ui/OwnerDetails.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

// Every question is answered No / Cancel, so nothing is stored or deleted;
// every dialog shown modally is checked and then cancelled.
class CheckingPrompter : public ScriptedPrompter {
  public:
    std::function<void(QDialog*)> onDialog;
    PromptAnswer ask(QWidget* parent, const QString& text, const QString& title,
                     PromptButtons buttons, PromptIcon icon) override {
        ScriptedPrompter::ask(parent, text, title, buttons, icon);
        return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel
                   ? PromptAnswer::No
                   : PromptAnswer::Cancel;
    }
    std::optional<QString> input(QWidget*, const QString&, const QString&,
                                 const QString&) override {
        return std::nullopt;
    }
    int runModal(QDialog* dialog) override {
        if (onDialog) {
            onDialog(dialog);
        }
        return QDialog::Rejected;
    }
    std::optional<QString> chooseFile(QWidget*, const QString&, const QString&, const QString&,
                                      bool) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
};

// Where a field sits: its tab page (0 outside tab widgets) and its place in
// the window.
struct Place {
    QList<int> pages;
    QRect rect;
};

Place placeOf(QWidget* field, QWidget* root) {
    Place p;
    for (QWidget* w = field; w && w != root; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            if (qobject_cast<QTabWidget*>(stack->parentWidget())) {
                p.pages.prepend(stack->indexOf(w));
            }
        }
    }
    p.rect = QRect(field->mapTo(root, QPoint(0, 0)), field->size());
    return p;
}

QString nameOf(const QWidget* w) {
    if (!w) {
        return QStringLiteral("(nothing)");
    }
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The checks of one window or dialog; failures name it.
void CheckKeyboardRule(QWidget* root, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    const bool ownWindow = root->isWindow();
    if (ownWindow) {
        root->show();
        root->activateWindow();
    }
    QApplication::processEvents();

    EXPECT_EQ(MnemonicClashes(root).join("; ").toStdString(), "") << "shared Alt letters";

    const QList<QWidget*> stops = EnterStops(root);
    if (stops.isEmpty()) {
        return;
    }
    QWidget* first = root->focusWidget();
    if (qobject_cast<QAbstractItemView*>(first) && !EnterStops(root).contains(first)) {
        // A list window opens on its list (its search field searches it on Enter).
        return;
    }
    EXPECT_TRUE(first && stops.contains(first))
        << "opens on " << nameOf(first).toStdString() << ", not on an input field";
    EXPECT_EQ(nameOf(first).toStdString(), nameOf(stops.first()).toStdString())
        << "the first field";
    if (!first || !stops.contains(first)) {
        return;
    }
    // Every writable field visible on its page is reached.
    QSet<QWidget*> expected;
    for (QWidget* w : stops) {
        expected.insert(w);
    }
    QList<QWidget*> walked{first};
    QWidget* at = first;
    while (walked.size() < stops.size()) {
        QTest::keyClick(at, Qt::Key_Return);
        QApplication::processEvents();
        QWidget* next = root->focusWidget();
        if (!next || !stops.contains(next)) {
            ADD_FAILURE() << "Enter on " << nameOf(at).toStdString() << " stops on "
                          << nameOf(next).toStdString() << " before the last field";
            break;
        }
        if (walked.contains(next)) {
            ADD_FAILURE() << "Enter on " << nameOf(at).toStdString() << " goes back to "
                          << nameOf(next).toStdString();
            break;
        }
        // Screen order: pages in order; within a page down, or right into a
        // next column, never back up to the left.
        const Place a = placeOf(at, root);
        const Place b = placeOf(next, root);
        if (a.pages == b.pages) {
            const bool down = b.rect.top() >= a.rect.top() - 4;
            const bool right = b.rect.left() >= a.rect.right();
            EXPECT_TRUE(down || right) << "Enter on " << nameOf(at).toStdString()
                                       << " goes back up to " << nameOf(next).toStdString();
        } else {
            EXPECT_LT(a.pages, b.pages) << "Enter on " << nameOf(at).toStdString()
                                        << " goes back to an earlier page";
        }
        walked.append(next);
        at = next;
    }
    EXPECT_EQ(walked.size(), stops.size());
    if (ownWindow) {
        root->hide();
    }
}

class KeyboardRuleTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
        checking.onDialog = [this](QDialog* d) {
            if (!checkedDialogs.contains(d->objectName())) {
                checkedDialogs.insert(d->objectName());
                CheckKeyboardRule(d, d->objectName());
            }
        };
        installPrompter(&checking);
    }
    void TearDown() override {
        installPrompter(prompts.get());
        DbTest::TearDown();
    }
    CheckingPrompter checking;
    QSet<QString> checkedDialogs;
};

TEST_F(KeyboardRuleTest, OwnerDetailsAndBreedingActivityFollowTheRule) {
    OwnerDetails owner(db);
    owner.g_DetailView = OwnerDetails::kAdd;
    owner.InitForm();
    CheckKeyboardRule(&owner, "OwnerDetails");
    // From VAT No on the first page Enter goes on to the Address page.
    QTest::keyClick(owner.findChild<QWidget*>("txtstrVATNo"), Qt::Key_Return);
    EXPECT_EQ(nameOf(owner.focusWidget()).toStdString(), "txtstrPostAddress1");

    BreedingActivityDetails activity(db);
    activity.g_DetailView = BreedingEntryDetails::kAdd;
    activity.InitForm();
    CheckKeyboardRule(&activity, "BreedingActivityDetails");
}

TEST_F(KeyboardRuleTest, NotesLeaveOnEnterAndTakeANewLineOnCtrlEnter) {
    BreedingActivityDetails activity(db);
    activity.g_DetailView = BreedingEntryDetails::kAdd;
    activity.InitForm();
    activity.show();
    auto* notes = child<QWidget>(&activity, "txtmemNotes");
    ASSERT_TRUE(notes);
    notes->setFocus();
    QTest::keyClicks(notes, "first");
    QTest::keyClick(notes, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(notes, "second");
    EXPECT_EQ(notes->property("plainText").toString(), "first\nsecond");
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_NE(activity.focusWidget(), notes);
}

TEST_F(KeyboardRuleTest, EveryWindowOfTheMenusAndTheDialogsTheirAddButtonsOpen) {
    MainWindow main(db);
    main.resize(1200, 900);
    main.show();
    main.activateWindow();
    QApplication::processEvents();
    for (const MenuEntry& e : kMenuTree) {
        const QString id = QString::fromLatin1(e.objectName);
        if (e.kind != MenuKind::Item || !main.registry().child(id)) {
            continue;
        }
        QWidget* w = main.openChild(id);
        ASSERT_TRUE(w) << id.toStdString();
        QApplication::processEvents();
        CheckKeyboardRule(w, id);
        // The dialogs of its Add buttons.
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (b->objectName().startsWith("btnAdd") && b->isVisibleTo(w) && b->isEnabled() &&
                !b->text().contains("Foal")) {
                b->click();
                QApplication::processEvents();
            }
        }
        CloseChildWindow(w);
        QApplication::processEvents();
    }
    EXPECT_TRUE(checkedDialogs.contains("OwnerDetails"));
    // The dialogs of the menu commands (each answered No or Cancel).
    for (const MenuEntry& e : kMenuTree) {
        const QString id = QString::fromLatin1(e.objectName);
        if (e.kind != MenuKind::Item || !main.registry().command(id) || id == "mnuExit") {
            continue;
        }
        main.trigger(id);
        QApplication::processEvents();
    }
}

TEST_F(KeyboardRuleTest, NoTwoItemsOfAMenuShareALetter) {
    MainWindow main(db);
    for (QMenu* menu : main.findChildren<QMenu*>()) {
        QMap<QChar, QStringList> byLetter;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && a->isVisible()) {
                const QChar letter = MnemonicOf(a->text());
                if (!letter.isNull()) {
                    byLetter[letter].append(a->text());
                }
            }
        }
        for (auto it = byLetter.begin(); it != byLetter.end(); ++it) {
            EXPECT_EQ(it.value().size(), 1)
                << menu->objectName().toStdString() << ": "
                << it.value().join(", ").toStdString();
        }
    }
}

TEST_F(KeyboardRuleTest, AChildWindowsAltLettersAreItsOwn) {
    MainWindow main(db);
    main.resize(1200, 900);
    main.show();
    main.activateWindow();
    QApplication::processEvents();
    for (const MenuEntry& e : kMenuTree) {
        const QString id = QString::fromLatin1(e.objectName);
        if (e.kind != MenuKind::Item || !main.registry().child(id)) {
            continue;
        }
        QWidget* w = main.openChild(id);
        ASSERT_TRUE(w);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !w->isAncestorOf(focus)) {
            continue;  // a window without a focusable control
        }
        // Every letter the window uses is taken before any shortcut (the
        // main menu's included) sees it.
        for (const MnemonicControl& c : MnemonicControls(w)) {
            const int key = c.letter.unicode();
            QKeyEvent override(QEvent::ShortcutOverride, key, Qt::AltModifier,
                               QString(c.letter.toLower()));
            override.ignore();
            QApplication::sendEvent(focus, &override);
            EXPECT_TRUE(override.isAccepted())
                << id.toStdString() << ": Alt+" << QString(c.letter).toStdString() << " ("
                << c.caption.toStdString() << ")";
        }
        CloseChildWindow(w);
        QApplication::processEvents();
    }
    // Alt+A in Owners adds an owner; the Activities menu stays shut.
    QWidget* owners = main.openChild("mnuOwners");
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(checkedDialogs.contains("OwnerDetails"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    CloseChildWindow(owners);
}

}  // namespace
}  // namespace kelvo::test
