/*
 * Holds Qt's wait override cursor while the object lives; m_on pairs each push with one pop, so
 * repeated pause, resume or destruction pops only this object's cursor.
 */
#include "common/ui/BusyPointer.h"

#include <QApplication>

namespace kelvo {

BusyPointer::BusyPointer() {
    resume();
}

BusyPointer::~BusyPointer() {
    pause();
}

void BusyPointer::pause() {
    if (m_on) {
        QApplication::restoreOverrideCursor();
        m_on = false;
    }
}

void BusyPointer::resume() {
    if (!m_on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_on = true;
    }
}

}  // namespace kelvo
