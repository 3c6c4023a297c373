/*
 * Finds the &-letters of a window's controls and carries them out as Alt+letter would.
 * MnemonicControls gathers the enabled, visible buttons, labels with buddies, group boxes and
 * enabled tabs of one window. MnemonicClashes groups them by letter to report duplicates, and
 * FireMnemonic acts on one letter. ChildMnemonics is installed on the whole application; it
 * catches Alt+letter while the focus is in a workspace sub-window and fires it in that child
 * before any shortcut sees it.
 */
#include "common/ui/Mnemonics.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace kelvo {

QChar MnemonicOf(const QString& caption) {
    // "&&" is a literal ampersand and is skipped, and a final "&" has no letter. "Save && &Close"
    // gives 'C'; a caption with no mnemonic gives a null QChar.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (caption[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return caption[i + 1].toUpper();
        }
    }
    return {};
}

namespace {

bool shownIn(const QWidget* w, const QWidget* root) {
    return w->isEnabled() && w->isVisibleTo(root);
}

QWidget* firstFocusable(QWidget* box) {
    // findChildren searches all descendants; the first match in its order is taken.
    for (QWidget* c : box->findChildren<QWidget*>()) {
        if ((c->focusPolicy() & Qt::TabFocus) && c->isEnabled() && c->isVisibleTo(box)) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace

QList<MnemonicControl> MnemonicControls(QWidget* root) {
    QList<MnemonicControl> out;
    auto add = [&out](QWidget* w, int tab, const QString& caption) {
        const QChar letter = MnemonicOf(caption);
        if (!letter.isNull()) {
            out.append({w, tab, letter, QString(caption).remove(QLatin1Char('&'))});
        }
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Widgets of another top-level window parented under root, such as a dialog, are left out.
        if (!shownIn(w, root) || w->window() != root->window()) {
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            add(b, -1, b->text());
        } else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
            add(l, -1, l->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            add(g, -1, g->title());
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            // Each enabled tab is an entry of its own, carrying its index.
            for (int i = 0; i < t->count(); ++i) {
                if (t->isTabEnabled(i)) {
                    add(t, i, t->tabText(i));
                }
            }
        }
    }
    return out;
}

QStringList MnemonicClashes(QWidget* root) {
    QMap<QChar, QStringList> byLetter;
    for (const MnemonicControl& c : MnemonicControls(root)) {
        byLetter[c.letter].append(c.caption);
    }
    QStringList clashes;
    for (auto it = byLetter.begin(); it != byLetter.end(); ++it) {
        if (it.value().size() > 1) {
            // For example, "S: Save, Search".
            clashes.append(QString(it.key()) + QStringLiteral(": ") +
                           it.value().join(QStringLiteral(", ")));
        }
    }
    return clashes;
}

bool FireMnemonic(QWidget* root, QChar letter) {
    QList<MnemonicControl> matching;
    for (const MnemonicControl& c : MnemonicControls(root)) {
        if (c.letter == letter.toUpper()) {
            matching.append(c);
        }
    }
    if (matching.isEmpty()) {
        return false;
    }
    if (matching.size() > 1) {
        // Shared by several: the focus moves to the next of them, as in Qt.
        int at = -1;
        for (int i = 0; i < matching.size(); ++i) {
            if (matching[i].widget->hasFocus()) {
                at = i;
            }
        }
        matching[(at + 1) % matching.size()].widget->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    const MnemonicControl& c = matching.first();
    if (auto* tabs = qobject_cast<QTabWidget*>(c.widget)) {
        tabs->setCurrentIndex(c.tab);
        if (QWidget* f = firstFocusable(tabs->widget(c.tab))) {
            f->setFocus(Qt::ShortcutFocusReason);
        }
    } else if (auto* label = qobject_cast<QLabel*>(c.widget)) {
        label->buddy()->setFocus(Qt::ShortcutFocusReason);
    } else if (auto* box = qobject_cast<QGroupBox*>(c.widget)) {
        if (box->isCheckable()) {
            // A checkable group box is toggled rather than focused.
            box->setChecked(!box->isChecked());
        } else if (QWidget* f = firstFocusable(box)) {
            f->setFocus(Qt::ShortcutFocusReason);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
        if (button->focusPolicy() & Qt::TabFocus) {
            button->setFocus(Qt::ShortcutFocusReason);
        }
        // A radio button is checked rather than clicked, so a second press never clears it; other
        // buttons are clicked.
        if (qobject_cast<QRadioButton*>(button)) {
            button->setChecked(true);
        } else {
            button->click();
        }
    }
    return true;
}

namespace {

// The child window (inside a sub-window of the main window's workspace) that
// holds the focus widget; nullptr when the focus is elsewhere.
QWidget* focusedChild(QWidget* mainWindow) {
    QWidget* f = QApplication::focusWidget();
    if (!f || f->window() != mainWindow) {
        return nullptr;
    }
    for (QWidget* w = f; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            return sub->widget();
        }
    }
    return nullptr;
}

class ChildMnemonics : public QObject {
  public:
    explicit ChildMnemonics(QWidget* mainWindow) : QObject(mainWindow), m_main(mainWindow) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        // Accepting ShortcutOverride makes Qt deliver the key to the focus widget as a KeyPress
        // instead of to a shortcut; the KeyPress then fires the mnemonic.
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
            return false;
        }
        if (!m_main || !watched->isWidgetType()) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored; Alt combined with any other modifier passes through.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::AltModifier || key->text().isEmpty()) {
            return false;
        }
        const QChar letter = key->text().at(0).toUpper();
        QWidget* child = focusedChild(m_main);
        // The filter sees the event for each object it reaches, so acting only for the focus
        // widget handles it once.
        if (!child || watched != QApplication::focusWidget()) {
            return false;
        }
        const QList<MnemonicControl> controls = MnemonicControls(child);
        const bool has = std::any_of(controls.cbegin(), controls.cend(),
                                     [letter](const MnemonicControl& c) { return c.letter == letter; });
        // Letters the child does not use pass on to the main window's shortcuts.
        if (!has) {
            return false;
        }
        if (type == QEvent::ShortcutOverride) {
            // Taken here: no shortcut (the main menu's included) sees it.
            event->accept();
            return true;
        }
        FireMnemonic(child, letter);
        return true;
    }

  private:
    // Becomes null when the main window is destroyed, which the filter checks before using it.
    QPointer<QWidget> m_main;
};

}  // namespace

void InstallChildMnemonicsFirst(QWidget* mainWindow) {
    // The filter object is a child of the main window and is deleted with it.
    qApp->installEventFilter(new ChildMnemonics(mainWindow));
}

}  // namespace kelvo
