/*
 * Reads a TrueType face's tables through QRawFont and builds a smaller font file holding only
 * chosen glyphs. ForFont keeps one parsed face for each family, weight, style and stretch behind a
 * mutex. It stores a null face when the font cannot be read or its bold or italic would be faked.
 * read copies the outline, metric and hinting tables and decodes loca, the Unicode cmap and the
 * kern pairs once; glyphForChar, advance, kerning and glyphData then answer from that state.
 * subset gathers the asked glyphs and their composite parts, renumbers them and writes a complete
 * sfnt file.
 */
#include "reports/FontSubset.h"

#include <QRawFont>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <mutex>

namespace kelvo {

namespace {

// Big-endian reads that give 0 past the end of the table and remember that
// they did, so that a damaged font is refused rather than read out of bounds.
class TableReader {
  public:
    // Holds a reference, so the table must outlive the reader; the bad flag stays set once any
    // read overruns.
    explicit TableReader(const QByteArray& data) : m_data(data) {}
    quint16 u16(qsizetype at) {
        if (at < 0 || at + 2 > m_data.size()) {
            m_bad = true;
            return 0;
        }
        return qFromBigEndian<quint16>(m_data.constData() + at);
    }
    // Reinterprets the same two bytes as signed, so an overrun also gives 0 here.
    qint16 i16(qsizetype at) { return qint16(u16(at)); }
    quint32 u32(qsizetype at) {
        if (at < 0 || at + 4 > m_data.size()) {
            m_bad = true;
            return 0;
        }
        return qFromBigEndian<quint32>(m_data.constData() + at);
    }
    bool bad() const { return m_bad; }

  private:
    const QByteArray& m_data;
    bool m_bad = false;
};

// Writes in place; the caller keeps at + 2 within the data.
void putU16(QByteArray& data, qsizetype at, quint16 value) {
    qToBigEndian<quint16>(value, data.data() + at);
}

void appendU16(QByteArray& data, quint16 value) {
    char b[2];
    qToBigEndian<quint16>(value, b);
    data.append(b, 2);
}

void appendU32(QByteArray& data, quint32 value) {
    char b[4];
    qToBigEndian<quint32>(value, b);
    data.append(b, 4);
}

// Adds the table as big-endian 32-bit words with wraparound; a one- to three-byte tail is padded
// with zeros on the right, so a 5-byte table adds its fifth byte as the top byte of a last word.
quint32 tableChecksum(const QByteArray& table) {
    quint32 sum = 0;
    const qsizetype whole = table.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4) {
        sum += qFromBigEndian<quint32>(table.constData() + i);
    }
    if (whole < table.size()) {
        char last[4] = {0, 0, 0, 0};
        std::copy(table.constData() + whole, table.constData() + table.size(), last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// Composite glyph component flags.
constexpr quint16 kArgsAreWords = 0x0001;
constexpr quint16 kHaveScale = 0x0008;
constexpr quint16 kMoreComponents = 0x0020;
constexpr quint16 kHaveXYScale = 0x0040;
constexpr quint16 kHaveTwoByTwo = 0x0080;

// The offsets (into the glyph's data) of the component glyph indexes of a
// composite glyph; none for a simple glyph.
std::vector<qsizetype> componentOffsets(const QByteArray& glyph) {
    std::vector<qsizetype> out;
    TableReader r(glyph);
    // A glyph header is 10 bytes and a negative contour count marks a composite; a shorter or
    // simple glyph gives no offsets.
    if (glyph.size() < 10 || r.i16(0) >= 0) {
        return out;
    }
    qsizetype at = 10;
    for (;;) {
        const quint16 flags = r.u16(at);
        // Flags and index must both fit; a cut-off glyph ends the walk with the offsets found so
        // far.
        if (r.bad() || at + 4 > glyph.size()) {
            break;
        }
        // Each record holds flags, then the glyph index (hence at + 2), then two arguments of one
        // byte each (two with the words flag), then a transform of one, two or four 2-byte values.
        out.push_back(at + 2);
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHaveScale) {
            at += 2;
        } else if (flags & kHaveXYScale) {
            at += 4;
        } else if (flags & kHaveTwoByTwo) {
            at += 8;
        }
        if (!(flags & kMoreComponents)) {
            break;
        }
    }
    return out;
}

// The face's PostScript name from its name table (id 6), else made from the
// family and style.
QByteArray postScriptName(const QByteArray& name, const QRawFont& raw) {
    TableReader r(name);
    // Record count at 2, string storage offset at 4, then 12-byte records from 6 holding platform,
    // encoding, language, name id, length and offset.
    const int count = r.u16(2);
    const int strings = r.u16(4);
    for (int i = 0; i < count && !r.bad(); ++i) {
        const qsizetype rec = 6 + qsizetype(i) * 12;
        const int platform = r.u16(rec);
        const int nameId = r.u16(rec + 6);
        const int length = r.u16(rec + 8);
        const int offset = r.u16(rec + 10);
        if (nameId != 6 || r.bad() || strings + offset + length > name.size()) {
            continue;
        }
        QByteArray out;
        const char* text = name.constData() + strings + offset;
        // Keeps the low byte of each UTF-16 unit, so A stored as 00 41 gives A.
        if (platform == 3 || platform == 0) {  // UTF-16BE
            for (int k = 1; k < length; k += 2) {
                out += text[k];
            }
        } else {
            out = QByteArray(text, length);
        }
        if (!out.isEmpty()) {
            return out;
        }
    }
    // Used when no id-6 record gives bytes: family "Family Name" with style "Bold" gives
    // FamilyName-Bold.
    QString made = raw.familyName() + QLatin1Char('-') + raw.styleName();
    return made.remove(QLatin1Char(' ')).toLatin1();
}

// Only these characters may appear in a PostScript font name.
QByteArray cleanName(const QByteArray& name) {
    QByteArray out;
    for (const char c : name) {
        // Keeps printable ASCII except space and the listed delimiters; an empty result becomes
        // Font.
        if (c > 0x20 && c < 0x7f && !QByteArray("[](){}<>/%#").contains(c)) {
            out += c;
        }
    }
    return out.isEmpty() ? QByteArray("Font") : out;
}

}  // namespace

std::shared_ptr<const TrueTypeFont> TrueTypeFont::ForFont(const QFont& font) {
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<const TrueTypeFont>> faces;
    // Point size is left out of the key because the tables read do not depend on size, so one face
    // serves every size.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(font.family())
                            .arg(font.weight())
                            .arg(int(font.style()))
                            .arg(font.stretch());
    // The lock covers lookup, reading and insertion, so no face is parsed twice; a null face is
    // cached too and not retried.
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = faces.find(key);
    if (found != faces.end()) {
        return found->second;
    }
    QFont unscaled = font;
    unscaled.setPointSizeF(12);
    const QRawFont raw = QRawFont::fromFont(unscaled);
    std::shared_ptr<const TrueTypeFont> face;
    // A bold or an italic that the family does not hold is faked from the
    // regular face when painted: the regular outlines would look wrong.
    if (raw.isValid() && (raw.weight() >= QFont::DemiBold) == (font.weight() >= QFont::DemiBold) &&
        (raw.style() != QFont::StyleNormal) == (font.style() != QFont::StyleNormal)) {
        // Reached only when the face's boldness (DemiBold or heavier) and slant match the request;
        // otherwise face stays null.
        face = FromRawFont(raw);
    }
    faces.emplace(key, face);
    return face;
}

std::shared_ptr<const TrueTypeFont> TrueTypeFont::FromRawFont(const QRawFont& raw) {
    std::shared_ptr<TrueTypeFont> face(new TrueTypeFont);
    // Any table that read rejects gives nullptr, so callers never see a half-filled face.
    if (!raw.isValid() || !face->read(raw)) {
        return nullptr;
    }
    return face;
}

bool TrueTypeFont::read(const QRawFont& raw) {
    m_glyf = raw.fontTable("glyf");
    m_head = raw.fontTable("head");
    m_hhea = raw.fontTable("hhea");
    m_maxp = raw.fontTable("maxp");
    m_hmtx = raw.fontTable("hmtx");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray cmap = raw.fontTable("cmap");
    // head, hhea and maxp must reach the last field read from them; cmap may be missing.
    if (m_glyf.isEmpty() || m_head.size() < 54 || m_hhea.size() < 36 || m_maxp.size() < 6 ||
        m_hmtx.isEmpty() || loca.isEmpty()) {
        return false;
    }
    // Hinting tables, optional and copied unchanged; subset writes each only when present.
    m_cvt = raw.fontTable("cvt ");
    m_fpgm = raw.fontTable("fpgm");
    m_prep = raw.fontTable("prep");

    TableReader head(m_head);
    m_unitsPerEm = head.u16(18);
    m_bbox = QRectF(QPointF(head.i16(36), head.i16(38)), QPointF(head.i16(40), head.i16(42)));
    const int locaFormat = head.i16(50);
    TableReader hhea(m_hhea);
    m_ascent = hhea.i16(4);
    m_descent = hhea.i16(6);
    m_metricCount = hhea.u16(34);
    m_glyphCount = TableReader(m_maxp).u16(4);
    // hmtx needs 4 bytes for each long metric and 2 for each remaining glyph: 100 glyphs with 80
    // metrics need 360 bytes.
    if (m_unitsPerEm < 16 || m_glyphCount == 0 || m_metricCount == 0 ||
        m_metricCount > m_glyphCount ||
        m_hmtx.size() <
            qsizetype(m_metricCount) * 4 + qsizetype(m_glyphCount - m_metricCount) * 2) {
        return false;
    }

    TableReader l(loca);
    m_loca.resize(size_t(m_glyphCount) + 1);
    for (int g = 0; g <= m_glyphCount; ++g) {
        // Format 0 stores half offsets, so a stored 0x0100 means byte 512; the extra entry bounds
        // the last glyph.
        m_loca[size_t(g)] =
            locaFormat == 0 ? quint32(l.u16(qsizetype(g) * 2)) * 2 : l.u32(qsizetype(g) * 4);
    }
    if (l.bad()) {
        return false;
    }
    // Offsets must rise and stay inside glyf, so glyphData can slice without more checks.
    for (int g = 0; g < m_glyphCount; ++g) {
        if (m_loca[size_t(g)] > m_loca[size_t(g) + 1] ||
            m_loca[size_t(g) + 1] > quint32(m_glyf.size())) {
            return false;
        }
    }

    // Characters: a Unicode subtable, format 4 (the basic plane) and 12 (all).
    // Without one (an embedded subset) no character has a glyph.
    TableReader c(cmap);
    // Direct lookup for all 65536 basic-plane characters, 0 (the missing glyph) where unmapped;
    // characters above go into sorted ranges.
    m_bmp.assign(0x10000, 0);
    qsizetype format4 = -1;
    qsizetype format12 = -1;
    const int subtables = cmap.isEmpty() ? 0 : c.u16(2);
    for (int i = 0; i < subtables && !c.bad(); ++i) {
        const int platform = c.u16(4 + qsizetype(i) * 8);
        const int encoding = c.u16(6 + qsizetype(i) * 8);
        const qsizetype offset = c.u32(8 + qsizetype(i) * 8);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) {
            continue;
        }
        // Only the first format 4 and the first format 12 Unicode subtables are kept.
        const int format = c.u16(offset);
        if (format == 4 && format4 < 0) {
            format4 = offset;
        } else if (format == 12 && format12 < 0) {
            format12 = offset;
        }
    }
    // Format 12 wins because it covers every plane; each group maps first..last to glyphs counting
    // up from a start glyph.
    if (format12 >= 0) {
        const quint32 groups = c.u32(format12 + 12);
        for (quint32 i = 0; i < groups && !c.bad(); ++i) {
            const qsizetype at = format12 + 16 + qsizetype(i) * 12;
            const char32_t first = c.u32(at);
            const char32_t last = std::min<char32_t>(c.u32(at + 4), 0x10FFFF);
            const quint32 glyph = c.u32(at + 8);
            for (char32_t ch = first; ch <= last && ch < 0x10000; ++ch) {
                // Group 0x41 to 0x43 starting at glyph 36 maps A, B, C to 36, 37, 38.
                m_bmp[ch] = quint16(glyph + (ch - first));
            }
            if (last >= 0x10000) {
                // A group crossing 0x10000 is split, and the part above starts at the glyph that
                // 0x10000 gets.
                const char32_t from = std::max<char32_t>(first, 0x10000);
                m_supplementary.push_back({from, last, glyph + (from - first)});
            }
        }
    } else if (format4 >= 0) {
        // Format 4 holds end codes, a pad word, start codes, deltas and range offsets as parallel
        // arrays; the stored count is twice the segments.
        const int segments = c.u16(format4 + 6) / 2;
        const qsizetype ends = format4 + 14;
        const qsizetype starts = ends + qsizetype(segments) * 2 + 2;
        const qsizetype deltas = starts + qsizetype(segments) * 2;
        const qsizetype rangeOffsets = deltas + qsizetype(segments) * 2;
        for (int s = 0; s < segments && !c.bad(); ++s) {
            const quint32 end = c.u16(ends + s * 2);
            const quint32 start = c.u16(starts + s * 2);
            const quint16 delta = c.u16(deltas + s * 2);
            const qsizetype rangeAt = rangeOffsets + s * 2;
            const quint16 rangeOffset = c.u16(rangeAt);
            for (quint32 ch = start; ch <= end && ch < 0xFFFF; ++ch) {
                quint16 glyph = 0;
                if (rangeOffset == 0) {
                    // Delta arithmetic wraps at 16 bits: 0x41 with delta 0xFFE3 gives glyph 0x24.
                    glyph = quint16(ch + delta);
                } else {
                    // A non-zero range offset counts bytes from its own position into the glyph id
                    // array; a found id still gets the delta.
                    glyph = c.u16(rangeAt + rangeOffset + qsizetype(ch - start) * 2);
                    if (glyph != 0) {
                        glyph = quint16(glyph + delta);
                    }
                }
                m_bmp[ch] = glyph;
            }
        }
    }
    if (c.bad()) {
        return false;
    }
    std::sort(m_supplementary.begin(), m_supplementary.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
    // Ids past the glyph count become unmapped, so no lookup reaches beyond loca.
    for (quint16& g : m_bmp) {
        if (g >= m_glyphCount) {
            g = 0;
        }
    }

    // Kerning: the horizontal pairs of the kern table (format 0 subtables).
    const QByteArray kern = raw.fontTable("kern");
    TableReader k(kern);
    if (kern.size() >= 4 && k.u16(0) == 0) {
        const int tables = k.u16(2);
        qsizetype at = 4;
        for (int t = 0; t < tables && !k.bad() && at + 6 <= kern.size(); ++t) {
            const int length = k.u16(at + 2);
            const quint16 coverage = k.u16(at + 4);
            // Horizontal bit set, minimum and cross-stream clear, format byte 0.
            const bool horizontalPairs = (coverage & 0x0007) == 0x0001 && (coverage >> 8) == 0;
            if (horizontalPairs) {
                const int pairs = k.u16(at + 6);
                const bool replace = coverage & 0x0008;
                for (int p = 0; p < pairs; ++p) {
                    const qsizetype pair = at + 14 + qsizetype(p) * 6;
                    // Left and right ids read as one word give left << 16 | right, the key kerning
                    // builds.
                    const quint32 key = quint32(k.u32(pair));
                    const int value = k.i16(pair + 4);
                    if (k.bad()) {
                        break;
                    }
                    int& kept = m_kerning[key];
                    // Without the override bit, values from several subtables add up; with it,
                    // this value replaces the sum.
                    kept = replace ? value : kept + value;
                }
            }
            // A length under the header size would not advance, so the walk stops.
            if (length < 6) {
                break;
            }
            at += length;
        }
    }

    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 16) {
        TableReader p(post);
        // 16.16 fixed point: 0xFFF40000 reads as -12 degrees.
        m_italicAngle = qint32(p.u32(4)) / 65536.0;
        m_fixedPitch = p.u32(12) != 0;
    }
    const QByteArray os2 = raw.fontTable("OS/2");
    TableReader o(os2);
    // sCapHeight exists from OS/2 version 2 at offset 88; otherwise the ascent is used.
    m_capHeight = os2.size() >= 90 && o.u16(0) >= 2 ? o.i16(88) : m_ascent;
    m_postScriptName = cleanName(kelvo::postScriptName(raw.fontTable("name"), raw));
    return true;
}

quint32 TrueTypeFont::glyphForChar(char32_t c) const {
    if (c < 0x10000) {
        return m_bmp[c];
    }
    // Finds the last range starting at or before c, then checks c lies inside it.
    const auto it = std::upper_bound(m_supplementary.begin(), m_supplementary.end(), c,
                                     [](char32_t v, const Range& r) { return v < r.first; });
    if (it == m_supplementary.begin()) {
        return 0;
    }
    const Range& r = *(it - 1);
    if (c > r.last) {
        return 0;
    }
    const quint32 glyph = r.glyph + (c - r.first);
    return glyph < quint32(m_glyphCount) ? glyph : 0;
}

int TrueTypeFont::advance(quint32 glyph) const {
    // Glyphs past the long metrics share the last advance, as hmtx defines.
    const int metric = std::min(int(glyph), m_metricCount - 1);
    return qFromBigEndian<quint16>(m_hmtx.constData() + qsizetype(metric) * 4);
}

int TrueTypeFont::kerning(quint32 left, quint32 right) const {
    if (m_kerning.empty()) {
        return 0;
    }
    const auto it = m_kerning.find(left << 16 | right);
    return it == m_kerning.end() ? 0 : it->second;
}

QByteArray TrueTypeFont::glyphData(quint32 glyph) const {
    if (glyph >= quint32(m_glyphCount)) {
        return {};
    }
    // Equal neighbouring offsets give an empty array, a glyph with no outline.
    return m_glyf.mid(m_loca[glyph], m_loca[glyph + 1] - m_loca[glyph]);
}

TrueTypeFont::Subset TrueTypeFont::subset(const std::vector<quint32>& glyphs) const {
    Subset out;
    // newIndex maps an old id to its subset position, -1 until kept; keep skips out-of-range ids
    // and duplicates.
    std::vector<int> newIndex(size_t(m_glyphCount), -1);
    auto keep = [&](quint32 g) {
        if (g < quint32(m_glyphCount) && newIndex[g] < 0) {
            newIndex[g] = int(out.glyphs.size());
            out.glyphs.push_back(g);
        }
    };
    // Glyph 0 comes first so the missing glyph stays at index 0; asked glyphs follow in ascending
    // id order.
    keep(0);
    std::vector<quint32> asked = glyphs;
    std::sort(asked.begin(), asked.end());
    for (const quint32 g : asked) {
        keep(g);
    }
    // The parts of composite glyphs, and their parts in turn.
    std::vector<QByteArray> data;
    // Indexed because keep appends during the loop: parts found here are visited later, reaching
    // parts of parts.
    for (size_t i = 0; i < out.glyphs.size(); ++i) {
        data.push_back(glyphData(out.glyphs[i]));
        for (const qsizetype at : componentOffsets(data.back())) {
            keep(qFromBigEndian<quint16>(data.back().constData() + at));
        }
    }

    QByteArray glyf;
    QByteArray loca;
    QByteArray hmtx;
    for (size_t i = 0; i < out.glyphs.size(); ++i) {
        QByteArray& g = data[i];
        // If old glyph 120 became index 5, its component reference now reads 5.
        for (const qsizetype at : componentOffsets(g)) {
            const quint16 part = qFromBigEndian<quint16>(g.constData() + at);
            putU16(g, at, quint16(part < m_glyphCount ? std::max(newIndex[part], 0) : 0));
        }
        appendU32(loca, quint32(glyf.size()));
        glyf += g;
        // Each glyph is padded to four bytes, which the long loca offsets can express.
        while (glyf.size() % 4) {
            glyf += '\0';
        }
        const quint32 old = out.glyphs[i];
        appendU16(hmtx, quint16(advance(old)));
        // Within the long metrics the bearing follows the advance; past them hmtx holds bare
        // 2-byte bearings.
        const qsizetype lsb = old < quint32(m_metricCount) ? qsizetype(old) * 4 + 2
                                                           : qsizetype(m_metricCount) * 4 +
                                                                 qsizetype(old - m_metricCount) * 2;
        appendU16(hmtx, qFromBigEndian<quint16>(m_hmtx.constData() + lsb));
    }
    appendU32(loca, quint32(glyf.size()));

    const auto count = quint16(out.glyphs.size());
    QByteArray head = m_head;
    putU16(head, 8, 0);  // checkSumAdjustment, set below
    putU16(head, 10, 0);
    putU16(head, 50, 1);  // long loca offsets
    QByteArray hhea = m_hhea;
    // Every kept glyph gets its own long metric, so the metric count and glyph count both equal
    // the subset size.
    putU16(hhea, 34, count);
    QByteArray maxp = m_maxp;
    putU16(maxp, 4, count);

    // The tables in tag order, each on a four-byte boundary.
    std::vector<std::pair<QByteArray, const QByteArray*>> tables;
    if (!m_cvt.isEmpty()) {
        tables.emplace_back("cvt ", &m_cvt);
    }
    if (!m_fpgm.isEmpty()) {
        tables.emplace_back("fpgm", &m_fpgm);
    }
    tables.emplace_back("glyf", &glyf);
    tables.emplace_back("head", &head);
    tables.emplace_back("hhea", &hhea);
    tables.emplace_back("hmtx", &hmtx);
    tables.emplace_back("loca", &loca);
    tables.emplace_back("maxp", &maxp);
    if (!m_prep.isEmpty()) {
        tables.emplace_back("prep", &m_prep);
    }
    // The directory lists tags in ascending byte order, whichever optional tables are present.
    std::sort(tables.begin(), tables.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    const auto n = quint16(tables.size());
    // For 9 tables the largest power of two not above is 8, giving 128, 3 and 16 for the three
    // search fields.
    quint16 power = 1;
    quint16 log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray& file = out.file;
    appendU32(file, 0x00010000);
    appendU16(file, n);
    appendU16(file, quint16(power * 16));
    appendU16(file, log2);
    appendU16(file, quint16(n * 16 - power * 16));
    // Data begins after the 12-byte header and a 16-byte record per table; offsets step by sizes
    // rounded up to four.
    quint32 offset = 12 + 16 * quint32(n);
    qsizetype headOffset = 0;
    for (const auto& [tag, table] : tables) {
        file += tag;
        appendU32(file, tableChecksum(*table));
        appendU32(file, offset);
        appendU32(file, quint32(table->size()));
        if (tag == "head") {
            headOffset = offset;
        }
        offset += (quint32(table->size()) + 3) & ~3u;
    }
    for (const auto& entry : tables) {
        file += *entry.second;
        while (file.size() % 4) {
            file += '\0';
        }
    }
    // Table checksums were taken with this field zeroed; it now gets the TrueType constant minus
    // the whole file's sum.
    qToBigEndian<quint32>(0xB1B0AFBAu - tableChecksum(file), file.data() + headOffset + 8);
    return out;
}

}  // namespace kelvo
