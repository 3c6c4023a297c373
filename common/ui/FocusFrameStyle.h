#pragma once
// The application's style with a focus frame that can be seen on every
// control that takes the focus: buttons, drop-down lists, spin boxes, check
// boxes and option buttons as well as text fields.

#include <QProxyStyle>

namespace kelvo {

class FocusFrameStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

// Sets the style on the application (once, at start).
void InstallFocusFrameStyle();

}  // namespace kelvo
