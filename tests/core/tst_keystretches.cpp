#include "core/database.h"
#include "core/errors.h"
#include "core/keyedquery.h"
#include "core/keystretches.h"
#include "core/dates.h"
#include "core/sqlstatement.h"
#include "mainwindow/overview.h"
#include "slowrows.h"
#include "testledger.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

// Work over many rows done in short stretches of the sort key: the count of a grid's result and the
// total of an account's view. Whatever the stretches, together they hold every row of the range once.
class tst_keystretches : public QObject {
    Q_OBJECT
private slots:
    void stretchesHoldEveryRowOnce_data();
    void stretchesHoldEveryRowOnce();
    void numberKeysAndOddTexts();
    void longStatementIsInterrupted();
    void slowDayIsCountedWholeOnce();
    void stretchesFollowTheTimeTheyTake();
    void totalInStepsIsTheTotal_data();
    void totalInStepsIsTheTotal();
};

namespace {

// 600 bookings over two years and a half on two accounts, dates not written in order, with a gap of
// four months without any booking.
struct Ledger {
    Ledger()
    {
        giro = ledger.addKonto(QStringLiteral("Girokonto"));
        kasse = ledger.addKonto(QStringLiteral("Kasse"));
        miete = ledger.addRubrik(QStringLiteral("Miete"));
        Transaction transaction(ledger.db());
        for (int i = 0; i < 600; ++i) {
            QDate date = QDate(1996, 1, 1).addDays((i * 53) % 900);
            if (date > QDate(1996, 6, 1) && date < QDate(1996, 10, 1))
                date = date.addMonths(4);
            ledger.addBuchung(i % 3 ? giro : kasse, miete, (i % 7 - 3) * 1001, date);
        }
        transaction.commit();
    }
    TestLedger ledger;
    int giro = 0, kasse = 0, miete = 0;
};

// A result over Buchung by date whose part runs zelvin_slow on every row.
std::shared_ptr<KeyedResult> byDate()
{
    auto result = std::make_shared<KeyedResult>();
    result->select = QStringLiteral("SELECT Datum, ID FROM Buchung");
    result->table = QStringLiteral("Buchung");
    result->sortKey = QStringLiteral("Buchung.Datum");
    result->idKey = QStringLiteral("Buchung.ID");
    result->sortColumn = 0;
    result->idColumn = 1;
    return result;
}
const ResultPart throughSlow{QStringLiteral("zelvin_slow(Buchung.ID) = 0"), {}};

// perDay bookings on each of the days from the first on.
void bookDays(const Database& db, const QDate& first, int days, int perDay)
{
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                          "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                          "SELECT 1, 1, 100, date(?, '+' || (i / ?) || ' days'), '-', 0, 0 FROM n"),
           {days * perDay, isoDate(first), perDay});
}

qint64 countAtOnce(Database& db, const KeyedResult& result)
{
    return SqlStatement(db, aggregateQuery(db, result, QStringLiteral("count(*)")).sql,
                     aggregateQuery(db, result, QStringLiteral("count(*)")).values)
        .single()
        .toLongLong();
}

} // namespace

void tst_keystretches::stretchesHoldEveryRowOnce_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<qint64>("length");
    const QList<std::pair<QDate, QDate>> ranges{{QDate(1990, 1, 1), QDate(2000, 1, 1)},
                                                {QDate(1996, 3, 15), QDate(1997, 2, 28)},
                                                {QDate(1996, 7, 1), QDate(1996, 7, 31)}, // no booking
                                                {QDate(1997, 1, 1), QDate(1996, 1, 1)}}; // reversed
    for (const auto& [from, to] : ranges) {
        for (const qint64 length : {1, 3, 31, 400, 0}) {
            QTest::addRow("%s..%s, %lld days", qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)),
                          length)
                << from << to << length;
        }
    }
}

void tst_keystretches::stretchesHoldEveryRowOnce()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(qint64, length);
    Ledger l;
    Database& db = l.ledger.db();
    const auto result = overviewSource(from, to, OverviewMode::Account, QStringLiteral("Girokonto")).keyed;
    const QList<ResultPart> parts = partsOf(db, *result);
    QCOMPARE(parts.size(), 1);
    KeyStretches stretches(db, result, parts.first(), QStringLiteral("count(*)"));
    if (length > 0)
        stretches.setFixedLength(length);
    qint64 rows = 0;
    int count = 0;
    QVariant previous;
    while (const std::optional<KeyStretches::Stretch> stretch = stretches.next()) {
        rows += stretch->value.toLongLong();
        ++count;
        // Each stretch ends after the one before, and what it holds is what lies after that one up
        // to its own end.
        QVERIFY(!previous.isValid() || QVariant::compare(previous, stretch->last) == QPartialOrdering::Less);
        const QVariant lower = previous.isValid() ? previous : result->from;
        const QString sql = QStringLiteral("SELECT count(*) FROM Buchung WHERE Datum %1 ? AND Datum <= ? AND KontoID = ?")
                                .arg(previous.isValid() ? QStringLiteral(">") : QStringLiteral(">="));
        QCOMPARE(SqlStatement(db, sql, {lower, stretch->last, l.giro}).single().toLongLong(), stretch->value.toLongLong());
        previous = stretch->last;
    }
    QVERIFY(stretches.done());
    QCOMPARE(rows, countAtOnce(db, *result));
    if (length == 1 && rows > 0)
        QVERIFY(count > 100); // a day a stretch: one for each day from the first booking to the last
}

void tst_keystretches::numberKeysAndOddTexts()
{
    // A result ordered by a number (the standing-order list goes by ID) is gone through in stretches
    // of numbers. A date that is no ISO date (another program wrote it) cannot be stepped on from:
    // as the first date of the range it makes one stretch of the whole range, and every row is
    // still held once.
    Ledger l;
    Database& db = l.ledger.db();
    l.ledger.addBuchung(l.giro, l.miete, 5, QDate(1996, 5, 5));
    db.run(QStringLiteral("UPDATE Buchung SET Datum = '1995-5-5' WHERE ID = (SELECT max(ID) FROM Buchung)"));

    auto byId = std::make_shared<KeyedResult>();
    byId->select = QStringLiteral("SELECT ID FROM Buchung");
    byId->table = QStringLiteral("Buchung");
    byId->sortKey = QStringLiteral("Buchung.ID");
    byId->idKey = QStringLiteral("Buchung.ID");
    KeyStretches numbers(db, byId, {}, QStringLiteral("count(*)"));
    numbers.setFixedLength(50);
    qint64 rows = 0;
    int count = 0;
    while (const auto stretch = numbers.next()) {
        rows += stretch->value.toLongLong();
        ++count;
    }
    QCOMPARE(rows, 601);
    QCOMPARE(count, 12); // IDs 1..51, then 52..101, ..., 552..601

    const auto dates = overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode::AllBookings).keyed;
    KeyStretches odd(db, dates, {}, QStringLiteral("count(*)"));
    odd.setFixedLength(7);
    rows = 0;
    count = 0;
    while (const auto stretch = odd.next()) {
        rows += stretch->value.toLongLong();
        ++count;
    }
    QCOMPARE(rows, countAtOnce(db, *dates));
    QCOMPARE(rows, 601);
    QCOMPARE(count, 1);
}

void tst_keystretches::longStatementIsInterrupted()
{
    TestLedger ledger;
    const QString endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000) "
                                           "SELECT count(*) FROM n");
    QElapsedTimer clock;
    clock.start();
    try {
        const StatementDeadline deadline(ledger.db(), QDeadlineTimer(20));
        SqlStatement(ledger.db(), endless).single();
        QFAIL("not interrupted");
    } catch (const Error& error) {
        QVERIFY(StatementDeadline::wasInterrupted(error));
    }
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Once the deadline is gone, statements run to their end again.
    QCOMPARE(SqlStatement(ledger.db(), QStringLiteral("SELECT 7")).single().toInt(), 7);
    QVERIFY(ledger.db().value(QStringLiteral("SELECT count(*) FROM Buchung")).isValid());
}

// A stretch that runs past the deadline is tried again shorter; a stretch of one day cannot be made
// shorter, so a day that alone takes longer than the deadline is counted whole, once, whatever it takes.
void tst_keystretches::slowDayIsCountedWholeOnce()
{
    TestLedger ledger;
    const Database& db = ledger.db();
    bookDays(db, QDate(1996, 1, 1), 50, 400);
    // The first booking of 20 January takes longer than the deadline, the other 399 of that day follow it
    // (enough work for the engine to look at the deadline after it).
    const qint64 slowRow = db.value(QStringLiteral("SELECT min(ID) FROM Buchung WHERE Datum = '1996-01-20'")).toLongLong();
    zelvin::test::SlowRows slow(db, 12);
    slow.costOf[slowRow] = KeyStretches::interruptAfterMilliseconds + 15;
    KeyStretches stretches(db, byDate(), throughSlow, QStringLiteral("count(*)"));
    qint64 rows = 0;
    QVariant previous;
    QString slowStretch;
    try {
        while (const std::optional<KeyStretches::Stretch> stretch = stretches.next()) {
            rows += stretch->value.toLongLong();
            if (previous.toString() < QLatin1String("1996-01-20") && stretch->last.toString() >= QLatin1String("1996-01-20"))
                slowStretch = previous.toString() + QStringLiteral("..") + stretch->last.toString();
            previous = stretch->last;
        }
    } catch (const Error& error) {
        QFAIL(qPrintable(error.text()));
    }
    QCOMPARE(rows, 20000);
    // Longer stretches over it were interrupted and tried again shorter, down to the day itself,
    // which ran to its end once.
    QCOMPARE(slowStretch, QStringLiteral("1996-01-19..1996-01-20"));
    QVERIFY2(slow.calls.value(slowRow) >= 2, qPrintable(QString::number(slow.calls.value(slowRow))));
}

// The length of a stretch follows the time it takes: over days whose rows are slow the stretches
// shrink to one day, over quick days they grow again, so that both take few statements of a few
// milliseconds. The rows' cost is a lower bound the machine cannot undercut.
void tst_keystretches::stretchesFollowTheTimeTheyTake()
{
    TestLedger ledger;
    const Database& db = ledger.db();
    bookDays(db, QDate(1996, 1, 1), 120, 1); // slow: 4 ms a row, each stretch of two days or more too slow
    bookDays(db, QDate(1996, 5, 1), 400, 1); // quick
    zelvin::test::SlowRows slow(db, 1000);
    const qint64 lastSlow = db.value(QStringLiteral("SELECT max(ID) FROM Buchung WHERE Datum < '1996-05-01'")).toLongLong();
    for (qint64 id = 1; id <= lastSlow; ++id)
        slow.costOf[id] = 2 * KeyStretches::stretchMilliseconds - 2;
    KeyStretches stretches(db, byDate(), throughSlow, QStringLiteral("count(*)"));
    QList<qint64> slowDays; // the rows (one a day) of each stretch over the slow days
    int quickStretches = 0;
    qint64 rows = 0;
    while (const std::optional<KeyStretches::Stretch> stretch = stretches.next()) {
        rows += stretch->value.toLongLong();
        if (stretch->last.toString() < QLatin1String("1996-05-01"))
            slowDays << stretch->value.toLongLong();
        else
            ++quickStretches;
    }
    QCOMPARE(rows, 520);
    // Every stretch over the slow days is shorter than the one before until one holds a single day;
    // from there on each holds one.
    QVERIFY2(slowDays.size() >= 30, qPrintable(QString::number(slowDays.size())));
    const auto one = std::find(slowDays.begin(), slowDays.end(), 1);
    QVERIFY(one - slowDays.begin() <= 6);
    QVERIFY2(std::all_of(one, slowDays.end() - 1, [](qint64 days) { return days == 1; }), "a slow stretch grew");
    // Over the 400 quick days the stretches double: a few statements, not one a day.
    QVERIFY2(quickStretches < 40, qPrintable(QString::number(quickStretches)));
}

void tst_keystretches::totalInStepsIsTheTotal_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Cents>("expected");
    QTest::newRow("account") << int(OverviewMode::Account) << QStringLiteral("Girokonto") << Cents(-4004);
    QTest::newRow("account, other case") << int(OverviewMode::Account) << QStringLiteral("KASSE") << Cents(-1001);
    QTest::newRow("category") << int(OverviewMode::Category) << QStringLiteral("Miete") << Cents(-5005);
    QTest::newRow("no such name") << int(OverviewMode::Account) << QStringLiteral("Urlaub") << Cents(0);
}

void tst_keystretches::totalInStepsIsTheTotal()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(Cents, expected);
    Ledger l;
    Database& db = l.ledger.db();
    const QString column = mode == int(OverviewMode::Account) ? QStringLiteral("KontoID") : QStringLiteral("RubrikID");
    const QString table = mode == int(OverviewMode::Account) ? QStringLiteral("Konto") : QStringLiteral("Rubrik");
    // The expected figure by hand, and as plain SQL over the whole period.
    const Cents byQuery = db.value(QStringLiteral("SELECT coalesce(sum(Betrag), 0) FROM Buchung WHERE %1 IN (SELECT ID FROM %2 "
                                                  "WHERE lower(Bezeichnung) = lower(?))").arg(column, table),
                                   {name})
                              .toLongLong();
    QCOMPARE(byQuery, expected);

    const RecordSource view = overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode(mode), name);
    ViewTotal total(db, view);
    int steps = 1;
    while (!total.sumSome(QDeadlineTimer(0))) // a stretch a step, as between the user's events
        ++steps;
    QCOMPARE(total.total(), expected);
    QVERIFY2(expected == 0 || steps > 3, qPrintable(QString::number(steps)));
    QCOMPARE(mode == int(OverviewMode::Account) ? accountTotal(db, QDate(1990, 1, 1), QDate(2000, 1, 1), name)
                                                : categoryTotal(db, QDate(1990, 1, 1), QDate(2000, 1, 1), name),
             expected);
}

QTEST_GUILESS_MAIN(tst_keystretches)
#include "tst_keystretches.moc"
