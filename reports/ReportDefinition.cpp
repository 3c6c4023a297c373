/*
 * Turns a layout's JSON into a ReportDefinition. Parser checks every object's keys against a fixed
 * set and converts millimetres to points. Any fault throws ReportError naming the layout and the
 * place. parse reads the named column positions into m_columns before any band, because items
 * placed by "col" look them up. LoadReportDefinition reads the layout from Qt resources, merges in
 * the layouts it names as "base" and strips or drops "letterhead" marks. It then writes the result
 * back to JSON and parses it as a whole.
 */
#include "reports/ReportDefinition.h"

#include "reports/ReportFormat.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

namespace kelvo {

namespace {

// Default fills of the columnHeadings and grandTotal band styles.
const QColor kHeadingFill(0xE4, 0xE9, 0xEF);
const QColor kTotalFill(0xF1, 0xF3, 0xF6);

// A named horizontal position from the layout's "columns", in points from the left margin.
struct Column {
    double x = 0;
    double width = 0;
};

// Holds the layout name for messages and the column positions parse reads first; item() depends on
// them being filled.
class Parser {
  public:
    Parser(QString name) : m_name(std::move(name)) {}

    ReportDefinition parse(const QByteArray& json);

  private:
    // Every check ends here; [[noreturn]] lets order() finish without a return after its last
    // fail.
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("The report layout %1 is broken: %2").arg(m_name, what));
    }
    // Any key outside the allowed set fails, so a misspelt key stops the load instead of being
    // ignored.
    void checkKeys(const QJsonObject& o, const QSet<QString>& allowed, const QString& where) const;
    double mm(const QJsonValue& v, const QString& what) const;
    ReportFont font(const QJsonObject& o, const QString& where) const;
    QColor colour(const QJsonValue& v, const QString& where) const;
    int borders(const QJsonValue& v, const QString& where) const;
    SortOrder order(const QJsonValue& v, const QString& where) const;
    std::vector<ReportBand> bands(const QJsonValue& v, const QString& where) const;
    ReportBand band(const QJsonObject& o, const QString& where) const;
    ReportItem item(const QJsonObject& o, const QString& where, bool inStack) const;

    QString m_name;
    QHash<QString, Column> m_columns;
};

void Parser::checkKeys(const QJsonObject& o, const QSet<QString>& allowed,
                       const QString& where) const {
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!allowed.contains(it.key())) {
            fail(QStringLiteral("unknown entry \"%1\" in %2").arg(it.key(), where));
        }
    }
}

// A missing value, text or negative number fails; e.g. 10 becomes 10 * kPointsPerMm points.
double Parser::mm(const QJsonValue& v, const QString& what) const {
    if (!v.isDouble() || v.toDouble() < 0) {
        fail(QStringLiteral("%1 must be a number of millimetres").arg(what));
    }
    return v.toDouble() * kPointsPerMm;
}

// Only keys present change the ReportFont defaults; size must lie between 4 and 72. item() passes
// the whole item object, so an item's own family, size, bold and italic are read here.
ReportFont Parser::font(const QJsonObject& o, const QString& where) const {
    ReportFont f;
    if (o.contains(QLatin1String("family"))) {
        f.family = o.value(QLatin1String("family")).toString();
    }
    if (o.contains(QLatin1String("size"))) {
        const QJsonValue v = o.value(QLatin1String("size"));
        if (!v.isDouble() || v.toDouble() < 4 || v.toDouble() > 72) {
            fail(QStringLiteral("the font size in %1 must be between 4 and 72 points").arg(where));
        }
        f.size = v.toDouble();
    }
    if (o.contains(QLatin1String("bold"))) {
        f.bold = o.value(QLatin1String("bold")).toBool();
    }
    if (o.contains(QLatin1String("italic"))) {
        f.italic = o.value(QLatin1String("italic")).toBool();
    }
    return f;
}

// Takes any text QColor::fromString accepts, such as "#E4E9EF"; a value that is no string reads as
// empty and fails.
QColor Parser::colour(const QJsonValue& v, const QString& where) const {
    const QColor c = QColor::fromString(v.toString());
    if (!c.isValid()) {
        fail(QStringLiteral("\"%1\" in %2 is no colour").arg(v.toString(), where));
    }
    return c;
}

// Sides may be a list or a comma-separated text and are OR'd together: "top, left" gives
// kBorderTop | kBorderLeft, "both" adds top and bottom, "box" all four; an empty text gives
// kBorderNone.
int Parser::borders(const QJsonValue& v, const QString& where) const {
    QStringList sides;
    if (v.isArray()) {
        for (const QJsonValue& s : v.toArray()) {
            sides << s.toString();
        }
    } else {
        sides = v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    int result = kBorderNone;
    for (QString s : sides) {
        s = s.trimmed();
        if (s == QLatin1String("top")) {
            result |= kBorderTop;
        } else if (s == QLatin1String("bottom")) {
            result |= kBorderBottom;
        } else if (s == QLatin1String("left")) {
            result |= kBorderLeft;
        } else if (s == QLatin1String("right")) {
            result |= kBorderRight;
        } else if (s == QLatin1String("both")) {
            result |= kBorderTop | kBorderBottom;
        } else if (s == QLatin1String("box")) {
            result |= kBorderTop | kBorderBottom | kBorderLeft | kBorderRight;
        } else {
            fail(QStringLiteral("unknown border \"%1\" in %2").arg(s, where));
        }
    }
    return result;
}

// A missing order reads as "asc".
SortOrder Parser::order(const QJsonValue& v, const QString& where) const {
    const QString s = v.toString(QStringLiteral("asc"));
    if (s == QLatin1String("asc")) {
        return SortOrder::Ascending;
    }
    if (s == QLatin1String("desc")) {
        return SortOrder::Descending;
    }
    if (s == QLatin1String("original")) {
        return SortOrder::Original;
    }
    fail(QStringLiteral("unknown order \"%1\" in %2").arg(s, where));
}

// A missing or null entry gives no bands, a single object one band, and a list one band each; the
// places in messages count bands from 1.
std::vector<ReportBand> Parser::bands(const QJsonValue& v, const QString& where) const {
    std::vector<ReportBand> result;
    if (v.isUndefined() || v.isNull()) {
        return result;
    }
    if (v.isObject()) {
        result.push_back(band(v.toObject(), where));
        return result;
    }
    if (!v.isArray()) {
        fail(QStringLiteral("%1 must be a band or a list of bands").arg(where));
    }
    int n = 0;
    for (const QJsonValue& b : v.toArray()) {
        ++n;
        if (!b.isObject()) {
            fail(QStringLiteral("band %1 of %2 is no object").arg(n).arg(where));
        }
        result.push_back(band(b.toObject(), QStringLiteral("%1 band %2").arg(where).arg(n)));
    }
    return result;
}

// Every band starts with 0.5 mm padding above and below, then the style's preset, and then the
// explicit keys. Because the keys are read after the style, they override it.
ReportBand Parser::band(const QJsonObject& o, const QString& where) const {
    checkKeys(o,
              {"style", "minHeight", "padding", "font", "bold", "size", "fill", "altFill", "border",
               "visibleIf", "items"},
              where);
    ReportBand b;
    b.padTop = 0.5 * kPointsPerMm;
    b.padBottom = 0.5 * kPointsPerMm;
    const QString style = o.value(QLatin1String("style")).toString();
    if (style == QLatin1String("columnHeadings")) {
        b.font.bold = true;
        b.fill = kHeadingFill;
        b.border = kBorderBottom;
        b.padTop = b.padBottom = 1.2 * kPointsPerMm;
    } else if (style == QLatin1String("groupHeader")) {
        b.font.bold = true;
        b.padTop = 2.0 * kPointsPerMm;
        b.padBottom = 0.8 * kPointsPerMm;
    } else if (style == QLatin1String("groupFooter")) {
        b.font.bold = true;
        b.border = kBorderTop;
        b.padTop = 0.8 * kPointsPerMm;
        b.padBottom = 2.0 * kPointsPerMm;
    } else if (style == QLatin1String("grandTotal")) {
        b.font.bold = true;
        b.fill = kTotalFill;
        b.border = kBorderTop | kBorderBottom;
        b.padTop = b.padBottom = 1.2 * kPointsPerMm;
    } else if (!style.isEmpty()) {
        fail(QStringLiteral("unknown style \"%1\" in %2").arg(style, where));
    }
    if (o.contains(QLatin1String("minHeight"))) {
        b.minHeight = mm(o.value(QLatin1String("minHeight")), where + QStringLiteral(" minHeight"));
    }
    // A single number sets both paddings; [top, bottom] sets them apart; a list of any other
    // length goes to mm() and fails as no number.
    if (o.contains(QLatin1String("padding"))) {
        const QJsonValue p = o.value(QLatin1String("padding"));
        if (p.isArray() && p.toArray().size() == 2) {
            b.padTop = mm(p.toArray().at(0), where + QStringLiteral(" padding"));
            b.padBottom = mm(p.toArray().at(1), where + QStringLiteral(" padding"));
        } else {
            b.padTop = b.padBottom = mm(p, where + QStringLiteral(" padding"));
        }
    }
    // "font" replaces the whole font, including a style's bold, so "bold" and "size" are read
    // after it to apply on top.
    if (o.contains(QLatin1String("font"))) {
        b.font = font(o.value(QLatin1String("font")).toObject(), where);
    }
    if (o.contains(QLatin1String("bold"))) {
        b.font.bold = o.value(QLatin1String("bold")).toBool();
    }
    if (o.contains(QLatin1String("size"))) {
        // The band size is wrapped in an object so that font() applies the same 4 to 72 point
        // check.
        QJsonObject f;
        f.insert(QStringLiteral("size"), o.value(QLatin1String("size")));
        b.font.size = font(f, where).size;
    }
    if (o.contains(QLatin1String("fill"))) {
        b.fill = colour(o.value(QLatin1String("fill")), where);
    }
    if (o.contains(QLatin1String("altFill"))) {
        b.altFill = colour(o.value(QLatin1String("altFill")), where);
    }
    if (o.contains(QLatin1String("border"))) {
        // Bands keep only top and bottom borders; left and right pass the check but are dropped.
        b.border = borders(o.value(QLatin1String("border")), where) & (kBorderTop | kBorderBottom);
    }
    b.visibleIf = o.value(QLatin1String("visibleIf")).toString();
    const QJsonValue items = o.value(QLatin1String("items"));
    // A missing items entry gives a band with no items.
    if (!items.isUndefined() && !items.isArray()) {
        fail(QStringLiteral("the items of %1 must be a list").arg(where));
    }
    int n = 0;
    for (const QJsonValue& i : items.toArray()) {
        ++n;
        if (!i.isObject()) {
            fail(QStringLiteral("item %1 of %2 is no object").arg(n).arg(where));
        }
        b.items.push_back(
            item(i.toObject(), QStringLiteral("%1 item %2").arg(where).arg(n), false));
    }
    return b;
}

// Reads one item: exactly one kind key, its place, format, alignment, font and flags. inStack
// marks a child of a stack, which needs no place of its own and may not hold another stack.
ReportItem Parser::item(const QJsonObject& o, const QString& where, bool inStack) const {
    checkKeys(o, {"col",    "span",  "x",        "w",           "y",        "h",      "text",
                  "field",  "sum",   "count",    "formula",     "logo",     "line",   "stack",
                  "format", "align", "bold",     "italic",      "size",     "family", "color",
                  "border", "wrap",  "optional", "skipIfEmpty", "visibleIf"},
              where);
    ReportItem it;
    // Each kind key sets the kind, the last one winning, but kinds counts them so any item with
    // two or none fails below.
    int kinds = 0;
    if (o.contains(QLatin1String("text"))) {
        it.kind = ItemKind::Text;
        it.text = o.value(QLatin1String("text")).toString();
        ++kinds;
    }
    if (o.contains(QLatin1String("field"))) {
        it.kind = ItemKind::Field;
        it.column = o.value(QLatin1String("field")).toString();
        ++kinds;
    }
    if (o.contains(QLatin1String("sum"))) {
        it.kind = ItemKind::Sum;
        it.column = o.value(QLatin1String("sum")).toString();
        ++kinds;
    }
    if (o.contains(QLatin1String("count"))) {
        it.kind = ItemKind::Count;
        ++kinds;
    }
    if (o.contains(QLatin1String("formula"))) {
        it.kind = ItemKind::Formula;
        // A formula number that is not a number reads as 0 and fails.
        it.formula = o.value(QLatin1String("formula")).toInt();
        if (it.formula < 1) {
            fail(QStringLiteral("the formula number in %1 must be 1 or more").arg(where));
        }
        ++kinds;
    }
    if (o.contains(QLatin1String("logo"))) {
        it.kind = ItemKind::Logo;
        it.column = o.value(QLatin1String("logo")).toString();
        ++kinds;
    }
    if (o.contains(QLatin1String("line"))) {
        it.kind = ItemKind::Line;
        ++kinds;
    }
    if (o.contains(QLatin1String("stack"))) {
        if (inStack) {
            fail(QStringLiteral("%1: a stack cannot hold a stack").arg(where));
        }
        it.kind = ItemKind::Stack;
        int n = 0;
        // A child that is no object reads as an empty object and then fails for having no kind.
        for (const QJsonValue& c : o.value(QLatin1String("stack")).toArray()) {
            ++n;
            it.children.push_back(
                item(c.toObject(), QStringLiteral("%1 line %2").arg(where).arg(n), true));
        }
        ++kinds;
    }
    if (kinds != 1) {
        fail(QStringLiteral(
                 "%1 must have exactly one of text, field, sum, count, formula, logo, line, stack")
                 .arg(where));
    }
    if ((it.kind == ItemKind::Field || it.kind == ItemKind::Sum || it.kind == ItemKind::Logo) &&
        it.column.isEmpty()) {
        fail(QStringLiteral("%1 names no column").arg(where));
    }

    // Horizontal place: a named column ("col", optionally to "span"), or x and w.
    if (o.contains(QLatin1String("col"))) {
        // Without "span" the item covers just the one column. With col "a" at [10, 20] mm and span
        // "b" at [40, 15] mm, x is 10 mm and the width is 40 + 15 - 10 = 45 mm.
        const QString from = o.value(QLatin1String("col")).toString();
        const QString to = o.value(QLatin1String("span")).toString(from);
        if (!m_columns.contains(from) || !m_columns.contains(to)) {
            fail(QStringLiteral("%1 names an unknown column position").arg(where));
        }
        it.x = m_columns.value(from).x;
        it.width = m_columns.value(to).x + m_columns.value(to).width - it.x;
        // Spanning to a column that ends left of where the first begins gives a width of 0 or
        // less.
        if (it.width <= 0) {
            fail(QStringLiteral("%1 spans backwards").arg(where));
        }
    } else if (!inStack) {
        it.x = mm(
            o.value(QLatin1String("x")).isUndefined() ? QJsonValue(0) : o.value(QLatin1String("x")),
            where + QStringLiteral(" x"));
        if (!o.contains(QLatin1String("w"))) {
            fail(QStringLiteral("%1 has no width (w or col)").arg(where));
        }
        it.width = mm(o.value(QLatin1String("w")), where + QStringLiteral(" w"));
    }
    if (o.contains(QLatin1String("y"))) {
        it.y = mm(o.value(QLatin1String("y")), where + QStringLiteral(" y"));
    }
    if (o.contains(QLatin1String("h"))) {
        it.minHeight = mm(o.value(QLatin1String("h")), where + QStringLiteral(" h"));
    }
    it.format = o.value(QLatin1String("format")).toString();
    // Unrecognised format strings fail here, when the layout loads.
    if (ClassifyReportFormat(it.format).kind == ReportFormatStyle::Kind::Unknown) {
        fail(QStringLiteral("unknown format \"%1\" in %2").arg(it.format, where));
    }
    // Without "align" text is left-aligned, except sums, counts and formats containing '#', which
    // default to the right.
    const QString align = o.value(QLatin1String("align")).toString();
    if (align == QLatin1String("right")) {
        it.align = Qt::AlignRight;
    } else if (align == QLatin1String("center") || align == QLatin1String("centre")) {
        it.align = Qt::AlignHCenter;
    } else if (!align.isEmpty() && align != QLatin1String("left")) {
        fail(QStringLiteral("unknown alignment \"%1\" in %2").arg(align, where));
    } else if (align.isEmpty() && (it.kind == ItemKind::Sum || it.kind == ItemKind::Count ||
                                   it.format.contains(QLatin1Char('#')))) {
        it.align = Qt::AlignRight;  // amounts and totals line up on the right
    }
    it.font = font(o, where);
    if (o.contains(QLatin1String("color"))) {
        it.color = colour(o.value(QLatin1String("color")), where);
    }
    if (o.contains(QLatin1String("border"))) {
        it.border = borders(o.value(QLatin1String("border")), where);
    }
    // A number never breaks over two lines (it would read as two numbers): one
    // wider than its column runs past the column's edge instead.
    it.wrap = o.value(QLatin1String("wrap"))
                  .toBool(ClassifyReportFormat(it.format).kind != ReportFormatStyle::Kind::Number);
    it.optional = o.value(QLatin1String("optional")).toBool(false);
    it.skipIfEmpty = o.value(QLatin1String("skipIfEmpty")).toBool(false);
    it.visibleIf = o.value(QLatin1String("visibleIf")).toString();
    return it;
}

// The order of steps matters: columns must be read before the bands and groups that place items by
// them.
ReportDefinition Parser::parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // JSON syntax errors report the parser's own message.
    if (doc.isNull() || !doc.isObject()) {
        fail(error.errorString());
    }
    const QJsonObject o = doc.object();
    checkKeys(o,
              {"title", "page", "font", "standardHeader", "standardFooter", "logoColumn",
               "companyColumn", "columns", "reportHeader", "pageHeader", "groups", "detail",
               "reportFooter", "pageFooter", "sort"},
              QStringLiteral("the report"));
    ReportDefinition d;
    d.name = m_name;
    d.title = o.value(QLatin1String("title")).toString();
    if (d.title.isEmpty()) {
        fail(QStringLiteral("it has no title"));
    }

    const QJsonObject page = o.value(QLatin1String("page")).toObject();
    checkKeys(page, {"size", "orientation", "margins"}, QStringLiteral("page"));
    const QString size = page.value(QLatin1String("size")).toString(QStringLiteral("A4"));
    if (size == QLatin1String("A4")) {
        d.pageSize = QPageSize(QPageSize::A4);
    } else if (size == QLatin1String("Letter")) {
        d.pageSize = QPageSize(QPageSize::Letter);
    } else if (size == QLatin1String("Legal")) {
        d.pageSize = QPageSize(QPageSize::Legal);
    } else {
        fail(QStringLiteral("unknown page size \"%1\"").arg(size));
    }
    const QString orientation =
        page.value(QLatin1String("orientation")).toString(QStringLiteral("portrait"));
    if (orientation == QLatin1String("landscape")) {
        d.orientation = QPageLayout::Landscape;
    } else if (orientation != QLatin1String("portrait")) {
        fail(QStringLiteral("unknown orientation \"%1\"").arg(orientation));
    }
    // Defaults of 12 mm left and right and 10 mm top and bottom apply unless "margins" gives all
    // four.
    d.marginLeft = d.marginRight = 12 * kPointsPerMm;
    d.marginTop = d.marginBottom = 10 * kPointsPerMm;
    if (page.contains(QLatin1String("margins"))) {
        const QJsonArray m = page.value(QLatin1String("margins")).toArray();
        if (m.size() != 4) {
            fail(QStringLiteral("margins must be [left, top, right, bottom]"));
        }
        d.marginLeft = mm(m.at(0), QStringLiteral("margin"));
        d.marginTop = mm(m.at(1), QStringLiteral("margin"));
        d.marginRight = mm(m.at(2), QStringLiteral("margin"));
        d.marginBottom = mm(m.at(3), QStringLiteral("margin"));
    }
    // Layouts whose margins leave under 50 mm of width are refused.
    if (d.contentWidth() < 50 * kPointsPerMm) {
        fail(QStringLiteral("the margins leave no room"));
    }

    d.font = font(o.value(QLatin1String("font")).toObject(), QStringLiteral("the report font"));
    if (d.font.family.isEmpty()) {
        d.font.family = QStringLiteral("DejaVu Sans");
    }
    // A report font with no positive size falls back to 8.5 points and a missing family to DejaVu
    // Sans.
    if (d.font.size <= 0) {
        d.font.size = 8.5;
    }
    d.standardHeader = o.value(QLatin1String("standardHeader")).toBool(false);
    d.standardFooter = o.value(QLatin1String("standardFooter")).toBool(false);
    // Without these keys the definition keeps its own default column names for the logo and
    // company.
    d.logoColumn = o.value(QLatin1String("logoColumn")).toString(d.logoColumn);
    d.companyColumn = o.value(QLatin1String("companyColumn")).toString(d.companyColumn);

    const QJsonObject columns = o.value(QLatin1String("columns")).toObject();
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        const QJsonArray xw = it.value().toArray();
        if (xw.size() != 2) {
            fail(QStringLiteral("column position %1 must be [x, width]").arg(it.key()));
        }
        Column c{mm(xw.at(0), it.key()), mm(xw.at(1), it.key())};
        // The 0.01 point allowance lets a column end exactly on the right margin despite rounding.
        if (c.x + c.width > d.contentWidth() + 0.01) {
            fail(QStringLiteral("column position %1 runs past the right margin").arg(it.key()));
        }
        m_columns.insert(it.key(), c);
    }

    d.reportHeader = bands(o.value(QLatin1String("reportHeader")), QStringLiteral("reportHeader"));
    d.pageHeader = bands(o.value(QLatin1String("pageHeader")), QStringLiteral("pageHeader"));
    d.detail = bands(o.value(QLatin1String("detail")), QStringLiteral("detail"));
    d.reportFooter = bands(o.value(QLatin1String("reportFooter")), QStringLiteral("reportFooter"));
    d.pageFooter = bands(o.value(QLatin1String("pageFooter")), QStringLiteral("pageFooter"));

    int n = 0;
    for (const QJsonValue& gv : o.value(QLatin1String("groups")).toArray()) {
        ++n;
        const QString where = QStringLiteral("group %1").arg(n);
        const QJsonObject g = gv.toObject();
        // Each group must name a column; its bands are read with the same rules as the report's.
        checkKeys(g,
                  {"column", "order", "header", "footer", "repeatHeader", "newPageAfter",
                   "resetPageNumber", "footerAtBottom"},
                  where);
        ReportGroup group;
        group.column = g.value(QLatin1String("column")).toString();
        if (group.column.isEmpty()) {
            fail(where + QStringLiteral(" names no column"));
        }
        group.order = order(g.value(QLatin1String("order")), where);
        group.header = bands(g.value(QLatin1String("header")), where + QStringLiteral(" header"));
        group.footer = bands(g.value(QLatin1String("footer")), where + QStringLiteral(" footer"));
        group.repeatHeader = g.value(QLatin1String("repeatHeader")).toBool(false);
        group.newPageAfter = g.value(QLatin1String("newPageAfter")).toBool(false);
        group.resetPageNumber = g.value(QLatin1String("resetPageNumber")).toBool(false);
        group.footerAtBottom = g.value(QLatin1String("footerAtBottom")).toBool(false);
        // A group that restarts page numbers must also start each new group on a new page.
        if (group.resetPageNumber && !group.newPageAfter) {
            fail(where +
                 QStringLiteral(": page numbers restart only where each group starts a page"));
        }
        d.groups.push_back(std::move(group));
    }
    // A sort key is either a column name, sorted ascending, or an object with column and order.
    for (const QJsonValue& sv : o.value(QLatin1String("sort")).toArray()) {
        ReportSortKey key;
        if (sv.isString()) {
            key.column = sv.toString();
        } else {
            const QJsonObject so = sv.toObject();
            checkKeys(so, {"column", "order"}, QStringLiteral("sort"));
            key.column = so.value(QLatin1String("column")).toString();
            key.order = order(so.value(QLatin1String("order")), QStringLiteral("sort"));
        }
        if (key.column.isEmpty()) {
            fail(QStringLiteral("a sort key names no column"));
        }
        d.sort.push_back(key);
    }
    return d;
}

}  // namespace

// The page size in points with its sides swapped for landscape.
QSizeF ReportDefinition::pageSizePoints() const {
    // From millimetres: the point sizes of the paper sizes are rounded.
    const QSizeF portrait = pageSize.size(QPageSize::Millimeter) * kPointsPerMm;
    return orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

ReportDefinition ParseReportDefinition(const QByteArray& json, const QString& name) {
    return Parser(name).parse(json);
}

// Layouts are Qt resources compiled into the program, one JSON file per report name.
static QString definitionPath(const QString& name) {
    return QStringLiteral(":/reports/layouts/%1.json").arg(name);
}

// An empty name is never a layout.
bool ReportDefinitionExists(const QString& name) {
    return !name.isEmpty() && QFile::exists(definitionPath(name));
}

namespace {

// Drops the objects marked "letterhead": true from arrays (when drop is set)
// and the marks themselves everywhere.
QJsonValue applyLetterhead(const QJsonValue& value, bool drop) {
    // Works through the whole tree: in lists it drops marked objects when drop is set, and it
    // removes the mark from every object whether or not it drops anything.
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray()) {
            if (drop && v.isObject() && v.toObject().value(QLatin1String("letterhead")).toBool()) {
                continue;
            }
            out.append(applyLetterhead(v, drop));
        }
        return out;
    }
    if (value.isObject()) {
        QJsonObject o = value.toObject();
        o.remove(QLatin1String("letterhead"));
        for (auto it = o.begin(); it != o.end(); ++it) {
            it.value() = applyLetterhead(it.value(), drop);
        }
        return o;
    }
    return value;
}

// Reads one layout and, recursively, its bases. Depth starts at 0 and a layout deeper than 4 may
// not name a base, so a chain holds at most six layouts and a circle of bases stops here.
QJsonObject readLayout(const QString& name, int depth) {
    QFile f(definitionPath(name));
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        throw ReportError(
            QStringLiteral("The report layout %1 is not part of this version of Kelvo.").arg(name));
    }
    const QByteArray json = f.readAll();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // For JSON that is no object the parser is run only to throw its message naming the fault.
    if (!doc.isObject()) {
        // The parser names the fault.
        ParseReportDefinition(json, name);
    }
    QJsonObject o = doc.object();
    const QString base = o.value(QLatin1String("base")).toString();
    if (!base.isEmpty()) {
        if (depth > 4) {
            throw ReportError(
                QStringLiteral("The report layout %1: its bases go round in a circle").arg(name));
        }
        // The layout's own keys replace the base's at the top level only; a nested object such as
        // "page" is replaced whole, not merged.
        QJsonObject merged = readLayout(base, depth + 1);
        for (auto it = o.begin(); it != o.end(); ++it) {
            merged.insert(it.key(), it.value());
        }
        o = merged;
    }
    // "base" is removed because the parser allows no such key.
    o.remove(QLatin1String("base"));
    return o;
}

}  // namespace

// A layout may be written as a variant of another, {"base": "crInvoice",
// "title": "...", "letterhead": false}: it takes every key of its base that it
// does not set itself. "letterhead": false leaves out the items and bands
// marked "letterhead": true (the company heading and logo) while everything
// else keeps its place, for printing on pre-printed stationery.
ReportDefinition LoadReportDefinition(const QString& name) {
    QJsonObject o = readLayout(name, 0);
    // Letterhead defaults to true; only an explicit false drops the marked items and bands. The
    // top-level mark may come from a base through the merge.
    const bool drop = !o.value(QLatin1String("letterhead")).toBool(true);
    o.remove(QLatin1String("letterhead"));
    o = applyLetterhead(o, drop).toObject();
    // The merged object is written back as JSON so that it passes through the same checks as any
    // layout read directly.
    return ParseReportDefinition(QJsonDocument(o).toJson(QJsonDocument::Compact), name);
}

}  // namespace kelvo
