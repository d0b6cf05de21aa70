/*
 * Turns failures into Error values: ownError() looks up a fixed text for the program's own
 * numbers, engineError() maps a database result code to a German text, and addAmounts() throws the
 * overflow error instead of returning a wrapped sum.
 */
#include "errors.h"

#include <QtNumeric>

#include <sqlite3.h>

namespace zelvin {

// The base class is initialised before the members, so text is copied into what() before m_text
// takes it over.
Error::Error(int number, QString text)
    : std::runtime_error(text.toStdString()), m_number(number), m_text(std::move(text))
{
}

namespace {

// Shared by ownError() and engineError(), so an overflow reads the same whether the program or the
// engine noticed it.
QString overflowText()
{
    return QStringLiteral("Überlauf: Die Summe der Beträge ist größer, als das Haushaltsbuch rechnen kann; die Datei "
                          "enthält Beträge, die keine Buchung haben kann.");
}

} // namespace

Error ownError(OwnError which)
{
    switch (which) {
    case OwnError::Overflow:
        return Error(int(which), overflowText());
    case OwnError::TypeMismatch:
        return Error(int(which), QStringLiteral("Typen unverträglich"));
    case OwnError::NoCurrentRecord:
        return Error(int(which), QStringLiteral("Kein aktueller Datensatz."));
    case OwnError::FileAccess:
        return Error(int(which), QStringLiteral("Fehler beim Zugriff auf Pfad/Datei"));
    }
    // Reached only by a value cast from a number without an enumerator; the error keeps that
    // number.
    return Error(int(which), QStringLiteral("Unbekannter Fehler"));
}

namespace {

QString germanEngineText(int extendedCode)
{
    // Tested before the mask below: 1032 & 0xff is 8, plain SQLITE_READONLY, which would blame
    // write protection for a file that was moved.
    if (extendedCode == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("Die Datenbankdatei wurde verschoben, ersetzt oder gelöscht, während das Programm lief.");
    // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, gives 10, SQLITE_IOERR.
    switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Die Datenbank ist gerade von einem anderen Programm gesperrt. "
                              "Bitte versuchen Sie es gleich noch einmal.");
    case SQLITE_FULL:
        return QStringLiteral("Der Datenträger ist voll.");
    case SQLITE_READONLY:
        return QStringLiteral("Die Datenbank darf nicht beschrieben werden "
                              "(die Datei oder ihr Verzeichnis ist schreibgeschützt).");
    case SQLITE_IOERR:
        return QStringLiteral("Beim Lesen oder Schreiben der Datenbankdatei ist ein Fehler aufgetreten.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("Die Datenbankdatei ist beschädigt.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Die Datenbankdatei kann nicht geöffnet werden.");
    case SQLITE_NOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    default:
        return QStringLiteral("Die Datenbank meldet einen Fehler.");
    }
}

} // namespace

qint64 addAmounts(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum))
        throw ownError(OwnError::Overflow);
    return sum;
}

Error engineError(int extendedCode, const QString& engineText)
{
    // The engine's sum() of amounts that no longer fit in its integers.
    QString text = engineText == u"integer overflow" ? overflowText() : germanEngineText(extendedCode);
    if (!engineText.isEmpty())
        text += QStringLiteral(" (") + engineText + QLatin1Char(')');
    // The full extended code stays in the number, unmasked: a moved file gives 11032.
    return Error(engineErrorBase + extendedCode, text);
}

} // namespace zelvin
