#pragma once
// Small pieces the breeding windows share.

#include <QString>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kelvo {

// A read-only box the focus passes by.
QLineEdit* LockedField(QWidget* parent, const char* objectName, int maxLength = 0);

// "&Accept" and "&Cancel" at the right of a row; Cancel rejects the dialog.
QHBoxLayout* AcceptCancelRow(QDialog* dialog, QPushButton** accept);

// "&Add", "&View", "&Modify" and "&Delete" at the right of a row under a
// list, named prefix + "Add", "View", "Modify", "Delete"; out receives them.
QHBoxLayout* RecordButtonRow(QWidget* parent, const char* prefix, QPushButton* out[4]);

// The season a stallion window starts with: the current year.
QString CurrentSeason();

}  // namespace kelvo
