#pragma once
// The one behaviour of the lists a horse, owner, charge item or catalogue
// entry is picked from: typing any part of a name, spaces included, opens the
// list narrowed to the entries that contain the text (case-blind); Backspace
// widens it again; Enter takes the highlighted entry; Escape closes the list
// and keeps the entry chosen before. A key that would leave no entry is
// refused with a beep, so the list is never empty while searching.

#include <QString>

class QComboBox;

namespace kelvo {

// Gives the combo box the picker behaviour (once; a second call does
// nothing). The combo box keeps its items and keys; only the keyboard changes.
void MakeSearchable(QComboBox* combo);

// The text typed into the combo box's open list, empty when none.
QString PickerSearchText(const QComboBox* combo);

}  // namespace kelvo
