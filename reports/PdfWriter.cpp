// A PDF file of a laid-out report, written directly: one content stream per
// page in points from the paper's bottom-left corner, each face used as a
// Type 0 font (Identity-H, glyph indexes of an embedded TrueType subset) with
// its widths and a ToUnicode map so that the text can be searched and copied,
// and each picture once as an image with its transparency as a soft mask.
#include "reports/PdfWriter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QStringView>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "reports/FontSubset.h"
#include "reports/ReportDocument.h"

namespace kelvo {

namespace {

// Fast enough and small: the level where more effort stops paying.
constexpr int kCompression = 6;

// A long long needs at most 20 characters (19 digits and a sign), so the 24-byte buffer is large
// enough for to_chars.
void appendInt(QByteArray& out, long long value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end - buf);
}

// A number with at most three decimals, no trailing zeros.
void appendNum(QByteArray& out, double value) {
    // Rounds to thousandths and writes the sign separately, so the integer part and the fraction
    // digits come from a non-negative number. For example, -1.25 becomes 1250, written as "-", "1"
    // and ".25"; 0.05 gives "0.05" once the trailing zero of 050 is dropped. A value that rounds
    // to 0, such as -0.0004, is written "0" with no sign.
    long long scaled = std::llround(value * 1000);
    if (scaled < 0) {
        out += '-';
        scaled = -scaled;
    }
    appendInt(out, scaled / 1000);
    int fraction = int(scaled % 1000);
    if (fraction != 0) {
        char digits[4] = {char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                          char('0' + fraction % 10), 0};
        int n = 3;
        while (digits[n - 1] == '0') {
            --n;
        }
        out += '.';
        out.append(digits, n);
    }
}

// Writes the low 16 bits as four upper-case hex digits and drops any higher bits. Every caller
// passes a subset glyph number or a UTF-16 code unit.
void appendHex4(QByteArray& out, quint32 value) {
    static const char hex[] = "0123456789ABCDEF";
    const char b[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                       hex[value & 15]};
    out.append(b, 4);
}

// Each component lies in 0..1 and is written to at most three decimals, the operands rg and RG
// take.
void appendColour(QByteArray& out, const QColor& colour) {
    appendNum(out, colour.redF());
    out += ' ';
    appendNum(out, colour.greenF());
    out += ' ';
    appendNum(out, colour.blueF());
}

// A text string of the Info dictionary: plain ASCII as a literal, anything
// else as UTF-16 with a byte order mark.
QByteArray textString(const QString& text) {
    // One character outside printable ASCII switches the whole string to hex, so "Café" becomes
    // <FEFF00430061006600E9>. Characters beyond the BMP come out as their two surrogates, since
    // QString iterates UTF-16 units.
    bool ascii = true;
    for (const QChar c : text) {
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    }
    QByteArray out;
    if (ascii) {
        out += '(';
        for (const QChar c : text) {
            if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\\')) {
                out += '\\';
            }
            out += char(c.unicode());
        }
        out += ')';
        return out;
    }
    out = "<FEFF";
    for (const QChar c : text) {
        appendHex4(out, c.unicode());
    }
    out += '>';
    return out;
}

// Letters this writer draws one glyph after another, exactly as the layout
// measured them; other scripts join, reorder or stack their letters.
bool plainScript(char32_t c) {
    // Control characters (below 0x20, and 0x7F to 0x9F) are refused before the script is looked
    // at.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
        return false;
    }
    switch (QChar::script(c)) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            return true;
        default:
            return false;
    }
}

// Qt joins ff, fi, fl, ffi and ffl into one glyph where the font has one, and
// the layout measured them so: the same glyph, standing for the letters.
void ligature(const TrueTypeFont& face, QStringView text, quint32& glyph, qsizetype& length) {
    // Longer sequences come first so that "ffi" wins over "ff". In "office", the text at the first
    // f starts with ffi, so if the face has a glyph for U+FB03, that glyph stands for three
    // letters. A ligature the face lacks (glyphForChar gives 0) is passed over, leaving glyph and
    // length as the caller set them.
    static const struct {
        const char16_t* letters;
        char32_t ligature;
    } kLigatures[] = {
        {u"ffi", 0xFB03}, {u"ffl", 0xFB04}, {u"ff", 0xFB00}, {u"fi", 0xFB01}, {u"fl", 0xFB02}};
    for (const auto& l : kLigatures) {
        const QStringView letters(l.letters);
        if (text.startsWith(letters)) {
            if (const quint32 g = face.glyphForChar(l.ligature)) {
                glyph = g;
                length = letters.size();
                return;
            }
        }
    }
}

// The objects of a file, written in any order and found through the
// cross-reference table.
class PdfFile {
  public:
    PdfFile() {
        m_out.reserve(64 * 1024);
        m_out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        // Object 0 is the head of the free list, so the numbers reserve() hands out start at 1.
        m_offsets.push_back(0);
    }
    int reserve() {
        // A number can be reserved before its body is written, so objects can refer to objects
        // written later; begin() fills in the offset.
        m_offsets.push_back(0);
        return int(m_offsets.size()) - 1;
    }
    void object(int number, const QByteArray& body) {
        begin(number);
        m_out += body;
        m_out += "\nendobj\n";
    }
    // A compressed stream; `dict` holds the entries other than its length and filter.
    void stream(int number, const QByteArray& dict, const QByteArray& data) {
        // The dictionary text goes directly after "<<", so every non-empty dict passed here starts
        // with a space.
        compressedStream(number, dict, Compressed(data));
    }
    // A stream whose data is already compressed (by Compressed()).
    void compressedStream(int number, const QByteArray& dict, const QByteArray& z) {
        begin(number);
        m_out += "<<";
        m_out += dict;
        m_out += " /Filter /FlateDecode /Length ";
        appendInt(m_out, z.size());
        m_out += ">>\nstream\n";
        m_out += z;
        m_out += "\nendstream\nendobj\n";
    }
    static QByteArray Compressed(const QByteArray& data) {
        // qCompress puts the uncompressed length in four bytes before the zlib data. FlateDecode
        // reads the zlib data alone, so those four bytes are cut off.
        QByteArray z = qCompress(data, kCompression);  // 4 bytes of length, then zlib
        return z.size() > 4 ? z.sliced(4) : QByteArray();
    }
    QByteArray finish(int root, int info) {
        const qsizetype xref = m_out.size();
        m_out += "xref\n0 ";
        appendInt(m_out, qsizetype(m_offsets.size()));
        m_out += "\n0000000000 65535 f \n";
        // Each cross-reference entry is exactly 20 bytes: "%010lld 00000 n " and a newline, as the
        // table's fixed layout requires. The buffer has one more byte for snprintf's terminator.
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            char line[21];
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", (long long)m_offsets[i]);
            m_out.append(line, 20);
        }
        // The ID is the MD5 of everything written before the trailer, given as both of its parts.
        // m_out is moved out below, so the PdfFile is spent after finish().
        const QByteArray id =
            QCryptographicHash::hash(m_out, QCryptographicHash::Md5).toHex().toUpper();
        m_out += "trailer\n<< /Size ";
        appendInt(m_out, qsizetype(m_offsets.size()));
        m_out += " /Root ";
        appendInt(m_out, root);
        m_out += " 0 R /Info ";
        appendInt(m_out, info);
        m_out += " 0 R /ID [<" + id + "> <" + id + ">] >>\nstartxref\n";
        appendInt(m_out, xref);
        m_out += "\n%%EOF\n";
        return std::move(m_out);
    }

  private:
    void begin(int number) {
        // Records the byte offset where the object starts, which is the value the cross-reference
        // table lists for it.
        m_offsets[size_t(number)] = m_out.size();
        appendInt(m_out, number);
        m_out += " 0 obj\n";
    }
    QByteArray m_out;
    std::vector<qsizetype> m_offsets;  // by object number; 0 is the free head
};

// A font file of a face's subset, compressed, with the Unicode map of the
// document that made it.
struct FontFile {
    std::vector<quint32> glyphs;  // as TrueTypeFont::Subset
    qsizetype size = 0;           // uncompressed
    QByteArray compressed;
    QByteArray toUnicode;
    QByteArray toUnicodeCompressed;
};

// The invoices of one run draw the same sets of glyphs again and again (the
// message in italics is the same on every invoice): each set's font file is
// made and compressed once, and kept while the run lasts.
std::shared_ptr<const FontFile> fontFile(
    const std::shared_ptr<const TrueTypeFont>& face, const std::vector<quint32>& glyphs,
    const std::function<QByteArray(const std::vector<quint32>&)>& toUnicode) {
    // The cache is process-wide and guarded by a mutex because documents may be written on several
    // threads at once. The subset is built and compressed outside the lock, so two threads asking
    // for the same set may both build it; emplace keeps the first, and each thread returns its own
    // file. The key holds the face's shared pointer, which keeps the face alive while its files
    // are cached.
    static std::mutex mutex;
    using Key = std::pair<std::shared_ptr<const TrueTypeFont>, std::vector<quint32>>;
    static std::map<Key, std::shared_ptr<const FontFile>> files;
    constexpr size_t kKeptFiles = 256;  // about 4 MB
    Key key(face, glyphs);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = files.find(key);
        if (found != files.end()) {
            return found->second;
        }
    }
    TrueTypeFont::Subset subset = face->subset(glyphs);
    auto file = std::make_shared<FontFile>();
    file->glyphs = std::move(subset.glyphs);
    file->size = subset.file.size();
    file->compressed = PdfFile::Compressed(subset.file);
    // The map comes from the text of the document that first asked for this set. writeFont
    // compares it with its own map before reusing it.
    file->toUnicode = toUnicode(file->glyphs);
    file->toUnicodeCompressed = PdfFile::Compressed(file->toUnicode);
    const std::lock_guard<std::mutex> lock(mutex);
    // Once 256 files are held, the whole map is emptied rather than one entry dropped.
    if (files.size() >= kKeptFiles) {
        files.clear();
    }
    files.emplace(std::move(key), file);
    return file;
}

// One face used by the document and what of it the pages draw.
struct UsedFace {
    std::shared_ptr<const TrueTypeFont> face;
    // Sized to the face's glyph count and set for each glyph that some text of the document draws.
    std::vector<bool> used;          // by glyph of the face
    QHash<quint32, QString> text;    // glyph -> the characters it stands for
    // Filled in write(): a face glyph's index in the subset's glyph list, which is the number the
    // page content writes.
    std::vector<quint16> fileGlyph;  // glyph of the face -> glyph of the subset
    std::shared_ptr<const FontFile> subset;
};

// A text item's glyphs (of its face), in the order the pages hold them.
struct TextRun {
    int face = 0;
    std::vector<quint32> glyphs;
};

struct UsedImage {
    // Copies of a QImage that share its data have the same cacheKey, so a picture drawn on many
    // pages is stored once.
    qint64 key = 0;
    const QImage* image = nullptr;
};

class DocumentWriter {
  public:
    explicit DocumentWriter(const ReportDocument& document) : m_doc(document) {}

    QByteArray write() {
        // An empty result means collect() found something this writer does not draw.
        if (!collect()) {
            return {};
        }
        // Objects 1 to 4 are reserved first, so every page can name the page tree and the shared
        // resources before either is written.
        const int catalog = m_file.reserve();
        const int pages = m_file.reserve();
        const int info = m_file.reserve();
        const int resources = m_file.reserve();
        const QSizeF size = m_doc.pageSizePoints();
        m_height = size.height();
        // The face's used glyphs go to fontFile in ascending order. fileGlyph then maps each face
        // glyph to its index in the subset's list, which is also its CID: the font uses an
        // identity CID-to-glyph map, and its widths start at CID 0 in that order.
        for (UsedFace& f : m_faces) {
            std::vector<quint32> glyphs;
            for (size_t g = 0; g < f.used.size(); ++g) {
                if (f.used[g]) {
                    glyphs.push_back(quint32(g));
                }
            }
            f.subset = fontFile(f.face, glyphs, [&f](const std::vector<quint32>& file) {
                return toUnicodeMap(f.text, file);
            });
            f.fileGlyph.assign(f.used.size(), 0);
            for (size_t i = 0; i < f.subset->glyphs.size(); ++i) {
                f.fileGlyph[f.subset->glyphs[i]] = quint16(i);
            }
        }
        std::vector<int> imageObjects;
        // The images get their numbers before the pages but are written only with the resources.
        for (size_t i = 0; i < m_images.size(); ++i) {
            imageObjects.push_back(m_file.reserve());
        }

        QByteArray kids;
        // A document without pages still gets one page, with an empty content stream.
        const int pageCount = std::max(1, m_doc.pageCount());
        // collect() gathered the runs page by page and item by item. pageContent takes them from
        // this index in the same order, so the index carries over from page to page.
        size_t run = 0;
        for (int p = 0; p < pageCount; ++p) {
            const int page = m_file.reserve();
            const int content = m_file.reserve();
            m_file.stream(content, {}, p < m_doc.pageCount() ? pageContent(p, run) : QByteArray());
            QByteArray dict = "<< /Type /Page /Parent ";
            appendInt(dict, pages);
            dict += " 0 R /MediaBox [0 0 ";
            appendNum(dict, size.width());
            dict += ' ';
            appendNum(dict, size.height());
            dict += "] /Resources ";
            appendInt(dict, resources);
            dict += " 0 R /Contents ";
            appendInt(dict, content);
            dict += " 0 R >>";
            m_file.object(page, dict);
            appendInt(kids, page);
            kids += " 0 R ";
        }

        // One resource dictionary serves every page. Faces are /F1, /F2... and pictures /Im1,
        // /Im2..., each by its index plus one, which is how pageContent names them.
        QByteArray res = "<< /ProcSet [/PDF /Text /ImageC]";
        if (!m_faces.empty()) {
            res += " /Font <<";
            for (size_t i = 0; i < m_faces.size(); ++i) {
                res += " /F";
                appendInt(res, qsizetype(i) + 1);
                res += ' ';
                appendInt(res, writeFont(m_faces[i]));
                res += " 0 R";
            }
            res += " >>";
        }
        if (!m_images.empty()) {
            res += " /XObject <<";
            for (size_t i = 0; i < m_images.size(); ++i) {
                writeImage(imageObjects[i], *m_images[i].image);
                res += " /Im";
                appendInt(res, qsizetype(i) + 1);
                res += ' ';
                appendInt(res, imageObjects[i]);
                res += " 0 R";
            }
            res += " >>";
        }
        res += " >>";
        m_file.object(resources, res);

        QByteArray tree = "<< /Type /Pages /Kids [" + kids + "] /Count ";
        appendInt(tree, pageCount);
        tree += " >>";
        m_file.object(pages, tree);
        QByteArray root = "<< /Type /Catalog /Pages ";
        appendInt(root, pages);
        root += " 0 R >>";
        m_file.object(catalog, root);
        // The time is taken in UTC, which is why a Z follows it in the date.
        const QByteArray created =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
        m_file.object(info, "<< /Title " + textString(m_doc.title) + " /Creator " +
                                textString(QStringLiteral("Kelvo 2011 - Stable Management")) +
                                " /CreationDate (D:" + created + "Z) >>");
        return m_file.finish(catalog, info);
    }

  private:
    // Finds every face, glyph and picture the pages use; false when a text
    // cannot be written by this writer.
    bool collect() {
        // Distinct QFonts that resolve to the same face share one UsedFace. The list means ForFont
        // is called once per distinct QFont rather than once per text item.
        std::vector<std::pair<QFont, int>> fonts;  // each font of the document -> its face
        for (const ReportPage& page : m_doc.pages) {
            for (const ReportPrimitive& p : page.items) {
                if (p.kind == ReportPrimitive::Kind::Image) {
                    // The stored pointer points into the document, which must stay unchanged while
                    // write() runs.
                    if (!p.image.isNull() && imageIndex(p.image) < 0) {
                        m_images.push_back({p.image.cacheKey(), &p.image});
                    }
                    continue;
                }
                // This writer paints opaque colours; see-through ones are left
                // to Qt (no layout uses them).
                if (p.color.isValid() && p.color.alpha() != 255 &&
                    !(p.kind != ReportPrimitive::Kind::Text && p.color.alpha() == 0)) {
                    return false;
                }
                if (p.kind != ReportPrimitive::Kind::Text || p.text.isEmpty()) {
                    continue;
                }
                auto f = std::find_if(fonts.begin(), fonts.end(),
                                      [&](const auto& e) { return e.first == p.font; });
                if (f == fonts.end()) {
                    const auto face = TrueTypeFont::ForFont(p.font);
                    if (!face) {
                        return false;
                    }
                    auto used = std::find_if(m_faces.begin(), m_faces.end(),
                                             [&](const UsedFace& u) { return u.face == face; });
                    if (used == m_faces.end()) {
                        m_faces.push_back(
                            {face, std::vector<bool>(size_t(face->glyphCount())), {}, {}, {}});
                        used = m_faces.end() - 1;
                    }
                    fonts.emplace_back(p.font, int(used - m_faces.begin()));
                    f = fonts.end() - 1;
                }
                UsedFace& used = m_faces[size_t(f->second)];
                TextRun run;
                run.face = f->second;
                run.glyphs.reserve(size_t(p.text.size()));
                const QStringView text(p.text);
                // A surrogate pair is read as one code point, so a character beyond the BMP
                // becomes one glyph.
                for (qsizetype i = 0; i < text.size();) {
                    char32_t c = text[i].unicode();
                    qsizetype n = 1;
                    if (text[i].isHighSurrogate() && i + 1 < text.size() &&
                        text[i + 1].isLowSurrogate()) {
                        c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                        n = 2;
                    }
                    quint32 g = used.face->glyphForChar(c);
                    // Glyph 0 means the face has no glyph for the character. That, or a script
                    // plainScript rejects, refuses the document.
                    if (g == 0 || !plainScript(c)) {
                        return false;
                    }
                    // Only an f can start one of the ligatures. When one is found, i advances by
                    // its whole length.
                    if (c == U'f') {
                        ligature(*used.face, text.mid(i), g, n);
                    }
                    // The first characters seen for a glyph are the ones its ToUnicode entry
                    // gives; any other text met later for the same glyph is not recorded.
                    if (!used.used[g]) {
                        used.used[g] = true;
                        used.text.insert(g, text.mid(i, n).toString());
                    }
                    run.glyphs.push_back(g);
                    i += n;
                }
                m_runs.push_back(std::move(run));
            }
        }
        return true;
    }

    int imageIndex(const QImage& image) const {
        for (size_t i = 0; i < m_images.size(); ++i) {
            if (m_images[i].key == image.cacheKey()) {
                return int(i);
            }
        }
        return -1;
    }

    // Layout coordinates run down from the top and PDF coordinates run up from the bottom, so y is
    // flipped. On a page 842 points high, y = 100 becomes 742.
    void point(QByteArray& c, double x, double y) const {
        appendNum(c, x);
        c += ' ';
        appendNum(c, m_height - y);
    }

    // Fill, stroke, line width, font and size are tracked so that an operator is written only when
    // its value changes. They start from the PDF's initial state (black, width 1), with no font
    // set. Consecutive text items share one BT...ET block until another kind of item closes it.
    QByteArray pageContent(int page, size_t& run) {
        QByteArray c;
        c.reserve(16 * 1024);
        c += "0 J\n";  // flat line ends
        bool inText = false;
        int font = -1;
        double fontSize = -1;
        QColor fill(Qt::black);  // the PDF's starting colours
        QColor stroke(Qt::black);
        double lineWidth = 1;
        auto endText = [&] {
            if (inText) {
                c += "ET\n";
                inText = false;
            }
        };
        auto setFill = [&](const QColor& colour) {
            // Compares RGB only, since collect() has already refused partial alpha.
            if (colour.rgb() != fill.rgb()) {
                appendColour(c, colour);
                c += " rg\n";
                fill = colour;
            }
        };
        for (const ReportPrimitive& p : m_doc.pages[size_t(page)].items) {
            switch (p.kind) {
                case ReportPrimitive::Kind::Fill:
                    // Transparent or empty fills are skipped; collect() lets the transparent ones
                    // through for this reason.
                    if (p.color.alpha() == 0 || p.rect.isEmpty()) {
                        break;
                    }
                    endText();
                    setFill(p.color);
                    // re takes the lower-left corner, which after the flip is the layout's bottom
                    // edge, and a height that goes upward.
                    point(c, p.rect.left(), p.rect.bottom());
                    c += ' ';
                    appendNum(c, p.rect.width());
                    c += ' ';
                    appendNum(c, p.rect.height());
                    c += " re f\n";
                    break;
                case ReportPrimitive::Kind::Line:
                    if (p.color.alpha() == 0 || p.penWidth <= 0) {
                        break;
                    }
                    endText();
                    if (p.color.rgb() != stroke.rgb()) {
                        appendColour(c, p.color);
                        c += " RG\n";
                        stroke = p.color;
                    }
                    if (p.penWidth != lineWidth) {
                        appendNum(c, p.penWidth);
                        c += " w\n";
                        lineWidth = p.penWidth;
                    }
                    point(c, p.line.x1(), p.line.y1());
                    c += " m ";
                    point(c, p.line.x2(), p.line.y2());
                    c += " l S\n";
                    break;
                case ReportPrimitive::Kind::Image: {
                    const int image = p.image.isNull() ? -1 : imageIndex(p.image);
                    if (image < 0 || p.rect.isEmpty()) {
                        break;
                    }
                    endText();
                    // cm scales the image's unit square to the rectangle and moves it to the
                    // rectangle's lower-left corner. q and Q keep this matrix from affecting later
                    // items.
                    c += "q ";
                    appendNum(c, p.rect.width());
                    c += " 0 0 ";
                    appendNum(c, p.rect.height());
                    c += ' ';
                    point(c, p.rect.left(), p.rect.bottom());
                    c += " cm /Im";
                    appendInt(c, image + 1);
                    c += " Do Q\n";
                    break;
                }
                case ReportPrimitive::Kind::Text: {
                    if (p.text.isEmpty()) {
                        break;
                    }
                    // Empty texts got no run in collect() and are skipped above as well, so runs
                    // and text items stay in step.
                    const TextRun& r = m_runs[run++];
                    const UsedFace& face = m_faces[size_t(r.face)];
                    if (!inText) {
                        c += "BT\n";
                        inText = true;
                    }
                    const double size = p.font.pointSizeF();
                    // The font belongs to the graphics state and survives ET, so Tf is written
                    // again only when the face or the size changes.
                    if (r.face != font || size != fontSize) {
                        c += "/F";
                        appendInt(c, r.face + 1);
                        c += ' ';
                        appendNum(c, size);
                        c += " Tf\n";
                        font = r.face;
                        fontSize = size;
                    }
                    setFill(p.color);
                    // Tm sets the text position absolutely, at the item's left edge and baseline,
                    // so nothing carries over from earlier items.
                    c += "1 0 0 1 ";
                    point(c, p.rect.left(), p.baseline);
                    c += " Tm [<";
                    // A TJ number is in thousandths of the font size and moves the next glyph
                    // left, so the kerning is negated and rescaled. With 2048 units per em, a kern
                    // of -100 units is written as 48.828.
                    const double perUnit = 1000.0 / face.face->unitsPerEm();
                    for (size_t i = 0; i < r.glyphs.size(); ++i) {
                        if (i > 0) {
                            const int kern = face.face->kerning(r.glyphs[i - 1], r.glyphs[i]);
                            if (kern != 0) {
                                c += "> ";
                                appendNum(c, -kern * perUnit);
                                c += " <";
                            }
                        }
                        // The glyph's number in the subset, not in the face, is written, as the
                        // identity encoding and CID-to-glyph map require.
                        appendHex4(c, face.fileGlyph[r.glyphs[i]]);
                    }
                    c += ">] TJ\n";
                    break;
                }
            }
        }
        // Closes a text block still open at the end of the page.
        endText();
        return c;
    }

    // The Type 0 font of a face and the objects it refers to; returns its number.
    int writeFont(const UsedFace& f) {
        const TrueTypeFont& face = *f.face;
        // Five objects are reserved: the Type 0 font, its CID font, the descriptor, the font file
        // and the ToUnicode map.
        const int type0 = m_file.reserve();
        const int cidFont = m_file.reserve();
        const int descriptor = m_file.reserve();
        const int file = m_file.reserve();
        const int toUnicode = m_file.reserve();
        const double perUnit = 1000.0 / face.unitsPerEm();

        // A subset is named by six capitals that follow from its glyphs.
        QByteArray glyphBytes;
        for (const quint32 g : f.subset->glyphs) {
            appendInt(glyphBytes, g);
            glyphBytes += ' ';
        }
        // The same glyphs of the same face give the same tag in every file, since the tag depends
        // only on the glyph list and the PostScript name.
        QByteArray tag =
            QCryptographicHash::hash(glyphBytes + face.postScriptName(), QCryptographicHash::Md5);
        for (int i = 0; i < 6; ++i) {
            // Each of the first six digest bytes is taken modulo 26 onto the letters A to Z.
            tag[i] = char('A' + quint8(tag[i]) % 26);
        }
        const QByteArray name = "/" + tag.left(6) + "+" + face.postScriptName();

        // Length1 gives the font file's size before compression, as a FontFile2 stream carries it.
        QByteArray dict = " /Length1 ";
        appendInt(dict, f.subset->size);
        m_file.compressedStream(file, dict, f.subset->compressed);

        const QRectF box = face.boundingBox();
        // The descriptor's flag bits used here are 1 for fixed pitch, 4 for symbolic and 64 for
        // italic.
        int flags = 4;  // symbolic: glyphs are chosen by index
        if (face.fixedPitch()) {
            flags |= 1;
        }
        if (face.italic()) {
            flags |= 64;
        }
        QByteArray d = "<< /Type /FontDescriptor /FontName " + name + " /Flags ";
        appendInt(d, flags);
        d += " /FontBBox [";
        appendNum(d, box.left() * perUnit);
        d += ' ';
        appendNum(d, box.top() * perUnit);
        d += ' ';
        appendNum(d, box.right() * perUnit);
        d += ' ';
        appendNum(d, box.bottom() * perUnit);
        d += "] /ItalicAngle ";
        appendNum(d, face.italicAngle());
        d += " /Ascent ";
        appendNum(d, face.ascent() * perUnit);
        d += " /Descent ";
        appendNum(d, face.descent() * perUnit);
        d += " /CapHeight ";
        appendNum(d, face.capHeight() * perUnit);
        d += " /StemV 80 /FontFile2 ";
        appendInt(d, file);
        d += " 0 R >>";
        m_file.object(descriptor, d);

        QByteArray cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                         ">> /FontDescriptor ";
        appendInt(cid, descriptor);
        // W lists the widths from CID 0 in subset order, scaled to 1000 units per em, so they line
        // up with the numbers fileGlyph gives.
        cid += " 0 R /CIDToGIDMap /Identity /W [0 [";
        for (const quint32 g : f.subset->glyphs) {
            appendNum(cid, face.advance(g) * perUnit);
            cid += ' ';
        }
        cid += "]] >>";
        m_file.object(cidFont, cid);

        // The same glyphs nearly always stand for the same characters.
        const QByteArray map = toUnicodeMap(f.text, f.subset->glyphs);
        // The cached compressed map is reused only when this document's text gives the same map;
        // otherwise this map is compressed anew.
        if (map == f.subset->toUnicode) {
            m_file.compressedStream(toUnicode, {}, f.subset->toUnicodeCompressed);
        } else {
            m_file.stream(toUnicode, {}, map);
        }

        QByteArray t = "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                       " /Encoding /Identity-H /DescendantFonts [";
        appendInt(t, cidFont);
        t += " 0 R] /ToUnicode ";
        appendInt(t, toUnicode);
        t += " 0 R >>";
        m_file.object(type0, t);
        return type0;
    }

    static QByteArray toUnicodeMap(const QHash<quint32, QString>& text,
                                   const std::vector<quint32>& glyphs) {
        QByteArray m =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // Entries are keyed by subset index. A glyph without recorded text gets no entry.
        std::vector<std::pair<quint16, QString>> entries;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const auto found = text.constFind(glyphs[i]);
            if (found != text.constEnd()) {
                entries.emplace_back(quint16(i), found.value());
            }
        }
        // Entries go out in bfchar blocks of at most 100, so 250 entries make blocks of 100, 100
        // and 50. A ligature glyph maps to several code units: "ffi" is written <006600660069>.
        for (size_t start = 0; start < entries.size(); start += 100) {
            const size_t end = std::min(entries.size(), start + 100);
            appendInt(m, qsizetype(end - start));
            m += " beginbfchar\n";
            for (size_t i = start; i < end; ++i) {
                m += '<';
                appendHex4(m, entries[i].first);
                m += "> <";
                for (const QChar ch : entries[i].second) {
                    appendHex4(m, ch.unicode());
                }
                m += ">\n";
            }
            m += "endbfchar\n";
        }
        m += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return m;
    }

    void writeImage(int number, const QImage& source) {
        const bool alpha = source.hasAlphaChannel();
        // RGBA8888 lays each pixel out as R, G, B, A bytes in memory, so colour and alpha can be
        // split: the RGB bytes go to the image and the alpha bytes to a gray soft mask.
        const QImage image =
            source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        const int w = image.width();
        const int h = image.height();
        QByteArray rgb;
        QByteArray mask;
        rgb.reserve(qsizetype(w) * h * 3);
        bool translucent = false;
        for (int y = 0; y < h; ++y) {
            const uchar* line = image.constScanLine(y);
            if (!alpha) {
                // Only w × 3 bytes of each scan line are copied, which leaves out the padding a
                // QImage line may end with.
                rgb.append(reinterpret_cast<const char*>(line), qsizetype(w) * 3);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                rgb.append(reinterpret_cast<const char*>(line + x * 4), 3);
                mask += char(line[x * 4 + 3]);
                translucent = translucent || line[x * 4 + 3] != 255;
            }
        }
        QByteArray size = " /Width ";
        appendInt(size, w);
        size += " /Height ";
        appendInt(size, h);
        size += " /BitsPerComponent 8 /Interpolate true";
        QByteArray dict = " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB";
        // The mask is written only when some pixel is not fully opaque, so an alpha channel that
        // is opaque throughout adds no SMask.
        if (translucent) {
            const int smask = m_file.reserve();
            m_file.stream(
                smask, " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray", mask);
            dict += " /SMask ";
            appendInt(dict, smask);
            dict += " 0 R";
        }
        m_file.stream(number, dict, rgb);
    }

    const ReportDocument& m_doc;
    PdfFile m_file;
    double m_height = 0;
    std::vector<UsedFace> m_faces;
    // The text runs in the order collect() met the text items, which is the order pageContent uses
    // them in.
    std::vector<TextRun> m_runs;
    std::vector<UsedImage> m_images;
};

}  // namespace

// Returns an empty result when the document holds something this writer does not draw: a partly
// transparent colour, a font without a face, or a character without a glyph or outside the plain
// scripts.
QByteArray DirectReportPdf(const ReportDocument& document) {
    return DocumentWriter(document).write();
}

}  // namespace kelvo
