// Painting laid-out report pages on any device: the printer, a PDF file, or a
// picture for the preview.
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QDir>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "common/SafeFile.h"
#include "reports/PdfWriter.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"

namespace kelvo {

QSizeF ReportDocument::pageSizePoints() const {
    // From millimetres: the point sizes of the paper sizes are rounded.
    const QSizeF portrait = pageSize.size(QPageSize::Millimeter) * kPointsPerMm;
    return orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

QPageLayout ReportDocument::pageLayout() const {
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void PaintReportPage(QPainter& painter, const ReportDocument& document, int page) {
    if (page < 0 || page >= document.pageCount()) {
        return;
    }
    QPaintDevice* device = painter.device();
    const double dpiX = device->logicalDpiX();
    const double dpiY = device->logicalDpiY();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // One unit = one point. Fonts are given in points of the device, so their
    // size is divided by the same scale.
    painter.scale(dpiX / 72.0, dpiY / 72.0);
    const double fontScale = 72.0 / dpiY;
    // Each font of the page scaled once, and font and colour set only when
    // they change: a page has a handful of fonts and hundreds of texts.
    std::vector<std::pair<QFont, QFont>> fonts;
    int currentFont = -1;
    std::optional<QColor> currentColour;
    for (const ReportPrimitive& p : document.pages[size_t(page)].items) {
        switch (p.kind) {
            case ReportPrimitive::Kind::Fill:
                painter.fillRect(p.rect, p.color);
                break;
            case ReportPrimitive::Kind::Line: {
                QPen pen(p.color);
                pen.setWidthF(p.penWidth);
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                currentColour.reset();  // the text pen is set again
                painter.drawLine(p.line);
                break;
            }
            case ReportPrimitive::Kind::Image:
                painter.drawImage(p.rect, p.image);
                break;
            case ReportPrimitive::Kind::Text: {
                int f = 0;
                while (f < int(fonts.size()) && !(fonts[size_t(f)].first == p.font)) {
                    ++f;
                }
                if (f == int(fonts.size())) {
                    QFont scaled = p.font;
                    scaled.setPointSizeF(p.font.pointSizeF() * fontScale);
                    fonts.emplace_back(p.font, scaled);
                }
                if (f != currentFont) {
                    painter.setFont(fonts[size_t(f)].second);
                    currentFont = f;
                }
                if (currentColour != p.color) {
                    painter.setPen(p.color);
                    currentColour = p.color;
                }
                painter.drawText(QPointF(p.rect.left(), p.baseline), p.text);
                break;
            }
        }
    }
    painter.restore();
}

namespace {

bool paintAll(const ReportDocument& document, QPagedPaintDevice& device, int from, int to,
              QString* error) {
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error) {
            *error = QStringLiteral("The report could not be started.");
        }
        return false;
    }
    for (int i = from; i <= to; ++i) {
        if (i > from && !device.newPage()) {
            if (error) {
                *error = QStringLiteral("A new page could not be started.");
            }
            painter.end();
            return false;
        }
        PaintReportPage(painter, document, i);
    }
    return painter.end();
}

}  // namespace

QByteArray ReportPdfData(const ReportDocument& document, QString* error) {
    // Written directly where the fonts allow it: many times quicker than
    // painting, and the files are smaller.
    QByteArray bytes = DirectReportPdf(document);
    if (!bytes.isEmpty()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(document.pageLayout());
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Kelvo 2011 - Stable Management"));
        if (!paintAll(document, writer, 0, std::max(0, document.pageCount() - 1), error)) {
            return {};
        }
    }
    return bytes;
}

bool WriteReportPdf(const ReportDocument& document, const QString& path, QString* error) {
    QString reason;
    const QByteArray bytes = ReportPdfData(document, &reason);
    if (bytes.isEmpty()) {
        if (error) {
            *error = QStringLiteral("The report could not be written to %1: %2")
                         .arg(QDir::toNativeSeparators(path), reason);
        }
        return false;
    }
    return WriteOwnerOnlyFile(path, bytes, ExistingFile::Replace, error);
}

bool PrintReport(const ReportDocument& document, QPrinter& printer, QString* error) {
    printer.setFullPage(true);
    printer.setPageLayout(document.pageLayout());
    printer.setDocName(document.title);
    printer.setCreator(QStringLiteral("Kelvo 2011 - Stable Management"));
    int from = 0;
    int to = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(0, printer.fromPage() - 1);
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() - 1 : to);
    }
    if (to < from) {
        return true;  // nothing in the chosen range
    }
    return paintAll(document, printer, from, to, error);
}

QImage RenderReportPage(const ReportDocument& document, int page, double dpi) {
    // Devices report whole dots per inch; keep the page size and the painting in step.
    dpi = std::max(1.0, std::round(dpi));
    const QSizeF points = document.pageSizePoints();
    const QSize pixels(qRound(points.width() / 72.0 * dpi), qRound(points.height() / 72.0 * dpi));
    QImage image(pixels, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, document, page);
    painter.end();
    return image;
}

}  // namespace kelvo
