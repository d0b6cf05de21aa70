/*
 * Checks standing orders from the bare date arithmetic up to the rows in the database and the list
 * that shows them. The date tests call the calculating functions directly. The others write orders
 * into Dauerbuchung and their series into Buchung, change them and compare what is stored. A
 * change of the last date follows one path: read the order back, let lastDateChange choose between
 * shortening and extending, then call the matching function with the order that was read. An order
 * with a counter-account is a pair of rows holding each other's ID, with opposite amounts. The
 * tests share a ledger that init() replaces before each run, so they don't depend on their order.
 */
#include "bookings/frozenperiod.h"
#include "closing/freezing.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/keyedquery.h"
#include "core/money.h"
#include "standingorderrows.h"
#include "standingorders/occurrences.h"
#include "standingorders/orderlist.h"
#include "standingorders/standingorder.h"
#include "testledger.h"

#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::count;
using zelvin::test::datesOf;
using zelvin::test::orderRow;
using zelvin::test::seriesOf;

namespace {

// The result of parseDate is dereferenced unchecked, so pass only literals that it accepts. For a
// missing date the tables use QDate() instead.
QDate d(const char* text)
{
    return *parseDate(QString::fromLatin1(text));
}

// Turns dates into the program's own day.month.year text, so that the tables can hold plain
// literals and a failed comparison prints readable dates.
QStringList shown(const QList<QDate>& dates)
{
    QStringList texts;
    for (const QDate& date : dates)
        texts << formatDate(date);
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the ending, which then runs once for each row. A new test therefore needs
// its declaration here among the slots, and a table needs exactly the matching name.
class tst_standingorders : public QObject {
    Q_OBJECT
private slots:
    void init();

    void intervals_data();
    void intervals();
    void offeredLastDates_data();
    void offeredLastDates();
    void occurrences_data();
    void occurrences();
    void extensionOccurrences_data();
    void extensionOccurrences();

    void setUpWritesTheOrderAndItsSeries();
    void setUpWithPartnerLinksBothOrdersAndSeries();
    void setUpChecksAgainUnderTheWriteLock_data();
    void setUpChecksAgainUnderTheWriteLock();
    void setUpFailingHalfWayLeavesNothing_data();
    void setUpFailingHalfWayLeavesNothing();

    void shorteningDeletesLaterBookingsOfBoth();
    void shorteningWithoutPartnerKeepsBookingsMadeByHand();
    void shorteningOnlyStoresTheDateWhenLaterBookingsAreGone();
    void extensionWritesForBothFromTheirOwnRows();
    void extensionKeepsADayCutAtMonthEnd();
    void extensionGoesOnFromTheOldLastDate_data();
    void extensionGoesOnFromTheOldLastDate();
    void extensionWithoutPartner();
    void currentLastDateChangesNothing();
    void extensionWithNoBookingLeft();
    void extensionNeverBooksADateTwice_data();
    void extensionNeverBooksADateTwice();
    void extensionIntoFrozenPeriodIsRefused();
    void extensionWithoutIntervalWritesNothing();
    void changeFailingHalfWayLeavesNothing_data();
    void changeFailingHalfWayLeavesNothing();
    void changesUseTheStandingOrderIndex();
    void remarkReachesBothOrdersButNoBooking();

    void cellChecks_data();
    void cellChecks();
    void ownCellsAreStoredAccountCellsNot();
    void appendStoresACompleteRowWithoutBookings();
    void deleteUnlinksThePartnerAndKeepsBookings();
    void listSortsByAccountName();

private:
    // Declared outside the slots, since Qt Test would otherwise take it for a test of its own.
    SetUpOrders setUp(const QDate& first, const QDate& last, const QString& zahlweise, Cents amount, bool partner);

    // Owned by the fixture and replaced in init(). References taken from it, such as the Database&
    // in many tests, are valid only within the running test.
    std::unique_ptr<TestLedger> m_ledger;
    // Row IDs in the current ledger: two accounts and a category. They are set together with the
    // ledger in init() and mean nothing in another one.
    int m_giro = 0, m_spar = 0, m_miete = 0;
};

// Qt Test calls this before every test function and, for those with a table, before every row.
// Triggers, closed accounts and edited rows left by one run are therefore gone in the next.
void tst_standingorders::init()
{
    // The new ledger is built before the assignment destroys the old one, so for a moment both
    // exist.
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_spar = m_ledger->addKonto(QStringLiteral("Sparbuch"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
}

// Sets up an order on the Girokonto with the Sparbuch as its counter-account. A negative amount
// leaves the Girokonto, and with a partner the same sum arrives on the Sparbuch with a positive
// sign. Several triggers below rely on that sign to pick out the partner's rows.
SetUpOrders tst_standingorders::setUp(const QDate& first, const QDate& last, const QString& zahlweise, Cents amount,
                                      bool partner)
{
    NewStandingOrder order;
    order.amount = amount;
    order.account = m_giro;
    // Filled in even when no partner is wanted: withCounterAccount alone decides whether a second
    // order is written.
    order.counterAccount = m_spar;
    order.category = m_miete;
    order.first = first;
    order.last = last;
    order.zahlweise = zahlweise;
    // The apostrophes would end an SQL literal early if the text were pasted into a statement.
    // Each comparison that includes the remark thus also shows that it is stored unchanged.
    order.remark = QStringLiteral("Omas 'Miete'");
    order.withCounterAccount = partner;
    return setUpStandingOrder(m_ledger->db(), order);
}

// Zero months in this table stands for a letter that has no interval. The upper-case row fixes
// that the letters are case-sensitive: "m" is monthly, "M" is nothing.
void tst_standingorders::intervals_data()
{
    QTest::addColumn<QString>("zahlweise");
    QTest::addColumn<int>("months");
    QTest::newRow("m") << "m" << 1;
    QTest::newRow("v") << "v" << 3;
    QTest::newRow("h") << "h" << 6;
    QTest::newRow("j") << "j" << 12;
    QTest::newRow("upper case") << "M" << 0;
    QTest::newRow("other letter") << "x" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_standingorders::intervals()
{
    QFETCH(QString, zahlweise);
    QFETCH(int, months);
    // value_or(0) folds the missing result into the table's 0, so one integer column covers both
    // known and unknown letters.
    QCOMPARE(intervalMonths(zahlweise).value_or(0), months);
}

// The offer starts one interval after the first date and covers five years: 60 monthly, 20
// quarterly, 10 half-yearly or 5 yearly entries. It is shorter where the open end, 31.12.3999,
// comes first, and empty without a valid first date or with a number of months that none of the
// letters stands for.
void tst_standingorders::offeredLastDates_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QStringList>("firstFour");
    QTest::addColumn<QString>("lastEntry");
    QTest::newRow("monthly") << d("01.01.1997") << 1 << 60 << QStringList{"01.02.1997", "01.03.1997", "01.04.1997", "01.05.1997"}
                             << "01.01.2002";
    // Each entry is counted from the first date, not from the entry before it. After 28.02. the
    // day therefore returns to 31.03., where a step from 28.02. would give 28.03.
    QTest::newRow("31.01. each from the first date") << d("31.01.1997") << 1 << 60
                                                     << QStringList{"28.02.1997", "31.03.1997", "30.04.1997", "31.05.1997"}
                                                     << "31.01.2002";
    QTest::newRow("quarterly") << d("01.01.1997") << 3 << 20 << QStringList{"01.04.1997", "01.07.1997", "01.10.1997", "01.01.1998"}
                               << "01.01.2002";
    QTest::newRow("half-yearly") << d("31.08.1997") << 6 << 10 << QStringList{"28.02.1998", "31.08.1998", "28.02.1999", "31.08.1999"}
                                 << "31.08.2002";
    // Four years after 29.02.1996 the leap day comes back as 29.02.2000, because the cut to 28.02.
    // in the years between is not carried on.
    QTest::newRow("yearly from 29.02.") << d("29.02.1996") << 12 << 5 << QStringList{"28.02.1997", "28.02.1998", "28.02.1999", "29.02.2000"}
                                        << "28.02.2001";
    QTest::newRow("up to the open end") << d("01.01.3999") << 1 << 11 << QStringList{"01.02.3999", "01.03.3999", "01.04.3999", "01.05.3999"}
                                        << "01.12.3999";
    // The open end itself is still offered: 31.12.3998 plus twelve months is exactly 31.12.3999.
    // In the next row one month after 01.12.3999 would be 01.01.4000, so nothing is left.
    QTest::newRow("yearly to the open end") << d("31.12.3998") << 12 << 1 << QStringList{"31.12.3999"} << "31.12.3999";
    QTest::newRow("nothing after the open end") << d("01.12.3999") << 1 << 0 << QStringList{} << "";
    QTest::newRow("no first date") << QDate() << 1 << 0 << QStringList{} << "";
    QTest::newRow("no interval") << d("01.01.1997") << 2 << 0 << QStringList{} << "";
}

void tst_standingorders::offeredLastDates()
{
    QFETCH(QDate, first);
    QFETCH(int, interval);
    QFETCH(int, entries);
    QFETCH(QStringList, firstFour);
    QFETCH(QString, lastEntry);
    const QStringList offered = shown(LetztesDatum(first, interval));
    QCOMPARE(offered.size(), entries);
    // mid() gives fewer than four entries when the list is shorter, so the rows with one or no
    // entry need no special case.
    QCOMPARE(offered.mid(0, 4), firstFour);
    // last() must not be called on an empty list, hence the fallback to an empty string, which the
    // table writes as "".
    QCOMPARE(offered.isEmpty() ? QString() : offered.last(), lastEntry);
}

// Both ends belong to the series, so there is one date more than there are steps: 01.01.1997 to
// 01.01.2002 is 60 monthly steps and 61 dates, or 5 yearly steps and 6 dates.
void tst_standingorders::occurrences_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("firstThree");
    QTest::addColumn<QString>("lastOne");
    QTest::newRow("61 monthly") << d("01.01.1997") << d("01.01.2002") << 1 << 61
                                << QStringList{"01.01.1997", "01.02.1997", "01.03.1997"} << "01.01.2002";
    QTest::newRow("6 yearly") << d("01.01.1997") << d("01.01.2002") << 12 << 6
                              << QStringList{"01.01.1997", "01.01.1998", "01.01.1999"} << "01.01.2002";
    QTest::newRow("01.07. to 01.09.") << d("01.07.1997") << d("01.09.1997") << 1 << 3
                                      << QStringList{"01.07.1997", "01.08.1997", "01.09.1997"} << "01.09.1997";
    // As with the offered dates, the day is taken from the first date each time: February is cut
    // to the 28th and March is back on the 31st.
    QTest::newRow("31.01. to 31.03.") << d("31.01.1997") << d("31.03.1997") << 1 << 3
                                      << QStringList{"31.01.1997", "28.02.1997", "31.03.1997"} << "31.03.1997";
    QTest::newRow("21 quarterly") << d("15.11.1997") << d("15.11.2002") << 3 << 21
                                  << QStringList{"15.11.1997", "15.02.1998", "15.05.1998"} << "15.11.2002";
    QTest::newRow("11 half-yearly") << d("31.08.1997") << d("31.08.2002") << 6 << 11
                                    << QStringList{"31.08.1997", "28.02.1998", "31.08.1998"} << "31.08.2002";
}

void tst_standingorders::occurrences()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, interval);
    // This local hides the helper count() from the test namespace inside this function.
    QFETCH(int, count);
    QFETCH(QStringList, firstThree);
    QFETCH(QString, lastOne);
    const QStringList dates = shown(occurrenceDates(first, last, interval));
    // The size is compared first because a failed QCOMPARE leaves the function. An empty result
    // thus never reaches last() below, since each row expects at least three dates.
    QCOMPARE(dates.size(), count);
    QCOMPARE(dates.mid(0, 3), firstThree);
    QCOMPARE(dates.last(), lastOne);
}

// An extension leaves out the old last date, which already has its booking, and includes the new
// last date when a step falls on it. An equal or earlier new date gives an empty list, not an
// error.
void tst_standingorders::extensionOccurrences_data()
{
    QTest::addColumn<QDate>("oldLast");
    QTest::addColumn<QDate>("newLast");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("dates");
    // Unlike a new series, an extension does not know the original day: from 28.02. it goes on
    // with 28.03. and 28.04. The next step, 28.05., lies past 30.04.
    QTest::newRow("cut day stays cut") << d("28.02.1997") << d("30.04.1997") << 1 << QStringList{"28.03.1997", "28.04.1997"};
    QTest::newRow("yearly") << d("15.05.1998") << d("15.05.2001") << 12
                            << QStringList{"15.05.1999", "15.05.2000", "15.05.2001"};
    QTest::newRow("monthly into next year") << d("01.12.1997") << d("01.03.1998") << 1
                                            << QStringList{"01.01.1998", "01.02.1998", "01.03.1998"};
    QTest::newRow("same date") << d("01.12.1997") << d("01.12.1997") << 1 << QStringList{};
    QTest::newRow("earlier date") << d("01.12.1997") << d("01.06.1997") << 1 << QStringList{};
    // The first step would be 01.03.1998, after the new last date of 01.02.1998, so there is
    // nothing to book.
    QTest::newRow("less than an interval") << d("01.12.1997") << d("01.02.1998") << 3 << QStringList{};
}

void tst_standingorders::extensionOccurrences()
{
    QFETCH(QDate, oldLast);
    QFETCH(QDate, newLast);
    QFETCH(int, interval);
    QFETCH(QStringList, dates);
    QCOMPARE(shown(extensionDates(oldLast, newLast, interval)), dates);
}

// Covers the order without a partner: one row in Dauerbuchung and a booking for each date,
// carrying the order's account, amount and remark.
void tst_standingorders::setUpWritesTheOrderAndItsSeries()
{
    const SetUpOrders orders = setUp(d("31.01.1997"), d("31.03.1997"), QStringLiteral("m"), -5000, false);
    // Zero is the mark for "no partner", both in the returned pair and in the stored row, where it
    // stands before the remark.
    QCOMPARE(orders.partner, 0);
    QCOMPARE(orderRow(m_ledger->db(), orders.order),
             QStringLiteral("%1 %2 -5000 1997-01-31 1997-03-31 m 0 Omas 'Miete'").arg(m_giro).arg(m_miete));
    const QString giro = QString::number(m_giro);
    QCOMPARE(seriesOf(m_ledger->db(), orders.order),
             (QStringList{"31.01.1997 " + giro + " -5000 0 Omas 'Miete'", "28.02.1997 " + giro + " -5000 0 Omas 'Miete'",
                          "31.03.1997 " + giro + " -5000 0 Omas 'Miete'"}));
    QCOMPARE(m_ledger->countBuchungen(), 3);
    // The bookings also take over the category, and gecheckt is left NULL in them rather than set
    // to some value.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Buchung WHERE RubrikID = ? AND gecheckt IS NULL"),
                                  {m_miete}).toInt(), 3);
}

// The partner is an order in its own right, with its own row and its own series. It takes the
// counter-account and the reversed amount, and shares the dates, interval, category and remark.
void tst_standingorders::setUpWithPartnerLinksBothOrdersAndSeries()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.01.2002"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    // The two orders are inserted one directly after the other into an empty table, so their IDs
    // are consecutive.
    QCOMPARE(orders.partner, orders.order + 1);
    QCOMPARE(orderRow(db, orders.order),
             QStringLiteral("%1 %2 -5000 1997-01-01 2002-01-01 m %3 Omas 'Miete'").arg(m_giro).arg(m_miete).arg(orders.partner));
    // The link runs both ways: the partner's row ends with the ID of the first order, as that row
    // ends with the partner's ID. Changes started from either side depend on this.
    QCOMPARE(orderRow(db, orders.partner),
             QStringLiteral("%1 %2 5000 1997-01-01 2002-01-01 m %3 Omas 'Miete'").arg(m_spar).arg(m_miete).arg(orders.order));
    const QStringList own = seriesOf(db, orders.order);
    const QStringList partner = seriesOf(db, orders.partner);
    QCOMPARE(own.size(), 61);
    QCOMPARE(partner.size(), 61);
    QCOMPARE(m_ledger->countBuchungen(), 122);
    QCOMPARE(own.first(), QStringLiteral("01.01.1997 %1 -5000 0 Omas 'Miete'").arg(m_giro));
    QCOMPARE(partner.last(), QStringLiteral("01.01.2002 %1 5000 0 Omas 'Miete'").arg(m_spar));
    // The two series must agree date for date, since shortening and extending treat the pair as
    // one.
    QCOMPARE(datesOf(db, orders.order), datesOf(db, orders.partner));
}

// Each trigger stops the set-up at a different step, after some rows have already been written. As
// the order is set up with -5000, a positive Betrag can only belong to the partner.
void tst_standingorders::setUpFailingHalfWayLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("in the partner's series") << "AFTER INSERT ON Buchung WHEN NEW.Datum = '1997-06-01' AND NEW.Betrag > 0";
    QTest::newRow("at the partner order") << "AFTER INSERT ON Dauerbuchung WHEN NEW.Betrag > 0";
    // The set-up has to update an order after inserting it, because the first row cannot name its
    // partner before the partner has an ID. This trigger fires at that update.
    QTest::newRow("at the link") << "AFTER UPDATE ON Dauerbuchung";
}

void tst_standingorders::setUpFailingHalfWayLeavesNothing()
{
    QFETCH(QString, trigger);
    Database& db = m_ledger->db();
    // An unrelated booking that must survive. The count of 1 further down shows that the failure
    // takes back the set-up's own rows and nothing else.
    m_ledger->addBuchung(m_giro, m_miete, -100, d("01.03.1997"));
    // RAISE(ABORT) undoes only the statement that failed and leaves an open transaction open. That
    // the earlier rows vanish as well is therefore the work of the set-up's own rollback, which is
    // what this test is after.
    db.run(QStringLiteral("CREATE TRIGGER Sperre %1 BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END").arg(trigger));
    try {
        setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
        QFAIL("the set-up should have failed");
    } catch (const Error& error) {
        QVERIFY(error.text().contains(QStringLiteral("Datenträger voll")));
    }
    QCOMPARE(count(db, QStringLiteral("Dauerbuchung")), 0);
    QCOMPARE(m_ledger->countBuchungen(), 1);
    QVERIFY(sqlite3_get_autocommit(db.handle()) != 0);
    // The connection is back in autocommit mode: the next command is not swallowed by a dead transaction.
    db.run(QStringLiteral("DROP TRIGGER Sperre"));
    setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
    // Twelve months on two accounts plus the booking made beforehand: 2 * 12 + 1 = 25.
    QCOMPARE(m_ledger->countBuchungen(), 25);
    QVERIFY(sqlite3_get_autocommit(db.handle()) != 0);
}

// Shortening one order of a pair deletes the later bookings of both and stores the new last date
// in both rows.
void tst_standingorders::shorteningDeletesLaterBookingsOfBoth()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    // A copy of the row as it is now. Shortening doesn't update it, so the checks at the end read
    // the orders again.
    const StandingOrder order = *readStandingOrder(db, orders.order);
    QCOMPARE(lastDateChange(db, order, d("01.06.1997")), LastDateChange::Shorten);
    shortenStandingOrder(db, order, d("01.06.1997"));
    // The booking on the new last date itself stays; only those after it are deleted.
    const QStringList firstHalf{"01.01.1997", "01.02.1997", "01.03.1997", "01.04.1997", "01.05.1997", "01.06.1997"};
    QCOMPARE(datesOf(db, orders.order), firstHalf);
    QCOMPARE(datesOf(db, orders.partner), firstHalf);
    QCOMPARE(readStandingOrder(db, orders.order)->last, d("01.06.1997"));
    QCOMPARE(readStandingOrder(db, orders.partner)->last, d("01.06.1997"));
}

// Deleting must go by the standing order's ID. Here another order and a booking made by hand share
// the account and category and also have bookings after the new last date, so a deletion by
// account and date would take them too.
void tst_standingorders::shorteningWithoutPartnerKeepsBookingsMadeByHand()
{
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_giro, m_miete, -700, d("01.11.1997"), QStringLiteral("von Hand"));
    const SetUpOrders other = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -100, false);
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, false);
    shortenStandingOrder(db, *readStandingOrder(db, orders.order), d("01.06.1997"));
    QCOMPARE(datesOf(db, orders.order).size(), 6);
    QCOMPARE(datesOf(db, other.order).size(), 12);
    // Bookings that belong to no standing order carry DauerbuchungID 0. An order without a partner
    // also holds 0 as its partner's ID, so that value must not end up in the condition of the
    // deletion.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE DauerbuchungID = 0")).toInt(), 1);
    QCOMPARE(readStandingOrder(db, other.order)->last, d("01.12.1997"));
}

// LastDateChange::Extend does not mean that the new date is later than the old one. It is also the
// answer when no booking lies after the new date, as here after the DELETE. The extension then
// finds no date to book and just stores the new last date in both rows.
void tst_standingorders::shorteningOnlyStoresTheDateWhenLaterBookingsAreGone()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    db.run(QStringLiteral("DELETE FROM Buchung WHERE Datum > '1997-06-01'"));
    const StandingOrder order = *readStandingOrder(db, orders.order);
    QCOMPARE(lastDateChange(db, order, d("01.06.1997")), LastDateChange::Extend);
    QCOMPARE(extendStandingOrder(db, order, d("01.06.1997")).outcome, ExtensionOutcome::Done);
    // January to June on both accounts: nothing was deleted or added.
    QCOMPARE(m_ledger->countBuchungen(), 12);
    QCOMPARE(readStandingOrder(db, orders.order)->last, d("01.06.1997"));
    QCOMPARE(readStandingOrder(db, orders.partner)->last, d("01.06.1997"));
}

// Each order of the pair is extended from its own row, which supplies account, amount and remark.
// The partner's new bookings are therefore positive and on the Sparbuch, without being derived
// from the other series.
void tst_standingorders::extensionWritesForBothFromTheirOwnRows()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    // A deleted account with the live one's name must not receive the bookings.
    db.run(QStringLiteral("UPDATE Konto SET bis = '1996-12-31' WHERE ID = ?"), {m_giro});
    // The new account has the same name but another ID. The expected rows below still name m_giro,
    // so looking the account up by its name would fail here.
    const int newGiro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    const StandingOrder order = *readStandingOrder(db, orders.order);
    QCOMPARE(lastDateChange(db, order, d("01.03.1998")), LastDateChange::Extend);
    QCOMPARE(extendStandingOrder(db, order, d("01.03.1998")).outcome, ExtensionOutcome::Done);
    const QStringList own = seriesOf(db, orders.order);
    const QStringList partner = seriesOf(db, orders.partner);
    // The twelve bookings of 1997 plus January to March 1998. mid(12) below picks out just these
    // three.
    QCOMPARE(own.size(), 15);
    QCOMPARE(own.mid(12), (QStringList{QStringLiteral("01.01.1998 %1 -5000 0 Omas 'Miete'").arg(m_giro),
                                       QStringLiteral("01.02.1998 %1 -5000 0 Omas 'Miete'").arg(m_giro),
                                       QStringLiteral("01.03.1998 %1 -5000 0 Omas 'Miete'").arg(m_giro)}));
    QCOMPARE(partner.mid(12), (QStringList{QStringLiteral("01.01.1998 %1 5000 0 Omas 'Miete'").arg(m_spar),
                                           QStringLiteral("01.02.1998 %1 5000 0 Omas 'Miete'").arg(m_spar),
                                           QStringLiteral("01.03.1998 %1 5000 0 Omas 'Miete'").arg(m_spar)}));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE KontoID = ?"), {newGiro}).toInt(), 0);
    QCOMPARE(readStandingOrder(db, orders.order)->last, d("01.03.1998"));
    QCOMPARE(readStandingOrder(db, orders.partner)->last, d("01.03.1998"));
}

// The order starts on a 31st, but its last date is 28.02., and the extension counts from there.
// The stored first date is not used to restore the day.
void tst_standingorders::extensionKeepsADayCutAtMonthEnd()
{
    const SetUpOrders orders = setUp(d("31.01.1997"), d("28.02.1997"), QStringLiteral("m"), -5000, false);
    Database& db = m_ledger->db();
    extendStandingOrder(db, *readStandingOrder(db, orders.order), d("30.04.1997"));
    QCOMPARE(datesOf(db, orders.order), (QStringList{"31.01.1997", "28.02.1997", "28.03.1997", "28.04.1997"}));
}

void tst_standingorders::extensionGoesOnFromTheOldLastDate_data()
{
    // The first new date is the old last date plus the interval, cut to the month's end where the
    // month is shorter; the dates after it go on from that first new date, so a day once cut stays
    // cut. Neither the first date of the order nor the old last date's own day comes back.
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("zahlweise");
    QTest::addColumn<QDate>("newLast");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("31st, last date in February") << d("31.01.1997") << d("28.02.1997") << "m" << d("30.04.1997")
                                                 << QStringList{"28.03.1997", "28.04.1997"};
    // The old last date is still on the 31st, yet the first new one is cut to 30.04. and the rest
    // follow it: 30.05., not 31.05. The next step, 30.08., would lie past 31.07.
    QTest::newRow("31st, last date on the 31st") << d("31.01.1997") << d("31.03.1997") << "m" << d("31.07.1997")
                                                 << QStringList{"30.04.1997", "30.05.1997", "30.06.1997", "30.07.1997"};
    QTest::newRow("31st, into a leap February") << d("31.12.1999") << d("31.01.2000") << "m" << d("30.04.2000")
                                                << QStringList{"29.02.2000", "29.03.2000", "29.04.2000"};
    QTest::newRow("30th, into February") << d("30.11.1996") << d("30.01.1997") << "m" << d("30.04.1997")
                                         << QStringList{"28.02.1997", "28.03.1997", "28.04.1997"};
    QTest::newRow("30th, into a leap February") << d("30.12.1995") << d("30.01.1996") << "m" << d("30.04.1996")
                                                << QStringList{"29.02.1996", "29.03.1996", "29.04.1996"};
    QTest::newRow("29th, into February") << d("29.12.1996") << d("29.01.1997") << "m" << d("29.04.1997")
                                         << QStringList{"28.02.1997", "28.03.1997", "28.04.1997"};
    QTest::newRow("29th, into a leap February") << d("29.12.1995") << d("29.01.1996") << "m" << d("29.04.1996")
                                                << QStringList{"29.02.1996", "29.03.1996", "29.04.1996"};
    // 30.11. plus three months is cut to 28.02., and from there the next quarter is 28.05. The new
    // last date of 31.05. is reached by no booking.
    QTest::newRow("quarterly from the 31st") << d("31.08.1996") << d("30.11.1996") << "v" << d("31.05.1997")
                                             << QStringList{"28.02.1997", "28.05.1997"};
    // The leap year does not bring the 29th back: the extension has 28.02.2000, where the dates
    // offered for a new order starting on 29.02.1996 have 29.02.2000.
    QTest::newRow("yearly from 29.02.") << d("29.02.1996") << d("28.02.1997") << "j" << d("28.02.2001")
                                        << QStringList{"28.02.1998", "28.02.1999", "28.02.2000", "28.02.2001"};
}

void tst_standingorders::extensionGoesOnFromTheOldLastDate()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, zahlweise);
    QFETCH(QDate, newLast);
    QFETCH(QStringList, added);
    const SetUpOrders orders = setUp(first, last, zahlweise, -5000, true);
    Database& db = m_ledger->db();
    const QStringList before = datesOf(db, orders.order);
    // Guards the table itself: each row's last date has to be a date of the first series, or the
    // extension would start from a day without a booking.
    QCOMPARE(before.last(), formatDate(last));
    const StandingOrder order = *readStandingOrder(db, orders.order);
    QCOMPARE(lastDateChange(db, order, newLast), LastDateChange::Extend);
    QCOMPARE(extendStandingOrder(db, order, newLast).outcome, ExtensionOutcome::Done);
    QCOMPARE(datesOf(db, orders.order), before + added);
    QCOMPARE(datesOf(db, orders.partner), before + added);
    // The date that was asked for is stored, not that of the last booking. In the first row the
    // last date becomes 30.04.1997 although the last booking is on 28.04.1997.
    QCOMPARE(readStandingOrder(db, orders.order)->last, newLast);
}

// A second order with the same account, category and dates shows that an extension without a
// partner touches no order but its own. The amount is positive here, so the sign plays no part in
// finding the rows.
void tst_standingorders::extensionWithoutPartner()
{
    const SetUpOrders orders = setUp(d("15.05.1997"), d("15.05.1998"), QStringLiteral("j"), 1234, false);
    const SetUpOrders other = setUp(d("15.05.1997"), d("15.05.1998"), QStringLiteral("j"), 99, false);
    Database& db = m_ledger->db();
    extendStandingOrder(db, *readStandingOrder(db, orders.order), d("15.05.2001"));
    QCOMPARE(datesOf(db, orders.order), (QStringList{"15.05.1997", "15.05.1998", "15.05.1999", "15.05.2000", "15.05.2001"}));
    QCOMPARE(datesOf(db, other.order).size(), 2);
    // Five bookings of the extended order and the two of the other one.
    QCOMPARE(m_ledger->countBuchungen(), 7);
    QCOMPARE(readStandingOrder(db, other.order)->last, d("15.05.1998"));
}

// Choosing the date that is already set counts as an extension, since no booking lies after it. As
// there is no step between the old and the new date, the bookings and the row stay as they were.
void tst_standingorders::currentLastDateChangesNothing()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    const StandingOrder order = *readStandingOrder(db, orders.order);
    QCOMPARE(lastDateChange(db, order, d("01.12.1997")), LastDateChange::Extend);
    extendStandingOrder(db, order, d("01.12.1997"));
    QCOMPARE(m_ledger->countBuchungen(), 24);
    QCOMPARE(orderRow(db, orders.order), QStringLiteral("%1 %2 -5000 1997-01-01 1997-12-01 m %3 Omas 'Miete'")
                                             .arg(m_giro).arg(m_miete).arg(orders.partner));
}

// An extension doesn't need an existing booking to go on from. With the table empty it counts from
// the stored last date, 01.06., and books July and August. The earlier months are not written
// again.
void tst_standingorders::extensionWithNoBookingLeft()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.06.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    db.run(QStringLiteral("DELETE FROM Buchung")); // e.g. all absorbed by a freezing
    const StandingOrder order = *readStandingOrder(db, orders.order);
    QCOMPARE(lastDateChange(db, order, d("01.08.1997")), LastDateChange::Extend);
    QCOMPARE(extendStandingOrder(db, order, d("01.08.1997")).outcome, ExtensionOutcome::Done);
    QCOMPARE(datesOf(db, orders.order), (QStringList{"01.07.1997", "01.08.1997"}));
    QCOMPARE(datesOf(db, orders.partner), (QStringList{"01.07.1997", "01.08.1997"}));
}

void tst_standingorders::extensionNeverBooksADateTwice_data()
{
    // Letzte set back without its bookings, as an edit of the field in the list used to leave it:
    // on the order alone, or on both orders of the pair.
    QTest::addColumn<bool>("partnerToo");
    QTest::newRow("on the order") << false;
    QTest::newRow("on both") << true;
}

// The stored last date says June while the bookings run to December. An extension that trusted the
// stored date alone would book July to December a second time.
void tst_standingorders::extensionNeverBooksADateTwice()
{
    QFETCH(bool, partnerToo);
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    db.run(QStringLiteral("UPDATE Dauerbuchung SET Letzte = '1997-06-01' WHERE ID = ?"), {orders.order});
    if (partnerToo)
        db.run(QStringLiteral("UPDATE Dauerbuchung SET Letzte = '1997-06-01' WHERE ID = ?"), {orders.partner});
    const StandingOrder order = *readStandingOrder(db, orders.order);
    // No booking lies after 01.03.1998, so the answer is Extend, even though there are bookings
    // after the stored last date.
    QCOMPARE(lastDateChange(db, order, d("01.03.1998")), LastDateChange::Extend);
    const Extension extension = extendStandingOrder(db, order, d("01.03.1998"));
    QCOMPARE(extension.outcome, ExtensionOutcome::Done);
    // The first date really booked, one month after the last existing booking on 01.12.1997, not
    // one month after the stored 01.06.1997.
    QCOMPARE(extension.firstNew, d("01.01.1998"));
    // One booking a month on each account, from the first date up to the new last one.
    QStringList months;
    // January 1997 to March 1998 is 12 + 3 = 15 months. A double booking would show up as a
    // repeated date, a gap as a missing one.
    for (int month = 0; month < 15; ++month)
        months << formatDate(d("01.01.1997").addMonths(month));
    QCOMPARE(datesOf(db, orders.order), months);
    QCOMPARE(datesOf(db, orders.partner), months);
    QCOMPARE(readStandingOrder(db, orders.order)->last, d("01.03.1998"));
    QCOMPARE(readStandingOrder(db, orders.partner)->last, d("01.03.1998"));
}

// The refusal comes back as an outcome with its details, not as an exception. It is decided for
// the pair as a whole, although only the Girokonto has a balance booking.
void tst_standingorders::extensionIntoFrozenPeriodIsRefused()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.03.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    m_ledger->addBalanceBooking(m_giro, 0, d("30.04.1997"));
    const StandingOrder order = *readStandingOrder(db, orders.order);
    const Extension refused = extendStandingOrder(db, order, d("01.06.1997"));
    QCOMPARE(refused.outcome, ExtensionOutcome::FrozenPeriod);
    // What the refusal is about: the first booking it would write, before the freeze date.
    QCOMPARE(refused.firstNew, d("01.04.1997"));
    QCOMPARE(refused.freezeDate, d("30.04.1997"));
    // Two series of three bookings plus the balance booking. The bookings for May and June, which
    // lie after the freeze date, are not written either: the extension is made whole or not at
    // all.
    QCOMPARE(m_ledger->countBuchungen(), 7);
    QCOMPARE(readStandingOrder(db, orders.order)->last, d("01.03.1997"));
    QCOMPARE(readStandingOrder(db, orders.partner)->last, d("01.03.1997"));

    // The freeze date itself may be booked on.
    db.run(QStringLiteral("UPDATE Buchung SET Datum = '1997-04-01' WHERE RubrikID = 15"));
    // The order read before the refusal can be used again, because the refusal changed nothing in
    // its row. The first new booking, 01.04., now falls on the freeze date and not before it.
    QCOMPARE(extendStandingOrder(db, order, d("01.06.1997")).outcome, ExtensionOutcome::Done);
    // January to March as before, plus April to June.
    QCOMPARE(datesOf(db, orders.order).size(), 6);
}

void tst_standingorders::extensionWithoutIntervalWritesNothing()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.03.1997"), QStringLiteral("m"), -5000, false);
    Database& db = m_ledger->db();
    db.run(QStringLiteral("UPDATE Dauerbuchung SET Zahlweise = 'x'"));
    // The order is read after the UPDATE, so the extension sees the unknown letter. Without an
    // interval no dates can be worked out, and the new last date isn't stored either: it would
    // stand there without its bookings.
    QCOMPARE(extendStandingOrder(db, *readStandingOrder(db, orders.order), d("01.06.1997")).outcome, ExtensionOutcome::NoInterval);
    QCOMPARE(m_ledger->countBuchungen(), 3);
    QCOMPARE(readStandingOrder(db, orders.order)->last, d("01.03.1997"));
}

// The triggers break off an extension at a booking of the partner and at the last date, and a
// shortening at the partner's last date. The positive amount again picks out the partner's rows.
void tst_standingorders::changeFailingHalfWayLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QDate>("newLast");
    QTest::newRow("extension, partner's booking") << "BEFORE INSERT ON Buchung WHEN NEW.Betrag > 0" << d("01.03.1998");
    QTest::newRow("extension, last date") << "BEFORE UPDATE ON Dauerbuchung" << d("01.03.1998");
    QTest::newRow("shortening, last date") << "BEFORE UPDATE ON Dauerbuchung WHEN NEW.Betrag > 0" << d("01.06.1997");
}

void tst_standingorders::changeFailingHalfWayLeavesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QDate, newLast);
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    // Created only after the set-up, which inserts bookings and updates orders itself and would
    // otherwise run into the trigger.
    db.run(QStringLiteral("CREATE TRIGGER Sperre %1 BEGIN SELECT RAISE(ABORT, 'kaputt'); END").arg(trigger));
    const StandingOrder order = *readStandingOrder(db, orders.order);
    // Follows the program's own path: the answer of lastDateChange picks the function. Both
    // branches of the conditional must have the same type, so the result of the extension is cast
    // to void.
    QVERIFY_THROWS_EXCEPTION(Error, lastDateChange(db, order, newLast) == LastDateChange::Shorten
                                        ? shortenStandingOrder(db, order, newLast)
                                        : void(extendStandingOrder(db, order, newLast)));
    // Both full series of twelve are still there, whether the change was adding bookings or
    // deleting them.
    QCOMPARE(m_ledger->countBuchungen(), 24);
    QCOMPARE(readStandingOrder(db, orders.order)->last, d("01.12.1997"));
    QCOMPARE(readStandingOrder(db, orders.partner)->last, d("01.12.1997"));
}

void tst_standingorders::changesUseTheStandingOrderIndex()
{
    // The statements the program runs over the bookings of one order and of a pair: each finds them
    // through the index on DauerbuchungID, never by reading every booking.
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"), -5000, true);
    const QStringList statements = lastDateStatements();
    QVERIFY(!statements.isEmpty());
    for (const QString& sql : statements) {
        // Values are bound by position: first the order's ID, then the partner's where the
        // statement has a "?, ?" pair, and last a date if one placeholder is still open. A pair
        // statement with a date has three placeholders but two values after the first check, so
        // the date is added. A statement with its placeholders in another order would need this
        // changed.
        QVariantList values{orders.order};
        if (sql.contains(QStringLiteral("?, ?")))
            values << orders.partner;
        if (sql.count(u'?') > values.size())
            values << QStringLiteral("1997-06-01");
        // EXPLAIN QUERY PLAN only describes what SQLite would do. The deleting and updating
        // statements change nothing here, and all of them see the same data.
        QSqlQuery plan = m_ledger->db().run(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
        QStringList steps;
        // The fourth column of the plan holds the readable description of a step, such as a search
        // with the index it uses or a scan.
        while (plan.next())
            steps << plan.value(3).toString();
        const QString text = steps.join(u'\n');
        // The index is checked by name, so renaming it means changing this line too. On failure
        // the statement is printed together with its plan.
        QVERIFY2(text.contains(QStringLiteral("INDEX BuchungDauerbuchung")), qPrintable(sql + u'\n' + text));
        QVERIFY2(!text.contains(QStringLiteral("SCAN")), qPrintable(sql + u'\n' + text));
    }
}

void tst_standingorders::remarkReachesBothOrdersButNoBooking()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.03.1997"), QStringLiteral("m"), -5000, true);
    const SetUpOrders other = setUp(d("01.01.1997"), d("01.03.1997"), QStringLiteral("m"), -5000, false);
    Database& db = m_ledger->db();
    // Starts from the partner to show that the remark travels across the link in that direction
    // too. The double quotes, like the apostrophes elsewhere, must come back unchanged.
    changeStandingOrderRemark(db, *readStandingOrder(db, orders.partner), QStringLiteral("neu \"vereinbart\""));
    QCOMPARE(readStandingOrder(db, orders.order)->remark, QStringLiteral("neu \"vereinbart\""));
    QCOMPARE(readStandingOrder(db, orders.partner)->remark, QStringLiteral("neu \"vereinbart\""));
    QCOMPARE(readStandingOrder(db, other.order)->remark, QStringLiteral("Omas 'Miete'"));
    // Three series of three bookings keep the remark they were written with, including those of
    // the changed pair.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Bemerkung = ?"), {QStringLiteral("Omas 'Miete'")}).toInt(), 9);
    changeStandingOrderRemark(db, *readStandingOrder(db, other.order), QString());
    QCOMPARE(readStandingOrder(db, other.order)->remark, QString()); // empty stays empty, no "-"
    // The null QString passed in is stored as empty text, not as NULL. Reading it back as a string
    // would not show the difference, so the column is asked directly.
    QVERIFY(!db.value(QStringLiteral("SELECT Bemerkung FROM Dauerbuchung WHERE ID = ?"), {other.order}).isNull());
}

// An empty refusal means that the text is accepted. The full sentences are compared, so a change
// of wording in the program has to be repeated here.
void tst_standingorders::cellChecks_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    const QString wrongDate = QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen.");
    const QString wrongAmount = QStringLiteral("Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen.");
    // Day and month without leading zeros and a two-digit year are accepted as input.
    QTest::newRow("date") << int(OrderColumn::Erste) << "1.3.97" << "";
    QTest::newRow("impossible date") << int(OrderColumn::Letzte) << "31.02.1997" << wrongDate;
    QTest::newRow("no date") << int(OrderColumn::Erste) << "" << wrongDate;
    QTest::newRow("signed amount") << int(OrderColumn::Betrag) << "-1.250,50" << "";
    QTest::newRow("letters") << int(OrderColumn::Betrag) << "12a" << wrongAmount;
    QTest::newRow("interval") << int(OrderColumn::Zahlweise) << "h" << "";
    QTest::newRow("other interval") << int(OrderColumn::Zahlweise) << "w"
                                    << "Die Zahlweise ist m (monatlich), v (vierteljährlich), h (halbjährlich) oder j (jährlich).";
    QTest::newRow("remark of 100") << int(OrderColumn::Bemerkung) << QString(100, QLatin1Char('x')) << "";
    QTest::newRow("remark of 101") << int(OrderColumn::Bemerkung) << QString(101, QLatin1Char('x'))
                                   << "Die Bemerkung darf höchstens 100 Zeichen lang sein.";
    // The limit counts characters as the user sees them. Each of these emoji is a thumb with a
    // skin tone and takes four QChars, so the text has a size() of 400 and still passes as 100
    // characters.
    QTest::newRow("100 emoji") << int(OrderColumn::Bemerkung) << QStringLiteral("👍🏽").repeated(100) << "";
    QTest::newRow("account") << int(OrderColumn::Konto) << "Sparbuch" << "";
    QTest::newRow("unknown account") << int(OrderColumn::Konto) << "Sparschwein" << "Es gibt kein Konto dieses Namens.";
    // The category exists as "Miete". The name must match in upper and lower case as well.
    QTest::newRow("unknown category") << int(OrderColumn::Rubrik) << "miete" << "Es gibt keine Rubrik dieses Namens.";
}

void tst_standingorders::cellChecks()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QCOMPARE(cellRefusal(m_ledger->db(), OrderColumn(column), text, m_ledger->clock().now()).value_or(QString()), refusal);
}

// storeStandingOrderCell returns the refusal, or nothing when the cell was stored. QVERIFY(!...)
// thus means stored, and QVERIFY without the negation means refused.
void tst_standingorders::ownCellsAreStoredAccountCellsNot()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.03.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    const QDateTime now = m_ledger->clock().now();
    // Stored as -1235 cents: the third decimal is rounded, here away from zero, as the row
    // compared further down shows.
    QVERIFY(!storeStandingOrderCell(db, orders.order, OrderColumn::Betrag, QStringLiteral("-12,345"), now));
    QVERIFY(!storeStandingOrderCell(db, orders.order, OrderColumn::Zahlweise, QStringLiteral("v"), now));
    QVERIFY(storeStandingOrderCell(db, orders.order, OrderColumn::Erste, QStringLiteral("30.02.1997"), now));
    QVERIFY(storeStandingOrderCell(db, orders.order, OrderColumn::Konto, QStringLiteral("Sparbuch"), now));
    // The link to the partner is not open to editing, since a changed ID on one side would leave
    // the two rows no longer pointing at each other.
    QVERIFY(storeStandingOrderCell(db, orders.order, OrderColumn::ID1, QStringLiteral("0"), now));
    // The last date changes only with its bookings ("Letztes Datum änd."), never as a bare field.
    QCOMPARE(storeStandingOrderCell(db, orders.order, OrderColumn::Letzte, QStringLiteral("1.2.97"), now).value_or(QString()),
             QStringLiteral("Das letzte Datum ändern Sie bitte mit \"Letztes Datum änd.\": dort werden die Buchungen mit geändert."));
    // A later date is refused just like the earlier one above: either way the series would no
    // longer fit the stored last date.
    QVERIFY(storeStandingOrderCell(db, orders.order, OrderColumn::Letzte, QStringLiteral("1.6.97"), now));
    // Only amount and interval differ from the set-up. The refused cells have left first date,
    // last date, account and partner alone.
    QCOMPARE(orderRow(db, orders.order), QStringLiteral("%1 %2 -1235 1997-01-01 1997-03-01 v %3 Omas 'Miete'")
                                             .arg(m_giro).arg(m_miete).arg(orders.partner));
    // The partner and every booking stay as they were.
    QCOMPARE(readStandingOrder(db, orders.partner)->amount, 5000);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Betrag = -5000")).toInt(), 3);
}

// Appending a row in the list writes only the order itself. No series is booked and no partner is
// created, even though the first and last dates span a year.
void tst_standingorders::appendStoresACompleteRowWithoutBookings()
{
    Database& db = m_ledger->db();
    const QDateTime now = m_ledger->clock().now();
    NewOrderRow row;
    row[size_t(OrderColumn::Erste)] = QStringLiteral("01.01.1997");
    row[size_t(OrderColumn::Letzte)] = QStringLiteral("01.01.1998");
    row[size_t(OrderColumn::Konto)] = QStringLiteral("Sparbuch");
    row[size_t(OrderColumn::Rubrik)] = QStringLiteral("Miete");
    row[size_t(OrderColumn::Betrag)] = QStringLiteral("12,5");
    // Only the interval is missing here. The remark and ID1 also stay empty, but they don't keep
    // the row from being complete.
    QVERIFY(!isCompleteNewRow(db, row, now));
    row[size_t(OrderColumn::Zahlweise)] = QStringLiteral("j");
    QVERIFY(isCompleteNewRow(db, row, now));
    const qint64 id = appendStandingOrder(db, row, now);
    // "12,5" becomes 1250 cents, the partner is 0 and the empty remark turns into "-". That
    // differs from a later change of the remark, where empty stays empty.
    QCOMPARE(orderRow(db, id), QStringLiteral("%1 %2 1250 1997-01-01 1998-01-01 j 0 -").arg(m_spar).arg(m_miete));
    QCOMPARE(m_ledger->countBuchungen(), 0);
    row[size_t(OrderColumn::Betrag)] = QStringLiteral("zwölf");
    QVERIFY(!isCompleteNewRow(db, row, now));
    // Appending checks the row itself and throws if it isn't complete, so it doesn't rely on the
    // caller having asked isCompleteNewRow first. The count below shows that no half-filled row is
    // left.
    QVERIFY_THROWS_EXCEPTION(Error, appendStandingOrder(db, row, now));
    QCOMPARE(count(db, QStringLiteral("Dauerbuchung")), 1);
}

// Deleting one order of a pair sets the other's partner to 0, so that it doesn't point at a row
// that is gone. The bookings of both remain, including the three of the deleted order.
void tst_standingorders::deleteUnlinksThePartnerAndKeepsBookings()
{
    const SetUpOrders orders = setUp(d("01.01.1997"), d("01.03.1997"), QStringLiteral("m"), -5000, true);
    Database& db = m_ledger->db();
    deleteStandingOrder(db, orders.partner);
    QCOMPARE(orderRow(db, orders.partner), QStringLiteral("none"));
    QCOMPARE(readStandingOrder(db, orders.order)->partner, 0);
    QCOMPARE(m_ledger->countBuchungen(), 6);
    // The order goes on alone: an extension now books only its own series.
    extendStandingOrder(db, *readStandingOrder(db, orders.order), d("01.04.1997"));
    QCOMPARE(m_ledger->countBuchungen(), 7);
}

// The list sorts by account name as a reader expects, with "ä" next to "a" and regardless of case.
// By plain character codes "ärztekasse" would come after "Sparbuch".
void tst_standingorders::listSortsByAccountName()
{
    const int aerzte = m_ledger->addKonto(QStringLiteral("ärztekasse"));
    // A deleted account of the same name as a live one: its orders follow those of the live one.
    const int oldGiro = m_ledger->addKonto(QStringLiteral("Girokonto"), QStringLiteral("1990-01-01"));
    const auto order = [&](int account, Cents amount) {
        // The values are given by position and must follow the order of the fields in
        // NewStandingOrder. The 0 stands for no counter-account, matching the false at the end.
        setUpStandingOrder(m_ledger->db(), {amount, account, 0, m_miete, d("01.01.1997"), d("01.02.1997"),
                                            QStringLiteral("m"), QStringLiteral("-"), false});
    };
    // The orders are created out of sequence, and each has its own amount, from -1 to -4 cents.
    // The amount thus identifies the order in the sorted list.
    order(oldGiro, -1);
    order(aerzte, -2);
    setUp(d("01.01.1997"), d("01.02.1997"), QStringLiteral("m"), -5000, true); // Girokonto, partner on Sparbuch
    order(oldGiro, -3);
    order(aerzte, -4);
    const RecordSource source = standingOrderListSource();
    const RecordSource plain = plainQuery(m_ledger->db(), source);
    QSqlQuery q = m_ledger->db().run(plain.sql, plain.values);
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2").arg(q.value(2).toString(), formatAmount(q.value(4).toLongLong()));
    // The live Girokonto with -50,00 comes before the deleted one, although its order was created
    // between the other two. Orders of the same account keep the sequence in which they were
    // created.
    QCOMPARE(rows, (QStringList{"ärztekasse -0,02", "ärztekasse -0,04", "Girokonto -50,00", "Girokonto -0,01",
                                "Girokonto -0,03", "Sparbuch 50,00"}));
    QCOMPARE(q.record().fieldName(0), QStringLiteral("Erste Buchung"));
    QCOMPARE(q.record().fieldName(8), QStringLiteral("ID1"));

    // The grid reads the same rows, in the same order, a window at a time.
    FormattedQueryModel model(standingOrderListColumns());
    model.run(m_ledger->db(), source);
    model.countAll();
    // Hides the function shown() for the rest of this test. The texts are built in the same form
    // as the rows above, so the two lists can be compared directly.
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown << QStringLiteral("%1 %2").arg(model.index(row, int(OrderColumn::Konto)).data().toString(),
                                             model.index(row, int(OrderColumn::Betrag)).data().toString());
    }
    QCOMPARE(shown, rows);
}

// Two ledgers on one file: the other one froze the month of the first date, or deleted the
// counter-account, after this one's dialog had checked the entry. Nothing of the order is written.
void tst_standingorders::setUpChecksAgainUnderTheWriteLock_data()
{
    // What the other connection does in between: nothing, a freezing for the word "freeze", or
    // else the text itself run as an SQL statement.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("message");
    // The counter-check: the same entry is accepted when nothing happened in between, so the
    // refusals in the other rows come from the other connection's change.
    QTest::newRow("nothing") << "" << "";
    QTest::newRow("the month was frozen") << "freeze" << "Nach dem von Ihnen eingegebenen Datum erfolgte";
    QTest::newRow("the counter-account was deleted")
        << "UPDATE Konto SET bis = '1997-05-31' WHERE Bezeichnung = 'Sparbuch'"
        << "Das Gegenkonto wurde inzwischen gelöscht. Bitte wählen Sie ein anderes Gegenkonto aus.";
}

void tst_standingorders::setUpChecksAgainUnderTheWriteLock()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    const QDateTime now = m_ledger->clock().now();
    m_ledger->addBuchung(m_giro, m_miete, -1000, d("02.03.1997"), QStringLiteral("-"), true);
    {
        auto other = Database::open(m_ledger->path());
        if (meanwhile == QLatin1String("freeze"))
            QVERIFY(!freezeBalances(*other, d("31.03.1997"), now).refusal);
        else if (!meanwhile.isEmpty())
            other->run(meanwhile);
    }
    // Counted after the other connection's work, since a freezing can change the number of
    // bookings itself. Only the effect of the set-up is measured.
    const int bookingsBefore = m_ledger->countBuchungen();

    NewStandingOrder order;
    order.amount = -80000;
    order.account = m_giro;
    order.counterAccount = m_spar;
    order.category = m_miete;
    // Before the freeze date of 31.03.1997, so in the "freeze" row the first booking would fall
    // into the frozen period.
    order.first = d("15.03.1997");
    order.last = d("15.06.1997");
    order.zahlweise = QStringLiteral("m");
    order.remark = QStringLiteral("-");
    order.withCounterAccount = true;
    const auto refusal = setUpIfStillAllowed(m_ledger->db(), order, now);

    // Only the first line of the refusal is compared; for the frozen month that line is just the
    // beginning of the message.
    QCOMPARE(refusal ? refusal->lines.first() : QString(), message);
    const int orders = m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Dauerbuchung")).toInt();
    QCOMPARE(orders, refusal ? 0 : 2);
    // 15.03., 15.04., 15.05. and 15.06. on two accounts make eight bookings, and the two orders go
    // with them. After a refusal neither count has changed.
    QCOMPARE(m_ledger->countBuchungen(), bookingsBefore + (refusal ? 0 : 8));
    // The check and the writing share one transaction, which has to be closed after a refusal too.
    // Otherwise the file would stay locked for the other ledger.
    QVERIFY(!m_ledger->db().inTransaction());
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_standingorders)
#include "tst_standingorders.moc"
