#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "core/money.h"
#include "testledger.h"

#include <QSignalSpy>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

class tst_querymodel : public QObject {
    Q_OBJECT
private slots:
    void showsStoredValuesFormatted();
    void fetchesAScreenfulAtATime();
    void refreshRunsTheSameQueryAgain();
    void engineErrorOnRunIsThrown();
    void clearEndsTheStatement();
};

void tst_querymodel::showsStoredValuesFormatted()
{
    TestLedger ledger;
    FormattedQueryModel model({ColumnKind::Date, ColumnKind::Amount, ColumnKind::Text, ColumnKind::Text});
    model.run(ledger.db(), {QStringLiteral("SELECT ? AS [Datum der Buchung], ? AS Betrag, ? AS Name, NULL AS Leer"),
                            {QStringLiteral("1997-03-01"), qint64(-123456), QStringLiteral("Öl & \"Gas\"")}});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datum der Buchung"));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("01.03.1997"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("-1.234,56"));
    QCOMPARE(model.index(0, 1).data(Qt::EditRole).toLongLong(), qint64(-123456));
    QVERIFY(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QVERIFY(!(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("Öl & \"Gas\""));
    QVERIFY(model.index(0, 3).data().isNull());
}

void tst_querymodel::fetchesAScreenfulAtATime()
{
    TestLedger ledger;
    ledger.db().run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                                   "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum) SELECT 1, 1, i, '1997-03-01' FROM n"));
    FormattedQueryModel model({ColumnKind::Text, ColumnKind::Amount});
    model.run(ledger.db(), {QStringLiteral("SELECT ID, Betrag FROM Buchung ORDER BY ID"), {}});
    const int first = model.rowCount();
    QVERIFY(first > 20 && first < 150); // more than a screenful, not everything
    QVERIFY(model.canFetchMore());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    while (model.canFetchMore())
        model.fetchMore();
    QCOMPARE(model.rowCount(), 150);
    QVERIFY(inserted.count() >= 1);
    QCOMPARE(inserted.first().at(1).toInt(), first); // rows arrive after those already shown
    QCOMPARE(model.index(149, 1).data().toString(), QStringLiteral("1,50"));
    QCOMPARE(model.index(first, 1).data().toString(), formatAmount(first + 1));
}

void tst_querymodel::refreshRunsTheSameQueryAgain()
{
    TestLedger ledger;
    const int konto = ledger.addKonto(QStringLiteral("Kasse"));
    ledger.addBuchung(konto, 15, 100, QDate(1997, 3, 1));
    FormattedQueryModel model({ColumnKind::Amount});
    model.run(ledger.db(), {QStringLiteral("SELECT Betrag FROM Buchung WHERE KontoID = ?"), {konto}});
    QCOMPARE(model.rowCount(), 1);
    ledger.addBuchung(konto, 15, 200, QDate(1997, 3, 2));
    ledger.addBuchung(konto + 1, 15, 300, QDate(1997, 3, 2));
    model.refresh(ledger.db());
    QCOMPARE(model.rowCount(), 2);
}

void tst_querymodel::engineErrorOnRunIsThrown()
{
    TestLedger ledger;
    FormattedQueryModel model({});
    try {
        model.run(ledger.db(), {QStringLiteral("SELECT Unbekannt FROM Buchung"), {}});
        QFAIL("no error");
    } catch (const Error& error) {
        QCOMPARE(error.number(), 1);
        QVERIFY(error.text().contains(QStringLiteral("Unbekannt")));
    }
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canFetchMore());
}

void tst_querymodel::clearEndsTheStatement()
{
    TestLedger ledger;
    ledger.db().run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                   "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum) SELECT 1, 1, i, '1997-03-01' FROM n"));
    FormattedQueryModel model({});
    model.run(ledger.db(), {QStringLiteral("SELECT * FROM Buchung"), {}});
    QVERIFY(model.canFetchMore()); // the statement is still open
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canFetchMore());
    // No statement is left behind: the connection closes cleanly.
    ledger.db().close();
    QVERIFY(!ledger.db().isOpen());
}

QTEST_GUILESS_MAIN(tst_querymodel)
#include "tst_querymodel.moc"
