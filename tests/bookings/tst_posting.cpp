/*
 * Tests that posting a booking writes the right rows to the Buchung table, that failed or refused
 * postings leave none behind, and that dates before the latest freeze are closed to new entries.
 * The cases share a ledger that is rebuilt before each run with two accounts and one category.
 * Rows are read back with plain SQL, so the stored columns are checked rather than what the
 * posting code reports. The last case plays out the whole path: an entry is checked, a second
 * connection changes the same file, and the write has to check again.
 */
#include "bookings/entrycheck.h"
#include "bookings/frozenperiod.h"
#include "bookings/posting.h"
#include "closing/freezing.h"
#include "core/dates.h"
#include "core/errors.h"
#include "testledger.h"

#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// One Buchung row as stored. The last three columns stay QVariant because the tests must tell NULL
// from 0, which a conversion to a number would hide.
struct Row {
    qint64 id;
    int konto, rubrik;
    Cents betrag;
    QString datum, bemerkung;
    QVariant dauer, gegen, gecheckt;
};

// Columns are read by position, so the SELECT list and the initialiser have to change together. An
// ID that does not exist yields a Row of zeros and null values, which then fails the caller's
// comparisons instead of stopping here.
Row row(Database& db, qint64 id)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, "
                                        "GegenbuchungID, gecheckt FROM Buchung WHERE ID = ?"),
                         {id});
    if (!q.next())
        return {};
    return {q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toLongLong(),
            q.value(4).toString(), q.value(5).toString(), q.value(6), q.value(7), q.value(8)};
}

// Lies before 31 March 1997, so the freezing in checksAgainUnderTheWriteLock closes exactly this
// date.
const QDate day(1997, 3, 12);

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init is called before each of those rows, not once per slot.
class tst_posting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pairPointsBothWays_data();
    void pairPointsBothWays();
    void withoutCounterBookingTheCounterAccountIsIgnored();
    void standingOrderOccurrence();
    void consecutivePairsLinkNeighbours();
    void failureInAPairLeavesNoRow_data();
    void failureInAPairLeavesNoRow();
    void freezeDateIsTheLatestBalanceBooking();
    void freezeDateNeedsNoScan();
    void entryChecks_data();
    void entryChecks();
    void checksAgainUnderTheWriteLock_data();
    void checksAgainUnderTheWriteLock();

private:
    // Replaced in init, so IDs, counts and triggers from one row never reach the next.
    std::unique_ptr<TestLedger> m_ledger;
    int m_a = 0, m_b = 0, m_rubrik = 0;
};

void tst_posting::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_a = m_ledger->addKonto(QStringLiteral("Konto A"));
    m_b = m_ledger->addKonto(QStringLiteral("Konto B"));
    m_rubrik = m_ledger->addRubrik(QStringLiteral("Umbuchung"));
}

void tst_posting::pairPointsBothWays_data()
{
    QTest::addColumn<Cents>("amount");
    QTest::newRow("expense 25,00") << Cents(-2500);
    QTest::newRow("income 25,00") << Cents(2500);
    QTest::newRow("zero") << Cents(0);
}

// The counter row is expected under the ID directly after the main row. For -2500 the main row
// holds -2500 on account A and its partner +2500 on account B, and each names the other's ID in
// GegenbuchungID.
void tst_posting::pairPointsBothWays()
{
    QFETCH(Cents, amount);
    Database& db = m_ledger->db();
    // Order of the values: amount in cents, account, counter-account, category, date, remark,
    // standing order ID (0 for none), counter-booking wanted. The quotes in the remark must come
    // back unchanged.
    const qint64 n = postBooking(db, {amount, m_a, m_b, m_rubrik, day, QStringLiteral("Omas 'Sparstrumpf'"), 0, true});
    QCOMPARE(m_ledger->countBuchungen(), 2);
    const Row main = row(db, n);
    const Row counter = row(db, n + 1);
    QCOMPARE(main.konto, m_a);
    QCOMPARE(counter.konto, m_b);
    QCOMPARE(main.betrag, amount);
    QCOMPARE(counter.betrag, -amount);
    QCOMPARE(main.gegen.toLongLong(), n + 1);
    QCOMPARE(counter.gegen.toLongLong(), n);
    for (const Row& r : {main, counter}) {
        QCOMPARE(r.rubrik, m_rubrik);
        QCOMPARE(r.datum, QStringLiteral("1997-03-12"));
        QCOMPARE(r.bemerkung, QStringLiteral("Omas 'Sparstrumpf'"));
        QCOMPARE(r.dauer.toInt(), 0);
        // A new booking has NULL here, not 0.
        QVERIFY(r.gecheckt.isNull());
    }
}

void tst_posting::withoutCounterBookingTheCounterAccountIsIgnored()
{
    const qint64 n = postBooking(m_ledger->db(), {-1250, m_a, m_b, m_rubrik, day, QStringLiteral("-"), 0, false});
    QCOMPARE(m_ledger->countBuchungen(), 1);
    const Row r = row(m_ledger->db(), n);
    QCOMPARE(r.konto, m_a);
    QCOMPARE(r.betrag, Cents(-1250));
    QCOMPARE(r.gegen.toInt(), 0);
    // toInt() gives 0 for NULL as well, so the comparison above cannot tell them apart. A booking
    // without a partner must store a real 0.
    QVERIFY(!r.gegen.isNull());
    QCOMPARE(r.dauer.toInt(), 0);
}

void tst_posting::standingOrderOccurrence()
{
    const qint64 n = postBooking(m_ledger->db(), {-5000, m_a, m_b, m_rubrik, day, QStringLiteral("Miete"), 7, false});
    const Row r = row(m_ledger->db(), n);
    QCOMPARE(r.dauer.toInt(), 7);
    QCOMPARE(r.gegen.toInt(), 0);
    QCOMPARE(m_ledger->countBuchungen(), 1);
}

// With a first ID of 1 the links must read 1 to 2, 2 to 1, 3 to 4 and 4 to 3. The accounts swap
// roles in the second pair, so a link looked up by account instead of by ID would show up.
void tst_posting::consecutivePairsLinkNeighbours()
{
    Database& db = m_ledger->db();
    const qint64 n = postBooking(db, {100, m_a, m_b, m_rubrik, day, QStringLiteral("-"), 0, true});
    const qint64 m = postBooking(db, {200, m_b, m_a, m_rubrik, day, QStringLiteral("-"), 0, true});
    QCOMPARE(m, n + 2);
    QCOMPARE(row(db, n).gegen.toLongLong(), n + 1);
    QCOMPARE(row(db, n + 1).gegen.toLongLong(), n);
    QCOMPARE(row(db, n + 2).gegen.toLongLong(), n + 3);
    QCOMPARE(row(db, n + 3).gegen.toLongLong(), n + 2);
}

// The two triggers stop the posting at different depths: the first when the counter row is
// inserted, the second when the main row is updated with its partner's ID, after rows have already
// been written.
void tst_posting::failureInAPairLeavesNoRow_data()
{
    QTest::addColumn<QString>("trigger"); // {A}: the booking's account, {B}: the counter-booking's
    QTest::newRow("counter row refused") << "BEFORE INSERT ON Buchung WHEN NEW.KontoID = {B}";
    QTest::newRow("link to the counter row refused") << "BEFORE UPDATE ON Buchung WHEN NEW.KontoID = {A}";
}

void tst_posting::failureInAPairLeavesNoRow()
{
    QFETCH(QString, trigger);
    Database& db = m_ledger->db();
    m_ledger->addBuchung(m_a, m_rubrik, 1, day); // an earlier booking stays untouched
    // RAISE(ABORT) undoes only the statement that failed. Rows inserted earlier in the same
    // transaction stay until someone rolls back, so the count below shows whether the posting does
    // that. The account IDs are put into the text because SQLite allows no bound parameters inside
    // a trigger.
    db.run(QStringLiteral("CREATE TRIGGER Sperre %1 BEGIN SELECT RAISE(ABORT, 'Platte voll'); END")
               .arg(trigger.replace(QStringLiteral("{A}"), QString::number(m_a))
                        .replace(QStringLiteral("{B}"), QString::number(m_b))));
    try {
        postBooking(db, {-2500, m_a, m_b, m_rubrik, day, QStringLiteral("-"), 0, true});
        QFAIL("the posting did not fail");
    } catch (const Error& error) {
        // The error text has to end with the database's own message in parentheses, so the cause
        // reaches the user.
        QVERIFY2(error.text().endsWith(QStringLiteral("(Platte voll)")), qPrintable(error.text()));
    }
    QCOMPARE(m_ledger->countBuchungen(), 1);
    // The ledger is usable afterwards: no transaction stays open.
    db.run(QStringLiteral("DROP TRIGGER Sperre"));
    postBooking(db, {-2500, m_a, m_b, m_rubrik, day, QStringLiteral("-"), 0, true});
    // The earlier booking plus the new pair.
    QCOMPARE(m_ledger->countBuchungen(), 3);
}

void tst_posting::freezeDateIsTheLatestBalanceBooking()
{
    Database& db = m_ledger->db();
    // Without a balance booking there is no freeze date, and then even a date in 1900 is open.
    QCOMPARE(latestFreezeDate(db), std::nullopt);
    QVERIFY(!liesInFrozenPeriod(db, QDate(1900, 1, 1)));
    // An old balance booking of a deleted account and the balance bookings of the latest freezing.
    const int old = m_ledger->addKonto(QStringLiteral("alt"), QStringLiteral("1997-02-01"));
    m_ledger->addBalanceBooking(old, 100, QDate(1997, 1, 31));
    m_ledger->addBalanceBooking(m_a, 100, QDate(1997, 3, 31));
    m_ledger->addBalanceBooking(m_b, 100, QDate(1997, 3, 31));
    QCOMPARE(latestFreezeDate(db), std::optional<QDate>(QDate(1997, 3, 31)));
    // A booking by hand or by a standing order under "Saldo", even a later one, freezes nothing.
    m_ledger->addBuchung(m_a, balanceCategoryId, 100, QDate(1998, 1, 1));
    const int ordered = m_ledger->addBuchung(m_b, balanceCategoryId, 100, QDate(1998, 2, 1));
    // Turns the booking into one made by standing order 7.
    db.run(QStringLiteral("UPDATE Buchung SET DauerbuchungID = 7 WHERE ID = ?"), {ordered});
    QCOMPARE(latestFreezeDate(db), std::optional<QDate>(QDate(1997, 3, 31)));
    QVERIFY(liesInFrozenPeriod(db, QDate(1997, 3, 30)));
    // The freeze date itself remains open; only earlier days are frozen. With 31 March as the
    // date, 30 March is closed and 31 March is not.
    QVERIFY(!liesInFrozenPeriod(db, QDate(1997, 3, 31)));
    QVERIFY(!liesInFrozenPeriod(db, QDate(1997, 4, 1)));
}

void tst_posting::freezeDateNeedsNoScan()
{
    const RecordSource source = freezeDateSource();
    // The statement is only explained, not run. Each row of the plan describes one step, with the
    // readable text in its fourth column.
    QSqlQuery plan = m_ledger->db().run(QStringLiteral("EXPLAIN QUERY PLAN ") + source.sql, source.values);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    // The index walks category 15 back from its latest date and stops at the first balance booking.
    const QString text = steps.join(u'\n');
    // Both checks depend on SQLite's wording and on the index name, so renaming the index or
    // changing its columns means adapting this text.
    QVERIFY2(text.contains(QStringLiteral("SEARCH Buchung USING INDEX BuchungRubrikDatum (RubrikID=?)")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("SCAN")), qPrintable(text));
}

// Rows with several faults fix the order of the checks: the freeze is reported before missing
// names, the counter-account before the amount, and the amount before an invalid date.
void tst_posting::entryChecks_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("counter");
    QTest::addColumn<QString>("counterAccount");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message"); // empty: may be booked
    QTest::addColumn<int>("focus");

    const QString frozen = QStringLiteral("Nach dem von Ihnen eingegebenen Datum erfolgte\n"
                                          "bereits eine Saldenermittlung. Eine Buchung\n"
                                          "ist unter diesem Datum daher nicht möglich.");
    // The focus column is an int, so the enum values are cast. In rows without a message the 0 is
    // a filler that is never compared.
    const int date = int(EntryField::Date), account = int(EntryField::Account), category = int(EntryField::Category);
    const int counterAccount = int(EntryField::CounterAccount), amountField = int(EntryField::Amount);
    QTest::newRow("all fine") << "12.04.1997" << "A" << "R" << false << "" << "12,50" << "" << 0;
    QTest::newRow("on the freeze date") << "31.03.1997" << "A" << "R" << false << "" << "1" << "" << 0;
    QTest::newRow("before the freeze date, checked first") << "30.03.1997" << "" << "" << false << "" << "" << frozen << date;
    QTest::newRow("no account") << "12.04.1997" << "" << "R" << false << "" << "1" << "Bitte wählen Sie noch ein Konto aus." << account;
    QTest::newRow("no category") << "12.04.1997" << "A" << "" << false << "" << "1" << "Bitte wählen Sie noch eine Rubrik aus." << category;
    QTest::newRow("counter-account equal") << "12.04.1997" << "A" << "R" << true << "A" << "x"
                                           << "Gegenkonto kann nicht gleich Konto sein. Bitte korrigieren." << counterAccount;
    QTest::newRow("equal but not wanted") << "12.04.1997" << "A" << "R" << false << "A" << "1" << "" << 0;
    // "A" and "a" count as two different accounts, so this pair is accepted.
    QTest::newRow("names compared with case") << "12.04.1997" << "A" << "R" << true << "a" << "1" << "" << 0;
    QTest::newRow("counter-account missing") << "12.04.1997" << "A" << "R" << true << "" << "1"
                                             << "Bitte wählen Sie noch ein Gegenkonto aus." << counterAccount;
    QTest::newRow("empty amount") << "12.04.1997" << "A" << "R" << false << "" << ""
                                  << "Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen." << amountField;
    // 31 February is no date, so the freeze check does not apply and the amount is the first fault
    // found.
    QTest::newRow("only a comma, before a bad date") << "31.02.1997" << "A" << "R" << false << "" << ","
                                                     << "Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen." << amountField;
    QTest::newRow("31 February") << "31.02.1997" << "A" << "R" << false << "" << "1"
                                 << "Sie haben kein korrektes Datum eingegeben. Bitte berichtigen." << date;
    QTest::newRow("no date is not tested for the freeze") << "1.1.19xx" << "A" << "R" << false << "" << "1"
                                                         << "Sie haben kein korrektes Datum eingegeben. Bitte berichtigen." << date;
}

void tst_posting::entryChecks()
{
    QFETCH(QString, date);
    QFETCH(QString, account);
    QFETCH(QString, category);
    QFETCH(bool, counter);
    QFETCH(QString, counterAccount);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(int, focus);
    // Sets the freeze date to 31 March 1997 for each row; an amount of 0 is enough for that. The
    // rows use names such as "A" and "R" that this ledger does not contain, so the check must not
    // depend on finding them.
    m_ledger->addBalanceBooking(m_a, 0, QDate(1997, 3, 31));
    const auto refusal = Eingabefehler(m_ledger->db(), {date, account, category, counter, counterAccount, amount});
    QCOMPARE(refusal ? refusal->lines.join(u'\n') : QString(), message);
    if (refusal)
        QCOMPARE(int(refusal->focus), focus);
}

// Two ledgers on one file: this one checked the entry, then the other froze the month or deleted a
// name before this one wrote. The write checks again under its lock and writes nothing then.
void tst_posting::checksAgainUnderTheWriteLock_data()
{
    // The word "freeze" runs a real freezing through the second connection; other non-empty text
    // is run there as SQL.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    QTest::newRow("nothing") << "" << "" << -1;
    QTest::newRow("the month was frozen")
        << "freeze" << "Nach dem von Ihnen eingegebenen Datum erfolgte\nbereits eine Saldenermittlung. Eine Buchung\n"
                       "ist unter diesem Datum daher nicht möglich."
        << int(EntryField::Date);
    // Deleting an account or category here means setting its bis column. The row stays in the
    // table, so a mere test for its existence would not notice.
    QTest::newRow("the account was deleted")
        << "UPDATE Konto SET bis = '1997-05-30' WHERE Bezeichnung = 'Konto A'"
        << "Das Konto wurde inzwischen gelöscht. Bitte wählen Sie ein anderes Konto aus." << int(EntryField::Account);
    QTest::newRow("the counter-account was deleted")
        << "UPDATE Konto SET bis = '1997-05-31 11:59:00' WHERE Bezeichnung = 'Konto B'"
        << "Das Gegenkonto wurde inzwischen gelöscht. Bitte wählen Sie ein anderes Gegenkonto aus."
        << int(EntryField::CounterAccount);
    QTest::newRow("the category was deleted")
        << "UPDATE Rubrik SET bis = '1997-04-01' WHERE Bezeichnung = 'Umbuchung'"
        << "Die Rubrik wurde inzwischen gelöscht. Bitte wählen Sie eine andere Rubrik aus." << int(EntryField::Category);
}

void tst_posting::checksAgainUnderTheWriteLock()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    QFETCH(int, focus);
    Database& db = m_ledger->db();
    // The same moment serves the freezing and the posting.
    const QDateTime now = m_ledger->clock().now();
    // A ticked-off booking of March, so that the other ledger's freezing of March writes a balance booking.
    m_ledger->addBuchung(m_a, m_rubrik, 1000, QDate(1997, 3, 2), QStringLiteral("-"), true);
    const int before = m_ledger->countBuchungen();
    // The first check must pass, otherwise a later refusal would prove nothing about the second
    // one. March is not frozen yet at this point.
    QVERIFY(!Eingabefehler(db, {formatDate(day), QStringLiteral("Konto A"), QStringLiteral("Umbuchung"), true,
                                QStringLiteral("Konto B"), QStringLiteral("25")}));

    {
        // A separate connection to the same file, as a second running program would have. Its
        // scope ends before this ledger writes.
        auto other = Database::open(m_ledger->path());
        if (meanwhile == QLatin1String("freeze"))
            QVERIFY(!freezeBalances(*other, QDate(1997, 3, 31), now).refusal);
        else if (!meanwhile.isEmpty())
            other->run(meanwhile);
    }
    // Counted again because the freezing itself adds balance bookings. A refused posting is
    // measured against this number, not against the earlier one.
    const int afterOther = m_ledger->countBuchungen();

    const auto refusal = postIfStillAllowed(db, {-2500, m_a, m_b, m_rubrik, day, QStringLiteral("-"), 0, true}, now);
    QCOMPARE(refusal ? refusal->lines.join(u'\n') : QString(), message);
    if (refusal) {
        QCOMPARE(int(refusal->focus), focus);
        QCOMPARE(m_ledger->countBuchungen(), afterOther);
    } else {
        // Reached only when nothing happened in between, so the two new rows are the pair.
        QCOMPARE(m_ledger->countBuchungen(), before + 2);
    }
    // Holds after a refusal as well as after a posting; a transaction left open would keep the
    // file locked for others.
    QVERIFY(!db.inTransaction());
}

// Needs no GUI application. The moc output is included below because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_posting)
#include "tst_posting.moc"
