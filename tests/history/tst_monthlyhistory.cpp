#include "history/historytable.h"
#include "history/monthlyhistory.h"
#include "bookings/balancebooking.h"
#include "bookings/frozenperiod.h"
#include "bookings/posting.h"
#include "closing/freezing.h"
#include "standingorders/standingorder.h"
#include "testledger.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// A month as "income expenses balance": "F" before a frozen month, "-" for a balance not known.
QString describe(const MonthFigures& m)
{
    return QStringLiteral("%1%2 %3 %4")
        .arg(m.frozen ? QStringLiteral("F ") : QString())
        .arg(m.income)
        .arg(m.expenses)
        .arg(m.balance ? QString::number(*m.balance) : QStringLiteral("-"));
}

} // namespace

class tst_monthlyhistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void figuresOfTheMonths_data();
    void figuresOfTheMonths();
    void everyMonthOnceAlsoWithoutBookings();
    void accountDeletedBetweenTwoFreezings();
    void deletedEntriesAreOfferedAfterTheLiveOnes();
    void statementsUseTheIndexes_data();
    void statementsUseTheIndexes();
    void periods_data();
    void periods();
    void tableRows();
    void plannedAgainstActualAcrossAYearBoundary();

private:
    std::unique_ptr<TestLedger> m_ledger;
    QMap<QString, HistoryChoice> m_choices;
};

// The ledger of a household, by hand: frozen up to 31.01.1997, then February to April 1997.
void tst_monthlyhistory::initTestCase()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const Database& db = l.db();
    const int giro = l.addKonto(QStringLiteral("Girokonto"));
    const int bargeld = l.addKonto(QStringLiteral("Bargeld"));
    const int alt = l.addKonto(QStringLiteral("Altes Sparbuch"), QStringLiteral("1997-02-15")); // deleted
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    const int essen = l.addRubrik(QStringLiteral("Lebensmittel"));
    const int umbuchung = l.addRubrik(QStringLiteral("Umbuchung"));
    using Kind = HistoryChoice::Kind;
    m_choices = {{QStringLiteral("Alle"), {}},
                 {QStringLiteral("Gehalt"), {Kind::Category, gehalt}},
                 {QStringLiteral("Girokonto"), {Kind::Account, giro}},
                 {QStringLiteral("Bargeld"), {Kind::Account, bargeld}},
                 {QStringLiteral("Altes Sparbuch"), {Kind::Account, alt}},
                 {QStringLiteral("Lebensmittel"), {Kind::Category, essen}},
                 {QStringLiteral("Umbuchung"), {Kind::Category, umbuchung}},
                 {QStringLiteral("Saldo"), {Kind::Category, balanceCategoryId}}};

    // Up to the freeze date, all ticked off.
    l.addBuchung(giro, gehalt, 300000, QDate(1996, 12, 5), QStringLiteral("-"), true);
    l.addBuchung(giro, miete, -120000, QDate(1996, 12, 20), QStringLiteral("-"), true);
    l.addBuchung(giro, essen, -20000, QDate(1997, 1, 31), QStringLiteral("-"), true);
    l.addBuchung(alt, gehalt, 5000, QDate(1997, 1, 10), QStringLiteral("-"), true);
    // Girokonto's three bookings become one balance booking of 1.600,00 on 31.01.1997; the deleted
    // account keeps its booking.
    const FreezeOutcome freezing = freezeBalances(db, QDate(1997, 1, 31), l.clock().now());
    QVERIFY(!freezing.refusal);
    QCOMPARE(freezing.result.accounts, 1);

    // February: salary, rent, a transfer of 300,00 to Bargeld, food from Bargeld and from the old account.
    l.addBuchung(giro, gehalt, 285055, QDate(1997, 2, 1));
    l.addBuchung(giro, miete, -120000, QDate(1997, 2, 3));
    Posting transfer;
    transfer.amount = -30000;
    transfer.account = giro;
    transfer.counterAccount = bargeld;
    transfer.withCounterBooking = true;
    transfer.category = umbuchung;
    transfer.date = QDate(1997, 2, 10);
    transfer.remark = QStringLiteral("-");
    postBooking(db, transfer);
    l.addBuchung(bargeld, essen, -18946, QDate(1997, 2, 14));
    l.addBuchung(alt, essen, -2000, QDate(1997, 2, 12));
    // March and April: salary, rent, a standing order of 100,00 from Girokonto to Bargeld on the 15th,
    // an expense booked by hand under "Saldo" (an ordinary booking), food.
    l.addBuchung(giro, gehalt, 285055, QDate(1997, 3, 1));
    l.addBuchung(giro, miete, -189546, QDate(1997, 3, 31));
    NewStandingOrder order;
    order.amount = -10000;
    order.account = giro;
    order.counterAccount = bargeld;
    order.withCounterAccount = true;
    order.category = umbuchung;
    order.first = QDate(1997, 3, 15);
    order.last = QDate(1997, 4, 15);
    order.zahlweise = QStringLiteral("m");
    order.remark = QStringLiteral("Taschengeld");
    setUpStandingOrder(db, order);
    l.addBuchung(bargeld, balanceCategoryId, -500, QDate(1997, 3, 20));
    l.addBuchung(giro, gehalt, 285055, QDate(1997, 4, 1));
    l.addBuchung(bargeld, essen, -10000, QDate(1997, 4, 30));
    // After the period.
    l.addBuchung(giro, gehalt, 99999, QDate(1997, 5, 1));
}

void tst_monthlyhistory::cleanupTestCase()
{
    m_ledger.reset();
}

void tst_monthlyhistory::figuresOfTheMonths_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<QDate>("frozenUntil"); // none: an invalid date
    const QDate jan(1997, 1, 1), mar(1997, 3, 1), apr(1997, 4, 1);
    const QDate frozen(1997, 1, 31);
    // Transfers cancel out in the household; the deleted account's bookings count. January is frozen
    // (Girokonto's bookings were replaced), and the deleted account's 50,00 of January, which the
    // freezing kept, is still there.
    QTest::newRow("all accounts") << "Alle" << jan << apr
                                  << QStringList{"F 5000 0 -", "285055 -140946 -", "285055 -190046 -", "285055 -10000 -"}
                                  << frozen;
    // For one account a transfer is money out; the balance is known from the freeze date on.
    QTest::newRow("Girokonto") << "Girokonto" << jan << apr
                               << QStringList{"F 0 0 160000", "285055 -150000 295055", "285055 -199546 380564",
                                              "285055 -10000 655619"}
                               << frozen;
    QTest::newRow("Girokonto after the frozen period") << "Girokonto" << mar << apr
                                                       << QStringList{"285055 -199546 380564", "285055 -10000 655619"}
                                                       << QDate();
    // Money in from a transfer and from the standing order's partner is income of that account. It had
    // no booking up to the freeze date, so none was replaced: its January is no frozen month.
    QTest::newRow("Bargeld") << "Bargeld" << jan << apr
                             << QStringList{"0 0 0", "30000 -18946 11054", "10000 -500 20554", "10000 -10000 20554"}
                             << QDate();
    // Deleted before the freezing, which kept its bookings: nothing of it is frozen.
    QTest::newRow("a deleted account") << "Altes Sparbuch" << jan << apr
                                       << QStringList{"5000 0 5000", "0 -2000 3000", "0 0 3000", "0 0 3000"} << QDate();
    QTest::newRow("a period wholly frozen, balance not known")
        << "Girokonto" << QDate(1996, 11, 1) << QDate(1996, 12, 1) << QStringList{"F 0 0 -", "F 0 0 -"} << frozen;
    QTest::newRow("category of both accounts, the deleted one too")
        << "Lebensmittel" << jan << apr << QStringList{"F 0 0 -", "0 -20946 -", "0 0 -", "0 -10000 -"} << frozen;
    QTest::newRow("category with a frozen month that kept a deleted account's booking")
        << "Gehalt" << jan << apr << QStringList{"F 5000 0 -", "285055 0 -", "285055 0 -", "285055 0 -"} << frozen;
    QTest::newRow("category of transfers: neither income nor expense")
        << "Umbuchung" << jan << apr << QStringList{"F 0 0 -", "0 0 -", "0 0 -", "0 0 -"} << frozen;
    QTest::newRow("Saldo by hand is an expense") << "Saldo" << jan << apr
                                                 << QStringList{"F 0 0 -", "0 0 -", "0 -500 -", "0 0 -"} << frozen;
    QTest::newRow("any day of the months counts") << "Girokonto" << QDate(1997, 3, 31) << QDate(1997, 4, 1)
                                                  << QStringList{"285055 -199546 380564", "285055 -10000 655619"}
                                                  << QDate();
}

void tst_monthlyhistory::figuresOfTheMonths()
{
    QFETCH(QString, chosen);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, months);
    QFETCH(QDate, frozenUntil);
    const MonthlyHistory history = monthlyHistory(m_ledger->db(), m_choices.value(chosen), from, to);
    QStringList seen;
    for (const MonthFigures& m : history.months)
        seen << describe(m);
    QCOMPARE(seen, months);
    QCOMPARE(history.months.first().month, QDate(from.year(), from.month(), 1));
    QCOMPARE(history.frozenUntil, frozenUntil.isValid() ? std::optional<QDate>(frozenUntil) : std::nullopt);
}

void tst_monthlyhistory::everyMonthOnceAlsoWithoutBookings()
{
    // Fifty years, 600 months, from January 1950: months without bookings are there with 0.
    const MonthlyHistory history =
        monthlyHistory(m_ledger->db(), m_choices.value(QStringLiteral("Girokonto")), QDate(1950, 1, 1), QDate(1999, 12, 1));
    QCOMPARE(history.months.size(), 600);
    QCOMPARE(history.months[0].month, QDate(1950, 1, 1));
    QCOMPARE(history.months[599].month, QDate(1999, 12, 1));
    QCOMPARE(history.months[565].month, QDate(1997, 2, 1));
    QCOMPARE(history.months[565].income, 285055);
    QCOMPARE(history.months[566].expenses, -199546);
    // From May 1997 on nothing more is booked: the balance stays.
    QCOMPARE(history.months[568].balance, std::optional<Cents>(655619 + 99999));
    QCOMPARE(history.months[599].balance, std::optional<Cents>(655619 + 99999));
    QCOMPARE(history.totalIncome(), 3 * 285055 + 99999); // the salary of December went into the balance
}

// Each freezing replaces the bookings of the accounts live at that moment. An account deleted between
// two freezings is frozen up to the first one only: its later bookings are still in the file and shown,
// in its own chart as whole months, in that of all accounts as what a frozen month still holds.
void tst_monthlyhistory::accountDeletedBetweenTwoFreezings()
{
    TestLedger l;
    const Database& db = l.db();
    const int giro = l.addKonto(QStringLiteral("Girokonto"));
    const int spar = l.addKonto(QStringLiteral("Sparbuch"), QStringLiteral("1997-02-15"));
    const int rubrik = l.addRubrik(QStringLiteral("Allerlei"));
    l.addBuchung(giro, rubrik, 100000, QDate(1997, 1, 10), QStringLiteral("-"), true);
    l.addBuchung(spar, rubrik, 20000, QDate(1997, 1, 12), QStringLiteral("-"), true);
    l.addBuchung(spar, rubrik, -5000, QDate(1997, 2, 10), QStringLiteral("-"), true);
    l.addBuchung(giro, rubrik, -30000, QDate(1997, 2, 20), QStringLiteral("-"), true);
    // January frozen on 1 February, when the Sparbuch was still live; February on 1 March, when it was not.
    QCOMPARE(freezeBalances(db, QDate(1997, 1, 31), QDateTime(QDate(1997, 2, 1), QTime(9, 0))).result.accounts, 2);
    QCOMPARE(freezeBalances(db, QDate(1997, 2, 28), QDateTime(QDate(1997, 3, 1), QTime(9, 0))).result.accounts, 1);
    QCOMPARE(accountFreezeDate(db, spar), std::optional<QDate>(QDate(1997, 1, 31)));
    QCOMPARE(accountFreezeDate(db, giro), std::optional<QDate>(QDate(1997, 2, 28)));

    const auto months = [&](const HistoryChoice& choice) {
        const MonthlyHistory history = monthlyHistory(db, choice, QDate(1997, 1, 1), QDate(1997, 3, 1));
        QStringList seen;
        for (const MonthFigures& m : history.months)
            seen << describe(m);
        return std::pair{seen, history};
    };
    using Kind = HistoryChoice::Kind;
    const auto [sparMonths, sparHistory] = months({Kind::Account, spar});
    QCOMPARE(sparMonths, (QStringList{"F 0 0 20000", "0 -5000 15000", "0 0 15000"}));
    QCOMPARE(sparHistory.frozenUntil, std::optional<QDate>(QDate(1997, 1, 31)));
    QCOMPARE(sparHistory.totalExpenses(), -5000);
    const auto [giroMonths, giroHistory] = months({Kind::Account, giro});
    QCOMPARE(giroMonths, (QStringList{"F 0 0 -", "F 0 0 70000", "0 0 70000"}));
    QCOMPARE(giroHistory.frozenUntil, std::optional<QDate>(QDate(1997, 2, 28)));
    const auto [allMonths, all] = months({});
    QCOMPARE(allMonths, (QStringList{"F 0 0 -", "F 0 -5000 -", "0 0 -"}));
    QCOMPARE(all.frozenUntil, std::optional<QDate>(QDate(1997, 2, 28)));

    // The table: what February still holds, marked frozen, apart from the sum; the note says why.
    const QList<QStringList> rows = historyRows(all);
    QCOMPARE(rows[0], (QStringList{"Januar 1997", "festgeschrieben", "", ""}));
    QCOMPARE(rows[1], (QStringList{"Februar 1997", "0,00", "-50,00", "festgeschrieben"}));
    QCOMPARE(rows[3], (QStringList{"Summe", "0,00", "0,00", "0,00"}));
    const QList<QList<HistoryCell>> cells = historyCells(all);
    QCOMPARE(cellTone(cells[1][2]), CellTone::Frozen); // a frozen month's expense is grey, not red
    QCOMPARE(cells[1][2].cents, -5000);
    QCOMPARE(frozenNote(all),
             QStringLiteral("Festgeschrieben bis 28.02.1997: Die Buchungen bis zu diesem Tag sind durch einen Saldo je "
                            "Konto ersetzt. Für diese Monate (schraffiert) zeigt die Grafik nur noch die Buchungen von "
                            "Konten, die beim Festschreiben schon gelöscht waren; sie zählen nicht zur Summe."));
    QCOMPARE(frozenNote(giroHistory),
             QStringLiteral("Festgeschrieben bis 28.02.1997: Die Buchungen bis zu diesem Tag sind durch einen Saldo je "
                            "Konto ersetzt. Für diese Monate (schraffiert) gibt es keine Einnahmen und Ausgaben mehr."));

    // An account's freeze date is found over the few balance bookings, not over all its bookings.
    const RecordSource freeze = accountFreezeDateSource(giro);
    QSqlQuery plan = db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + freeze.sql, freeze.values);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    QVERIFY2(steps.join(u'\n').contains(QStringLiteral("USING INDEX BuchungRubrikDatum")), qPrintable(steps.join(u'\n')));
}

void tst_monthlyhistory::deletedEntriesAreOfferedAfterTheLiveOnes()
{
    const QList<HistoryEntry> accounts = historyEntries(m_ledger->db(), MasterTable::Konto, m_ledger->clock().now());
    QStringList shown;
    for (const HistoryEntry& entry : accounts)
        shown << entry.shown;
    QCOMPARE(shown, (QStringList{"Bargeld", "Girokonto", "Altes Sparbuch (gelöscht)"}));
    QCOMPARE(accounts.last().id, m_choices.value(QStringLiteral("Altes Sparbuch")).id);
    QVERIFY(!accounts.last().live);
    QVERIFY(accounts.first().live);
}

void tst_monthlyhistory::statementsUseTheIndexes_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("index");
    QTest::newRow("all accounts") << "Alle" << "BuchungDatum";
    QTest::newRow("account") << "Girokonto" << "BuchungKontoDatum";
    QTest::newRow("category") << "Lebensmittel" << "BuchungRubrikDatum";
}

void tst_monthlyhistory::statementsUseTheIndexes()
{
    QFETCH(QString, chosen);
    QFETCH(QString, index);
    const QList<RecordSource> statements =
        historyStatements(m_choices.value(chosen), QDate(1957, 1, 1), QDate(2006, 12, 1));
    QCOMPARE(statements.size(), chosen == QLatin1String("Girokonto") ? 2 : 1);
    for (const RecordSource& statement : statements) {
        QSqlQuery plan = m_ledger->db().run(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        const QString text = steps.join(u'\n');
        QVERIFY2(text.contains(QStringLiteral("SEARCH Buchung USING ")) && text.contains(index),
                 qPrintable(statement.sql + u'\n' + text));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("SCAN Buchung\\b"))), qPrintable(statement.sql + u'\n' + text));
    }
}

void tst_monthlyhistory::periods_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("refusal"); // the first line; empty: taken
    QTest::newRow("one month") << "03.1997" << "3.1997" << "";
    QTest::newRow("two-digit year") << "1.97" << "12.97" << "";
    QTest::newRow("600 months") << "01.1950" << "12.1999" << "";
    QTest::newRow("601 months") << "01.1950" << "01.2000" << "Der Zeitraum umfasst 601 Monate; die Grafik zeigt höchstens 600 Monate (50 Jahre).";
    QTest::newRow("40 years") << "01.1987" << "12.2026" << "";
    QTest::newRow("ends before it begins") << "04.1997" << "03.1997" << "Der Monat unter „Bis“ liegt vor dem Monat unter „Von“.";
}

void tst_monthlyhistory::periods()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, refusal);
    const auto first = parseMonth(from);
    const auto last = parseMonth(to);
    QVERIFY(first && last);
    const auto refused = refuseHistoryPeriod(*first, *last);
    QCOMPARE(refused ? refused->first() : QString(), refusal);
}

void tst_monthlyhistory::tableRows()
{
    // Months typed as the fields take them, and what is no month.
    QCOMPARE(parseMonth(u"03.1997"), std::optional<QDate>(QDate(1997, 3, 1)));
    QCOMPARE(parseMonth(u"3.29"), std::optional<QDate>(QDate(2029, 3, 1)));
    for (const char* bad : {"", "13.1997", "03.", "1997", "15.03.1997", ".03.1997", "03.1997."})
        QVERIFY2(!parseMonth(QString::fromUtf8(bad)), bad);
    QCOMPARE(defaultHistoryPeriod(QDate(1997, 5, 31)).from, QDate(1996, 5, 1));
    QCOMPARE(defaultHistoryPeriod(QDate(1997, 5, 31)).to, QDate(1997, 4, 1));
    QCOMPARE(defaultHistoryPeriod(QDate(1997, 1, 1)).to, QDate(1996, 12, 1));
    QCOMPARE(monthAmountText(QDate(1997, 3, 1), -189546, QStringLiteral("DM")), QStringLiteral("März 1997: -1.895,46 DM"));
    QCOMPARE(monthAmountText(QDate(2003, 3, 1), -96913, QStringLiteral("EUR")), QStringLiteral("März 2003: -969,13 EUR"));

    const MonthlyHistory history = monthlyHistory(m_ledger->db(), m_choices.value(QStringLiteral("Girokonto")),
                                                  QDate(1997, 1, 1), QDate(1997, 3, 1));
    QCOMPARE(historyHeadings(history),
             (QStringList{"Monat", "Einnahmen", "Ausgaben", "Übrig", "Kontostand"}));
    const QList<QStringList> rows = historyRows(history);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], (QStringList{"Januar 1997", "festgeschrieben", "", "", "1.600,00"}));
    QCOMPARE(rows[1], (QStringList{"Februar 1997", "2.850,55", "-1.500,00", "1.350,55", "2.950,55"}));
    QCOMPARE(rows[2], (QStringList{"März 1997", "2.850,55", "-1.995,46", "855,09", "3.805,64"}));
    // The sum of the months that are not frozen.
    QCOMPARE(rows[3], (QStringList{"Summe", "5.701,10", "-3.495,46", "2.205,64", ""}));
    QVERIFY(frozenNote(history).startsWith(QStringLiteral("Festgeschrieben bis 31.01.1997:")));
    QCOMPARE(historyTitle(QStringLiteral("Girokonto"), history), QStringLiteral("Girokonto, Januar 1997 bis März 1997"));
}

// A budget for "Lebensmittel" from December 1996 to April 1997: the frozen months show what was
// planned (grey) but no rest; February is over the budget; the sums are those of the months after
// the freeze date. For all accounts the rest is the plan less all expenses; for one account there is
// no budget (it is planned for all accounts together).
void tst_monthlyhistory::plannedAgainstActualAcrossAYearBoundary()
{
    const Database& db = m_ledger->db();
    const int essen = m_choices.value(QStringLiteral("Lebensmittel")).id;
    const QList<std::pair<QString, Cents>> planned{
        {"1996-12", 10000}, {"1997-01", 10000}, {"1997-02", 20000}, {"1997-03", 20000}, {"1997-04", 25000}};
    for (const auto& [month, amount] : planned)
        db.run(QStringLiteral("INSERT INTO Budget (RubrikID, Monat, Betrag) VALUES (?, ?, ?)"), {essen, month, amount});
    const MonthlyHistory category = monthlyHistory(db, m_choices.value(QStringLiteral("Lebensmittel")), QDate(1996, 12, 1), QDate(1997, 4, 1));
    const MonthlyHistory all = monthlyHistory(db, m_choices.value(QStringLiteral("Alle")), QDate(1996, 12, 1), QDate(1997, 4, 1));
    const MonthlyHistory giro = monthlyHistory(db, m_choices.value(QStringLiteral("Girokonto")), QDate(1996, 12, 1), QDate(1997, 4, 1));
    db.run(QStringLiteral("DELETE FROM Budget"));

    QCOMPARE(historyHeadings(category), (QStringList{"Monat", "Einnahmen", "Ausgaben", "Übrig", "Geplant", "Rest"}));
    const QList<QStringList> rows = historyRows(category);
    QCOMPARE(rows[0], (QStringList{"Dezember 1996", "festgeschrieben", "", "", "100,00", ""}));
    QCOMPARE(rows[2], (QStringList{"Februar 1997", "0,00", "-209,46", "-209,46", "200,00", "-9,46"}));
    QCOMPARE(rows[3], (QStringList{"März 1997", "0,00", "0,00", "0,00", "200,00", "200,00"}));
    QCOMPARE(rows[4], (QStringList{"April 1997", "0,00", "-100,00", "-100,00", "250,00", "150,00"}));
    QCOMPARE(rows[5], (QStringList{"Summe", "0,00", "-309,46", "-309,46", "650,00", "340,54"}));
    const QList<QList<HistoryCell>> cells = historyCells(category);
    QCOMPARE(cellTone(cells[0][4]), CellTone::Frozen);
    QCOMPARE(cellTone(cells[2][5]), CellTone::Negative); // over the budget: red

    QCOMPARE(historyRows(all)[2].mid(4), (QStringList{"200,00", "-1.209,46"}));
    QVERIFY(!giro.hasBudget());
    QCOMPARE(historyHeadings(giro).size(), 5);
}

QTEST_GUILESS_MAIN(tst_monthlyhistory)
#include "tst_monthlyhistory.moc"
