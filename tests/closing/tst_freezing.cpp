/*
 * Checks how freezeBalances replaces a live account's bookings up to a month's end by one balance
 * booking holding their sum. The tests fill a new ledger, take snapshots with rows, freeze and
 * compare. A run may freeze accounts, find nothing to freeze, be refused because of bookings not
 * ticked off, be cancelled by the progress callback or fail with an Error; in all cases but the
 * first the bookings must be exactly as before. The date of the newest balance booking is what
 * latestFreezeDate returns afterwards.
 */
#include "bookings/frozenperiod.h"
#include "bookings/posting.h"
#include "closing/freezing.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/keyedquery.h"
#include "search/bookingcorrection.h"
#include "search/searchresult.h"
#include "testledger.h"

#include <QSqlQuery>
#include <sqlite3.h>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

const QDate march31(1997, 3, 31);

// Every booking as one line, in the order of their IDs.
QStringList rows(Database& db, const QString& where = QStringLiteral("1"))
{
    // quote() keeps NULL, 0 and text apart: a missing value reads NULL, a text stands in quotes as
    // 'ja'. The condition goes into the SQL as it stands, so it has to be valid SQL written by the
    // test. Since the IDs are in the lines, equal lists mean the same bookings and not just the
    // same sums.
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, quote(DauerbuchungID),"
                                        " quote(GegenbuchungID), quote(gecheckt) FROM Buchung WHERE %1 ORDER BY ID")
                             .arg(where));
    QStringList lines;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 9; ++i)
            fields << q.value(i).toString();
        lines << fields.join(u'|');
    }
    return lines;
}

// The sum in cents up to and including the day. coalesce turns the NULL that sum() gives for no
// rows into 0, and ISO dates compare as text in calendar order.
Cents sumOf(Database& db, int account, const QDate& upTo)
{
    return db.value(QStringLiteral("SELECT coalesce(sum(Betrag), 0) FROM Buchung WHERE KontoID = ? AND Datum <= ?"),
                    {account, isoDate(upTo)})
        .toLongLong();
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and again for each data row.
// Booking IDs therefore start anew, and expected lines may contain them, such as ID 3 for the
// first balance after two bookings.
class tst_freezing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freezeDateIsTheLastDayOfTheMonth_data();
    void freezeDateIsTheLastDayOfTheMonth();
    void futureMonthIsRefused_data();
    void futureMonthIsRefused();
    void uncheckedBookingUpToTheDateRefuses_data();
    void uncheckedBookingUpToTheDateRefuses();
    void replacesEveryLiveAccountsBookingsByOneBalance();
    void accountsAreFrozenInReverseNameOrder();
    void freezingAgainCarriesTheBalanceForward();
    void earlierMonthThanTheLatestFreezingWritesNothing();
    void nothingToFreezeWritesNothing();
    void failureLeavesTheLedgerAsItWas_data();
    void failureLeavesTheLedgerAsItWas();
    void cancelLeavesTheLedgerAsItWas_data();
    void cancelLeavesTheLedgerAsItWas();
    void handBookingUnderSaldoDoesNotMoveTheFreezeDate();
    void handBookingUnderSaldoCanBeTickedOffAndFrozen();
    void statementsUseIndexes();

private:
    QDateTime now() { return m_ledger->clock().now(); }
    int transfer(int from, int to, Cents amount, const QDate& date);

    std::unique_ptr<TestLedger> m_ledger;
    int m_giro = 0, m_bargeld = 0, m_oma = 0, m_spar = 0, m_alt = 0;
    int m_miete = 0, m_gehalt = 0, m_umbuchung = 0;
    int m_standingOrder = 0;
};

void tst_freezing::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_bargeld = m_ledger->addKonto(QStringLiteral("Bargeld"));
    m_oma = m_ledger->addKonto(QStringLiteral("Omas 'Sparbuch'"), QVariant()); // empty bis: live
    m_spar = m_ledger->addKonto(QStringLiteral("Sparbuch"));
    m_alt = m_ledger->addKonto(QStringLiteral("Altes Konto"), QStringLiteral("1997-01-01"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
    m_gehalt = m_ledger->addRubrik(QStringLiteral("Gehalt"));
    m_umbuchung = m_ledger->addRubrik(QStringLiteral("Umbuchung"));
    m_standingOrder = int(m_ledger->db().insert(
        QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, "
                       "GegenbuchungID) VALUES (?, ?, -68000, '1997-01-01', '1997-12-01', 'm', 'Miete', 0)"),
        {m_giro, m_miete}));
}

void tst_freezing::cleanup()
{
    m_ledger.reset();
}

// Books amount from one account to the other as two ticked-off halves, -amount and +amount, and
// returns the ID of the paying half. Each half has to hold the other's ID, which is known only
// after both inserts, hence the two updates at the end.
int tst_freezing::transfer(int from, int to, Cents amount, const QDate& date)
{
    Database& db = m_ledger->db();
    const int first = m_ledger->addBuchung(from, m_umbuchung, -amount, date, QStringLiteral("Umbuchung"), true);
    const int second = m_ledger->addBuchung(to, m_umbuchung, amount, date, QStringLiteral("Umbuchung"), true);
    db.run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {second, first});
    db.run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {first, second});
    return first;
}

void tst_freezing::freezeDateIsTheLastDayOfTheMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("freezeDate");
    QTest::newRow("February of a leap year") << 1996 << 2 << QDate(1996, 2, 29);
    QTest::newRow("February") << 1997 << 2 << QDate(1997, 2, 28);
    QTest::newRow("March, 31 days") << 1997 << 3 << QDate(1997, 3, 31);
    QTest::newRow("April, 30 days") << 1997 << 4 << QDate(1997, 4, 30);
    QTest::newRow("December") << 1996 << 12 << QDate(1996, 12, 31);
    // 2000 is divisible by 400 and so has a 29 February, unlike 1900.
    QTest::newRow("February 2000, leap year of the century") << 2000 << 2 << QDate(2000, 2, 29);
}

// Freezes a month with one booking on its first day and one on its last, so a date one day too
// early would leave a booking over. The call accepts 29.02.2000 although the ledger's clock stands
// in 1997: refusing a future month is the task of refuseFutureMonth, not of freezeBalances.
void tst_freezing::freezeDateIsTheLastDayOfTheMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QDate, freezeDate);
    QCOMPARE(freezeDateOf(year, month), freezeDate);

    // The balance booking carries that date, and from then on it is the freeze date.
    m_ledger->addBuchung(m_giro, m_miete, -500, QDate(year, month, 1), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_giro, m_miete, -700, freezeDate, QStringLiteral("-"), true);
    const FreezeOutcome outcome = freezeBalances(m_ledger->db(), freezeDate, now());
    QVERIFY(!outcome.refusal);
    // -500 and -700 make -1200. The new ID 3 follows the two bookings it replaces. DauerbuchungID
    // is NULL, where a hand booking has 0, and the mark 'ja' lets a later freezing take the
    // balance in.
    QCOMPARE(rows(m_ledger->db()),
             QStringList{QStringLiteral("3|%1|15|-1200|%2|automatisch gebildeter Saldo|NULL|NULL|'ja'")
                             .arg(m_giro)
                             .arg(isoDate(freezeDate))});
    QCOMPARE(latestFreezeDate(m_ledger->db()), std::optional<QDate>(freezeDate));
}

void tst_freezing::futureMonthIsRefused_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("refused");
    QTest::newRow("this month") << QDate(1997, 6, 15) << 1997 << 6 << false;
    QTest::newRow("next month") << QDate(1997, 6, 15) << 1997 << 7 << true;
    QTest::newRow("next month from its last day before") << QDate(1997, 6, 30) << 1997 << 7 << true;
    QTest::newRow("this month on its first day") << QDate(1997, 7, 1) << 1997 << 7 << false;
    QTest::newRow("last year") << QDate(1997, 1, 15) << 1996 << 12 << false;
    QTest::newRow("next year") << QDate(1997, 12, 31) << 1998 << 1 << true;
}

// refuseFutureMonth gets the day as an argument, so each row sets its own today. An empty result
// means that the month may be frozen.
void tst_freezing::futureMonthIsRefused()
{
    QFETCH(QDate, today);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(bool, refused);
    const auto refusal = refuseFutureMonth(year, month, today);
    QCOMPARE(bool(refusal), refused);
    if (refusal) {
        QCOMPARE(refusal->reason, FreezeRefusal::Reason::FutureMonth);
        QCOMPARE(refusal->lines, (QStringList{QStringLiteral("Die Saldenermittlung kann nicht für einen"),
                                              QStringLiteral("in der Zukunft liegenden Zeitpunkt erfolgen!"),
                                              QStringLiteral("Bitte wählen Sie einen anderen Monat aus.")}));
    }
}

void tst_freezing::uncheckedBookingUpToTheDateRefuses_data()
{
    QTest::addColumn<QString>("account"); // "live" or "deleted"
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QVariant>("mark");
    QTest::addColumn<bool>("refused");
    // An invalid QVariant is bound as NULL, the state of a booking that was not ticked off.
    const QVariant empty;
    QTest::newRow("on the freeze date") << "live" << march31 << empty << true;
    QTest::newRow("long before") << "live" << QDate(1990, 1, 1) << empty << true;
    // Refuses as well, although a deleted account's bookings would not be replaced.
    QTest::newRow("of a deleted account") << "deleted" << march31 << empty << true;
    QTest::newRow("one day later") << "live" << QDate(1997, 4, 1) << empty << false;
    // Marks written by another program: only "ja", in any letter case, is ticked off.
    QTest::newRow("empty text") << "live" << march31 << QVariant(QStringLiteral("")) << true;
    QTest::newRow("nein") << "live" << march31 << QVariant(QStringLiteral("nein")) << true;
    QTest::newRow("Ja") << "live" << march31 << QVariant(QStringLiteral("Ja")) << false;
    QTest::newRow("JA") << "live" << march31 << QVariant(QStringLiteral("JA")) << false;
}

// Puts one ticked-off booking on Girokonto and the booking under test on another account.
// Girokonto by itself gives something to freeze, so a result of no accounts comes from the refusal
// and not from an empty ledger.
void tst_freezing::uncheckedBookingUpToTheDateRefuses()
{
    QFETCH(QString, account);
    QFETCH(QDate, date);
    QFETCH(QVariant, mark);
    QFETCH(bool, refused);
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_giro, m_gehalt, 250000, QDate(1997, 3, 1), QStringLiteral("-"), true);
    const int booking = m_ledger->addBuchung(account == QStringLiteral("live") ? m_bargeld : m_alt, m_miete, -100, date);
    db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID = ?"), {mark, booking});
    const QStringList before = rows(db);

    const FreezeOutcome outcome = freezeBalances(db, march31, now());
    QCOMPARE(bool(outcome.refusal), refused);
    if (refused) {
        QCOMPARE(outcome.refusal->reason, FreezeRefusal::Reason::UncheckedBookings);
        QCOMPARE(outcome.refusal->lines,
                 (QStringList{QStringLiteral("Festschreibung nicht möglich, da noch nicht alle Posten abgeglichen."),
                              QStringLiteral("Verlassen Sie diesen Dialog und klicken Sie auf den Button"),
                              QStringLiteral("'Buchung bearbeiten'. Löschen Sie das 'Von-Datum' und wählen"),
                              QStringLiteral("Sie als 'Bis-Datum' 31.03.1997 aus."),
                              QStringLiteral("Kreuzen Sie außerdem 'Alle Buchungen, die noch nicht gecheckt"),
                              QStringLiteral("sind' an. Im dann folgenden Dialog können Sie die Buchungen"),
                              QStringLiteral("mit Ihren Kontoauszügen abgleichen und jeden Posten als 'gecheckt'"),
                              QStringLiteral("markieren.")}));
        QCOMPARE(rows(db), before);
        QCOMPARE(outcome.result.accounts, 0);
    } else if (date > march31) {
        QCOMPARE(outcome.result.accounts, 1);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE gecheckt IS NULL")).toInt(), 1);
    } else {
        // The ticked-off booking went into the balance of its account.
        QCOMPARE(outcome.result.accounts, 2);
        // IDs 1 and 2 were the bookings, 3 is Girokonto's balance and 4 that of Bargeld, which
        // comes later in reverse name order.
        QCOMPARE(rows(db, QStringLiteral("KontoID = %1").arg(m_bargeld)),
                 QStringList{QStringLiteral("4|%1|15|-100|1997-03-31|automatisch gebildeter Saldo|NULL|NULL|'ja'").arg(m_bargeld)});
    }
}

// Follows the way out of a refusal: a hand booking under the balance category is not ticked off
// and blocks the freezing, the search finds it, the correction ticks it off, and the second
// attempt succeeds. The category alone must not make the booking pass for a finished balance.
void tst_freezing::handBookingUnderSaldoCanBeTickedOffAndFrozen()
{
    // "Saldo" is offered in the booking dialogs like any category.
    Database& db = m_ledger->db();
    const qint64 booking =
        postBooking(db, {-2500, m_giro, 0, balanceCategoryId, QDate(1997, 3, 10), QStringLiteral("Korrektur"), 0, false});
    QVERIFY(freezeBalances(db, march31, now()).refusal);

    // The refusal sends the user to the bookings not yet ticked off up to the freeze date: it is there.
    SearchCriteria unchecked;
    // The same filter that the refusal text tells the user to set: no start date, the freeze date
    // as end, and bookings not ticked off.
    unchecked.onlyUnchecked = true;
    unchecked.to = march31;
    const RecordSource source = plainQuery(db, searchResultSource(unchecked));
    QSqlQuery found = db.run(source.sql, source.values);
    QVERIFY(found.next());
    QCOMPARE(found.value(ColID3).toLongLong(), booking);
    QVERIFY(!found.next());
    // Ends the SELECT before the correction writes to the same table.
    found.finish();

    saveCorrection(db, correction(booking, {QStringLiteral("10.03.1997"), QStringLiteral("25"), true}, QStringLiteral("Korrektur"), true));
    const FreezeOutcome outcome = freezeBalances(db, march31, now());
    QVERIFY(!outcome.refusal);
    QCOMPARE(outcome.result.accounts, 1);
    QCOMPARE(rows(db), QStringList{QStringLiteral("%1|%2|15|-2500|1997-03-31|automatisch gebildeter Saldo|NULL|NULL|'ja'")
                                       .arg(booking + 1)
                                       .arg(m_giro)});
    QCOMPARE(latestFreezeDate(db), std::optional<QDate>(march31));
}

// The full case: three live accounts with bookings to replace, a live one with a later booking
// only and a deleted one. What must survive is read before the freezing and compared afterwards,
// and the sum of all bookings has to stay the same because each balance stands for just what it
// replaced.
void tst_freezing::replacesEveryLiveAccountsBookingsByOneBalance()
{
    Database& db = m_ledger->db();
    // Girokonto: an earlier balance, salary, a standing-order booking, a transfer to Bargeld, and April.
    m_ledger->addBuchung(m_giro, balanceCategoryId, 100000, QDate(1996, 12, 31), balanceRemark(), true);
    // Gives the first booking the NULL references of a real balance booking. There is no WHERE, so
    // the line must come before any other booking is added.
    db.run(QStringLiteral("UPDATE Buchung SET DauerbuchungID = NULL, GegenbuchungID = NULL"));
    m_ledger->addBuchung(m_giro, m_gehalt, 285055, QDate(1997, 1, 28), QStringLiteral("Gehalt"), true);
    const int rent = m_ledger->addBuchung(m_giro, m_miete, -68000, QDate(1997, 3, 1), QStringLiteral("Miete"), true);
    db.run(QStringLiteral("UPDATE Buchung SET DauerbuchungID = ? WHERE ID = ?"), {m_standingOrder, rent});
    transfer(m_giro, m_bargeld, 20000, march31);
    m_ledger->addBuchung(m_giro, m_miete, -68000, QDate(1997, 4, 1), QStringLiteral("Miete April"));
    // Bargeld: one expense besides the transfer; Omas 'Sparbuch': one of -0,01; Sparbuch: only later.
    m_ledger->addBuchung(m_bargeld, m_miete, -1999, QDate(1997, 2, 14), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_oma, m_gehalt, -1, QDate(1997, 3, 31), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_spar, m_gehalt, 5000, QDate(1997, 4, 30), QStringLiteral("Zinsen"));
    // A transfer from the deleted account: its half stays, the live half is absorbed.
    transfer(m_alt, m_bargeld, 300, QDate(1996, 12, 1));
    m_ledger->addBuchung(m_alt, m_miete, -4711, QDate(1996, 11, 1), QStringLiteral("-"), true);

    const QStringList later = rows(db, QStringLiteral("Datum > '1997-03-31'"));
    const QStringList deleted = rows(db, QStringLiteral("KontoID = %1").arg(m_alt));
    const QStringList standingOrders = [&] {
        QSqlQuery q = db.run(QStringLiteral("SELECT * FROM Dauerbuchung"));
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + q.value(3).toString() + q.value(5).toString();
        return r;
    }();
    const Cents giro = sumOf(db, m_giro, march31), bargeld = sumOf(db, m_bargeld, march31);
    const Cents total = db.value(QStringLiteral("SELECT sum(Betrag) FROM Buchung")).toLongLong();
    // 297055 and 18301 cents: the April rent lies after the day and is left out of the first,
    // while the second takes in the half of the transfer from the deleted account.
    QCOMPARE(giro, 100000 + 285055 - 68000 - 20000);
    QCOMPARE(bargeld, 20000 - 1999 + 300);

    const FreezeOutcome outcome = freezeBalances(db, march31, now());
    QVERIFY(!outcome.refusal);
    QCOMPARE(outcome.result.accounts, 3);
    // Girokonto gives up its earlier balance, salary, rent and transfer half, Bargeld two transfer
    // halves and an expense, Omas 'Sparbuch' its single booking. Sparbuch has only an April
    // booking and does not count.
    QCOMPARE(outcome.result.replaced, qint64(4 + 3 + 1));

    // Each live account with bookings up to the day has exactly its balance booking there.
    const QString balance = QStringLiteral("%1|15|%2|1997-03-31|automatisch gebildeter Saldo|NULL|NULL|'ja'");
    QStringList upTo;
    // section(u'|', 1) cuts off the ID, but the rows still come in ID order, which shows the order
    // in which they were written.
    for (const QString& row : rows(db, QStringLiteral("Datum <= '1997-03-31' AND KontoID <> %1").arg(m_alt)))
        upTo << row.section(u'|', 1);
    // Written in reverse name order: Omas 'Sparbuch', Girokonto, Bargeld.
    QCOMPARE(upTo, (QStringList{balance.arg(m_oma).arg(-1), balance.arg(m_giro).arg(giro), balance.arg(m_bargeld).arg(bargeld)}));
    // Later bookings, the account with only later ones, the deleted account and the standing orders stay.
    QCOMPARE(rows(db, QStringLiteral("Datum > '1997-03-31'")), later);
    // The lines include GegenbuchungID, so the half on the deleted account goes on naming a
    // booking that no longer exists.
    QCOMPARE(rows(db, QStringLiteral("KontoID = %1").arg(m_alt)), deleted);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE KontoID = ?"), {m_spar}).toInt(), 1);
    QSqlQuery q = db.run(QStringLiteral("SELECT * FROM Dauerbuchung"));
    QStringList after;
    while (q.next())
        after << q.value(0).toString() + q.value(3).toString() + q.value(5).toString();
    QCOMPARE(after, standingOrders);
    // Nothing is lost or gained.
    QCOMPARE(db.value(QStringLiteral("SELECT sum(Betrag) FROM Buchung")).toLongLong(), total);
    QCOMPARE(latestFreezeDate(db), std::optional<QDate>(march31));
}

// Gives five accounts one booking each and reads the order from the IDs of the balance bookings.
// The progress callback is called in two phases: with a negative total while bookings are counted,
// then with the number done and the real total. Returning true lets the freezing go on.
void tst_freezing::accountsAreFrozenInReverseNameOrder()
{
    Database& db = m_ledger->db();
    const int aerzte = m_ledger->addKonto(QStringLiteral("Ärztekasse")); // sorted beside A, before Bargeld
    for (int account : {m_giro, m_bargeld, m_oma, aerzte, m_spar})
        m_ledger->addBuchung(account, m_miete, -100, QDate(1997, 3, 3), QStringLiteral("-"), true);
    QList<qint64> progress, totals;
    int counting = 0; // reports while the bookings are counted, before any is replaced
    bool countingOutOfPlace = false;
    const FreezeOutcome outcome = freezeBalances(db, march31, now(), [&](qint64 done, qint64 total) {
        if (total < 0) {
            // A counting report that comes after the first replacement, or with a done count other
            // than 0, is noted here and checked after the run, because QVERIFY returns without a
            // value and this lambda has to return a bool.
            countingOutOfPlace = countingOutOfPlace || !progress.isEmpty() || done != 0;
            ++counting;
            return true;
        }
        progress << done;
        totals << total;
        return true;
    });
    QCOMPARE(counting, 5); // one year of each account
    QVERIFY(!countingOutOfPlace);
    QCOMPARE(progress, (QList<qint64>{1, 2, 3, 4, 5}));
    QCOMPARE(totals, QList<qint64>(5, 5));
    QCOMPARE(outcome.result.accounts, 5);
    QSqlQuery q = db.run(QStringLiteral("SELECT KontoID FROM Buchung WHERE RubrikID = 15 ORDER BY ID"));
    QList<int> order;
    while (q.next())
        order << q.value(0).toInt();
    QCOMPARE(order, (QList<int>{m_spar, m_oma, m_giro, m_bargeld, aerzte}));
}

// Freezes February twice and then March. 1000 - 300 gives 700 for February; the booking of 1 March
// stays apart until the March freezing adds its -50 and makes 650.
void tst_freezing::freezingAgainCarriesTheBalanceForward()
{
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_giro, m_gehalt, 1000, QDate(1997, 1, 10), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_giro, m_miete, -300, QDate(1997, 2, 28), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_giro, m_miete, -50, QDate(1997, 3, 1), QStringLiteral("-"), true);
    QVERIFY(!freezeBalances(db, QDate(1997, 2, 28), now()).refusal);
    QCOMPARE(rows(db, QStringLiteral("Datum <= '1997-02-28'")).size(), 1);

    // The same month again: the balance booking is replaced by one with the same amount.
    QVERIFY(!freezeBalances(db, QDate(1997, 2, 28), now()).refusal);
    QStringList upTo = rows(db, QStringLiteral("Datum <= '1997-02-28'"));
    QCOMPARE(upTo.size(), 1);
    QCOMPARE(upTo.first().section(u'|', 3, 4), QStringLiteral("700|1997-02-28"));

    // The next month takes the earlier balance into its own.
    QVERIFY(!freezeBalances(db, march31, now()).refusal);
    upTo = rows(db, QStringLiteral("Datum <= '1997-03-31'"));
    QCOMPARE(upTo.size(), 1);
    QCOMPARE(upTo.first().section(u'|', 3, 4), QStringLiteral("650|1997-03-31"));
    QCOMPARE(latestFreezeDate(db), std::optional<QDate>(march31));
}

// Once March is frozen, the bookings of January and February exist only within balances dated
// 31.03.1997. Freezing January therefore finds nothing up to its last day, writes nothing and
// reports no refusal, just no accounts.
void tst_freezing::earlierMonthThanTheLatestFreezingWritesNothing()
{
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_giro, m_gehalt, 1000, QDate(1997, 1, 10), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_bargeld, m_gehalt, 1000, QDate(1997, 2, 10), QStringLiteral("-"), true);
    QVERIFY(!freezeBalances(db, march31, now()).refusal);
    const QStringList frozen = rows(db);
    const FreezeOutcome outcome = freezeBalances(db, QDate(1997, 1, 31), now());
    QVERIFY(!outcome.refusal);
    QCOMPARE(outcome.result.accounts, 0);
    QCOMPARE(rows(db), frozen);
    QCOMPARE(latestFreezeDate(db), std::optional<QDate>(march31));
}

// One live account with a later booking and one deleted account with an old one: neither
// qualifies. No balance booking of 0 may be written, since it would set a freeze date.
void tst_freezing::nothingToFreezeWritesNothing()
{
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_giro, m_gehalt, 1000, QDate(1997, 4, 10), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_alt, m_gehalt, 1000, QDate(1996, 4, 10), QStringLiteral("-"), true);
    const QStringList before = rows(db);
    const FreezeOutcome outcome = freezeBalances(db, march31, now());
    QVERIFY(!outcome.refusal);
    QCOMPARE(outcome.result.accounts, 0);
    QCOMPARE(rows(db), before);
    QCOMPARE(latestFreezeDate(db), std::nullopt);
}

void tst_freezing::failureLeavesTheLedgerAsItWas_data()
{
    // {first}: the account frozen first (last in name order), {last}: the one frozen last.
    QTest::addColumn<QString>("trigger");
    // The test puts Bargeld's ID for {last} and Sparbuch's for {first}. With {last}, the other two
    // accounts have already been replaced when the error comes, so their bookings must come back
    // too.
    QTest::newRow("the last balance booking refused")
        << "BEFORE INSERT ON Buchung WHEN NEW.KontoID = {last} AND NEW.RubrikID = 15";
    QTest::newRow("the last deletion refused") << "BEFORE DELETE ON Buchung WHEN OLD.KontoID = {last}";
    QTest::newRow("the first balance booking refused") << "BEFORE INSERT ON Buchung WHEN NEW.KontoID = {first}";
}

// Lets a trigger abort the freezing at a chosen place and checks that the bookings are restored as
// a whole, whatever had been done by then.
void tst_freezing::failureLeavesTheLedgerAsItWas()
{
    QFETCH(QString, trigger);
    Database& db = m_ledger->db();
    for (int account : {m_giro, m_bargeld, m_spar})
        m_ledger->addBuchung(account, m_gehalt, 1000 + account, QDate(1997, 3, 3), QStringLiteral("-"), true);
    transfer(m_giro, m_bargeld, 500, QDate(1997, 3, 4));
    const QStringList before = rows(db);
    // RAISE(ABORT) makes the matching statement fail with this text, which has to reappear at the
    // end of the Error.
    db.run(QStringLiteral("CREATE TRIGGER Sperre %1 BEGIN SELECT RAISE(ABORT, 'Platte voll'); END")
               .arg(trigger.replace(QStringLiteral("{first}"), QString::number(m_spar))
                        .replace(QStringLiteral("{last}"), QString::number(m_bargeld))));
    try {
        freezeBalances(db, march31, now());
        QFAIL("the freezing did not fail");
    } catch (const Error& error) {
        QVERIFY2(error.text().endsWith(QStringLiteral("(Platte voll)")), qPrintable(error.text()));
    }
    QCOMPARE(rows(db), before);
    QCOMPARE(latestFreezeDate(db), std::nullopt);

    // No transaction stays open: the next freezing works and is stored.
    db.run(QStringLiteral("DROP TRIGGER Sperre"));
    QCOMPARE(freezeBalances(db, march31, now()).result.accounts, 3);
    // SQLite reports autocommit as non-zero when no transaction is open.
    QVERIFY(sqlite3_get_autocommit(db.handle()));
    QCOMPARE(rows(db).size(), 3);
}

void tst_freezing::cancelLeavesTheLedgerAsItWas_data()
{
    // While the bookings are counted the progress is told after each year of an account; then first
    // after Sparbuch's booking, a few times within Girokonto's 12000 bookings, last after Bargeld's
    // booking (reverse name order).
    QTest::addColumn<int>("cancelAt"); // the report answered with "stop"; 0: the last one; -1: while counting
    QTest::newRow("while the bookings are counted") << -1;
    QTest::newRow("after the first account") << 1;
    QTest::newRow("within the busiest account") << 2;
    // 0 stops at the report where done equals total: the work is complete but not committed and
    // must still be taken back.
    QTest::newRow("after the last deletion, before the commit") << 0;
}

// Cancels the freezing from the progress callback at the point given by cancelAt. Girokonto needs
// enough bookings for several reports within one account, so that a stop can fall between them.
void tst_freezing::cancelLeavesTheLedgerAsItWas()
{
    QFETCH(int, cancelAt);
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_spar, m_gehalt, 700, QDate(1997, 1, 2), QStringLiteral("-"), true);
    // Writes 12000 ticked-off bookings in one statement, 30 a day: i / 30 is an integer division
    // and runs from 0 to 399, so the dates go from 1996-01-01 to 1997-02-03 and touch two years.
    // The amounts vary from -100 to -176 cents.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 12000) "
                          "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt) "
                          "SELECT ?, ?, -(100 + i % 77), date('1996-01-01', '+' || (i / 30) || ' days'), 'Posten', 0, 0, 'ja' FROM n"),
           {m_giro, m_miete});
    m_ledger->addBuchung(m_bargeld, m_gehalt, 900, QDate(1997, 3, 31), QStringLiteral("-"), true);
    const QStringList before = rows(db);

    int reports = 0;
    qint64 doneAtCancel = -1;
    const FreezeOutcome outcome = freezeBalances(db, march31, now(), [&](qint64 done, qint64 total) {
        if (total < 0) { // still counting: Girokonto's two years, then Bargeld's
            // -1 stops at the first counting report; done is 0 there because nothing has been
            // replaced yet.
            if (cancelAt == -1 && done == 0) {
                doneAtCancel = done;
                return false;
            }
            return true;
        }
        ++reports;
        if (reports == cancelAt || (cancelAt == 0 && done == total)) {
            doneAtCancel = done;
            return false;
        }
        return true;
    });
    QVERIFY(outcome.cancelled);
    QVERIFY(!outcome.refusal);
    // More than Sparbuch's 1 and less than 12001, the count with Girokonto complete. With
    // Bargeld's booking the total is 1 + 12000 + 1 = 12002.
    if (cancelAt == 2) // stopped in the middle of Girokonto: it is deleted a step at a time
        QVERIFY2(doneAtCancel > 1 && doneAtCancel < 12001, qPrintable(QString::number(doneAtCancel)));
    else
        QCOMPARE(doneAtCancel, cancelAt == -1 ? qint64(0) : cancelAt == 1 ? qint64(1) : qint64(12002));
    // Every booking as it was, no balance booking, no frozen period, no transaction left open.
    QCOMPARE(rows(db), before);
    QCOMPARE(latestFreezeDate(db), std::nullopt);
    QVERIFY(sqlite3_get_autocommit(db.handle()));
    // Freezing again, without a cancel, works.
    QCOMPARE(freezeBalances(db, march31, now()).result.replaced, qint64(12002));
}

// Shows that the category alone does not make a freezing. A balance booking has NULL as
// DauerbuchungID; the hand booking has 0 and the ordered one the ID of its standing order. If
// either counted, the freeze date would jump to June or July 1998.
void tst_freezing::handBookingUnderSaldoDoesNotMoveTheFreezeDate()
{
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_giro, m_gehalt, 1000, QDate(1997, 1, 10), QStringLiteral("-"), true);
    QVERIFY(!freezeBalances(db, QDate(1997, 1, 31), now()).refusal);
    // "Saldo" is offered in the category lists: a hand booking (DauerbuchungID 0) next year and a
    // standing-order booking under it are no freezing.
    m_ledger->addBuchung(m_bargeld, balanceCategoryId, 5000, QDate(1998, 6, 1));
    const int ordered = m_ledger->addBuchung(m_bargeld, balanceCategoryId, 5000, QDate(1998, 7, 1));
    db.run(QStringLiteral("UPDATE Buchung SET DauerbuchungID = ? WHERE ID = ?"), {m_standingOrder, ordered});
    QCOMPARE(latestFreezeDate(db), std::optional<QDate>(QDate(1997, 1, 31)));
    QVERIFY(!liesInFrozenPeriod(db, QDate(1997, 5, 31)));
    QVERIFY(liesInFrozenPeriod(db, QDate(1997, 1, 30)));
}

// Asks SQLite for the query plan of each statement that freezingStatements lists. EXPLAIN QUERY
// PLAN does not run the statement, so the ledger needs no bookings.
void tst_freezing::statementsUseIndexes()
{
    for (const QString& statement : freezingStatements()) {
        // The date alone, or an account, the date and how many rows at most.
        const qsizetype count = statement.count(u'?');
        // The number of question marks tells the values: one is the date alone; otherwise mid(0,
        // count) takes account and date, and for three also the row limit.
        const QVariantList values = count == 1 ? QVariantList{QStringLiteral("1997-03-31")}
                                               : QVariantList{1, QStringLiteral("1997-03-31"), 5000}.mid(0, count);
        QSqlQuery plan = m_ledger->db().run(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, values);
        // Column 3 of a plan row is its text, with SEARCH where a key narrows the rows and SCAN
        // for a pass over the whole table.
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        const QString text = steps.join(u'\n');
        QVERIFY2(text.contains(QStringLiteral("SEARCH Buchung USING")), qPrintable(statement + u'\n' + text));
        // The test for bookings not ticked off reads only those, through their partial index.
        if (statement.contains(QStringLiteral("gecheckt")))
            QVERIFY2(text.contains(QStringLiteral("USING INDEX BuchungOffen")), qPrintable(statement + u'\n' + text));
        QVERIFY2(!text.contains(QStringLiteral("SCAN")), qPrintable(statement + u'\n' + text));
    }
}

// No GUI application is created, as the code under test works on the database alone. The moc
// include has to follow because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(tst_freezing)
#include "tst_freezing.moc"
