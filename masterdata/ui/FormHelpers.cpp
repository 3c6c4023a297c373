/*
 * Small widget helpers shared by the master-data windows: named buttons and line edits, Yes/No
 * text, combo boxes keyed by record id, and selection helpers for SortableList.
 */
#include "masterdata/ui/FormHelpers.h"

#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"

namespace kelvo {

QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    // Qt's auto-default is turned off, so Enter presses only a button made default on purpose.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeLineEdit(QWidget* parent, const QString& objectName, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    // A maxLength of 0 or less keeps QLineEdit's own limit.
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
    }
    return e;
}

QString YesNoText(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

void FillKeyedCombo(QComboBox* combo, const std::vector<std::pair<qint64, QString>>& entries,
                    qint64 selectKey) {
    combo->clear();
    int chosen = 0;
    for (const auto& [key, caption] : entries) {
        if (key == selectKey) {
            chosen = combo->count();
        }
        combo->addItem(caption, key);
    }
    // chosen stays 0 when selectKey is not found, so keys {4,7,9} with 7 select index 1, while 5
    // selects index 0; an empty list selects nothing.
    combo->setCurrentIndex(combo->count() > 0 ? chosen : -1);
}

qint64 ComboKey(const QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->currentData().toLongLong() : 0;
}

qint64 SelectedKeyOrTell(SortableList* list, QWidget* parent, const QString& message) {
    // An empty list or a key of 0 or less shows the message, and the key is still returned so
    // callers stop on any key of 0 or less.
    const qint64 key = list->count() > 0 ? list->selectedKey().toLongLong() : 0;
    if (key <= 0) {
        prompter().info(parent, message);
    }
    return key;
}

void SelectKeyOrFirst(SortableList* list, qint64 key) {
    if (list->count() == 0) {
        return;
    }
    // A missing or non-positive key falls back to the first row.
    if (key <= 0 || !list->selectKey(key)) {
        list->setCurrentItem(list->row(0));
    }
}

}  // namespace kelvo
