// The monthly sums the ledger keeps beside its bookings (Monatssumme): after any write they equal,
// cent for cent, summing the bookings themselves, and an amount no booking can have is reported by
// the readers instead of giving a wrong figure.

#include "bookings/monthlysums.h"
#include "categories/categoryfigures.h"
#include "closing/freezing.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/errors.h"
#include "euro/changeover.h"
#include "history/monthlyhistory.h"
#include "monthlysumscheck.h"
#include "testledger.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::monthlySumsMismatches;

namespace {

// True only when read throws an Error carrying the Overflow number. A normal return and an Error
// with another number both give false, so a reader that hands back a wrong figure fails the test
// just like one that fails for another reason. An exception of another type passes through.
bool reportsOverflow(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Error& error) {
        return error.number() == int(OwnError::Overflow);
    }
    return false;
}

} // namespace

// QtTest runs each private slot as a test of its own. Each one builds its own ledger or database
// file, so they share no state and may run in any order or singly.
class tst_monthlysums : public QObject {
    Q_OBJECT

private slots:
    void followEveryKindOfRawWrite();
    void followTheEuroChangeover();
    void formatUpgradeFillsThemFromTheBookings();
    void hugeAmountsAreReportedNotMiscounted();
    void balanceBeforeIsEveryEarlierBooking();
    // QtTest pairs this slot with the test of the same name without _data and runs that test once
    // for each row added here.
    void freezingKeepsTheSumsItself_data();
    void freezingKeepsTheSumsItself();
};

// Bookings written straight into the file in every way a command or an undo can write them: new
// rows of every kind, changes of each field that counts, deletions, and standing orders whose
// partner comes, goes or changes (which turns their bookings into transfers and back).
void tst_monthlysums::followEveryKindOfRawWrite()
{
    TestLedger l;
    const Database& db = l.db();
    QList<int> accounts{l.addKonto(QStringLiteral("Giro")), l.addKonto(QStringLiteral("Kasse")), l.addKonto(QStringLiteral("Omas 'Sparbuch'"))};
    QList<int> categories{15, l.addRubrik(QStringLiteral("Miete")), l.addRubrik(QStringLiteral("Lebensmittel"))};
    // The fixed seed makes the numbers drawn from this generator the same in each run. The booking
    // picked below by SQLite's own random() does not depend on it.
    QRandomGenerator random(32);
    const auto any = [&](const QList<int>& list) { return list.at(random.bounded(int(list.size()))); };
    // Offsets 0 to 899 give days from 1996-01-01 to 1998-06-18, so the bookings spread over 30
    // months.
    const auto day = [&] { return QDate(1996, 1, 1).addDays(random.bounded(900)).toString(Qt::ISODate); };
    // Ranges from -100000 to 100000 inclusive, so income, expenses and now and then an amount of
    // zero occur.
    const auto amount = [&] { return qint64(random.bounded(200001)) - 100000; };
    for (int i = 1; i <= 6; ++i) {
        // Odd orders start without a partner, even ones name the order before them: 2 names 1, 4
        // names 3, 6 names 5. Bookings of both sorts of order therefore exist from the first
        // rounds on.
        db.run(QStringLiteral("INSERT INTO Dauerbuchung (ID, KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID)"
                              " VALUES (?, ?, ?, -1000, '1996-01-01', '1998-12-01', 'm', '-', ?)"),
               {i, any(accounts), any(categories), i % 2 ? 0 : i - 1});
    }
    for (int round = 0; round < 400; ++round) {
        const qint64 someBooking = db.value(QStringLiteral("SELECT ID FROM Buchung ORDER BY random() LIMIT 1")).toLongLong();
        switch (random.bounded(9)) {
        case 0: // by hand, by a standing order, or a balance booking of freezing (no standing order)
        case 1: {
            const int kind = random.bounded(4);
            // NULL marks a balance booking and 0 a booking by hand. Otherwise the order is 1 to 8,
            // of which only 1 to 6 have a row, so bookings that name a missing order are covered
            // too.
            const QVariant order = kind == 0 ? QVariant() : QVariant(kind == 1 ? 0 : 1 + random.bounded(8));
            // The partner 7, like the 9 in the update below, only has to be non-zero to make the
            // booking a transfer. No booking with that ID need exist.
            db.run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID)"
                                  " VALUES (?, ?, ?, ?, '-', ?, ?)"),
                   {any(accounts), any(categories), amount(), day(), order, kind == 0 ? QVariant() : QVariant(random.bounded(3) ? 0 : 7)});
            break;
        }
        case 2:
            db.run(QStringLiteral("UPDATE Buchung SET Betrag = ? WHERE ID = ?"), {amount(), someBooking});
            break;
        case 3:
            db.run(QStringLiteral("UPDATE Buchung SET Datum = ?, KontoID = ? WHERE ID = ?"), {day(), any(accounts), someBooking});
            break;
        case 4:
            db.run(QStringLiteral("UPDATE Buchung SET RubrikID = ?, GegenbuchungID = ? WHERE ID = ?"),
                   {any(categories), random.bounded(2) ? 0 : 9, someBooking});
            break;
        case 5:
            // Two times in three the booking gets an order from 0 to 7, otherwise NULL. That moves
            // it between balance booking, ordinary booking and transfer while amount, day and
            // account stay as they are.
            db.run(QStringLiteral("UPDATE Buchung SET DauerbuchungID = ? WHERE ID = ?"),
                   {random.bounded(3) ? QVariant(random.bounded(8)) : QVariant(), someBooking});
            break;
        case 6:
            db.run(QStringLiteral("DELETE FROM Buchung WHERE ID = ?"), {someBooking});
            break;
        case 7:
            // The orders 7 and 8 have no row, so for them this changes nothing. For the others the
            // partner becomes 0 or 1 to 6, which can shift all bookings of that order from one
            // kind to another in a single write.
            db.run(QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = ? WHERE ID = ?"),
                   {random.bounded(2) ? 0 : 1 + random.bounded(6), 1 + random.bounded(8)});
            break;
        case 8: { // a standing order deleted and written back, as an undo does
            const int order = 1 + random.bounded(6);
            // The partner has to be read before the row is deleted, because the insert below may
            // write it back.
            const int partner = db.value(QStringLiteral("SELECT coalesce(GegenbuchungID, 0) FROM Dauerbuchung WHERE ID = ?"), {order}).toInt();
            db.run(QStringLiteral("DELETE FROM Dauerbuchung WHERE ID = ?"), {order});
            // Checked in between as well: at this point bookings may still name the order although
            // its row is gone, and the sums must be right in that state too.
            QCOMPARE(monthlySumsMismatches(db), QStringList());
            db.run(QStringLiteral("INSERT INTO Dauerbuchung (ID, KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID)"
                                  " VALUES (?, 1, 1, -1000, '1996-01-01', '1998-12-01', 'm', '-', ?)"),
                   {order, random.bounded(2) ? partner : 3});
            break;
        }
        }
        // Comparing after each round ties a difference to the write that caused it, since QCOMPARE
        // leaves the test at the first failure.
        QCOMPARE(monthlySumsMismatches(db), QStringList());
    }
    // Guards against an empty success: the comparisons above would also hold with hardly any sums.
    // All three kinds in Art, 0 ordinary, 1 transfer and 2 balance booking, must be present at the
    // end.
    QVERIFY(db.value(QStringLiteral("SELECT count(DISTINCT Art) FROM Monatssumme")).toInt() == 3);
    QVERIFY(db.value(QStringLiteral("SELECT count(*) FROM Monatssumme")).toInt() > 20);
}

void tst_monthlysums::followTheEuroChangeover()
{
    TestLedger l(QDateTime(QDate(2002, 2, 15), QTime(12, 0)));
    const int giro = l.addKonto(QStringLiteral("Giro"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    // The amounts differ so that rounding shows. At the German mark's rate of 1.95583 the first
    // two, 1000 and 1037, become 511 and 530, together 1041, while their sum 2037 would become
    // 1042. Sums converted on their own could thus be a cent off the converted bookings.
    for (int i = 0; i < 300; ++i)
        l.addBuchung(giro, miete, -(1000 + 37 * i), QDate(2000, 1, 1).addDays(i * 2));
    l.addBalanceBooking(giro, 123456, QDate(1999, 12, 31));
    const ChangeoverOutcome outcome = changeToEuro(l.db(), QDate(2002, 1, 1), l.clock().now());
    QVERIFY(!outcome.refusal);
    QCOMPARE(monthlySumsMismatches(l.db()), QStringList());
}

void tst_monthlysums::formatUpgradeFillsThemFromTheBookings()
{
    // Declared before db and so destroyed after it: the directory is removed only once the handle
    // on the file is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    // The file is written in format one, and the sums are expected once it has been opened. The
    // fourth and fifth bookings name each other as partners. The two 'Sparen' bookings have no
    // partner of their own and are transfers only through their standing orders. The last insert
    // leaves out DauerbuchungID, which makes it a balance booking.
    Database::create(path, TestLedger::formatOneScript()
                               + QStringLiteral("INSERT INTO Dauerbuchung (ID, KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID) VALUES "
                                                "(1, 2, 28, -5000, '1997-01-01', '1997-12-01', 'm', '-', 2), "
                                                "(2, 1, 28, 5000, '1997-01-01', '1997-12-01', 'm', '-', 1); "
                                                "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) VALUES "
                                                "(2, 19, -80000, '1997-05-01', 'Miete Mai', 0, 0), "
                                                "(2, 19, -1999, '1997-05-21', 'Strom', 0, 0), "
                                                "(2, 18, 250000, '1997-05-30', 'Gehalt', 0, 0), "
                                                "(2, 28, -20000, '1997-05-02', 'an die Kasse', 0, 5), "
                                                "(1, 28, 20000, '1997-05-02', 'an die Kasse', 0, 4), "
                                                "(2, 28, -5000, '1997-05-01', 'Sparen', 1, 0), "
                                                "(1, 28, 5000, '1997-05-01', 'Sparen', 2, 0); "
                                                "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, gecheckt) VALUES "
                                                "(3, 15, 150000, '1997-03-31', 'automatisch gebildeter Saldo', 'ja');"));
    const auto db = Database::open(path);
    QCOMPARE(monthlySumsMismatches(*db), QStringList());
    // Each entry reads account, month, category, Art, income, expenses, number of bookings.
    // Account 1 has 20000 + 5000 = 25000 from two transfers, one known by its own partner and one
    // by its order's. Account 2 has -80000 - 1999 = -81999 in category 19.
    QCOMPARE(db->value(QStringLiteral("SELECT group_concat(KontoID || ' ' || Monat || ' ' || RubrikID || ' ' || Art || ' ' || Einnahmen"
                                      " || ' ' || Ausgaben || ' ' || Anzahl, '; ') FROM (SELECT * FROM Monatssumme ORDER BY 1, 2, 3, 4)"))
                 .toString(),
             QStringLiteral("1 1997-05 28 1 25000 0 2; 2 1997-05 18 0 250000 0 1; 2 1997-05 19 0 0 -81999 2; "
                            "2 1997-05 28 1 0 -25000 2; 3 1997-03 15 2 150000 0 1"));
    // The chart of the household: the rent and the salary, no transfer, no balance booking.
    const MonthlyHistory all = monthlyHistory(*db, {}, QDate(1997, 3, 1), QDate(1997, 5, 1));
    // The list starts at March, so index 2 is May. April has no booking at all but still takes up
    // index 1.
    QCOMPARE(all.months.at(2).income, 250000);
    QCOMPARE(all.months.at(2).expenses, -81999);
    QCOMPARE(all.months.at(0).income, 0);
}

// A stored file with amounts that no booking can have: each amount fits, their sum in one month does
// not. The file opens and books; the readers of that month report the overflow; once the amount is
// corrected the sums are exact again.
void tst_monthlysums::hugeAmountsAreReportedNotMiscounted()
{
    // This is 2^62. Twice that is 2^63, one more than a qint64 can hold, while twice the negative
    // amount is exactly the smallest qint64 and still fits.
    constexpr qint64 huge = std::numeric_limits<qint64>::max() / 2 + 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    Database::create(path, TestLedger::formatOneScript()
                               + QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) VALUES "
                                                "(2, 18, %1, '1997-05-01', 'eins', 0, 0), (2, 18, %1, '1997-05-02', 'zwei', 0, 0), "
                                                "(2, 18, -%1, '1997-05-03', 'drei', 0, 0), (2, 18, -%1, '1997-05-04', 'vier', 0, 0), "
                                                "(2, 18, 100, '1997-04-04', 'klein', 0, 0);")
                                   .arg(huge));
    const auto db = Database::open(path);
    // Only the income of May cannot be held, and NULL stands in its place. April has a row of its
    // own and keeps its 100.
    QCOMPARE(db->value(QStringLiteral("SELECT count(*) FROM Monatssumme WHERE Einnahmen IS NULL OR Ausgaben IS NULL")).toInt(), 1);
    const SumsChoice giro{2, std::nullopt, true};
    QVERIFY(reportsOverflow([&] { monthlySums(*db, giro, QDate(1997, 1, 1), QDate(1997, 12, 1)); }));
    QVERIFY(reportsOverflow([&] { monthlyHistory(*db, {HistoryChoice::Kind::Account, 2}, QDate(1997, 5, 1), QDate(1997, 5, 1)); }));
    // The four huge amounts cancel out to 0, yet the balance is still reported as an overflow and
    // not given as a figure.
    QVERIFY(reportsOverflow([&] { balanceBefore(*db, 2, QDate(1997, 6, 1)); }));
    QVERIFY(reportsOverflow([&] { categorySums(*db, giro, QDate(1997, 5, 1), QDate(1997, 5, 1)); }));
    QVERIFY(reportsOverflow([&] { categoryReport(*db, {2}, QDate(1997, 1, 1), QDate(1997, 12, 31), QDateTime(QDate(1998, 1, 1), QTime(12, 0))); }));
    // The months before are read as they are.
    QCOMPARE(monthlySums(*db, giro, QDate(1997, 1, 1), QDate(1997, 4, 1)).at(0).income, 100);
    // The balance before 1 May needs April only, so the overflow in May does not touch it.
    QCOMPARE(balanceBefore(*db, 2, QDate(1997, 5, 1)), 100);
    // A further huge amount in that month is booked and changes nothing of that.
    db->run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID)"
                           " VALUES (2, 18, ?, '1997-05-05', 'fünf', 0, 0)"),
            {huge});
    // NULL offers nothing to subtract from, so exact sums after these two writes can only come
    // from the bookings themselves. Left in May are huge, -huge and the -1 that replaces 'vier'.
    db->run(QStringLiteral("DELETE FROM Buchung WHERE Bemerkung IN ('zwei', 'fünf')"));
    db->run(QStringLiteral("UPDATE Buchung SET Betrag = -1 WHERE Bemerkung = 'vier'"));
    QCOMPARE(monthlySumsMismatches(*db).join(u'\n'), QString());
    const QList<MonthSums> may = monthlySums(*db, giro, QDate(1997, 5, 1), QDate(1997, 5, 1));
    // monthlySums lists only months with bookings: in the range from January above, April was
    // already entry 0. monthlyHistory, by contrast, also has entries for empty months.
    QCOMPARE(may.size(), 1);
    QCOMPARE(may.at(0).income, huge);
    QCOMPARE(may.at(0).expenses, -huge - 1);
    // Income and expenses together: huge + (-huge - 1) = -1. With April's 100 this gives the 99
    // below.
    QCOMPARE(may.at(0).moved, -1);
    QCOMPARE(balanceBefore(*db, 2, QDate(1997, 6, 1)), 99);
    const QList<CategorySums> mayByCategory = categorySums(*db, giro, QDate(1997, 5, 1), QDate(1997, 5, 1));
    QCOMPARE(mayByCategory.size(), 1);
    QCOMPARE(mayByCategory.at(0).income, huge);
    QCOMPARE(mayByCategory.at(0).expenses, -huge - 1);
}

void tst_monthlysums::balanceBeforeIsEveryEarlierBooking()
{
    TestLedger l;
    const int giro = l.addKonto(QStringLiteral("Giro"));
    const int kasse = l.addKonto(QStringLiteral("Kasse"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    l.addBalanceBooking(giro, 500000, QDate(1996, 12, 31));
    l.addBuchung(giro, miete, -80000, QDate(1997, 1, 1));
    l.addBuchung(giro, miete, -1, QDate(1997, 1, 31));
    l.addBuchung(giro, miete, -7, QDate(1997, 2, 1));
    l.addBuchung(kasse, miete, -3, QDate(1997, 1, 15));
    // The balance booking of 31 December lies in the month asked for, so it does not count yet.
    QCOMPARE(balanceBefore(l.db(), giro, QDate(1996, 12, 1)), 0);
    QCOMPARE(balanceBefore(l.db(), giro, QDate(1997, 1, 1)), 500000);
    // The date stands for its month: the balance runs to the end of the month before, whatever the
    // day. The -7 of 1 February is therefore left out on 14 February and counts only from March
    // on. The -3 belongs to the other account.
    QCOMPARE(balanceBefore(l.db(), giro, QDate(1997, 2, 14)), 500000 - 80001);
    QCOMPARE(balanceBefore(l.db(), giro, QDate(1997, 3, 1)), 500000 - 80008);
}

void tst_monthlysums::freezingKeepsTheSumsItself_data()
{
    QTest::addColumn<QDate>("freezeDate");
    QTest::newRow("at a month's end") << QDate(1997, 3, 31);
    // Here March has bookings on both sides of the freeze date, so its sums cannot simply be
    // dropped or kept as a whole.
    QTest::newRow("inside a month") << QDate(1997, 3, 14);
    QTest::newRow("a second time, later") << QDate(1997, 4, 20);
}

// Freezing deletes the bookings without the triggers and puts the sums right itself: afterwards, after
// its undo and after its redo they equal the bookings' sums; a deleted account keeps its bookings.
void tst_monthlysums::freezingKeepsTheSumsItself()
{
    QFETCH(QDate, freezeDate);
    const QDateTime now(QDate(1997, 5, 31), QTime(12, 0));
    TestLedger l(now);
    const Database& db = l.db();
    const int giro = l.addKonto(QStringLiteral("Giro"));
    const int kasse = l.addKonto(QStringLiteral("Kasse"));
    const int alt = l.addKonto(QStringLiteral("Altes Sparbuch"), QStringLiteral("1997-01-15"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    const int umbuchung = l.addRubrik(QStringLiteral("Umbuchung"));
    // 150 days from 1 January reach 30 May, one day before now. Two days in three go to giro, each
    // fourth day brings income, and alt gets a booking each tenth day, also long after the date
    // given when it was created.
    for (int i = 0; i < 150; ++i) {
        const QDate day = QDate(1997, 1, 1).addDays(i);
        l.addBuchung(i % 3 ? giro : kasse, miete, i % 4 ? -(100 + i) : 5000 + i, day, QStringLiteral("-"), true);
        if (i % 10 == 0)
            l.addBuchung(alt, miete, -7, day, QStringLiteral("-"), true);
    }
    db.run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt)"
                          " VALUES (?, ?, -2500, '1997-03-14', 'an die Kasse', 0, 0, 'ja'), (?, ?, 2500, '1997-03-14', 'an die Kasse', 0, 0, 'ja')"),
           {giro, umbuchung, kasse, umbuchung});
    // The partners can be set only once both rows have their IDs. The giro row comes first in the
    // insert, so its partner is the next ID and that of the kasse row the one before. The sign
    // tells the two apart.
    db.run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ID + 1 WHERE Bemerkung = 'an die Kasse' AND Betrag < 0"));
    db.run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ID - 1 WHERE Bemerkung = 'an die Kasse' AND Betrag > 0"));
    // Applies to the last data row only. The freezing under test then meets a balance booking left
    // by an earlier freezing.
    if (freezeDate > QDate(1997, 4, 1))
        QVERIFY(!freezeBalances(db, QDate(1997, 2, 10), now).refusal);
    // Read after the possible first freezing and before the one under test. 1 June takes in all
    // bookings, so freezing, which puts a balance in place of single bookings, must leave this
    // figure unchanged.
    const qint64 giroBefore = balanceBefore(db, giro, QDate(1997, 6, 1));
    QCOMPARE(monthlySumsMismatches(db), QStringList());

    QVERIFY(!freezeBalances(db, freezeDate, now).refusal);
    QCOMPARE(monthlySumsMismatches(db), QStringList());
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM MonatssummeRuht")).toInt(), 0);
    QCOMPARE(balanceBefore(db, giro, QDate(1997, 6, 1)), giroBefore);
    // One row of sums for balance bookings also after the second freezing: an older balance
    // booking left standing in another month would add a second row.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Monatssumme WHERE KontoID = ? AND Art = 2"), {giro}).toInt(), 1);
    // Undo takes back the latest command, the freezing at freezeDate; an earlier one stays in
    // force. The redo has to follow directly, with no new booking in between.
    QCOMPARE(undoCommand(db), std::nullopt);
    QCOMPARE(monthlySumsMismatches(db), QStringList());
    QCOMPARE(redoCommand(db), std::nullopt);
    QCOMPARE(monthlySumsMismatches(db), QStringList());
    // After the freezing the triggers keep the sums again.
    l.addBuchung(giro, miete, -333, freezeDate.addDays(1), QStringLiteral("-"), true);
    QCOMPARE(monthlySumsMismatches(db), QStringList());
}

// Runs the tests without a GUI application. The moc file has to be included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_monthlysums)
#include "tst_monthlysums.moc"
