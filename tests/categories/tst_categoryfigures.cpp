#include "categories/budget.h"
#include "categories/categoryfigures.h"
#include "bookings/balancebooking.h"
#include "bookings/monthlysums.h"
#include "bookings/posting.h"
#include "closing/freezing.h"
#include "core/dates.h"
#include "printing/engine/preparedreport.h"
#include "printing/reportengine.h"
#include "printing/reportjobs.h"
#include "standingorders/standingorder.h"
#include "testledger.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// The report as one line per category: "name income expenses share", in the report's order.
QStringList describe(const CategoryReport& report)
{
    QStringList lines;
    for (const CategoryFigures& c : report.categories)
        lines << QStringLiteral("%1 %2 %3 %4").arg(c.shown()).arg(c.income).arg(c.expenses).arg(formatShare(c.shareTenths));
    return lines;
}

// Keeps what a report job asked the engine for.
class RecordingEngine final : public ReportEngine {
public:
    void run() override { ++runs; }
    int runs = 0;
};

} // namespace

class tst_categoryfigures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void figuresOfThePeriod_data();
    void figuresOfThePeriod();
    void frozenPartIsMarkedAndItsBalanceIsNoIncome();
    void summedMonthByMonthInSteps();
    void plannedAgainstActualAcrossAYearBoundary();
    void printedPageAgreesWithTheFigures_data();
    void printedPageAgreesWithTheFigures();
    void exportedFile();
    void statementUsesAnIndex_data();
    void statementUsesAnIndex();
    void periods_data();
    void periods();
    void keptSumsStatementSearches_data();
    void keptSumsStatementSearches();
    void keptSumsAgreeWithTheBookings_data();
    void keptSumsAgreeWithTheBookings();

private:
    std::unique_ptr<TestLedger> m_ledger;
    int m_giro = 0;
};

// A household by hand: frozen up to 31.01.1997, then February to April 1997.
void tst_categoryfigures::initTestCase()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const Database& db = l.db();
    const int giro = m_giro = l.addKonto(QStringLiteral("Girokonto"));
    const int bargeld = l.addKonto(QStringLiteral("Bargeld"));
    const int alt = l.addKonto(QStringLiteral("Altes Sparbuch"), QStringLiteral("1997-02-15")); // deleted
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    const int essen = l.addRubrik(QStringLiteral("Lebensmittel"));
    const int umbuchung = l.addRubrik(QStringLiteral("Umbuchung"));
    const int autoKosten = l.addRubrik(QStringLiteral("Auto"));
    const int versicherung = l.addRubrik(QStringLiteral("Versicherung"));
    const int zeitschriften = l.addRubrik(QStringLiteral("Zeitschriften"), QStringLiteral("1997-03-01")); // deleted

    // Up to the freeze date.
    l.addBuchung(giro, gehalt, 300000, QDate(1996, 12, 5), QStringLiteral("-"), true);
    l.addBuchung(giro, essen, -20000, QDate(1997, 1, 31), QStringLiteral("-"), true);
    l.addBuchung(alt, gehalt, 5000, QDate(1997, 1, 10), QStringLiteral("-"), true);
    // Girokonto's bookings become one balance booking of 2.800,00 on 31.01.1997 under "Saldo"; the
    // deleted account keeps its booking.
    const FreezeOutcome freezing = freezeBalances(db, QDate(1997, 1, 31), l.clock().now());
    QVERIFY(!freezing.refusal);

    // February to April.
    for (int month = 2; month <= 4; ++month)
        l.addBuchung(giro, gehalt, 285055, QDate(1997, month, 1));
    l.addBuchung(giro, miete, -120000, QDate(1997, 2, 3));
    l.addBuchung(giro, miete, -189546, QDate(1997, 3, 31));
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
    l.addBuchung(bargeld, essen, -10000, QDate(1997, 4, 30));
    l.addBuchung(giro, zeitschriften, -4990, QDate(1997, 2, 20));
    l.addBuchung(giro, autoKosten, -25000, QDate(1997, 3, 5));
    l.addBuchung(giro, autoKosten, 5000, QDate(1997, 3, 25)); // a refund
    l.addBuchung(bargeld, balanceCategoryId, -500, QDate(1997, 3, 20)); // by hand under "Saldo": ordinary
    // A standing order of 100,00 from Girokonto to Bargeld on the 15th (a transfer) and one of 30,00
    // to the insurer on the 28th (an expense).
    NewStandingOrder pocket;
    pocket.amount = -10000;
    pocket.account = giro;
    pocket.counterAccount = bargeld;
    pocket.withCounterAccount = true;
    pocket.category = umbuchung;
    pocket.first = QDate(1997, 3, 15);
    pocket.last = QDate(1997, 4, 15);
    pocket.zahlweise = QStringLiteral("m");
    pocket.remark = QStringLiteral("Taschengeld");
    setUpStandingOrder(db, pocket);
    NewStandingOrder insurance;
    insurance.amount = -3000;
    insurance.account = giro;
    insurance.category = versicherung;
    insurance.first = QDate(1997, 2, 28);
    insurance.last = QDate(1997, 4, 28);
    insurance.zahlweise = QStringLiteral("m");
    insurance.remark = QStringLiteral("Haftpflicht");
    setUpStandingOrder(db, insurance);
    // After the period.
    l.addBuchung(giro, gehalt, 99999, QDate(1997, 5, 1));
    l.installLayouts({QStringLiteral("Rubriken.rpt")});
}

void tst_categoryfigures::figuresOfThePeriod_data()
{
    QTest::addColumn<bool>("oneAccount");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("expenses");
    // Income 8.601,65; expenses 3.799,82. The transfers are neither; the standing order to the
    // insurer is an expense; the refund is income of "Auto"; the deleted category keeps its booking.
    QTest::newRow("all accounts") << false
                                  << QStringList{"Gehalt 855165 0 99,4 %",          "Miete 0 -309546 81,5 %",
                                                 "Lebensmittel 0 -30946 8,1 %",     "Auto 5000 -25000 6,6 %",
                                                 "Versicherung 0 -9000 2,4 %",      "Zeitschriften (gelöscht) 0 -4990 1,3 %",
                                                 "Saldo 0 -500 0,1 %"}
                                  << qint64(860165) << qint64(-379982);
    // For Girokonto alone the transfers are money out of it: 500,00 under "Umbuchung".
    QTest::newRow("Girokonto") << true
                               << QStringList{"Gehalt 855165 0 99,4 %",      "Miete 0 -309546 77,7 %",
                                              "Umbuchung 0 -50000 12,5 %",  "Auto 5000 -25000 6,3 %",
                                              "Versicherung 0 -9000 2,3 %", "Zeitschriften (gelöscht) 0 -4990 1,3 %"}
                               << qint64(860165) << qint64(-398536);
}

void tst_categoryfigures::figuresOfThePeriod()
{
    QFETCH(bool, oneAccount);
    QFETCH(QStringList, lines);
    QFETCH(qint64, income);
    QFETCH(qint64, expenses);
    CategoryChoice choice;
    if (oneAccount)
        choice.account = m_giro;
    const CategoryReport report =
        categoryReport(m_ledger->db(), choice, QDate(1997, 2, 1), QDate(1997, 4, 30), m_ledger->clock().now());
    QCOMPARE(describe(report), lines);
    QCOMPARE(report.totalIncome, income);
    QCOMPARE(report.totalExpenses, expenses);
    QCOMPARE(report.totalNet(), income + expenses);
    QVERIFY(!report.frozenUntil);
    QCOMPARE(report.currency, QStringLiteral("DM"));
}

// From 01.01.1997 the period reaches into the frozen part: it is marked with the freeze date, and of
// January only what freezing kept counts (the deleted account's 50,00 of salary); Girokonto's balance
// booking of 2.800,00 is no income of "Saldo".
void tst_categoryfigures::frozenPartIsMarkedAndItsBalanceIsNoIncome()
{
    const CategoryReport report =
        categoryReport(m_ledger->db(), {}, QDate(1997, 1, 1), QDate(1997, 4, 30), m_ledger->clock().now());
    QCOMPARE(report.frozenUntil, std::optional<QDate>(QDate(1997, 1, 31)));
    QCOMPARE(describe(report).first(), QStringLiteral("Gehalt 860165 0 99,4 %"));
    QCOMPARE(describe(report).last(), QStringLiteral("Saldo 0 -500 0,1 %"));
    QCOMPARE(report.totalIncome, 865165);
    QCOMPARE(report.totalExpenses, -379982);
    // A period after the freeze date is not marked.
    QVERIFY(!categoryReport(m_ledger->db(), {}, QDate(1997, 2, 1), QDate(1997, 2, 28), m_ledger->clock().now()).frozenUntil);
}

// December 1996 to February 1997, into the frozen part: the budget of all three months stands beside
// what was spent; "Miete" is over its budget; "Umbuchung" was planned for but has no income or expense
// (the transfer is neither), so it stands last with its whole budget left.
void tst_categoryfigures::plannedAgainstActualAcrossAYearBoundary()
{
    TestLedger& l = *m_ledger;
    const auto id = [&](const char* name) {
        return l.db().value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = ?"), {QString::fromUtf8(name)}).toInt();
    };
    const auto planned = [&](const char* name, const char* month, Cents amount) {
        l.db().run(QStringLiteral("INSERT INTO Budget (RubrikID, Monat, Betrag) VALUES (?, ?, ?)"),
                   {id(name), QString::fromUtf8(month), amount});
    };
    planned("Lebensmittel", "1996-11", 99999); // before the period
    planned("Lebensmittel", "1996-12", 10000);
    planned("Lebensmittel", "1997-01", 10000);
    planned("Lebensmittel", "1997-02", 10000);
    planned("Miete", "1997-02", 100000);
    planned("Versicherung", "1997-02", 5000);
    planned("Umbuchung", "1997-01", 5000);
    planned("Umbuchung", "1997-03", 99999); // after it
    const CategoryReport report =
        categoryReportWithBudget(l.db(), {}, QDate(1996, 12, 1), QDate(1997, 2, 28), l.clock().now());
    l.db().run(QStringLiteral("DELETE FROM Budget"));
    QCOMPARE(categoryHeadings(report).mid(5), (QStringList{"Geplant (DM)", "Rest (DM)"}));
    QStringList rows;
    for (const QStringList& row : categoryRows(report))
        rows << row.join(QStringLiteral(" | "));
    QCOMPARE(rows, (QStringList{"Gehalt | 2.900,55 | 0,00 | 2.900,55 | 100,0 % |  | ",
                                "Miete | 0,00 | -1.200,00 | -1.200,00 | 80,6 % | 1.000,00 | -200,00",
                                "Lebensmittel | 0,00 | -209,46 | -209,46 | 14,1 % | 300,00 | 90,54",
                                "Zeitschriften (gelöscht) | 0,00 | -49,90 | -49,90 | 3,4 % |  | ",
                                "Versicherung | 0,00 | -30,00 | -30,00 | 2,0 % | 50,00 | 20,00",
                                "Umbuchung | 0,00 | 0,00 | 0,00 | 0,0 % | 50,00 | 50,00",
                                "Summe | 2.900,55 | -1.489,36 | 1.411,19 |  | 1.400,00 | -39,46"}));
    QCOMPARE(report.frozenUntil, std::optional<QDate>(QDate(1997, 1, 31)));
}

void tst_categoryfigures::printedPageAgreesWithTheFigures_data()
{
    QTest::addColumn<bool>("oneAccount");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("heading");
    QTest::newRow("all accounts") << false << QDate(1997, 2, 1) << "Konto: Alle Konten";
    QTest::newRow("Girokonto") << true << QDate(1997, 2, 1) << "Konto: Girokonto";
    QTest::newRow("into the frozen part") << false << QDate(1997, 1, 1) << "Konto: Alle Konten";
}

// Rubriken.rpt, run as "Rubriken auswerten" runs it: one row per category with the same income,
// expenses and net as the window, in the same order, and the totals of the window.
void tst_categoryfigures::printedPageAgreesWithTheFigures()
{
    QFETCH(bool, oneAccount);
    QFETCH(QDate, from);
    QFETCH(QString, heading);
    TestLedger& l = *m_ledger;
    CategoryChoice choice;
    if (oneAccount)
        choice.account = m_giro;
    const QDate to(1997, 4, 30);
    const CategoryReport figures = categoryReport(l.db(), choice, from, to, l.clock().now());

    RecordingEngine rpt;
    RubrikenDrucken(l.context(), rpt, choice.account, from, to, oneAccount ? QStringLiteral("Girokonto") : QStringLiteral("Alle Konten"));
    QCOMPARE(rpt.runs, 1);
    QVERIFY(rpt.reportFile().endsWith(QStringLiteral("/Rubriken.rpt")));
    QCOMPARE(rpt.headingNote().contains(QStringLiteral("festgeschrieben")), bool(figures.frozenUntil));
    const report::PreparedReport prepared =
        report::prepareReport(rpt.reportFile(), rpt.selectionFormula(), {rpt.formulas().begin(), rpt.formulas().end()},
                              l.clock().now(), rpt.headingNote());
    QCOMPARE(prepared.heading.value(0), heading);
    QCOMPARE(prepared.heading.value(1), QStringLiteral("Zeitraum: %1 bis 30.04.1997").arg(from.toString(QStringLiteral("dd.MM.yyyy"))));

    QStringList printed;
    QSqlQuery rows = l.db().run(prepared.rowsSql, prepared.values);
    while (rows.next())
        printed << QStringLiteral("%1 %2 %3 %4").arg(rows.value(0).toString()).arg(rows.value(1).toLongLong())
                       .arg(rows.value(2).toLongLong()).arg(rows.value(3).toLongLong());
    QStringList shown;
    for (const CategoryFigures& c : figures.categories)
        shown << QStringLiteral("%1 %2 %3 %4").arg(c.shown()).arg(c.income).arg(c.expenses).arg(c.net());
    QCOMPARE(printed, shown);

    QSqlQuery summary = l.db().run(prepared.summarySql, prepared.summaryValues);
    QVERIFY(summary.next());
    QCOMPARE(summary.value(0).toInt(), figures.categories.size());
    QCOMPARE(summary.value(1).toLongLong(), figures.totalIncome);
    QCOMPARE(summary.value(2).toLongLong(), figures.totalExpenses);
    QCOMPARE(summary.value(3).toLongLong(), figures.totalNet());
}

// The export: the table's rows as numbers a German spreadsheet reads, the totals last.
void tst_categoryfigures::exportedFile()
{
    TestLedger& l = *m_ledger;
    const CategoryReport figures = categoryReport(l.db(), {}, QDate(1997, 2, 1), QDate(1997, 4, 30), l.clock().now());
    const QString file = QDir(l.dir()).filePath(QStringLiteral("out/Rubriken.csv"));
    QDir(l.dir()).mkpath(QStringLiteral("out"));
    QCOMPARE(exportCsv(categoryList(figures), file, KeptFiles{l.dir(), l.path()}), ExportResult::Written);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), QStringLiteral("Rubrik;Einnahmen (DM);Ausgaben (DM);Saldo (DM);Anteil (%)"));
    QCOMPARE(lines.value(1), QStringLiteral("Gehalt;8551,65;0,00;8551,65;99,40"));
    QCOMPARE(lines.value(6), QStringLiteral("Zeitschriften (gelöscht);0,00;-49,90;-49,90;1,30"));
    QCOMPARE(lines.value(8), QStringLiteral("Summe;8601,65;-3799,82;4801,83;"));
    QCOMPARE(lines.size(), 10); // and the empty rest after the last line's end
}

// In steps with no time to spare each step sums one month; the report is the same as at once.
void tst_categoryfigures::summedMonthByMonthInSteps()
{
    TestLedger& l = *m_ledger;
    CategoryReportBuilder builder(l.db(), {}, QDate(1997, 1, 15), QDate(1997, 4, 30), l.clock().now());
    QCOMPARE(builder.months(), 4);
    QList<int> summed;
    while (!builder.sumSome(QDeadlineTimer(0)))
        summed << builder.monthsSummed();
    summed << builder.monthsSummed();
    QCOMPARE(summed, (QList<int>{1, 2, 3, 4}));
    QVERIFY(builder.isComplete());
    QCOMPARE(describe(builder.report()), describe(categoryReport(l.db(), {}, QDate(1997, 1, 15), QDate(1997, 4, 30), l.clock().now())));
    // From the 15th of January: the deleted account's salary of the 10th is not in the period.
    QCOMPARE(builder.report().totalIncome, 860165);
}

void tst_categoryfigures::statementUsesAnIndex_data()
{
    QTest::addColumn<bool>("oneAccount");
    QTest::addColumn<QString>("index");
    QTest::newRow("all accounts") << false << "SEARCH Buchung USING INDEX BuchungDatum";
    QTest::newRow("one account") << true << "SEARCH Buchung USING INDEX BuchungKontoDatum";
}

void tst_categoryfigures::statementUsesAnIndex()
{
    QFETCH(bool, oneAccount);
    QFETCH(QString, index);
    CategoryChoice choice;
    if (oneAccount)
        choice.account = m_giro;
    const RecordSource statement = categoryStatement(choice, QDate(1957, 1, 1), QDate(2006, 12, 31));
    QSqlQuery plan = m_ledger->db().run(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    const QString text = steps.join(u'\n');
    QVERIFY2(text.contains(index), qPrintable(statement.sql + u'\n' + text));
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("SCAN Buchung$"), QRegularExpression::MultilineOption)),
             qPrintable(statement.sql + u'\n' + text));
}

void tst_categoryfigures::periods_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("refusal"); // the first line; empty: taken
    QTest::newRow("one day") << QDate(1997, 3, 1) << QDate(1997, 3, 1) << "";
    QTest::newRow("600 months") << QDate(1950, 1, 1) << QDate(1999, 12, 31) << "";
    QTest::newRow("601 months") << QDate(1950, 1, 1) << QDate(2000, 1, 1)
                                << "Der Zeitraum umfasst 601 Monate; ausgewertet werden höchstens 600 Monate (50 Jahre).";
    QTest::newRow("ends before it begins") << QDate(1997, 4, 2) << QDate(1997, 4, 1)
                                           << "Das Datum unter „Bis“ liegt vor dem Datum unter „Von“.";
}

void tst_categoryfigures::periods()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, refusal);
    const auto refused = refuseCategoryPeriod(from, to);
    QCOMPARE(refused ? refused->first() : QString(), refusal);
}

void tst_categoryfigures::keptSumsStatementSearches_data()
{
    QTest::addColumn<bool>("oneAccount");
    QTest::newRow("all accounts") << false;
    QTest::newRow("one account") << true;
}

// A month's kept sums are found through an index of Monatssumme, not by reading all of them.
void tst_categoryfigures::keptSumsStatementSearches()
{
    QFETCH(bool, oneAccount);
    SumsChoice choice;
    if (oneAccount)
        choice.account = m_giro;
    choice.transfersCount = oneAccount;
    const RecordSource statement = categorySumsStatement(choice, QDate(1997, 3, 1), QDate(1997, 3, 1));
    QSqlQuery plan = m_ledger->db().run(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    const QString text = steps.join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("SEARCH Monatssumme")), qPrintable(statement.sql + u'\n' + text));
    QVERIFY2(!text.contains(QStringLiteral("SCAN Monatssumme")), qPrintable(statement.sql + u'\n' + text));
}

void tst_categoryfigures::keptSumsAgreeWithTheBookings_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("oneAccount");
    const QList<std::pair<QDate, QDate>> periods{
        {QDate(1995, 3, 17), QDate(1998, 9, 12)}, // across the freeze date, both ends mid-month
        {QDate(1995, 6, 20), QDate(1995, 7, 9)},  // from the frozen month's rest into the next
        {QDate(1996, 2, 2), QDate(1996, 2, 28)},  // within one month
        {QDate(1996, 1, 31), QDate(1997, 12, 1)}, // the last and first day of a month
        {QDate(1996, 1, 1), QDate(1997, 12, 31)}, // whole months only
    };
    for (const auto& [from, to] : periods) {
        const QString name = from.toString(Qt::ISODate) + QStringLiteral("..") + to.toString(Qt::ISODate);
        QTest::newRow(qPrintable(name + QStringLiteral(" all accounts"))) << from << to << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" one account"))) << from << to << true;
    }
}

// The figures of whole months read from the kept sums are those summed from the bookings, on a
// generated ledger with transfers, balance bookings by hand, a frozen month, deleted and changed
// bookings, a deleted account and a deleted category.
void tst_categoryfigures::keptSumsAgreeWithTheBookings()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, oneAccount);
    static std::unique_ptr<TestLedger> ledger;
    static int giro = 0;
    if (!ledger) {
        ledger = std::make_unique<TestLedger>();
        TestLedger& l = *ledger;
        giro = l.addKonto(QStringLiteral("Girokonto"));
        const QList<int> accounts{giro, l.addKonto(QStringLiteral("Bargeld")),
                                  l.addKonto(QStringLiteral("Altes Sparbuch"), QStringLiteral("1997-02-15"))};
        const QList<int> categories{l.addRubrik(QStringLiteral("Gehalt")), l.addRubrik(QStringLiteral("Miete")),
                                    l.addRubrik(QStringLiteral("Lebensmittel")), l.addRubrik(QStringLiteral("Umbuchung")),
                                    l.addRubrik(QStringLiteral("Zeitschriften"), QStringLiteral("1996-03-01")),
                                    balanceCategoryId};
        QRandomGenerator random(34);
        const QDate first(1995, 1, 1);
        const QDate freezeDate(1995, 6, 15);
        QList<int> ids;
        Transaction generating(l.db());
        for (int i = 0; i < 1500; ++i) {
            const QDate date = first.addDays(random.bounded(365 * 4));
            const int account = accounts.value(random.bounded(3));
            const Cents amount = random.bounded(-200000, 200000);
            const bool checked = date <= freezeDate;
            switch (random.bounded(6)) {
            case 0: {
                Posting transfer;
                transfer.amount = amount;
                transfer.account = giro;
                transfer.counterAccount = accounts.value(1 + random.bounded(2));
                transfer.withCounterBooking = true;
                transfer.category = categories.value(3);
                transfer.date = date;
                transfer.remark = QStringLiteral("Umbuchung");
                postBooking(l.db(), transfer);
                if (checked)
                    l.db().run(QStringLiteral("UPDATE Buchung SET gecheckt = 'ja' WHERE Datum = ?"), {isoDate(date)});
                break;
            }
            case 1:
                ids << l.addBalanceBooking(account, amount, date);
                break;
            default:
                ids << l.addBuchung(account, categories.value(random.bounded(categories.size())), amount, date,
                                    QStringLiteral("-"), checked);
            }
        }
        // Bookings deleted and changed after they were summed.
        for (int i = 0; i < 100; ++i)
            l.db().run(QStringLiteral("DELETE FROM Buchung WHERE ID = ?"), {ids.value(random.bounded(ids.size()))});
        for (int i = 0; i < 100; ++i) {
            l.db().run(QStringLiteral("UPDATE Buchung SET Betrag = ?, RubrikID = ? WHERE ID = ?"),
                       {random.bounded(-50000, 50000), categories.value(random.bounded(categories.size())),
                        ids.value(random.bounded(ids.size()))});
        }
        generating.commit();
        const FreezeOutcome freezing = freezeBalances(l.db(), freezeDate, l.clock().now());
        QVERIFY(!freezing.refusal);
    }
    CategoryChoice choice;
    if (oneAccount)
        choice.account = giro;
    // Today's way: the whole period summed from its bookings in one statement.
    QHash<int, std::pair<Cents, Cents>> expected;
    const RecordSource statement = categoryStatement(choice, from, to);
    QSqlQuery query = ledger->db().run(statement.sql, statement.values);
    while (query.next()) {
        if (query.value(1).toLongLong() != 0 || query.value(2).toLongLong() != 0)
            expected[query.value(0).toInt()] = {query.value(1).toLongLong(), query.value(2).toLongLong()};
    }
    QVERIFY(expected.size() >= 3);
    const CategoryReport report = categoryReport(ledger->db(), choice, from, to, ledger->clock().now());
    QHash<int, std::pair<Cents, Cents>> actual;
    for (const CategoryFigures& c : report.categories)
        actual[c.id] = {c.income, c.expenses};
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(tst_categoryfigures)
#include "tst_categoryfigures.moc"
