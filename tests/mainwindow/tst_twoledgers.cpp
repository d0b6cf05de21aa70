#include "bookings/posting.h"
#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "mainwindow/overview.h"
#include "testledger.h"

#include <QTest>

#include <sqlite3.h>

using namespace zelvin;
using zelvin::test::TestLedger;

// Two ledgers open on one file, each showing a long overview, as two users on a shared folder would
// have them: the grid of one never keeps the other from booking.
class tst_twoledgers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void bookingWhileTheOtherShowsFortyYears_data();
    void bookingWhileTheOtherShowsFortyYears();

private:
    std::unique_ptr<TestLedger> m_ledger;
    int m_konto = 0;
    int m_rubrik = 0;
};

void tst_twoledgers::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_konto = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_ledger->addKonto(QStringLiteral("Bargeld"));
    m_rubrik = m_ledger->addRubrik(QStringLiteral("Miete"));
    // More than a few windows of bookings over forty years, on both accounts.
    m_ledger->db().run(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
        "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
        "SELECT (SELECT min(ID) FROM Konto) + i % 2, ?, -i, date('1960-01-01', '+' || (i * 5) || ' days'), '-', 0, 0 FROM n"),
        {m_rubrik});
}

void tst_twoledgers::bookingWhileTheOtherShowsFortyYears_data()
{
    QTest::addColumn<bool>("firstShows");
    QTest::addColumn<bool>("byAccount");
    QTest::newRow("the second shows by date, the first books") << false << false;
    QTest::newRow("the first shows by account, the second books") << true << true;
    QTest::newRow("the first shows by date, the second books") << true << false;
}

void tst_twoledgers::bookingWhileTheOtherShowsFortyYears()
{
    QFETCH(bool, firstShows);
    QFETCH(bool, byAccount);
    std::unique_ptr<Database> second = Database::open(m_ledger->path());
    Database& showing = firstShows ? m_ledger->db() : *second;
    Database& booking = firstShows ? *second : m_ledger->db();
    // No patience: a lock left behind by the showing grid would refuse the booking at once.
    sqlite3_busy_timeout(booking.handle(), 0);

    const RecordSource forty = overviewSource(QDate(1960, 1, 1), QDate(2001, 12, 31), OverviewMode::AllBookings, {},
                                              byAccount ? OverviewOrder::ByAccountThenDate : OverviewOrder::ByDate);
    FormattedQueryModel grid(overviewColumns());
    grid.run(showing, forty);
    grid.index(10, 0).data(); // the first screenful is on the screen
    grid.countAll();
    const int before = grid.rowCount();
    QCOMPARE(before, 3000);
    grid.index(before / 2, 0).data(); // the scroll bar dragged to the middle
    grid.index(before / 2 + 70, 0).data(); // and on a little

    const qint64 id = postBooking(booking, {-1000, m_konto, 0, m_rubrik, QDate(1980, 6, 1), QStringLiteral("Miete Juni"), 0, false});
    QVERIFY(id > 0);
    QVERIFY(sqlite3_get_autocommit(booking.handle()));
    QVERIFY(sqlite3_get_autocommit(showing.handle()));

    grid.refresh(showing);
    grid.countAll();
    QCOMPARE(grid.rowCount(), before + 1);
}

QTEST_GUILESS_MAIN(tst_twoledgers)
#include "tst_twoledgers.moc"
