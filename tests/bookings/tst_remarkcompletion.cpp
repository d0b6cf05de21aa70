/*
 * Checks how remarks are suggested from earlier bookings and how the latest booking with a given
 * remark is found again. Before each test init() puts a new ledger with two accounts and one
 * category into m_ledger, and the test then adds its own bookings and queries them. Qt Test runs a
 * test once per row of the function that has the same name with _data at the end.
 */
#include "bookings/posting.h"
#include "bookings/remarkcompletion.h"
#include "testledger.h"

#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

class tst_remarkcompletion : public QObject {
    Q_OBJECT
private slots:
    void init();
    void offersRemarksThatBeginWithTheTextAsWritten_data();
    void offersRemarksThatBeginWithTheTextAsWritten();
    void looksOnlyAtTheNewestBookings();
    void lastBookingOfATransferIsTheBookingItself();
    void deletedNamesAreNotFilled();

private:
    std::unique_ptr<TestLedger> m_ledger;
    int m_giro = 0, m_spar = 0, m_miete = 0;
    // Passed as the current time: later than every booking here, and later than the end date of
    // the account in deletedNamesAreNotFilled().
    const QDateTime m_now{QDate(1997, 5, 31), QTime(12, 0)};
};

void tst_remarkcompletion::init()
{
    // Qt Test also calls init() before each data row, so a remark booked for one row cannot turn
    // up in the result of the next.
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_spar = m_ledger->addKonto(QStringLiteral("Sparbuch"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
}

void tst_remarkcompletion::offersRemarksThatBeginWithTheTextAsWritten_data()
{
    // Each remark is booked after its decoy, which a pattern read as SQL wildcards would also find.
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("decoy");
    QTest::addColumn<QString>("typed");
    QTest::newRow("percent") << "50% Anzahlung" << "500 Anzahlung" << "50%";
    QTest::newRow("underscore") << "a_b" << "axb" << "a_";
    QTest::newRow("star") << "*wichtig*" << "wichtig" << "*";
    QTest::newRow("question mark") << "?Frage" << "XFrage" << "?";
    QTest::newRow("bracket") << "[Kasse]" << "K" << "[K";
    QTest::newRow("backslash") << "C:\\Bank" << "C:Bank" << "C:\\";
    // The typed text differs from the remark in case as well, so quotes must be taken literally
    // while upper and lower case are treated alike.
    QTest::newRow("quotes") << "Omas \"Rente\" 'neu'" << "Omas Rente" << "omas \"rente\" '";
    // SQLite's own LIKE ignores case for ASCII letters only, so "äP" finding "Äpfel" needs more
    // than that; "apfel" must still stay out, as ä is not a.
    QTest::newRow("umlaut case") << "Äpfel" << "apfel" << "äP";
}

void tst_remarkcompletion::offersRemarksThatBeginWithTheTextAsWritten()
{
    QFETCH(QString, remark);
    QFETCH(QString, decoy);
    QFETCH(QString, typed);
    m_ledger->addBuchung(m_giro, m_miete, -100, QDate(1997, 5, 1), decoy);
    m_ledger->addBuchung(m_giro, m_miete, -100, QDate(1997, 5, 2), remark);
    QCOMPARE(usedRemarks(m_ledger->db(), typed), QStringList{remark});
}

void tst_remarkcompletion::looksOnlyAtTheNewestBookings()
{
    m_ledger->addBuchung(m_giro, m_miete, -100, QDate(1997, 1, 1), QStringLiteral("Alt"));
    m_ledger->addBuchung(m_giro, m_miete, -100, QDate(1997, 5, 1), QStringLiteral("Neu"));
    m_ledger->addBuchung(m_giro, m_miete, -100, QDate(1997, 4, 1), QStringLiteral("Neuer Termin"));
    m_ledger->addBuchung(m_giro, m_miete, -100, QDate(1997, 3, 1), QStringLiteral("Andere"));
    // The newest two bookings by date, whatever the order they were entered in.
    QCOMPARE(usedRemarks(m_ledger->db(), QStringLiteral("Neu"), 2), (QStringList{"Neu", "Neuer Termin"}));
    // "Andere" and "Alt" are third and fourth by date, outside the two bookings looked at. The
    // limit counts bookings before the text is matched, not matches.
    QCOMPARE(usedRemarks(m_ledger->db(), QStringLiteral("A"), 2), QStringList{});
    QCOMPARE(usedRemarks(m_ledger->db(), QStringLiteral("A"), 4), (QStringList{"Andere", "Alt"}));
    // The last argument limits the remarks returned: "Neuer Termin" matches too, but only the
    // newer "Neu" is kept.
    QCOMPARE(usedRemarks(m_ledger->db(), QStringLiteral("N"), 4, 1), QStringList{"Neu"});
    // "Alt" is the fourth newest booking, so a limit of 3 misses it and 4 just reaches it.
    QVERIFY(!lastBookingWithRemark(m_ledger->db(), QStringLiteral("Alt"), m_now, 3));
    QVERIFY(lastBookingWithRemark(m_ledger->db(), QStringLiteral("Alt"), m_now, 4));
}

void tst_remarkcompletion::lastBookingOfATransferIsTheBookingItself()
{
    postBooking(m_ledger->db(), {.amount = -2500, .account = m_giro, .counterAccount = m_spar, .category = m_miete,
                                 .date = QDate(1997, 5, 3), .remark = QStringLiteral("Sparen"), .withCounterBooking = true});
    const auto last = lastBookingWithRemark(m_ledger->db(), QStringLiteral("Sparen"), m_now);
    QVERIFY(last);
    // The side that was entered must come back, Girokonto with -2500, and not the counter booking
    // on Sparbuch.
    QCOMPARE(last->account, QStringLiteral("Girokonto"));
    QCOMPARE(last->category, QStringLiteral("Miete"));
    QVERIFY(last->withCounterBooking);
    QCOMPARE(last->counterAccount, QStringLiteral("Sparbuch"));
    QCOMPARE(last->amount, -2500);
    // The remark is offered once, although the transfer was posted with a counter booking.
    QCOMPARE(usedRemarks(m_ledger->db(), QStringLiteral("S")), QStringList{"Sparen"});
}

void tst_remarkcompletion::deletedNamesAreNotFilled()
{
    const int closed = m_ledger->addKonto(QStringLiteral("Alt"), QStringLiteral("1997-01-31"));
    m_ledger->addBuchung(closed, m_miete, 700, QDate(1997, 1, 15), QStringLiteral("Zinsen"));
    const auto last = lastBookingWithRemark(m_ledger->db(), QStringLiteral("Zinsen"), m_now);
    QVERIFY(last);
    // The account ended on 31.01.1997, before m_now, so its name stays empty; the category and
    // amount are still filled in.
    QCOMPARE(last->account, QString());
    QCOMPARE(last->category, QStringLiteral("Miete"));
    QCOMPARE(last->amount, 700);
}

QTEST_GUILESS_MAIN(tst_remarkcompletion)
#include "tst_remarkcompletion.moc"
