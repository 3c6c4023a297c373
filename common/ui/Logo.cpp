/*
 * Paints the logo into a transparent pixmap: a rounded rectangle filled with a diagonal green
 * gradient and outlined in gold, a bold title in the upper part and a smaller subtitle below it.
 * All of it is sized from the pixmap height.
 */
#include "common/ui/Logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kelvo {

QPixmap KelvoLogo(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(16, 62, 38));
    g.setColorAt(1, QColor(40, 110, 70));
    QPainterPath frame;
    frame.addRoundedRect(r.adjusted(2, 2, -2, -2), 18, 18);
    p.fillPath(frame, g);
    p.setPen(QPen(QColor(212, 175, 55), 3));
    p.drawPath(frame);

    QFont title(QStringLiteral("Serif"));
    // At the default height of 240, the title is 57 pixels (57.6 truncated) and the subtitle 21.
    title.setPixelSize(int(size.height() * 0.24));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(245, 236, 210));
    // At height 240 the title is centred in rows 0 to 180 (middle 90), and the subtitle in rows 84
    // to 240 (middle 162).
    p.drawText(r.adjusted(0, 0, 0, -size.height() * 0.25), Qt::AlignCenter,
               QStringLiteral("Kelvo 2011"));

    QFont sub(QStringLiteral("Sans"));
    sub.setPixelSize(int(size.height() * 0.09));
    p.setFont(sub);
    p.setPen(QColor(212, 175, 55));
    p.drawText(r.adjusted(0, size.height() * 0.35, 0, 0), Qt::AlignCenter,
               QStringLiteral("Stable Management"));
    return pixmap;
}

}  // namespace kelvo
