#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStringView>

class QPaintDevice;

namespace zelvin::report {

// The glyphs and widths of one font on one device, each character looked up once, so that measuring
// and drawing the cells of thousands of rows needs no text layout.
//
// A text's width is the sum of its characters' own widths: every device breaks the lines alike, and
// since kerning only narrows a line, a line that fits by this measure fits when it is drawn. Texts are
// drawn as they are measured: each character's glyph at the sum of the widths before it, rounded to a
// whole unit of the device (invisible at a printer's resolution, and a PDF file writes such positions
// in fewer digits).
class FontGlyphs {
public:
    FontGlyphs(const QFont& font, QPaintDevice* device);
    FontGlyphs(const FontGlyphs&) = delete;
    FontGlyphs& operator=(const FontGlyphs&) = delete;

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }
    const QRawFont& rawFont() const { return m_raw; }

    double width(QStringView text) const;

    // The longest beginning of the text that fits into room with "…" after it, with the "…"; the
    // text itself when it fits.
    QString elided(const QString& text, double room) const;

    // Adds the glyphs of the text beginning at x on the baseline y (a blank leaves its room and no
    // glyph; readers of the file still see a gap between the words). False, and nothing added, when
    // one of its characters is not simply its glyph (a right-to-left script, a combining mark, a
    // control character) or the font has no glyph for it: such a text is drawn with
    // QPainter::drawText, which lays it out and finds another font where needed.
    bool addGlyphs(QStringView text, double x, double y, QList<quint32>& glyphs, QList<QPointF>& positions) const;

private:
    struct Glyph {
        double width = -1; // not yet looked up
        quint32 index = 0; // 0: drawn through text layout
    };
    // A character of the Basic Multilingual Plane, not half of a pair.
    const Glyph& glyph(char16_t code) const;
    double pairWidth(QStringView pair) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_raw;
    mutable QList<Glyph> m_latin = QList<Glyph>(0x250);
    mutable QHash<char16_t, Glyph> m_other;
    mutable QHash<QString, double> m_pairWidths; // characters beyond the plane, as surrogate pairs
};

} // namespace zelvin::report
