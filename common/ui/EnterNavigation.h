#pragma once
// Enter walks through a dialog's fields in tab order; Backspace walks back in
// the one field that asks for it.

#include <QList>

class QWidget;

namespace kelvo {

// The routine form: for Enter (13) moves the focus on from field and returns 0
// (the key is swallowed); other keys are returned unchanged.
int EnterToTab(QWidget* field, int keyAscii);
// For Backspace (8) moves the focus back and returns 0; others unchanged.
int BackspaceToShiftTab(QWidget* field, int keyAscii);

// Makes Enter move to the next field in every line edit, check box, option
// button, combo box, spin box and date/amount field under root, except those
// listed. Of a group of option buttons only the chosen one is a stop.
void InstallEnterToTab(QWidget* root, const QList<QWidget*>& except = {});
// Makes Backspace in an empty-cursor position move to the previous field.
void InstallBackspaceToShiftTab(QWidget* field);

// Chains the widgets' focus (Tab and Enter) in the order given, each after
// the one before it; null entries are left out.
void SetFocusOrder(const QList<QWidget*>& widgets);

}  // namespace kelvo
