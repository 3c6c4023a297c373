/*
 * Builds small widgets shared by the breeding windows: a read-only field, the accept/cancel and
 * record button rows, and the starting season.
 */
#include "breeding/ui/BreedingWidgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "common/SystemFunctions.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

QLineEdit* LockedField(QWidget* parent, const char* objectName, int maxLength) {
    QLineEdit* e = MakeLineEdit(parent, QString::fromLatin1(objectName), maxLength);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // Drawn on the window's colour, so that it does not look like a box to type in.
    QPalette palette = e->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    e->setPalette(palette);
    return e;
}

// Only Cancel is wired; the caller receives Accept through the accept pointer and must connect it.
QHBoxLayout* AcceptCancelRow(QDialog* dialog, QPushButton** accept) {
    *accept = MakeButton(dialog, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(dialog, "btnCancel", QStringLiteral("&Cancel"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*accept);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

// out must hold four pointers. With prefix "btn", the buttons are named "btnAdd", "btnView",
// "btnModify" and "btnDelete"; none is connected.
QHBoxLayout* RecordButtonRow(QWidget* parent, const char* prefix, QPushButton* out[4]) {
    const char* names[] = {"Add", "View", "Modify", "Delete"};
    const char* captions[] = {"&Add", "&View", "&Modify", "&Delete"};
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < 4; ++i) {
        out[i] = MakeButton(parent, (QByteArray(prefix) + names[i]).constData(),
                            QString::fromLatin1(captions[i]));
        row->addWidget(out[i]);
    }
    return row;
}

QString CurrentSeason() {
    return QString::number(Today().year());
}

}  // namespace kelvo
