/*
 * Closes a child window through its frame in the main window when it has one.
 */
#include "common/ui/WindowRegistry.h"

#include <QWidget>

namespace kelvo {

void CloseChildWindow(QWidget* window) {
    QWidget* frame = window->parentWidget();
    if (frame && frame->inherits("QMdiSubWindow")) {
        frame->close();
    } else {
        window->close();
    }
}

}  // namespace kelvo
