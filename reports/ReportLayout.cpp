// Band layout: sorts and groups the rows, lays each band out with wrapped
// text, and fills pages with page headers, repeated column headings, group
// headers and footers, totals and "Page x of y" footers.
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "common/SystemFunctions.h"
#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"
#include "reports/ReportFormat.h"

namespace kelvo {

namespace {

// Text is measured on a 1200 dpi reference so that the printer, the PDF and
// the preview break lines at the same places.
constexpr double kReferenceDpi = 1200.0;
// Device units of the reference per point: 1200 / 72 ≈ 16.67. Widths and heights measured on the
// reference device are divided by this to give points, so a measured advance of 1667 units is 100
// points.
constexpr double kUnitsPerPoint = kReferenceDpi / 72.0;
// Taken off both sides, so the room for text in a cell is its width less 3.2 points.
constexpr double kCellPad = 1.6;  // points left and right of a cell's text
constexpr double kRulePen = 0.6;  // points
// The logo box in points. loadLogo caps pictures at 300 dpi of this box, and layoutItem fits a
// picture inside it.
constexpr double kLogoWidth = 50 * kPointsPerMm;
constexpr double kLogoHeight = 20 * kPointsPerMm;
// Tolerance in points for position comparisons, so a band that fits exactly is not pushed to the
// next page by rounding.
constexpr double kEpsilon = 0.01;
const QColor kRuleColour(0x4A, 0x55, 0x60);
const QColor kMutedText(0x55, 0x5B, 0x63);

}  // namespace

// Measures text on the reference device, keeping each font's metrics and the
// widths already measured.
class TextMeasure {
  public:
    // One broken line of text with its width in points; layoutText uses the width for right and
    // centred alignment.
    struct Line {
        QString text;
        double width;
    };
    // fm measures in reference device units; ascent and lineHeight are already converted to
    // points.
    struct Metrics {
        QFontMetricsF fm;
        double ascent;
        double lineHeight;
    };

    // The 8 × 8 image is only the paint device whose resolution fonts are measured against:
    // round(1200 / 0.0254) = 47244 dots per metre on each axis.
    TextMeasure() : m_reference(8, 8, QImage::Format_RGB32) {
        const int dotsPerMetre = qRound(kReferenceDpi / 0.0254);
        m_reference.setDotsPerMeterX(dotsPerMetre);
        m_reference.setDotsPerMeterY(dotsPerMetre);
    }

    // Creates the font's entry on first use, so the reference remains valid while later fonts are
    // added.
    const Metrics& metrics(const QFont& font) { return entry(font).metrics; }

    // Widths are kept: a report measures the same captions, names and amounts
    // again and again, and a run of invoices lays out the same texts for
    // every owner.
    double width(const QString& text, const QFont& font) {
        // Looking up a width also creates the font's entry if it has none yet.
        Entry& e = entry(font);
        const auto found = e.widths.constFind(text);
        if (found != e.widths.constEnd()) {
            return found.value();
        }
        // Once 20000 widths are kept for one font, all of them are dropped together rather than
        // one at a time, and later texts are measured again from scratch.
        if (e.widths.size() >= kKeptWidths) {
            e.widths.clear();
        }
        // Advance in reference units turned into points, e.g. 3334 units give 200 points.
        const double w = e.metrics.fm.horizontalAdvance(text) / kUnitsPerPoint;
        e.widths.insert(text, w);
        return w;
    }

    // The lines of a text in a column of the given width (points). Nothing is
    // ever cut off: a word longer than the column breaks anywhere.
    std::vector<Line> lines(const QString& text, const QFont& font, double width, bool wrap) {
        // Line ends are normalised so that CR LF and a lone CR both become LF, and a tab counts as
        // one space; afterwards every paragraph break is an LF.
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        t.replace(QLatin1Char('\t'), QLatin1Char(' '));
        std::vector<Line> out;
        for (const QString& paragraph : t.split(QLatin1Char('\n'))) {
            // Trailing spaces are cut so they count neither in the width nor in right alignment.
            // An empty paragraph still gives an empty Line, which takes a line's height in
            // layoutText.
            const QString p = trimEnd(paragraph);
            const double w = this->width(p, font);
            // No wrapping, text that fits within the tolerance, or a column of zero or negative
            // width all give one whole line, which may then be wider than the column.
            if (!wrap || w <= width + kEpsilon || width <= 0) {
                out.push_back({p, w});
                continue;
            }
            // Breaking is done on the same reference device as measuring, so the breaks agree with
            // the widths that were kept.
            QTextLayout layout(p, font, &m_reference);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            // Lines are created until the layout has no text left, each one column wide in
            // reference units.
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) {
                    break;
                }
                line.setLineWidth(width * kUnitsPerPoint);
            }
            layout.endLayout();
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                // Each line's slice of the paragraph, with its trailing space cut, is measured
                // again through the kept widths.
                const QString piece = trimEnd(p.mid(line.textStart(), line.textLength()));
                out.push_back({piece, this->width(piece, font)});
            }
        }
        return out;
    }

  private:
    // Drops trailing white space only; leading spaces stay and count in the width.
    static QString trimEnd(const QString& s) {
        int n = int(s.size());
        while (n > 0 && s.at(n - 1).isSpace()) {
            --n;
        }
        return s.left(n);
    }

    // One font's metrics and the widths measured with it, keyed by the exact text.
    struct Entry {
        QFont font;
        Metrics metrics;
        QHash<QString, double> widths;
    };
    static constexpr qsizetype kKeptWidths = 20000;

    // A report uses a handful of fonts: a list compared font by font is
    // quicker than building each font's key.
    Entry& entry(const QFont& font) {
        // Fonts are matched with QFont equality, so a change in size, weight or style gives a new
        // entry.
        for (Entry& e : m_fonts) {
            if (e.font == font) {
                return e;
            }
        }
        QFontMetricsF fm(font, &m_reference);
        m_fonts.push_back(
            {font,
             Metrics{fm, fm.ascent() / kUnitsPerPoint, fm.lineSpacing() / kUnitsPerPoint},
             {}});
        return m_fonts.back();
    }

    QImage m_reference;
    // std::deque::push_back leaves earlier elements in place, so references returned by metrics()
    // stay valid after new fonts are added.
    std::deque<Entry> m_fonts;  // stable references
};

namespace {

// The measure that a ReportLayoutReuse on this thread lends to every layout.
thread_local TextMeasure* g_sharedMeasure = nullptr;

// A band laid out: its height and its primitives, y from the band's top.
struct Laid {
    // Height in points, including the band's padding or minimum height.
    double height = 0;
    std::vector<ReportPrimitive> items;
};

// Half-open range [begin, end) of positions in sorted order; {#Count} and Count items print end −
// begin.
struct Scope {
    int begin = 0;
    int end = 0;
};

// What the fields of a band read: the current row, the rows its totals
// cover, and the page numbers (page footers only).
struct Eval {
    // Value lookups for a row of −1 read the fallback values.
    int row = -1;  // position in sorted order; -1: no row
    Scope scope;
    // page and pages are the page's number and count within its section.
    int page = 0;
    int pages = 0;
    // Set only for group headers repeated at the top of a new page; it makes {#Continued} print "
    // (continued)".
    bool continued = false;
};

// Nulls and invalid values sort before everything else, and two nulls are equal. Two numeric
// values, Bool included, compare as doubles; any other pair compares as text ignoring case. So 2
// against 10 gives −1 as numbers, but "2" against "10" gives 1 as text.
int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn) {
        return an == bn ? 0 : (an ? -1 : 1);
    }
    auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
               t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::Bool;
    };
    if (numeric(a) && numeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// Hinting is turned off so glyph advances follow the outlines, not the device's pixel grid, in
// step with measuring on the reference device.
QFont makeFont(const QString& family, double size, bool bold, bool italic) {
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The picture a logo item shows, or a null image: an empty path, a missing
// file, or a file that is no picture gives no logo and no message.
QImage loadLogo(const QString& path) {
    // A path of only white space counts as empty.
    const QString p = path.trimmed();
    if (p.isEmpty()) {
        return {};
    }
    const QFileInfo info(p);
    if (!info.exists() || !info.isFile()) {
        return {};
    }
    QImageReader reader(info.absoluteFilePath());
    // Applies the orientation stored in the file before the size check.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Enough for 300 dpi in the logo box, no more: keeps files small.
    const QSize most(int(kLogoWidth / 72.0 * 300), int(kLogoHeight / 72.0 * 300));
    if (image.width() > most.width() || image.height() > most.height()) {
        // Only ever scaled down, keeping the aspect ratio.
        image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

class Layouter {
  public:
    // Column names are matched ignoring case; when two columns share a name, the first one wins.
    // Fallback keys are lower-cased in the same way. Without a print time in the inputs, the
    // current day and time are used. buildStandardBands runs last because its items are sized from
    // m_width.
    Layouter(const ReportDefinition& d, const ReportData& data, const ReportInputs& in)
        : m_def(d), m_data(data), m_in(in) {
        for (int i = 0; i < data.columns.size(); ++i) {
            const QString key = data.columns[i].toLower();
            if (!m_columns.contains(key)) {
                m_columns.insert(key, i);
            }
        }
        for (auto it = in.fallback.begin(); it != in.fallback.end(); ++it) {
            m_fallback.insert(it.key().toLower(), it.value());
        }
        m_printedAt =
            in.printedAt.isValid() ? in.printedAt : QDateTime(Today(), QTime::currentTime());
        const QSizeF page = d.pageSizePoints();
        m_pageHeight = page.height();
        m_left = d.marginLeft;
        m_width = d.contentWidth();
        buildStandardBands();
    }

    // Does the whole layout once: checks columns, sorts, places every band and returns the pages;
    // throws ReportError on a broken layout.
    ReportDocument run();

  private:
    // Values.
    void checkColumns() const;
    void checkColumn(const QString& column, const QString& where) const;
    void checkTemplate(const QString& text, bool optional, const QString& where) const;
    QVariant value(int row, const QString& column) const;
    QString itemText(const ReportItem& item, const Eval& e) const;
    QString expand(const QString& text, const Eval& e) const;
    QString special(const QString& name, const Eval& e) const;
    QString sum(const QString& column, const QString& format, const Scope& s) const;
    bool visible(const QString& column, const Eval& e) const;
    int changedLevel(int a, int b) const;

    // Bands.
    void buildStandardBands();
    QFont font(const ReportFont& item, const ReportFont& band) const;
    Laid layoutBand(const ReportBand& band, const Eval& e, bool alternate);
    double layoutItem(const ReportItem& item, const ReportFont& bandFont, const Eval& e, double top,
                      std::vector<ReportPrimitive>& out);
    double layoutText(const QString& text, const QFont& font, const QColor& colour, double x,
                      double width, Qt::Alignment align, bool wrap, double top,
                      std::vector<ReportPrimitive>& out);
    Laid layoutBands(const std::vector<ReportBand>& bands, const Eval& e);

    // Pages.
    void startPage(bool repeatGroups);
    void breakPage(bool repeatGroups);
    void place(Laid band);
    void stamp(const Laid& band, double y);
    static double findCut(const Laid& band, double available);
    static std::pair<Laid, Laid> split(const Laid& band, double cut);
    void openGroups(int level, int pos);
    void closeGroups(int level, int endPos);
    void addPageFooters();
    int headerRow() const;

    // References only: the definition, data and inputs must outlive the Layouter, which
    // LayoutReport keeps for one call.
    const ReportDefinition& m_def;
    const ReportData& m_data;
    const ReportInputs& m_in;
    QHash<QString, int> m_columns;  // lower-case name -> index
    // Values read when no row is current, for example by headings of a report with no rows; keys
    // are lower-case.
    QHash<QString, QVariant> m_fallback;
    QDateTime m_printedAt;
    // Declared before m_measure, so it already exists when m_measure binds to it; with a shared
    // measure, nothing is owned.
    std::unique_ptr<TextMeasure> m_ownMeasure =
        g_sharedMeasure ? nullptr : std::make_unique<TextMeasure>();
    TextMeasure& m_measure = g_sharedMeasure ? *g_sharedMeasure : *m_ownMeasure;
    // Pictures by path, failures kept as null images, so each path is read at most once per
    // layout.
    QHash<QString, QImage> m_logos;

    std::vector<int> m_order;  // row indices in report order
    std::vector<ReportBand> m_pageHeader;
    std::vector<ReportBand> m_pageFooter;

    double m_pageHeight = 0;
    double m_left = 0;
    double m_width = 0;
    // m_bodyBottom is set in run from the page footer's height. m_bodyTop is where the current
    // page's headings end. m_y is the next free y on the current page.
    double m_bodyBottom = 0;
    double m_bodyTop = 0;
    double m_y = 0;

    // firstRow and lastRow are the first and last detail rows stamped on the page, −1 when it has
    // none; headerRow is the row its headings read; section groups pages for numbering.
    struct PageState {
        ReportPage page;
        int section = 0;
        int firstRow = -1;
        int lastRow = -1;
        int headerRow = -1;
    };
    std::vector<PageState> m_pages;
    std::vector<ReportBookmark> m_bookmarks;
    // Raised when a group with resetPageNumber ends and forces a new page.
    int m_section = 0;
    int m_currentRow = 0;   // the next row to print
    int m_detailRow = -1;   // the row whose detail band is being placed
    int m_detailCount = 0;  // detail rows printed, for every second row's shading
    // One entry per group level: whether the group is open, and the positions where the current
    // group of that level starts and ends.
    std::vector<bool> m_open;
    std::vector<int> m_groupStart;
    std::vector<int> m_groupEnd;
};

// With the standard header, the page header starts with a stack of company, title, formula 1 and
// print time, beside an optional logo, then a spacer band. The definition's own page headers
// follow. For footers the definition's own come first, and the standard footer is added last, so
// it sits lowest on the page.
void Layouter::buildStandardBands() {
    const double gap = 2 * kPointsPerMm;
    if (m_def.standardHeader) {
        ReportBand header;
        header.padTop = 0;
        header.padBottom = gap;
        header.border = kBorderBottom;
        ReportItem stack;
        stack.kind = ItemKind::Stack;
        stack.x = 0;
        // A report without a logo column (the mailing list) prints none.
        const bool withLogo = !m_def.logoColumn.isEmpty();
        // The stack leaves room for the logo box and a 4 mm gap when there is a logo.
        stack.width = withLogo ? m_width - kLogoWidth - 4 * kPointsPerMm : m_width;
        ReportItem company;
        company.kind = ItemKind::Field;
        company.column = m_def.companyColumn;
        // Optional, so no column check applies; skipIfEmpty means an empty company name takes no
        // line in the stack.
        company.optional = true;
        company.skipIfEmpty = true;
        company.font.size = 15;
        company.font.bold = true;
        ReportItem title;
        title.kind = ItemKind::Text;
        title.text = QStringLiteral("{#Title}");
        title.font.size = 12;
        title.font.bold = true;
        ReportItem heading;
        heading.kind = ItemKind::Formula;
        // Formula items are numbered from 1; itemText reads the first entry of the inputs'
        // formulas.
        heading.formula = 1;
        heading.skipIfEmpty = true;
        heading.font.size = 9.5;
        ReportItem printed;
        printed.kind = ItemKind::Text;
        printed.text = QStringLiteral("Printed {#PrintDate} at {#PrintTime}");
        printed.font.size = 7.5;
        printed.color = kMutedText;
        stack.children = {company, title, heading, printed};
        ReportItem logo;
        logo.kind = ItemKind::Logo;
        logo.column = m_def.logoColumn;
        logo.optional = true;
        logo.x = m_width - kLogoWidth;
        logo.width = kLogoWidth;
        // With minHeight 0, layoutItem uses the standard logo height as the box.
        logo.minHeight = 0;
        logo.align = Qt::AlignRight;
        header.items = {stack};
        if (withLogo) {
            header.items.push_back(logo);
        }
        m_pageHeader.push_back(header);
        ReportBand spacer;
        spacer.padTop = 0;
        spacer.padBottom = 0;
        // A band with no items: its height comes from minHeight alone.
        spacer.minHeight = gap;
        m_pageHeader.push_back(spacer);
    }
    m_pageHeader.insert(m_pageHeader.end(), m_def.pageHeader.begin(), m_def.pageHeader.end());

    m_pageFooter = m_def.pageFooter;
    if (m_def.standardFooter) {
        ReportBand footer;
        footer.border = kBorderTop;
        footer.padTop = 1.2 * kPointsPerMm;
        footer.padBottom = 0;
        footer.font.size = 7.5;
        ReportItem title;
        title.kind = ItemKind::Text;
        title.text = QStringLiteral("{#Title}");
        title.x = 0;
        // Title in the left 60 percent, page number right-aligned in the remaining 40 percent.
        title.width = m_width * 0.6;
        title.color = kMutedText;
        ReportItem page;
        page.kind = ItemKind::Text;
        page.text = QStringLiteral("Page {#Page} of {#Pages}");
        page.x = m_width * 0.6;
        page.width = m_width * 0.4;
        page.align = Qt::AlignRight;
        page.color = kMutedText;
        footer.items = {title, page};
        m_pageFooter.push_back(footer);
    }
}

// ---------------------------------------------------------------- values

void Layouter::checkColumn(const QString& column, const QString& where) const {
    // Matches against the lower-case names kept by the constructor, so the case of the layout's
    // spelling does not matter.
    if (!m_columns.contains(column.toLower())) {
        throw ReportError(
            QStringLiteral(
                "The report %1 needs the column %2 (%3), which its statement does not give.")
                .arg(m_def.name, column, where));
    }
}

// "{{" is skipped as an escaped brace. Every other "{" needs a closing "}". A token starting with
// "#" must be a known name or "Formula" followed by a number. Any other token is a column, with an
// optional format after its first colon: "{Amount:0.00}" checks the column Amount and the format
// "0.00". For optional items the column may be missing, but the format is still checked.
void Layouter::checkTemplate(const QString& text, bool optional, const QString& where) const {
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('{')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('{')) {
                i += 2;
                continue;
            }
            const int close = int(text.indexOf(QLatin1Char('}'), i));
            if (close < 0) {
                throw ReportError(
                    QStringLiteral("The report layout %1 is broken: an unclosed { in %2")
                        .arg(m_def.name, where));
            }
            const QString token = text.mid(i + 1, close - i - 1);
            if (token.startsWith(QLatin1Char('#'))) {
                static const QStringList known = {
                    QStringLiteral("Page"),      QStringLiteral("Pages"),
                    QStringLiteral("Title"),     QStringLiteral("PrintDate"),
                    QStringLiteral("PrintTime"), QStringLiteral("Count"),
                    QStringLiteral("Continued")};
                const QString name = token.mid(1);
                bool formula = false;
                if (name.startsWith(QLatin1String("Formula"))) {
                    // formula turns true only when the rest parses as a number, as in "Formula2";
                    // a bare "Formula" stays unknown.
                    name.mid(7).toInt(&formula);
                }
                if (!known.contains(name) && !formula) {
                    throw ReportError(
                        QStringLiteral("The report layout %1 is broken: unknown field {%2} in %3")
                            .arg(m_def.name, token, where));
                }
            } else {
                const int colon = int(token.indexOf(QLatin1Char(':')));
                const QString column = colon < 0 ? token : token.left(colon);
                if (colon >= 0 && ClassifyReportFormat(token.mid(colon + 1)).kind ==
                                      ReportFormatStyle::Kind::Unknown) {
                    throw ReportError(
                        QStringLiteral("The report layout %1 is broken: unknown format in {%2}")
                            .arg(m_def.name, token));
                }
                if (!optional) {
                    checkColumn(column, where);
                }
            }
            i = close + 1;
        } else {
            ++i;
        }
    }
}

// The item checker calls itself through std::function so that stack children are checked too.
// Field and Sum columns are checked unless optional, and Text items have their templates checked.
// A visibleIf column is checked even on optional items. The page header and footer lists used here
// already hold the standard bands. The first missing column throws ReportError.
void Layouter::checkColumns() const {
    std::function<void(const ReportItem&, const QString&)> item = [&](const ReportItem& it,
                                                                      const QString& where) {
        switch (it.kind) {
            case ItemKind::Field:
            case ItemKind::Sum:
                if (!it.optional) {
                    checkColumn(it.column, where);
                }
                break;
            case ItemKind::Text:
                checkTemplate(it.text, it.optional, where);
                break;
            case ItemKind::Stack:
                for (const ReportItem& c : it.children) {
                    item(c, where);
                }
                break;
            default:
                break;
        }
        if (!it.visibleIf.isEmpty()) {
            checkColumn(it.visibleIf, where);
        }
    };
    auto bands = [&](const std::vector<ReportBand>& list, const QString& where) {
        for (const ReportBand& b : list) {
            if (!b.visibleIf.isEmpty()) {
                checkColumn(b.visibleIf, where);
            }
            for (const ReportItem& it : b.items) {
                item(it, where);
            }
        }
    };
    bands(m_def.reportHeader, QStringLiteral("report header"));
    bands(m_pageHeader, QStringLiteral("page header"));
    bands(m_def.detail, QStringLiteral("detail"));
    bands(m_def.reportFooter, QStringLiteral("report footer"));
    bands(m_pageFooter, QStringLiteral("page footer"));
    for (const ReportGroup& g : m_def.groups) {
        checkColumn(g.column, QStringLiteral("group"));
        bands(g.header, QStringLiteral("group header"));
        bands(g.footer, QStringLiteral("group footer"));
    }
    for (const ReportSortKey& k : m_def.sort) {
        checkColumn(k.column, QStringLiteral("sort"));
    }
}

// row is a position in sorted order. Outside the rows, the fallback value of that name is
// returned; for a real row, an unknown column gives an invalid QVariant, and fallbacks are not
// consulted.
QVariant Layouter::value(int row, const QString& column) const {
    const QString key = column.toLower();
    if (row < 0 || row >= int(m_order.size())) {
        return m_fallback.value(key);
    }
    const int index = m_columns.value(key, -1);
    if (index < 0) {
        return {};
    }
    return m_data.rows[size_t(m_order[size_t(row)])].value(index);
}

// Null or invalid hides. Text shows when it is not blank, and any other type shows when it
// converts to a non-zero number.
bool Layouter::visible(const QString& column, const Eval& e) const {
    const QVariant v = value(e.row, column);
    if (!v.isValid() || v.isNull()) {
        return false;
    }
    if (v.typeId() == QMetaType::QString) {
        return !v.toString().trimmed().isEmpty();
    }
    return v.toDouble() != 0.0;
}

// With a number format of at most six decimals, each amount is rounded as it prints and added in
// whole units of the last decimal. With two decimals, 1.004 + 1.004 adds 100 + 100 units and
// prints 2.00, matching the printed 1.00 and 1.00, where the raw sum 2.008 would print 2.01.
QString Layouter::sum(const QString& column, const QString& format, const Scope& s) const {
    const ReportFormatStyle style = ClassifyReportFormat(format);
    if (style.kind == ReportFormatStyle::Kind::Number && style.decimals <= 6) {
        // Whole units of the last shown decimal: exact, and the total of the
        // amounts as printed.
        const double scale = std::pow(10.0, style.decimals);
        qint64 units = 0;
        for (int r = s.begin; r < s.end; ++r) {
            const QVariant v = value(r, column);
            bool ok = false;
            const double d = v.toDouble(&ok);
            // Nulls, text that is no number, and NaN or infinite values are left out of the total.
            if (!v.isNull() && ok && std::isfinite(d)) {
                units += std::llround(RoundForFormat(d, style.decimals) * scale);
            }
        }
        return FormatReportValue(QVariant(double(units) / scale), style);
    }
    // Any other format: a plain double total, formatted as the field would be.
    double total = 0;
    for (int r = s.begin; r < s.end; ++r) {
        const QVariant v = value(r, column);
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!v.isNull() && ok && std::isfinite(d)) {
            total += d;
        }
    }
    return FormatReportValue(QVariant(total), style);
}

// Answers the "#" tokens of a template; unknown names give an empty string.
QString Layouter::special(const QString& name, const Eval& e) const {
    if (name == QLatin1String("Page")) {
        return QString::number(e.page);
    }
    if (name == QLatin1String("Pages")) {
        return QString::number(e.pages);
    }
    if (name == QLatin1String("Title")) {
        return m_def.title;
    }
    if (name == QLatin1String("PrintDate")) {
        return DateText(m_printedAt.date());
    }
    if (name == QLatin1String("PrintTime")) {
        // 24-hour clock.
        return m_printedAt.time().toString(QStringLiteral("HH:mm"));
    }
    if (name == QLatin1String("Count")) {
        return QString::number(e.scope.end - e.scope.begin);
    }
    if (name == QLatin1String("Continued")) {
        return e.continued ? QStringLiteral(" (continued)") : QString();
    }
    if (name.startsWith(QLatin1String("Formula"))) {
        // "Formula2" reads the second entry: formulas are numbered from 1.
        return m_in.formulas.value(name.mid(7).toInt() - 1);
    }
    return {};
}

// "{{" and "}}" print one brace each; "{#name}" goes to special; "{column:format}" formats the
// current row's value. "{{x}} {Name}" gives "{x} " followed by the formatted name. checkColumns
// runs checkTemplate on every Text item before any layout.
QString Layouter::expand(const QString& text, const Eval& e) const {
    QString out;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('{')) {
            out += c;
            i += 2;
        } else if (c == QLatin1Char('}') && i + 1 < text.size() &&
                   text.at(i + 1) == QLatin1Char('}')) {
            out += c;
            i += 2;
        } else if (c == QLatin1Char('{')) {
            const int close = int(text.indexOf(QLatin1Char('}'), i));
            const QString token = text.mid(i + 1, close - i - 1);
            if (token.startsWith(QLatin1Char('#'))) {
                out += special(token.mid(1), e);
            } else {
                const int colon = int(token.indexOf(QLatin1Char(':')));
                const QString column = colon < 0 ? token : token.left(colon);
                const QString format = colon < 0 ? QString() : token.mid(colon + 1);
                out += FormatReportValue(value(e.row, column), format);
            }
            i = close + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Count items print the scope's size as a number in the item's format; Line, Logo and Stack items
// have no text of their own here.
QString Layouter::itemText(const ReportItem& item, const Eval& e) const {
    switch (item.kind) {
        case ItemKind::Text:
            return expand(item.text, e);
        case ItemKind::Field:
            return FormatReportValue(value(e.row, item.column), item.format);
        case ItemKind::Sum:
            return sum(item.column, item.format, e.scope);
        case ItemKind::Count:
            return FormatReportValue(QVariant(qint64(e.scope.end - e.scope.begin)), item.format);
        case ItemKind::Formula:
            return m_in.formulas.value(item.formula - 1);
        default:
            return {};
    }
}

// The index of the outermost group whose value differs between positions a and b, or the group
// count when all agree. With groups Region then Town, rows (North, Ash) and (North, Birch) give 1,
// and equal rows give 2; groups from that level inward close and reopen.
int Layouter::changedLevel(int a, int b) const {
    for (size_t g = 0; g < m_def.groups.size(); ++g) {
        const QString& column = m_def.groups[g].column;
        if (compareValues(value(a, column), value(b, column)) != 0) {
            return int(g);
        }
    }
    return int(m_def.groups.size());
}

// ---------------------------------------------------------------- bands

QFont Layouter::font(const ReportFont& item, const ReportFont& band) const {
    // Each setting is taken from the item, then the band, then the definition; a size counts as
    // set only when positive.
    const QString family = !item.family.isEmpty()   ? item.family
                           : !band.family.isEmpty() ? band.family
                                                    : m_def.font.family;
    const double size = item.size > 0 ? item.size : band.size > 0 ? band.size : m_def.font.size;
    const bool bold = item.bold.value_or(band.bold.value_or(m_def.font.bold.value_or(false)));
    const bool italic =
        item.italic.value_or(band.italic.value_or(m_def.font.italic.value_or(false)));
    return makeFont(family, size, bold, italic);
}

// Returns the height used, at least one line, so an empty value still keeps its row. Right
// alignment wins over centring, and centring ignores the cell padding.
double Layouter::layoutText(const QString& text, const QFont& font, const QColor& colour, double x,
                            double width, Qt::Alignment align, bool wrap, double top,
                            std::vector<ReportPrimitive>& out) {
    const TextMeasure::Metrics& m = m_measure.metrics(font);
    const double inner = width - 2 * kCellPad;
    const std::vector<TextMeasure::Line> lines = m_measure.lines(text, font, inner, wrap);
    double y = top;
    for (const TextMeasure::Line& line : lines) {
        // Empty lines add no primitive but still move y down by a line.
        if (!line.text.isEmpty()) {
            double left = x + kCellPad;
            if (align & Qt::AlignRight) {
                left = x + width - kCellPad - line.width;
            } else if (align & Qt::AlignHCenter) {
                left = x + (width - line.width) / 2;
            }
            ReportPrimitive p;
            p.kind = ReportPrimitive::Kind::Text;
            p.text = line.text;
            p.font = font;
            p.color = colour.isValid() ? colour : QColor(Qt::black);
            // rect starts at the line's top with the font's line height; the baseline sits one
            // ascent below.
            p.rect = QRectF(left, y, line.width, m.lineHeight);
            p.baseline = y + m.ascent;
            out.push_back(std::move(p));
        }
        y += m.lineHeight;
    }
    return std::max(y - top, m.lineHeight);
}

double Layouter::layoutItem(const ReportItem& item, const ReportFont& bandFont, const Eval& e,
                            double top, std::vector<ReportPrimitive>& out) {
    // x is in page coordinates, margin included; y stays relative to the band's top until stamp.
    const double x = m_left + item.x;
    switch (item.kind) {
        case ItemKind::Line: {
            ReportPrimitive p;
            p.kind = ReportPrimitive::Kind::Line;
            // Drawn half a pen below top so the rule's upper edge lies on top; the rule takes its
            // pen width in height.
            p.line = QLineF(x, top + kRulePen / 2, x + item.width, top + kRulePen / 2);
            p.penWidth = kRulePen;
            p.color = item.color.isValid() ? item.color : kRuleColour;
            out.push_back(p);
            return kRulePen;
        }
        case ItemKind::Logo: {
            // The path is read from the current row or the fallback, and the picture is looked up
            // by that path.
            const QString path = value(e.row, item.column).toString();
            auto it = m_logos.find(path);
            if (it == m_logos.end()) {
                it = m_logos.insert(path, loadLogo(path));
            }
            const QImage& image = it.value();
            if (image.isNull()) {
                return 0;  // no logo: the picture is hidden
            }
            const double boxHeight = item.minHeight > 0 ? item.minHeight : kLogoHeight;
            QSizeF size =
                QSizeF(image.size()).scaled(QSizeF(item.width, boxHeight), Qt::KeepAspectRatio);
            double left = x;
            if (item.align & Qt::AlignRight) {
                left = x + item.width - size.width();
            } else if (item.align & Qt::AlignHCenter) {
                left = x + (item.width - size.width()) / 2;
            }
            ReportPrimitive p;
            p.kind = ReportPrimitive::Kind::Image;
            p.rect = QRectF(QPointF(left, top), size);
            p.image = image;
            out.push_back(p);
            return size.height();
        }
        // Children stack downward, each using the stack's x and width; their own x, y, minHeight
        // and border play no part. A hidden child, or an empty one with skipIfEmpty, takes no
        // space. A child's size falls back to the stack's and its colour to the stack's colour.
        case ItemKind::Stack: {
            double y = top;
            for (const ReportItem& child : item.children) {
                if (!child.visibleIf.isEmpty() && !visible(child.visibleIf, e)) {
                    continue;
                }
                const QString text = itemText(child, e);
                if (text.trimmed().isEmpty() && child.skipIfEmpty) {
                    continue;
                }
                ReportFont f = child.font;
                if (f.size <= 0) {
                    f.size = item.font.size;
                }
                y += layoutText(text, font(f, bandFont),
                                child.color.isValid() ? child.color : item.color, x, item.width,
                                child.align, child.wrap, y, out);
            }
            return y - top;
        }
        default:
            return layoutText(itemText(item, e), font(item.font, bandFont), item.color, x,
                              item.width, item.align, item.wrap, top, out);
    }
}

// Items sit at padTop + item.y. The band's height is the larger of minHeight and padTop + lowest
// item bottom + padBottom, where an item's bottom adds the larger of its laid height and minHeight
// (logos ignore minHeight). With padTop 2, one item at y 0 laid 10 high and padBottom 2, the band
// is 14. A hidden band returns height 0 with no items, so place skips it.
Laid Layouter::layoutBand(const ReportBand& band, const Eval& e, bool alternate) {
    Laid laid;
    if (!band.visibleIf.isEmpty() && !visible(band.visibleIf, e)) {
        return laid;
    }
    std::vector<ReportPrimitive> content;
    std::vector<const ReportItem*> bordered;
    double bottom = 0;
    for (const ReportItem& item : band.items) {
        if (!item.visibleIf.isEmpty() && !visible(item.visibleIf, e)) {
            continue;
        }
        const double h = layoutItem(item, band.font, e, band.padTop + item.y, content);
        bottom = std::max(bottom,
                          item.y + std::max(h, item.kind == ItemKind::Logo ? 0.0 : item.minHeight));
        if (item.border != kBorderNone) {
            bordered.push_back(&item);
        }
    }
    laid.height = std::max(band.minHeight, band.padTop + bottom + band.padBottom);
    // altFill applies only to alternate rows, and only when it is set; otherwise fill is used.
    const QColor fill = alternate && band.altFill.isValid() ? band.altFill : band.fill;
    if (fill.isValid()) {
        ReportPrimitive p;
        p.kind = ReportPrimitive::Kind::Fill;
        // The fill spans the whole content width and band height. It is added before the content
        // so it lies beneath the text.
        p.rect = QRectF(m_left, 0, m_width, laid.height);
        p.color = fill;
        laid.items.push_back(p);
    }
    laid.items.insert(laid.items.end(), std::make_move_iterator(content.begin()),
                      std::make_move_iterator(content.end()));
    auto rule = [&](double x1, double y1, double x2, double y2) {
        ReportPrimitive p;
        p.kind = ReportPrimitive::Kind::Line;
        p.line = QLineF(x1, y1, x2, y2);
        p.penWidth = kRulePen;
        p.color = kRuleColour;
        laid.items.push_back(p);
    };
    // Item borders span the item's width but the whole band's height, not the item's own height.
    for (const ReportItem* item : bordered) {
        const double x1 = m_left + item->x;
        const double x2 = x1 + item->width;
        if (item->border & kBorderTop) {
            rule(x1, 0, x2, 0);
        }
        if (item->border & kBorderBottom) {
            rule(x1, laid.height, x2, laid.height);
        }
        if (item->border & kBorderLeft) {
            rule(x1, 0, x1, laid.height);
        }
        if (item->border & kBorderRight) {
            rule(x2, 0, x2, laid.height);
        }
    }
    if (band.border & kBorderTop) {
        rule(m_left, 0, m_left + m_width, 0);
    }
    if (band.border & kBorderBottom) {
        rule(m_left, laid.height, m_left + m_width, laid.height);
    }
    return laid;
}

// Bands are stacked top to bottom, each moved down by the heights above it. rect, line and
// baseline are shifted on every primitive whatever its kind, the same as in stamp and split.
Laid Layouter::layoutBands(const std::vector<ReportBand>& bands, const Eval& e) {
    Laid all;
    for (const ReportBand& b : bands) {
        Laid one = layoutBand(b, e, false);
        for (ReportPrimitive& p : one.items) {
            p.rect.translate(0, all.height);
            p.line.translate(0, all.height);
            p.baseline += all.height;
            all.items.push_back(std::move(p));
        }
        all.height += one.height;
    }
    return all;
}

// ---------------------------------------------------------------- pages

int Layouter::headerRow() const {
    // The next row to print, kept within the rows; with no rows it is −1, so headings read
    // fallback values.
    if (m_order.empty()) {
        return -1;
    }
    return std::min(m_currentRow, int(m_order.size()) - 1);
}

// Moves the band to y on the current page and, while a detail row is being placed, records it as
// the page's first or last row for the page footer's scope.
void Layouter::stamp(const Laid& band, double y) {
    PageState& page = m_pages.back();
    for (const ReportPrimitive& p : band.items) {
        ReportPrimitive q = p;
        q.rect.translate(0, y);
        q.line.translate(0, y);
        q.baseline += y;
        page.page.items.push_back(std::move(q));
    }
    if (m_detailRow >= 0) {
        if (page.firstRow < 0) {
            page.firstRow = m_detailRow;
        }
        page.lastRow = m_detailRow;
    }
}

// The report header prints on the first page only, then the page header, then, when asked, the
// headers of every open group that repeats, each with continued set and the whole group as its
// scope. m_detailRow is cleared meanwhile so headings are not taken as detail rows, then restored.
// At least 24 points of body must remain; this also lets place always make progress.
void Layouter::startPage(bool repeatGroups) {
    const bool first = m_pages.empty();
    m_pages.emplace_back();
    m_pages.back().section = m_section;
    m_pages.back().headerRow = headerRow();
    m_y = m_def.marginTop;
    const int detailRow = m_detailRow;
    m_detailRow = -1;
    Eval e;
    e.row = headerRow();
    // Page headings total over the whole report.
    e.scope = Scope{0, int(m_order.size())};
    auto put = [&](const Laid& laid) {
        stamp(laid, m_y);
        m_y += laid.height;
    };
    if (first) {
        put(layoutBands(m_def.reportHeader, e));
    }
    put(layoutBands(m_pageHeader, e));
    if (repeatGroups) {
        for (size_t g = 0; g < m_def.groups.size(); ++g) {
            if (m_open[g] && m_def.groups[g].repeatHeader) {
                Eval ge = e;
                ge.scope = Scope{m_groupStart[g], m_groupEnd[g]};
                ge.continued = true;
                put(layoutBands(m_def.groups[g].header, ge));
            }
        }
    }
    m_bodyTop = m_y;
    m_detailRow = detailRow;
    if (m_bodyBottom - m_bodyTop < 24) {
        throw ReportError(
            QStringLiteral(
                "The report layout %1 is broken: its headings leave no room on the page.")
                .arg(m_def.name));
    }
}

void Layouter::breakPage(bool repeatGroups) {
    startPage(repeatGroups);
}

double Layouter::findCut(const Laid& band, double available) {
    // The lowest place at or above `available` that runs between text lines.
    std::vector<double> candidates;
    for (const ReportPrimitive& p : band.items) {
        if (p.kind == ReportPrimitive::Kind::Text) {
            candidates.push_back(p.rect.top());
            candidates.push_back(p.rect.bottom());
        }
    }
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    for (double c : candidates) {
        if (c > available + kEpsilon || c <= kEpsilon) {
            continue;
        }
        bool inside = false;
        for (const ReportPrimitive& p : band.items) {
            if (p.kind == ReportPrimitive::Kind::Text && p.rect.top() < c - kEpsilon &&
                p.rect.bottom() > c + kEpsilon) {
                inside = true;
                break;
            }
        }
        if (!inside) {
            return c;
        }
    }
    return available;
}

// Text and pictures go whole to the piece their top lies in, so a picture starting above the cut
// stays entire in the first piece. Fills are clipped at the cut, horizontal rules go by position,
// and everything in the rest is moved up by cut so it starts at 0.
std::pair<Laid, Laid> Layouter::split(const Laid& band, double cut) {
    Laid first;
    Laid rest;
    first.height = cut;
    rest.height = band.height - cut;
    for (const ReportPrimitive& p : band.items) {
        switch (p.kind) {
            case ReportPrimitive::Kind::Text:
            case ReportPrimitive::Kind::Image:
                if (p.rect.top() < cut - kEpsilon) {
                    first.items.push_back(p);
                } else {
                    ReportPrimitive q = p;
                    q.rect.translate(0, -cut);
                    q.baseline -= cut;
                    rest.items.push_back(q);
                }
                break;
            case ReportPrimitive::Kind::Fill: {
                if (p.rect.top() < cut) {
                    ReportPrimitive q = p;
                    q.rect.setBottom(std::min(p.rect.bottom(), cut));
                    first.items.push_back(q);
                }
                if (p.rect.bottom() > cut) {
                    ReportPrimitive q = p;
                    q.rect.setTop(std::max(p.rect.top(), cut));
                    q.rect.translate(0, -cut);
                    rest.items.push_back(q);
                }
                break;
            }
            case ReportPrimitive::Kind::Line: {
                const double top = std::min(p.line.y1(), p.line.y2());
                const double bottom = std::max(p.line.y1(), p.line.y2());
                if (bottom <= cut) {
                    first.items.push_back(p);
                } else if (top >= cut) {
                    ReportPrimitive q = p;
                    q.line.translate(0, -cut);
                    rest.items.push_back(q);
                } else {  // a vertical rule through the cut: one piece on each page
                    ReportPrimitive a = p;
                    a.line = QLineF(p.line.x1(), top, p.line.x2(), cut);
                    first.items.push_back(a);
                    ReportPrimitive b = p;
                    b.line = QLineF(p.line.x1(), 0, p.line.x2(), bottom - cut);
                    rest.items.push_back(b);
                }
                break;
            }
        }
    }
    return {first, rest};
}

// A band with no height and no items is skipped. A band that fits is stamped. One that does not
// fit starts a new page unless the page body is still empty. Only a band taller than a whole body
// is split, and each pass places at least part of it.
void Layouter::place(Laid band) {
    if (band.height <= 0 && band.items.empty()) {
        return;
    }
    for (;;) {
        if (m_y + band.height <= m_bodyBottom + kEpsilon) {
            stamp(band, m_y);
            m_y += band.height;
            return;
        }
        if (m_y > m_bodyTop + kEpsilon) {
            breakPage(true);
            continue;
        }
        // Taller than a whole page: it continues on the next one, broken
        // between two lines of text.
        const double cut = findCut(band, m_bodyBottom - m_y);
        auto [first, rest] = split(band, cut);
        stamp(first, m_y);
        m_y += cut;
        breakPage(true);
        band = std::move(rest);
    }
}

// For each level from level inward, the group's end is found by scanning forward while rows differ
// only at deeper levels. With groups Region, Town and rows (N,A), (N,A), (N,B), (S,A) from 0,
// Region ends at 3 and Town at 2.
void Layouter::openGroups(int level, int pos) {
    const int n = int(m_order.size());
    const int groups = int(m_def.groups.size());
    for (int g = level; g < groups; ++g) {
        int end = pos + 1;
        while (end < n && changedLevel(end - 1, end) > g) {
            ++end;
        }
        m_groupStart[size_t(g)] = pos;
        m_groupEnd[size_t(g)] = end;
    }
    // Lay the headers out first: a header never ends a page without its first line.
    std::vector<Laid> headers;
    double total = 0;
    // The headers' heights plus the first row's detail bands, laid out here only to be measured,
    // give the room the group's start needs.
    for (int g = level; g < groups; ++g) {
        Eval e;
        e.row = pos;
        e.scope = Scope{pos, m_groupEnd[size_t(g)]};
        headers.push_back(layoutBands(m_def.groups[size_t(g)].header, e));
        total += headers.back().height;
    }
    Eval de;
    de.row = pos;
    de.scope = Scope{pos, pos + 1};
    for (const ReportBand& b : m_def.detail) {
        total += layoutBand(b, de, false).height;
    }
    // Breaks before the headers when that room is missing and the page already holds body content,
    // so headers stay with their first row.
    if (m_y + total > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
        breakPage(true);
    }
    for (int g = level; g < groups; ++g) {
        Laid& laid = headers[size_t(g - level)];
        QString bookmark;
        // Only the outermost group gets a bookmark: the header's printed texts joined, or the
        // group value formatted plainly when the header prints no text.
        if (g == 0) {
            QStringList texts;
            for (const ReportPrimitive& p : laid.items) {
                if (p.kind == ReportPrimitive::Kind::Text) {
                    texts << p.text;
                }
            }
            bookmark = texts.join(QLatin1Char(' ')).simplified();
            if (bookmark.isEmpty()) {
                bookmark = FormatReportValue(value(pos, m_def.groups[0].column), QString());
            }
        }
        const double height = laid.height;
        place(std::move(laid));
        m_open[size_t(g)] = true;
        if (g == 0) {
            // The page the header ended on; it starts there too unless it was split.
            const int page = int(m_pages.size()) - 1;
            // If the header's height reaches above the body top of the page it ended on, it was
            // split, so the bookmark points to the page before.
            const bool moved = m_y - height < m_bodyTop - kEpsilon;
            m_bookmarks.push_back({bookmark, moved ? std::max(0, page - 1) : page});
        }
    }
}

// Innermost first, each footer reads the group's last row, with the group from its start to endPos
// as scope. A footerAtBottom footer is moved to the foot of the body, after a new page if it does
// not fit. If any closed level asks for a new page and rows remain, one is started, in a new
// section when any level resets page numbers.
void Layouter::closeGroups(int level, int endPos) {
    const int groups = int(m_def.groups.size());
    bool newPage = false;
    bool newSection = false;
    for (int g = groups - 1; g >= level; --g) {
        const ReportGroup& group = m_def.groups[size_t(g)];
        Eval e;
        e.row = endPos - 1;
        e.scope = Scope{m_groupStart[size_t(g)], endPos};
        Laid laid = layoutBands(group.footer, e);
        if (group.footerAtBottom && laid.height > 0) {
            if (m_y + laid.height > m_bodyBottom + kEpsilon) {
                breakPage(true);
            }
            m_y = std::max(m_y, m_bodyBottom - laid.height);
        }
        place(std::move(laid));
        m_open[size_t(g)] = false;
        newPage = newPage || group.newPageAfter;
        newSection = newSection || group.resetPageNumber;
    }
    if (newPage && endPos < int(m_order.size())) {
        if (newSection) {
            ++m_section;
        }
        // Makes the new page's headings read the next group's first row.
        m_currentRow = endPos;
        breakPage(true);
    }
}

// Runs once all pages exist, so {#Pages} counts a section's pages and {#Page} counts within the
// section: sections of 3 and 2 pages print 1–3 of 3, then 1–2 of 2. The footer reads the page's
// last detail row, or its header row, and its Sums cover that page's detail rows only. A page
// without detail rows gets an empty scope. The footer ends at the bottom margin.
void Layouter::addPageFooters() {
    std::map<int, int> sectionPages;
    for (const PageState& p : m_pages) {
        ++sectionPages[p.section];
    }
    std::map<int, int> seen;
    for (PageState& p : m_pages) {
        Eval e;
        e.row = p.lastRow >= 0 ? p.lastRow : p.headerRow;
        e.scope = p.firstRow >= 0 ? Scope{p.firstRow, p.lastRow + 1} : Scope{0, 0};
        e.page = ++seen[p.section];
        e.pages = sectionPages[p.section];
        const Laid footer = layoutBands(m_pageFooter, e);
        const double y = m_pageHeight - m_def.marginBottom - footer.height;
        for (const ReportPrimitive& prim : footer.items) {
            ReportPrimitive q = prim;
            q.rect.translate(0, y);
            q.line.translate(0, y);
            q.baseline += y;
            p.page.items.push_back(std::move(q));
        }
    }
}

// The order matters: columns are checked, rows sorted and room kept for the footer before any page
// starts, and footers are added only after the last band is placed.
ReportDocument Layouter::run() {
    checkColumns();

    m_order = ReportRowOrder(m_def, m_data);
    const int n = int(m_data.rows.size());

    // Room kept at the foot of every page for the page footer.
    Eval probe;
    // Page numbers of 99999 size the footer for wide page numbers; 2 mm more is kept between body
    // and footer when there is a footer.
    probe.row = n > 0 ? 0 : -1;
    probe.page = 99999;
    probe.pages = 99999;
    const double footerHeight = layoutBands(m_pageFooter, probe).height;
    m_bodyBottom = m_pageHeight - m_def.marginBottom - footerHeight -
                   (footerHeight > 0 ? 2 * kPointsPerMm : 0);

    const size_t groups = m_def.groups.size();
    m_open.assign(groups, false);
    m_groupStart.assign(groups, 0);
    m_groupEnd.assign(groups, 0);

    m_currentRow = 0;
    startPage(false);
    for (int i = 0; i < n; ++i) {
        // The first row opens every level; later rows close and reopen groups from the outermost
        // level that changed.
        const int changed = i == 0 ? 0 : changedLevel(i - 1, i);
        if (i > 0 && changed < int(groups)) {
            closeGroups(changed, i);
        }
        m_currentRow = i;
        if (i == 0 || changed < int(groups)) {
            openGroups(i == 0 ? 0 : changed, i);
        }
        Eval e;
        e.row = i;
        e.scope = Scope{i, i + 1};
        m_detailRow = i;
        for (const ReportBand& b : m_def.detail) {
            // Shading alternates by detail rows printed, not by bands, and carries on across group
            // breaks.
            place(layoutBand(b, e, m_detailCount % 2 == 1));
        }
        ++m_detailCount;
        m_detailRow = -1;
    }
    if (n > 0) {
        m_currentRow = n - 1;
        closeGroups(0, n);
    }
    Eval total;
    // The report footer reads the last row and totals over every row.
    total.row = n > 0 ? n - 1 : -1;
    total.scope = Scope{0, n};
    for (const ReportBand& b : m_def.reportFooter) {
        place(layoutBand(b, total, false));
    }
    addPageFooters();

    ReportDocument doc;
    doc.name = m_def.name;
    doc.title = m_def.title;
    doc.pageSize = m_def.pageSize;
    doc.orientation = m_def.orientation;
    doc.detailRows = n;
    for (PageState& p : m_pages) {
        doc.pages.push_back(std::move(p.page));
    }
    doc.bookmarks = std::move(m_bookmarks);
    return doc;
}

}  // namespace

// Only the first reuse object on a thread creates and lends a measure; nested ones do nothing, and
// only the owner clears and deletes it. Layouts made while it lives share fonts and kept widths.
ReportLayoutReuse::ReportLayoutReuse() {
    if (!g_sharedMeasure) {
        m_measure = new TextMeasure;
        g_sharedMeasure = m_measure;
    }
}

ReportLayoutReuse::~ReportLayoutReuse() {
    if (m_measure) {
        g_sharedMeasure = nullptr;
        delete m_measure;
    }
}

// A new Layouter for every call; it holds only references to the three arguments.
ReportDocument LayoutReport(const ReportDefinition& definition, const ReportData& data,
                            const ReportInputs& inputs) {
    return Layouter(definition, data, inputs).run();
}

// Group keys come before sort keys. Keys in original order, or whose column index is negative, are
// skipped. Descending keys flip compareValues, and nulls come first in ascending order.
std::vector<int> ReportRowOrder(const ReportDefinition& definition, const ReportData& data) {
    // By the group columns, then the sort keys; rows that tie keep the
    // statement's order.
    std::vector<int> order(data.rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = int(i);
    }
    std::vector<std::pair<int, SortOrder>> keys;
    for (const ReportGroup& g : definition.groups) {
        keys.emplace_back(data.column(g.column), g.order);
    }
    for (const ReportSortKey& k : definition.sort) {
        keys.emplace_back(data.column(k.column), k.order);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const auto& [column, sortOrder] : keys) {
            if (sortOrder == SortOrder::Original || column < 0) {
                continue;
            }
            const int c = compareValues(data.rows[size_t(a)].value(column),
                                        data.rows[size_t(b)].value(column));
            if (c != 0) {
                return sortOrder == SortOrder::Ascending ? c < 0 : c > 0;
            }
        }
        return false;
    });
    return order;
}

}  // namespace kelvo
