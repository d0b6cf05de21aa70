/*
 * Tests the search for bookings from the texts of a search entry down to the rows shown. An entry
 * is checked with checkSearchEntry, turned into criteria by searchCriteria and into a RecordSource
 * by searchResultSource; the source is then run against an SQLite ledger. Expected results are
 * written as the remarks of the bookings, joined by spaces in date order, so one string checks
 * both which rows are found and their order. Further tests look at the SQL text, its bound values,
 * the query plan, the displayed columns and the order in which wrong entries are refused.
 */
#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "core/keyedquery.h"
#include "search/bookingcorrection.h"
#include "search/searchcriteria.h"
#include "search/searchresult.h"
#include "hostiletexts.h"
#include "testledger.h"

#include <QSqlQuery>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// The remarks of the rows a source returns, in their order (each booking of the fixture has its own):
// as the grid reads them, by seeking through the keyed result, and as its plain query gives them in
// one go, which must agree.
QString remarks(Database& db, const RecordSource& source)
{
    // The plain query is the reference: its rows are collected first, and the model's rows must
    // match them one by one, in the same order.
    const RecordSource plain = plainQuery(db, source);
    QSqlQuery q = db.run(plain.sql, plain.values);
    QStringList rows;
    while (q.next())
        rows << q.value(ColBemerkung).toString();

    // Disagreement is reported as a sentence in place of the remarks. It cannot equal an expected
    // list, so the caller's QCOMPARE fails and prints the reason, without this helper having to
    // abort the test itself.
    if (!source.keyed)
        return QStringLiteral("the grid has no keyed result");
    FormattedQueryModel model(searchResultColumns());
    model.run(db, source);
    // Called before the loop because the loop takes rowCount() as its bound: the comparison needs
    // the complete result, not a first part of it.
    model.countAll();
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, ColBemerkung).data().toString();
    if (shown != rows)
        return QStringLiteral("the grid shows %1, the query gives %2").arg(shown.join(u' '), rows.join(u' '));
    return rows.join(u' ');
}

// Returns the steps SQLite would take for the source's plain query, one line per step. The same
// values are bound as in a real run, so the statement explained is the statement executed.
QStringList plan(Database& db, const RecordSource& source)
{
    const RecordSource plain = plainQuery(db, source);
    QSqlQuery q = db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + plain.sql, plain.values);
    QStringList lines;
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail, such as "SEARCH ... USING INDEX ...";
    // the columns before it only number the steps.
    while (q.next())
        lines << q.value(3).toString();
    return lines;
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, which then runs once for each row. init() and cleanup() surround each of
// these runs, so a row may change the ledger without affecting the next one. A new test must keep
// the two names in step, or its QFETCH calls find no data.
class tst_searchquery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findsTheBookingsOfTheCriteria_data();
    void findsTheBookingsOfTheCriteria();
    void everyCriterionHoldsInTheGridAndTheQuery_data();
    void everyCriterionHoldsInTheGridAndTheQuery();
    void everyBookingButABalanceBookingIsFound_data();
    void everyBookingButABalanceBookingIsFound();
    void uncheckedSearchGoesByTheTickMark_data();
    void uncheckedSearchGoesByTheTickMark();
    void valuesAreBoundAndOnlyGivenCriteriaAddConditions();
    void columnsAndTheirDisplay();
    void plansUseAnIndex_data();
    void plansUseAnIndex();
    void checksCriteriaInOrder_data();
    void checksCriteriaInOrder();
    void hostileNamesAreFoundLikeAnyOther_data();
    void hostileNamesAreFoundLikeAnyOther();
    void entriesOfTheSameNameAreSearchedTogether();
    void aNameFindsItsEntriesInAnyLetterCase_data();
    void aNameFindsItsEntriesInAnyLetterCase();

private:
    // The ledger of the current run, made by init() and dropped by cleanup(). It does not exist
    // while a _data slot runs, because Qt Test calls those before init(); tables can therefore
    // hold only plain values, and IDs have to be looked up in the test itself.
    std::unique_ptr<TestLedger> m_ledger;
};

// Builds the five bookings A to E that the expected strings of the tests refer to. Amounts are
// passed in hundredths, so -5000 is -50,00. A booking added, moved or ticked here changes the
// expected results of many rows below.
void tst_searchquery::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const int giro = l.addKonto(QStringLiteral("Girokonto"));
    const int oma = l.addKonto(QStringLiteral("Omas 'Sparbuch'"));
    const int kasse = l.addKonto(QStringLiteral("Bar \"Kasse\""), QStringLiteral("1997-01-01")); // deleted: still found
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    // Amounts: A -50, B 3000, C -10, D 10, E 50; by date C A D B E.
    l.addBuchung(giro, miete, -5000, QDate(1997, 5, 2), QStringLiteral("A"));
    // The final true ticks the booking off. Only B and D are ticked, which is why a search for
    // unchecked bookings gives "C A E".
    l.addBuchung(giro, gehalt, 300000, QDate(1997, 5, 28), QStringLiteral("B"), true);
    l.addBuchung(oma, miete, -1000, QDate(1997, 4, 30), QStringLiteral("C"));
    l.addBuchung(oma, gehalt, 1000, QDate(1997, 5, 15), QStringLiteral("D"), true);
    const int e = l.addBuchung(kasse, miete, 5000, QDate(1997, 6, 1), QStringLiteral("E"));
    // E gets a standing-order number while staying under Miete, so the tests also prove that a
    // booking carrying such a number is still listed.
    l.db().run(QStringLiteral("UPDATE Buchung SET DauerbuchungID = 3 WHERE ID = ?"), {e});
    // Never listed: the balance booking of a freezing and a booking whose account row is missing.
    l.addBalanceBooking(giro, 1, QDate(1997, 5, 10));
    l.addBuchung(99, miete, 1, QDate(1997, 5, 10), QStringLiteral("verwaist"));
}

void tst_searchquery::cleanup()
{
    m_ledger.reset();
}

void tst_searchquery::findsTheBookingsOfTheCriteria_data()
{
    QTest::addColumn<bool>("unchecked");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("found");
    // Bookings are inserted as A B C D E but expected as C A D B E, so insertion order cannot pass
    // for date order.
    QTest::newRow("nothing given: all by date") << false << "" << "" << "" << "" << "" << "" << "C A D B E";
    QTest::newRow("account") << false << "Girokonto" << "" << "" << "" << "" << "" << "A B";
    QTest::newRow("account with apostrophe") << false << "Omas 'Sparbuch'" << "" << "" << "" << "" << "" << "C D";
    QTest::newRow("deleted account with quotes") << false << "Bar \"Kasse\"" << "" << "" << "" << "" << "" << "E";
    // A name one letter short of "Girokonto" must find nothing: account names are compared whole,
    // not by their beginning.
    QTest::newRow("account of no booking") << false << "Girokont" << "" << "" << "" << "" << "" << "";
    QTest::newRow("category") << false << "" << "Miete" << "" << "" << "" << "" << "C A E";
    QTest::newRow("unchecked") << true << "" << "" << "" << "" << "" << "" << "C A E";
    QTest::newRow("lower date inclusive") << false << "" << "" << "02.05.1997" << "" << "" << "" << "A D B E";
    QTest::newRow("upper date inclusive") << false << "" << "" << "" << "15.05.1997" << "" << "" << "C A D";
    QTest::newRow("one day") << false << "" << "" << "15.05.1997" << "15.05.1997" << "" << "" << "D";
    // Days and months of one digit and years of two are accepted: "1.5.97" to "2.5.97" means 1 to
    // 2 May 1997, which leaves only A.
    QTest::newRow("short dates") << false << "" << "" << "1.5.97" << "2.5.97" << "" << "" << "A";
    QTest::newRow("lower amount: incomes") << false << "" << "" << "" << "" << "10" << "" << "D B E";
    QTest::newRow("upper amount: expenses") << false << "" << "" << "" << "" << "" << "-10" << "C A";
    // Bounds apply to the signed amount, so expenses of 10 to 50 are entered with the larger
    // expense as lower bound: -50 up to -10. Both ends count, hence A at -50 and C at -10.
    QTest::newRow("expenses 10 to 50") << false << "" << "" << "" << "" << "-50" << "-10" << "C A";
    QTest::newRow("incomes 10 to 50 DM") << false << "" << "" << "" << "" << "10" << "50" << "D E";
    // D is exactly 10,00 and lies below 10,001, so it must drop out. Cutting the bound to whole
    // cents would give 10,00 and wrongly let D in.
    QTest::newRow("lower bound with a tenth of a cent") << false << "" << "" << "" << "" << "10,001" << "" << "B E";
    // The mirror case: C at -10,00 is greater than -10,001 and must drop out. Here the bound has
    // to move down to -10,01, away from zero, not to -10,00.
    QTest::newRow("upper bound with a tenth of a cent") << false << "" << "" << "" << "" << "" << "-10,001" << "A";
    QTest::newRow("thousands point and plus") << false << "" << "" << "" << "" << "+3.000" << "3.000,00" << "B";
    QTest::newRow("all combined") << true << "Girokonto" << "Miete" << "01.05.1997" << "31.05.1997" << "-50" << "-50" << "A";
    // Girokonto and Gehalt share only B, and B is ticked off, so nothing remains.
    QTest::newRow("combined, none left") << true << "Girokonto" << "Gehalt" << "" << "" << "" << "" << "";
    QTest::newRow("unchecked up to a date (start-up warning)") << true << "" << "" << "" << "01.05.1997" << "" << "" << "C";
}

void tst_searchquery::findsTheBookingsOfTheCriteria()
{
    QFETCH(bool, unchecked);
    QFETCH(QString, account);
    QFETCH(QString, category);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, found);
    // The fields are filled by position: the tick condition, account, category, both dates, both
    // amounts. Five of them are neighbouring texts, so a change of their order in SearchEntry
    // would compile and mix them up here.
    const SearchEntry entry{unchecked, account, category, from, to, min, max};
    // The entry must pass the check before it is converted, the order in which the two calls
    // belong together; a refused entry would make the comparison below meaningless.
    QVERIFY(!checkSearchEntry(entry));
    QCOMPARE(remarks(m_ledger->db(), searchResultSource(searchCriteria(entry))), found);
}

void tst_searchquery::everyCriterionHoldsInTheGridAndTheQuery_data()
{
    // Every criterion given; then each one left out, which lets in the one booking only it keeps out.
    QTest::addColumn<QString>("leftOut");
    QTest::addColumn<QString>("found");
    // The expected strings follow the dates of the bookings made in the test: "April" lies before
    // "Treffer", all the others after it.
    QTest::newRow("none left out") << "" << "Treffer";
    QTest::newRow("not ticked off") << "unchecked" << "Treffer abgehakt";
    QTest::newRow("account") << "account" << "Treffer Sparbuch";
    QTest::newRow("category") << "category" << "Treffer Gehalt";
    QTest::newRow("from date") << "from" << "April Treffer";
    QTest::newRow("to date") << "to" << "Treffer Juni";
    QTest::newRow("lower amount") << "min" << "Treffer minus70";
    QTest::newRow("upper amount") << "max" << "Treffer minus30";
}

// Uses a ledger of its own rather than the one from init(), as it needs a hit and one near miss
// per criterion. Leaving out a criterion must add exactly its near miss; if a condition were lost
// from the query, its booking would already appear in the row with none left out.
void tst_searchquery::everyCriterionHoldsInTheGridAndTheQuery()
{
    QFETCH(QString, leftOut);
    QFETCH(QString, found);
    TestLedger l;
    const int giro = l.addKonto(QStringLiteral("Girokonto"));
    const int spar = l.addKonto(QStringLiteral("Sparbuch"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    // Each booking but the first fails exactly one criterion.
    l.addBuchung(giro, miete, -5000, QDate(1997, 5, 10), QStringLiteral("Treffer"));
    l.addBuchung(giro, miete, -5000, QDate(1997, 5, 11), QStringLiteral("abgehakt"), true);
    l.addBuchung(spar, miete, -5000, QDate(1997, 5, 12), QStringLiteral("Sparbuch"));
    l.addBuchung(giro, gehalt, -5000, QDate(1997, 5, 13), QStringLiteral("Gehalt"));
    l.addBuchung(giro, miete, -7000, QDate(1997, 5, 14), QStringLiteral("minus70"));
    l.addBuchung(giro, miete, -3000, QDate(1997, 5, 15), QStringLiteral("minus30"));
    l.addBuchung(giro, miete, -5000, QDate(1997, 4, 30), QStringLiteral("April"));
    l.addBuchung(giro, miete, -5000, QDate(1997, 6, 1), QStringLiteral("Juni"));

    // The criteria are set directly, without an entry's texts, so a failure here points to the
    // query and not to the reading of dates or amounts.
    SearchCriteria criteria;
    criteria.onlyUnchecked = leftOut != u"unchecked";
    if (leftOut != u"account")
        criteria.account = QStringLiteral("Girokonto");
    if (leftOut != u"category")
        criteria.category = QStringLiteral("Miete");
    if (leftOut != u"from")
        criteria.from = QDate(1997, 5, 1);
    if (leftOut != u"to")
        criteria.to = QDate(1997, 5, 31);
    // Amounts are in hundredths: the range -6000 to -4000 holds the hit at -5000, while -7000
    // fails only the lower bound and -3000 only the upper one.
    if (leftOut != u"min")
        criteria.minAmount = -6000;
    if (leftOut != u"max")
        criteria.maxAmount = -4000;
    QCOMPARE(remarks(l.db(), searchResultSource(criteria)), found);
}

void tst_searchquery::everyBookingButABalanceBookingIsFound_data()
{
    QTest::addColumn<int>("category"); // 15: "Saldo"
    QTest::addColumn<QVariant>("standingOrder");
    QTest::addColumn<QString>("found");
    const QVariant none;
    // A booking is hidden only if both signs are present: category 15 and a standing-order field
    // that is NULL. The rows below change one sign each, and X then appears; a 0 in the field is
    // not the same as NULL.
    QTest::newRow("the balance booking of a freezing") << 15 << none << "C A D B E";
    QTest::newRow("by hand under Saldo") << 15 << QVariant(0) << "C A X D B E";
    QTest::newRow("by a standing order under Saldo") << 15 << QVariant(7) << "C A X D B E";
    // Freezing counts it like any booking, so the user must be able to tick it off.
    QTest::newRow("another category without standing-order field") << 0 << none << "C A X D B E";
}

void tst_searchquery::everyBookingButABalanceBookingIsFound()
{
    QFETCH(int, category);
    QFETCH(QVariant, standingOrder);
    QFETCH(QString, found);
    Database& db = m_ledger->db();
    // 0 stands for the category Miete, whose ID is known only once the ledger exists, so it is
    // looked up here.
    if (category == 0)
        category = db.value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Miete'")).toInt();
    const int giro = db.value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Girokonto'")).toInt();
    // Written as plain SQL so that DauerbuchungID can be stored as NULL, 0 or a number.
    // GegenbuchungID is NULL along with it and otherwise 0. The date, 11 May, puts X between A and
    // D.
    db.run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID)"
                          " VALUES (?, ?, -700, '1997-05-11', 'X', ?, ?)"),
           {giro, category, standingOrder, standingOrder.isNull() ? QVariant() : QVariant(0)});
    QCOMPARE(remarks(db, searchResultSource({})), found);
    // So does the search for bookings not yet ticked off, which the refusal of a freezing advises.
    SearchCriteria unchecked;
    unchecked.onlyUnchecked = true;
    // D and B are the ticked bookings and stand next to each other in each expected string, so
    // cutting " D B" gives the unchecked result: "C A X D B E" becomes "C A X E".
    QCOMPARE(remarks(db, searchResultSource(unchecked)), QString(found).remove(QStringLiteral(" D B")));
}

void tst_searchquery::uncheckedSearchGoesByTheTickMark_data()
{
    QTest::addColumn<QVariant>("mark");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("empty") << QVariant() << false;
    QTest::newRow("ja") << QVariant(QStringLiteral("ja")) << true;
    // Written by another program: the tick is read without regard to case, anything else is open.
    QTest::newRow("Ja") << QVariant(QStringLiteral("Ja")) << true;
    QTest::newRow("JA") << QVariant(QStringLiteral("JA")) << true;
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << false;
    QTest::newRow("nein") << QVariant(QStringLiteral("nein")) << false;
}

void tst_searchquery::uncheckedSearchGoesByTheTickMark()
{
    QFETCH(QVariant, mark);
    QFETCH(bool, ticked);
    Database& db = m_ledger->db();
    const int giro = db.value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Girokonto'")).toInt();
    const int miete = db.value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Miete'")).toInt();
    const int x = m_ledger->addBuchung(giro, miete, -700, QDate(1997, 5, 11), QStringLiteral("X"));
    db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID = ?"), {mark, x});
    // Makes sure the mark was stored as meant: NULL for the null variant and text for the empty
    // string. If binding turned one into the other, two rows of the table would test the same
    // case.
    QCOMPARE(db.value(QStringLiteral("SELECT gecheckt IS NULL FROM Buchung WHERE ID = ?"), {x}).toBool(), mark.isNull());
    SearchCriteria unchecked;
    unchecked.onlyUnchecked = true;
    QCOMPARE(remarks(db, searchResultSource(unchecked)), ticked ? QStringLiteral("C A E") : QStringLiteral("C A X E"));
    // The search and isTickedOff() must read the mark alike; otherwise a booking could be listed
    // as open and yet count as ticked.
    QCOMPARE(isTickedOff(db, x), ticked);
}

void tst_searchquery::valuesAreBoundAndOnlyGivenCriteriaAddConditions()
{
    Database& db = m_ledger->db();
    const RecordSource none = plainQuery(db, searchResultSource({}));
    // With no criteria the SQL must contain none of their conditions, not even ones that would
    // hold for all rows.
    QVERIFY(!none.sql.contains(QStringLiteral("Bezeichnung =")));
    QVERIFY(!none.sql.contains(QStringLiteral("Buchung.Datum >")));
    QVERIFY(!none.sql.contains(QStringLiteral("gecheckt IS NULL")));
    QCOMPARE(none.values.size(), 1); // the balance category

    SearchCriteria all;
    all.onlyUnchecked = true;
    all.account = QStringLiteral("Omas 'Sparbuch'");
    all.category = QStringLiteral("Miete");
    all.from = QDate(1997, 1, 1);
    all.to = QDate(1997, 12, 31);
    all.minAmount = -5000;
    all.maxAmount = 5000;
    const RecordSource source = plainQuery(db, searchResultSource(all));
    // The balance category plus six given values: account, category, two dates and two amounts.
    // The tick condition is part of the SQL text and binds nothing. The number of question marks
    // must equal the number of values, or binding would go wrong.
    QCOMPARE(source.values.size(), 7);
    QCOMPARE(source.sql.count(u'?'), 7);
    // Parts of the given values are searched for in the SQL text: finding one would mean that it
    // was written into the statement instead of bound. "1997" covers both dates and "5000" both
    // amounts.
    QVERIFY(!source.sql.contains(QStringLiteral("Oma")));
    QVERIFY(!source.sql.contains(QStringLiteral("1997")));
    QVERIFY(!source.sql.contains(QStringLiteral("5000")));
    // Rules out conditions of the form "value IS NULL OR ...", which would keep one fixed
    // statement for all searches; a criterion not given has to be absent instead.
    QVERIFY(!source.sql.contains(QStringLiteral("IS NULL OR")));
}

void tst_searchquery::columnsAndTheirDisplay()
{
    SearchEntry entry;
    entry.account = QStringLiteral("Girokonto");
    FormattedQueryModel model(searchResultColumns());
    model.run(m_ledger->db(), searchResultSource(searchCriteria(entry)));
    QStringList headings;
    for (int column = 0; column < model.columnCount(); ++column)
        headings << model.headerData(column, Qt::Horizontal).toString();
    // The order of the headings is part of the check, because the tests also address cells by
    // column constants such as ColBemerkung and ColBetrag.
    QCOMPARE(headings, (QStringList{"Buchungsdatum", "Konto", "Rubrik", "Betrag", "gecheckt", "Bemerkung", "ID1", "ID2", "ID3"}));
    const auto row = [&model](int r) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(r, column).data().toString();
        return cells.join(QStringLiteral(" | "));
    };
    // The account limits the result to A and B, in date order. The last cell, 1 and 2, follows the
    // order in which init() inserted them.
    QCOMPARE(row(0), QStringLiteral("02.05.1997 | Girokonto | Miete | -50,00 |  | A | 0 | 0 | 1"));
    QCOMPARE(row(1), QStringLiteral("28.05.1997 | Girokonto | Gehalt | 3.000,00 | ja | B | 0 | 0 | 2"));
    // The edit role gives the number in hundredths, 300000, where the display role gives the text
    // "3.000,00"; code that calculates must use the former.
    QCOMPARE(model.index(1, ColBetrag).data(Qt::EditRole).toLongLong(), 300000);
}

void tst_searchquery::plansUseAnIndex_data()
{
    QTest::addColumn<bool>("unchecked");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("index");
    QTest::newRow("account, one month") << false << "Girokonto" << "" << "01.05.1997" << "31.05.1997" << "" << "BuchungKontoDatum";
    // The expected name is compared as a beginning, so this row accepts any index on the table
    // whose name starts with "Buchung". The other rows name a particular one.
    QTest::newRow("category, ten years") << false << "" << "Miete" << "01.01.1988" << "31.12.1997" << "" << "Buchung";
    QTest::newRow("unchecked up to a date") << true << "" << "" << "" << "28.02.1997" << "" << "BuchungOffen";
    QTest::newRow("one month") << false << "" << "" << "01.05.1997" << "31.05.1997" << "" << "BuchungDatum";
    // A lower amount is given as well, but the plan still has to enter the table by the date.
    QTest::newRow("amounts from a date") << false << "" << "" << "01.05.1997" << "" << "-50" << "BuchungDatum";
}

void tst_searchquery::plansUseAnIndex()
{
    QFETCH(bool, unchecked);
    QFETCH(QString, account);
    QFETCH(QString, category);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, min);
    QFETCH(QString, index);
    const QStringList lines =
        plan(m_ledger->db(), searchResultSource(searchCriteria({unchecked, account, category, from, to, min, {}})));
    const QString joined = lines.join(u'\n');
    // The texts are SQLite's own wording for the table Buchung. A SCAN reads all entries, even
    // when it walks along an index, so it is refused in either form; only a SEARCH jumps to the
    // matching range.
    QVERIFY2(!joined.contains(QStringLiteral("SCAN Buchung")), qPrintable(joined));
    QVERIFY2(joined.contains(QStringLiteral("SEARCH Buchung USING INDEX ") + index)
                 || joined.contains(QStringLiteral("SEARCH Buchung USING COVERING INDEX ") + index),
             qPrintable(joined));
}

void tst_searchquery::checksCriteriaInOrder_data()
{
    QTest::addColumn<QString>("fromDate");
    QTest::addColumn<QString>("toDate");
    QTest::addColumn<QString>("fromAmount");
    QTest::addColumn<QString>("toAmount");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<int>("focus");
    const QString amount = QStringLiteral("Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen.");
    const QString date = QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen.");
    const QString amounts = QStringLiteral("Bis-Betrag ist kleiner Von-Betrag. Bitte korrigieren");
    const QString dates = QStringLiteral("Bis-Datum ist kleiner Von-Datum. Bitte korrigieren.");
    // The number at the start of a row's name is the step of the check it aims at: 1 and 2 read
    // the amounts, 3 compares them, 4 compares the dates, 5 and 6 report an unreadable date. The
    // first step that fails decides both message and focus.
    const int fromA = int(SearchField::FromAmount), toA = int(SearchField::ToAmount);
    const int fromD = int(SearchField::FromDate), toD = int(SearchField::ToDate);
    QTest::newRow("all empty") << "" << "" << "" << "" << "" << 0;
    QTest::newRow("defaults") << "01.05.1997" << "31.05.1997" << "" << "" << "" << 0;
    QTest::newRow("1: two commas") << "" << "" << "1,2,3" << "" << amount << fromA;
    QTest::newRow("1 before 2") << "" << "" << "x" << "y" << amount << fromA;
    QTest::newRow("1 before 4 and 5") << "Mai" << "01.01.1990" << "x" << "" << amount << fromA;
    QTest::newRow("2: double minus") << "" << "" << "" << "--5" << amount << toA;
    // A point separates thousands and needs three digits after it: "1.00" is refused, while
    // "+2.000" further down is accepted.
    QTest::newRow("2: bad thousands point") << "" << "" << "" << "1.00" << amount << toA;
    QTest::newRow("3: upper below lower") << "" << "" << "50" << "10" << amounts << toA;
    QTest::newRow("3 before 4") << "31.05.1997" << "01.05.1997" << "50" << "10" << amounts << toA;
    QTest::newRow("3: negative bounds reversed") << "" << "" << "-10" << "-50" << amounts << toA;
    // Amounts are compared as entered, not after rounding: 12,349 and 12,341 are both 12,34 when
    // cut to cents, yet the upper one is smaller and must be refused.
    QTest::newRow("3: upper below lower by tenths of a cent") << "" << "" << "12,349" << "12,341" << amounts << toA;
    QTest::newRow("3: negative, tenths of a cent") << "" << "" << "-12,341" << "-12,349" << amounts << toA;
    // The lower amount is larger by 0,0000001 at 15 digits before the comma. A double holds about
    // 16 digits and would see both as equal, so the comparison must not go through floating point.
    QTest::newRow("3: far beyond floating point") << "" << "" << "999999999999999,0000001" << "999.999.999.999.999" << amounts << toA;
    QTest::newRow("equal amounts 12,5 and 12,50") << "" << "" << "12,5" << "12,50" << "" << 0;
    QTest::newRow("equal amounts -0 and 0") << "" << "" << "-0" << "0,000" << "" << 0;
    QTest::newRow("lower below upper within a cent") << "" << "" << "12,341" << "12,349" << "" << 0;
    QTest::newRow("signs and thousands") << "" << "" << "-1.000,5" << "+2.000" << "" << 0;
    QTest::newRow("4: upper date before lower") << "31.05.1997" << "01.05.1997" << "" << "" << dates << toD;
    // Step 4 comes before step 6 but applies only if both dates can be read. Both steps would put
    // the focus on the upper date, so the message tells which one refused.
    QTest::newRow("6: a bad upper date is never compared") << "31.05.1997" << "Mai" << "" << "" << date << toD;
    QTest::newRow("5: 31.02.1997 not compared") << "31.02.1997" << "01.01.1990" << "" << "" << date << fromD;
    QTest::newRow("5 before 6") << "x" << "y" << "" << "" << date << fromD;
    QTest::newRow("6: a word") << "" << "bald" << "" << "" << date << toD;
    QTest::newRow("equal dates") << "15.05.1997" << "15.5.97" << "" << "" << "" << 0;
}

void tst_searchquery::checksCriteriaInOrder()
{
    QFETCH(QString, fromDate);
    QFETCH(QString, toDate);
    QFETCH(QString, fromAmount);
    QFETCH(QString, toAmount);
    QFETCH(QString, message);
    QFETCH(int, focus);
    const auto refusal = checkSearchEntry({false, {}, {}, fromDate, toDate, fromAmount, toAmount});
    QCOMPARE(refusal ? refusal->message : QString(), message);
    // Accepted entries have no focus to compare; the 0 in their rows is only a filler for the
    // column.
    if (refusal)
        QCOMPARE(int(refusal->focus), focus);
}

void tst_searchquery::hostileNamesAreFoundLikeAnyOther_data()
{
    QTest::addColumn<QString>("name");
    // One row per text, named after the entry in the list, so a new text there is tested here
    // without further work.
    for (const auto& hostile : test::hostileTexts())
        QTest::newRow(hostile.name) << hostile.text;
}

// The same text names an account and a category, and each search must give X alone. A missing X
// means the name was altered or misread on its way through the query; additional remarks mean it
// matched other entries too.
void tst_searchquery::hostileNamesAreFoundLikeAnyOther()
{
    QFETCH(QString, name);
    TestLedger& l = *m_ledger;
    const int account = l.addKonto(name);
    const int category = l.addRubrik(name);
    l.addBuchung(account, category, 1, QDate(1997, 5, 3), QStringLiteral("X"));
    SearchCriteria byAccount;
    byAccount.account = name;
    SearchCriteria byCategory;
    byCategory.category = name;
    QCOMPARE(remarks(l.db(), searchResultSource(byAccount)), QStringLiteral("X"));
    QCOMPARE(remarks(l.db(), searchResultSource(byCategory)), QStringLiteral("X"));
}

void tst_searchquery::entriesOfTheSameNameAreSearchedTogether()
{
    // A deleted account and a second category share the names of others: their bookings are found
    // with them, in date order.
    TestLedger& l = *m_ledger;
    const int oldGiro = l.addKonto(QStringLiteral("Girokonto"), QStringLiteral("1990-01-01"));
    const int secondMiete = l.addRubrik(QStringLiteral("Miete"));
    // F belongs to the deleted account and the second category at once. On 3 May it falls between
    // A and B, so a result grouped by account instead of sorted by date would fail.
    l.addBuchung(oldGiro, secondMiete, -700, QDate(1997, 5, 3), QStringLiteral("F"));
    SearchCriteria byAccount;
    byAccount.account = QStringLiteral("Girokonto");
    QCOMPARE(remarks(l.db(), searchResultSource(byAccount)), QStringLiteral("A F B"));
    SearchCriteria byBoth = byAccount;
    byBoth.category = QStringLiteral("Miete");
    // B drops out because it is under Gehalt. A and F stay although neither their accounts nor
    // their categories have the same ID: both criteria go by name.
    QCOMPARE(remarks(l.db(), searchResultSource(byBoth)), QStringLiteral("A F"));
}

void tst_searchquery::aNameFindsItsEntriesInAnyLetterCase_data()
{
    // Names compare without regard to letter case, umlauts included, as the uniqueness test of a new
    // name does: a deleted "girokonto" bears the name of the live "Girokonto", and its bookings ("D")
    // are found with the live one's ("L"), as those of a deleted entry of the very same name are.
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("found");
    QTest::newRow("girokonto deleted beside Girokonto") << "Haushalt" << "haushalt" << "L D";
    QTest::newRow("capitals deleted") << "Haushalt" << "HAUSHALT" << "L D";
    // SQLite's built-in NOCASE folds only the letters A to Z, so the umlaut rows would fail if the
    // query relied on it.
    QTest::newRow("umlaut in capitals deleted") << "Ärzte" << "ÄRZTE" << "L D";
    QTest::newRow("capital umlaut deleted, small one live") << "ärzte" << "Ärzte" << "L D";
    QTest::newRow("the very name deleted") << "Haushalt" << "Haushalt" << "L D";
    // Ignoring letter case must not loosen the comparison further: a longer name and one with a
    // plain A remain different names.
    QTest::newRow("another name") << "Haushalt" << "Haushalte" << "L";
    QTest::newRow("umlaut is not its base letter") << "Ärzte" << "Arzte" << "L";
}

void tst_searchquery::aNameFindsItsEntriesInAnyLetterCase()
{
    QFETCH(QString, live);
    QFETCH(QString, deleted);
    QFETCH(QString, found);
    TestLedger& l = *m_ledger;
    const int liveAccount = l.addKonto(live);
    const int liveCategory = l.addRubrik(live);
    // The second argument marks the entry as deleted from that date. Account and category get the
    // same pair of names, so one table serves both searches.
    const int deletedAccount = l.addKonto(deleted, QStringLiteral("1997-01-01"));
    const int deletedCategory = l.addRubrik(deleted, QStringLiteral("1997-01-01"));
    l.addBuchung(liveAccount, liveCategory, -100, QDate(1997, 5, 3), QStringLiteral("L"));
    l.addBuchung(deletedAccount, deletedCategory, -100, QDate(1997, 5, 4), QStringLiteral("D"));
    // Unlike the tests that fill SearchCriteria directly, this one starts from an entry, so the
    // name also passes through searchCriteria().
    SearchEntry byAccount;
    byAccount.account = live;
    SearchEntry byCategory;
    byCategory.category = live;
    QCOMPARE(remarks(l.db(), searchResultSource(searchCriteria(byAccount))), found);
    QCOMPARE(remarks(l.db(), searchResultSource(searchCriteria(byCategory))), found);
}

// Runs the tests with a QCoreApplication and no window system, so whatever they use, the grid's
// model included, must work without a GUI. The moc output is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_searchquery)
#include "tst_searchquery.moc"
