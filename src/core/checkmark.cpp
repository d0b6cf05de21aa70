#include "checkmark.h"

namespace zelvin {

QString checkMark()
{
    return QStringLiteral("ja");
}

bool isChecked(const QVariant& gecheckt)
{
    return !gecheckt.isNull() && gecheckt.toString().compare(checkMark(), Qt::CaseInsensitive) == 0;
}

QString uncheckedCondition()
{
    // IS NOT is true for an empty field too; NOCASE folds the ASCII letters of "ja".
    return QStringLiteral("Buchung.gecheckt IS NOT 'ja' COLLATE NOCASE");
}

QString uncheckedIndex()
{
    return QStringLiteral("BuchungOffen");
}

QString uncheckedIndexStatement()
{
    return QStringLiteral("CREATE INDEX %1 ON Buchung (Datum) WHERE gecheckt IS NOT 'ja' COLLATE NOCASE").arg(uncheckedIndex());
}

QString formerUncheckedIndex()
{
    return QStringLiteral("BuchungUngecheckt");
}

} // namespace zelvin
