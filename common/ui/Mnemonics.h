#pragma once
// Alt letters of a window's own controls. While a child window inside the
// main window has the focus, its letters win over the main menu's.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kelvo {

// The letter after the single '&' of a caption, upper case; null without one.
QChar MnemonicOf(const QString& caption);

// The visible controls of root that carry an Alt letter, with it: buttons,
// labels with a buddy, group boxes and tabs of tab widgets.
struct MnemonicControl {
    QWidget* widget = nullptr;
    int tab = -1;  // the tab's index when widget is a tab widget
    QChar letter;
    QString caption;
};
QList<MnemonicControl> MnemonicControls(QWidget* root);

// "C: Export to CSV, Close" for every letter two visible controls share.
QStringList MnemonicClashes(QWidget* root);

// Acts on root's control with the letter as Qt would on its shortcut (presses
// a button, moves to a label's field, shows a tab); false when none has it.
bool FireMnemonic(QWidget* root, QChar letter);

// Installed once on the application: Alt+letter, pressed while the focus is in
// a child window of the main window that has a control with that letter, goes
// to that control and not to the main menu.
void InstallChildMnemonicsFirst(QWidget* mainWindow);

}  // namespace kelvo
