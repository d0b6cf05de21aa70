// A ledger file whose amounts no booking can have (written by another program, or taken over from a
// statement before the readers refused such amounts): its sums are reported as an overflow ("Überlauf"),
// never wrapped round into a figure that looks right, and never crash the program.

#include "core/errors.h"
#include "history/monthlyhistory.h"
#include "mainwindow/overview.h"
#include "testledger.h"

#include <QTest>

#include <limits>

using namespace zelvin;
using zelvin::test::TestLedger;

class tst_sumoverflow : public QObject {
    Q_OBJECT
private slots:
    void addsExactlyOrRefuses_data();
    void addsExactlyOrRefuses();
    void sumsOfAStoredFileAreReported_data();
    void sumsOfAStoredFileAreReported();
};

void tst_sumoverflow::addsExactlyOrRefuses_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<bool>("fits");
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    QTest::newRow("ordinary") << qint64(-68000) << qint64(250000) << true;
    QTest::newRow("just fits") << most - 1 << qint64(1) << true;
    QTest::newRow("one above") << most << qint64(1) << false;
    QTest::newRow("below the least") << -most << qint64(-2) << false;
}

void tst_sumoverflow::addsExactlyOrRefuses()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(bool, fits);
    try {
        QCOMPARE(addAmounts(a, b), a + (fits ? b : 0));
        QVERIFY(fits);
    } catch (const Error& error) {
        QVERIFY(!fits);
        QCOMPARE(error.number(), 6);
        QVERIFY2(error.text().startsWith(QStringLiteral("Überlauf: Die Summe der Beträge ist größer")), qPrintable(error.text()));
    }
}

void tst_sumoverflow::sumsOfAStoredFileAreReported_data()
{
    // Summed by the engine in one statement, or stretch by stretch in the program.
    QTest::addColumn<QDate>("second");
    QTest::newRow("on one day") << QDate(1997, 5, 2);
    QTest::newRow("years apart") << QDate(2010, 5, 2);
}

void tst_sumoverflow::sumsOfAStoredFileAreReported()
{
    QFETCH(QDate, second);
    TestLedger l;
    const int konto = l.addKonto(QStringLiteral("Girokonto"));
    const int rubrik = l.addRubrik(QStringLiteral("Gehalt"));
    const qint64 huge = std::numeric_limits<qint64>::max() / 2 + 1;
    l.addBuchung(konto, rubrik, huge, QDate(1997, 5, 2));
    l.addBuchung(konto, rubrik, huge, second);
    const auto reported = [](const auto& sum) {
        try {
            sum();
        } catch (const Error& error) {
            return error.text().startsWith(QStringLiteral("Überlauf: Die Summe der Beträge ist größer"));
        }
        return false;
    };
    QVERIFY(reported([&] { accountTotal(l.db(), QDate(1990, 1, 1), QDate(2020, 12, 31), QStringLiteral("Girokonto")); }));
    QVERIFY(reported([&] { monthlyHistory(l.db(), {HistoryChoice::Kind::Account, konto}, QDate(1997, 1, 1), QDate(2011, 12, 31)).totalIncome(); }));
}

QTEST_GUILESS_MAIN(tst_sumoverflow)
#include "tst_sumoverflow.moc"
