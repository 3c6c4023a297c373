// The report engine's own PDF files: texts of every kind read back, font
// subsets that keep composite glyphs whole, pictures with transparency,
// several pages, texts that end where the layout measured them, and the files
// accepted by the usual PDF tools.
#include <QFile>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <set>
#include <thread>

#include "ReportTestSupport.h"
#include "reports/FontSubset.h"
#include "reports/PdfWriter.h"
#include "reports/ReportDefinition.h"

namespace kelvo::test {
namespace {

// Builds report documents by hand or through the layout, writes them with DirectReportPdf into a
// temporary folder, and checks the bytes with command-line PDF tools started by run(): pdfinfo and
// qpdf for structure, pdftotext and pdffonts for text and fonts, and pdftoppm for rendered pixels.
// reportFont and textAt give every test the same unhinted DejaVu faces and text boxes placed by
// their baseline. The fixture's writeDirect and expectSound share one QTemporaryDir, so each
// test's files go away with it. The subset test also cuts a face directly and reads the subset
// back with QRawFont to compare glyph outlines and widths with the full font.
QFont reportFont(double size, bool bold = false, bool italic = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    // Asks Qt for unhinted glyphs, so outlines and measurements follow the font itself rather than
    // a pixel grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Makes a black text item that starts at x and has its baseline at the given y.
ReportPrimitive textAt(const QString& text, double x, double baseline, const QFont& font) {
    ReportPrimitive p;
    p.kind = ReportPrimitive::Kind::Text;
    p.text = text;
    p.font = font;
    p.color = Qt::black;
    // The box starts one point size above the baseline, is 300 wide and 1.3 sizes tall: size 9 at
    // baseline 40 gives a box from y 31 that is 11.7 high.
    p.rect = QRectF(x, baseline - font.pointSizeF(), 300, font.pointSizeF() * 1.3);
    p.baseline = baseline;
    return p;
}

// Waits at most a minute and returns standard output followed by standard error. A tool that
// cannot start, times out or crashes adds a test failure and yields an empty string.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not run: " << p.errorString().toStdString();
        return {};
    }
    // With exitCode the caller judges the exit code itself; without it, any non-zero exit fails
    // the test and shows the tool's error output.
    if (exitCode) {
        *exitCode = p.exitCode();
    } else {
        EXPECT_EQ(p.exitCode(), 0)
            << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    }
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

class PdfWriter : public ::testing::Test {
  protected:
    // Without the temporary folder every later path would be invalid, so the test stops at once.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writes the document with the engine's own writer (not Qt's) and
    // returns the file's path.
    QString writeDirect(const ReportDocument& doc, const QString& name = QStringLiteral("doc")) {
        // An empty result means the writer declined the document, as the painted-instead test
        // expects; here it counts as a failure.
        const QByteArray bytes = DirectReportPdf(doc);
        EXPECT_FALSE(bytes.isEmpty()) << "the document was not written directly";
        const QString path = m_dir.filePath(name + QStringLiteral(".pdf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The file passes qpdf's structure check and poppler reads it.
    void expectSound(const QString& path) {
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        // pdfinfo must show the document information that the writer puts into every file.
        EXPECT_TRUE(info.contains(QStringLiteral("Kelvo 2011 - Stable Management")))
            << info.toStdString();
        int code = -1;
        // Passes a pointer for the exit code so that run() does not fail by itself; the code and
        // qpdf's summary line are checked here, with its output attached.
        const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &code);
        EXPECT_EQ(code, 0) << check.toStdString();
        EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors")))
            << check.toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(PdfWriter, TextsOfEveryKindReadBackAndTheirFontsAreEmbeddedSubsets) {
    // Composite glyphs (accents, rings), quotes, % and _, letters beyond
    // Latin-1, in each face.
    const QStringList texts = {
        QStringLiteral("Café Åsa Müller"),
        QStringLiteral("O'Brien \"Quote\" 100% a_b (c) [d] \\e"),
        QString::fromUtf8("Łódź €12.50 Ωmega Жук ‘single’ “double” – dash"),
        QStringLiteral("office fifty AVATAR Tyrone"),
    };
    // Regular, bold and italic at 9 points and bold italic at 14 make four faces, so each face
    // needs its own subset.
    const std::vector<QFont> fonts = {reportFont(9), reportFont(9, true),
                                      reportFont(9, false, true), reportFont(14, true, true)};
    ReportDocument doc;
    doc.title = QString::fromUtf8("Invoice – Müller");
    doc.pages.resize(1);
    // Lines are 22 points apart from 40, so the sixteen texts end at a baseline of 370 and stay on
    // one page.
    double y = 40;
    for (const QFont& font : fonts) {
        for (const QString& t : texts) {
            doc.pages[0].items.push_back(textAt(t, 30, y, font));
            y += 22;
        }
    }
    const QString path = writeDirect(doc);
    expectSound(path);
    const QString text = PdfText(path);
    for (const QString& t : texts) {
        // Each text must appear on exactly as many lines as there are faces, four. A face whose
        // Unicode map lost a character would break the match.
        EXPECT_EQ(LinesWith(text, t).size(), fonts.size()) << t.toStdString() << "\n"
                                                           << text.toStdString();
    }
    // The title, with its en dash and accented letter, must come back intact through the document
    // information.
    EXPECT_TRUE(
        run(QStringLiteral("pdfinfo"), {path}).contains(QString::fromUtf8("Invoice – Müller")));

    // Every font: a Type 0 font over an embedded TrueType subset with a
    // Unicode map; one per face.
    const QStringList rows =
        run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // pdffonts prints two heading lines, which mid(2) drops, so four rows means one font per face
    // and no face written twice.
    ASSERT_EQ(rows.size(), 4) << rows.join(QLatin1Char('\n')).toStdString();
    // Six capital letters and a plus sign mark a subset name. The columns then require a CID
    // TrueType font with Identity-H encoding that is embedded, subset and carries a Unicode map.
    static const QRegularExpression row(
        QStringLiteral("^[A-Z]{6}\\+DejaVuSans\\S*\\s+CID TrueType\\s+Identity-H\\s+yes yes yes"));
    for (const QString& r : rows) {
        EXPECT_TRUE(row.match(r).hasMatch()) << r.toStdString();
    }
}

TEST_F(PdfWriter, SubsetsKeepEveryGlyphWholeWithItsWidth) {
    const auto face = TrueTypeFont::ForFont(reportFont(10));
    ASSERT_TRUE(face);
    // The face does not depend on the point size, so another size must return the very object
    // cached for the first.
    EXPECT_EQ(TrueTypeFont::ForFont(reportFont(24)), face) << "a face is read once";
    const QRawFont original = QRawFont::fromFont(reportFont(10));
    const QString chars = QString::fromUtf8("Aé Å%_\"'Ł€Жfiǻ");
    std::vector<quint32> asked;
    for (const QChar c : chars) {
        // Each character must map to a real glyph (0 is the missing glyph) and to the same index
        // that Qt's own lookup gives.
        asked.push_back(face->glyphForChar(c.unicode()));
        ASSERT_NE(asked.back(), 0u) << QString(c).toStdString();
        EXPECT_EQ(asked.back(), original.glyphIndexesForString(QString(c)).value(0));
    }
    // The result's glyphs list maps each new glyph index, its position in the list, to the old
    // index in the full font.
    const TrueTypeFont::Subset subset = face->subset(asked);
    // New glyph 0 must be the old missing glyph, because a TrueType file keeps its missing-glyph
    // outline at index 0.
    EXPECT_EQ(subset.glyphs.front(), 0u);
    // The accented letters are made of other glyphs, which come along.
    EXPECT_GT(subset.glyphs.size(),
              size_t(std::set<quint32>(asked.begin(), asked.end()).size() + 1));

    // The subset bytes load as a font of their own at 100 pixels, the size the full font is set to
    // below, so outlines compare unit for unit.
    const QRawFont small(subset.file, 100);
    ASSERT_TRUE(small.isValid());
    const auto subsetFace = TrueTypeFont::FromRawFont(small);
    ASSERT_TRUE(subsetFace) << "the subset's tables read back";
    EXPECT_EQ(subsetFace->glyphCount(), int(subset.glyphs.size()));
    QRawFont big = QRawFont::fromFont(reportFont(10));
    big.setPixelSize(100);
    for (size_t i = 0; i < subset.glyphs.size(); ++i) {
        const quint32 old = subset.glyphs[i];
        // Each new index keeps its old glyph's advance width.
        EXPECT_EQ(subsetFace->advance(quint32(i)), face->advance(old)) << "glyph " << old;
        const QRectF a = big.pathForGlyph(old).boundingRect();
        const QRectF b = small.pathForGlyph(quint32(i)).boundingRect();
        // The summed corner distances of the two bounding boxes stay under 0.01 pixel, so every
        // outline came across unchanged, including the parts a glyph borrows from other glyphs.
        EXPECT_LT((a.topLeft() - b.topLeft()).manhattanLength() +
                      (a.bottomRight() - b.bottomRight()).manhattanLength(),
                  0.01)
            << "glyph " << old;
    }
    // The file's checksums are those a font file must carry: the whole file
    // sums to 0xB1B0AFBA.
    quint32 sum = 0;
    // Adds the file as big-endian 32-bit words, wrapping modulo 2^32; the size check below makes
    // sure no tail bytes were left out of the sum.
    for (qsizetype i = 0; i + 4 <= subset.file.size(); i += 4) {
        sum += qFromBigEndian<quint32>(subset.file.constData() + i);
    }
    EXPECT_EQ(subset.file.size() % 4, 0);
    EXPECT_EQ(sum, 0xB1B0AFBAu);
}

TEST_F(PdfWriter, PicturesKeepTheirColoursAndTransparency) {
    // Left half opaque red, right half fully transparent blue, over a green box.
    QImage clear(40, 20, QImage::Format_ARGB32);
    // The left 20 columns are opaque red and the right 20 fully transparent, so this picture needs
    // a soft mask.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            clear.setPixel(x, y, x < 20 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 0));
        }
    }
    // RGB32 has no alpha channel, so this picture should be written without a mask.
    QImage opaque(10, 10, QImage::Format_RGB32);
    opaque.fill(QColor(0, 0, 200));
    ReportDocument doc;
    doc.pages.resize(1);
    ReportPrimitive box;
    box.kind = ReportPrimitive::Kind::Fill;
    box.rect = QRectF(100, 100, 200, 100);
    box.color = QColor(0, 160, 0);
    ReportPrimitive picture;
    picture.kind = ReportPrimitive::Kind::Image;
    // The picture covers the green box exactly, so its transparent half must leave the box's right
    // half visible.
    picture.rect = QRectF(100, 100, 200, 100);
    picture.image = clear;
    ReportPrimitive second = picture;
    second.rect = QRectF(100, 300, 100, 100);
    second.image = opaque;
    ReportPrimitive again = picture;  // the same picture twice is stored once
    // Drawn at its own 40 by 20 size at a third place, covering x 300 to 340 and y 500 to 520.
    again.rect = QRectF(300, 500, 40, 20);
    doc.pages[0].items = {box, picture, second, again};
    const QString path = writeDirect(doc);
    expectSound(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Counts image objects in the raw bytes: the red and transparent picture once despite its two
    // uses, the blue picture, and one mask.
    EXPECT_EQ(file.readAll().count("/Subtype /Image"), 3) << "two pictures and one mask";

    // At 72 dpi one pixel is one PDF point, so the page's coordinates are used directly below;
    // -singlefile names the output page.png.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), path, m_dir.filePath(QStringLiteral("page"))});
    const QImage page(m_dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Passes when the summed channel differences stay under 30, which leaves room for edge
    // blending and colour conversion.
    auto near = [&](int x, int y, const QColor& expected) {
        const QColor c = page.pixelColor(x, y);
        EXPECT_LT(std::abs(c.red() - expected.red()) + std::abs(c.green() - expected.green()) +
                      std::abs(c.blue() - expected.blue()),
                  30)
            << x << "," << y << ": " << c.name().toStdString();
    };
    near(150, 150, QColor(255, 0, 0));
    near(250, 150, QColor(0, 160, 0));  // the box shows through
    near(150, 350, QColor(0, 0, 200));
    // The second draw of the first picture: x 310 lies in its opaque red half, and x 330 in its
    // transparent half over the white paper.
    near(310, 510, QColor(255, 0, 0));
    near(330, 510, QColor(255, 255, 255));
    // Away from every item the paper stays white.
    near(50, 50, QColor(255, 255, 255));
}

TEST_F(PdfWriter, EveryPageHoldsItsOwnItemsOnItsPaperSize) {
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        ReportDocument doc;
        doc.orientation = orientation;
        doc.pages.resize(3);
        for (int i = 0; i < 3; ++i) {
            // Each page's text names its page and sits at its own height (60, 160, 260), so a text
            // written on the wrong page shows up as a missing or second match.
            doc.pages[size_t(i)].items.push_back(textAt(
                QStringLiteral("This is page %1").arg(i + 1), 40, 60 + 100 * i, reportFont(11)));
            ReportPrimitive rule;
            rule.kind = ReportPrimitive::Kind::Line;
            rule.line = QLineF(40, 70, 300, 70);
            rule.penWidth = 0.6;
            rule.color = QColor(0x4A, 0x55, 0x60);
            doc.pages[size_t(i)].items.push_back(rule);
        }
        const QString path = writeDirect(doc);
        expectSound(path);
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
            << info.toStdString();
        // A4 in points, with width and height swapped for landscape.
        EXPECT_TRUE(info.contains(orientation == QPageLayout::Portrait
                                      ? QStringLiteral("595.276 x 841.89 pts (A4)")
                                      : QStringLiteral("841.89 x 595.276 pts (A4)")))
            << info.toStdString();
        // pdftotext ends each page with a form feed, so the pieces come in page order, followed by
        // the rest after the last feed.
        const QStringList pages = PdfText(path).split(QLatin1Char('\f'));
        ASSERT_GE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(pages[i].contains(QStringLiteral("This is page %1").arg(i + 1)));
            EXPECT_EQ(pages[i].count(QStringLiteral("This is page")), 1);
        }
    }
    // No pages at all still make a file of one empty page.
    const QString empty = writeDirect(ReportDocument{}, QStringLiteral("empty"));
    expectSound(empty);
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {empty})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
}

TEST_F(PdfWriter, TextsEndWhereTheLayoutMeasuredThem) {
    // Right-aligned words that kern (AV, Ty, Wa), join letters (ffi, fl) or
    // neither (amounts): each ends at the right of its box as the layout
    // measured it.
    const QByteArray layout = R"J({
      "title": "Widths",
      "font": {"family": "DejaVu Sans", "size": 9},
      "columns": {"word": [0, 120]},
      "detail": {"items": [{"col": "word", "field": "Word", "align": "right"}]},
      "reportFooter": {"items": [{"col": "word", "text": "AVAILABLE-officers", "align": "right",
                                  "bold": true, "size": 14}]}
    })J";
    const QStringList words = {QStringLiteral("AVATAR"),         QStringLiteral("Tyrone"),
                               QStringLiteral("Wayfarer"),       QStringLiteral("12,345.67"),
                               QStringLiteral("-1,111.10"),      QStringLiteral("VAT:"),
                               QStringLiteral("Affluent-staff"), QStringLiteral("offload")};
    ReportData data;
    data.columns = {QStringLiteral("Word")};
    for (const QString& w : words) {
        data.rows.push_back({w});
    }
    ReportInputs in;
    in.printedAt = TestPrintedAt();
    // The layout sets each word right-aligned in the 120-point column, so each text box's right
    // edge is where the layout measured the text to end.
    const ReportDocument doc =
        LayoutReport(ParseReportDefinition(layout, QStringLiteral("test")), data, in);
    const QString path = writeDirect(doc);
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    int checked = 0;
    for (const ReportPrimitive& p : doc.pages[0].items) {
        // Only the eight detail words and the footer text are checked; titles, headings and any
        // other texts are skipped.
        if (p.kind != ReportPrimitive::Kind::Text ||
            !(words.contains(p.text) || p.text == QLatin1String("AVAILABLE-officers"))) {
            continue;
        }
        // pdftotext -bbox writes each word as an element holding its box. The pattern captures
        // xMin and xMax for this exact text, escaped first for HTML and then for the pattern; a
        // word-level match works because none of these texts has a space.
        const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" "
                                                     "xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">") +
                                      QRegularExpression::escape(p.text.toHtmlEscaped()) +
                                      QStringLiteral("</word>"));
        const QRegularExpressionMatch m = word.match(boxes);
        ASSERT_TRUE(m.hasMatch()) << p.text.toStdString() << "\n" << boxes.toStdString();
        // Within 0.2 % of the width: the layout measures on a 1200 dpi
        // device, which rounds the font's size to whole dots.
        const double slack = 0.05 + 0.002 * p.rect.width();
        EXPECT_NEAR(m.captured(1).toDouble(), p.rect.left(), slack) << p.text.toStdString();
        EXPECT_NEAR(m.captured(2).toDouble(), p.rect.right(), slack)
            << p.text.toStdString() << " from " << p.rect.left();
        ++checked;
    }
    // Eight words plus the footer, nine in all, each found exactly where expected.
    EXPECT_EQ(checked, int(words.size()) + 1);
}

TEST_F(PdfWriter, WhatTheWriterCannotDrawIsPaintedInstead) {
    // Hebrew runs right to left; a see-through box needs transparency. Such
    // documents go through Qt's painter, and still make a PDF.
    ReportPrimitive seeThrough;
    seeThrough.kind = ReportPrimitive::Kind::Fill;
    seeThrough.rect = QRectF(30, 40, 200, 30);
    // An alpha of 128 makes the fill half transparent.
    seeThrough.color = QColor(255, 0, 0, 128);
    const std::vector<ReportPrimitive> extras = {
        textAt(QString::fromUtf8("שלום"), 40, 90, reportFont(10)), seeThrough};
    for (const ReportPrimitive& extra : extras) {
        ReportDocument doc;
        doc.pages.resize(1);
        doc.pages[0].items.push_back(textAt(QStringLiteral("Owner Cohen"), 40, 60, reportFont(10)));
        doc.pages[0].items.push_back(extra);
        // The writer returns nothing for either extra; DocumentText must still produce a file
        // through the painter whose text contains the first line.
        EXPECT_TRUE(DirectReportPdf(doc).isEmpty());
        const QString text = DocumentText(doc, m_dir.path(), QStringLiteral("painted"));
        EXPECT_TRUE(text.contains(QStringLiteral("Owner Cohen"))) << text.toStdString();
    }
}

TEST_F(PdfWriter, DocumentsWrittenOnSeveralThreadsAtOnceAreWhole) {
    // The first use of a face on every thread at once, then many files.
    ReportDocument doc;
    doc.pages.resize(1);
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSizeF(10);
    serif.setBold(true);
    doc.pages[0].items.push_back(textAt(QStringLiteral("Serif heading"), 40, 60, serif));
    doc.pages[0].items.push_back(
        textAt(QStringLiteral("Body text 1,234.56"), 40, 90, reportFont(10)));
    // Four threads share the document and the font faces, but each keeps its own result slot, and
    // only the last of its twenty files is kept.
    std::vector<QByteArray> files(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < files.size(); ++t) {
        // Captures the document and the results by reference, so each thread must write only to
        // files[t].
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // The first pass on each thread is the serif face's first use, so all threads load
                // it at the same moment.
                files[t] = DirectReportPdf(doc);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // After every thread has joined, each kept file is written out and its text read back; a torn
    // or mixed file would lose one of the two lines.
    for (size_t t = 0; t < files.size(); ++t) {
        const QString path = m_dir.filePath(QStringLiteral("t%1.pdf").arg(t));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(files[t]);
        f.close();
        const QString text = PdfText(path);
        EXPECT_TRUE(text.contains(QStringLiteral("Serif heading"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Body text 1,234.56"))) << text.toStdString();
    }
}

}  // namespace
}  // namespace kelvo::test
