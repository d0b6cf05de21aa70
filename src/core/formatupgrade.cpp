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
