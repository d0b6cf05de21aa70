#include "core/database.h"
#include "core/dates.h"
#include "core/formattedquerymodel.h"
#include "core/keyedquery.h"
#include "core/money.h"
#include "mainwindow/overview.h"
#include "slowrows.h"
#include "gridtesting.h"
#include "testledger.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>

#include <random>

using namespace zelvin;

Q_DECLARE_METATYPE(zelvin::RecordSource)
using zelvin::test::TestLedger;

namespace {

// No statement of the connection is stepping and no transaction is open: nothing holds a read lock
// on the file between two reads.
bool nothingOpen(Database& db)
{
    sqlite3* handle = db.handle();
    for (sqlite3_stmt* statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement)) {
        if (sqlite3_stmt_busy(statement))
            return false;
    }
    return sqlite3_get_autocommit(handle) != 0;
}

// The IDs (last column) of the rows first..first+count-1 as the model shows them.
QList<qint64> idsShown(const FormattedQueryModel& model, int first, int count)
{
    QList<qint64> ids;
    const int column = model.columnCount() - 1;
    for (int row = first; row < first + count && row < model.rowCount(); ++row)
        ids << model.index(row, column).data(Qt::EditRole).toLongLong();
    return ids;
}

// The IDs of the whole result, as one query gives them in one go.
QList<qint64> idsOf(Database& db, const RecordSource& source)
{
    const RecordSource plain = plainQuery(db, source);
    QSqlQuery query = db.run(plain.sql, plain.values);
    QList<qint64> ids;
    while (query.next())
        ids << query.value(query.record().count() - 1).toLongLong();
    return ids;
}

// A ledger of 1500 bookings on 90 days (about 17 a day, so that one day's bookings span a read),
// on six accounts, two of them of the same name, with German names that sort apart from their
// letter codes.
struct LargeLedger {
    LargeLedger()
    {
        const QStringList names{QStringLiteral("Girokonto"), QStringLiteral("bank"), QStringLiteral("Bargeld"),
                                QStringLiteral("Ärztekasse"), QStringLiteral("Zeitung"), QStringLiteral("Girokonto")};
        for (const QString& name : names)
            accounts << ledger.addKonto(name);
        categories << ledger.addRubrik(QStringLiteral("Miete")) << ledger.addRubrik(QStringLiteral("Gehalt"));
        Transaction transaction(ledger.db());
        for (int i = 0; i < 1500; ++i) {
            // Bookings are not written in date order, as a standing order or a late entry writes them.
            const QDate date = QDate(1997, 1, 1).addDays((i * 37) % 90);
            ledger.addBuchung(accounts[(i * 7) % accounts.size()], categories[i % 3 == 0 ? 1 : 0], i + 1, date,
                              QStringLiteral("Nr. %1").arg(i));
        }
        transaction.commit();
    }

    TestLedger ledger;
    QList<int> accounts;
    QList<int> categories;
};

} // namespace

class tst_querymodel : public QObject {
    Q_OBJECT
private slots:
    void showsStoredValuesFormatted();
    void readsTheFirstRowsThenCounts();
    void refreshRunsTheSameQueryAgain();
    void engineErrorOnRunIsThrown();
    void clearEndsTheStatement();
    void rowsAnywhereAreTheRightOnes_data();
    void rowsAnywhereAreTheRightOnes();
    void scrollingBothWaysShowsEveryRowOnce_data();
    void scrollingBothWaysShowsEveryRowOnce();
    void countedAsFarAsARow();
    void firstReadAroundOneRead_data();
    void firstReadAroundOneRead();
    void rowsCountedAreShownAfterAWhile();
    void farReadGoesOnOverAnAccountsEnd();
    void lastRowsBeforeTheCount_data();
    void lastRowsBeforeTheCount();
    void plainQueryIsReadInWindowsToo();
    void memoryStaysBounded();
    void rowsDeletedOrAddedBetweenReads();
    void bookingWithoutAccountCorrectsTheCount();
    void anotherConnectionWritesWhileTheGridShowsRows();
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

void tst_querymodel::readsTheFirstRowsThenCounts()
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
    QSignalSpy wanted(&model, &FormattedQueryModel::countWanted);
    model.fetchMore(); // a view's request: it counts nothing itself, so that the view paints first
    QCOMPARE(wanted.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), first);
    while (!model.countSome()) { // the data control's steps
    }
    QCOMPARE(model.rowCount(), 150);
    QVERIFY(!model.canFetchMore());
    QCOMPARE(inserted.count(), 1);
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
        QCOMPARE(error.number(), engineErrorBase + 1); // the engine's SQLITE_ERROR, worded in German
        QVERIFY(error.text().startsWith(QStringLiteral("Die Datenbank meldet einen Fehler.")));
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

void tst_querymodel::rowsAnywhereAreTheRightOnes_data()
{
    QTest::addColumn<RecordSource>("source");
    QTest::addColumn<qint64>("stretchLength");
    const QDate from(1997, 1, 5);
    const QDate to(1997, 3, 20);
    const QList<std::pair<const char*, RecordSource>> sources{
        {"all by date", overviewSource(from, to, OverviewMode::AllBookings)},
        {"all by account", overviewSource(from, to, OverviewMode::AllBookings, {}, OverviewOrder::ByAccountThenDate)},
        {"one account", overviewSource(from, to, OverviewMode::Account, QStringLiteral("Bargeld"))},
        {"two accounts of one name", overviewSource(from, to, OverviewMode::Account, QStringLiteral("Girokonto"))},
        {"category", overviewSource(from, to, OverviewMode::Category, QStringLiteral("Miete"))},
        {"the whole ledger by account",
         overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode::AllBookings, {}, OverviewOrder::ByAccountThenDate)},
        {"no such account", overviewSource(from, to, OverviewMode::Account, QStringLiteral("Urlaub"))},
    };
    // The count goes through each part in stretches of days and marks where each ends: a stretch of
    // one day holds about 17 bookings (many marks, rows found from the mark before them), one of a
    // week about 120; stretches sized by time take the ledger in one or two.
    for (const auto& [name, source] : sources) {
        QTest::addRow("%s, a day a stretch", name) << source << qint64(1);
        QTest::addRow("%s, a week a stretch", name) << source << qint64(7);
        QTest::addRow("%s, stretches sized by time", name) << source << qint64(0);
    }
}

void tst_querymodel::rowsAnywhereAreTheRightOnes()
{
    QFETCH(RecordSource, source);
    QFETCH(qint64, stretchLength);
    LargeLedger large;
    Database& db = large.ledger.db();
    const QList<qint64> expected = idsOf(db, source);

    FormattedQueryModel model(overviewColumns());
    zelvin::test::GridTesting::setStretchLength(model, stretchLength);
    model.run(db, source);
    // Counted a stretch at a time, as between the user's events: the rows grow, and every row the
    // view can reach meanwhile is the row that stands there in the whole result.
    std::mt19937 random(7);
    int steps = 0;
    while (!model.countSome(QDeadlineTimer(0))) {
        ++steps;
        const int counted = model.rowCount();
        QVERIFY(counted <= expected.size());
        const int place = int(random() % counted);
        QCOMPARE(idsShown(model, place, 20), expected.mid(place, qMin(20, counted - place)));
        QVERIFY(nothingOpen(db));
    }
    QVERIFY2(stretchLength != 1 || expected.size() < 1000 || steps > 50, qPrintable(QString::number(steps)));
    QCOMPARE(model.rowCount(), expected.size());
    QVERIFY(model.isCountComplete());
    QVERIFY(nothingOpen(db));

    // Jumps as the scroll bar makes them: to the end, the middle, the start and places in between,
    // each a fresh read of the screenful there.
    QList<int> places{int(expected.size()) - 1, int(expected.size()) / 2, 0, int(expected.size()) - 20, 70, 16, 17, 130, 500};
    for (int i = 0; i < 12 && !expected.isEmpty(); ++i)
        places << int(random() % expected.size());
    for (const int place : places) {
        if (place < 0 || place >= expected.size())
            continue;
        QCOMPARE(idsShown(model, place, 20), expected.mid(place, 20));
        QVERIFY(nothingOpen(db));
    }
}

void tst_querymodel::scrollingBothWaysShowsEveryRowOnce_data()
{
    rowsAnywhereAreTheRightOnes_data();
}

void tst_querymodel::scrollingBothWaysShowsEveryRowOnce()
{
    QFETCH(RecordSource, source);
    QFETCH(qint64, stretchLength);
    LargeLedger large;
    Database& db = large.ledger.db();
    const QList<qint64> expected = idsOf(db, source);

    FormattedQueryModel model(overviewColumns());
    zelvin::test::GridTesting::setStretchLength(model, stretchLength);
    model.run(db, source);
    // Down a row at a time (arrow held) while the count goes on a stretch now and then, then from
    // the last row up again.
    QList<qint64> down;
    for (int row = 0;; ++row) {
        while (row >= model.rowCount() && !model.countSome(QDeadlineTimer(0))) {
        } // at the end of the rows counted so far, the view waits for the count
        if (row >= model.rowCount())
            break;
        down << idsShown(model, row, 1);
        if (row % 40 == 0)
            model.countSome(QDeadlineTimer(0));
    }
    QCOMPARE(down, expected);
    QList<qint64> up;
    for (int row = model.rowCount() - 1; row >= 0; --row)
        up.prepend(idsShown(model, row, 1).value(0));
    QCOMPARE(up, expected);
    QVERIFY(nothingOpen(db));
}

void tst_querymodel::countedAsFarAsARow()
{
    // Going to a row further on (the next row at the end of those counted, the row of a booking just
    // saved) counts as far as that row, not the whole result.
    LargeLedger large;
    Database& db = large.ledger.db();
    const RecordSource source = overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode::AllBookings);
    const QList<qint64> expected = idsOf(db, source);
    FormattedQueryModel model(overviewColumns());
    zelvin::test::GridTesting::setStretchLength(model, 1);
    model.run(db, source);
    model.countThrough(700);
    QVERIFY2(model.rowCount() > 700 && model.rowCount() < 750, qPrintable(QString::number(model.rowCount())));
    QVERIFY(!model.isCountComplete());
    QCOMPARE(idsShown(model, 680, 21), expected.mid(680, 21));
    model.countThrough(5000); // past the end: the whole result
    QVERIFY(model.isCountComplete());
    QCOMPARE(model.rowCount(), expected.size());
}

void tst_querymodel::firstReadAroundOneRead_data()
{
    QTest::addColumn<int>("rows");
    for (const int rows : {FormattedQueryModel::rowsPerRead - 1, FormattedQueryModel::rowsPerRead,
                           FormattedQueryModel::rowsPerRead + 1})
        QTest::addRow("%d rows", rows) << rows;
}

// The first read holds a whole result of up to one read's rows, and then there is nothing to count;
// one row more is counted later, and the grid reaches it.
void tst_querymodel::firstReadAroundOneRead()
{
    QFETCH(int, rows);
    TestLedger ledger;
    const int konto = ledger.addKonto(QStringLiteral("Kasse"));
    for (int i = 0; i < rows; ++i)
        ledger.addBuchung(konto, 15, i + 1, QDate(1997, 1, 1).addDays(i));
    const RecordSource source = overviewSource(QDate(1997, 1, 1), QDate(1997, 12, 31), OverviewMode::AllBookings);
    FormattedQueryModel model(overviewColumns());
    model.run(ledger.db(), source);
    const bool whole = rows <= FormattedQueryModel::rowsPerRead;
    QCOMPARE(model.rowCount(), std::min(rows, FormattedQueryModel::rowsPerRead));
    QCOMPARE(model.isCountComplete(), whole);
    QCOMPARE(model.canFetchMore(), !whole);
    model.countAll();
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(idsShown(model, 0, rows), idsOf(ledger.db(), source));
}

// While the count goes on, the rows counted are told to the view once they have doubled or, when
// the count is slow, after a tenth of a second, so that the scroll bar grows meanwhile. Each stretch
// of the count here takes 30 ms.
void tst_querymodel::rowsCountedAreShownAfterAWhile()
{
    TestLedger ledger;
    const Database& db = ledger.db();
    const int konto = ledger.addKonto(QStringLiteral("Kasse"));
    {
        Transaction transaction(db);
        for (int i = 0; i < FormattedQueryModel::rowsPerRead; ++i)
            ledger.addBuchung(konto, 15, i + 1, QDate(1997, 1, 1));
        for (int i = 1; i <= 20; ++i)
            ledger.addBuchung(konto, 15, i, QDate(1997, 1, 1).addDays(i));
        transaction.commit();
    }
    auto keyed = std::make_shared<KeyedResult>(*overviewSource(QDate(1997, 1, 1), QDate(1997, 12, 31), OverviewMode::AllBookings).keyed);
    keyed->parts = [](const Database&) { return QList<ResultPart>{{QStringLiteral("zelvin_slow(Buchung.ID) = 0"), {}}}; };
    zelvin::test::SlowRows slow(db, 5);
    FormattedQueryModel model(overviewColumns());
    zelvin::test::GridTesting::setStretchLength(model, 1);
    model.run(db, {{}, {}, keyed});
    QCOMPARE(model.rowCount(), FormattedQueryModel::rowsPerRead);
    const qint64 lastOfFirstDay = db.value(QStringLiteral("SELECT max(ID) FROM Buchung WHERE Datum = '1997-01-01'")).toLongLong();
    for (qint64 id = lastOfFirstDay + 1; id <= lastOfFirstDay + 20; ++id)
        slow.costOf[id] = 30;
    // A stretch a step: the first one up to the second day, then a day each. After four steps more
    // than 100 ms have gone by, far fewer than twice the rows shown are counted, and the view has
    // been told of those counted.
    for (int step = 0; step < 4; ++step)
        QVERIFY(!model.countSome(QDeadlineTimer(0)));
    QVERIFY2(model.rowCount() > FormattedQueryModel::rowsPerRead, qPrintable(QString::number(model.rowCount())));
    QVERIFY(model.rowCount() <= FormattedQueryModel::rowsPerRead + 4);
    model.countAll();
    QCOMPARE(model.rowCount(), FormattedQueryModel::rowsPerRead + 20);
}

// "sortiert nach Konten": a window read far from the rows held (the scroll bar dragged there) that
// begins shortly before an account's last row goes on with the next account's first rows; no row
// vanishes, and the row count stays.
void tst_querymodel::farReadGoesOnOverAnAccountsEnd()
{
    LargeLedger large;
    Database& db = large.ledger.db();
    const RecordSource source =
        overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode::AllBookings, {}, OverviewOrder::ByAccountThenDate);
    const QList<qint64> expected = idsOf(db, source);
    // Where the next account begins: the rows whose account name differs from the row's before.
    QList<int> accountStarts;
    {
        const RecordSource plain = plainQuery(db, source);
        QSqlQuery query = db.run(plain.sql, plain.values);
        QString before;
        for (int row = 0; query.next(); ++row) {
            const QString account = query.value(1).toString();
            if (row > 0 && account != before)
                accountStarts << row;
            before = account;
        }
    }
    QCOMPARE(accountStarts.size(), 4); // six accounts, two of them of one name
    FormattedQueryModel model(overviewColumns());
    model.run(db, source);
    model.countAll();
    for (const int start : accountStarts) {
        for (const int before : {1, 10, FormattedQueryModel::rowsPerRead - 1}) {
            QCOMPARE(idsShown(model, 0, 1), expected.mid(0, 1)); // the rows held are those at the top
            const int place = start - before;
            QCOMPARE(idsShown(model, place, 2 * before), expected.mid(place, 2 * before));
            QCoreApplication::processEvents(); // the model's corrections, if any
            QCOMPARE(model.rowCount(), expected.size());
            QCOMPARE(idsShown(model, place, 2 * before), expected.mid(place, 2 * before));
        }
    }
}

void tst_querymodel::lastRowsBeforeTheCount_data()
{
    rowsAnywhereAreTheRightOnes_data();
}

void tst_querymodel::lastRowsBeforeTheCount()
{
    // "Letzter Datensatz" right after the first rows: the last rows of the result, at once, and up
    // from them the rows before, in order; when the count is done they stand at their places, and
    // the row the user was on is still the row the view is on.
    QFETCH(RecordSource, source);
    QFETCH(qint64, stretchLength);
    LargeLedger large;
    Database& db = large.ledger.db();
    const QList<qint64> expected = idsOf(db, source);

    FormattedQueryModel model(overviewColumns());
    zelvin::test::GridTesting::setStretchLength(model, stretchLength);
    model.run(db, source);
    idsShown(model, 0, 30);
    model.countSome(QDeadlineTimer(0)); // a first stretch
    const int counted = model.rowCount();
    model.showEnd();
    // Unless the rows after those counted were few enough to count at once, the end region stands
    // after the rows counted: walking up from the last row reaches every row after them.
    const int reachable = model.showsEndBeforeCount() ? int(expected.size()) - counted : int(expected.size());
    QVERIFY(nothingOpen(db));
    const int column = model.columnCount() - 1;
    QPersistentModelIndex current(model.index(model.rowCount() - 1, column));
    const QPersistentModelIndex last = current;
    QCOMPARE(current.data(Qt::EditRole).toLongLong(), expected.value(expected.size() - 1));
    // Up, row by row, for more rows than the room first made above the last rows.
    QList<qint64> up;
    for (int step = 0; step < 700 && current.isValid(); ++step) {
        const QVariant id = current.data(Qt::EditRole);
        if (!id.isValid())
            break; // the rows before the seam are reached: they come once counted
        up.prepend(id.toLongLong());
        QCoreApplication::processEvents(); // the room grows as the view nears its top
        current = model.index(current.row() - 1, column);
    }
    QCOMPARE(up, expected.mid(expected.size() - up.size()));
    QCOMPARE(up.size(), qMin(700, reachable));
    QVERIFY(nothingOpen(db));

    const int row = current.isValid() ? current.row() + 1 : 0;
    const QPersistentModelIndex reached(model.index(row, column));
    const QVariant reachedId = reached.data(Qt::EditRole);
    model.countAll();
    QVERIFY(!model.showsEndBeforeCount());
    QCOMPARE(model.rowCount(), expected.size());
    QCOMPARE(last.row(), expected.size() - 1);
    QCOMPARE(reached.data(Qt::EditRole), reachedId);
    QCOMPARE(expected.value(reached.row()), reachedId.toLongLong());
    QCOMPARE(idsShown(model, 0, model.rowCount()), expected);
}

void tst_querymodel::plainQueryIsReadInWindowsToo()
{
    LargeLedger large;
    Database& db = large.ledger.db();
    const RecordSource source{QStringLiteral("SELECT Datum, Betrag, ID FROM Buchung WHERE Betrag > ? ORDER BY Betrag DESC;"), {100}};
    const QList<qint64> expected = idsOf(db, source);
    QCOMPARE(expected.size(), 1400);

    FormattedQueryModel model({ColumnKind::Date, ColumnKind::Amount, ColumnKind::Text});
    model.run(db, source);
    QVERIFY(model.rowCount() < expected.size()); // the first rows; the count follows
    model.countAll();
    QCOMPARE(model.rowCount(), expected.size());
    for (const int place : {1399, 700, 0, 650, 1380})
        QCOMPARE(idsShown(model, place, 20), expected.mid(place, 20));
    QList<qint64> down;
    for (int row = 0; row < model.rowCount(); ++row)
        down << idsShown(model, row, 1);
    QCOMPARE(down, expected);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("15,00"));
    QVERIFY(nothingOpen(db));
}

void tst_querymodel::memoryStaysBounded()
{
    LargeLedger large;
    FormattedQueryModel model(overviewColumns());
    model.run(large.ledger.db(), overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode::AllBookings));
    model.countAll();
    QCOMPARE(model.rowCount(), 1500);
    int most = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        model.index(row, 0).data();
        most = qMax(most, model.heldRows());
    }
    QVERIFY2(most <= FormattedQueryModel::heldRowsLimit, qPrintable(QString::number(most)));
    QVERIFY(model.heldRows() < 1500);
    // The last row is read from the end, without the rows before it.
    model.run(large.ledger.db(), model.source());
    model.countAll();
    model.index(1499, 0).data();
    QVERIFY(model.heldRows() <= FormattedQueryModel::rowsPerRead);
    QCOMPARE(model.firstHeldRow() + model.heldRows(), 1500);
}

void tst_querymodel::rowsDeletedOrAddedBetweenReads()
{
    // What the grid does: rows it has read stay as they were read until the next refresh; reading on
    // seeks from the last row shown, so a row deleted further on is not shown, a row added further on
    // is shown in its place, and no row is shown twice or left out. Once the end of the result is
    // read, the row count follows what was found.
    LargeLedger large;
    Database& db = large.ledger.db();
    const RecordSource source = overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode::AllBookings);
    QList<qint64> before = idsOf(db, source);

    FormattedQueryModel model(overviewColumns());
    model.run(db, source);
    model.countAll();
    const QList<qint64> top = idsShown(model, 0, 30);
    QCOMPARE(top, before.mid(0, 30));

    // Between two reads: one row shown and two further on deleted, one added further on.
    const qint64 shown = before[5];
    const qint64 further = before[400];
    const qint64 last = before.last();
    db.run(QStringLiteral("DELETE FROM Buchung WHERE ID IN (?, ?, ?)"), {shown, further, last});
    const qint64 added = large.ledger.addBuchung(large.accounts[1], large.categories[0], 7, QDate(1997, 2, 1));
    const QList<qint64> now = idsOf(db, source);

    // Down to the end: the rows past the end that was found stay empty until the count is corrected.
    QList<qint64> seen;
    int empty = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant id = model.index(row, 5).data(Qt::EditRole);
        if (id.isValid())
            seen << id.toLongLong();
        else
            ++empty;
    }
    QCoreApplication::processEvents();

    QList<qint64> expected = now;
    expected.insert(5, shown); // read before it was deleted
    QCOMPARE(seen, expected);
    QCOMPARE(empty, 1);
    QCOMPARE(model.rowCount(), expected.size());
    QVERIFY(seen.contains(added));
    QVERIFY(!seen.contains(further));

    model.refresh(db);
    model.countAll();
    QCOMPARE(idsShown(model, 0, model.rowCount()), now);
}

void tst_querymodel::bookingWithoutAccountCorrectsTheCount()
{
    // The count runs on the index alone and sees a booking whose account row is missing, which the
    // overview does not list: the last rows are right, and the count follows once the end is read.
    LargeLedger large;
    Database& db = large.ledger.db();
    large.ledger.addBuchung(999, large.categories[0], 1, QDate(1997, 1, 10));
    const RecordSource source = overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode::AllBookings);
    const QList<qint64> expected = idsOf(db, source);
    QCOMPARE(expected.size(), 1500);

    FormattedQueryModel model(overviewColumns());
    model.run(db, source);
    model.countAll();
    QCOMPARE(model.rowCount(), 1501);
    QCOMPARE(idsShown(model, 1481, 20), expected.mid(1480, 20)); // read from the end
    QList<qint64> seen;
    for (int row = 0; row < model.rowCount(); ++row)
        seen << idsShown(model, row, 1);
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 1500);
    QCOMPARE(seen.mid(0, 1500), expected);
}

void tst_querymodel::anotherConnectionWritesWhileTheGridShowsRows()
{
    LargeLedger large;
    Database& db = large.ledger.db();
    FormattedQueryModel model(overviewColumns());
    model.run(db, overviewSource(QDate(1990, 1, 1), QDate(2000, 1, 1), OverviewMode::AllBookings, {},
                                 OverviewOrder::ByAccountThenDate));
    idsShown(model, 0, 30);
    model.countAll();
    idsShown(model, 700, 30);

    // A second connection with no patience at all: any lock left by the grid would refuse the write.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(large.ledger.path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(other, 0);
    char* message = nullptr;
    const int rc = sqlite3_exec(other, "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum) VALUES (1, 1, 1, '1997-01-02')",
                                nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(other);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_querymodel)
#include "tst_querymodel.moc"
