// A ledger file of an older format is brought to the newest at start: a checked copy of the old file
// first, then every step in one transaction; a failure leaves the file as it was.

#include "core/database.h"
#include "core/formatupgrade.h"
#include "files.h"
#include "testledger.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::contentOf;
using zelvin::test::filesIn;

namespace {

// A format-1 ledger with a transfer and a balance booking, as a user of the older program left it.
QString formatOneLedger(const QString& dir, const QString& extra = {})
{
    const QString path = QDir(dir).filePath(QStringLiteral("zelvin.mdb"));
    Database::create(path, TestLedger::formatOneScript()
                               + QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) VALUES "
                                                "(2, 19, -80000, '1997-05-01', 'Miete Mai', 0, 0), "
                                                "(2, 28, -20000, '1997-05-02', 'an die Kasse', 0, 3), "
                                                "(1, 28, 20000, '1997-05-02', 'an die Kasse', 0, 2); "
                                                "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, gecheckt) VALUES "
                                                "(3, 15, 150000, '1997-03-31', 'automatisch gebildeter Saldo', 'ja');")
                               + extra);
    return path;
}

// What a file's schema holds, comments and the layout of its text aside: type, name and statement
// of every table, index and trigger, in name order.
QStringList schemaOf(const Database& db)
{
    QStringList entries;
    QSqlQuery rows = db.run(QStringLiteral("SELECT type, name, coalesce(sql, '') FROM sqlite_master "
                                           "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    while (rows.next()) {
        QString sql = rows.value(2).toString();
        sql.remove(comment);
        sql = sql.replace(space, QStringLiteral(" ")).trimmed();
        entries << QStringLiteral("%1 %2: %3").arg(rows.value(0).toString(), rows.value(1).toString(), sql);
    }
    return entries;
}

QVariantList column(const Database& db, const QString& sql)
{
    QVariantList values;
    QSqlQuery rows = db.run(sql);
    while (rows.next())
        values << rows.value(0);
    return values;
}

// A column read from a file without the ledger's own opening (which would upgrade it).
QStringList rawColumn(const QString& path, const char* sql)
{
    QStringList values;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return values;
}

const char* const bookingsInOrder =
    "SELECT ID || ' ' || KontoID || ' ' || RubrikID || ' ' || Betrag || ' ' || Datum || ' ' || coalesce(GegenbuchungID, '') "
    "FROM Buchung ORDER BY ID";

QStringList bookingsOf(const Database& db)
{
    QStringList rows;
    for (const QVariant& row : column(db, QString::fromLatin1(bookingsInOrder)))
        rows << row.toString();
    return rows;
}

} // namespace

class tst_formatupgrade : public QObject {
    Q_OBJECT

private slots:
    void upgradesToTheSchemaOfANewFile();
    void keepsACheckedCopyOfTheOldFile();
    void neverReplacesAKeptCopy();
    void failedStepLeavesTheFileAsItWas();
    void newFileNeedsNoUpgrade();
};

void tst_formatupgrade::upgradesToTheSchemaOfANewFile()
{
    QTemporaryDir dir;
    const QString path = formatOneLedger(dir.path());
    const QStringList bookings = rawColumn(path, bookingsInOrder);
    QCOMPARE(bookings.size(), 4);

    auto upgraded = Database::open(path);
    QCOMPARE(upgraded->value(QStringLiteral("PRAGMA user_version")).toInt(), newestLedgerFormat);
    // Every booking as it was, and the tables, indexes and triggers of a file made new.
    QCOMPARE(bookingsOf(*upgraded), bookings);
    TestLedger fresh;
    QCOMPARE(schemaOf(*upgraded), schemaOf(fresh.db()));
    QCOMPARE(column(*upgraded, QStringLiteral("SELECT Name || '=' || Wert FROM Merkmal ORDER BY Name")),
             column(fresh.db(), QStringLiteral("SELECT Name || '=' || Wert FROM Merkmal ORDER BY Name")));
    QCOMPARE(upgraded->value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The text index holds the bookings the file had before, and stays in step with the later ones.
    const auto found = [&](const char* words) {
        return column(*upgraded, QStringLiteral("SELECT rowid FROM BuchungText WHERE BuchungText MATCH '%1' ORDER BY rowid")
                                     .arg(QLatin1String(words)));
    };
    QCOMPARE(found("\"kasse\""), (QVariantList{2, 3}));
    upgraded->run(QStringLiteral("UPDATE Buchung SET Bemerkung = 'Miete Juni' WHERE ID = 1"));
    QCOMPARE(found("\"miete mai\""), QVariantList{});
    QCOMPARE(found("\"miete juni\""), QVariantList{1});
    upgraded->run(QStringLiteral("INSERT INTO BuchungText (BuchungText) VALUES ('integrity-check')"));
}

void tst_formatupgrade::keepsACheckedCopyOfTheOldFile()
{
    QTemporaryDir dir;
    const QString path = formatOneLedger(dir.path());
    const QStringList bookings = rawColumn(path, bookingsInOrder);
    Database::open(path)->close();

    const QString copy = QDir(dir.path()).filePath(QStringLiteral("zelvin-v1.mdb"));
    QCOMPARE(upgradeCopyPath(path, 1), QDir(dir.path()).filePath(QStringLiteral("zelvin-v1 (2).mdb")));
    QCOMPARE(rawColumn(copy, "PRAGMA user_version"), QStringList{QStringLiteral("1")});
    QCOMPARE(rawColumn(copy, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    QCOMPARE(rawColumn(copy, bookingsInOrder), bookings);
    // No temporary file stays, and a second start keeps no second copy.
    Database::open(path)->close();
    QCOMPARE(filesIn(dir.path()), (QStringList{QStringLiteral("zelvin-v1.mdb"), QStringLiteral("zelvin.mdb")}));
}

void tst_formatupgrade::neverReplacesAKeptCopy()
{
    QTemporaryDir dir;
    const QString path = formatOneLedger(dir.path());
    const QString older = QDir(dir.path()).filePath(QStringLiteral("zelvin-v1.mdb"));
    zelvin::test::writeFile(older, "a copy the user keeps");
    Database::open(path)->close();

    QCOMPARE(contentOf(older), QByteArray("a copy the user keeps"));
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("zelvin-v1 (2).mdb"));
    QCOMPARE(rawColumn(copy, "PRAGMA user_version"), QStringList{QStringLiteral("1")});
    QCOMPARE(rawColumn(copy, "SELECT count(*) FROM Buchung"), QStringList{QStringLiteral("4")});
}

void tst_formatupgrade::failedStepLeavesTheFileAsItWas()
{
    // Another tool left a table of the name the upgrade creates: the step fails half-way.
    QTemporaryDir dir;
    const QString path = formatOneLedger(dir.path(), QStringLiteral("CREATE TABLE Merkmal (Fremd TEXT);"));
    const QByteArray before = contentOf(path);
    try {
        Database::open(path);
        QFAIL("the file was opened");
    } catch (const DatabaseOpenError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("neueres Format")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("Die Datei ist unverändert.")), qPrintable(error.message()));
    }
    QCOMPARE(contentOf(path), before);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
}

void tst_formatupgrade::newFileNeedsNoUpgrade()
{
    TestLedger ledger;
    QCOMPARE(ledger.db().value(QStringLiteral("PRAGMA user_version")).toInt(), newestLedgerFormat);
    QCOMPARE(filesIn(ledger.dir()), QStringList{QStringLiteral("zelvin.mdb")});
}

QTEST_GUILESS_MAIN(tst_formatupgrade)
#include "tst_formatupgrade.moc"
