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
