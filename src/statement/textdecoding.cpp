/*
 * Turns the raw bytes of a bank statement into a QString, testing for a byte order mark first,
 * then UTF-8, then Windows-1252. decodeStatementText takes the strict path through
 * decodeStatementBytes; when UTF-8 fails there, the findings of lookAsUtf8 help decide between a
 * StatementError and Windows-1252. decodeStatementHead makes similar tests without refusing and
 * shares that path only for UTF-16. Offsets count from behind a UTF-8 mark, which holds no line
 * break, so the line named in a fault is still the line of the whole file.
 */
#include "textdecoding.h"

#include "statement/statementerror.h"

#include <QStringDecoder>

namespace zelvin {

namespace {

// The callers cut off the marks by fixed lengths, sliced(3) for this one and sliced(2) for the two
// below, so a mark and its cut must change together.
constexpr char utf8Mark[] = "\xEF\xBB\xBF";
constexpr char utf16LittleMark[] = "\xFF\xFE";
constexpr char utf16BigMark[] = "\xFE\xFF";

// The line of the file a byte stands on.
int lineOfStatementByte(QByteArrayView text, qsizetype offset)
{
    return int(text.first(offset).count('\n')) + 1;
}

// The length of the UTF-8 sequence at i and the character it encodes; 0 when none begins there.
int utf8Sequence(QByteArrayView text, qsizetype i, char32_t& character)
{
    const auto byte = [&](qsizetype k) { return uchar(text[k]); };
    const uchar lead = byte(i);
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    // Checked before any later byte is read, so a sequence cut off by the end of the text counts
    // as none.
    if (length == 0 || i + length > text.size())
        return 0;
    // The mask strips the length bits from the lead byte, and each later byte adds six bits: C3 A4
    // gives 3, then 3 * 64 + 0x24 = 0xE4, "ä".
    character = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (byte(i + k) & 0x3F);
    }
    return length;
}

// Whether a character is one a bank's text writes: the letters and signs of Western European
// languages, typographic quotes and dashes, the euro sign.
bool isTextCharacter(char32_t c)
{
    // Starts at 0xA0 so that the control characters U+0080 to U+009F are no sign of UTF-8 text.
    return (c >= 0xA0 && c <= 0x17F) || (c >= 0x2010 && c <= 0x206F) || c == 0x20AC;
}

// The first byte that is no part of a UTF-8 character, and whether any UTF-8 character of a text
// stands in the text.
struct Utf8Look {
    qsizetype firstFault = -1;
    bool textCharacters = false;
};

Utf8Look lookAsUtf8(QByteArrayView text)
{
    Utf8Look look;
    for (qsizetype i = 0; i < text.size();) {
        if (uchar(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t character = 0;
        const int length = utf8Sequence(text, i, character);
        if (length == 0) {
            if (look.firstFault < 0)
                look.firstFault = i;
            // Goes on by a single byte, because the next one may begin a valid character; the
            // search needs both findings, so it does not stop at the first fault.
            ++i;
            continue;
        }
        look.textCharacters = look.textCharacters || isTextCharacter(character);
        i += length;
    }
    return look;
}

StatementError statementByteFault(const QString& path, QByteArrayView text, qsizetype offset, const QString& what)
{
    const QString byte = QString::number(uchar(text[offset]), 16).toUpper();
    return faultAtLine(path, lineOfStatementByte(text, offset), what.arg(QStringLiteral("0x") + byte));
}

QString decodeUtf16(QByteArrayView text, QStringDecoder::Encoding encoding, const QString& path, bool strict)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // decode() works lazily: the conversion to QString does the decoding, so hasError() tells
    // something only after this line.
    const QString decoded = decoder.decode(text);
    if (strict && (decoder.hasError() || text.size() % 2 != 0)) {
        throw unreadableFile(path, QStringLiteral("Sie ist als UTF-16 gekennzeichnet, ihre Zeichen lesen sich aber nicht so "
                                                  "(sie ist beschädigt oder unvollständig)."));
    }
    return decoded;
}

QString decodeStatementBytes(const QByteArray& bytes, const QString& path, bool strict)
{
    QByteArrayView text(bytes);
    if (text.startsWith(utf16LittleMark))
        return decodeUtf16(text.sliced(2), QStringDecoder::Utf16LE, path, strict);
    if (text.startsWith(utf16BigMark))
        return decodeUtf16(text.sliced(2), QStringDecoder::Utf16BE, path, strict);
    const bool marked = text.startsWith(utf8Mark);
    if (marked)
        text = text.sliced(3);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text);
    if (!utf8.hasError() || !strict)
        return decoded;
    const Utf8Look look = lookAsUtf8(text);
    if (marked && look.firstFault >= 0) {
        throw statementByteFault(path, text, look.firstFault,
                        QStringLiteral("Die Datei ist als UTF-8 gekennzeichnet, das Byte %1 ist aber keines ihrer Zeichen."));
    }
    // Both findings are needed to refuse. "B", E4, "ckerei" has a fault at offset 1 but no UTF-8
    // character, so it goes on to Windows-1252 and reads "Bäckerei"; with a C3 A4 elsewhere in the
    // text it is refused.
    if (look.textCharacters && look.firstFault >= 0) {
        throw statementByteFault(path, text, look.firstFault,
                        QStringLiteral("Die Datei ist in UTF-8 geschrieben, das Byte %1 aber in einer anderen Kodierung; "
                                       "in einer Kodierung gelesen, käme ein Teil der Texte falsch heraus."));
    }
    // Windows-1252 leaves five bytes without a character.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar byte = uchar(text[i]);
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
            throw statementByteFault(path, text, i, QStringLiteral("Das Byte %1 ist weder in UTF-8 noch in Windows-1252 ein Zeichen."));
    }
    QStringDecoder windows1252("windows-1252", QStringDecoder::Flag::Stateless);
    // Windows-1252 is not among Qt's built-in encodings, so a decoder asked for by this name may
    // be invalid.
    if (!windows1252.isValid())
        throw StatementError({QStringLiteral("Die Zeichen der Datei sind weder UTF-8 noch kann Windows-1252 gelesen werden.")});
    return windows1252.decode(text);
}

} // namespace

QString decodeStatementText(const QByteArray& bytes, const QString& path)
{
    return decodeStatementBytes(bytes, path, true);
}

QString decodeStatementHead(const QByteArray& bytes)
{
    QByteArrayView text(bytes);
    if (text.startsWith(utf16LittleMark) || text.startsWith(utf16BigMark))
        return decodeStatementBytes(bytes, {}, false);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text.startsWith(utf8Mark) ? text.sliced(3) : text);
    // A marked head is returned even with an error, since the mark has settled the encoding. An
    // unmarked head cut within a character goes on to Windows-1252, where its ASCII characters
    // read the same.
    if (!utf8.hasError() || text.startsWith(utf8Mark))
        return decoded;
    QStringDecoder windows1252("windows-1252", QStringDecoder::Flag::Stateless);
    return windows1252.isValid() ? windows1252.decode(text) : decoded;
}

} // namespace zelvin
