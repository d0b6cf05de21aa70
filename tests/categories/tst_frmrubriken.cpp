/*
 * Runs the category evaluation against a ledger with known bookings: income and expenses on two
 * accounts, a deleted category, a booking of the previous year and a transfer. init posts the
 * bookings first and builds the dialog last, because the dialog already has its figures before it
 * is shown. The tests choose an account or a period, apply it with Return or cmdAnzeigen, and
 * compare the texts of the table, the bookings list, the chart title, the messages and the
 * exported file.
 */
#include "categories/frmrubriken.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"
#include "bookings/posting.h"
#include "driving.h"
#include "testledger.h"
#include "testmain.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;

namespace {

QStringList tableRows(const frmRubriken& d)
{
    QStringList rows;
    // Reads the display texts through the model, so columns that come and go with the budget are
    // included and an empty cell leaves nothing after its separator.
    const QAbstractItemModel* model = d.dbgRubriken->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// The bookings listed below the table: "date amount remark" per row.
QStringList bookingRows(const frmRubriken& d)
{
    // Each line is built from date, account, amount and remark, as in "03.03.1997 Girokonto
    // -1.200,00 März"; column 2 is passed over.
    QStringList rows;
    const QAbstractItemModel* model = d.dbgBuchungen->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(model->index(r, 0).data().toString(), model->index(r, 1).data().toString(),
                         model->index(r, 3).data().toString(), model->index(r, 4).data().toString());
    return rows;
}

// The fields already hold a date, so it is selected and deleted first. No Return is sent: the
// caller decides how the period is applied.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

class tst_frmrubriken : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTheCurrentYearWithEveryControlInTheTabRound();
    void accountAndPeriodByKeysAndBookingsOfAChosenCategory();
    void barClickListsThatCategory();
    void overBudgetInRed();
    void monthAndYearChosenInTheLists();
    void badPeriodsAreRefused_data();
    void badPeriodsAreRefused();
    void exportWritesTheTable();

private:
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmRubriken> m_dialog;
    int m_giro = 0;
};

void tst_frmrubriken::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const int giro = m_giro = l.addKonto(QStringLiteral("Girokonto"));
    const int bargeld = l.addKonto(QStringLiteral("Bargeld"));
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    const int essen = l.addRubrik(QStringLiteral("Lebensmittel"));
    const int umbuchung = l.addRubrik(QStringLiteral("Umbuchung"));
    // The end date of 1997-04-01 makes the category deleted on the ledger's day, 31.05.1997; its
    // February booking still counts, with "(gelöscht)" after the name.
    const int alt = l.addRubrik(QStringLiteral("Omas 'Geschenke'"), QStringLiteral("1997-04-01")); // deleted
    l.addBuchung(giro, gehalt, 250000, QDate(1996, 12, 1)); // last year
    l.addBuchung(giro, gehalt, 285055, QDate(1997, 3, 1));
    l.addBuchung(giro, miete, -120000, QDate(1997, 3, 3), QStringLiteral("März"));
    l.addBuchung(giro, miete, -120000, QDate(1997, 4, 3), QStringLiteral("April"));
    l.addBuchung(bargeld, essen, -4550, QDate(1997, 4, 12));
    l.addBuchung(bargeld, alt, 2000, QDate(1997, 2, 14));
    // Moves 200,00 from Girokonto to Bargeld. The negative amount belongs to transfer.account;
    // with the counter booking on the other account the sum over all accounts is unchanged.
    Posting transfer;
    transfer.amount = -20000;
    transfer.account = giro;
    transfer.counterAccount = bargeld;
    transfer.withCounterBooking = true;
    transfer.category = umbuchung;
    transfer.date = QDate(1997, 4, 1);
    transfer.remark = QStringLiteral("-");
    postBooking(l.db(), transfer);
    m_dialog = std::make_unique<frmRubriken>(l.context(), nullptr);
}

void tst_frmrubriken::cleanup()
{
    m_dialog.reset();
    m_ledger.reset();
}

// Checks the state before any input. Shares are taken within each side: Gehalt is 2.850,55 of
// 2.870,55 income, 99,3 %, and Miete 2.400,00 of 2.445,50 expenses, 98,1 %. The rows run from the
// largest balance to the smallest, whatever the sign, and "Summe" has no share. In the expected
// list mid(1) drops the single header string, so the comparison begins with Gehalt.
void tst_frmrubriken::opensOnTheCurrentYearWithEveryControlInTheTabRound()
{
    frmRubriken& d = *m_dialog;
    QCOMPARE(d.txtVon->text(), QStringLiteral("01.01.1997"));
    QCOMPARE(d.txtBis->text(), QStringLiteral("31.05.1997"));
    QCOMPARE(helpTopicOf(&d), HelpTopic::CategoryFigures);
    // All accounts: the transfer is neither; last year's salary is not in the period.
    QCOMPARE(tableRows(d), (QStringList{"Rubrik | Einnahmen (DM) | Ausgaben (DM) | Saldo (DM) | Anteil"}.mid(1)
                            + QStringList{"Gehalt | 2.850,55 | 0,00 | 2.850,55 | 99,3 %",
                                          "Miete | 0,00 | -2.400,00 | -2.400,00 | 98,1 %",
                                          "Lebensmittel | 0,00 | -45,50 | -45,50 | 1,9 %",
                                          "Omas 'Geschenke' (gelöscht) | 20,00 | 0,00 | 20,00 | 0,7 %",
                                          "Summe | 2.870,55 | -2.445,50 | 425,05 | "}));
    QCOMPARE(d.dbgRubriken->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Einnahmen (DM)"));
    QCOMPARE(d.chtRubriken->chart()->title(), QStringLiteral("Alle Konten, 01.01.1997 bis 31.05.1997"));
    QVERIFY(d.lblHinweis->text().contains(QStringLiteral("Umbuchungen")));
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.optAlleKonten);
    // optKonto is not in the round because Qt treats the radio buttons of a group as one tab stop,
    // at the checked one.
    ZELVIN_COMPARE_TAB_ORDER(d.optAlleKonten, (QStringList{"optAlleKonten", "cboKonto", "cboMonat", "cboJahr", "txtVon", "txtBis", "cmdAnzeigen",
                                                           "dbgRubriken", "dbgBuchungen", "cmdDrucken", "cmdExportieren",
                                                           "cmdEnde"}));
}

// Narrows the figures to one account and two months, then walks through the table to see which
// bookings are listed. Shares are now of that account's sums: Miete with 2.400,00 of 2.600,00 has
// 92,3 %, the transfer with 200,00 has 7,7 %. Bookings on Bargeld drop out.
void tst_frmrubriken::accountAndPeriodByKeysAndBookingsOfAChosenCategory()
{
    frmRubriken& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    QVERIFY(d.optKonto->isChecked());
    typeInto(d.txtVon, QStringLiteral("1.3.97"));
    typeInto(d.txtBis, QStringLiteral("30.4.1997"));
    QTest::keyClick(d.txtBis, Qt::Key_Return); // the default button
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(d.txtVon->text(), QStringLiteral("01.03.1997"));
    // For one account the transfer is money out of it.
    QCOMPARE(tableRows(d), (QStringList{"Gehalt | 2.850,55 | 0,00 | 2.850,55 | 100,0 %",
                                        "Miete | 0,00 | -2.400,00 | -2.400,00 | 92,3 %",
                                        "Umbuchung | 0,00 | -200,00 | -200,00 | 7,7 %",
                                        "Summe | 2.850,55 | -2.600,00 | 250,55 | "}));
    QCOMPARE(d.chtRubriken->chart()->title(), QStringLiteral("Girokonto, 01.03.1997 bis 30.04.1997"));

    // A click on the row of "Miete" lists its bookings of the period and the account; the arrow key
    // goes on to the next category.
    const QRect miete = d.dbgRubriken->visualRect(d.dbgRubriken->model()->index(1, 0));
    QTest::mouseClick(d.dbgRubriken->viewport(), Qt::LeftButton, {}, miete.center());
    QCOMPARE(bookingRows(d), (QStringList{"03.03.1997 Girokonto -1.200,00 März", "03.04.1997 Girokonto -1.200,00 April"}));
    QCOMPARE(d.lblBuchungen->text(), QStringLiteral("Buchungen der Rubrik Miete:"));
    QTest::keyClick(d.dbgRubriken, Qt::Key_Down);
    // Row 2 is Umbuchung; of the transfer's two halves the one on the chosen account is listed.
    QCOMPARE(bookingRows(d), QStringList{"01.04.1997 Girokonto -200,00 -"});
    // The "Summe" row is no category: nothing is listed.
    QTest::keyClick(d.dbgRubriken, Qt::Key_Down);
    QCOMPARE(bookingRows(d), QStringList());
}

void tst_frmrubriken::barClickListsThatCategory()
{
    frmRubriken& d = *m_dialog;
    d.resize(900, 760);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // value(0) yields null for a chart without series, and the cast yields null for another kind
    // of series; QVERIFY ends the test before bars is used.
    auto* bars = qobject_cast<QAbstractBarSeries*>(d.chtRubriken->chart()->series().value(0));
    QVERIFY(bars);
    // Bar set 1 holds the expenses, one value per category; the "Summe" row has no bar.
    QCOMPARE(bars->barSets().value(1)->count(), 4);
    // The bars stand from the bottom up: "Miete" (the second row) is the third of four; its expenses
    // reach to the left of zero. A click half way along them:
    QTest::qWait(0);
    QChart* chart = d.chtRubriken->chart();
    // The point is given in chart values: -1200 is half of -2.400,00, and 2 is the place of table
    // row 1 counted from the bottom, 4 - 1 - 1. It is mapped from the series to the chart, to the
    // scene and last to the viewport, where the mouse event needs it.
    const QPointF scene = chart->mapToScene(chart->mapToPosition(QPointF(-1200.0, 2.0), bars));
    QTest::mouseClick(d.chtRubriken->viewport(), Qt::LeftButton, {}, d.chtRubriken->mapFromScene(scene));
    QCOMPARE(d.dbgRubriken->currentIndex().row(), 1);
    QCOMPARE(bookingRows(d).size(), 2);
}

// With a budget the table shows it beside what was spent; a category over its budget in red.
void tst_frmrubriken::overBudgetInRed()
{
    TestLedger& l = *m_ledger;
    l.db().run(QStringLiteral("INSERT INTO Budget (RubrikID, Monat, Betrag) SELECT ID, '1997-03', 100000 FROM Rubrik WHERE Bezeichnung = 'Miete'"));
    l.db().run(QStringLiteral("INSERT INTO Budget (RubrikID, Monat, Betrag) SELECT ID, '1997-04', 5000 FROM Rubrik WHERE Bezeichnung = 'Lebensmittel'"));
    // A dialog of its own: the one from init was built before the budget was inserted.
    frmRubriken d(l.context(), nullptr);
    // One planned month counts against the spending of the whole period: 1.000,00 - 2.400,00
    // leaves -1.400,00, while 50,00 - 45,50 leaves 4,50 for Lebensmittel.
    QCOMPARE(tableRows(d).value(1), QStringLiteral("Miete | 0,00 | -2.400,00 | -2.400,00 | 98,1 % | 1.000,00 | -1.400,00"));
    QCOMPARE(tableRows(d).value(2), QStringLiteral("Lebensmittel | 0,00 | -45,50 | -45,50 | 1,9 % | 50,00 | 4,50"));
    const QAbstractItemModel* model = d.dbgRubriken->model();
    QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Rest (DM)"));
    const QColor over = model->index(1, 6).data(Qt::ForegroundRole).value<QBrush>().color();
    // Compares channels by a margin instead of one exact colour, so another shade of red still
    // passes.
    QVERIFY2(over.red() > over.green() + 80, qPrintable(over.name()));
    QVERIFY(!model->index(2, 6).data(Qt::ForegroundRole).isValid());
    // One account's figures stand without the budget, which is planned for all accounts.
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    QTest::mouseClick(d.cmdAnzeigen, Qt::LeftButton);
    // The model pointer was fetched before the click, so the dialog must keep the same model and
    // take the two budget columns out of it.
    QCOMPARE(model->columnCount(), 5);
}

// As in the report selection: a month or the whole year of a year, by keys; the period of the current
// month or year ends today.
void tst_frmrubriken::monthAndYearChosenInTheLists()
{
    frmRubriken& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.cboMonat->currentText(), QStringLiteral("ganzes Jahr"));
    QCOMPARE(d.cboJahr->currentText(), QStringLiteral("1997"));
    choose(d.cboMonat, QStringLiteral("März"));
    QCOMPARE(d.txtVon->text(), QStringLiteral("01.03.1997"));
    QCOMPARE(d.txtBis->text(), QStringLiteral("31.03.1997"));
    choose(d.cboMonat, QStringLiteral("Mai")); // today is the 31st
    QCOMPARE(d.txtBis->text(), QStringLiteral("31.05.1997"));
    choose(d.cboJahr, QStringLiteral("1996"));
    QCOMPARE(d.txtVon->text(), QStringLiteral("01.05.1996"));
    choose(d.cboMonat, QStringLiteral("ganzes Jahr"));
    QCOMPARE(d.txtVon->text(), QStringLiteral("01.01.1996"));
    QCOMPARE(d.txtBis->text(), QStringLiteral("31.12.1996"));
    QTest::keyClick(d.cboMonat, Qt::Key_Return); // the default button
    QCOMPARE(tableRows(d), (QStringList{"Gehalt | 2.500,00 | 0,00 | 2.500,00 | 100,0 %", "Summe | 2.500,00 | 0,00 | 2.500,00 | "}));
    choose(d.cboJahr, QStringLiteral("1997"));
    QCOMPARE(d.txtBis->text(), QStringLiteral("31.05.1997")); // up to today
}

void tst_frmrubriken::badPeriodsAreRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no date") << "31.02.1997" << "31.05.1997"
                             << "Sie haben kein korrektes Datum eingegeben. Bitte berichtigen." << "txtVon";
    QTest::newRow("no end") << "01.01.1997" << "1.1" << "Sie haben kein korrektes Datum eingegeben. Bitte berichtigen." << "txtBis";
    // Both end months count: January 1950 to December 1999 is 50 × 12 = 600, and January 2000
    // makes 601, one over the limit.
    QTest::newRow("601 months") << "01.01.1950" << "01.01.2000"
                                << "Der Zeitraum umfasst 601 Monate; ausgewertet werden höchstens 600 Monate (50 Jahre)." << "txtVon";
}

void tst_frmrubriken::badPeriodsAreRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    frmRubriken& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const QStringList before = tableRows(d);
    typeInto(d.txtVon, from);
    typeInto(d.txtBis, to);
    QTest::mouseClick(d.cmdAnzeigen, Qt::LeftButton);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines.first(), message);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(tableRows(d), before);
}

void tst_frmrubriken::exportWritesTheTable()
{
    frmRubriken& d = *m_dialog;
    const QString file = QDir(m_ledger->dir()).filePath(QStringLiteral("Rubriken.csv"));
    QString proposed;
    // Stands in for the file question: it notes the proposed path and answers with one in the
    // ledger's directory. Both locals are captured by reference, so it may be called only while
    // this test runs.
    d.askExportFile = [&](const QString& proposal) {
        proposed = proposal;
        return file;
    };
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier); // "E&xportieren ...", clicked a moment later
    QTRY_VERIFY(!proposed.isEmpty());
    QVERIFY(proposed.endsWith(QStringLiteral("/Rubriken.csv")));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The first three bytes, the length of a UTF-8 byte order mark, are skipped before decoding.
    const QStringList lines = QString::fromUtf8(written.readAll().mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(4), QStringLiteral("Omas 'Geschenke' (gelöscht);20,00;0,00;20,00;0,70"));
    QCOMPARE(lines.value(5), QStringLiteral("Summe;2870,55;-2445,50;425,05;"));
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmrubriken)
#include "tst_frmrubriken.moc"
