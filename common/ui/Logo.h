#pragma once
#include <QPixmap>
#include <QSize>

namespace kelvo {
// The program's logo picture, drawn at the given size.
QPixmap KelvoLogo(const QSize& size = QSize(420, 240));
}  // namespace kelvo
