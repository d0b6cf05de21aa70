#include "formatupgrade.h"

#include "database.h"
#include "errors.h"
#include "keptcopy.h"

#include <sqlite3.h>

#include <iterator>

namespace zelvin {

namespace {

// One step of the ledger's format, from `from` to from + 1: the statements that bring a file of the
// older format to the newer one. These steps and data/schema.sql are the only places that create
// tables; what a step creates, data/schema.sql creates the same way (tst_formatupgrade compares them).
struct FormatStep {
    int from;
    const char* statements;
};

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

static_assert(std::size(formatSteps) == newestLedgerFormat - 1, "one step for every format before the newest");

QString quotedPath(const QString& path)
{
    return QStringLiteral("„%1“").arg(path);
}

DatabaseOpenError upgradeFailed(const QString& path, const QString& why)
{
    return DatabaseOpenError(QStringLiteral("Die Datenbank %1 muss für dieses Programm in ein neueres Format gebracht werden, "
                                            "doch das ist nicht gelungen: %2 Die Datei ist unverändert.")
                                 .arg(quotedPath(path), why));
}

void keepCopy(const Database& db, int format)
{
    const KeptCopy copy = keepCheckedCopy(db, upgradeCopyPath(db.path(), format));
    if (!copy.kept)
        throw upgradeFailed(db.path(), copy.failure);
}

void runStep(const Database& db, const FormatStep& step)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db.handle(), step.statements, nullptr, nullptr, &message);
    const QString text = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        throw engineError(sqlite3_extended_errcode(db.handle()), text);
}

} // namespace

QString upgradeCopyPath(const QString& ledgerPath, int format)
{
    return keptCopyPath(ledgerPath, QStringLiteral("v%1").arg(format));
}

void upgradeLedgerFormat(const Database& db, int format)
{
    if (format >= newestLedgerFormat)
        return;
    keepCopy(db, format);
    try {
        Transaction transaction(db);
        for (const FormatStep& step : formatSteps) {
            if (step.from >= format)
                runStep(db, step);
        }
        db.run(QStringLiteral("PRAGMA user_version = %1").arg(newestLedgerFormat));
        transaction.commit();
    } catch (const Error& error) {
        throw upgradeFailed(db.path(), error.text());
    }
}

} // namespace zelvin
