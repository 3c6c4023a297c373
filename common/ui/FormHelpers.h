#pragma once
// Small building blocks the master-data windows share: named buttons and
// fields, keyed drop-down lists and the "First select ..." guard of lists.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <utility>
#include <vector>

#include "db/RecordStamp.h"

class QTreeWidgetItem;

namespace kelvo {

class Database;
class SortableList;

QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& caption);
QLineEdit* MakeLineEdit(QWidget* parent, const QString& objectName, int maxLength = 0);

// "Yes" / "No".
QString YesNoText(bool value);

// Fills a drop-down list with (key, caption) entries and shows the entry
// whose key is selectKey, or the first entry when none has it.
void FillKeyedCombo(QComboBox* combo, const std::vector<std::pair<qint64, QString>>& entries,
                    qint64 selectKey);
// The key of the entry shown, 0 when the list is empty.
qint64 ComboKey(const QComboBox* combo);

// The key of the list's current row. An empty list (or no current row)
// shows message and gives 0.
qint64 SelectedKeyOrTell(SortableList* list, QWidget* parent, const QString& message);

// Fills a list again and selects the row with key again (or the first row).
void SelectKeyOrFirst(SortableList* list, qint64 key);

// A list row keeps its record as the list read it: a delete from the list
// checks it (LockRowForDelete), and opening the record first makes sure it is
// still there.
void SetListed(QTreeWidgetItem* row, const RecordStamp& listed);
// The stamp of the list's current row (unset when there is none).
RecordStamp ListedCurrent(const SortableList* list);
// Before a window opens a listed record: false, having told the user, when
// another computer deleted it since the list was filled.
bool StillStored(QWidget* parent, Database& db, const RecordStamp& listed);

}  // namespace kelvo
