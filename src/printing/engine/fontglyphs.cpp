/*
 * Measures, shortens and places text from cached character widths and glyph indexes. width() and
 * addGlyphs() both draw on glyph(), which fills the cache at first use, so measured and drawn
 * positions agree. Surrogate pairs are measured by pairWidth() and never placed here. The caches
 * change inside const methods without a lock, so one object must not be used by two threads at
 * once.
 */
#include "fontglyphs.h"

#include <QPaintDevice>

#include <cmath>

namespace zelvin::report {

namespace {

// A character drawn as its glyph, one after the other from left to right: the letters of the
// left-to-right alphabets without combining marks (Latin, Greek, Cyrillic), and the dashes,
// quotation marks, currency and letterlike signs. Every other text (right-to-left scripts, marks,
// direction and control characters) goes through text layout.
bool drawnAsItsGlyph(char16_t code)
{
    if (code < 0x0590)
        return code >= 0x20 && code != 0x7f && !QChar::isMark(code);
    // The gaps leave out the line separators and direction controls from 0x2028 and the invisible
    // format characters after 0x205e.
    return (code >= 0x2010 && code <= 0x2027) || (code >= 0x2030 && code <= 0x205e) || (code >= 0x20a0 && code <= 0x20cf)
        || (code >= 0x2100 && code <= 0x214f);
}

} // namespace

FontGlyphs::FontGlyphs(const QFont& font, QPaintDevice* device)
    : m_font(font, device), m_metrics(font, device), m_raw(QRawFont::fromFont(m_font))
{
}

const FontGlyphs::Glyph& FontGlyphs::glyph(char16_t code) const
{
    // A new entry in m_other may move the others, so the returned reference holds only until the
    // next lookup.
    Glyph& known = code < m_latin.size() ? m_latin[code] : m_other[code];
    if (known.width < 0) {
        const QChar character(code);
        known.width = m_metrics.horizontalAdvance(character);
        if (drawnAsItsGlyph(code)) {
            const QList<quint32> indexes = m_raw.glyphIndexesForString(QString(character));
            // Index 0 is also what a font reports for a missing glyph, so both cases take the same
            // way out.
            known.index = indexes.size() == 1 ? indexes.first() : 0;
        }
    }
    return known;
}

double FontGlyphs::pairWidth(QStringView pair) const
{
    const QString key = pair.toString();
    auto known = m_pairWidths.find(key);
    if (known == m_pairWidths.end())
        known = m_pairWidths.insert(key, m_metrics.horizontalAdvance(key));
    return *known;
}

double FontGlyphs::width(QStringView text) const
{
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            width += pairWidth(text.sliced(i, 2));
            ++i;
        } else {
            width += glyph(text[i].unicode()).width;
        }
    }
    return width;
}

QString FontGlyphs::elided(const QString& text, double room) const
{
    if (width(text) <= room)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The ellipsis is paid for first. With room 50 and every character 10 wide, "abcdef" (60)
    // leaves 40 and becomes "abcd…"; if not even the ellipsis fits, it is returned alone.
    room -= width(ellipsis);
    double used = 0;
    qsizetype fits = 0;
    while (fits < text.size()) {
        const qsizetype length = text[fits].isHighSurrogate() && fits + 1 < text.size() ? 2 : 1;
        const double next = width(QStringView(text).sliced(fits, length));
        if (used + next > room)
            break;
        used += next;
        fits += length;
    }
    return text.left(fits) + ellipsis;
}

bool FontGlyphs::addGlyphs(QStringView text, double x, double y, QList<quint32>& glyphs, QList<QPointF>& positions) const
{
    const qsizetype before = glyphs.size();
    const double baseline = std::round(y);
    for (const QChar character : text) {
        const Glyph* g = character.isSurrogate() ? nullptr : &glyph(character.unicode());
        if (!g || g->index == 0) {
            // Both lists are cut to the one length taken at the start, so they must be equally
            // long on entry.
            glyphs.resize(before);
            positions.resize(before);
            return false;
        }
        if (character != u' ') { // a blank leaves only its room
            glyphs << g->index;
            positions << QPointF(std::round(x), baseline);
        }
        // x itself stays unrounded, so rounding errors do not add up: widths of 10.4 place glyphs
        // at 0, 10, 21 and 31.
        x += g->width;
    }
    return true;
}

} // namespace zelvin::report
