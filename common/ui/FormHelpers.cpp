/*
 * Small helpers shared by the list and form windows: named buttons and fields, drop-down lists
 * keyed by record id, and a guard for actions that need a selected row. A row can carry the
 * RecordStamp it was read with, so StillStored can check it against the database before the record
 * is opened.
 */
#include "common/ui/FormHelpers.h"

#include "common/ui/Lists.h"
#include "common/ui/Picker.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"

namespace kelvo {

QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    // Not auto-default, so Enter in a dialog field does not click this button.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeLineEdit(QWidget* parent, const QString& objectName, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    // Zero or less keeps QLineEdit's own maximum length.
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
    // Stays 0 when no entry has selectKey, so the first entry is shown. With duplicate keys, the
    // last one wins.
    int chosen = 0;
    for (const auto& [key, caption] : entries) {
        if (key == selectKey) {
            chosen = combo->count();
        }
        combo->addItem(caption, key);
    }
    combo->setCurrentIndex(combo->count() > 0 ? chosen : -1);
    MakeSearchable(combo);
}

qint64 ComboKey(const QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->currentData().toLongLong() : 0;
}

qint64 SelectedKeyOrTell(SortableList* list, QWidget* parent, const QString& message) {
    // No current row gives an invalid QVariant, whose toLongLong is 0, so the message is shown
    // then too.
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
    // A key no longer listed falls back to the first row, just as a key of 0 or less does.
    if (key <= 0 || !list->selectKey(key)) {
        list->setCurrentItem(list->row(0));
    }
}

namespace {
// Beside the key (Qt::UserRole) in the row's first cell.
constexpr int kListedRole = Qt::UserRole + 7;
}  // namespace

void SetListed(QTreeWidgetItem* row, const RecordStamp& listed) {
    row->setData(0, kListedRole, QVariant::fromValue(listed));
}

RecordStamp ListedCurrent(const SortableList* list) {
    const QTreeWidgetItem* row = list->currentItem();
    return row ? row->data(0, kListedRole).value<RecordStamp>() : RecordStamp();
}

bool StillStored(QWidget* parent, Database& db, const RecordStamp& listed) {
    try {
        // Only a deleted record refuses. A check that throws is shown to the user and refuses as
        // well.
        if (CompareWithStored(db, listed) == RecordState::Deleted) {
            prompter().info(parent, RecordGoneText(), kDefaultPromptTitle, PromptIcon::Warning);
            return false;
        }
    } catch (const std::exception& e) {
        ShowError(parent, e);
        return false;
    }
    return true;
}

}  // namespace kelvo
