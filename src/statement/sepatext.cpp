/*
 * Splits a remittance text at its keys in one pass; sepaPurpose builds on that split and picks out
 * a single part.
 */
#include "sepatext.h"

#include <QRegularExpression>

namespace zelvin {

SepaText readSepaText(const QString& text)
{
    static const QRegularExpression key(QStringLiteral("(EREF|KREF|MREF|CRED|DEBT|COAM|OAMT|SVWZ|ABWA|ABWE|IBAN|BIC|PURP)\\+"));
    SepaText sepa;
    QRegularExpressionMatchIterator keys = key.globalMatch(text);
    if (!keys.hasNext()) {
        sepa.beforeKeys = text;
        return sepa;
    }
    QRegularExpressionMatch current = keys.next();
    sepa.beforeKeys = text.left(current.capturedStart(0)).trimmed();
    for (;;) {
        const qsizetype start = current.capturedEnd(0);
        const bool last = !keys.hasNext();
        const QRegularExpressionMatch next = last ? QRegularExpressionMatch() : keys.next();
        // A value runs from the end of its own key to the start of the next; -1 takes the rest of
        // the text. In "EREF+4711 SVWZ+Miete" the first value is mid(5, 5), "4711 ", trimmed to
        // "4711".
        const QString value = text.mid(start, last ? -1 : next.capturedStart(0) - start).trimmed();
        // A key given twice keeps its first value.
        if (!sepa.parts.contains(current.captured(1)))
            sepa.parts.insert(current.captured(1), value);
        if (last)
            break;
        current = next;
    }
    return sepa;
}

QString sepaPurpose(const QString& text)
{
    const SepaText sepa = readSepaText(text);
    const auto purpose = sepa.parts.constFind(QStringLiteral("SVWZ"));
    // A key with nothing behind it still counts as found and gives an empty purpose.
    return purpose == sepa.parts.cend() ? text : *purpose;
}

} // namespace zelvin
