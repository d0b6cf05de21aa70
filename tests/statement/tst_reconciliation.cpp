// A statement compared with the ledger and taken over: what is matched, missing on either side, the
// balances, the categories proposed; "Übernehmen" ticks and books in one transaction, and reading the
// same statement again changes nothing.

#include "closing/freezing.h"
#include "core/checkmark.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "files.h"
#include "hostiletexts.h"
#include "statement/csvtable.h"
#include "statement/reconciliation.h"
#include "statement/statementfile.h"
#include "statement/takeover.h"
#include "statementledger.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvin;
using zelvin::test::StatementLedger;
using zelvin::test::TestLedger;
using zelvin::test::statementFixture;

namespace {

Statement readFixture(const QString& path)
{
    const StatementFile file = openStatementFile(path);
    return readStatement(file, guessCsvColumns(file.csv));
}

// "02.05.1997 -680,00 = 01.05.1997 Miete Mai: wird gecheckt"
QStringList matched(const Reconciliation& r)
{
    QStringList rows;
    for (const MatchedLine& m : r.matched) {
        rows << QStringLiteral("%1 %2 = %3 %4: %5")
                    .arg(formatDate(m.line.date()), formatAmount(m.line.amount), formatDate(m.booking.date), m.booking.remark,
                         matchStateText(m.state));
    }
    return rows;
}

// "28.05.1997 -45,90 Stadtwerke Musterstadt: Abschlag Strom 05/97 [Nebenkosten]", "(festgeschrieben)" for a frozen line.
QStringList missing(const Reconciliation& r, const QHash<int, QString>& categories)
{
    QStringList rows;
    for (const MissingLine& m : r.missingInLedger) {
        const QString category = m.proposedCategory ? categories.value(*m.proposedCategory) : QStringLiteral("-");
        rows << QStringLiteral("%1 %2 %3 [%4]%5")
                    .arg(formatDate(m.line.date()), formatAmount(m.line.amount), m.remark, category,
                         m.frozen ? QStringLiteral(" (festgeschrieben)") : QString());
    }
    return rows;
}

QStringList onlyInLedger(const Reconciliation& r)
{
    QStringList rows;
    for (const LedgerBooking& b : r.missingOnStatement)
        rows << QStringLiteral("%1 %2 %3").arg(formatDate(b.date), formatAmount(b.amount), b.remark);
    return rows;
}

QString amountOrNone(const std::optional<Cents>& amount)
{
    return amount ? formatAmount(*amount) : QStringLiteral("–");
}

// "ledger 955,00 / 2.595,00, difference 0,00 / -15,90"
QString balances(const Reconciliation& r)
{
    return QStringLiteral("ledger %1 / %2, difference %3 / %4")
        .arg(amountOrNone(r.ledgerOpening), amountOrNone(r.ledgerClosing), amountOrNone(r.openingDifference()),
             amountOrNone(r.closingDifference()));
}

// Every missing line that is not frozen, in its proposed category.
QHash<int, int> proposals(const Reconciliation& r)
{
    QHash<int, int> chosen;
    for (int i = 0; i < int(r.missingInLedger.size()); ++i) {
        if (r.missingInLedger[i].proposedCategory)
            chosen.insert(i, *r.missingInLedger[i].proposedCategory);
    }
    return chosen;
}

const QStringList mayMatched{
    QStringLiteral("02.05.1997 -680,00 = 01.05.1997 Miete Mai: wird gecheckt"),
    QStringLiteral("05.05.1997 -100,00 = 05.05.1997 Übertrag: wird gecheckt"),
    QStringLiteral("10.05.1997 -25,00 = 10.05.1997 Bäckerei Kraus: wird gecheckt"),
    QStringLiteral("10.05.1997 -25,00 = 10.05.1997 Zeitung Abo: wird gecheckt"),
    QStringLiteral("20.05.1997 2.500,00 = 20.05.1997 Gehalt Mai: bereits gecheckt"),
};

QStringList allTicked(QStringList rows)
{
    for (QString& row : rows)
        row.replace(QStringLiteral(": wird gecheckt"), QStringLiteral(": bereits gecheckt"));
    return rows;
}

} // namespace

class tst_reconciliation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void comparesTheMayStatement_data();
    void comparesTheMayStatement();
    void takeOverTicksAndBooks();
    void readingAgainChangesNothing_data();
    void readingAgainChangesNothing();
    void transferTickedOnTheCurrentAccountIsTickedOnTheSavingsBook();
    void ledgerBalanceIsTakenOnTheDayOfTheStatedOne_data();
    void ledgerBalanceIsTakenOnTheDayOfTheStatedOne();
    void frozenPeriodIsShownButNeitherBookedNorTicked();
    void lineInTheFrozenPeriodDoesNotTickItsBooking();
    void balanceBookingsAreNeverMatched();
    void nothingIsWrittenWhenTheLedgerChangedMeanwhile_data();
    void nothingIsWrittenWhenTheLedgerChangedMeanwhile();
    void sameStatementTakenOverByTwoLedgersIsBookedOnce();
    void lineBeforeTheStatedPeriodChangesNeitherPeriodNorComparison();
    void unmatchedBookingsOfThePeriodsFirstAndLastDay();
    void everyTickIsCountedAndALostOneRefusesTheTakeover_data();
    void everyTickIsCountedAndALostOneRefusesTheTakeover();
    void failureLeavesTheLedgerAsItWas_data();
    void failureLeavesTheLedgerAsItWas();
    void proposesTheCategoryOfTheLastBookingWithTheCounterparty();
    void remarkOfALine_data();
    void remarkOfALine();
    void hostileTextsAreBookedExactly_data();
    void hostileTextsAreBookedExactly();
    void queriesGoThroughTheAccountsIndex_data();
    void queriesGoThroughTheAccountsIndex();

private:
    Reconciliation compare(const QString& fixtureName, int account = 0);
    std::unique_ptr<StatementLedger> m_l;
    QHash<int, QString> m_categories;
};

void tst_reconciliation::init()
{
    m_l = std::make_unique<StatementLedger>();
    m_categories = categoryNames(m_l->ledger.db());
}

void tst_reconciliation::cleanup()
{
    m_l.reset();
}

Reconciliation tst_reconciliation::compare(const QString& fixtureName, int account)
{
    return reconcile(m_l->ledger.db(), account ? account : m_l->giro, readFixture(statementFixture(fixtureName)));
}

void tst_reconciliation::comparesTheMayStatement_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("stadtwerke");
    // The statement's 2.579,10 against the ledger's 2.595,00: the ledger books 45,90 too few and
    // 30,00 of petrol the bank has not seen.
    QTest::newRow("camt") << "girokonto-mai.camt053.xml" << "ledger 955,00 / 2.595,00, difference 0,00 / -15,90"
                          << "28.05.1997 -45,90 Stadtwerke Musterstadt: Abschlag Strom 05/97 [Nebenkosten]";
    // The CSV files state a closing balance and no opening one; the Volksbank's the period 01.05.–31.05.,
    // the DKB's none, so that it runs from the first line to the day of the closing balance.
    QTest::newRow("csv volksbank") << "girokonto-mai.volksbank.csv" << "ledger 955,00 / 2.595,00, difference – / -15,90"
                                   << "28.05.1997 -45,90 Stadtwerke Musterstadt: Abschlag Strom 05/97 [Nebenkosten]";
    QTest::newRow("csv dkb") << "girokonto-mai.dkb.csv" << "ledger 275,00 / 2.595,00, difference – / -15,90"
                             << "28.05.1997 -45,90 Stadtwerke Musterstadt: Abschlag Strom 05/97 [Nebenkosten]";
}

void tst_reconciliation::comparesTheMayStatement()
{
    QFETCH(QString, file);
    QFETCH(QString, figures);
    QFETCH(QString, stadtwerke);
    const Reconciliation r = compare(file);
    // The rent a day apart; the two 25,00 of one day each with the booking that shares its words;
    // the salary was ticked off before.
    QCOMPARE(matched(r), mayMatched);
    QCOMPARE(missing(r, m_categories), QStringList{stadtwerke});
    QCOMPARE(onlyInLedger(r), QStringList{QStringLiteral("15.05.1997 -30,00 Tanken")});
    QCOMPARE(balances(r), figures);
}

void tst_reconciliation::takeOverTicksAndBooks()
{
    Database& db = m_l->ledger.db();
    const Reconciliation r = compare(QStringLiteral("girokonto-mai.camt053.xml"));
    const Takeover takeover = takeoverOf(r, proposals(r));
    QList<qint64> ticked;
    for (const LedgerBooking& booking : takeover.tick)
        ticked << booking.id;
    QCOMPARE(ticked, (QList<qint64>{m_l->rent, m_l->transfer, m_l->bakery, m_l->newspaper}));
    QCOMPARE(takeover.book.size(), 1);

    const TakeoverResult result = takeOver(db, takeover, m_l->ledger.clock().now());
    QCOMPARE(int(result.outcome), int(TakeoverOutcome::Done));
    QCOMPARE(result.ticked, 4);
    QCOMPARE(takeover.transfers(), 1);
    QCOMPARE(result.counterBookings, 1);
    QCOMPARE(result.booked, 1);
    QVERIFY(!db.inTransaction());

    // Only the petrol the bank has not seen stays open; both rows of the transfer are ticked off.
    QCOMPARE(m_l->unticked(m_l->giro), QStringList{QStringLiteral("1997-05-15 -3000 Tanken")});
    QCOMPARE(m_l->unticked(m_l->spar), QStringList{});
    const qint64 booked = db.value(QStringLiteral("SELECT max(ID) FROM Buchung")).toLongLong();
    QCOMPARE(m_l->bookings().constLast(),
             QStringLiteral("%1 %2 %3 -4590 1997-05-28 Stadtwerke Musterstadt: Abschlag Strom 05/97 ja 0")
                 .arg(booked)
                 .arg(m_l->giro)
                 .arg(m_l->nebenkosten));
    QCOMPARE(db.value(QStringLiteral("SELECT DauerbuchungID FROM Buchung WHERE ID = ?"), {booked}).toInt(), 0);

    // Compared again: the closing difference is the petrol alone.
    QCOMPARE(balances(compare(QStringLiteral("girokonto-mai.camt053.xml"))), QStringLiteral("ledger 955,00 / 2.549,10, difference 0,00 / 30,00"));
}

void tst_reconciliation::readingAgainChangesNothing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("again");
    QTest::newRow("camt twice") << "girokonto-mai.camt053.xml" << "girokonto-mai.camt053.xml";
    QTest::newRow("csv twice") << "girokonto-mai.volksbank.csv" << "girokonto-mai.volksbank.csv";
    QTest::newRow("camt, then the same month as csv") << "girokonto-mai.camt053.xml" << "girokonto-mai.dkb.csv";
}

void tst_reconciliation::readingAgainChangesNothing()
{
    QFETCH(QString, first);
    QFETCH(QString, again);
    Database& db = m_l->ledger.db();
    const Reconciliation r = compare(first);
    QCOMPARE(int(takeOver(db, takeoverOf(r, proposals(r)), m_l->ledger.clock().now()).outcome), int(TakeoverOutcome::Done));
    const QStringList before = m_l->bookings();

    const Reconciliation second = compare(again);
    QStringList expected = allTicked(mayMatched);
    expected << QStringLiteral("28.05.1997 -45,90 = 28.05.1997 Stadtwerke Musterstadt: Abschlag Strom 05/97: bereits gecheckt");
    QCOMPARE(matched(second), expected);
    QVERIFY(second.missingInLedger.isEmpty());
    const Takeover nothing = takeoverOf(second, proposals(second));
    QVERIFY(nothing.isEmpty());
    QCOMPARE(int(takeOver(db, nothing, m_l->ledger.clock().now()).outcome), int(TakeoverOutcome::Done));
    QCOMPARE(m_l->bookings(), before);
}

void tst_reconciliation::transferTickedOnTheCurrentAccountIsTickedOnTheSavingsBook()
{
    Database& db = m_l->ledger.db();
    Reconciliation spar = compare(QStringLiteral("sparbuch-mai.mt940.sta"), m_l->spar);
    QCOMPARE(matched(spar), QStringList{QStringLiteral("05.05.1997 100,00 = 05.05.1997 Übertrag: wird gecheckt")});

    const Reconciliation giro = compare(QStringLiteral("girokonto-mai.camt053.xml"));
    takeOver(db, takeoverOf(giro, {}), m_l->ledger.clock().now());
    spar = compare(QStringLiteral("sparbuch-mai.mt940.sta"), m_l->spar);
    QCOMPARE(matched(spar), QStringList{QStringLiteral("05.05.1997 100,00 = 05.05.1997 Übertrag: bereits gecheckt")});
}

void tst_reconciliation::ledgerBalanceIsTakenOnTheDayOfTheStatedOne_data()
{
    // The savings book holds the transfer of 05.05. (+100,00), and the ledger has a withdrawal of
    // 10.05. (-30,00) the bank never booked. MT940 of the savings book: its opening balance :60F:,
    // its lines, its closing balance :62F:.
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QStringList>("notOnTheStatement");
    const QByteArray fee = ":61:9705200520D3,00NCHGNONREF\r\n:86:805?00ENTGELT?20Kontof\xfchrung Mai\r\n";
    // The balance at the end of 05.05. (the closing one of the statement before), the first line of
    // 20.05.: the ledger's balance of that same day agrees, and the withdrawal between is listed.
    QTest::newRow("opening balance days before the first line")
        << ":60F:C970505DEM100,00\r\n" + fee + ":62F:C970531DEM97,00\r\n" << "06.05.1997 31.05.1997"
        << "ledger 100,00 / 70,00, difference 0,00 / 27,00" << QStringList{"10.05.1997 -30,00 Abhebung"};
    QTest::newRow("a month without a line") << QByteArray(":60F:C970505DEM100,00\r\n:62F:C970531DEM100,00\r\n")
                                            << "06.05.1997 31.05.1997" << "ledger 100,00 / 70,00, difference 0,00 / 30,00"
                                            << QStringList{"10.05.1997 -30,00 Abhebung"};
    // A bank that dates the opening balance on the day of its first line: the period begins that day.
    QTest::newRow("opening balance on the first line's day") << ":60F:C970520DEM70,00\r\n" + fee + ":62F:C970531DEM67,00\r\n"
                                                             << "20.05.1997 31.05.1997"
                                                             << "ledger 70,00 / 70,00, difference 0,00 / -3,00" << QStringList{};
}

void tst_reconciliation::ledgerBalanceIsTakenOnTheDayOfTheStatedOne()
{
    QFETCH(QByteArray, fields);
    QFETCH(QString, period);
    QFETCH(QString, figures);
    QFETCH(QStringList, notOnTheStatement);
    TestLedger& l = m_l->ledger;
    l.addBuchung(m_l->spar, m_l->umbuchung, -3000, QDate(1997, 5, 10), QStringLiteral("Abhebung"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spar.sta"));
    zelvin::test::writeFile(path, ":20:STARTUMS\r\n:25:10020030/0987654321\r\n" + fields + "-\r\n");
    const Reconciliation r = reconcile(l.db(), m_l->spar, readFixture(path));
    QCOMPARE(formatDate(r.statement.from) + u' ' + formatDate(r.statement.to), period);
    QCOMPARE(balances(r), figures);
    QCOMPARE(onlyInLedger(r), notOnTheStatement);
}

void tst_reconciliation::frozenPeriodIsShownButNeitherBookedNorTicked()
{
    Database& db = m_l->ledger.db();
    const QDateTime now = m_l->ledger.clock().now();
    QVERIFY(!freezeBalances(db, QDate(1997, 4, 30), now).refusal);

    const Reconciliation r = compare(QStringLiteral("sparbuch-mai.mt940.sta"), m_l->spar);
    // The interest of 29.04. lies before the freeze date; the premium of 30.04., on it, may still be booked.
    QCOMPARE(missing(r, m_categories),
             (QStringList{QStringLiteral("29.04.1997 5,00 Zinsgutschrift April [-] (festgeschrieben)"),
                          QStringLiteral("30.04.1997 2,50 Prämie Sparvertrag [-]"),
                          QStringLiteral("20.05.1997 -3,00 Sparkasse Musterstadt: Kontoführung Mai [-]")}));
    QCOMPARE(r.freezeDate, QDate(1997, 4, 30));
    // The ledger no longer knows the balance of 28.04.; that of 31.05. it knows.
    QCOMPARE(balances(r), QStringLiteral("ledger – / 100,00, difference – / 1.004,50"));

    QHash<int, int> everyLine{{0, m_l->umbuchung}, {1, m_l->umbuchung}, {2, m_l->umbuchung}};
    const Takeover takeover = takeoverOf(r, everyLine);
    QCOMPARE(takeover.book.size(), 2);
    const TakeoverResult result = takeOver(db, takeover, now);
    QCOMPARE(result.booked, 2);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE KontoID = ? AND Datum < '1997-04-30'"), {m_l->spar}).toInt(), 0);

    // A booking of the frozen period handed in all the same is refused by the posting's own test.
    Takeover frozen;
    frozen.account = m_l->spar;
    frozen.book << postingForLine(m_l->spar, r.missingInLedger[0], m_l->umbuchung);
    const QStringList before = m_l->bookings();
    const TakeoverResult refused = takeOver(db, frozen, now);
    QCOMPARE(int(refused.outcome), int(TakeoverOutcome::Refused));
    // The refusal names the line of the file and its date, not "the date you typed".
    QCOMPARE(refused.refusal->lines, (QStringList{"Nach dem Datum der Zeile 5 des Kontoauszugs, dem 29.04.1997,",
                                                  "erfolgte bereits eine Saldenermittlung. Eine Buchung",
                                                  "ist unter diesem Datum daher nicht möglich."}));
    QCOMPARE(m_l->bookings(), before);
}

void tst_reconciliation::lineInTheFrozenPeriodDoesNotTickItsBooking()
{
    Database& db = m_l->ledger.db();
    // Another ledger froze April after the rent of 01.05. was booked; the bank dates it 29.04.
    m_l->ledger.addBalanceBooking(m_l->giro, 95500, QDate(1997, 4, 30));
    Statement statement;
    StatementLine line;
    line.bookingDate = QDate(1997, 4, 29);
    line.amount = -68000;
    line.text = QStringLiteral("Miete Mai");
    statement.lines << line;
    completePeriod(statement);
    const Reconciliation r = reconcile(db, m_l->giro, statement);
    QCOMPARE(matched(r), QStringList{QStringLiteral("29.04.1997 -680,00 = 01.05.1997 Miete Mai: festgeschrieben")});
    QVERIFY(takeoverOf(r, {}).isEmpty());
}

void tst_reconciliation::balanceBookingsAreNeverMatched()
{
    // April frozen: the balance booking of 30.04. holds 955,00, ticked. A booking by hand under
    // "Saldo" is an ordinary one.
    Database& db = m_l->ledger.db();
    m_l->ledger.addBalanceBooking(m_l->giro, 95500, QDate(1997, 4, 30));
    m_l->ledger.addBuchung(m_l->giro, 15, -1200, QDate(1997, 5, 2), QStringLiteral("Korrektur"));
    Statement statement;
    for (const auto& [day, amount] : {std::pair(QDate(1997, 4, 30), Cents(95500)), std::pair(QDate(1997, 5, 2), Cents(-1200))}) {
        StatementLine line;
        line.bookingDate = day;
        line.amount = amount;
        line.text = QStringLiteral("Saldo");
        statement.lines << line;
    }
    completePeriod(statement);
    const Reconciliation r = reconcile(db, m_l->giro, statement);
    QCOMPARE(matched(r), QStringList{QStringLiteral("02.05.1997 -12,00 = 02.05.1997 Korrektur: wird gecheckt")});
    QCOMPARE(missing(r, m_categories), QStringList{QStringLiteral("30.04.1997 955,00 Saldo [-]")});
}

void tst_reconciliation::nothingIsWrittenWhenTheLedgerChangedMeanwhile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("booking deleted") << "DELETE FROM Buchung WHERE Bemerkung = 'Miete Mai'" << int(TakeoverOutcome::Changed) << "";
    QTest::newRow("amount changed") << "UPDATE Buchung SET Betrag = -68100 WHERE Bemerkung = 'Miete Mai'" << int(TakeoverOutcome::Changed) << "";
    QTest::newRow("date changed") << "UPDATE Buchung SET Datum = '1997-05-03' WHERE Bemerkung = 'Bäckerei Kraus'"
                                  << int(TakeoverOutcome::Changed) << "";
    QTest::newRow("booking moved to another account") << "UPDATE Buchung SET KontoID = KontoID + 1 WHERE Bemerkung = 'Zeitung Abo'"
                                                      << int(TakeoverOutcome::Changed) << "";
    QTest::newRow("month frozen") << "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, gecheckt)"
                                     " VALUES (1, 15, 0, '1997-05-31', 'automatisch gebildeter Saldo', 'ja')"
                                  << int(TakeoverOutcome::Changed) << "";
    QTest::newRow("category deleted") << "UPDATE Rubrik SET bis = '1997-05-30' WHERE Bezeichnung = 'Nebenkosten'"
                                      << int(TakeoverOutcome::Refused)
                                      << "Die Rubrik wurde inzwischen gelöscht. Bitte wählen Sie eine andere Rubrik aus.";
    QTest::newRow("account deleted") << "UPDATE Konto SET bis = '1997-05-31' WHERE Bezeichnung = 'Girokonto'"
                                     << int(TakeoverOutcome::Refused)
                                     << "Das Konto wurde inzwischen gelöscht. Bitte wählen Sie ein anderes Konto aus.";
}

void tst_reconciliation::nothingIsWrittenWhenTheLedgerChangedMeanwhile()
{
    QFETCH(QString, change);
    QFETCH(int, outcome);
    QFETCH(QString, refusal);
    Database& db = m_l->ledger.db();
    const Reconciliation r = compare(QStringLiteral("girokonto-mai.camt053.xml"));
    const Takeover takeover = takeoverOf(r, proposals(r));
    db.run(change);
    const QStringList before = m_l->bookings();
    const TakeoverResult result = takeOver(db, takeover, m_l->ledger.clock().now());
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.refusal ? result.refusal->lines.join(u'\n') : QString(), refusal);
    QCOMPARE(m_l->bookings(), before);
    QVERIFY(!db.inTransaction());
}

void tst_reconciliation::sameStatementTakenOverByTwoLedgersIsBookedOnce()
{
    // Two ledgers on the one file read the same May statement; B takes it over first.
    const QString camt = statementFixture(QStringLiteral("girokonto-mai.camt053.xml"));
    const QDateTime now = m_l->ledger.clock().now();
    Database& a = m_l->ledger.db();
    auto b = Database::open(m_l->ledger.path());
    const Reconciliation inA = compare(QStringLiteral("girokonto-mai.camt053.xml"));
    const Reconciliation inB = reconcile(*b, m_l->giro, readFixture(camt));
    QCOMPARE(takeOver(*b, takeoverOf(inB, proposals(inB)), now).booked, 1);
    const QStringList afterB = m_l->bookings();

    // A's takeover would book the Stadtwerke's line a second time, ticked, never to show as missing
    // again: it is refused whole, and nothing is written.
    const TakeoverResult inAResult = takeOver(a, takeoverOf(inA, proposals(inA)), now);
    QCOMPARE(int(inAResult.outcome), int(TakeoverOutcome::Changed));
    QCOMPARE(m_l->bookings(), afterB);
    QVERIFY(!a.inTransaction());
    // Compared anew, nothing is left to take over.
    const Reconciliation again = compare(QStringLiteral("girokonto-mai.camt053.xml"));
    QCOMPARE(again.missingInLedger.size(), 0);
    QVERIFY(takeoverOf(again, proposals(again)).isEmpty());
}

void tst_reconciliation::lineBeforeTheStatedPeriodChangesNeitherPeriodNorComparison()
{
    // The cooperative bank's statement of 01.05.–31.05. carries a fee of January the bank booked late;
    // the ledger has an unticked booking of April.
    m_l->ledger.addBuchung(m_l->giro, m_l->nebenkosten, -1200, QDate(1997, 4, 15), QStringLiteral("Schornsteinfeger"));
    QByteArray bytes;
    {
        QFile file(statementFixture(QStringLiteral("girokonto-mai.genobank-sh.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    const QByteArray january = "\"15.01.1997\";\"15.01.1997\";\"Anna Beispiel\";\"Stadtwerke Musterstadt\";\"\";\"\";\"\";\"\";"
                               "\"Nachzahlung Januar\";\"\";\"DEM\";\"3,00\";\"S\"\r\n";
    bytes.insert(bytes.indexOf("\"20.05.1997\""), january);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("genobank.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    const Reconciliation r = reconcile(m_l->ledger.db(), m_l->giro, readFixture(path));
    // The period is the stated one; the opening balance is compared with the ledger's of 30.04.
    // (which the April booking lowers), and the April booking is not missing on the statement.
    QCOMPARE(formatDate(r.statement.from) + u' ' + formatDate(r.statement.to), QStringLiteral("01.05.1997 31.05.1997"));
    QCOMPARE(balances(r), QStringLiteral("ledger 943,00 / 2.583,00, difference 12,00 / -3,90"));
    QCOMPARE(onlyInLedger(r), QStringList{QStringLiteral("15.05.1997 -30,00 Tanken")});
    // The January line is marked, and proposed for no category (the Stadtwerke's of May is): the
    // bookings of its days were not compared, so that it may well be booked already.
    QCOMPARE(r.missingInLedger.size(), 2);
    QVERIFY(r.missingInLedger[0].outsidePeriod);
    QCOMPARE(r.missingInLedger[0].line.date(), QDate(1997, 1, 15));
    QVERIFY(!r.missingInLedger[0].proposedCategory);
    QVERIFY(!r.missingInLedger[1].outsidePeriod);
    QCOMPARE(r.missingInLedger[1].proposedCategory, m_l->nebenkosten);
    QCOMPARE(r.comparedFrom, QDate(1997, 4, 24));
}

void tst_reconciliation::unmatchedBookingsOfThePeriodsFirstAndLastDay()
{
    // Unticked bookings on the period's first and last day that no line matched are missing on the
    // statement; ticked ones, and those of the days around the period, are not.
    TestLedger& l = m_l->ledger;
    for (const QDate& day : {QDate(1997, 4, 30), QDate(1997, 5, 1), QDate(1997, 5, 31), QDate(1997, 6, 1)}) {
        l.addBuchung(m_l->giro, m_l->lebensmittel, -777, day, QStringLiteral("offen %1").arg(formatDate(day)));
        l.addBuchung(m_l->giro, m_l->lebensmittel, -888, day, QStringLiteral("gecheckt %1").arg(formatDate(day)), true);
    }
    const Reconciliation r = compare(QStringLiteral("girokonto-mai.camt053.xml"));
    QCOMPARE(formatDate(r.statement.from) + u' ' + formatDate(r.statement.to), QStringLiteral("01.05.1997 31.05.1997"));
    QCOMPARE(onlyInLedger(r), (QStringList{"01.05.1997 -7,77 offen 01.05.1997", "15.05.1997 -30,00 Tanken",
                                           "31.05.1997 -7,77 offen 31.05.1997"}));
}

void tst_reconciliation::everyTickIsCountedAndALostOneRefusesTheTakeover_data()
{
    QTest::addColumn<int>("bookings");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("outcome");
    // Three statements of 500, 500 and 200 ticks: each row is ticked and counted.
    QTest::newRow("1,200 ticks") << 1200 << "" << int(TakeoverOutcome::Done);
    QTest::newRow("exactly 500") << 500 << "" << int(TakeoverOutcome::Done);
    // One row of the second statement is left as it was without a word (as a slice one short would
    // leave it): the difference refuses the takeover whole.
    QTest::newRow("one tick lost") << 1200
                                   << "CREATE TRIGGER lost BEFORE UPDATE OF gecheckt ON Buchung WHEN old.Bemerkung = 'Posten 700'"
                                      " BEGIN SELECT RAISE(IGNORE); END"
                                   << int(TakeoverOutcome::Miscounted);
}

void tst_reconciliation::everyTickIsCountedAndALostOneRefusesTheTakeover()
{
    QFETCH(int, bookings);
    QFETCH(QString, trigger);
    QFETCH(int, outcome);
    Database& db = m_l->ledger.db();
    const int account = m_l->ledger.addKonto(QStringLiteral("Kreditkarte"));
    Statement statement;
    {
        Transaction transaction(db);
        for (int i = 0; i < bookings; ++i) {
            const QDate day = QDate(1997, 5, 1).addDays(i % 30);
            m_l->ledger.addBuchung(account, m_l->lebensmittel, -(100 + i), day, QStringLiteral("Posten %1").arg(i));
            StatementLine line;
            line.sourceLine = i + 2;
            line.bookingDate = day;
            line.amount = -(100 + i);
            statement.lines << line;
        }
        transaction.commit();
    }
    completePeriod(statement);
    const Reconciliation r = reconcile(db, account, statement);
    QCOMPARE(int(r.matched.size()), bookings);
    if (!trigger.isEmpty())
        db.run(trigger);
    const QStringList before = m_l->bookings();
    const TakeoverResult result = takeOver(db, takeoverOf(r, {}), m_l->ledger.clock().now());
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY(!db.inTransaction());
    const int open = db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE KontoID = ? AND gecheckt IS NULL"), {account}).toInt();
    if (outcome == int(TakeoverOutcome::Done)) {
        QCOMPARE(result.ticked, bookings);
        QCOMPARE(open, 0);
    } else {
        QCOMPARE(result.ticksAsked, bookings);
        QCOMPARE(result.ticksWritten, bookings - 1);
        QCOMPARE(m_l->bookings(), before);
    }
}

void tst_reconciliation::failureLeavesTheLedgerAsItWas_data()
{
    QTest::addColumn<QString>("trigger");
    // The engine fails at the new booking, after every tick was written; or at the third tick.
    QTest::newRow("booking fails") << "CREATE TRIGGER fails BEFORE INSERT ON Buchung BEGIN SELECT RAISE(ABORT, 'Platte voll'); END";
    QTest::newRow("third tick fails") << "CREATE TRIGGER fails BEFORE UPDATE OF gecheckt ON Buchung WHEN old.Bemerkung = 'Bäckerei Kraus'"
                                         " BEGIN SELECT RAISE(ABORT, 'Platte voll'); END";
}

void tst_reconciliation::failureLeavesTheLedgerAsItWas()
{
    QFETCH(QString, trigger);
    Database& db = m_l->ledger.db();
    const Reconciliation r = compare(QStringLiteral("girokonto-mai.camt053.xml"));
    db.run(trigger);
    const QStringList before = m_l->bookings();
    try {
        takeOver(db, takeoverOf(r, proposals(r)), m_l->ledger.clock().now());
        QFAIL("the takeover went through");
    } catch (const Error& error) {
        QVERIFY2(error.text().contains(QStringLiteral("Platte voll")), qPrintable(error.text()));
    }
    QCOMPARE(m_l->bookings(), before);
    QVERIFY(!db.inTransaction());
}

void tst_reconciliation::proposesTheCategoryOfTheLastBookingWithTheCounterparty()
{
    TestLedger& l = m_l->ledger;
    // Older bookings with the counterparty, the latest of them in "Miete"; the counterparty in other letter case.
    l.addBuchung(m_l->giro, m_l->nebenkosten, -3000, QDate(1996, 3, 1), QStringLiteral("Hausmeister Kunz: Treppenhaus"), true);
    l.addBuchung(m_l->giro, m_l->miete, -3000, QDate(1997, 3, 1), QStringLiteral("HAUSMEISTER KUNZ: Treppenhaus"), true);
    // Later bookings of others whose names begin alike say nothing of him.
    l.addBuchung(m_l->giro, m_l->autoKosten, -3000, QDate(1997, 4, 2), QStringLiteral("Hausmeister Kunzmann: Garage"), true);
    l.addBuchung(m_l->giro, m_l->lebensmittel, -3000, QDate(1997, 4, 3), QStringLiteral("Hausmeister Kunz-Weber: Garten"), true);
    // The same counterparty on another account says nothing of this one.
    l.addBuchung(m_l->spar, m_l->zeitung, -3000, QDate(1997, 4, 1), QStringLiteral("Hausmeister Kunz: Treppenhaus"), true);
    Statement statement;
    const auto line = [&](int day, Cents amount, const QString& counterparty) {
        StatementLine s;
        s.bookingDate = QDate(1997, 5, day);
        s.amount = amount;
        s.counterparty = counterparty;
        s.text = QStringLiteral("Mai");
        statement.lines << s;
    };
    line(2, -68000, QStringLiteral("Hausverwaltung Müller")); // matches the rent (Miete)
    line(15, -2000, QStringLiteral("Hausverwaltung Müller")); // missing: like the matched line
    line(16, -3100, QStringLiteral("Hausmeister Kunz"));      // missing: like the remark of 01.03.1997
    line(17, -100, QStringLiteral("Unbekannt GmbH"));         // missing: never seen
    line(18, -100, QString());                                // missing: no counterparty
    completePeriod(statement);
    const Reconciliation r = reconcile(l.db(), m_l->giro, statement);
    QCOMPARE(missing(r, m_categories),
             (QStringList{QStringLiteral("15.05.1997 -20,00 Hausverwaltung Müller: Mai [Miete]"),
                          QStringLiteral("16.05.1997 -31,00 Hausmeister Kunz: Mai [Miete]"),
                          QStringLiteral("17.05.1997 -1,00 Unbekannt GmbH: Mai [-]"), QStringLiteral("18.05.1997 -1,00 Mai [-]")}));
}

void tst_reconciliation::remarkOfALine_data()
{
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("remark");
    QTest::newRow("both") << "Stadtwerke" << "Abschlag  Mai" << "Stadtwerke: Abschlag Mai";
    QTest::newRow("only the counterparty") << "Stadtwerke" << "" << "Stadtwerke";
    QTest::newRow("only the text") << "" << "Abschlag Mai" << "Abschlag Mai";
    QTest::newRow("neither") << " " << "" << "-";
    QTest::newRow("cut to 50") << "Versicherungsgesellschaft Musterstadt" << "Beitrag Hausrat und Haftpflicht 1997"
                               << "Versicherungsgesellschaft Musterstadt: Beitrag Hau";
    // Fifty characters as the user sees them: an emoji with its skin tone is one.
    QTest::newRow("cut between characters") << QStringLiteral("👍🏽").repeated(60) << "x" << QStringLiteral("👍🏽").repeated(50);
}

void tst_reconciliation::remarkOfALine()
{
    QFETCH(QString, counterparty);
    QFETCH(QString, text);
    QFETCH(QString, remark);
    StatementLine line;
    line.counterparty = counterparty;
    line.text = text;
    QCOMPARE(remarkForLine(line), remark);
}

void tst_reconciliation::hostileTextsAreBookedExactly_data()
{
    QTest::addColumn<QString>("text");
    for (const auto& hostile : zelvin::test::hostileTexts())
        QTest::newRow(hostile.name) << hostile.text;
}

void tst_reconciliation::hostileTextsAreBookedExactly()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    const QString content = QStringLiteral("Buchungstag;Empfänger;Verwendungszweck;Betrag\n"
                                           "28.05.1997;\"Peter's \"\"Café\"\"\";\"%1\";-12,34\n")
                                .arg(quoted);
    const QString path = dir.filePath(QStringLiteral("auszug.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content.toUtf8());
    file.close();

    Database& db = m_l->ledger.db();
    const Reconciliation r = reconcile(db, m_l->giro, readFixture(path));
    QCOMPARE(r.missingInLedger.size(), 1);
    QCOMPARE(r.missingInLedger[0].line.text, text.simplified());
    const TakeoverResult result = takeOver(db, takeoverOf(r, {{0, m_l->miete}}), m_l->ledger.clock().now());
    QCOMPARE(result.booked, 1);
    QCOMPARE(db.value(QStringLiteral("SELECT Bemerkung FROM Buchung WHERE ID = (SELECT max(ID) FROM Buchung)")).toString(),
             remarkForLine(r.missingInLedger[0].line));
    QVERIFY(r.missingInLedger[0].remark.startsWith(QStringLiteral("Peter's \"Café\"")));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung")).toInt(), 10);
}

void tst_reconciliation::queriesGoThroughTheAccountsIndex_data()
{
    QTest::addColumn<int>("query");
    QTest::newRow("bookings of the period") << 0;
    QTest::newRow("remarks back from a day") << 1;
    QTest::newRow("balance at a day") << 2;
}

void tst_reconciliation::queriesGoThroughTheAccountsIndex()
{
    QFETCH(int, query);
    const QDate day(1997, 5, 31);
    const RecordSource source = query == 0 ? statementBookingsSource(m_l->giro, day.addDays(-40), day)
                                : query == 1 ? remarksBackFromSource(m_l->giro, day)
                                             : accountBalanceSource(m_l->giro, day);
    QSqlQuery plan = m_l->ledger.db().run(QStringLiteral("EXPLAIN QUERY PLAN ") + source.sql, source.values);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    const QString shown = steps.join(QStringLiteral("; "));
    QVERIFY2(shown.contains(QStringLiteral("BuchungKontoDatum")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("SCAN Buchung")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("TEMP B-TREE")), qPrintable(shown));
}

QTEST_GUILESS_MAIN(tst_reconciliation)
#include "tst_reconciliation.moc"
