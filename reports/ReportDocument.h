#pragma once
// A laid-out report: pages of positioned texts, rules, fills and pictures in
// points from the paper's top-left corner. The same pages are painted on the
// printer, into a PDF file and onto the preview, so all three look alike.

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class QPainter;
class QPrinter;

namespace kelvo {

struct ReportData;
struct ReportDefinition;

struct ReportPrimitive {
    enum class Kind { Text, Line, Fill, Image };
    Kind kind = Kind::Text;
    QRectF rect;   // Text: the line's box; Fill and Image: the area
    QLineF line;   // Line
    QString text;  // Text: one line, drawn unclipped from rect.left() at baseline
    double baseline = 0;
    QFont font;           // point size in points
    QColor color;         // text, rule or fill colour
    double penWidth = 0;  // Line, in points
    QImage image;
};

struct ReportPage {
    std::vector<ReportPrimitive> items;
};

// An entry of the preview's group tree: the first page of a top-level group.
struct ReportBookmark {
    QString text;
    int page = 0;  // 0-based
};

struct ReportDocument {
    QString name;   // the definition, e.g. "crHorseList"
    QString title;  // the report's title
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<ReportPage> pages;
    std::vector<ReportBookmark> bookmarks;
    int detailRows = 0;

    int pageCount() const { return int(pages.size()); }
    QSizeF pageSizePoints() const;
    QPageLayout pageLayout() const;  // no margins: the layout carries its own
};

// What the caller adds to the rows at run time.
struct ReportInputs {
    QStringList formulas;  // formula 1 (the run-time heading), 2, ...
    QDateTime printedAt;   // invalid: Today() and the current time
    // Values read where the statement gives no row at all (the company name
    // and logo path, so that an empty report still carries its page header).
    QVariantMap fallback;
};

class TextMeasure;
// While one lives, the layouts made on this thread share their text
// measurements: a run of many documents of one layout (the invoices of every
// owner) measures each caption, name and amount once.
class ReportLayoutReuse {
  public:
    ReportLayoutReuse();
    ~ReportLayoutReuse();
    ReportLayoutReuse(const ReportLayoutReuse&) = delete;
    ReportLayoutReuse& operator=(const ReportLayoutReuse&) = delete;

  private:
    TextMeasure* m_measure = nullptr;  // owned when this one lent it
};

// Lays the rows out on pages. Throws ReportError when the layout needs a
// column the rows do not have.
ReportDocument LayoutReport(const ReportDefinition& definition, const ReportData& data,
                            const ReportInputs& inputs);

// The rows' indexes in the order the layout prints them: by the group
// columns, then the sort keys; rows that tie keep the statement's order.
std::vector<int> ReportRowOrder(const ReportDefinition& definition, const ReportData& data);

// A value as a layout format shows it: "###,##0.00" and other number
// patterns, "00000" (zero padded), "Yes/No", date patterns ("yyyy/mm/dd",
// "dd mmmm yyyy") for dates stored as yyyy/mm/dd; no format: the plain value.
// Null is empty.
QString FormatReportValue(const QVariant& value, const QString& format);

// Painting. The painter's device decides the resolution; its origin must be
// the paper's top-left corner.
void PaintReportPage(QPainter& painter, const ReportDocument& document, int page);
// Every page as the bytes of a PDF file; empty (with the reason in *error)
// when the painting fails.
QByteArray ReportPdfData(const ReportDocument& document, QString* error = nullptr);
// Writes every page into an owner-only PDF file, replacing a file there only
// when the whole file is written and never through a link; false with a
// message naming the file in error when it cannot be written.
bool WriteReportPdf(const ReportDocument& document, const QString& path, QString* error = nullptr);
// Prints every page (or pages from..to, 1-based, when the printer asks for a range).
bool PrintReport(const ReportDocument& document, QPrinter& printer, QString* error = nullptr);
// One page as a picture at the given resolution (dots per inch), for the preview.
QImage RenderReportPage(const ReportDocument& document, int page, double dpi);

}  // namespace kelvo
