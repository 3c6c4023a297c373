#include "common/ui/EnterNavigation.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

namespace kelvo {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;

// An option button that is not chosen while another of its group is: the
// group is one stop, at its chosen button.
bool unchosenOption(QWidget* w) {
    auto* option = qobject_cast<QRadioButton*>(w);
    if (!option || option->isChecked() || !option->autoExclusive()) {
        return false;
    }
    const QList<QRadioButton*> group =
        option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(group.begin(), group.end(), [option](QRadioButton* other) {
        return other != option && other->autoExclusive() && other->isChecked();
    });
}

// Moves the focus as Tab / Shift+Tab would, from the field's window.
void moveFocus(QWidget* field, bool forward) {
    QWidget* w = field->nextInFocusChain();
    if (!forward) {
        w = field->previousInFocusChain();
    }
    // Walk the chain to the next widget that takes Tab focus.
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

class EnterFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                auto* w = qobject_cast<QWidget*>(watched);
                // An open combo box list takes Enter for its choice.
                if (auto* combo = qobject_cast<QComboBox*>(w);
                    combo && combo->view() && combo->view()->isVisible()) {
                    return false;
                }
                moveFocus(w, true);
                return true;
            }
        }
        return false;
    }
};

class BackspaceFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
            auto* w = qobject_cast<QWidget*>(watched);
            moveFocus(w, false);
            return true;
        }
        return false;
    }
};

bool takesEnter(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
           qobject_cast<QRadioButton*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w);
}

}  // namespace

int EnterToTab(QWidget* field, int keyAscii) {
    if (keyAscii == kEnter) {
        moveFocus(field, true);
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
    auto* filter = new EnterFilter(root);
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!takesEnter(w) || except.contains(w)) {
            continue;
        }
        // The line edit inside an editable combo or spin box is reached through its owner.
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(w->parentWidget()) ||
                                            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))) {
            continue;
        }
        w->installEventFilter(filter);
    }
}

void InstallBackspaceToShiftTab(QWidget* field) {
    field->installEventFilter(new BackspaceFilter(field));
}

void SetFocusOrder(const QList<QWidget*>& widgets) {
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
