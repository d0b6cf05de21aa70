#include "core/database.h"
#include "core/errors.h"
#include "core/programfiles.h"
#include "testledger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class tst_database : public QObject {
    Q_OBJECT
private slots:
    void opensTheDeliveredLedger();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesFileInUseByBackup();
    void holdsSharedLockWhileOpen();
    void findsFileIgnoringCase();
    void valuesAreBoundNeverSpliced();
    void engineErrorCarriesNumberAndText();
    void transactionRollsBackUnlessCommitted();
    void transactionsNest();
    void germanOrderOfNames();
};

void tst_database::opensTheDeliveredLedger()
{
    TestLedger ledger(QDateTime::currentDateTime(), TestLedger::Rows::Delivered);
    Database& db = ledger.db();
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    QCOMPARE(db.value(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    QCOMPARE(db.value(QStringLiteral("SELECT Bezeichnung FROM Rubrik WHERE ID = 15")).toString(), QStringLiteral("Saldo"));
    QCOMPARE(db.value(QStringLiteral("SELECT bis FROM Rubrik WHERE ID = 15")).toString(), QStringLiteral("3999-12-31"));
    // The starter set: a cash box, a current account, a savings book, and household categories.
    QVERIFY(db.value(QStringLiteral("SELECT count(*) FROM Konto WHERE bis = '3999-12-31'")).toInt() >= 3);
    QVERIFY(db.value(QStringLiteral("SELECT count(*) FROM Rubrik WHERE Bezeichnung IN ('Miete', 'Lebensmittel', 'Gehalt')")).toInt() == 3);
}

void tst_database::refusesBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing") << "missing" << "nicht gefunden";
    QTest::newRow("a folder") << "folder" << "Unter diesem Namen steht keine Datei.";
    QTest::newRow("no database") << "text" << "keine SQLite-Datenbank";
    QTest::newRow("empty SQLite file") << "empty" << "Die Tabelle „Konto“ fehlt.";
    QTest::newRow("field missing") << "nofield" << "In der Tabelle „Buchung“ fehlt das Feld „gecheckt“.";
}

void tst_database::refusesBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("zelvin.mdb")));
    } else if (kind == QLatin1String("text")) {
        writeFile(path, "Kassenbuch 1997\nMiete 800,00\n");
    } else if (kind == QLatin1String("empty")) {
        Database::create(path, QStringLiteral("CREATE TABLE Fremd (a); DROP TABLE Fremd;"));
    } else if (kind == QLatin1String("nofield")) {
        QString schema = TestLedger::schemaScript();
        schema.replace(QStringLiteral("gecheckt       TEXT"), QStringLiteral("geprueft       TEXT"));
        schema.replace(QStringLiteral("WHERE gecheckt IS NULL"), QString());
        Database::create(path, schema);
    }
    const QByteArray before = readAll(path);

    try {
        Database::open(path);
        QFAIL("the file was opened");
    } catch (const DatabaseOpenError& error) {
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        QVERIFY2(error.message().contains(problem), qPrintable(error.message()));
    }
    // Nothing was created or changed.
    QCOMPARE(QFileInfo::exists(path), kind != QLatin1String("missing"));
    QCOMPARE(readAll(path), before);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
}

void tst_database::refusesFileInUseByBackup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    Database::create(path, TestLedger::schemaScript());
    const int backup = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(backup >= 0);
    QCOMPARE(::flock(backup, LOCK_EX | LOCK_NB), 0);
    try {
        Database::open(path);
        ::close(backup);
        QFAIL("the file was opened during a backup");
    } catch (const DatabaseOpenError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("Sicherungsprogramm")), qPrintable(error.message()));
    }
    ::close(backup);
    QVERIFY(Database::open(path)); // after the copy the ledger starts
}

void tst_database::holdsSharedLockWhileOpen()
{
    TestLedger ledger;
    const int backup = ::open(QFile::encodeName(ledger.path()).constData(), O_RDONLY);
    QVERIFY(backup >= 0);
    QCOMPARE(::flock(backup, LOCK_EX | LOCK_NB), -1);
    ledger.db().close();
    QCOMPARE(::flock(backup, LOCK_EX | LOCK_NB), 0);
    ::close(backup);
}

void tst_database::findsFileIgnoringCase()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Zelvin.MDB")), "x");
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("zelvin.mdb")), dir.filePath(QStringLiteral("Zelvin.MDB")));
    writeFile(dir.filePath(QStringLiteral("zelvin.mdb")), "y");
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("zelvin.mdb")), dir.filePath(QStringLiteral("zelvin.mdb")));
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("zelvin.hlp")), QString());
}

void tst_database::valuesAreBoundNeverSpliced()
{
    TestLedger ledger;
    const QString name = QStringLiteral("O'Brien \"Bank\" 100% ß; DROP TABLE Konto; --");
    const int id = ledger.addKonto(name);
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = ?"), {name}).toInt(), id);
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT count(*) FROM Konto")).toInt(), 1);
}

void tst_database::engineErrorCarriesNumberAndText()
{
    TestLedger ledger;
    try {
        ledger.db().run(QStringLiteral("SELECT Unbekannt FROM Buchung"));
        QFAIL("no error");
    } catch (const Error& error) {
        QCOMPARE(error.number(), 1); // SQLITE_ERROR
        QVERIFY2(error.text().contains(QStringLiteral("Unbekannt")), qPrintable(error.text()));
    }
}

void tst_database::transactionRollsBackUnlessCommitted()
{
    TestLedger ledger;
    {
        Transaction transaction(ledger.db());
        ledger.addKonto(QStringLiteral("verworfen"));
    }
    {
        Transaction transaction(ledger.db());
        ledger.addKonto(QStringLiteral("behalten"));
        transaction.commit();
    }
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT group_concat(Bezeichnung) FROM Konto")).toString(),
             QStringLiteral("behalten"));
}

void tst_database::transactionsNest()
{
    TestLedger ledger;
    {
        Transaction outer(ledger.db());
        ledger.addKonto(QStringLiteral("außen"));
        {
            Transaction inner(ledger.db());
            ledger.addKonto(QStringLiteral("innen verworfen"));
        }
        {
            Transaction inner(ledger.db());
            ledger.addKonto(QStringLiteral("innen"));
            inner.commit();
        }
        outer.commit();
    }
    {
        Transaction outer(ledger.db());
        Transaction inner(ledger.db());
        ledger.addKonto(QStringLiteral("mit dem äußeren verworfen"));
        inner.commit();
    }
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT group_concat(Bezeichnung, '/') FROM Konto")).toString(),
             QStringLiteral("außen/innen"));
}

void tst_database::germanOrderOfNames()
{
    TestLedger ledger;
    for (const char* name : {"Zeitung", "Öl", "bank", "Äpfel", "Auto", "Ofen", "apfel", "Bank"})
        ledger.addKonto(QString::fromUtf8(name));
    QSqlQuery query = ledger.db().run(QStringLiteral("SELECT Bezeichnung FROM Konto ORDER BY Bezeichnung COLLATE DEUTSCH"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    QCOMPARE(names, (QStringList{QStringLiteral("apfel"), QStringLiteral("Äpfel"), QStringLiteral("Auto"),
                                 QStringLiteral("bank"), QStringLiteral("Bank"), QStringLiteral("Ofen"),
                                 QStringLiteral("Öl"), QStringLiteral("Zeitung")}));
}

QTEST_GUILESS_MAIN(tst_database)
#include "tst_database.moc"
