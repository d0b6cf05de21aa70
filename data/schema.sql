-- The ledger database "zelvin.mdb": its tables, their indexes and the delivered rows, in the newest format.
-- An older file is brought to this format by the steps of src/core/formatupgrade.cpp, which create the
-- same tables the same way.
-- Dates are ISO text (YYYY-MM-DD, open end 3999-12-31), amounts whole cents (INTEGER).

PRAGMA journal_mode = DELETE;

BEGIN;

-- The ledger's format mark (src/core/formatupgrade.h): the program upgrades an older file and refuses a newer one.
PRAGMA user_version = 2;

CREATE TABLE Konto (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Bezeichnung TEXT,   -- the account's name (up to 20 characters)
    Bemerkung   TEXT,   -- remark, "-" when left empty (up to 100 characters)
    von         TEXT,   -- day of creation
    bis         TEXT    -- end of validity: 3999-12-31 while live, the day of deletion after it
);

CREATE TABLE Rubrik (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Bezeichnung TEXT,
    Bemerkung   TEXT,
    von         TEXT,
    bis         TEXT
);

CREATE TABLE Buchung (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    KontoID        INTEGER,
    RubrikID       INTEGER, -- 15: balance booking written by freezing
    Betrag         INTEGER, -- cents: expense negative, income positive
    Datum          TEXT,
    Bemerkung      TEXT,    -- "-" when left empty (up to 100 characters)
    DauerbuchungID INTEGER, -- 0 by hand, else the standing order; empty for a balance booking
    GegenbuchungID INTEGER, -- 0 without counter-booking, else the partner row; empty for a balance booking
    gecheckt       TEXT     -- 'ja' once ticked off against the bank statement, else NULL
);

CREATE TABLE Dauerbuchung (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    KontoID        INTEGER,
    RubrikID       INTEGER,
    Betrag         INTEGER, -- cents per occurrence
    Erste          TEXT,
    Letzte         TEXT,
    Zahlweise      TEXT,    -- m, v, h or j
    Bemerkung      TEXT,
    GegenbuchungID INTEGER  -- 0, or the partner standing order
);

CREATE INDEX BuchungDatum ON Buchung (Datum);
CREATE INDEX BuchungKontoDatum ON Buchung (KontoID, Datum, Betrag);
CREATE INDEX BuchungRubrikDatum ON Buchung (RubrikID, Datum, Betrag);
-- The bookings not ticked off: "ja" in any letter case is ticked, an empty field or any other text is
-- not. The program opens a ledger with the older BuchungUngecheckt (gecheckt IS NULL) and puts this one
-- in its place (src/core/checkmark.cpp holds the same statement).
CREATE INDEX BuchungOffen ON Buchung (Datum) WHERE gecheckt IS NOT 'ja' COLLATE NOCASE;
CREATE INDEX BuchungDauerbuchung ON Buchung (DauerbuchungID);
CREATE INDEX KontoBezeichnung ON Konto (Bezeichnung);
CREATE INDEX RubrikBezeichnung ON Rubrik (Bezeichnung);
CREATE INDEX DauerbuchungPartner ON Dauerbuchung (GegenbuchungID);

-- Format 2 --

-- What the ledger says of itself, a value per name: 'Waehrung', the currency of every amount ('DM' or 'EUR').
CREATE TABLE Merkmal (
    Name TEXT PRIMARY KEY,
    Wert TEXT
);
INSERT INTO Merkmal (Name, Wert) VALUES ('Waehrung', 'DM');
-- 'Euroumstellung': the day a DM ledger changed to EUR, written only by the Euro changeover (src/euro/changeover.h).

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

-- The budget: the amount planned for a category in a month ('YYYY-MM'), whole cents that the user plans
-- to spend (src/categories/budget.h); a month without a row has nothing planned.
CREATE TABLE Budget (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    RubrikID INTEGER,
    Monat    TEXT,
    Betrag   INTEGER
);
CREATE UNIQUE INDEX BudgetRubrikMonat ON Budget (RubrikID, Monat);

-- The undo history (src/core/commandhistory.h): per command its name as the menu shows it, when it
-- ran, how many rows it changed, the changes as a changeset of SQLite's session extension, and
-- whether it is undone (1: redo brings it back).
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
-- The bookings freezing replaced by balance bookings (src/core/bookingarchive.h), as they were, each
-- with the ID of the balance booking that took its place; no list, sum or report of the ledger reads
-- them. Undoing the freezing moves them back into Buchung.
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

-- The balance category that freezing books on; it must keep ID 15.
INSERT INTO Rubrik (ID, Bezeichnung, Bemerkung, von, bis) VALUES (15, 'Saldo', '-', date('now'), '3999-12-31');

-- A starter set for a household.
INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES
    ('Bargeld', 'Geldbörse und Haushaltskasse', date('now'), '3999-12-31'),
    ('Girokonto', 'laufendes Konto', date('now'), '3999-12-31'),
    ('Sparbuch', '-', date('now'), '3999-12-31');

INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES
    ('Gehalt', '-', date('now'), '3999-12-31'),
    ('Kindergeld', '-', date('now'), '3999-12-31'),
    ('Zinsen', '-', date('now'), '3999-12-31'),
    ('Miete', '-', date('now'), '3999-12-31'),
    ('Nebenkosten', 'Strom, Wasser, Heizung', date('now'), '3999-12-31'),
    ('Lebensmittel', '-', date('now'), '3999-12-31'),
    ('Kleidung', '-', date('now'), '3999-12-31'),
    ('Versicherungen', '-', date('now'), '3999-12-31'),
    ('Auto', 'Benzin, Steuer, Werkstatt', date('now'), '3999-12-31'),
    ('Telefon', '-', date('now'), '3999-12-31'),
    ('Freizeit', '-', date('now'), '3999-12-31'),
    ('Geschenke', '-', date('now'), '3999-12-31'),
    ('Umbuchung', 'Geld zwischen eigenen Konten', date('now'), '3999-12-31');

COMMIT;
