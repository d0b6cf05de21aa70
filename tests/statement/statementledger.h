#pragma once

#include "bookings/posting.h"
#include "statementtexts.h"
#include "testledger.h"

#include <QSqlQuery>
#include <QStringList>

namespace zelvin::test {


// The ledger the statements of May 1997 in data/ are compared with (the clock on 31.05.1997):
// the current account "Girokonto" and the savings book "Omas 'Sparbuch'", with
//   01.04. +1.000,00 opening transfer (ticked off)      28.04. -45,00 Stadtwerke, April (ticked off)
//   01.05.   -680,00 Miete Mai                           05.05. -100,00 transfer to the savings book
//   10.05.    -25,00 Zeitung Abo (written first)         10.05.  -25,00 Bäckerei Kraus
//   15.05.    -30,00 Tanken (on no statement)            20.05. +2.500,00 Gehalt Mai (ticked off)
// so that before the statement the account holds 955,00, and on 31.05. 2.595,00.
struct StatementLedger {
    TestLedger ledger;
    int giro = 0, spar = 0;
    int umbuchung = 0, nebenkosten = 0, miete = 0, zeitung = 0, lebensmittel = 0, gehalt = 0, autoKosten = 0;
    qint64 rent = 0, transfer = 0, transferPartner = 0, newspaper = 0, bakery = 0, petrol = 0, salary = 0;

    StatementLedger()
    {
        TestLedger& l = ledger;
        giro = l.addKonto(QStringLiteral("Girokonto"));
        spar = l.addKonto(QStringLiteral("Omas 'Sparbuch'"));
        umbuchung = l.addRubrik(QStringLiteral("Umbuchung"));
        nebenkosten = l.addRubrik(QStringLiteral("Nebenkosten"));
        miete = l.addRubrik(QStringLiteral("Miete"));
        zeitung = l.addRubrik(QStringLiteral("Zeitung"));
        lebensmittel = l.addRubrik(QStringLiteral("Lebensmittel"));
        gehalt = l.addRubrik(QStringLiteral("Gehalt"));
        autoKosten = l.addRubrik(QStringLiteral("Auto"));
        l.addBuchung(giro, umbuchung, 100000, QDate(1997, 4, 1), QStringLiteral("Übertrag Vormonat"), true);
        l.addBuchung(giro, nebenkosten, -4500, QDate(1997, 4, 28), QStringLiteral("Stadtwerke Musterstadt: Abschlag Strom 04/97"), true);
        rent = l.addBuchung(giro, miete, -68000, QDate(1997, 5, 1), QStringLiteral("Miete Mai"));
        transfer = postBooking(l.db(), {-10000, giro, spar, umbuchung, QDate(1997, 5, 5), QStringLiteral("Übertrag"), 0, true});
        transferPartner = transfer + 1;
        newspaper = l.addBuchung(giro, zeitung, -2500, QDate(1997, 5, 10), QStringLiteral("Zeitung Abo"));
        bakery = l.addBuchung(giro, lebensmittel, -2500, QDate(1997, 5, 10), QStringLiteral("Bäckerei Kraus"));
        petrol = l.addBuchung(giro, autoKosten, -3000, QDate(1997, 5, 15), QStringLiteral("Tanken"));
        salary = l.addBuchung(giro, gehalt, 250000, QDate(1997, 5, 20), QStringLiteral("Gehalt Mai"), true);
    }

    // Every booking as "ID account category amount date remark tick", by ID.
    QStringList bookings()
    {
        QSqlQuery q = ledger.db().run(QStringLiteral(
            "SELECT ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, coalesce(gecheckt, '-'), GegenbuchungID FROM Buchung ORDER BY ID"));
        QStringList rows;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 8; ++i)
                fields << q.value(i).toString();
            rows << fields.join(u' ');
        }
        return rows;
    }

    // The bookings of the account not ticked off, as "date amount remark".
    QStringList unticked(int account)
    {
        QSqlQuery q = ledger.db().run(QStringLiteral("SELECT Datum, Betrag, Bemerkung FROM Buchung WHERE KontoID = ? AND gecheckt IS NULL ORDER BY Datum, ID"),
                                      {account});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return rows;
    }
};

} // namespace zelvin::test
