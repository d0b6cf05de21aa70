/*
 * Checks how a single booking is corrected and deleted, from the typed date and amount to the rows
 * left in the ledger file. Typed input goes through checkCorrection, or through correction into
 * saveCorrection, while other tests hand saveCorrection or deleteBooking finished values. The
 * result is then read back with SQL, mostly as text rows from bookings, and compared with what the
 * command should have touched and left alone. The tests share the fixture that init builds, and
 * those about standing orders must call addStandingOrderPair first. Triggers make a write fail
 * halfway, and a second ledger on the same file changes it behind the first one's back.
 */
#include "bookings/posting.h"
#include "closing/freezing.h"
#include "core/database.h"
#include "core/errors.h"
#include "search/bookingcorrection.h"
#include "testledger.h"

#include <QSqlQuery>
#include <QTest>

// Lets RowOutcome be a column of a data table and be read with QFETCH. The macro has to stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(zelvin::RowOutcome)

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Every booking as "ID account amount date remark tick", ordered by ID.
QStringList bookings(Database& db)
{
    // A tick that is NULL comes out as "-", so an unticked row ends in "-" and a ticked one in
    // "ja". Ordering by ID keeps list positions stable, which tests rely on when they look at row
    // 0 or 1.
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, KontoID, Betrag, Datum, Bemerkung, coalesce(gecheckt, '-')"
                                        " FROM Buchung ORDER BY ID"));
    QStringList rows;
    while (q.next()) {
        // The three texts go into one arg call, which fills its places in a single pass. Chained
        // calls would replace a "%1" that happened to stand in a remark.
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(q.value(0).toLongLong())
                    .arg(q.value(1).toInt())
                    .arg(q.value(2).toLongLong())
                    .arg(q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    }
    return rows;
}

} // namespace

// QtTest calls init and cleanup around each test function and around each row of a data table, so
// no test sees another's bookings. The object itself lives through the whole run, and its fields
// keep their values until they are set again.
class tst_bookingcorrection : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // QtTest pairs a test with its table by the suffix _data. Rename both together, or the QFETCH
    // calls find no data.
    void checksInOrder_data();
    void checksInOrder();
    void signedAmountIsCutTowardMinusInfinity_data();
    void signedAmountIsCutTowardMinusInfinity();
    void savesAPlainBooking();
    void tickIsSetButNeverCleared();
    void savesATransferOnBothRows();
    void savesAStandingOrderBookingAlone();
    void missingCounterBookingIsSkipped();
    void failedSaveChangesNothing();
    void deletesATransfer();
    void deletesAStandingOrderBookingWithItsPartnersBooking();
    void deletesAStandingOrderBookingWithoutPartner();
    void deletesAMissingBookingQuietly();
    void anotherLedgerChangedTheFileMeanwhile_data();
    void anotherLedgerChangedTheFileMeanwhile();
    void failedDeletionDeletesNothing();

private:
    // A standing order pair (its ID and its partner's) with bookings on 01.04. and 01.05.1997 each.
    void addStandingOrderPair();

    // Owns the ledger under test. Its path lets a second Database be opened on the same file.
    std::unique_ptr<TestLedger> m_ledger;
    // Row IDs, valid only for the ledger that the latest init made.
    int m_giro = 0, m_spar = 0, m_miete = 0;
    // Set by addStandingOrderPair alone. In a test that does not call it they are 0 or left over
    // from an earlier ledger.
    qint64 m_order = 0, m_partner = 0;
};

void tst_bookingcorrection::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_spar = m_ledger->addKonto(QStringLiteral("Sparbuch"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
}

void tst_bookingcorrection::cleanup()
{
    m_ledger.reset();
}

// The two orders point at each other through GegenbuchungID, and each gets its own bookings. The
// bookings are tied to their order and not to one another, so a partner's booking has to be found
// by order, date and amount.
void tst_bookingcorrection::addStandingOrderPair()
{
    Database& db = m_ledger->db();
    const auto insertOrder = QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise,"
                                            " Bemerkung, GegenbuchungID) VALUES (?, ?, ?, '1997-04-01', '1997-05-01', 'm', 'Sparplan', ?)");
    // The partner's ID does not exist yet, so the first order starts with 0. The UPDATE below
    // closes the circle once both rows are there.
    m_order = db.insert(insertOrder, {m_giro, m_miete, -5000, 0});
    m_partner = db.insert(insertOrder, {m_spar, m_miete, 5000, m_order});
    db.run(QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = ? WHERE ID = ?"), {m_partner, m_order});
    for (const QDate& date : {QDate(1997, 4, 1), QDate(1997, 5, 1)}) {
        // With 0 as the second account postBooking writes one row, so the loop leaves four: order
        // and partner for April, then order and partner for May. Tests count on this order of IDs.
        postBooking(db, {-5000, m_giro, 0, m_miete, date, QStringLiteral("Sparplan"), int(m_order), false});
        postBooking(db, {5000, m_spar, 0, m_miete, date, QStringLiteral("Sparplan"), int(m_partner), false});
    }
}

// The rows fix which complaint wins when several apply: first the frozen date, then the amount,
// then the date. "1.3.97" with "x" reports the freeze, "31.02.1997" with "--5" the amount. A date
// that does not exist is never taken for a frozen one.
void tst_bookingcorrection::checksInOrder_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message"); // first line; empty: accepted
    QTest::addColumn<int>("focus");
    const QString frozen = QStringLiteral("Nach dem von Ihnen eingegebenen Datum erfolgte");
    const QString amount = QStringLiteral("Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen.");
    const QString date = QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen.");
    const int d = int(CorrectionField::Date), a = int(CorrectionField::Amount);
    QTest::newRow("valid") << "01.04.1997" << "12,5" << "" << 0;
    // The limit is exclusive: with a balance booking on 31.03.1997 that day is still accepted, and
    // 30.03.1997 is the first one refused.
    QTest::newRow("freeze date itself") << "31.03.1997" << "1" << "" << 0;
    QTest::newRow("before the freeze date") << "30.03.1997" << "1" << frozen << d;
    QTest::newRow("frozen before a bad amount") << "1.3.97" << "x" << frozen << d;
    QTest::newRow("signed amount") << "01.04.1997" << "-5" << amount << a;
    QTest::newRow("empty amount") << "01.04.1997" << "" << amount << a;
    QTest::newRow("two commas") << "01.04.1997" << "1,2,3" << amount << a;
    QTest::newRow("amount before date") << "31.02.1997" << "--5" << amount << a;
    QTest::newRow("31.02.1997 is no date, not frozen") << "31.02.1997" << "1" << date << d;
    QTest::newRow("a word") << "gestern" << "1" << date << d;
}

void tst_bookingcorrection::checksInOrder()
{
    QFETCH(QString, date);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(int, focus);
    // The balance booking is what makes 31.03.1997 the freeze date the table works with.
    m_ledger->addBalanceBooking(m_giro, 0, QDate(1997, 3, 31));
    const auto refusal = checkCorrection(m_ledger->db(), {date, amount, false});
    // An accepted input gives an empty text here. Its focus column is then not compared, so the 0
    // in those rows has no meaning.
    QCOMPARE(refusal ? refusal->lines.first() : QString(), message);
    if (refusal)
        QCOMPARE(int(refusal->focus), focus);
}

// The sign is applied before the fractions of a cent are cut. 12,349 is 1234.9 cents: as income it
// is cut to 1234, as an expense -1234.9 goes down to -1235. 12,340 has nothing to cut and stays
// -1234.
void tst_bookingcorrection::signedAmountIsCutTowardMinusInfinity_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("expense");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("income 12,349") << "12,349" << false << qint64(1234);
    QTest::newRow("expense 12,349") << "12,349" << true << qint64(-1235);
    QTest::newRow("expense 12,340") << "12,340" << true << qint64(-1234);
    QTest::newRow("income 100") << "100" << false << qint64(10000);
}

void tst_bookingcorrection::signedAmountIsCutTowardMinusInfinity()
{
    QFETCH(QString, amount);
    QFETCH(bool, expense);
    QFETCH(qint64, cents);
    // The booking starts at 1 cent, an amount no row of the table expects, so a save that wrote
    // nothing would be noticed.
    const int id = m_ledger->addBuchung(m_giro, m_miete, 1, QDate(1997, 5, 1));
    saveCorrection(m_ledger->db(), correction(id, {QStringLiteral("01.05.1997"), amount, expense}, QStringLiteral("-"), false));
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT Betrag FROM Buchung WHERE ID = ?"), {id}).toLongLong(), cents);
}

void tst_bookingcorrection::savesAPlainBooking()
{
    const int id = m_ledger->addBuchung(m_giro, m_miete, -1250, QDate(1997, 5, 2), QStringLiteral("alt"));
    // Same amount, date and remark in another account, but not linked to the first booking. It
    // must stay as it is, since likeness alone does not make a counter-booking.
    const int other = m_ledger->addBuchung(m_spar, m_miete, -1250, QDate(1997, 5, 2), QStringLiteral("alt"));
    // The quotes in the remark must reach the file as typed and not end an SQL string.
    saveCorrection(m_ledger->db(), {id, QDate(1997, 5, 3), 2000, QStringLiteral("neu 'x'"), false});
    QCOMPARE(bookings(m_ledger->db()), (QStringList{QStringLiteral("%1 %2 2000 1997-05-03 neu 'x' -").arg(id).arg(m_giro),
                                                    QStringLiteral("%1 %2 -1250 1997-05-02 alt -").arg(other).arg(m_spar)}));
}

void tst_bookingcorrection::tickIsSetButNeverCleared()
{
    const int id = m_ledger->addBuchung(m_giro, m_miete, -1250, QDate(1997, 5, 2));
    saveCorrection(m_ledger->db(), {id, QDate(1997, 5, 2), -1250, QStringLiteral("-"), true});
    QVERIFY(isTickedOff(m_ledger->db(), id));
    // Saving with false leaves an existing tick in place: false means that no tick is to be set,
    // not that one is to be removed.
    saveCorrection(m_ledger->db(), {id, QDate(1997, 5, 2), -1250, QStringLiteral("nur die Bemerkung"), false});
    QVERIFY(isTickedOff(m_ledger->db(), id));
    // An ID without a booking counts as not ticked.
    QVERIFY(!isTickedOff(m_ledger->db(), id + 100));
}

void tst_bookingcorrection::savesATransferOnBothRows()
{
    Database& db = m_ledger->db();
    // With a second account postBooking writes two rows: the returned ID is the m_giro row, and
    // the counter-booking in m_spar has the next ID.
    const qint64 id = postBooking(db, {-10000, m_giro, m_spar, m_miete, QDate(1997, 5, 5), QStringLiteral("Übertrag"), 0, true});
    const int unrelated = m_ledger->addBuchung(m_giro, m_miete, -10000, QDate(1997, 5, 5), QStringLiteral("Übertrag"));
    // 100 -> 80 expense, saved from either row of the pair.
    saveCorrection(db, correction(id, {QStringLiteral("06.05.1997"), QStringLiteral("80"), true}, QStringLiteral("neu"), false));
    QCOMPARE(bookings(db), (QStringList{QStringLiteral("%1 %2 -8000 1997-05-06 neu -").arg(id).arg(m_giro),
                                        QStringLiteral("%1 %2 8000 1997-05-06 neu -").arg(id + 1).arg(m_spar),
                                        QStringLiteral("%1 %2 -10000 1997-05-05 Übertrag -").arg(unrelated).arg(m_giro)}));
    // Now from the counter-booking's side: 70 as income gives 7000 in m_spar and -7000 in m_giro.
    // The tick goes to both rows as well.
    saveCorrection(db, correction(id + 1, {QStringLiteral("07.05.1997"), QStringLiteral("70"), false}, QStringLiteral("zurück"), true));
    QCOMPARE(bookings(db).mid(0, 2), (QStringList{QStringLiteral("%1 %2 -7000 1997-05-07 zurück ja").arg(id).arg(m_giro),
                                                  QStringLiteral("%1 %2 7000 1997-05-07 zurück ja").arg(id + 1).arg(m_spar)}));
}

// Unlike a transfer, a standing order's booking is corrected without its partner's booking,
// although deleting it takes that one along.
void tst_bookingcorrection::savesAStandingOrderBookingAlone()
{
    addStandingOrderPair();
    Database& db = m_ledger->db();
    const QStringList before = bookings(db);
    // The lowest ID is the order's April booking, the first one posted, and therefore row 0 of the
    // list.
    const qint64 id = db.value(QStringLiteral("SELECT min(ID) FROM Buchung WHERE DauerbuchungID = ?"), {m_order}).toLongLong();
    saveCorrection(db, {id, QDate(1997, 4, 2), -6000, QStringLiteral("geändert"), true});
    QStringList expected = before;
    expected[0] = QStringLiteral("%1 %2 -6000 1997-04-02 geändert ja").arg(id).arg(m_giro);
    QCOMPARE(bookings(db), expected);
}

void tst_bookingcorrection::missingCounterBookingIsSkipped()
{
    Database& db = m_ledger->db();
    const qint64 id = postBooking(db, {-10000, m_giro, m_spar, m_miete, QDate(1997, 5, 5), QStringLiteral("-"), 0, true});
    // Removed by plain SQL, because deleteBooking would take both rows. The remaining half must
    // still be correctable.
    db.run(QStringLiteral("DELETE FROM Buchung WHERE ID = ?"), {id + 1});
    saveCorrection(db, {id, QDate(1997, 5, 6), -500, QStringLiteral("allein"), false});
    QCOMPARE(bookings(db), QStringList{QStringLiteral("%1 %2 -500 1997-05-06 allein -").arg(id).arg(m_giro)});
}

// The trigger refuses the m_spar row only, so the m_giro row could be written by itself. ABORT
// undoes just the failing statement and keeps an open transaction open, so anything written before
// it disappears only if saveCorrection rolls back.
void tst_bookingcorrection::failedSaveChangesNothing()
{
    Database& db = m_ledger->db();
    const qint64 id = postBooking(db, {-10000, m_giro, m_spar, m_miete, QDate(1997, 5, 5), QStringLiteral("-"), 0, true});
    db.run(QStringLiteral("CREATE TRIGGER Sperre BEFORE UPDATE ON Buchung WHEN NEW.KontoID = %1"
                          " BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END").arg(m_spar));
    const QStringList before = bookings(db);
    QVERIFY_THROWS_EXCEPTION(Error, saveCorrection(db, {id, QDate(1997, 5, 6), -8000, QStringLiteral("neu"), true}));
    QCOMPARE(bookings(db), before);
    // The connection is usable again afterwards: no transaction was left open.
    db.run(QStringLiteral("DROP TRIGGER Sperre"));
    saveCorrection(db, {id, QDate(1997, 5, 6), -8000, QStringLiteral("neu"), false});
    QCOMPARE(bookings(db).size(), 2);
    QVERIFY(bookings(db)[1].contains(QStringLiteral("8000 1997-05-06 neu")));
}

void tst_bookingcorrection::deletesATransfer()
{
    Database& db = m_ledger->db();
    // This booking and the one added after the transfer surround it in the same account, and show
    // that nothing but the pair is deleted.
    const int before = m_ledger->addBuchung(m_giro, m_miete, -1, QDate(1997, 5, 1));
    const qint64 id = postBooking(db, {-10000, m_giro, m_spar, m_miete, QDate(1997, 5, 5), QStringLiteral("-"), 0, true});
    const int after = m_ledger->addBuchung(m_giro, m_miete, -2, QDate(1997, 5, 9));
    deleteBooking(db, id + 1); // from the counter-booking's side
    QCOMPARE(bookings(db), (QStringList{QStringLiteral("%1 %2 -1 1997-05-01 - -").arg(before).arg(m_giro),
                                        QStringLiteral("%1 %2 -2 1997-05-09 - -").arg(after).arg(m_giro)}));
}

void tst_bookingcorrection::deletesAStandingOrderBookingWithItsPartnersBooking()
{
    addStandingOrderPair();
    Database& db = m_ledger->db();
    // On the same date: a partner booking whose amount was changed, and a second matching one.
    const qint64 changed = postBooking(db, {4000, m_spar, 0, m_miete, QDate(1997, 5, 1), QStringLiteral("geändert"), int(m_partner), false});
    // Matches in order, date and amount just as the regular partner booking does, but has a higher
    // ID. Only one match may go, so this one stays.
    const qint64 twin = postBooking(db, {5000, m_spar, 0, m_miete, QDate(1997, 5, 1), QStringLiteral("doppelt"), int(m_partner), false});
    const qint64 booking = db.value(QStringLiteral("SELECT ID FROM Buchung WHERE DauerbuchungID = ? AND Datum = '1997-05-01'"),
                                    {m_order}).toLongLong();
    const qint64 partnerBooking = db.value(QStringLiteral("SELECT min(ID) FROM Buchung WHERE DauerbuchungID = ?"
                                                          " AND Datum = '1997-05-01'"), {m_partner}).toLongLong();
    deleteBooking(db, booking);
    QSqlQuery q = db.run(QStringLiteral("SELECT ID FROM Buchung ORDER BY ID"));
    QList<qint64> left;
    while (q.next())
        left << q.value(0).toLongLong();
    QVERIFY(!left.contains(booking));
    QVERIFY(!left.contains(partnerBooking)); // the first found
    QVERIFY(left.contains(changed));
    QVERIFY(left.contains(twin));
    // Four bookings from the pair and two added here, less the booking and its one match. The row
    // with 4000 does not match the 5000 looked for.
    QCOMPARE(left.size(), 4 + 2 - 2); // the April pair stays
    // From the partner's side the same: its counterpart of the same date with this order's amount.
    const qint64 aprilPartner = db.value(QStringLiteral("SELECT ID FROM Buchung WHERE DauerbuchungID = ? AND Datum = '1997-04-01'"),
                                         {m_partner}).toLongLong();
    deleteBooking(db, aprilPartner);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Datum = '1997-04-01'")).toInt(), 0);
}

void tst_bookingcorrection::deletesAStandingOrderBookingWithoutPartner()
{
    addStandingOrderPair();
    Database& db = m_ledger->db();
    // Unlinks both orders. The other order's booking of the same date is still there but must no
    // longer be taken along, so three of four remain.
    db.run(QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = 0"));
    const qint64 booking = db.value(QStringLiteral("SELECT ID FROM Buchung WHERE DauerbuchungID = ? AND Datum = '1997-05-01'"),
                                    {m_order}).toLongLong();
    deleteBooking(db, booking);
    QCOMPARE(m_ledger->countBuchungen(), 3);
    QVERIFY(!db.value(QStringLiteral("SELECT 1 FROM Buchung WHERE ID = ?"), {booking}).isValid());
}

void tst_bookingcorrection::deletesAMissingBookingQuietly()
{
    const int id = m_ledger->addBuchung(m_giro, m_miete, -1, QDate(1997, 5, 1));
    QCOMPARE(deleteBooking(m_ledger->db(), id + 7), RowOutcome::Gone);
    QCOMPARE(m_ledger->countBuchungen(), 1);
}

// This ledger shows a search result; a second ledger on the same file deletes its booking, or freezes
// its month (the booking is absorbed into a balance booking), or freezes the month of the new date.
// A save or a deletion then writes nothing and says so; it never reports what did not happen.
void tst_bookingcorrection::anotherLedgerChangedTheFileMeanwhile_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QDate>("newDate");
    QTest::addColumn<RowOutcome>("saved");
    QTest::addColumn<RowOutcome>("deleted");
    QTest::newRow("nothing") << "" << QDate(1997, 4, 20) << RowOutcome::Done << RowOutcome::Done;
    QTest::newRow("deleted the booking") << "delete" << QDate(1997, 4, 20) << RowOutcome::Gone << RowOutcome::Gone;
    // The new date lies in May, after the April freeze, so the save cannot be turned down for its
    // date. The outcome is Gone because the booking itself no longer exists.
    QTest::newRow("froze the booking's month") << "freeze April" << QDate(1997, 5, 20) << RowOutcome::Gone
                                               << RowOutcome::Gone;
    // The booking of 12.04. outlives the March freeze and only its new date, 20.03., is frozen. So
    // the save is refused while the deletion still works.
    QTest::newRow("froze the new date's month") << "freeze March" << QDate(1997, 3, 20) << RowOutcome::Frozen
                                                << RowOutcome::Done;
}

void tst_bookingcorrection::anotherLedgerChangedTheFileMeanwhile()
{
    QFETCH(QString, meanwhile);
    QFETCH(QDate, newDate);
    QFETCH(RowOutcome, saved);
    QFETCH(RowOutcome, deleted);
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_spar, m_miete, 500, QDate(1997, 3, 3), QStringLiteral("-"), true);
    const qint64 transfer = postBooking(db, {-2500, m_giro, m_spar, m_miete, QDate(1997, 4, 12), QStringLiteral("-"), 0, true});
    {
        // The second ledger finishes and goes out of scope before this one acts. The case is thus
        // an outdated search result, not two commands waiting for the file.
        auto other = Database::open(m_ledger->path());
        if (meanwhile == QLatin1String("delete")) {
            deleteBooking(*other, transfer);
        } else if (meanwhile.startsWith(QLatin1String("freeze"))) {
            // Ticks the whole file before the freeze. The check that it was not refused matters,
            // since the expected outcomes assume that the month really is frozen.
            other->run(QStringLiteral("UPDATE Buchung SET gecheckt = 'ja'"));
            const QDate monthEnd = meanwhile.endsWith(QLatin1String("April")) ? QDate(1997, 4, 30) : QDate(1997, 3, 31);
            QVERIFY(!freezeBalances(*other, monthEnd, m_ledger->clock().now()).refusal);
        }
    }
    // Taken after the other ledger's change, so a difference further down can only come from this
    // ledger's own save.
    const QStringList before = bookings(db);

    QCOMPARE(saveCorrection(db, {transfer, newDate, -3000, QStringLiteral("korrigiert"), false}), saved);
    if (saved != RowOutcome::Done)
        QCOMPARE(bookings(db), before);
    else
        QVERIFY(bookings(db) != before);
    const QStringList afterSave = bookings(db);
    // Works on whatever the save left. If it reports Done, both rows of the transfer must be gone,
    // hence two fewer.
    QCOMPARE(deleteBooking(db, transfer), deleted);
    if (deleted != RowOutcome::Done)
        QCOMPARE(bookings(db), afterSave);
    else
        QCOMPARE(bookings(db).size(), afterSave.size() - 2);
    QVERIFY(!db.inTransaction());
}

// The trigger stops only the booking itself, when its partner's row is already deleted. That row
// comes back only if deleteBooking rolls back its whole transaction.
void tst_bookingcorrection::failedDeletionDeletesNothing()
{
    addStandingOrderPair();
    Database& db = m_ledger->db();
    const qint64 booking = db.value(QStringLiteral("SELECT ID FROM Buchung WHERE DauerbuchungID = ? AND Datum = '1997-05-01'"),
                                    {m_order}).toLongLong();
    // The partner's booking goes first; the booking itself then fails.
    db.run(QStringLiteral("CREATE TRIGGER Sperre BEFORE DELETE ON Buchung WHEN OLD.ID = %1"
                          " BEGIN SELECT RAISE(ABORT, 'gesperrt'); END").arg(booking));
    const QStringList before = bookings(db);
    QVERIFY_THROWS_EXCEPTION(Error, deleteBooking(db, booking));
    QCOMPARE(bookings(db), before);
}

// Runs the tests without a GUI application. The moc file included after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_bookingcorrection)
#include "tst_bookingcorrection.moc"
