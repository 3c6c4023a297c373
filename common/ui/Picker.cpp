#include "common/ui/Picker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>

#include <vector>

namespace kelvo {

namespace {

const char* const kPickerName = "kelvoPicker";

// A key that types text: a printable character, space included, without
// Ctrl, Alt or Meta (those belong to shortcuts and mnemonics).
bool typesText(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = key->text();
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (!c.isPrint()) {
            return false;
        }
    }
    return true;
}

class PickerSearch : public QObject {
  public:
    explicit PickerSearch(QComboBox* combo) : QObject(combo), m_combo(combo) {
        setObjectName(QString::fromLatin1(kPickerName));
        // The list is made first: making it adds children to the combo box,
        // which this filter must not see half made.
        watchView();
        combo->installEventFilter(this);
    }

    QString text() const { return m_text; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_combo || m_combo->isEditable()) {
            return false;
        }
        if (m_watching) {
            return false;
        }
        if (watched == m_combo && event->type() == QEvent::KeyPress) {
            watchView();
            return comboKey(static_cast<QKeyEvent*>(event));
        }
        QAbstractItemView* view = m_view;
        if (view && watched == view && event->type() == QEvent::KeyPress) {
            return listKey(static_cast<QKeyEvent*>(event));
        }
        if (view && watched == view->parentWidget()) {
            if (event->type() == QEvent::Show && !m_opening) {
                // Opened by the mouse or Alt+Down: Escape keeps this entry.
                m_before = m_combo->currentIndex();
                m_text.clear();
            } else if (event->type() == QEvent::Hide) {
                // Every entry again for the next opening; the highlighted
                // row stays, as the list takes it once it is hidden.
                m_text.clear();
                if (auto* list = qobject_cast<QListView*>(view)) {
                    for (int row = 0; row < m_combo->count(); ++row) {
                        list->setRowHidden(row, false);
                    }
                }
            }
        }
        return false;
    }

  private:
    void watchView() {
        m_watching = true;
        QAbstractItemView* view = m_combo->view();
        m_watching = false;
        if (view == m_view) {
            return;
        }
        m_view = view;
        if (view) {
            view->installEventFilter(this);
            if (QWidget* container = view->parentWidget()) {
                container->installEventFilter(this);
            }
        }
    }

    // A key on the closed list: text opens it, narrowed.
    bool comboKey(QKeyEvent* key) {
        if (!typesText(key) || m_combo->count() == 0) {
            return false;
        }
        m_before = m_combo->currentIndex();
        m_text = key->text();
        if (!narrow()) {
            m_text.clear();
            QApplication::beep();
            return true;
        }
        m_opening = true;
        m_combo->showPopup();
        m_opening = false;
        narrow();
        return true;
    }

    // A key on the open list.
    bool listKey(QKeyEvent* key) {
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            const int before = m_before;
            m_combo->hidePopup();
            if (before >= 0 && before < m_combo->count()) {
                m_combo->setCurrentIndex(before);
            }
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            if (!m_text.isEmpty()) {
                m_text.chop(1);
                narrow();
            }
            return true;
        }
        if (typesText(key)) {
            const QString before = m_text;
            m_text += key->text();
            if (!narrow()) {
                m_text = before;
                QApplication::beep();
            }
            return true;
        }
        return false;
    }

    // Shows only the entries that contain the typed text and highlights the
    // first of them (the chosen one when it is among them). False, and
    // nothing changed, when no entry contains it.
    bool narrow() {
        auto* view = qobject_cast<QListView*>(m_combo->view());
        const int rows = m_combo->count();
        std::vector<bool> shown(size_t(rows), true);
        int first = -1;
        int matches = 0;
        for (int row = 0; row < rows; ++row) {
            shown[size_t(row)] =
                m_text.isEmpty() || m_combo->itemText(row).contains(m_text, Qt::CaseInsensitive);
            if (shown[size_t(row)]) {
                ++matches;
                if (first < 0) {
                    first = row;
                }
            }
        }
        if (matches == 0 && rows > 0) {
            return false;
        }
        if (!view) {
            return true;
        }
        for (int row = 0; row < rows; ++row) {
            view->setRowHidden(row, !shown[size_t(row)]);
        }
        const int current = m_combo->currentIndex();
        const int highlight =
            current >= 0 && current < rows && shown[size_t(current)] ? current : first;
        if (!m_text.isEmpty() && first >= 0) {
            // While searching the first match is highlighted, so that Enter
            // takes what the typing found.
            view->setCurrentIndex(
                m_combo->model()->index(first, m_combo->modelColumn(), m_combo->rootModelIndex()));
        } else if (highlight >= 0) {
            view->setCurrentIndex(m_combo->model()->index(highlight, m_combo->modelColumn(),
                                                          m_combo->rootModelIndex()));
        }
        return true;
    }

    QPointer<QComboBox> m_combo;
    QPointer<QAbstractItemView> m_view;
    QString m_text;
    int m_before = -1;
    bool m_opening = false;
    bool m_watching = false;
};

PickerSearch* pickerOf(const QComboBox* combo) {
    return combo->findChild<PickerSearch*>(QString::fromLatin1(kPickerName),
                                           Qt::FindDirectChildrenOnly);
}

}  // namespace

void MakeSearchable(QComboBox* combo) {
    if (!combo || pickerOf(combo)) {
        return;
    }
    new PickerSearch(combo);
}

QString PickerSearchText(const QComboBox* combo) {
    const PickerSearch* picker = combo ? pickerOf(combo) : nullptr;
    return picker ? picker->text() : QString();
}

}  // namespace kelvo
