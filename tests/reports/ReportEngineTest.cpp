// The band engine on layouts written here: grouping and totals, pagination
// with repeated headings, wrapping instead of clipping, page numbering, and
// refusing broken layouts.
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "ReportTestSupport.h"
#include "reports/ReportDefinition.h"

namespace kelvo::test {
namespace {

// A ledger-like layout: charges grouped by owner with group and report totals.
const char* const kGroupedLayout = R"J({
  "title": "Charges by Owner",
  "standardHeader": true,
  "standardFooter": true,
  "columns": {"name": [0, 60], "item": [60, 80], "amount": [150, 36]},
  "pageHeader": {"style": "columnHeadings", "items": [
      {"col": "name", "text": "Owner"}, {"col": "item", "text": "Description"},
      {"col": "amount", "text": "Amount", "align": "right"}]},
  "groups": [{"column": "Owner", "repeatHeader": true,
      "header": {"style": "groupHeader", "items": [{"col": "name", "span": "item", "text": "{Owner}{#Continued}"}]},
      "footer": {"style": "groupFooter", "items": [
          {"col": "name", "span": "item", "text": "Total for {Owner}"},
          {"col": "amount", "sum": "Amt", "format": "###,##0.00"}]}}],
  "detail": {"items": [{"col": "item", "field": "Item"}, {"col": "amount", "field": "Amt", "format": "###,##0.00"}]},
  "reportFooter": {"style": "grandTotal", "items": [
      {"col": "name", "span": "item", "text": "Report total ({#Count} lines)"},
      {"col": "amount", "sum": "Amt", "format": "###,##0.00"}]}
})J";

// Builds rows with the columns Owner, Item, Amt and strName, the last set to the same yard name on
// each row; the grouped layout reads Owner, Item and Amt, and the yard name shows in the report
// (the no-rows test shows a fallback taking its place).
ReportData charges(const std::vector<std::tuple<QString, QString, double>>& rows) {
    ReportData data;
    data.columns = {QStringLiteral("Owner"), QStringLiteral("Item"), QStringLiteral("Amt"),
                    QStringLiteral("strName")};
    for (const auto& [owner, item, amount] : rows) {
        data.rows.push_back({owner, item, amount, QStringLiteral("Test Yard")});
    }
    return data;
}

// Every test lays out with the fixed time of TestPrintedAt, so the printed stamp in the standard
// header is the same on each run.
ReportInputs inputs() {
    ReportInputs in;
    in.printedAt = TestPrintedAt();
    return in;
}

// Holds a temporary folder for the PDFs; text() writes the document there and reads it back
// through pdftotext, so assertions see what a reader of the paper would see.
class ReportEngine : public ::testing::Test {
  protected:
    // A folder that could not be made would make every PDF write fail, so the test stops here
    // instead.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Each call writes the same default file name, so a later call overwrites the earlier PDF.
    QString text(const ReportDocument& doc) { return DocumentText(doc, m_dir.path()); }
    QTemporaryDir m_dir;
};

TEST_F(ReportEngine, GroupsSortTheRowsAndTheirTotalsAddUp) {
    const ReportDefinition def = ParseReportDefinition(kGroupedLayout, QStringLiteral("test"));
    // Thirds of 100: each line shows 33.33, so the owner's total shows 99.99.
    const ReportDocument doc =
        LayoutReport(def,
                     charges({{QStringLiteral("Zulu"), QStringLiteral("Feed"), 100.0 / 3},
                              {QStringLiteral("Adams"), QStringLiteral("Livery"), 1500},
                              {QStringLiteral("Zulu"), QStringLiteral("Vet"), 100.0 / 3},
                              {QStringLiteral("adams"), QStringLiteral("Farrier"), -250.25},
                              {QStringLiteral("Zulu"), QStringLiteral("Box"), 100.0 / 3}}),
                     inputs());
    // Simplified collapses the column padding of the layout text, so a detail line reads as its
    // item and amount separated by one blank.
    const QString t = Simplified(text(doc));
    // Groups in name order regardless of case; rows keep the statement's order within a group.
    EXPECT_LT(t.indexOf(QStringLiteral("Livery")), t.indexOf(QStringLiteral("Farrier")));
    EXPECT_LT(t.indexOf(QStringLiteral("Farrier")), t.indexOf(QStringLiteral("Zulu")));
    EXPECT_TRUE(t.contains(QStringLiteral("Livery 1,500.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Farrier -250.25")));
    // 1,500.00 minus 250.25 gives 1,249.75; the total is labelled with the lower-case spelling,
    // the one of the group's last row, while the bookmark below keeps the first row's spelling.
    EXPECT_TRUE(t.contains(QStringLiteral("Total for adams 1,249.75")));
    EXPECT_EQ(LinesWith(t, QStringLiteral("33.33")).size(), 3);
    // Each third of 100 shows as 33.33 and the total adds the shown values, 3 × 33.33 = 99.99,
    // rather than the 100.00 of the raw sum.
    EXPECT_TRUE(t.contains(QStringLiteral("Total for Zulu 99.99")));
    // {#Count} counts all 5 rows; 1,249.75 + 99.99 = 1,349.74, where summing the raw amounts would
    // print 1,349.75.
    EXPECT_TRUE(t.contains(QStringLiteral("Report total (5 lines) 1,349.74")));
    EXPECT_TRUE(t.contains(QStringLiteral("Test Yard")));
    EXPECT_TRUE(t.contains(QStringLiteral("Charges by Owner")));
    EXPECT_TRUE(t.contains(QStringLiteral("Printed 2011/05/15 at 14:30")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1 of 1")));
    // One bookmark per group in group order, with no second bookmark for the other spelling of the
    // first owner.
    ASSERT_EQ(doc.bookmarks.size(), 2u);
    EXPECT_EQ(doc.bookmarks[0].text, QStringLiteral("Adams"));
    EXPECT_EQ(doc.bookmarks[1].text, QStringLiteral("Zulu"));
}

TEST_F(ReportEngine, LongReportsRepeatTheirHeadingsAndNumberEveryPage) {
    const ReportDefinition def = ParseReportDefinition(kGroupedLayout, QStringLiteral("test"));
    std::vector<std::tuple<QString, QString, double>> rows;
    // Four owners of 100 one-unit lines each (i / 100 gives 0 to 3); item numbers are zero-padded
    // to three digits so no label is a substring of another, which the count check below relies
    // on.
    for (int i = 0; i < 400; ++i) {
        rows.emplace_back(QStringLiteral("Owner %1").arg(i / 100),
                          QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0')), 1.0);
    }
    const ReportDocument doc = LayoutReport(def, charges(rows), inputs());
    const QString t = text(doc);
    const int pages = doc.pageCount();
    // More than four pages makes sure groups cross page ends and the repeated-heading checks see
    // several pages.
    ASSERT_GT(pages, 4);
    // pdftotext ends each page with a form feed, so the number of form feeds must equal the
    // document's own page count.
    EXPECT_EQ(PdfPages(t), pages);
    // SkipEmptyParts drops the empty piece after the final form feed, leaving one entry per page.
    const QStringList pageTexts = t.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        const QString page = Simplified(pageTexts[p]);
        EXPECT_TRUE(page.contains(QStringLiteral("Owner Description Amount"))) << "page " << p + 1;
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)))
            << "page " << p + 1;
    }
    // Every line is printed once, none lost at a page end.
    for (int i = 0; i < 400; ++i) {
        // A count of 0 would mean a line lost at a page break, 2 a line printed on both sides of
        // it.
        EXPECT_EQ(t.count(QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    }
    // A group that runs over a page starts the next page with its header again.
    EXPECT_TRUE(t.contains(QStringLiteral("(continued)")));
    EXPECT_TRUE(Simplified(t).contains(QStringLiteral("Total for Owner 3 100.00")));
    EXPECT_TRUE(Simplified(t).contains(QStringLiteral("Report total (400 lines) 400.00")));
}

TEST_F(ReportEngine, TextWrapsInsteadOfBeingCut) {
    // Two columns 30 and 14 wide, together 44, the width the right-edge check below converts with
    // kPointsPerMm.
    const char* layout = R"J({"title": "Notes",
      "detail": {"items": [{"x": 0, "w": 30, "field": "Note"}, {"x": 30, "w": 14, "field": "Amount", "format": "###,##0.00"}]}})J";
    const ReportDefinition def = ParseReportDefinition(layout, QStringLiteral("test"));
    ReportData data;
    data.columns = {QStringLiteral("Note"), QStringLiteral("Amount")};
    const QString note = QStringLiteral(
        "Farrier visit with new front shoes and pads and a long remark about the left hind");
    // Formatted, the amount is 123,456,789.50, fourteen characters that the test expects not to
    // fit its 14-wide column.
    data.rows.push_back({note, 123456789.5});
    const ReportDocument doc = LayoutReport(def, data, inputs());
    const QString t = Simplified(text(doc));
    // Every word of the note must appear somewhere, so none was clipped at the column edge.
    for (const QString& word : note.split(QLatin1Char(' '))) {
        EXPECT_TRUE(t.contains(word)) << word.toStdString();
    }
    // The amount is wider than its column: it breaks rather than losing digits.
    QString digits = t;
    // Keeping only digits, points and commas joins the broken pieces of the amount back together;
    // the note itself has no digits to mix in.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9.,]")));
    EXPECT_TRUE(digits.contains(QStringLiteral("123,456,789.50"))) << t.toStdString();
    int lines = 0;
    // Counts the text pieces on the first page and checks each ends within the two columns,
    // converted to points, with half a point of slack for rounding.
    for (const ReportPrimitive& p : doc.pages[0].items) {
        lines += p.kind == ReportPrimitive::Kind::Text ? 1 : 0;
        if (p.kind == ReportPrimitive::Kind::Text) {
            EXPECT_LE(p.rect.right(), def.marginLeft + 44 * kPointsPerMm + 0.5)
                << p.text.toStdString();
        }
    }
    // More than four pieces means the note and amount were spread over several lines rather than
    // drawn on one cut line.
    EXPECT_GT(lines, 4);
}

// Layouts that share their text measurements (a run of invoices) place every
// text exactly where a layout of their own places it, wrapped texts included.
TEST_F(ReportEngine, SharedMeasurementsGiveTheSameDocument) {
    const char* layout = R"J({"title": "Notes", "standardFooter": true,
      "detail": {"items": [{"x": 0, "w": 30, "field": "Note"}, {"x": 30, "w": 20, "field": "Amount", "format": "###,##0.00", "bold": true}]}})J";
    const ReportDefinition def = ParseReportDefinition(layout, QStringLiteral("test"));
    ReportData data;
    data.columns = {QStringLiteral("Note"), QStringLiteral("Amount")};
    for (int i = 0; i < 60; ++i) {
        data.rows.push_back(
            {QStringLiteral("Farrier visit %1 with new front shoes and pads").arg(i), 1000.25 * i});
    }
    // Writes each primitive's kind, text, x, width, baseline and font key, with 17 significant
    // digits so that any difference in a double's position shows up in the comparison.
    auto placed = [](const ReportDocument& doc) {
        QStringList out;
        for (const ReportPage& page : doc.pages) {
            for (const ReportPrimitive& p : page.items) {
                out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                           .arg(int(p.kind))
                           .arg(p.text)
                           .arg(p.rect.x(), 0, 'g', 17)
                           .arg(p.rect.width(), 0, 'g', 17)
                           .arg(p.baseline, 0, 'g', 17)
                           .arg(p.font.key());
            }
        }
        return out;
    };
    const QStringList alone = placed(LayoutReport(def, data, inputs()));
    // 60 rows of two items each give 120; more than that means at least every row plus the footer
    // were placed.
    ASSERT_GT(alone.size(), 120);
    // The two runs below lay out with reuse in scope, so the second meets any measurements kept by
    // the first; both must match the layout made without it.
    const ReportLayoutReuse reuse;
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(placed(LayoutReport(def, data, inputs())), alone) << "run " << run;
    }
}

// A page's texts keep their own colours when rules and fills come between.
TEST_F(ReportEngine, TextsKeepTheirColoursAroundRules) {
    // A document built by hand, with no layout step, so only the drawing of primitives is under
    // test.
    ReportDocument doc;
    doc.pages.resize(1);
    // Adds a large bold text whose box starts 20 above its baseline and reaches 6 below it,
    // spanning x 20 to 170.
    auto text = [&](double y, const QColor& colour) {
        ReportPrimitive p;
        p.kind = ReportPrimitive::Kind::Text;
        p.text = QStringLiteral("MMMMMMMM");
        p.font = QFont(QStringLiteral("DejaVu Sans"));
        p.font.setPointSizeF(20);
        p.font.setBold(true);
        p.rect = QRectF(20, y - 20, 150, 26);
        p.baseline = y;
        p.color = colour;
        doc.pages[0].items.push_back(p);
    };
    // A blue rule between the first and second texts; the second text must not take the rule's
    // colour.
    ReportPrimitive rule;
    rule.kind = ReportPrimitive::Kind::Line;
    rule.line = QLineF(20, 80, 300, 80);
    rule.penWidth = 2;
    rule.color = Qt::blue;
    text(50, Qt::red);
    doc.pages[0].items.push_back(rule);
    text(130, Qt::red);
    text(200, Qt::darkGreen);
    // At 72 dpi one point is one pixel, so the boxes below are scanned in the same numbers the
    // primitives were placed with.
    const QImage image = RenderReportPage(doc, 0, 72);
    // The most saturated pixel in each text's box names its colour.
    auto inked = [&](double top, double bottom) {
        QColor best(Qt::white);
        int bestChroma = -1;
        for (int y = int(top); y < int(bottom); ++y) {
            for (int x = 20; x < 170; ++x) {
                const QColor c = image.pixelColor(x, y);
                const int chroma = std::max({c.red(), c.green(), c.blue()}) -
                                   std::min({c.red(), c.green(), c.blue()});
                if (chroma > bestChroma) {
                    bestChroma = chroma;
                    best = c;
                }
            }
        }
        return best;
    };
    // Each range is the 20 pixels above a baseline (50, 130, 200), inside the glyphs of that text.
    for (const auto& [top, bottom, expected] :
         {std::tuple{32.0, 52.0, QColor(Qt::red)}, std::tuple{112.0, 132.0, QColor(Qt::red)},
          std::tuple{182.0, 202.0, QColor(Qt::darkGreen)}}) {
        const QColor c = inked(top, bottom);
        // The summed channel difference must stay under 60, room for antialiasing while a blue or
        // green pixel against red would be far off.
        EXPECT_LT(std::abs(c.red() - expected.red()) + std::abs(c.green() - expected.green()) +
                      std::abs(c.blue() - expected.blue()),
                  60)
            << top << ": " << c.name().toStdString();
    }
}

TEST_F(ReportEngine, ABandTallerThanAPageContinuesOnTheNext) {
    const char* layout = R"J({"title": "Memo", "standardFooter": true,
      "pageHeader": {"style": "columnHeadings", "items": [{"x": 0, "w": 100, "text": "Memo heading"}]},
      "detail": {"items": [{"x": 0, "w": 100, "field": "Memo"}]}})J";
    const ReportDefinition def = ParseReportDefinition(layout, QStringLiteral("test"));
    QStringList memo;
    for (int i = 0; i < 150; ++i) {
        memo << QStringLiteral("Memo line %1").arg(i, 3, 10, QLatin1Char('0'));
    }
    ReportData data;
    data.columns = {QStringLiteral("Memo")};
    // One row whose single field holds 150 lines, far more than fit on one page, so the band
    // itself must split.
    data.rows.push_back({memo.join(QLatin1Char('\n'))});
    const ReportDocument doc = LayoutReport(def, data, inputs());
    ASSERT_GE(doc.pageCount(), 2);
    const QString t = text(doc);
    for (const QString& line : memo) {
        EXPECT_EQ(t.count(line), 1) << line.toStdString();
    }
    // The page header prints once on each page, the continuation pages included.
    EXPECT_EQ(t.count(QStringLiteral("Memo heading")), doc.pageCount());
}

TEST_F(ReportEngine, GroupsOnTheirOwnPagesNumberTheirPagesAlone) {
    const char* layout = R"J({"title": "Invoices", "standardFooter": true,
      "groups": [{"column": "Invoice", "newPageAfter": true, "resetPageNumber": true, "footerAtBottom": true,
         "header": {"items": [{"x": 0, "w": 80, "text": "Invoice {Invoice}"}]},
         "footer": {"items": [{"x": 0, "w": 80, "text": "Amount due"}, {"x": 120, "w": 40, "sum": "Amt", "format": "###,##0.00"}]}}],
      "detail": {"items": [{"x": 0, "w": 80, "field": "Item"}, {"x": 120, "w": 40, "field": "Amt", "format": "###,##0.00"}]}})J";
    const ReportDefinition def = ParseReportDefinition(layout, QStringLiteral("test"));
    ReportData data;
    data.columns = {QStringLiteral("Invoice"), QStringLiteral("Item"), QStringLiteral("Amt")};
    // Ninety items of 10.00 for invoice 101 run onto a second page and total 900.00; invoice 102
    // has one line of 2,500.00.
    for (int i = 0; i < 90; ++i) {
        data.rows.push_back({qint64(101), QStringLiteral("Item %1").arg(i), 10.0});
    }
    data.rows.push_back({qint64(102), QStringLiteral("Livery"), 2500.0});
    const ReportDocument doc = LayoutReport(def, data, inputs());
    const QStringList pages = text(doc).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Three pages: two for invoice 101 and one for 102, which starts a page of its own after 101's
    // footer.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 of 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2 of 2")));
    EXPECT_TRUE(Simplified(pages[1]).contains(QStringLiteral("Amount due 900.00")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Invoice 102")));
    // Numbering restarts with the new invoice, and the page total counts only that invoice's
    // pages.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 1 of 1")));
    EXPECT_TRUE(Simplified(pages[2]).contains(QStringLiteral("Amount due 2,500.00")));
}

TEST_F(ReportEngine, NoRowsGiveHeadingsOnly) {
    const ReportDefinition def = ParseReportDefinition(kGroupedLayout, QStringLiteral("test"));
    ReportInputs in = inputs();
    // With no rows there is no row to read strName from, so this fallback value is the one
    // printed.
    in.fallback.insert(QStringLiteral("strName"), QStringLiteral("Fallback Yard"));
    const ReportDocument doc = LayoutReport(def, charges({}), in);
    ASSERT_EQ(doc.pageCount(), 1);
    const QString t = Simplified(text(doc));
    EXPECT_TRUE(t.contains(QStringLiteral("Fallback Yard")));
    EXPECT_TRUE(t.contains(QStringLiteral("Owner Description Amount")));
    // No group starts, so no group footer prints, but the report footer still shows a zero count
    // and a zero sum.
    EXPECT_FALSE(t.contains(QStringLiteral("Total for")));
    EXPECT_TRUE(t.contains(QStringLiteral("Report total (0 lines) 0.00")));
}

TEST_F(ReportEngine, RunTimeHeadingIsPrintedAsGiven) {
    const ReportDefinition def = ParseReportDefinition(kGroupedLayout, QStringLiteral("test"));
    ReportInputs in = inputs();
    // Quotes, braces and apostrophes must come out verbatim; the braces are not taken as {Field}
    // placeholders like the layout's own texts.
    in.formulas = {QStringLiteral("Heading with \"quotes\", {braces} and 'apostrophes'")};
    const QString t = text(LayoutReport(def, charges({}), in));
    EXPECT_TRUE(t.contains(QStringLiteral("Heading with \"quotes\", {braces} and 'apostrophes'")))
        << t.toStdString();
}

TEST_F(ReportEngine, BrokenLayoutsAreRefusedWithTheirFault) {
    // Each case pairs a layout with a piece of the message its refusal must carry; text that is
    // not JSON is refused with a message naming the report, crBroken, as passed below.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "crBroken"},
        {R"J({"detail": {}})J", "no title"},
        {R"J({"title": "T", "detail": {"items": [{"x": 0, "w": 10, "feild": "A"}]}})J",
         "unknown entry \"feild\""},
        {R"J({"title": "T", "detail": {"items": [{"x": 0, "w": 10, "field": "A", "format": "money"}]}})J",
         "unknown format \"money\""},
        {R"J({"title": "T", "detail": {"items": [{"col": "nowhere", "field": "A"}]}})J",
         "unknown column position"},
        {R"J({"title": "T", "columns": {"wide": [0, 500]}})J", "runs past the right margin"},
        {R"J({"title": "T", "detail": {"items": [{"x": 0, "w": 10, "field": "A", "text": "B"}]}})J",
         "exactly one"},
        {R"J({"title": "T", "groups": [{"column": "A", "resetPageNumber": true}]})J",
         "page numbers restart"},
    };
    // ParseReportDefinition must throw ReportError; returning at all counts as a failure, and any
    // other exception type escapes the catch and fails the test.
    for (const auto& [json, fault] : cases) {
        try {
            ParseReportDefinition(json, QStringLiteral("crBroken"));
            ADD_FAILURE() << "accepted: " << json;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(fault)))
                << e.message().toStdString();
        }
    }
}

TEST_F(ReportEngine, AColumnTheStatementDoesNotGiveStopsTheReport) {
    const ReportDefinition def = ParseReportDefinition(kGroupedLayout, QStringLiteral("crTest"));
    ReportData data;
    // The data lacks Amt though the layout shows and sums it; layout must stop with a message
    // naming the report and the column.
    data.columns = {QStringLiteral("Owner"), QStringLiteral("Item")};  // no Amt
    try {
        LayoutReport(def, data, inputs());
        ADD_FAILURE() << "laid out without its column";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("crTest needs the column Amt")))
            << e.message().toStdString();
    }
}

TEST_F(ReportEngine, EveryDeliveredLayoutReads) {
    // Every layout built into the resources under :/reports/layouts must parse and have a
    // catalogue entry.
    const QStringList files =
        QDir(QStringLiteral(":/reports/layouts")).entryList({QStringLiteral("*.json")});
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        // chopped(5) strips the ".json" extension, leaving the report name.
        const QString name = file.chopped(5);
        EXPECT_NO_THROW(LoadReportDefinition(name)) << name.toStdString();
        EXPECT_NE(FindCatalogueReport(name), nullptr)
            << name.toStdString() << " is not in the catalogue";
    }
    // An unknown name must throw ReportError.
    EXPECT_THROW(LoadReportDefinition(QStringLiteral("crNoSuchReport")), ReportError);
}

TEST_F(ReportEngine, PreviewPagesMatchThePaper) {
    const ReportDefinition def = ParseReportDefinition(kGroupedLayout, QStringLiteral("test"));
    const ReportDocument doc = LayoutReport(
        def, charges({{QStringLiteral("Adams"), QStringLiteral("Livery"), 1500}}), inputs());
    const QImage page = RenderReportPage(doc, 0, 96);
    // A4 is 210 × 297 mm; at 96 dpi that is 210 / 25.4 × 96 ≈ 793.7 and 297 / 25.4 × 96 ≈ 1122.5
    // pixels, rounded to 794 × 1123.
    EXPECT_EQ(page.size(), QSize(794, 1123));  // A4 at 96 dpi
    // Something dark is drawn near the top-left corner (the company name).
    bool ink = false;
    // Scans a box near the top-left and stops at the first pixel whose grey value is under 100.
    for (int y = 30; y < 80 && !ink; ++y) {
        for (int x = 40; x < 200 && !ink; ++x) {
            ink = qGray(page.pixel(x, y)) < 100;
        }
    }
    EXPECT_TRUE(ink);
}

}  // namespace
}  // namespace kelvo::test
