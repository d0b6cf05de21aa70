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

// A booking of a search result that another program deleted or froze after the result was shown.
inline QStringList bookingGone()
{
    return {QStringLiteral("Die Buchung ist nicht mehr vorhanden: Ein anderes Programm hat sie"),
            QStringLiteral("inzwischen gelöscht oder in einen Saldo übernommen. Die Liste wird neu gelesen.")};
}

inline QStringList frozenPeriod()
{
    return {QStringLiteral("Nach dem von Ihnen eingegebenen Datum erfolgte"),
            QStringLiteral("bereits eine Saldenermittlung. Eine Buchung"),
            QStringLiteral("ist unter diesem Datum daher nicht möglich.")};
}

// The income and expenses of a frozen month are gone: its bookings were replaced by the balance
// bookings of the freeze date (given as dd.MM.yyyy).
inline QStringList frozenMonth(const QString& freezeDate)
{
    return {QStringLiteral("Der Monat ist festgeschrieben: Die Buchungen bis zum %1").arg(freezeDate),
            QStringLiteral("sind in einem Saldo je Konto zusammengefasst. Einnahmen und"),
            QStringLiteral("Ausgaben dieses Monats lassen sich daher nicht mehr ermitteln.")};
}

// The balances as of a key date before the freeze date are gone as well (both given as dd.MM.yyyy).
inline QStringList frozenKeyDate(const QString& freezeDate, const QString& keyDate)
{
    return {QStringLiteral("Die Kontostände sind bis zum %1 festgeschrieben: Die").arg(freezeDate),
            QStringLiteral("Buchungen bis zu diesem Tag sind in einem Saldo je Konto"),
            QStringLiteral("zusammengefasst. Die Kontostände per %1 lassen sich").arg(keyDate),
            QStringLiteral("daher nicht mehr ermitteln.")};
}

// The heading line of a report over a period that reaches into the frozen period.
inline QString frozenHeading(const QString& freezeDate)
{
    return QStringLiteral("Festgeschrieben bis %1: Die Buchungen bis zu diesem Tag sind durch einen Saldo je Konto ersetzt.")
        .arg(freezeDate);
}

// The question before a dialog is left: its own first line, then the warning about lost input.
inline QStringList reallyLeave(const QString& question)
{
    return {question, QStringLiteral("Alle nicht gespeicherten Daten gehen"),
            QStringLiteral("verloren, wenn Sie auf 'Ja' klicken!")};
}

} // namespace zelvin::texts
