#include "formatupgrade.h"

#include "database.h"
#include "errors.h"
#include "keptcopy.h"

#include <QFile>

#include <sqlite3.h>

#include <iterator>

namespace zelvin {

namespace {

// One step of the ledger's format, from `from` to from + 1: the statements that bring a file of the
// older format to the newer one. These steps and data/schema.sql are the only places that create
// tables; what a step creates, data/schema.sql creates the same way (tst_formatupgrade compares them).
struct FormatStep {
    int from;
    // Any number of statements in one string, which sqlite3_exec() runs from first to last. They
    // must not begin or commit a transaction: upgradeLedgerFormat() has one open, in which a BEGIN
    // fails and a COMMIT would make the tables permanent before user_version is written. The
    // engine keeps the text of each CREATE statement in its schema table, so the SQL comments
    // inside one end up in the user's file.
    const char* statements;
};

// The loop in upgradeLedgerFormat() runs these in array order, so the entries stand in ascending
// order of from. In the step from 1, 'rebuild' and the INSERT with SELECT into Monatssumme cover
// the bookings already in the file, which the triggers, firing only on later writes, would miss. A
// booking of -1250 cents puts 0 in Einnahmen and -1250 in Ausgaben. The halves sum it as -1 -
// (-1250) = 1249, high half 0, low half 1249, plus 1 for the one negative row, then negated:
// -1250. Taking -1 - x rather than -x keeps even the smallest 64-bit value from overflowing.
constexpr FormatStep formatSteps[] = {
    {1, R"sql(
CREATE TABLE Merkmal (
    Name TEXT PRIMARY KEY,
    Wert TEXT
);
INSERT INTO Merkmal (Name, Wert) VALUES ('Waehrung', 'DM');

-- The words of the bookings' remarks, for the search by text (src/search/remarktext.h): every run of
-- three characters of Buchung.Bemerkung, letter case folded, kept in step with Buchung by the three
-- triggers inside the same transaction as every write.
CREATE VIRTUAL TABLE BuchungText USING fts5(Bemerkung, content='Buchung', content_rowid='ID', tokenize='trigram');
CREATE TRIGGER BuchungTextNeu AFTER INSERT ON Buchung BEGIN
    INSERT INTO BuchungText (rowid, Bemerkung) VALUES (new.ID, new.Bemerkung);
END;
CREATE TRIGGER BuchungTextWeg AFTER DELETE ON Buchung BEGIN
    INSERT INTO BuchungText (BuchungText, rowid, Bemerkung) VALUES ('delete', old.ID, old.Bemerkung);
END;
CREATE TRIGGER BuchungTextNeuerText AFTER UPDATE OF ID, Bemerkung ON Buchung BEGIN
    INSERT INTO BuchungText (BuchungText, rowid, Bemerkung) VALUES ('delete', old.ID, old.Bemerkung);
    INSERT INTO BuchungText (rowid, Bemerkung) VALUES (new.ID, new.Bemerkung);
END;
INSERT INTO BuchungText (BuchungText) VALUES ('rebuild');

-- Zuordnungsregeln (src/rules/rules.h): a text looked for in a statement line's counterparty or purpose,
-- optionally an account and a range of the signed amount, giving a category and a remark. The rules
-- are tried in the order of Position, which the user sets; the first that matches wins.
CREATE TABLE Regel (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Position  INTEGER NOT NULL, -- 1 is tried first
    Suchtext  TEXT NOT NULL CHECK (trim(Suchtext, char(32, 9, 10, 13)) <> ''),
    KontoID   INTEGER,          -- empty: a line of any account
    BetragVon INTEGER,          -- cents, inclusive; empty: no lower bound
    BetragBis INTEGER,          -- cents, inclusive; empty: no upper bound
    RubrikID  INTEGER NOT NULL CHECK (RubrikID <> 15),
    Bemerkung TEXT              -- the remark to book; empty: the line's own
);

CREATE TABLE Budget (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    RubrikID INTEGER,
    Monat    TEXT,
    Betrag   INTEGER
);
CREATE UNIQUE INDEX BudgetRubrikMonat ON Budget (RubrikID, Monat);

CREATE TABLE Aenderungsverlauf (
    ID               INTEGER PRIMARY KEY AUTOINCREMENT,
    Befehl           TEXT NOT NULL,
    Zeitpunkt        TEXT NOT NULL,
    Zeilen           INTEGER NOT NULL,
    Aenderung        BLOB NOT NULL,
    zurueckgenommen  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX AenderungsverlaufOffen ON Aenderungsverlauf (zurueckgenommen, ID);

-- The sums of the bookings per account, month ('YYYY-MM') and category, each kind of booking apart
-- (Art 0: ordinary, 1: a transfer between own accounts, that is a booking with a counter-booking or of a
-- standing order with a partner order, 2: a balance booking of freezing, as bookings/balancebooking.h
-- tells it), income and expenses apart, and how many bookings they hold. The triggers below keep them in
-- step with Buchung inside every write. A sum too large for the engine's integers (only a file with
-- amounts no booking can have gets there) is NULL, never inexact, and its readers report the overflow.
-- Where the triggers sum many bookings at once, each amount is summed in two halves of 32 bits, so
-- that no step of the engine's sum() overflows; total() tells beforehand whether the whole fits.
-- Read through bookings/monthlysums.h.
CREATE TABLE Monatssumme (
    KontoID   INTEGER NOT NULL,
    Monat     TEXT NOT NULL,
    RubrikID  INTEGER NOT NULL,
    Art       INTEGER NOT NULL,
    Einnahmen INTEGER,
    Ausgaben  INTEGER,
    Anzahl    INTEGER NOT NULL,
    PRIMARY KEY (KontoID, Monat, RubrikID, Art)
) WITHOUT ROWID;
-- The sums of the bookings the file holds.
INSERT INTO Monatssumme (KontoID, Monat, RubrikID, Art, Einnahmen, Ausgaben, Anzahl)
    SELECT coalesce(KontoID, 0), coalesce(substr(Datum, 1, 7), ''), coalesce(RubrikID, 0),
        CASE WHEN Buchung.RubrikID = 15 AND Buchung.DauerbuchungID IS NULL THEN 2 WHEN coalesce(Buchung.GegenbuchungID, 0) <> 0
            OR Buchung.DauerbuchungID IN (SELECT ID FROM Dauerbuchung WHERE GegenbuchungID <> 0) THEN 1 ELSE 0 END,
        CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END,
        CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END, count(*)
    FROM Buchung WHERE true GROUP BY 1, 2, 3, 4;

-- The chart of all accounts and of a category reads its months from these alone (covering).
CREATE INDEX MonatssummeMonat ON Monatssumme (Monat, Art, Einnahmen, Ausgaben);
CREATE INDEX MonatssummeRubrik ON Monatssumme (RubrikID, Monat, Art, Einnahmen, Ausgaben);
-- While it holds a row, the triggers of Buchung leave the sums alone: freezing deletes millions of
-- bookings and puts their sums right itself, a statement per account (bookings/monthlysums.h). Only
-- inside freezing's transaction does it hold a row; a file never keeps one.
CREATE TABLE MonatssummeRuht (
    Ruht INTEGER
);

CREATE TRIGGER MonatssummeBuchungNeu AFTER INSERT ON Buchung
WHEN NOT EXISTS (SELECT 1 FROM MonatssummeRuht) BEGIN
    INSERT INTO Monatssumme (KontoID, Monat, RubrikID, Art, Einnahmen, Ausgaben, Anzahl)
    VALUES (coalesce(NEW.KontoID, 0), coalesce(substr(NEW.Datum, 1, 7), ''), coalesce(NEW.RubrikID, 0),
        CASE WHEN NEW.RubrikID = 15 AND NEW.DauerbuchungID IS NULL THEN 2 WHEN coalesce(NEW.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = NEW.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END,
        max(coalesce(NEW.Betrag, 0), 0), min(coalesce(NEW.Betrag, 0), 0), 1)
    ON CONFLICT DO UPDATE SET
        Einnahmen = CASE WHEN Einnahmen > 9223372036854775807 - excluded.Einnahmen THEN NULL ELSE Einnahmen + excluded.Einnahmen END,
        Ausgaben = CASE WHEN Ausgaben < -9223372036854775808 - excluded.Ausgaben THEN NULL ELSE Ausgaben + excluded.Ausgaben END,
        Anzahl = Anzahl + excluded.Anzahl;
END;

CREATE TRIGGER MonatssummeBuchungWeg AFTER DELETE ON Buchung
WHEN NOT EXISTS (SELECT 1 FROM MonatssummeRuht) BEGIN
    UPDATE Monatssumme SET Einnahmen = Einnahmen - max(coalesce(OLD.Betrag, 0), 0),
        Ausgaben = Ausgaben - min(coalesce(OLD.Betrag, 0), 0), Anzahl = Anzahl - 1
    WHERE KontoID = coalesce(OLD.KontoID, 0) AND Monat = coalesce(substr(OLD.Datum, 1, 7), '')
        AND RubrikID = coalesce(OLD.RubrikID, 0) AND Art = CASE WHEN OLD.RubrikID = 15 AND OLD.DauerbuchungID IS NULL THEN 2 WHEN coalesce(OLD.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = OLD.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END;
    DELETE FROM Monatssumme WHERE KontoID = coalesce(OLD.KontoID, 0) AND Monat = coalesce(substr(OLD.Datum, 1, 7), '')
        AND RubrikID = coalesce(OLD.RubrikID, 0) AND Art = CASE WHEN OLD.RubrikID = 15 AND OLD.DauerbuchungID IS NULL THEN 2 WHEN coalesce(OLD.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = OLD.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END AND Anzahl = 0;
    -- A sum that was too large to hold may fit again.
    UPDATE Monatssumme SET Einnahmen = (SELECT CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END
        FROM Buchung WHERE KontoID = Monatssumme.KontoID AND Datum >= Monatssumme.Monat AND Datum < Monatssumme.Monat || '~'
            AND RubrikID = Monatssumme.RubrikID AND (CASE WHEN Buchung.RubrikID = 15 AND Buchung.DauerbuchungID IS NULL THEN 2 WHEN coalesce(Buchung.GegenbuchungID, 0) <> 0
            OR Buchung.DauerbuchungID IN (SELECT ID FROM Dauerbuchung WHERE GegenbuchungID <> 0) THEN 1 ELSE 0 END) = Monatssumme.Art)
    WHERE KontoID = coalesce(OLD.KontoID, 0) AND Monat = coalesce(substr(OLD.Datum, 1, 7), '')
        AND RubrikID = coalesce(OLD.RubrikID, 0) AND Art = CASE WHEN OLD.RubrikID = 15 AND OLD.DauerbuchungID IS NULL THEN 2 WHEN coalesce(OLD.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = OLD.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END AND Einnahmen IS NULL;
    UPDATE Monatssumme SET Ausgaben = (SELECT CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END
        FROM Buchung WHERE KontoID = Monatssumme.KontoID AND Datum >= Monatssumme.Monat AND Datum < Monatssumme.Monat || '~'
            AND RubrikID = Monatssumme.RubrikID AND (CASE WHEN Buchung.RubrikID = 15 AND Buchung.DauerbuchungID IS NULL THEN 2 WHEN coalesce(Buchung.GegenbuchungID, 0) <> 0
            OR Buchung.DauerbuchungID IN (SELECT ID FROM Dauerbuchung WHERE GegenbuchungID <> 0) THEN 1 ELSE 0 END) = Monatssumme.Art)
    WHERE KontoID = coalesce(OLD.KontoID, 0) AND Monat = coalesce(substr(OLD.Datum, 1, 7), '')
        AND RubrikID = coalesce(OLD.RubrikID, 0) AND Art = CASE WHEN OLD.RubrikID = 15 AND OLD.DauerbuchungID IS NULL THEN 2 WHEN coalesce(OLD.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = OLD.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END AND Ausgaben IS NULL;
END;

CREATE TRIGGER MonatssummeBuchungGeaendert AFTER UPDATE OF KontoID, RubrikID, Betrag, Datum, DauerbuchungID, GegenbuchungID ON Buchung
WHEN NOT EXISTS (SELECT 1 FROM MonatssummeRuht) BEGIN
    UPDATE Monatssumme SET Einnahmen = Einnahmen - max(coalesce(OLD.Betrag, 0), 0),
        Ausgaben = Ausgaben - min(coalesce(OLD.Betrag, 0), 0), Anzahl = Anzahl - 1
    WHERE KontoID = coalesce(OLD.KontoID, 0) AND Monat = coalesce(substr(OLD.Datum, 1, 7), '')
        AND RubrikID = coalesce(OLD.RubrikID, 0) AND Art = CASE WHEN OLD.RubrikID = 15 AND OLD.DauerbuchungID IS NULL THEN 2 WHEN coalesce(OLD.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = OLD.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END;
    DELETE FROM Monatssumme WHERE KontoID = coalesce(OLD.KontoID, 0) AND Monat = coalesce(substr(OLD.Datum, 1, 7), '')
        AND RubrikID = coalesce(OLD.RubrikID, 0) AND Art = CASE WHEN OLD.RubrikID = 15 AND OLD.DauerbuchungID IS NULL THEN 2 WHEN coalesce(OLD.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = OLD.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END AND Anzahl = 0;
    INSERT INTO Monatssumme (KontoID, Monat, RubrikID, Art, Einnahmen, Ausgaben, Anzahl)
    VALUES (coalesce(NEW.KontoID, 0), coalesce(substr(NEW.Datum, 1, 7), ''), coalesce(NEW.RubrikID, 0),
        CASE WHEN NEW.RubrikID = 15 AND NEW.DauerbuchungID IS NULL THEN 2 WHEN coalesce(NEW.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = NEW.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END,
        max(coalesce(NEW.Betrag, 0), 0), min(coalesce(NEW.Betrag, 0), 0), 1)
    ON CONFLICT DO UPDATE SET
        Einnahmen = CASE WHEN Einnahmen > 9223372036854775807 - excluded.Einnahmen THEN NULL ELSE Einnahmen + excluded.Einnahmen END,
        Ausgaben = CASE WHEN Ausgaben < -9223372036854775808 - excluded.Ausgaben THEN NULL ELSE Ausgaben + excluded.Ausgaben END,
        Anzahl = Anzahl + excluded.Anzahl;
    -- A sum that was too large to hold may fit again (counted once the new values are in).
    UPDATE Monatssumme SET Einnahmen = (SELECT CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END
        FROM Buchung WHERE KontoID = Monatssumme.KontoID AND Datum >= Monatssumme.Monat AND Datum < Monatssumme.Monat || '~'
            AND RubrikID = Monatssumme.RubrikID AND (CASE WHEN Buchung.RubrikID = 15 AND Buchung.DauerbuchungID IS NULL THEN 2 WHEN coalesce(Buchung.GegenbuchungID, 0) <> 0
            OR Buchung.DauerbuchungID IN (SELECT ID FROM Dauerbuchung WHERE GegenbuchungID <> 0) THEN 1 ELSE 0 END) = Monatssumme.Art)
    WHERE KontoID = coalesce(OLD.KontoID, 0) AND Monat = coalesce(substr(OLD.Datum, 1, 7), '')
        AND RubrikID = coalesce(OLD.RubrikID, 0) AND Art = CASE WHEN OLD.RubrikID = 15 AND OLD.DauerbuchungID IS NULL THEN 2 WHEN coalesce(OLD.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = OLD.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END AND Einnahmen IS NULL;
    UPDATE Monatssumme SET Ausgaben = (SELECT CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END
        FROM Buchung WHERE KontoID = Monatssumme.KontoID AND Datum >= Monatssumme.Monat AND Datum < Monatssumme.Monat || '~'
            AND RubrikID = Monatssumme.RubrikID AND (CASE WHEN Buchung.RubrikID = 15 AND Buchung.DauerbuchungID IS NULL THEN 2 WHEN coalesce(Buchung.GegenbuchungID, 0) <> 0
            OR Buchung.DauerbuchungID IN (SELECT ID FROM Dauerbuchung WHERE GegenbuchungID <> 0) THEN 1 ELSE 0 END) = Monatssumme.Art)
    WHERE KontoID = coalesce(OLD.KontoID, 0) AND Monat = coalesce(substr(OLD.Datum, 1, 7), '')
        AND RubrikID = coalesce(OLD.RubrikID, 0) AND Art = CASE WHEN OLD.RubrikID = 15 AND OLD.DauerbuchungID IS NULL THEN 2 WHEN coalesce(OLD.GegenbuchungID, 0) <> 0
            OR EXISTS (SELECT 1 FROM Dauerbuchung WHERE Dauerbuchung.ID = OLD.DauerbuchungID AND Dauerbuchung.GegenbuchungID <> 0) THEN 1 ELSE 0 END AND Ausgaben IS NULL;
END;

-- A standing order's partner makes the bookings of the order transfers.
CREATE TRIGGER MonatssummeDauerbuchungNeu AFTER INSERT ON Dauerbuchung WHEN NEW.GegenbuchungID <> 0 BEGIN
    INSERT INTO Monatssumme (KontoID, Monat, RubrikID, Art, Einnahmen, Ausgaben, Anzahl)
        SELECT k, m, r, 1, e, a, n FROM (SELECT coalesce(KontoID, 0) AS k, coalesce(substr(Datum, 1, 7), '') AS m, coalesce(RubrikID, 0) AS r,
            CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END AS e,
            CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END AS a, count(*) AS n
        FROM Buchung WHERE DauerbuchungID = NEW.ID AND coalesce(GegenbuchungID, 0) = 0 GROUP BY k, m, r) WHERE true
    ON CONFLICT DO UPDATE SET
        Einnahmen = CASE WHEN Einnahmen > 9223372036854775807 - excluded.Einnahmen THEN NULL ELSE Einnahmen + excluded.Einnahmen END,
        Ausgaben = CASE WHEN Ausgaben < -9223372036854775808 - excluded.Ausgaben THEN NULL ELSE Ausgaben + excluded.Ausgaben END,
        Anzahl = Anzahl + excluded.Anzahl;
    UPDATE Monatssumme SET Einnahmen = Einnahmen - g.e, Ausgaben = Ausgaben - g.a, Anzahl = Anzahl - g.n
        FROM (SELECT coalesce(KontoID, 0) AS k, coalesce(substr(Datum, 1, 7), '') AS m, coalesce(RubrikID, 0) AS r,
            CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END AS e,
            CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END AS a, count(*) AS n
        FROM Buchung WHERE DauerbuchungID = NEW.ID AND coalesce(GegenbuchungID, 0) = 0 GROUP BY k, m, r) AS g
        WHERE KontoID = g.k AND Monat = g.m AND RubrikID = g.r AND Art = 0;
    DELETE FROM Monatssumme WHERE Anzahl = 0;
END;

CREATE TRIGGER MonatssummeDauerbuchungWeg AFTER DELETE ON Dauerbuchung WHEN OLD.GegenbuchungID <> 0 BEGIN
    INSERT INTO Monatssumme (KontoID, Monat, RubrikID, Art, Einnahmen, Ausgaben, Anzahl)
        SELECT k, m, r, 0, e, a, n FROM (SELECT coalesce(KontoID, 0) AS k, coalesce(substr(Datum, 1, 7), '') AS m, coalesce(RubrikID, 0) AS r,
            CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END AS e,
            CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END AS a, count(*) AS n
        FROM Buchung WHERE DauerbuchungID = OLD.ID AND coalesce(GegenbuchungID, 0) = 0 GROUP BY k, m, r) WHERE true
    ON CONFLICT DO UPDATE SET
        Einnahmen = CASE WHEN Einnahmen > 9223372036854775807 - excluded.Einnahmen THEN NULL ELSE Einnahmen + excluded.Einnahmen END,
        Ausgaben = CASE WHEN Ausgaben < -9223372036854775808 - excluded.Ausgaben THEN NULL ELSE Ausgaben + excluded.Ausgaben END,
        Anzahl = Anzahl + excluded.Anzahl;
    UPDATE Monatssumme SET Einnahmen = Einnahmen - g.e, Ausgaben = Ausgaben - g.a, Anzahl = Anzahl - g.n
        FROM (SELECT coalesce(KontoID, 0) AS k, coalesce(substr(Datum, 1, 7), '') AS m, coalesce(RubrikID, 0) AS r,
            CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END AS e,
            CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END AS a, count(*) AS n
        FROM Buchung WHERE DauerbuchungID = OLD.ID AND coalesce(GegenbuchungID, 0) = 0 GROUP BY k, m, r) AS g
        WHERE KontoID = g.k AND Monat = g.m AND RubrikID = g.r AND Art = 1;
    DELETE FROM Monatssumme WHERE Anzahl = 0;
END;

CREATE TRIGGER MonatssummeDauerbuchungPartner AFTER UPDATE OF GegenbuchungID ON Dauerbuchung
WHEN (OLD.GegenbuchungID <> 0) IS NOT (NEW.GegenbuchungID <> 0) BEGIN
    INSERT INTO Monatssumme (KontoID, Monat, RubrikID, Art, Einnahmen, Ausgaben, Anzahl)
        SELECT k, m, r, CASE WHEN NEW.GegenbuchungID <> 0 THEN 1 ELSE 0 END, e, a, n FROM (SELECT coalesce(KontoID, 0) AS k, coalesce(substr(Datum, 1, 7), '') AS m, coalesce(RubrikID, 0) AS r,
            CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END AS e,
            CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END AS a, count(*) AS n
        FROM Buchung WHERE DauerbuchungID = NEW.ID AND coalesce(GegenbuchungID, 0) = 0 GROUP BY k, m, r) WHERE true
    ON CONFLICT DO UPDATE SET
        Einnahmen = CASE WHEN Einnahmen > 9223372036854775807 - excluded.Einnahmen THEN NULL ELSE Einnahmen + excluded.Einnahmen END,
        Ausgaben = CASE WHEN Ausgaben < -9223372036854775808 - excluded.Ausgaben THEN NULL ELSE Ausgaben + excluded.Ausgaben END,
        Anzahl = Anzahl + excluded.Anzahl;
    UPDATE Monatssumme SET Einnahmen = Einnahmen - g.e, Ausgaben = Ausgaben - g.a, Anzahl = Anzahl - g.n
        FROM (SELECT coalesce(KontoID, 0) AS k, coalesce(substr(Datum, 1, 7), '') AS m, coalesce(RubrikID, 0) AS r,
            CASE WHEN total(max(coalesce(Betrag, 0), 0)) < 9.0e18 THEN sum(max(coalesce(Betrag, 0), 0) >> 32) * 4294967296 + sum(max(coalesce(Betrag, 0), 0) & 4294967295) END AS e,
            CASE WHEN total(min(coalesce(Betrag, 0), 0)) > -9.0e18
            THEN -(sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) >> 32) * 4294967296 + sum((CASE WHEN min(coalesce(Betrag, 0), 0) < 0 THEN -1 - min(coalesce(Betrag, 0), 0) ELSE 0 END) & 4294967295) + sum(min(coalesce(Betrag, 0), 0) < 0)) END AS a, count(*) AS n
        FROM Buchung WHERE DauerbuchungID = NEW.ID AND coalesce(GegenbuchungID, 0) = 0 GROUP BY k, m, r) AS g
        WHERE KontoID = g.k AND Monat = g.m AND RubrikID = g.r AND Art = CASE WHEN NEW.GegenbuchungID <> 0 THEN 0 ELSE 1 END;
    DELETE FROM Monatssumme WHERE Anzahl = 0;
END;
CREATE TABLE Buchungsarchiv (
    SaldoID        INTEGER NOT NULL,
    ID             INTEGER NOT NULL,
    KontoID        INTEGER,
    RubrikID       INTEGER,
    Betrag         INTEGER,
    Datum          TEXT,
    Bemerkung      TEXT,
    DauerbuchungID INTEGER,
    GegenbuchungID INTEGER,
    gecheckt       TEXT
);
CREATE INDEX BuchungsarchivSaldo ON Buchungsarchiv (SaldoID);
)sql"},
};

// The single step from format 1 matches a newest format of 2. Raising newestLedgerFormat without
// adding a step stops the build here, where otherwise upgradeLedgerFormat() would write the higher
// number into files that never got its tables. Only the number of entries is compared, so a new
// entry also has to continue the from values without a gap, the next one being 2.
static_assert(std::size(formatSteps) == newestLedgerFormat - 1, "one step for every format before the newest");

// German quotation marks show where a path with spaces ends: /tmp/a b.db becomes „/tmp/a b.db“.
// For messages only, not for opening files.
QString quotedPath(const QString& path)
{
    return QStringLiteral("„%1“").arg(path);
}

// Builds the error and leaves the throw to the caller. The text ends by telling the user that the
// file is unchanged, so it fits only before the first write to the ledger or when the transaction
// was not committed. The reason stands between two sentences and therefore has to read as a
// sentence of its own.
DatabaseOpenError upgradeFailed(const QString& path, const QString& why)
{
    // Both values go into one arg() call, which fills %1 and %2 in a single pass. With two calls
    // in a row, a path that itself contains %2 would have the reason put into its middle.
    return DatabaseOpenError(QStringLiteral("Die Datenbank %1 muss für dieses Programm in ein neueres Format gebracht werden, "
                                            "doch das ist nicht gelungen: %2 Die Datei ist unverändert.")
                                 .arg(quotedPath(path), why));
}

// Throws if no copy of the older file could be kept. keepCheckedCopy() tells of a failure in its
// result, so kept has to be looked at; ignoring it would let the steps change a ledger with no
// copy to go back to.
void keepCopy(const Database& db, int format)
{
    const KeptCopy copy = keepCheckedCopy(db, upgradeCopyPath(db.path(), format));
    if (!copy.kept)
        throw upgradeFailed(db.path(), copy.failure);
}

// Runs one step and throws at the first statement that fails. sqlite3_exec() stops there, but the
// statements before it have already taken effect, so a step has to run inside the caller's
// transaction. The step from 1 also needs an engine built with FTS5 and its trigram tokenizer;
// without them CREATE VIRTUAL TABLE fails and the upgrade ends with that error.
void runStep(const Database& db, const FormatStep& step)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db.handle(), step.statements, nullptr, nullptr, &message);
    // Copied before the engine's buffer is freed. The engine's texts are UTF-8; an empty text
    // makes engineError() leave out the parentheses.
    const QString text = message ? QString::fromUtf8(message) : QString();
    // Freed before the throw below, which would otherwise leak it; on success the pointer is null
    // and the call does nothing.
    sqlite3_free(message);
    // The extended code comes from the connection because rc may be just the primary code: for a
    // moved file rc can be 8 where the extended code is 1032, for which engineError() has a text
    // of its own. It has to be read before another call on this connection replaces it.
    if (rc != SQLITE_OK)
        throw engineError(sqlite3_extended_errcode(db.handle()), text);
}

} // namespace

// Reads the format number of a file without changing it. A file that is missing, cannot be opened
// or is no database gives -1 rather than an exception, and a database whose user_version was never
// set gives 0. The caller has to sort out such numbers itself, because upgradeLedgerFormat() takes
// any number below the newest as an older format.
int storedLedgerFormat(const QString& path)
{
    sqlite3* handle = nullptr;
    int format = -1;
    // Without SQLITE_OPEN_CREATE a wrong path fails instead of leaving an empty database behind.
    // The byte array from encodeName() is a temporary that lives until the condition has been
    // evaluated, long enough for the engine to read the path.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // A file that is no database can still open without complaint, since the engine reads its
        // header only when needed; it fails here. The && keeps sqlite3_step() from running on a
        // statement that was not prepared.
        if (sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            format = sqlite3_column_int(statement, 0);
        // Has to come before the close: sqlite3_close() refuses with SQLITE_BUSY while a statement
        // is open, and the connection would stay behind with its file handle. If the prepare
        // failed, statement is null and this does nothing.
        sqlite3_finalize(statement);
    }
    // Outside the if because sqlite3_open_v2() usually hands out a connection even when it fails,
    // and that one has to be closed too. A null handle is ignored.
    sqlite3_close(handle);
    return format;
}

// Gives the copy its tag in one place, so that whoever else needs the copy's path gets the one
// keepCopy() writes to. The tag names the format before the upgrade: a ledger of format 1 is
// copied under v1.
QString upgradeCopyPath(const QString& ledgerPath, int format)
{
    return keptCopyPath(ledgerPath, QStringLiteral("v%1").arg(format));
}

// Takes the file from the given format to the newest one, all steps or none. The number is not
// checked against the file, so it has to be the one the file really holds: too low a number runs a
// step again and fails on a table that exists, too high a number skips tables the file lacks. The
// step from 1 goes over every booking for the text index and the sums, so its time grows with the
// ledger.
void upgradeLedgerFormat(const Database& db, int format)
{
    // A file already at the newest format needs no copy and no transaction. One of a higher format
    // returns here too, unchanged and without an error, so a caller that must refuse such a file
    // has to compare the number itself.
    if (format >= newestLedgerFormat)
        return;
    // Ahead of the transaction, so the copy holds the ledger before any step, and outside the try
    // block, so its error, which is already complete, isn't wrapped in a second one.
    keepCopy(db, format);
    try {
        // Inside the try block, so it is destroyed before the handler runs, and an Error from
        // opening the transaction or from commit(), say for a locked file or a full disk, gets the
        // same message as one from a step.
        Transaction transaction(db);
        for (const FormatStep& step : formatSteps) {
            // Steps the file already has are passed over. A ledger of format 1 runs the step from
            // 1 and arrives at 2; once there is a step from 2, a ledger of format 2 would skip the
            // first and run just that one.
            if (step.from >= format)
                runStep(db, step);
        }
        db.run(QStringLiteral("PRAGMA user_version = %1").arg(newestLedgerFormat));
        transaction.commit();
    } catch (const Error& error) {
        // The text from engineError() is already German with the engine's own words in
        // parentheses, so it serves as the reason; the error's number is not passed on. Exceptions
        // that are not an Error go past this handler unchanged.
        throw upgradeFailed(db.path(), error.text());
    }
}

} // namespace zelvin
