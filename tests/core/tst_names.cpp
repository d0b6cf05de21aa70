/*
 * Checks which names of accounts and categories are listed, in what order, and which ID a name
 * leads to. Each test fills a TestLedger of its own with entries that may carry an end date. It
 * then passes the time of the ledger's clock to liveNames or idForName, so the results do not
 * depend on the day the test runs.
 */
#include "core/names.h"
#include "testledger.h"

#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

// The ledger's clock stands at 31.05.1997, 12:00.
class tst_names : public QObject {
    Q_OBJECT
private slots:
    void liveEntriesOnly_data();
    void liveEntriesOnly();
    void germanOrderWithDuplicates();
    void emptyTableGivesEmptyList();
    void idPrefersTheLiveEntry();
};

// An entry is live while its end is empty or not before now. A date alone counts from midnight, so
// "1997-05-31" is already past at 12:00, while an end at exactly 12:00:00 is still listed.
void tst_names::liveEntriesOnly_data()
{
    QTest::addColumn<QVariant>("bis");
    QTest::addColumn<bool>("listed");
    QTest::newRow("open end") << QVariant(QStringLiteral("3999-12-31")) << true;
    QTest::newRow("empty end date") << QVariant() << true;
    QTest::newRow("deleted today") << QVariant(QStringLiteral("1997-05-31")) << false;
    QTest::newRow("deleted earlier") << QVariant(QStringLiteral("1996-01-01")) << false;
    QTest::newRow("ends tomorrow") << QVariant(QStringLiteral("1997-06-01")) << true;
    QTest::newRow("ends at this very moment") << QVariant(QStringLiteral("1997-05-31 12:00:00")) << true;
}

void tst_names::liveEntriesOnly()
{
    QFETCH(QVariant, bis);
    QFETCH(bool, listed);
    TestLedger ledger;
    ledger.addKonto(QStringLiteral("Girokonto"), bis);
    ledger.addRubrik(QStringLiteral("Miete"), bis);
    const QDateTime now = ledger.clock().now();
    QCOMPARE(liveNames(ledger.db(), MasterTable::Konto, now).contains(QStringLiteral("Girokonto")), listed);
    QCOMPARE(liveNames(ledger.db(), MasterTable::Rubrik, now).contains(QStringLiteral("Miete")), listed);
}

void tst_names::germanOrderWithDuplicates()
{
    TestLedger ledger;
    // Umlauts sort with their base letters, "bank" comes before "Bank", and a name entered twice
    // is listed twice.
    for (const char* name : {"Zeitung", "Übrige", "bank", "Sparbuch", "Bank", "Ärzte", "Bank"})
        ledger.addRubrik(QString::fromUtf8(name));
    ledger.addRubrik(QStringLiteral("Alt"), QStringLiteral("1990-01-01"));
    // "Saldo" is expected although it is not added here: a new TestLedger already has that
    // category.
    QCOMPARE(liveNames(ledger.db(), MasterTable::Rubrik, ledger.clock().now()),
             (QStringList{QStringLiteral("Ärzte"), QStringLiteral("bank"), QStringLiteral("Bank"), QStringLiteral("Bank"),
                          QStringLiteral("Saldo"), QStringLiteral("Sparbuch"), QStringLiteral("Übrige"),
                          QStringLiteral("Zeitung")}));
}

void tst_names::emptyTableGivesEmptyList()
{
    TestLedger ledger;
    ledger.addKonto(QStringLiteral("gelöscht"), QStringLiteral("1997-05-30"));
    QCOMPARE(liveNames(ledger.db(), MasterTable::Konto, ledger.clock().now()), QStringList());
}

void tst_names::idPrefersTheLiveEntry()
{
    TestLedger ledger;
    const QDateTime now = ledger.clock().now();
    const int deleted = ledger.addKonto(QStringLiteral("Kasse"), QStringLiteral("1997-01-01"));
    // With no live entry of that name, the deleted one is still found.
    QCOMPARE(idForName(ledger.db(), MasterTable::Konto, QStringLiteral("Kasse"), now), std::optional<int>(deleted));
    const int live = ledger.addKonto(QStringLiteral("Kasse"));
    // Both entries now carry the same name, and the live one wins over the older, deleted one.
    QCOMPARE(idForName(ledger.db(), MasterTable::Konto, QStringLiteral("Kasse"), now), std::optional<int>(live));
    // Exact names: letter case counts, and quotes are ordinary characters.
    QCOMPARE(idForName(ledger.db(), MasterTable::Konto, QStringLiteral("kasse"), now), std::nullopt);
    const int quoted = ledger.addKonto(QStringLiteral("Omas \"Sparstrumpf\" 'alt'"));
    QCOMPARE(idForName(ledger.db(), MasterTable::Konto, QStringLiteral("Omas \"Sparstrumpf\" 'alt'"), now),
             std::optional<int>(quoted));
}

QTEST_GUILESS_MAIN(tst_names)
#include "tst_names.moc"
