#pragma once
// TrueType fonts for embedding in PDF files. Each face's tables are read once
// per process and never change afterwards, so any thread may use them; a
// subset keeps only the glyphs one file draws.

#include <QByteArray>
#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

class QRawFont;

namespace kelvo {

class TrueTypeFont {
  public:
    // The face Qt draws `font` with, read on first use and kept for the rest
    // of the run (thread-safe). Null when it cannot be embedded as TrueType
    // outlines: no glyf table (a CFF font, for one), damaged tables, or a
    // bold or italic that Qt would fake from the regular face.
    static std::shared_ptr<const TrueTypeFont> ForFont(const QFont& font);
    // The face of a raw font, read now (not kept); null as above.
    static std::shared_ptr<const TrueTypeFont> FromRawFont(const QRawFont& raw);

    // The glyph of a character; 0 (the missing-glyph box) when the face has none.
    quint32 glyphForChar(char32_t c) const;
    // Advance width of a glyph, in font units.
    int advance(quint32 glyph) const;
    // The kerning between two glyphs drawn one after the other, in font
    // units (negative: closer), from the font's kern table.
    int kerning(quint32 left, quint32 right) const;

    int unitsPerEm() const { return m_unitsPerEm; }
    int glyphCount() const { return m_glyphCount; }
    int ascent() const { return m_ascent; }    // font units, above the baseline
    int descent() const { return m_descent; }  // font units, negative
    int capHeight() const { return m_capHeight; }
    QRectF boundingBox() const { return m_bbox; }  // font units, y up
    double italicAngle() const { return m_italicAngle; }
    bool fixedPitch() const { return m_fixedPitch; }
    bool italic() const { return m_italicAngle != 0; }
    QByteArray postScriptName() const { return m_postScriptName; }

    struct Subset {
        QByteArray file;  // a TrueType font file
        // The glyphs of the file, by their index in this face: glyph 0 first,
        // then the glyphs asked for in ascending order, then the parts of
        // composite glyphs. A glyph's place here is its index in the file.
        std::vector<quint32> glyphs;
    };
    // A font file of only the given glyphs (indexes of this face), the
    // missing-glyph box and the glyphs that composite ones are made of.
    Subset subset(const std::vector<quint32>& glyphs) const;

  private:
    TrueTypeFont() = default;
    bool read(const QRawFont& raw);
    QByteArray glyphData(quint32 glyph) const;

    QByteArray m_head, m_hhea, m_maxp, m_hmtx, m_glyf, m_cvt, m_fpgm, m_prep;
    std::vector<quint32> m_loca;  // glyph offsets into glyf, glyphCount + 1
    std::vector<quint16> m_bmp;   // character below 0x10000 -> glyph
    struct Range {
        char32_t first;
        char32_t last;
        quint32 glyph;  // of `first`
    };
    std::vector<Range> m_supplementary;          // characters from 0x10000, sorted
    std::unordered_map<quint32, int> m_kerning;  // left << 16 | right -> units
    int m_unitsPerEm = 0;
    int m_glyphCount = 0;
    int m_metricCount = 0;  // hhea numberOfHMetrics
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    QRectF m_bbox;
    double m_italicAngle = 0;
    bool m_fixedPitch = false;
    QByteArray m_postScriptName;
};

}  // namespace kelvo
