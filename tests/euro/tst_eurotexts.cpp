// What a EUR ledger names: every label, report heading, chart text and help text that names the
// ledger's currency names EUR after the changeover, and DM, exactly as before, in a DM ledger; a
// report or chart over a period before the changeover day says that its amounts were converted.

#include "bookings/frmbuchungen.h"
#include "core/currency.h"
#include "core/dates.h"
#include "core/widgets/datacontrol.h"
#include "euro/changeover.h"
#include "history/historychart.h"
#include "history/historytable.h"
#include "history/monthlyhistory.h"
#include "mainwindow/helpwindow.h"
#include "pdftext.h"
#include "printing/engine/preparedreport.h"
#include "printing/reportcontrol.h"
#include "printing/reportengine.h"
#include "printing/reportjobs.h"
#include "search/frmsuchen.h"
#include "testledger.h"
#include "testmain.h"

#include <QAbstractAxis>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTest>
#include <QTextBrowser>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Today, as the ledger and the changeover are told it. It lies after every booking and after
// changeoverDay, so neither is a day in the future.
const QDateTime march2003(QDate(2003, 3, 15), QTime(12, 0));
const QDate changeoverDay(2002, 1, 1);
// Compared word for word with what reports and chart titles say. It spells out the date of
// changeoverDay, so the two must be changed together.
const QString convertedNote = QStringLiteral("Die Beträge vor dem 01.01.2002 sind aus DM umgerechnet (1 EUR = 1,95583 DM).");

// Takes the place of a printing engine: run() prints nothing and keeps the heading note the job
// has set by then. The notes go into a list, so a job that ran no report, or more than one, fails
// the comparison too.
class RecordingEngine final : public ReportEngine {
public:
    void run() override { notes << headingNote(); }
    QStringList notes;
};

} // namespace

class tst_eurotexts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void labelsNameTheLedgersCurrency_data();
    void labelsNameTheLedgersCurrency();
    void reportColumnsNameTheLedgersCurrency_data();
    void reportColumnsNameTheLedgersCurrency();
    void reportsBeforeTheChangeoverSayTheyWereConverted_data();
    void reportsBeforeTheChangeoverSayTheyWereConverted();
    void headingNoteOfTwoLinesGivesTwoHeadingLines();
    void printedStatementOfAEuroLedger();
    void chartNamesTheLedgersCurrency_data();
    void chartNamesTheLedgersCurrency();
    void helpNamesTheLedgersCurrency_data();
    void helpNamesTheLedgersCurrency();

private:
    // Each test calls this itself, since init() does not know whether the data row wants a DM or a
    // EUR ledger. Until then m_ledger is null and db() must not be called.
    void makeLedger(bool euro);
    Database& db() { return m_ledger->db(); }

    std::unique_ptr<TestLedger> m_ledger;
    int m_giro = 0;
};

void tst_eurotexts::init()
{
}

void tst_eurotexts::cleanup()
{
    // Qt Test calls cleanup() after every data row, so each row builds its ledger anew and a
    // changed-over ledger does not reach the next one.
    m_ledger.reset();
}

// A ledger with DM bookings of 2001 and bookings of 2002, changed over on 01.01.2002 when euro is set.
void tst_eurotexts::makeLedger(bool euro)
{
    m_ledger = std::make_unique<TestLedger>(march2003);
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    const int miete = m_ledger->addRubrik(QStringLiteral("Miete"));
    m_ledger->addBuchung(m_giro, miete, -75541, QDate(2001, 6, 1), QStringLiteral("Miete"), true);
    // Amounts are whole pfennigs or cents: -120042 is -1.200,42 DM. Divided by 1,95583 that is a
    // hair over 613,765, hence the -613,77 EUR the printed statement expects.
    m_ledger->addBuchung(m_giro, miete, -120042, QDate(2001, 12, 1), QStringLiteral("Miete"), true);
    m_ledger->installLayouts();
    if (euro) {
        const ChangeoverOutcome outcome = changeToEuro(db(), changeoverDay, march2003);
        QVERIFY(!outcome.refusal && !outcome.cancelled && outcome.copyFailure.isEmpty());
    }
    // Booked after the changeover, so the amount is already in the ledger's currency: -500,00 EUR
    // in a EUR ledger, -500,00 DM in a DM ledger.
    m_ledger->addBuchung(m_giro, miete, -50000, QDate(2002, 6, 1), QStringLiteral("Miete"), true);
}

void tst_eurotexts::labelsNameTheLedgersCurrency_data()
{
    QTest::addColumn<bool>("euro");
    QTest::addColumn<QString>("unit");
    QTest::newRow("DM ledger, as ever") << false << "DM";
    QTest::newRow("EUR ledger") << true << "EUR";
}

void tst_eurotexts::labelsNameTheLedgersCurrency()
{
    QFETCH(bool, euro);
    QFETCH(QString, unit);
    makeLedger(euro);
    QCOMPARE(ledgerCurrency(db()).label, unit);

    DataControl overview(m_ledger->context(), QStringLiteral("Buchung"), {});
    frmBuchungen booking(m_ledger->context(), overview);
    // Controls are found by object name. findChild() gives null for a name that is gone, and the
    // call on it would crash, so a control renamed in a form must be renamed here as well.
    QCOMPARE(booking.findChild<QLabel*>(QStringLiteral("Label5"))->text(), unit);

    frmSuchen search(m_ledger->context());
    QCOMPARE(search.findChild<QLabel*>(QStringLiteral("Label5"))->text(), QStringLiteral("Buchungen von ") + unit);
    QCOMPARE(search.findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("Buchungen bis ") + unit);
    // A screen reader speaks the field's accessible name, not the label beside it, so the name
    // must follow the currency along with the label.
    QCOMPARE(search.findChild<QLineEdit*>(QStringLiteral("txtVonBetrag"))->accessibleName(), QStringLiteral("Buchungen von ") + unit);
    QCOMPARE(search.findChild<QLineEdit*>(QStringLiteral("txtBisBetrag"))->accessibleName(), QStringLiteral("Buchungen bis ") + unit);
}

void tst_eurotexts::reportColumnsNameTheLedgersCurrency_data()
{
    QTest::addColumn<bool>("euro");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("titles"); // %1 for the currency
    // The lists of accounts and categories have no amounts, so their titles hold no %1 and must be
    // the same in both ledgers.
    const QList<QPair<QString, QStringList>> layouts{
        {QStringLiteral("Auszug.rpt"), {"Datum", "Rubrik", "Bemerkung", "Betrag (%1)"}},
        {QStringLiteral("AusEin.rpt"), {"Datum", "Konto", "Bemerkung", "Betrag (%1)"}},
        {QStringLiteral("Aktuell.rpt"), {"Konto", "Bemerkung", "Saldo (%1)"}},
        {QStringLiteral("Zusammen.rpt"), {"Datum", "Rubrik", "Bemerkung", "Einnahmen (%1)", "Ausgaben (%1)"}},
        {QStringLiteral("Dauerbuchung.rpt"), {"Konto", "Rubrik", "Betrag (%1)", "Zahlweise", "Erste", "Letzte", "Bemerkung"}},
        {QStringLiteral("Konto.rpt"), {"Konto", "Bemerkung", "angelegt am"}},
        {QStringLiteral("Rubrik.rpt"), {"Rubrik", "Bemerkung", "angelegt am"}},
    };
    // Every layout is tried in both ledgers: 2 × 7 = 14 rows, named like "EUR, Auszug.rpt".
    for (const bool euro : {false, true}) {
        for (const auto& [layout, titles] : layouts)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(euro ? "EUR" : "DM", layout))) << euro << layout << titles;
    }
}

void tst_eurotexts::reportColumnsNameTheLedgersCurrency()
{
    QFETCH(bool, euro);
    QFETCH(QString, layout);
    QFETCH(QStringList, titles);
    makeLedger(euro);
    const report::PreparedReport prepared =
        report::prepareReport(QDir(m_ledger->dir()).filePath(layout), QString(), {}, march2003);
    QStringList shown;
    for (const report::ReportColumn& column : prepared.layout.columns)
        shown << column.title;
    QStringList expected;
    // arg() on a text without a place marker returns it unchanged but prints a warning, so titles
    // such as "Datum" are passed by.
    for (const QString& title : titles)
        expected << (title.contains(u'%') ? title.arg(euro ? "EUR" : "DM") : title);
    QCOMPARE(shown, expected);
    // The totals still stand under their columns.
    for (const report::TotalLine& total : prepared.layout.totals) {
        // figure.column is an index into the columns. A total that had slipped under "Bemerkung",
        // say, would fail here because that title names no currency. A layout without totals has
        // nothing to check.
        for (const report::TotalFigure& figure : total.figures)
            QVERIFY(prepared.layout.columns[figure.column].title.contains(euro ? "(EUR)" : "(DM)"));
    }
}

void tst_eurotexts::reportsBeforeTheChangeoverSayTheyWereConverted_data()
{
    QTest::addColumn<bool>("euro");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("noted");
    // The note is due only in a EUR ledger, and only if the period begins, or the balance stands,
    // before the changeover day. The cases lie right at the edge: 31.12.2001 is noted, 01.01.2002
    // is not.
    for (const bool euro : {false, true}) {
        const QString ledger = euro ? QStringLiteral("EUR ledger") : QStringLiteral("DM ledger");
        QTest::newRow(qPrintable(ledger + ", statement from 01.06.2001")) << euro << "Auszug" << "01.06.2001" << euro;
        QTest::newRow(qPrintable(ledger + ", statement from 01.01.2002")) << euro << "Auszug" << "01.01.2002" << false;
        QTest::newRow(qPrintable(ledger + ", category from 31.12.2001")) << euro << "AusEin" << "31.12.2001" << euro;
        QTest::newRow(qPrintable(ledger + ", balances per 31.12.2001")) << euro << "AllePer" << "31.12.2001" << euro;
        QTest::newRow(qPrintable(ledger + ", balances per 01.01.2002")) << euro << "AllePer" << "01.01.2002" << false;
        QTest::newRow(qPrintable(ledger + ", balances today")) << euro << "Aktuelle" << "" << false;
        QTest::newRow(qPrintable(ledger + ", December 2001")) << euro << "Zusammen" << "12.2001" << euro;
        QTest::newRow(qPrintable(ledger + ", January 2002")) << euro << "Zusammen" << "01.2002" << false;
    }
}

void tst_eurotexts::reportsBeforeTheChangeoverSayTheyWereConverted()
{
    QFETCH(bool, euro);
    QFETCH(QString, job);
    QFETCH(QString, day);
    QFETCH(bool, noted);
    makeLedger(euro);
    RecordingEngine rpt;
    PrintInputs in;
    // One set of inputs serves every job: day is both the start of a period and the day of a
    // balance. The end lies after the changeover, so a noted period reaches across it.
    in.konto = in.konto2 = QStringLiteral("Girokonto");
    in.rubrik = QStringLiteral("Miete");
    in.von = in.per = day;
    in.bis = QStringLiteral("31.12.2002");
    Context& context = m_ledger->context();
    if (job == QLatin1String("Auszug"))
        AuszugDrucken(context, rpt, in);
    else if (job == QLatin1String("AusEin"))
        AusgabenEinnahmenDrucken(context, rpt, in);
    else if (job == QLatin1String("AllePer"))
        AllePerDrucken(context, rpt, in);
    else if (job == QLatin1String("Aktuelle"))
        AktuelleDrucken(context, rpt);
    else {
        // "12.2001" gives monat 11, counted from 0, while germanMonthName() counts from 1 and gets
        // 12; jahr is the "2001" after the point.
        in.monat = day.left(2).toInt() - 1;
        in.monatText = germanMonthName(in.monat + 1);
        in.jahr = day.mid(3);
        ZusammenstellungDrucken(context, rpt, in);
    }
    // Exactly one run is expected. Without a note the list still has one entry, the empty text.
    QCOMPARE(rpt.notes, QStringList{noted ? convertedNote : QString()});
}

void tst_eurotexts::headingNoteOfTwoLinesGivesTwoHeadingLines()
{
    makeLedger(true);
    const report::PreparedReport prepared = report::prepareReport(
        QDir(m_ledger->dir()).filePath(QStringLiteral("Auszug.rpt")), QString(), {}, march2003,
        QStringLiteral("Festgeschrieben bis 31.12.1999.\n") + convertedNote);
    // Only the last two lines are compared; whatever heading lines come before the note are left
    // out.
    QCOMPARE(prepared.heading.mid(prepared.heading.size() - 2),
             (QStringList{QStringLiteral("Festgeschrieben bis 31.12.1999."), convertedNote}));
}

void tst_eurotexts::printedStatementOfAEuroLedger()
{
    makeLedger(true);
    const QString pdf = QDir(m_ledger->dir()).filePath(QStringLiteral("bericht.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ReportControl rpt(m_ledger->context(), &printer, nullptr);
    PrintInputs in;
    in.konto = QStringLiteral("Girokonto");
    in.von = QStringLiteral("01.11.2001");
    in.bis = QStringLiteral("31.12.2002");
    AuszugDrucken(m_ledger->context(), rpt, in);
    const QString text = test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Datum Rubrik Bemerkung Betrag (EUR)")), qPrintable(text));
    QVERIFY2(text.contains(convertedNote), qPrintable(text));
    // The brackets matter: the note itself contains "1,95583 DM", so a search for a bare DM would
    // fail on a correct report.
    QVERIFY(!text.contains(QStringLiteral("(DM)")));
    // The DM rent of December as converted (1.200,42 DM are 613,77 EUR) and the EUR rent of June 2002.
    QVERIFY2(text.contains(QStringLiteral("01.12.2001 Miete Miete -613,77")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("01.06.2002 Miete Miete -500,00")), qPrintable(text));
}

void tst_eurotexts::chartNamesTheLedgersCurrency_data()
{
    QTest::addColumn<bool>("euro");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("title");
    QTest::newRow("DM ledger") << false << QDate(2001, 6, 1) << "Girokonto, Juni 2001 bis Mai 2002";
    QTest::newRow("EUR ledger, from the DM months")
        << true << QDate(2001, 6, 1) << QStringLiteral("Girokonto, Juni 2001 bis Mai 2002 – ") + convertedNote;
    QTest::newRow("EUR ledger, the EUR months") << true << QDate(2002, 1, 1) << "Girokonto, Januar 2002 bis Mai 2002";
}

void tst_eurotexts::chartNamesTheLedgersCurrency()
{
    QFETCH(bool, euro);
    QFETCH(QDate, from);
    QFETCH(QString, title);
    makeLedger(euro);
    const MonthlyHistory history = monthlyHistory(db(), {HistoryChoice::Kind::Account, m_giro}, from, QDate(2002, 5, 1));
    const QString unit = euro ? QStringLiteral("EUR") : QStringLiteral("DM");
    QCOMPARE(history.currency, unit);
    QCOMPARE(historyTitle(QStringLiteral("Girokonto"), history), title);
    // The function only formats: the same -61377 gives -613,77 in both ledgers, with the unit
    // after it and no conversion.
    QCOMPARE(monthAmountText(QDate(2001, 12, 1), -61377, history.currency), QStringLiteral("Dezember 2001: -613,77 ") + unit);
    const HistoryChart chart = buildHistoryChart(history, historyTitle(QStringLiteral("Girokonto"), history));
    // A chart without a scene or a parent belongs to nobody, so the test takes it over at once and
    // a failed comparison below still deletes it.
    std::unique_ptr<QChart> owned(chart.chart);
    QCOMPARE(chart.chart->axes(Qt::Vertical).value(0)->titleText(), unit);
}

void tst_eurotexts::helpNamesTheLedgersCurrency_data()
{
    QTest::addColumn<bool>("euro");
    QTest::newRow("DM ledger") << false;
    QTest::newRow("EUR ledger") << true;
}

void tst_eurotexts::helpNamesTheLedgersCurrency()
{
    QFETCH(bool, euro);
    // The ledger starts in DM in both rows, since the EUR row changes over only while the help
    // window is open.
    makeLedger(false);
    QVERIFY(QFile::copy(QStringLiteral(ZELVIN_HELP_FILE), QDir(m_ledger->dir()).filePath(QStringLiteral("zelvin.hlp"))));
    HelpWindow help(m_ledger->context());
    help.showTopic(HelpTopic::MainWindow);
    if (euro) { // the changeover while the help was open: it is read afresh
        changeToEuro(db(), changeoverDay, march2003);
        // The topic is the same as before, so this second call shows that the text is read again
        // and not kept from the first.
        help.showTopic(HelpTopic::MainWindow);
    }
    const QString unit = euro ? QStringLiteral("EUR") : QStringLiteral("DM");
    const QString text = help.txtHilfe->toPlainText();
    for (const QString& line : {QStringLiteral("Alle Beträge sind in %1."), QStringLiteral("der Betrag in %1, Ausgaben mit Minuszeichen"),
                                QStringLiteral("Buchungen von %1"), QStringLiteral("Buchungen bis %1"),
                                QStringLiteral("„März 1997: -1.895,46 %1“")})
        QVERIFY2(text.contains(line.arg(unit)), qPrintable(line.arg(unit)));
    // In a EUR ledger the DM sentence must be gone, not merely joined by the EUR one.
    QCOMPARE(text.contains(QStringLiteral("Alle Beträge sind in DM.")), !euro);
    // The changeover's own topic speaks of both currencies in either ledger.
    QVERIFY(text.contains(QStringLiteral("1 EUR = 1,95583 DM")));
}

ZELVIN_WIDGET_TEST_MAIN(tst_eurotexts)
#include "tst_eurotexts.moc"
