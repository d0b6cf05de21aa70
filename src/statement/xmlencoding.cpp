#include "xmlencoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QRegularExpression>

namespace zelvin {

namespace {

constexpr qint64 pieceBytes = 1024 * 1024;

// The encoding the XML declaration names ("<?xml version="1.0" encoding="ISO-8859-1"?>"), in lower
// case; empty when it names none.
QString declaredEncoding(const QByteArray& head)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"));
    const auto match = pattern.match(QString::fromLatin1(head));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// The number of bytes a UTF-8 sequence has that begins with this byte; 0 for a byte that begins none.
int sequenceLength(unsigned char byte)
{
    if (byte < 0x80)
        return 1;
    if (byte >= 0xc2 && byte <= 0xdf)
        return 2;
    if (byte >= 0xe0 && byte <= 0xef)
        return 3;
    if (byte >= 0xf0 && byte <= 0xf4)
        return 4;
    return 0;
}

// Whether the second byte of a sequence is allowed after its first (no overlong forms, no
// surrogates, nothing above U+10FFFF); the later ones only need to be continuation bytes.
bool secondByteFits(unsigned char first, unsigned char second)
{
    if ((second & 0xc0) != 0x80)
        return false;
    if (first == 0xe0)
        return second >= 0xa0;
    if (first == 0xed)
        return second <= 0x9f;
    if (first == 0xf0)
        return second >= 0x90;
    if (first == 0xf4)
        return second <= 0x8f;
    return true;
}

} // namespace

std::optional<EncodingFault> findEncodingFault(QIODevice& device)
{
    QByteArray head = device.peek(256);
    if (head.startsWith("\xef\xbb\xbf"))
        head = head.mid(3);
    else if (head.startsWith("\xfe\xff") || head.startsWith("\xff\xfe"))
        return std::nullopt; // UTF-16
    const QString encoding = declaredEncoding(head);
    if (!encoding.isEmpty() && encoding != u"utf-8" && encoding != u"utf8")
        return std::nullopt;

    int line = 1;
    int column = 0;
    unsigned char sequence[4] = {};
    int have = 0; // bytes of the sequence read so far
    int need = 0; // bytes the sequence has
    const auto fault = [&] {
        return EncodingFault{line, column + 1, QStringLiteral("Die Bytes an dieser Stelle sind kein UTF-8 (die Kodierung der Datei).")};
    };
    while (!device.atEnd()) {
        const QByteArray piece = device.read(pieceBytes);
        if (piece.isEmpty())
            break;
        for (const char c : piece) {
            const auto byte = static_cast<unsigned char>(c);
            if (need == 0) {
                need = sequenceLength(byte);
                if (need == 0)
                    return fault();
                sequence[0] = byte;
                have = 1;
            } else {
                const bool fits = have == 1 ? secondByteFits(sequence[0], byte) : (byte & 0xc0) == 0x80;
                if (!fits)
                    return fault();
                sequence[have++] = byte;
            }
            if (have == need) {
                if (sequence[0] == '\n') {
                    ++line;
                    column = 0;
                } else {
                    ++column;
                }
                need = have = 0;
            }
        }
    }
    if (need != 0)
        return fault();
    return std::nullopt;
}

} // namespace zelvin
