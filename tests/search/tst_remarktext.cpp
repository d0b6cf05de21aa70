/*
 * Checks that searching the remarks of bookings finds what a plain LIKE over the same table finds,
 * also after writes, rollback, undo and redo. Every test works on a fresh ledger that init() fills
 * from one list of remarks. A search text goes down two paths in foundBy(), which must agree with
 * each other, and the outcome is compared with foundByLike(), a query built here independently of
 * the search code. Order counts in these comparisons, so both sides sort by date.
 */
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/keyedquery.h"
#include "search/remarktext.h"
#include "search/searchcriteria.h"
#include "search/searchresult.h"
#include "hostiletexts.h"
#include "testledger.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// The remarks of the bookings a text search finds, in the order the result lists them.
// Both ways of finding them give the same: through the index, and (as for a word found in many
// bookings) every remark in date order checked with LIKE, where the words are ASCII.
QStringList foundBy(Database& db, const QString& text)
{
    SearchCriteria criteria;
    criteria.text = text;
    // The first path is the complete search: criteria to record source to a keyed query, run with
    // its bound values.
    const RecordSource plain = plainQuery(db, searchResultSource(criteria));
    QSqlQuery q = db.run(plain.sql, plain.values);
    QStringList rows;
    while (q.next())
        rows << q.value(ColBemerkung).toString();

    // The second path takes only the condition on the text. Without a condition, as for a text of
    // blanks, this check is skipped.
    const std::optional<ResultPart> dense = remarkTextCondition(db, text, 1);
    if (dense) {
        // The condition is appended to a query that already leaves out RubrikID 15, so balance
        // bookings cannot make the two lists differ.
        QSqlQuery d = db.run(QStringLiteral("SELECT Bemerkung FROM Buchung WHERE RubrikID <> 15 AND ") + dense->condition
                                 + QStringLiteral(" ORDER BY Datum, ID"),
                             dense->values);
        QStringList checked;
        while (d.next())
            checked << d.value(0).toString();
        // On a mismatch the two lists come back as two labelled strings instead of remarks, so the
        // caller's QCOMPARE fails and its output can show what differed.
        if (checked != rows)
            return {QStringLiteral("read in date order: ") + checked.join(u'|'), QStringLiteral("from the index: ") + rows.join(u'|')};
    }
    return rows;
}

// What a plain LIKE finds: every word anywhere in the remark, % and _ escaped, in date order; the
// balance bookings of freezing left out as in the search.
QStringList foundByLike(Database& db, const QString& text)
{
    QString sql = QStringLiteral("SELECT Bemerkung FROM Buchung WHERE RubrikID <> 15");
    QVariantList values;
    // Splitting at runs of blanks and skipping empty parts turns "  mai   miete " into two words,
    // each with its own LIKE. A text without words adds no condition and would return all bookings
    // outside RubrikID 15.
    for (QString word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // The escape character itself must be doubled first; done last, it would also double the !
        // just put before % and _. "100%" becomes "100!%" and is bound as "%100!%%".
        word.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
        sql += QStringLiteral(" AND Bemerkung LIKE ? ESCAPE '!'");
        values << QStringLiteral("%") + word + QStringLiteral("%");
    }
    QSqlQuery q = db.run(sql + QStringLiteral(" ORDER BY Datum, ID"), values);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

// The expected counts in findsWhatAPlainLikeFinds_data() are counted from this list, so a new
// remark can change several of them; one more with "miete" in it turns 5 into 6.
const QStringList fixtureRemarks{
    QStringLiteral("Miete Mai"),      QStringLiteral("Nebenkosten zur Miete"), QStringLiteral("Wohnungsmiete Juni"),
    QStringLiteral("MIETE JULI"),     QStringLiteral("Tankstelle an der B 27"), QStringLiteral("Beleg 12"),
    QStringLiteral("Beleg 123"),      QStringLiteral("100% Rabatt"),           QStringLiteral("Konto_2 Zinsen"),
    QStringLiteral("Pizza \"Luigi\""), QStringLiteral("Peter's Geschenk"),     QStringLiteral("Überweisung an Öl-Müller"),
    QStringLiteral("Miete OR Strom"), QStringLiteral("a*b (c) ^d"),            QStringLiteral("-"),
    QStringLiteral("Monitor 24\" Zoll"),
};

} // namespace

class tst_remarktext : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findsWhatAPlainLikeFinds_data();
    void findsWhatAPlainLikeFinds();
    void foldsTheCaseOfUmlautsToo();
    void hostileRemarksAreFoundAsWritten_data();
    void hostileRemarksAreFoundAsWritten();
    void indexFollowsEveryWriteAndItsRollback();
    void theWordsAreBoundValues();
    void indexFollowsUndoAndRedo();

private:
    std::unique_ptr<TestLedger> m_ledger;
};

void tst_remarktext::init()
{
    // Qt Test calls init() before each test function and each data row, so a test may change or
    // delete bookings without affecting the next.
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const int giro = l.addKonto(QStringLiteral("Girokonto"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    // Dates three days apart make the date order the same as the order of the list: the 16 remarks
    // run from 1 January to 15 February 1997.
    QDate day(1997, 1, 1);
    for (const QString& remark : fixtureRemarks) {
        l.addBuchung(giro, miete, -100, day, remark);
        day = day.addDays(3);
    }
    l.addBalanceBooking(giro, 1, QDate(1997, 1, 2)); // "automatisch gebildeter Saldo": never listed
}

void tst_remarktext::cleanup()
{
    // Frees the ledger before the next init(), which would otherwise build the new one while the
    // old one still exists.
    m_ledger.reset();
}

void tst_remarktext::findsWhatAPlainLikeFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // how many bookings, so that a case that finds nothing stands out
    QTest::newRow("word in any case") << QStringLiteral("miete") << 5;
    QTest::newRow("inside a longer word") << QStringLiteral("ungsmie") << 1;
    QTest::newRow("two words, any order") << QStringLiteral("juli MIETE") << 1;
    QTest::newRow("blanks around") << QStringLiteral("  mai   miete ") << 1;
    QTest::newRow("number inside a number") << QStringLiteral("Beleg 12") << 2;
    QTest::newRow("short word alone") << QStringLiteral("27") << 1;
    QTest::newRow("short word beside a long one") << QStringLiteral("Beleg 3") << 1;
    // Seven remarks contain a b in either case, the one in "Überweisung" included. The text of the
    // balance booking has one too and would make it eight if it were listed.
    QTest::newRow("one letter") << QStringLiteral("b") << 7;
    QTest::newRow("percent") << QStringLiteral("100%") << 1;
    // Taken as a wildcard, % would match all 16 remarks instead of one; the same goes for the lone
    // underscore below.
    QTest::newRow("percent alone") << QStringLiteral("%") << 1;
    QTest::newRow("underscore") << QStringLiteral("o_2") << 1;
    QTest::newRow("underscore alone") << QStringLiteral("_") << 1;
    QTest::newRow("double quotes") << QStringLiteral("\"Luigi\"") << 1;
    QTest::newRow("one double quote") << QStringLiteral("24\" zoll") << 1;
    QTest::newRow("single quote") << QStringLiteral("Peter's") << 1;
    QTest::newRow("operator word") << QStringLiteral("Miete OR Strom") << 1;
    // As an ordinary word, OR is found in "Miete OR Strom" and inside "Monitor".
    QTest::newRow("operator alone") << QStringLiteral("OR") << 2;
    QTest::newRow("star and brackets") << QStringLiteral("a*b (c)") << 1;
    QTest::newRow("caret") << QStringLiteral("^d") << 1;
    // The star is a character to be found, not a prefix search, so "Miete" does not match.
    QTest::newRow("prefix star") << QStringLiteral("Mie*") << 0;
    QTest::newRow("umlauts as written") << QStringLiteral("Öl-Müller") << 1;
    QTest::newRow("nothing") << QStringLiteral("Gehalt") << 0;
    // Matches the remark "-" and the hyphen in "Öl-Müller".
    QTest::newRow("dash remark") << QStringLiteral("-") << 2;
}

void tst_remarktext::findsWhatAPlainLikeFinds()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const QStringList found = foundBy(m_ledger->db(), text);
    QCOMPARE(found, foundByLike(m_ledger->db(), text));
    QCOMPARE(found.size(), expected);
}

void tst_remarktext::foldsTheCaseOfUmlautsToo()
{
    // Where LIKE knows only the letters A to Z, the search folds Ü and Ö as well.
    QCOMPARE(foundBy(m_ledger->db(), QStringLiteral("überweisung öl-müller")),
             QStringList{QStringLiteral("Überweisung an Öl-Müller")});
    QCOMPARE(foundBy(m_ledger->db(), QStringLiteral("ÖL-MÜLLER")), QStringList{QStringLiteral("Überweisung an Öl-Müller")});
    QCOMPARE(foundBy(m_ledger->db(), QStringLiteral("öL")), QStringList{QStringLiteral("Überweisung an Öl-Müller")}); // too short for the index
}

void tst_remarktext::hostileRemarksAreFoundAsWritten_data()
{
    QTest::addColumn<QString>("text");
    for (const auto& hostile : test::hostileTexts())
        QTest::newRow(hostile.name) << hostile.text;
}

void tst_remarktext::hostileRemarksAreFoundAsWritten()
{
    QFETCH(QString, text);
    TestLedger& l = *m_ledger;
    l.addBuchung(l.addKonto(QStringLiteral("Kasse")), l.addRubrik(QStringLiteral("Essen")), -1, QDate(1998, 1, 1), text);
    const QStringList found = foundBy(l.db(), text);
    QCOMPARE(found, foundByLike(l.db(), text));
    // Two empty lists would also compare equal, so the new remark itself must be among those
    // found.
    QVERIFY(found.contains(text));
    // The two beyond the fixture remarks are the balance booking from init() and the one added
    // here: 16 + 2 = 18.
    QCOMPARE(l.countBuchungen(), fixtureRemarks.size() + 2); // nothing written, nothing dropped
}

void tst_remarktext::indexFollowsEveryWriteAndItsRollback()
{
    Database& db = m_ledger->db();
    db.run(QStringLiteral("UPDATE Buchung SET Bemerkung = 'Strom Mai' WHERE Bemerkung = 'Miete Mai'"));
    QCOMPARE(foundBy(db, QStringLiteral("miete mai")), QStringList{});
    QCOMPARE(foundBy(db, QStringLiteral("strom mai")), QStringList{QStringLiteral("Strom Mai")});
    db.run(QStringLiteral("DELETE FROM Buchung WHERE Bemerkung = 'Strom Mai'"));
    QCOMPARE(foundBy(db, QStringLiteral("strom mai")), QStringList{});
    {
        // Never committed, so the end of the block rolls the booking back; the search inside the
        // block must still see it.
        Transaction undone(db);
        m_ledger->addBuchung(db.value(QStringLiteral("SELECT min(ID) FROM Konto")).toInt(),
                             db.value(QStringLiteral("SELECT max(ID) FROM Rubrik")).toInt(), -1, QDate(1999, 1, 1),
                             QStringLiteral("Kinobesuch"));
        QCOMPARE(foundBy(db, QStringLiteral("kino")), QStringList{QStringLiteral("Kinobesuch")});
    } // rolled back
    QCOMPARE(foundBy(db, QStringLiteral("kino")), QStringList{});
    // A command to SQLite's full-text index, not a row to store: the statement fails if the index
    // is inconsistent.
    db.run(QStringLiteral("INSERT INTO BuchungText (BuchungText) VALUES ('integrity-check')"));
}

void tst_remarktext::theWordsAreBoundValues()
{
    const auto part = remarkTextCondition(m_ledger->db(), QStringLiteral("x'); DROP TABLE Buchung;-- ab"));
    QVERIFY(part);
    QVERIFY(!part->condition.contains(QStringLiteral("DROP")));
    // The text has five words but gives two values, so the number of values does not follow the
    // number of words.
    QCOMPARE(part->values.size(), 2);
    QVERIFY(!remarkTextCondition(m_ledger->db(), QStringLiteral(" \t ")));
}

void tst_remarktext::indexFollowsUndoAndRedo()
{
    // "Rückgängig" applies the command's changes to Buchung: the triggers take the index along.
    Database& db = m_ledger->db();
    {
        CommandRecording recording(db, QStringLiteral("Buchung"));
        Transaction transaction(db);
        db.run(QStringLiteral("UPDATE Buchung SET Bemerkung = 'Kinobesuch' WHERE Bemerkung = 'Miete Mai'"));
        // Stored before the commit, while the transaction with the UPDATE is still open.
        recording.store();
        transaction.commit();
    }
    QCOMPARE(foundBy(db, QStringLiteral("kino")), QStringList{QStringLiteral("Kinobesuch")});
    // An empty optional is the expected answer of undo and redo here; any string returned fails
    // the test.
    QCOMPARE(undoCommand(db), std::optional<QString>());
    QCOMPARE(foundBy(db, QStringLiteral("kino")), QStringList{});
    // Undo must bring the old remark back into the index as well as take the new one out.
    QCOMPARE(foundBy(db, QStringLiteral("miete mai")), QStringList{QStringLiteral("Miete Mai")});
    QCOMPARE(redoCommand(db), std::optional<QString>());
    QCOMPARE(foundBy(db, QStringLiteral("kino")), QStringList{QStringLiteral("Kinobesuch")});
    db.run(QStringLiteral("INSERT INTO BuchungText (BuchungText) VALUES ('integrity-check')"));
}

QTEST_GUILESS_MAIN(tst_remarktext)
#include "tst_remarktext.moc"
