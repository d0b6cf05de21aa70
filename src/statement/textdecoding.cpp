#include "textdecoding.h"

#include "statement/statementerror.h"

#include <QStringDecoder>

namespace zelvin {

QString decodeStatementText(const QByteArray& bytes)
{
    QByteArrayView text(bytes);
    static constexpr char utf8Mark[] = "\xEF\xBB\xBF";
    const bool marked = text.startsWith(utf8Mark);
    if (marked)
        text = text.sliced(3);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (!utf8.hasError() || marked)
        return decoded;

    QStringDecoder windows1252("windows-1252", QStringDecoder::Flag::Stateless);
    if (!windows1252.isValid())
        throw StatementError({QStringLiteral("Die Zeichen der Datei sind weder UTF-8 noch kann Windows-1252 gelesen werden.")});
    return windows1252.decode(text);
}

} // namespace zelvin
