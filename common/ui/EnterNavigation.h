#pragma once
// The keyboard rule of every window: Enter walks the input fields in screen
// order (top to bottom, left to right, into the pages of a tab widget in
// order; of a wizard only the page shown) and skips every button; the last
// field hands on to the window's default button, and Enter on a focused
// button presses it.
// In a multi-line field Enter leaves too and Ctrl+Enter starts a new line.
// The window opens with the focus on its first input field.

#include <QList>

class QPushButton;
class QWidget;

namespace kelvo {

// The routine form: for Enter (13) moves the focus on from field and returns 0
// (the key is swallowed); other keys are returned unchanged.
int EnterToTab(QWidget* field, int keyAscii);
// For Backspace (8) moves the focus back and returns 0; others unchanged.
int BackspaceToShiftTab(QWidget* field, int keyAscii);

// Applies the rule to the window root: every input field under it (line
// edits, check boxes, option buttons, combo boxes, spin boxes, date and
// amount fields, multi-line fields) except those listed takes Enter as above.
// Of a group of option buttons only the chosen one is a stop. The default
// button is the one set with setDefault, else the first of "btnAccept",
// "btnOK", "btnOk", "btnNext", "btnContinue"; without one, Enter on the last
// field moves on in tab order.
void InstallEnterToTab(QWidget* root, const QList<QWidget*>& except = {});
// Makes Backspace in an empty-cursor position move to the previous field.
void InstallBackspaceToShiftTab(QWidget* field);

// Chains the widgets' focus (Tab and Enter) in the order given, each after
// the one before it; null entries are left out.
void SetFocusOrder(const QList<QWidget*>& widgets);

// Whether w is an input field a user fills (enabled, not read-only).
bool IsInputField(const QWidget* w);
// The Enter stops of root in screen order: its input fields (the read-only
// ones too when root has no writable field, as in a window that only shows a
// record). Hidden pages of a tab widget count; of other stacks only the page shown.
QList<QWidget*> EnterStops(QWidget* root);
// The button Enter presses on the last field (nullptr when there is none).
QPushButton* DefaultButtonOf(QWidget* root);

}  // namespace kelvo
