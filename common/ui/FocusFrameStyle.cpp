/*
 * Draws a two-pixel frame in the palette's highlight colour around the control that has the focus,
 * on top of what the wrapped base style draws. Focus rectangles are replaced outright. Push
 * buttons get the frame inset by two pixels, and combo boxes and spin boxes get it inset by one.
 * Every other element goes to the base style unchanged.
 */
#include "common/ui/FocusFrameStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace kelvo {

namespace {

void drawFrame(const QStyleOption* option, QPainter* painter, int inset) {
    painter->save();
    QPen pen(option->palette.color(QPalette::Highlight));
    pen.setWidth(2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A 100x30 rect with inset 2 is drawn from (2,2) at 95x25.
    painter->drawRect(option->rect.adjusted(inset, inset, -inset - 1, -inset - 1));
    painter->restore();
}

}  // namespace

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameFocusRect) {
        drawFrame(option, painter, 0);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // Drawn after the base style, so the frame lies over the button face.
    if (element == CE_PushButton && (option->state & State_HasFocus)) {
        drawFrame(option, painter, 2);
    }
}

void FocusFrameStyle::drawComplexControl(ComplexControl control,
                                         const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if ((control == CC_ComboBox || control == CC_SpinBox) && (option->state & State_HasFocus)) {
        drawFrame(option, painter, 1);
    }
}

void InstallFocusFrameStyle() {
    // QApplication takes ownership of the style object.
    QApplication::setStyle(new FocusFrameStyle(QStringLiteral("Fusion")));
}

}  // namespace kelvo
