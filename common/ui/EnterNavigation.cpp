/*
 * Makes Enter move through a window's input fields in screen order rather than Tab order.
 * ScreenOrder walks the root's layouts and loose children into a widget list; EnterStops filters
 * that list down to the fields Enter stops on; EnterRule, an event filter parented to the root and
 * found again by its object name, recomputes the stops on each Enter press and moves to the next
 * one, or to the default button after the last. The stops are recomputed on every press, so fields
 * enabled, disabled or shown since installation count. The routine-form functions and
 * BackspaceFilter fall back to Tab-order moves along Qt's focus chain.
 */
#include "common/ui/EnterNavigation.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace kelvo {

namespace {

// Key codes of the routine form that EnterToTab and BackspaceToShiftTab compare against.
constexpr int kEnter = 13;
constexpr int kBackspace = 8;

// An option button that is not chosen while another of its group is: the
// group is one stop, at its chosen button.
bool unchosenOption(const QWidget* w) {
    // A button that is not auto-exclusive is its own stop; siblings under the same parent form the
    // group, and if no sibling is checked every button stays a stop.
    auto* option = qobject_cast<const QRadioButton*>(w);
    if (!option || option->isChecked() || !option->autoExclusive()) {
        return false;
    }
    const QList<QRadioButton*> group =
        option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(group.begin(), group.end(), [option](QRadioButton* other) {
        return other != option && other->autoExclusive() && other->isChecked();
    });
}

bool isFieldType(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

bool isMemo(const QWidget* w) {
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

bool isReadOnly(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        return e->isReadOnly();
    }
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
        return s->isReadOnly();
    }
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
        return p->isReadOnly();
    }
    if (auto* t = qobject_cast<const QTextEdit*>(w)) {
        return t->isReadOnly();
    }
    return false;
}

// Widgets whose insides are no part of the walk.
bool isLeaf(const QWidget* w) {
    // Stops descent, so the line edit inside a combo or spin box and an item view's viewport are
    // not visited on their own.
    return isFieldType(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

// The widgets under root in screen order: a layout's cells row by row and,
// within a row, left to right; widgets placed by hand by their position.
class ScreenOrder {
  public:
    explicit ScreenOrder(QWidget* root) : m_root(root) { visit(root, true); }
    QList<QWidget*> widgets;

  private:
    void visit(QWidget* w, bool shown) {
        // m_seen keeps a widget reached both by a layout and by the loose-children scan from being
        // listed twice; child windows such as dialogs parented to root are skipped, but root
        // itself is walked even when it is a window.
        if (!w || m_seen.contains(w) || (w != m_root && w->isWindow())) {
            return;
        }
        // Tab pages and a stack's current page arrive with shown true, because inactive tab pages
        // are hidden yet still belong to the walk; any other hidden widget is left out.
        if (!shown && w->isHidden()) {
            return;
        }
        m_seen.insert(w);
        widgets.append(w);
        // Root is walked into even when it is a field type itself.
        if (w != m_root && isLeaf(w)) {
            return;
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Pages of option buttons are alternatives (a report console):
            // only the page shown is walked.
            if (!tabs->findChildren<QRadioButton*>().isEmpty()) {
                visit(tabs->currentWidget(), true);
                return;
            }
            // Otherwise every enabled page is walked in tab order, hidden or not.
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabEnabled(i)) {
                    visit(tabs->widget(i), true);
                }
            }
            return;
        }
        if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
            visit(stack->currentWidget(), true);
            return;
        }
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            visit(scroll->widget(), false);
            return;
        }
        // The layout is walked first so that its placement wins; loose children come after, in
        // their own order.
        if (w->layout()) {
            walk(w->layout());
        }
        // Children no layout places, by their position.
        QList<QWidget*> loose;
        for (QObject* o : w->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (c && !c->isWindow() && !m_seen.contains(c)) {
                loose.append(c);
            }
        }
        // Two widgets are on different rows when one's vertical midpoint lies above the other's
        // top. Example: a at y 10, height 20 has its midpoint at 20; b at y 15, height 20 has its
        // midpoint at 25; neither test holds, so they share a row and x decides. With b at y 40,
        // 20 < 40 puts a first. stable_sort keeps child order on ties.
        std::stable_sort(loose.begin(), loose.end(), [](QWidget* a, QWidget* b) {
            if (a->y() + a->height() / 2 < b->y() || b->y() + b->height() / 2 < a->y()) {
                return a->y() < b->y();
            }
            return a->x() < b->x();
        });
        for (QWidget* c : loose) {
            visit(c, false);
        }
    }

    void walkItem(QLayoutItem* item) {
        if (!item) {
            return;
        }
        if (QWidget* w = item->widget()) {
            visit(w, false);
        } else if (QLayout* l = item->layout()) {
            walk(l);
        }
    }

    void walk(QLayout* layout) {
        // Items are ordered by the top-left cell they start in, so spans are ignored; index is
        // kept so itemAt can fetch each item after sorting.
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            struct Cell {
                int row, column, index;
            };
            std::vector<Cell> cells;
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                cells.push_back({row, column, i});
            }
            std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
                return a.row != b.row ? a.row < b.row : a.column < b.column;
            });
            for (const Cell& c : cells) {
                walkItem(grid->itemAt(c.index));
            }
            return;
        }
        if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            // Per row the spanning item comes first, then the label, then the field; labels are
            // visited but never become stops because they are not field types.
            for (int r = 0; r < form->rowCount(); ++r) {
                for (auto role : {QFormLayout::SpanningRole, QFormLayout::LabelRole,
                                  QFormLayout::FieldRole}) {
                    walkItem(form->itemAt(r, role));
                }
            }
            return;
        }
        const int n = layout->count();
        bool reversed = false;
        // A right-to-left or bottom-to-top box places item 0 last on screen, so its items are
        // walked from the end.
        if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            reversed = box->direction() == QBoxLayout::RightToLeft ||
                       box->direction() == QBoxLayout::BottomToTop;
        }
        for (int i = 0; i < n; ++i) {
            walkItem(layout->itemAt(reversed ? n - 1 - i : i));
        }
    }

    QWidget* m_root;
    QSet<QWidget*> m_seen;
};

class EnterRule;
// The rule gives itself this object name, and ruleOf finds it as a direct child of root; that is
// how a second install is refused and how enterFrom finds the nearest rule.
constexpr const char* kRuleName = "kelvoEnterRule";

EnterRule* ruleOf(QWidget* root);

// Moves the focus as Tab / Shift+Tab would, from the field's window.
void moveFocus(QWidget* field, bool forward) {
    // Walks the focus chain from the neighbour until a widget takes Tab focus, is enabled, is
    // visible within the field's window and is not an unchosen option; reaching the field again or
    // the starting widget stops the walk without moving the focus.
    QWidget* w = field->nextInFocusChain();
    if (!forward) {
        w = field->previousInFocusChain();
    }
    QWidget* start = w;
    while (w && w != field) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(field->window()) && !unchosenOption(w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == start) {
            break;
        }
    }
}

// Shows the tab pages holding w and gives it the focus.
void focusStop(QWidget* w) {
    // Each ancestor whose parent is a QStackedWidget owned by a QTabWidget is a tab page, and it
    // is made current; walking up to the window handles nested tab widgets.
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
        if (stack) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
                tabs->setCurrentWidget(p);
            }
        }
    }
    w->setFocus(Qt::TabFocusReason);
}

// The rule of one window: installed on its fields, buttons and itself.
class EnterRule : public QObject {
  public:
    // Parented to root, so the rule is deleted with the window; excepted widgets are held as
    // QPointer, so a deleted one becomes null rather than dangling.
    EnterRule(QWidget* root, const QList<QWidget*>& except) : QObject(root), m_root(root) {
        setObjectName(QString::fromLatin1(kRuleName));
        for (QWidget* w : except) {
            m_except.append(w);
        }
    }

    bool excepted(const QWidget* w) const {
        return std::any_of(m_except.begin(), m_except.end(),
                           [w](const QPointer<QWidget>& e) { return e == w; });
    }

    void next(QWidget* field) {
        // Recomputed per press. A field not among the stops, such as a read-only field while
        // writable ones exist, and the last field without an enabled default button both fall
        // through to a Tab-order move.
        const QList<QWidget*> stops = EnterStops(m_root);
        const auto i = stops.indexOf(field);
        if (i >= 0 && i + 1 < stops.size()) {
            focusStop(stops[i + 1]);
            return;
        }
        if (i >= 0) {
            // The last field: on to the default button, where Enter acts.
            if (QPushButton* def = DefaultButtonOf(m_root); def && def->isEnabled()) {
                def->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        moveFocus(field, true);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) {
            return false;
        }
        // Root's events are only watched for Show and are passed on unhandled.
        if (w == m_root) {
            if (event->type() == QEvent::Show) {
                focusFirst();
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            return false;
        }
        // The keypad flag is masked, so keypad Enter counts as plain Enter.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        // Ctrl+Enter in a multi-line field is consumed even when the field is read-only; only an
        // editable field receives the new line.
        if (isMemo(w) && mods == Qt::ControlModifier) {
            if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && !p->isReadOnly()) {
                p->insertPlainText(QStringLiteral("\n"));
            } else if (auto* t = qobject_cast<QTextEdit*>(w); t && !t->isReadOnly()) {
                t->insertPlainText(QStringLiteral("\n"));
            }
            return true;
        }
        // Shift+Enter, Alt+Enter and other combinations reach the widget untouched.
        if (mods != Qt::NoModifier) {
            return false;
        }
        // Consumed even when disabled, so the dialog's own default-button handling does not fire
        // as well.
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->isEnabled()) {
                button->click();
            }
            return true;
        }
        // An open combo box list takes Enter for its choice.
        if (auto* combo = qobject_cast<QComboBox*>(w);
            combo && combo->view() && combo->view()->isVisible()) {
            return false;
        }
        // Consumed, so neither the field nor the dialog sees this Enter.
        next(w);
        return true;
    }

    // The window opens on its first field unless a field already has the focus.
    void focusFirst() {
        const QList<QWidget*> stops = EnterStops(m_root);
        if (stops.isEmpty()) {
            return;
        }
        // A focus already on a stop, or on an item view inside root, is kept.
        QWidget* current = m_root->window()->focusWidget();
        // A window that opens on its list (the first thing chosen) keeps it.
        if (current && (stops.contains(current) ||
                        (qobject_cast<QAbstractItemView*>(current) && m_root->isAncestorOf(current)))) {
            return;
        }
        focusStop(stops.first());
    }

  private:
    QWidget* m_root;
    QList<QPointer<QWidget>> m_except;
};

EnterRule* ruleOf(QWidget* root) {
    if (!root) {
        return nullptr;
    }
    // dynamic_cast turns another object carrying the same name into nullptr.
    return dynamic_cast<EnterRule*>(root->findChild<QObject*>(QString::fromLatin1(kRuleName),
                                                              Qt::FindDirectChildrenOnly));
}

// Moves on from a field in the routine form (windows that read keys themselves).
void enterFrom(QWidget* field) {
    // Starts at the field itself and climbs, so the innermost installed rule is used.
    for (QWidget* p = field; p; p = p->parentWidget()) {
        if (EnterRule* rule = ruleOf(p)) {
            rule->next(field);
            return;
        }
    }
    moveFocus(field, true);
}

class BackspaceFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every Backspace press on the watched widget is consumed after moving the focus back, so
        // the widget does not receive it.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
            auto* w = qobject_cast<QWidget*>(watched);
            moveFocus(w, false);
            return true;
        }
        return false;
    }
};

}  // namespace

bool IsInputField(const QWidget* w) {
    return w && isFieldType(w) && w->isEnabled() && !isReadOnly(w);
}

QList<QWidget*> EnterStops(QWidget* root) {
    // Needed only for its exception list; without an installed rule nothing is excepted.
    const EnterRule* rule = ruleOf(root);
    QList<QWidget*> writable;
    QList<QWidget*> shown;
    for (QWidget* w : ScreenOrder(root).widgets) {
        if (!isFieldType(w) || !w->isEnabled() || unchosenOption(w) ||
            (rule && rule->excepted(w))) {
            continue;
        }
        // The line edit inside an editable combo or spin box is its owner's.
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(w->parentWidget()) ||
                                            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))) {
            continue;
        }
        // Read-only fields are collected without the Tab-focus test, since ShowReadOnly gives them
        // NoFocus.
        if (isReadOnly(w)) {
            shown.append(w);
        } else if (w->focusPolicy() & Qt::TabFocus) {
            writable.append(w);
        }
    }
    // Example: a window with two read-only fields and one writable field returns only the writable
    // one; with no writable field it returns the two read-only ones.
    return writable.isEmpty() ? shown : writable;
}

QPushButton* DefaultButtonOf(QWidget* root) {
    // The search is recursive; isVisibleTo(root) accepts a button that would show once root is
    // shown.
    const QList<QPushButton*> buttons = root->findChildren<QPushButton*>();
    auto usable = [root](QPushButton* b) { return b->isVisibleTo(root); };
    for (QPushButton* b : buttons) {
        if (b->isDefault() && usable(b)) {
            return b;
        }
    }
    // The names are tried in this order over all buttons, so btnAccept wins over btnOK whatever
    // their child order.
    for (const char* name : {"btnAccept", "btnOK", "btnOk", "btnNext", "btnContinue"}) {
        for (QPushButton* b : buttons) {
            if (b->objectName() == QLatin1String(name) && usable(b)) {
                return b;
            }
        }
    }
    return nullptr;
}

int EnterToTab(QWidget* field, int keyAscii) {
    // Returning 0 tells the caller the key was used.
    if (keyAscii == kEnter) {
        enterFrom(field);
        return 0;
    }
    return keyAscii;
}

int BackspaceToShiftTab(QWidget* field, int keyAscii) {
    if (keyAscii == kBackspace) {
        moveFocus(field, false);
        return 0;
    }
    return keyAscii;
}

void InstallEnterToTab(QWidget* root, const QList<QWidget*>& except) {
    // A root is ruled once; a second call, with another except list too, does nothing.
    if (ruleOf(root)) {
        return;
    }
    auto* rule = new EnterRule(root, except);
    root->installEventFilter(rule);
    // Only widgets existing now get the filter; children added later are not ruled.
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (except.contains(w)) {
            continue;
        }
        // Buttons get the filter so Enter presses a focused button.
        if (qobject_cast<QPushButton*>(w)) {
            w->installEventFilter(rule);
            continue;
        }
        if (!isFieldType(w)) {
            continue;
        }
        // The line edit inside an editable combo or spin box is reached through its owner.
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(w->parentWidget()) ||
                                            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))) {
            continue;
        }
        w->installEventFilter(rule);
    }
    // Enter on the last field presses this button, and a dialog takes no other.
    if (QPushButton* def = DefaultButtonOf(root)) {
        def->setDefault(true);
    }
}

void InstallBackspaceToShiftTab(QWidget* field) {
    // Parented to the field, so it is deleted with it.
    field->installEventFilter(new BackspaceFilter(field));
}

void SetFocusOrder(const QList<QWidget*>& widgets) {
    // Null entries are skipped without breaking the chain: a, null, b chains a to b.
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (!w) {
            continue;
        }
        if (previous) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

}  // namespace kelvo
