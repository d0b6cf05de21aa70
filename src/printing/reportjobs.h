#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace zelvin {

struct Context;
class ReportEngine;

// What the report jobs read from the report selection dialog's controls.
struct PrintInputs {
    QString konto;    // cboKonto
    QString rubrik;   // cboRubrik
    QString von;      // txtVon
    QString bis;      // txtBis
    QString per;      // txtPer
    QString konto2;   // cboKonto2
    int monat = -1;   // cboMonat's chosen position, from 0
    QString monatText; // cboMonat's text
    QString jahr;     // cboJahr's text
};

// The eight report jobs. Each names its layout in the program directory, sets the formula fields
// and the selection formula and runs the engine. A name that matches no account or category, and a
// date text that is no date, fail (zelvin::Error) at that step; nothing after it happens. The
// selection dialog has cleared the formula and the formula fields and set the destination before.
//
// The frozen period: the balances as of a key date before the freeze date and the month compilation
// of a frozen month are gone with the bookings that freezing replaced; those jobs say so in a
// message and run nothing. The statement and the category overview of a period that begins on or
// before the freeze date run with a heading note that says up to which day the balances stand in
// place of the bookings.
void AuszugDrucken(Context& context, ReportEngine& rpt, const PrintInputs& in);
void AusgabenEinnahmenDrucken(Context& context, ReportEngine& rpt, const PrintInputs& in);
void AktuelleDrucken(Context& context, ReportEngine& rpt);
void AllePerDrucken(Context& context, ReportEngine& rpt, const PrintInputs& in);
void ZusammenstellungDrucken(Context& context, ReportEngine& rpt, const PrintInputs& in);
void DauerbuchungDrucken(Context& context, ReportEngine& rpt);
void KontoDrucken(Context& context, ReportEngine& rpt);
void RubrikDrucken(Context& context, ReportEngine& rpt);

// "Rubriken auswerten" printed (Rubriken.rpt): the categories of the period from..to of one account
// (its ID) or of all, with the figures of categories/categoryfigures: balance bookings never count,
// and for all accounts transfers between own accounts neither. chosen is what the heading names
// ("Alle Konten", "Girokonto"); a period that reaches into the frozen period gets the note of
// categoryNote in its heading.
void RubrikenDrucken(Context& context, ReportEngine& rpt, std::optional<int> account, const QDate& from, const QDate& to,
                     const QString& chosen);

} // namespace zelvin
