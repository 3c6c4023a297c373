#pragma once
// A report definition: the layout of one printed report, kept as a JSON file
// among the program's resources (":/reports/layouts/<name>.json"). It holds no
// data: the rows come from the statement its caller gives at run time.
//
// Geometry in the files is in millimetres; here it is held in points (1/72
// inch), the unit the layout works in.

#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kelvo {

// A report that cannot be built: a broken definition, a column its layout
// needs that the statement does not deliver, a file that cannot be written.
class ReportError : public std::runtime_error {
  public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

  private:
    QString m_message;
};

// Font of an item; size 0 and an empty family mean "as the band / report".
struct ReportFont {
    QString family;
    double size = 0;
    std::optional<bool> bold;
    std::optional<bool> italic;
};

enum class ItemKind {
    Text,     // a literal text with {column} and {#Special} fields
    Field,    // the value of a column of the current row
    Sum,      // the sum of a column over the band's scope (group, page, report)
    Count,    // the number of detail rows in the band's scope
    Formula,  // a run-time text given by the caller (formula 1 is the heading)
    Logo,     // the picture named by a column (the company logo)
    Line,     // a horizontal rule
    Stack,    // child items laid out one under the other
};

// Which sides of an item's cell (full band height) get a rule.
enum BorderSide {
    kBorderNone = 0,
    kBorderTop = 1,
    kBorderBottom = 2,
    kBorderLeft = 4,
    kBorderRight = 8
};

struct ReportItem {
    ItemKind kind = ItemKind::Text;
    QString text;     // Text: the template
    QString column;   // Field, Sum, Logo: the column
    int formula = 0;  // Formula: 1-based number
    QString format;   // "###,##0.00", "00000", "Yes/No", "yyyy/mm/dd", "dd mmmm yyyy"...
    double x = 0;     // from the left margin
    double y = 0;     // from the band's top
    double width = 0;
    double minHeight = 0;  // Logo: the box height
    Qt::Alignment align = Qt::AlignLeft;
    ReportFont font;
    QColor color;  // invalid: black
    int border = kBorderNone;
    bool wrap = true;          // false: one line (still never clipped: it grows to the right)
    bool optional = false;     // a missing column reads as empty instead of failing
    bool skipIfEmpty = false;  // in a stack: no line at all when empty
    QString visibleIf;         // printed only when this column is neither empty nor zero
    std::vector<ReportItem> children;  // Stack
};

struct ReportBand {
    std::vector<ReportItem> items;
    double minHeight = 0;
    double padTop = 0;
    double padBottom = 0;
    ReportFont font;           // default for its items
    QColor fill;               // background; invalid: none
    QColor altFill;            // detail bands: background of every second row
    int border = kBorderNone;  // kBorderTop / kBorderBottom across the page
    QString visibleIf;
};

enum class SortOrder { Ascending, Descending, Original };

struct ReportSortKey {
    QString column;
    SortOrder order = SortOrder::Ascending;
};

struct ReportGroup {
    QString column;
    SortOrder order = SortOrder::Ascending;
    std::vector<ReportBand> header;
    std::vector<ReportBand> footer;
    bool repeatHeader = false;     // header again at the top of each page the group continues on
    bool newPageAfter = false;     // each group ends its page
    bool resetPageNumber = false;  // "Page x of y" counts within the group
    bool footerAtBottom = false;   // footer pushed to the bottom of its page
};

struct ReportDefinition {
    QString name;
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    ReportFont font;              // report default: family and size always set
    bool standardHeader = false;  // company name, logo, title, heading, print date
    bool standardFooter = false;  // title and "Page x of y"
    QString logoColumn = QStringLiteral("strLogoPath");
    QString companyColumn = QStringLiteral("strName");

    std::vector<ReportBand> reportHeader;
    std::vector<ReportBand> pageHeader;
    std::vector<ReportGroup> groups;  // outermost first
    std::vector<ReportBand> detail;
    std::vector<ReportBand> reportFooter;
    std::vector<ReportBand> pageFooter;
    std::vector<ReportSortKey> sort;  // after the group columns

    // Page size in points for the orientation.
    QSizeF pageSizePoints() const;
    double contentWidth() const { return pageSizePoints().width() - marginLeft - marginRight; }
};

constexpr double kPointsPerMm = 72.0 / 25.4;

// Reads a definition from JSON; throws ReportError naming the definition and
// the fault.
ReportDefinition ParseReportDefinition(const QByteArray& json, const QString& name);
// The built-in definition ":/reports/layouts/<name>.json"; throws ReportError
// when there is none or it is broken.
ReportDefinition LoadReportDefinition(const QString& name);
bool ReportDefinitionExists(const QString& name);

}  // namespace kelvo
