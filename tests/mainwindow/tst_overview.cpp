/*
 * Checks the overview's listings, totals and old-bookings warning against a small ledger that is
 * rebuilt before every test run. Sources built for a period, mode and name go through rows(),
 * which reads them both by grid model and by plain query, or through planOf(), which returns
 * SQLite's query plan for them. Expected values are literal rows and sums in cents, so they depend
 * on the bookings init() enters and on the order it enters them. Further tests read the plans to
 * see which index serves a query and whether it has to sort.
 */
#include "core/database.h"
#include "core/dates.h"
#include "core/formattedquerymodel.h"
#include "core/keyedquery.h"
#include "mainwindow/overview.h"
#include "mainwindow/uncheckedwarning.h"
#include "testledger.h"

#include <QSqlRecord>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// The overview's rows as "date account category amount remark": as the grid reads them, by seeking
// through the keyed result, and as its plain query gives them in one go, which must agree.
QStringList rows(Database& db, const RecordSource& source)
{
    // The reference listing: the source is turned into one statement with its bound values and
    // read from start to end. Only the first five columns are joined, so the sixth, the ID, does
    // not appear in the expected rows.
    const RecordSource plain = plainQuery(db, source);
    QSqlQuery query = db.run(plain.sql, plain.values);
    QStringList result;
    while (query.next()) {
        result << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                              QString::number(query.value(3).toLongLong()), query.value(4).toString()}
                      .join(u' ');
    }

    // The second reading goes through the model. countAll() comes before the loop because the loop
    // runs up to rowCount() and has to reach the last row of the result.
    FormattedQueryModel model(overviewColumns());
    model.run(db, source);
    model.countAll();
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Date and amount are taken with EditRole to get the raw values, such as 1997-03-01 and
        // -5000, that the plain query returns. The text columns use the default display role.
        shown << QStringList{model.index(row, 0).data(Qt::EditRole).toString(), model.index(row, 1).data().toString(),
                             model.index(row, 2).data().toString(),
                             QString::number(model.index(row, 3).data(Qt::EditRole).toLongLong()),
                             model.index(row, 4).data().toString()}
                     .join(u' ');
    }
    // When the two readings differ, both are returned with labels in place of the rows, so a test
    // that compares the whole list with its expected rows fails and has both listings at hand.
    if (shown != result)
        return {QStringLiteral("the grid shows"), shown.join(u'|'), QStringLiteral("the query gives"), result.join(u'|')};
    return result;
}

QStringList planOf(Database& db, const QString& sql, const QVariantList& values)
{
    // The prefix adds no placeholder, so the values bind to the same positions as in the real
    // statement. SQLite then describes how it would read the data instead of returning the rows.
    QSqlQuery plan = db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
    QStringList details;
    // Column 3 of the plan output is its readable detail text, for example a step beginning with
    // SEARCH or SCAN; the columns before it only number and nest the steps.
    while (plan.next())
        details << plan.value(3).toString();
    return details;
}

// The period most tests use. Both days belong to it: init() puts bookings on 1 and 31 March that
// must be listed, and on 28 February and 1 April that must not.
const QDate march1(1997, 3, 1);
const QDate march31(1997, 3, 31);

} // namespace

// Qt Test finds the tests through the private slots, so a new test runs only once it is declared
// here. A slot ending in _data supplies the rows for the slot of the same name without that
// ending, which is then called once per row.
class tst_overview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void columnsAreTheFixedHeadings();
    void allBookingsByDate();
    void allBookingsByAccountThenDate();
    void oneCategoryOrOneAccount();
    void accountsSharingANameCountTogether();
    void accountsSharingANameListByDateWithinTheName();
    void sharedNameIsReadInDateOrderWithoutSortingMany_data();
    void sharedNameIsReadInDateOrderWithoutSortingMany();
    void namesWithQuotesAndUmlauts_data();
    void namesWithQuotesAndUmlauts();
    void bookingWithoutAccountRowIsNotListed();
    void totals_data();
    void totals();
    void reversedRangeIsEmpty();
    void warningLimit_data();
    void warningLimit();
    void warningCountsOnlyOldUncheckedBookings_data();
    void warningCountsOnlyOldUncheckedBookings();
    void warningLines();
    void noFullScanOfBookings();

private:
    // Holds the ledger of the current test. It is replaced as a whole in init(), so references
    // taken from db() must not outlive the test that took them.
    std::unique_ptr<TestLedger> m_ledger;
    // IDs of the accounts and categories that init() creates. They are set anew with each ledger,
    // since they are only valid in the database that issued them.
    int m_giro = 0, m_kasse = 0, m_miete = 0, m_gehalt = 0;
};

// Qt Test calls this before every test function and again before every data row, so bookings added
// by one run are gone in the next. Changing an entry here shifts the expected rows, counts and
// sums of many tests below.
void tst_overview::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_kasse = m_ledger->addKonto(QStringLiteral("Bargeld"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
    m_gehalt = m_ledger->addRubrik(QStringLiteral("Gehalt"));
    TestLedger& l = *m_ledger;
    l.addBuchung(m_giro, m_miete, -80000, QDate(1997, 2, 28), QStringLiteral("Februar"));
    l.addBuchung(m_giro, m_gehalt, 300000, QDate(1997, 3, 15), QStringLiteral("Lohn"));
    // Garage is entered before Wohnung, both on 1 March. That order decides which comes first in
    // the listings, because bookings of the same day follow their ID.
    l.addBuchung(m_kasse, m_miete, -5000, QDate(1997, 3, 1), QStringLiteral("Garage"));
    l.addBuchung(m_giro, m_miete, -80000, QDate(1997, 3, 1), QStringLiteral("Wohnung"));
    // Category 15 is not created here, yet the listings show it as "Saldo", so the new ledger has
    // to bring that category with it.
    l.addBuchung(m_kasse, 15, 12345, march31, QStringLiteral("automatisch gebildeter Saldo"), true);
    l.addBuchung(m_giro, m_miete, -80000, QDate(1997, 4, 1), QStringLiteral("April"));
}

void tst_overview::columnsAreTheFixedHeadings()
{
    const RecordSource source = plainQuery(m_ledger->db(), overviewSource(march1, march31, OverviewMode::AllBookings));
    // The headings come from the field names of the executed statement, so this compares what the
    // SQL itself yields. The model's column list must have the same length, six with the ID.
    const QSqlRecord record = m_ledger->db().run(source.sql, source.values).record();
    QStringList headings;
    for (int i = 0; i < record.count(); ++i)
        headings << record.fieldName(i);
    QCOMPARE(headings, (QStringList{QStringLiteral("Buchungsdatum"), QStringLiteral("Konto"), QStringLiteral("Rubrik"),
                                    QStringLiteral("gebuchter Betrag"), QStringLiteral("Bemerkung"), QStringLiteral("ID")}));
    QCOMPARE(overviewColumns().size(), headings.size());
}

void tst_overview::allBookingsByDate()
{
    QCOMPARE(rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::AllBookings)),
             (QStringList{QStringLiteral("1997-03-01 Bargeld Miete -5000 Garage"),
                          QStringLiteral("1997-03-01 Girokonto Miete -80000 Wohnung"),
                          QStringLiteral("1997-03-15 Girokonto Gehalt 300000 Lohn"),
                          QStringLiteral("1997-03-31 Bargeld Saldo 12345 automatisch gebildeter Saldo")}));
}

void tst_overview::allBookingsByAccountThenDate()
{
    // These names tell the sort order apart from a comparison by character code, which would give
    // Bargeld, Girokonto, bank, Ärztekasse. Here Ä sorts with A, and letter case is ignored, so
    // bank stands before Bargeld because n comes before r.
    const int aerzte = m_ledger->addKonto(QStringLiteral("Ärztekasse"));
    const int bank = m_ledger->addKonto(QStringLiteral("bank"));
    m_ledger->addBuchung(bank, m_miete, -1, QDate(1997, 3, 2));
    m_ledger->addBuchung(aerzte, m_miete, -2, QDate(1997, 3, 20));
    QCOMPARE(rows(m_ledger->db(),
                  overviewSource(march1, march31, OverviewMode::AllBookings, {}, OverviewOrder::ByAccountThenDate)),
             (QStringList{QStringLiteral("1997-03-20 Ärztekasse Miete -2 -"),
                          QStringLiteral("1997-03-02 bank Miete -1 -"),
                          QStringLiteral("1997-03-01 Bargeld Miete -5000 Garage"),
                          QStringLiteral("1997-03-31 Bargeld Saldo 12345 automatisch gebildeter Saldo"),
                          QStringLiteral("1997-03-01 Girokonto Miete -80000 Wohnung"),
                          QStringLiteral("1997-03-15 Girokonto Gehalt 300000 Lohn")}));
}

void tst_overview::oneCategoryOrOneAccount()
{
    // The account order does not matter in these views: by date only.
    QCOMPARE(rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::Category, QStringLiteral("Miete"),
                                                 OverviewOrder::ByAccountThenDate)),
             (QStringList{QStringLiteral("1997-03-01 Bargeld Miete -5000 Garage"),
                          QStringLiteral("1997-03-01 Girokonto Miete -80000 Wohnung")}));
    QCOMPARE(rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::Account, QStringLiteral("Bargeld"))),
             (QStringList{QStringLiteral("1997-03-01 Bargeld Miete -5000 Garage"),
                          QStringLiteral("1997-03-31 Bargeld Saldo 12345 automatisch gebildeter Saldo")}));
    // No category of this name exists in the ledger. An unknown name must give an empty listing,
    // not an error or all bookings.
    QCOMPARE(rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::Category, QStringLiteral("Urlaub"))),
             QStringList());
}

void tst_overview::accountsSharingANameCountTogether()
{
    // The second account has the same name but its own ID and a deletion date in January. Its
    // March booking still counts: with Wohnung and Lohn that makes 3 rows, and 300000 - 80000 +
    // 1000 = 221000 cents.
    const int old = m_ledger->addKonto(QStringLiteral("Girokonto"), QStringLiteral("1997-01-31"));
    m_ledger->addBuchung(old, m_gehalt, 1000, QDate(1997, 3, 10), QStringLiteral("alt"));
    QCOMPARE(rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::Account, QStringLiteral("Girokonto"))).size(), 3);
    QCOMPARE(accountTotal(m_ledger->db(), march1, march31, QStringLiteral("Girokonto")), Cents(300000 - 80000 + 1000));
}

void tst_overview::accountsSharingANameListByDateWithinTheName()
{
    // A live and a deleted "Girokonto": sorted by account name, the bookings of both stand together
    // by date, as a bookkeeper reads one name's month, not the one account's and then the other's.
    const int old = m_ledger->addKonto(QStringLiteral("Girokonto"), QStringLiteral("1997-01-31"));
    // The later date is entered first, so a listing by ID alone would put 10 March before 1 March.
    // On 1 March itself Wohnung precedes "alt früh", since it has the lower ID.
    m_ledger->addBuchung(old, m_gehalt, 1000, QDate(1997, 3, 10), QStringLiteral("alt"));
    m_ledger->addBuchung(old, m_miete, -2000, QDate(1997, 3, 1), QStringLiteral("alt früh"));
    const QStringList listed = rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::AllBookings, {},
                                                                   OverviewOrder::ByAccountThenDate));
    QCOMPARE(listed, (QStringList{QStringLiteral("1997-03-01 Bargeld Miete -5000 Garage"),
                                  QStringLiteral("1997-03-31 Bargeld Saldo 12345 automatisch gebildeter Saldo"),
                                  QStringLiteral("1997-03-01 Girokonto Miete -80000 Wohnung"),
                                  QStringLiteral("1997-03-01 Girokonto Miete -2000 alt früh"),
                                  QStringLiteral("1997-03-10 Girokonto Gehalt 1000 alt"),
                                  QStringLiteral("1997-03-15 Girokonto Gehalt 300000 Lohn")}));
}

void tst_overview::sharedNameIsReadInDateOrderWithoutSortingMany_data()
{
    // The two sizes lie on either side of the point where the way of reading changes. With few
    // bookings, fetching them by account and sorting them is acceptable; with many, walking the
    // date index yields them already in order.
    QTest::addColumn<int>("bookings"); // of the deleted "Girokonto" in March
    QTest::addColumn<QString>("read");  // how a screenful of the shared name is read
    QTest::newRow("few: the accounts' index, sorted") << 10 << "USING INDEX BuchungKontoDatum";
    QTest::newRow("many: the date index, not sorted") << 20000 << "USING INDEX BuchungDatum";
}

void tst_overview::sharedNameIsReadInDateOrderWithoutSortingMany()
{
    QFETCH(int, bookings);
    QFETCH(QString, read);
    Database& db = m_ledger->db();
    const int old = m_ledger->addKonto(QStringLiteral("Girokonto"), QStringLiteral("1997-01-31"));
    // One statement generates the bookings, numbered i from 1 to the wanted count. The amount is i
    // cents and the day is 1 March plus i modulo 31, so all dates stay in March: i = 30 falls on
    // the 31st, i = 31 on the 1st again. The bound values follow the placeholders: count, account,
    // category.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung) "
                          "SELECT ?, ?, i, date('1997-03-01', '+' || (i % 31) || ' days'), 'alt' FROM n"),
           {bookings, old, m_gehalt});
    // Repeats by hand the read of one screenful, so that its plan can be examined. The source must
    // have a keyed form, because that is dereferenced without a check.
    const auto shown = [&](const RecordSource& source) {
        // A screenful of the shared name as the grid reads it, and the plan of that read.
        const QList<ResultPart> parts = partsOf(db, *source.keyed);
        for (const ResultPart& part : parts) {
            // A part covering several accounts is recognised by the IN list in its condition. The
            // first such part is the shared name, as no other name here belongs to two accounts.
            if (!part.condition.contains(QStringLiteral(" IN (")))
                continue; // the part of one account
            // Inside this loop "rows" is the finished condition with its values and hides the
            // function of that name.
            const ResultPart rows = keyedCondition(*source.keyed, part, {isoDate(march1), isoDate(march31)});
            // The ORDER BY and the LIMIT have to be in the examined statement, since they
            // influence which index SQLite picks and whether it adds a sorting step.
            const QString sql = source.keyed->select + QStringLiteral(" WHERE ") + rows.condition
                                + QStringLiteral(" ORDER BY Buchung.Datum, Buchung.ID LIMIT 64");
            return planOf(db, sql, rows.values).join(u'\n');
        }
        // This text contains no index name, so the checks below fail and print it if the name was
        // not gathered into one part.
        return QStringLiteral("no part of the shared name");
    };
    const QString byAccount = shown(overviewSource(march1, march31, OverviewMode::AllBookings, {}, OverviewOrder::ByAccountThenDate));
    QVERIFY2(byAccount.contains(read), qPrintable(byAccount));
    // SQLite reports a separate sort as a TEMP B-TREE step. It is ruled out only for the large
    // row; the small row is expected to sort.
    if (bookings >= 20000)
        QVERIFY2(!byAccount.contains(QStringLiteral("TEMP B-TREE")), qPrintable(byAccount));
    const QString account = shown(overviewSource(march1, march31, OverviewMode::Account, QStringLiteral("Girokonto")));
    QVERIFY2(account.contains(read), qPrintable(account));

    // Either way the rows stand by date, and the total sums both accounts.
    const QStringList listed = rows(db, overviewSource(march1, march31, OverviewMode::Account, QStringLiteral("Girokonto")));
    // The two extra rows are Wohnung and Lohn, the March bookings of the live account.
    QCOMPARE(listed.size(), bookings + 2);
    QStringList dates;
    // The first word of each row is its ISO date, and such dates sort as text in calendar order,
    // so comparing with a sorted copy proves the order.
    for (const QString& row : listed)
        dates << row.section(u' ', 0, 0);
    QStringList sorted = dates;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(dates, sorted);
    // Sum of the amounts 1 to n. For 10 bookings that is 55 cents, so the total expected below is
    // 220055.
    const Cents alt = Cents(bookings) * (bookings + 1) / 2;
    QCOMPARE(accountTotal(db, march1, march31, QStringLiteral("Girokonto")), Cents(300000 - 80000) + alt);
}

void tst_overview::namesWithQuotesAndUmlauts_data()
{
    QTest::addColumn<QString>("name");
    // Names holding characters that have a meaning in SQL: an apostrophe ends a string, double
    // quotes enclose an identifier, and percent and underscore are wildcards in LIKE.
    QTest::newRow("apostrophe") << QStringLiteral("Omas Sparbuch 'alt'");
    QTest::newRow("double quotes") << QStringLiteral("\"Tagesgeld\"");
    QTest::newRow("percent and underscore") << QStringLiteral("100% _Zins_");
    QTest::newRow("umlauts") << QStringLiteral("Größere Ausgaben");
}

void tst_overview::namesWithQuotesAndUmlauts()
{
    QFETCH(QString, name);
    // The same name serves as account and as category, so both lookups are tried on the same two
    // bookings. Their sum is 4200 - 200 = 4000 cents either way.
    const int konto = m_ledger->addKonto(name);
    const int rubrik = m_ledger->addRubrik(name);
    m_ledger->addBuchung(konto, rubrik, 4200, QDate(1997, 3, 3));
    m_ledger->addBuchung(konto, rubrik, -200, QDate(1997, 3, 4));
    QCOMPARE(rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::Account, name)).size(), 2);
    QCOMPARE(rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::Category, name)).size(), 2);
    QCOMPARE(accountTotal(m_ledger->db(), march1, march31, name), Cents(4000));
    QCOMPARE(categoryTotal(m_ledger->db(), march1, march31, name), Cents(4000));
}

void tst_overview::bookingWithoutAccountRowIsNotListed()
{
    // No account has the ID 999, so the booking has no name to show. The count stays at the four
    // March bookings from init().
    m_ledger->addBuchung(999, m_miete, -100, QDate(1997, 3, 5));
    QCOMPARE(rows(m_ledger->db(), overviewSource(march1, march31, OverviewMode::AllBookings)).size(), 4);
}

void tst_overview::totals_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("account");
    QTest::addColumn<Cents>("balance");
    // The balances follow from the two bookings made in totals(): -3050 on 10 March and 10000 on
    // 20 March, together 6950. The third row starts and ends exactly on those days, so leaving out
    // either end would change its result.
    QTest::newRow("income and expense") << march1 << march31 << "Konto A" << Cents(6950);
    QTest::newRow("expenses only") << march1 << QDate(1997, 3, 10) << "Konto A" << Cents(-3050);
    QTest::newRow("both ends included") << QDate(1997, 3, 10) << QDate(1997, 3, 20) << "Konto A" << Cents(6950);
    QTest::newRow("range without bookings") << QDate(1997, 4, 1) << QDate(1997, 4, 30) << "Konto A" << Cents(0);
    QTest::newRow("unknown account") << march1 << march31 << "Konto Z" << Cents(0);
}

void tst_overview::totals()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, account);
    QFETCH(Cents, balance);
    const int a = m_ledger->addKonto(QStringLiteral("Konto A"));
    const int spiel = m_ledger->addRubrik(QStringLiteral("Spiel"));
    m_ledger->addBuchung(a, spiel, -3050, QDate(1997, 3, 10));
    m_ledger->addBuchung(a, spiel, 10000, QDate(1997, 3, 20));
    QCOMPARE(accountTotal(m_ledger->db(), from, to, account), balance);
    // The category total does not depend on the account asked for. In the row with the unknown
    // account it therefore still finds both bookings, 6950, while the account total is 0.
    QCOMPARE(categoryTotal(m_ledger->db(), from, to, QStringLiteral("Spiel")),
             account == QLatin1String("Konto Z") ? Cents(6950) : balance);
}

void tst_overview::reversedRangeIsEmpty()
{
    // Girokonto and Miete both have bookings in March, so the empty list and the zeros come from
    // the reversed dates alone.
    QCOMPARE(rows(m_ledger->db(), overviewSource(march31, march1, OverviewMode::AllBookings)), QStringList());
    QCOMPARE(accountTotal(m_ledger->db(), march31, march1, QStringLiteral("Girokonto")), Cents(0));
    QCOMPARE(categoryTotal(m_ledger->db(), march31, march1, QStringLiteral("Miete")), Cents(0));
}

void tst_overview::warningLimit_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("limit");
    // The limit lies three calendar months back, and a day the target month lacks becomes its last
    // day: 31 May would be 31 February, hence the 28th, or the 29th in a leap year.
    QTest::newRow("31 May to end of February") << QDate(1997, 5, 31) << QDate(1997, 2, 28);
    QTest::newRow("leap year") << QDate(1996, 5, 31) << QDate(1996, 2, 29);
    QTest::newRow("same day") << QDate(1997, 5, 15) << QDate(1997, 2, 15);
    QTest::newRow("across the year") << QDate(1997, 1, 31) << QDate(1996, 10, 31);
    QTest::newRow("31 December") << QDate(1997, 12, 31) << QDate(1997, 9, 30);
}

void tst_overview::warningLimit()
{
    QFETCH(QDate, today);
    QFETCH(QDate, limit);
    QCOMPARE(oldBookingsLimit(today), limit);
}

void tst_overview::warningCountsOnlyOldUncheckedBookings_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QVariant>("mark");
    QTest::addColumn<bool>("old");
    // An invalid QVariant is bound as NULL, which stands for a booking that was never marked.
    const QVariant empty;
    const QDate longAgo(1996, 1, 1);
    // The comparison is strict: with the limit 28 February, a booking of that day does not count,
    // one of the 27th does.
    QTest::newRow("on the limit is not old") << QDate(1997, 2, 28) << empty << false;
    QTest::newRow("a day before is old") << QDate(1997, 2, 27) << empty << true;
    QTest::newRow("old but ticked off") << longAgo << QVariant(QStringLiteral("ja")) << false;
    QTest::newRow("recent") << QDate(1997, 5, 31) << empty << false;
    // Marks written by another program: only "ja", in any letter case, is ticked off.
    QTest::newRow("old, ticked off as Ja") << longAgo << QVariant(QStringLiteral("Ja")) << false;
    QTest::newRow("old, ticked off as JA") << longAgo << QVariant(QStringLiteral("JA")) << false;
    QTest::newRow("old, empty text") << longAgo << QVariant(QStringLiteral("")) << true;
    QTest::newRow("old, nein") << longAgo << QVariant(QStringLiteral("nein")) << true;
}

void tst_overview::warningCountsOnlyOldUncheckedBookings()
{
    QFETCH(QDate, date);
    QFETCH(QVariant, mark);
    QFETCH(bool, old);
    // A separate ledger with a single booking, so that the answer depends on this date and mark
    // and not on the bookings from init().
    TestLedger ledger;
    const int booking = ledger.addBuchung(ledger.addKonto(QStringLiteral("K")), 15, 100, date);
    // The mark is written directly to the column so that any value can be tried, including NULL
    // and spellings other than "ja".
    ledger.db().run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID = ?"), {mark, booking});
    QCOMPARE(hasUncheckedBookingsBefore(ledger.db(), QDate(1997, 2, 28)), old);
}

void tst_overview::warningLines()
{
    // The limit passed in appears inside the third line as day.month.year. The line breaks are
    // part of the expected result, one list entry per line.
    QCOMPARE(uncheckedWarningLines(QDate(1997, 2, 28)),
             (QStringList{QStringLiteral("Es existieren noch ungecheckte Posten, die älter als 3 Monate sind."),
                          QStringLiteral("Klicken Sie auf den Button 'Buchung bearbeiten'. Löschen Sie das"),
                          QStringLiteral("'Von-Datum' und wählen Sie als 'Bis-Datum' den 28.02.1997 aus."),
                          QStringLiteral("Kreuzen Sie außerdem 'Alle Buchungen, die noch nicht gecheckt sind'"),
                          QStringLiteral("an. Im dann folgenden Dialog können Sie die Buchungen mit Ihren"),
                          QStringLiteral("Kontoauszügen abgleichen und jeden Posten als 'gecheckt' markieren.")}));
}

void tst_overview::noFullScanOfBookings()
{
    Database& db = m_ledger->db();
    // Collects the listings in each order and mode, the totals by name and the start-up warning,
    // so that one loop can check all their plans.
    QList<RecordSource> queries;
    for (OverviewOrder order : {OverviewOrder::ByDate, OverviewOrder::ByAccountThenDate})
        queries << overviewSource(march1, march31, OverviewMode::AllBookings, {}, order);
    queries << overviewSource(march1, march31, OverviewMode::Category, QStringLiteral("Miete"));
    queries << overviewSource(march1, march31, OverviewMode::Account, QStringLiteral("Girokonto"));
    // Builds the sum from the same keyed source as the listing, so both select their bookings by
    // the same period and name.
    const auto totalOf = [&](OverviewMode mode, const QString& name) {
        return aggregateQuery(db, *overviewSource(march1, march31, mode, name).keyed, QStringLiteral("sum(Buchung.Betrag)"));
    };
    queries << totalOf(OverviewMode::Account, QStringLiteral("Girokonto"));
    queries << totalOf(OverviewMode::Category, QStringLiteral("Miete"));
    queries << uncheckedBookingsSource(QDate(1997, 2, 28));
    for (const RecordSource& source : queries) {
        const RecordSource query = plainQuery(db, source);
        const QStringList plan = planOf(db, query.sql, query.values);
        // The test is on the start of the step, so it also rejects a walk through a whole index,
        // which SQLite reports as SCAN with an index name. Reading a limited stretch appears as
        // SEARCH and passes.
        for (const QString& step : plan)
            QVERIFY2(!step.startsWith(QStringLiteral("SCAN Buchung")), qPrintable(query.sql + u'\n' + plan.join(u'\n')));
    }
    // A sum by name reads only that entry's bookings of the period, through its own index: the sum
    // of the whole period as one query has the plan of each stretch it is added up from.
    const RecordSource account = totalOf(OverviewMode::Account, QStringLiteral("girokonto"));
    const QString accountPlan = planOf(db, account.sql, account.values).join(u'\n');
    QVERIFY2(accountPlan.contains(QStringLiteral("INDEX BuchungKontoDatum (KontoID=? AND Datum>? AND Datum<?)")), qPrintable(accountPlan));
    const RecordSource category = totalOf(OverviewMode::Category, QStringLiteral("MIETE"));
    const QString categoryPlan = planOf(db, category.sql, category.values).join(u'\n');
    QVERIFY2(categoryPlan.contains(QStringLiteral("INDEX BuchungRubrikDatum (RubrikID=? AND Datum>? AND Datum<?)")), qPrintable(categoryPlan));
    // The start-up warning reads only the bookings not ticked off, through their partial index.
    const RecordSource warning = uncheckedBookingsSource(QDate(1997, 2, 28));
    const QStringList plan = planOf(db, warning.sql, warning.values);
    // SQLite can use a partial index only if the query's condition implies the condition of the
    // index. Changing one without the other would make this check fail.
    QVERIFY2(plan.join(u'\n').contains(QStringLiteral("SEARCH Buchung USING INDEX BuchungOffen")), qPrintable(plan.join(u'\n')));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a .cpp file, not in a header.
QTEST_GUILESS_MAIN(tst_overview)
#include "tst_overview.moc"
