#pragma once

#include <QString>
#include <QStringList>

// The message texts that several windows show alike.
namespace zelvin::texts {

inline QString chooseAccount() { return QStringLiteral("Bitte wählen Sie noch ein Konto aus."); }
inline QString chooseCategory() { return QStringLiteral("Bitte wählen Sie noch eine Rubrik aus."); }
inline QString wrongAmount() { return QStringLiteral("Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen."); }
inline QString wrongDate() { return QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen."); }

// An account or category chosen in a list that another program deleted before the booking was written.
// what: "Das Konto"; instead: "ein anderes Konto".
inline QString deletedMeanwhile(const QString& what, const QString& instead)
{
    return QStringLiteral("%1 wurde inzwischen gelöscht. Bitte wählen Sie %2 aus.").arg(what, instead);
}

inline QStringList frozenPeriod()
{
    return {QStringLiteral("Nach dem von Ihnen eingegebenen Datum erfolgte"),
            QStringLiteral("bereits eine Saldenermittlung. Eine Buchung"),
            QStringLiteral("ist unter diesem Datum daher nicht möglich.")};
}

// The question before a dialog is left: its own first line, then the warning about lost input.
inline QStringList reallyLeave(const QString& question)
{
    return {question, QStringLiteral("Alle nicht gespeicherten Daten gehen"),
            QStringLiteral("verloren, wenn Sie auf 'Ja' klicken!")};
}

} // namespace zelvin::texts
