/*
 * Drives the window of the monthly history with keys, clicks and replaced file-name questions, and
 * compares what its table, chart, messages, pictures and PDF files then hold. Before each test
 * function and data row a fresh ledger with six bookings is built and a window is opened on it, so
 * the expected figures all trace back to those bookings. A modal dialog holds up the call that
 * opens it: its handler is therefore registered before the click, notes what it sees and closes
 * the dialog, and the comparing follows after the click. Tests that change the database or the
 * palette build a second window once the change is made.
 */
#include "history/frmverlauf.h"
#include "history/historychart.h"
#include "history/historytable.h"
#include "history/monthlyhistory.h"
#include "common/readablecolour.h"
#include "core/dates.h"
#include "mainwindow/frmzelvin.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"
#include "closing/freezing.h"
#include "driving.h"
#include "files.h"
#include "fulldisk.h"
#include "modalscript.h"
#include "pdftext.h"
#include "testledger.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QAction>
#include <QBarSet>
#include <QChart>
#include <QCategoryAxis>
#include <QChartView>
#include <QGraphicsLayout>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QRadioButton>
#include <QSettings>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;
using zelvin::test::ModalScript;
using zelvin::test::DialogSeen;
using zelvin::test::answerFileDialog;
using zelvin::test::cancelFileDialog;

namespace {

// The table under the chart, row by row, its cells joined by " | ".
QStringList tableRows(const frmVerlauf& d)
{
    // One string per row lets a test compare a whole row at once, with the display text as the
    // user reads it: an empty cell still leaves its separator, so "Summe | 0,00 | 0,00 | 0,00 | "
    // ends in a blank.
    QStringList rows;
    const QAbstractItemModel* model = d.dbgVerlauf->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// Types into a field as the user does: Tab onto it selected whole, then the keys.
void typeInto(QLineEdit* field, const QString& text)
{
    // The key events go straight to the field, so this also works on a window that was never
    // shown. With an empty text only the Backspace counts, and the field is left empty; the
    // "empty" row of the refusals depends on that.
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The chart mixes bars, lines and, after a freeze, one more series, so the bars are found by their
// type and not by their position. Gives nullptr when the chart holds no bars; callers use the
// result at once, so a missing series would crash the test.
QStackedBarSeries* barsOf(const frmVerlauf& d)
{
    for (QAbstractSeries* series : d.chtVerlauf->chart()->series())
        if (auto* bars = qobject_cast<QStackedBarSeries*>(series))
            return bars;
    return nullptr;
}

// Gives the names in the order the series were added to the chart, and the tests compare that
// order too. Series of other types, such as the bars, are passed over.
QStringList lineNames(const frmVerlauf& d)
{
    QStringList names;
    for (QAbstractSeries* series : d.chtVerlauf->chart()->series())
        if (qobject_cast<QLineSeries*>(series))
            names << series->name();
    return names;
}

// Needs the exact name the legend shows. The balance line exists only while an account is shown,
// so a caller asking for it must choose an account first; otherwise the result is nullptr.
QLineSeries* lineNamed(const frmVerlauf& d, const QString& name)
{
    for (QAbstractSeries* series : d.chtVerlauf->chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series); line && line->name() == name)
            return line;
    return nullptr;
}

// Prints what the window shows through the preview's "Als PDF speichern ..." into the file.
void printToPdf(frmVerlauf& d, const QString& pdf)
{
    // Taken by value: the hook stays in the window after this function has returned, when a
    // reference to the parameter would dangle.
    d.askPdfFile = [pdf](const QString&) { return pdf; };
    // Has to stand before the click on cmdDrucken, which returns only after the preview is closed.
    // The handler must press cmdSchliessen itself, or the test would wait for a user who never
    // comes.
    zelvin::test::onNextModal([&](QWidget* preview) {
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdPdf")), Qt::LeftButton);
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdSchliessen")), Qt::LeftButton);
    });
    QTest::mouseClick(d.cmdDrucken, Qt::LeftButton);
}

} // namespace

// Makes Answer a type QVariant can carry, so that it can be a column of test data. The macro has
// to stand at global scope, hence the full name.
Q_DECLARE_METATYPE(zelvin::Answer)

class tst_frmverlauf : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and for a function with data
    // once more for each row; nothing one row changes in the ledger reaches the next.
    void init();
    void cleanup();
    void opensWithTheLastTwelveMonthsOfAllAccounts();
    void aSettingsFileThatCannotBeUsedIsSaidOncePerRun();
    void accountChosenByKeysShowsItsBalance();
    // A slot ending in _data fills the table of rows for the slot of the same name, which then
    // runs once per row and reads its columns with QFETCH by name and type.
    void monthAxisLabelsAreReadable_data();
    void monthAxisLabelsAreReadable();
    void categoryAndDeletedAccount_data();
    void categoryAndDeletedAccount();
    void refusesWhatItCannotShow_data();
    void refusesWhatItCannotShow();
    void frozenMonthsAreMarked();
    void pointerOnABarShowsMonthAndAmount();
    void savesThePictureAsPng_data();
    void savesThePictureAsPng();
    void pictureThatCannotBeWrittenLeavesNoFile_data();
    void pictureThatCannotBeWrittenLeavesNoFile();
    void aPictureOntoALinkToTheLedgerIsRefused();
    void printsChartAndTableThroughThePreview();
    void printedTableGoesOnAboveEachFooter();
    void chartFollowsThePalette_data();
    void chartFollowsThePalette();
    void aPdfNamedWithoutEndingGetsIt();
    void aPdfThatCannotBeWrittenIsSaidAndThePreviewStays();
    void keepsItsSizeForTheNextRun_data();
    void keepsItsSizeForTheNextRun();
    void mainWindowOpensItFromTheServiceMenu();

private:
    // Declared before the window, so that it is destroyed after it: the window is built on the
    // context of this ledger.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmVerlauf> m_dialog;
    // The id of "Girokonto" as the ledger assigned it, kept so that a test can compare it with the
    // choice the window made.
    int m_giro = 0;
};

// 31.05.1997: the default period is May 1996 to April 1997.
void tst_frmverlauf::init()
{
    // The ledger comes first, because the window is built from its context; the bookings are in it
    // before that too, as the window shows its twelve months without a click on cmdAnzeigen.
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const int giro = m_giro = l.addKonto(QStringLiteral("Girokonto"));
    const int bargeld = l.addKonto(QStringLiteral("Bargeld"));
    // The second argument is the day of deletion. The apostrophes in the name are there on
    // purpose: they must come through the list, the query and the chart's title unharmed.
    const int alt = l.addKonto(QStringLiteral("Omas 'Sparbuch'"), QStringLiteral("1997-01-31")); // deleted
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    // Amounts are whole cents: 100000 is 1.000,00. This booking lies one day before May 1996, so
    // it shows in no month but is contained in each balance of the Girokonto.
    l.addBuchung(giro, gehalt, 100000, QDate(1996, 4, 30)); // before the period: the opening balance
    // Together with the next booking this makes March the one month with both income and expenses:
    // 2.850,55 - 1.895,46 = 955,09, and with the opening 1.000,00 a balance of 1.955,09.
    l.addBuchung(giro, gehalt, 285055, QDate(1997, 3, 1));
    l.addBuchung(giro, miete, -189546, QDate(1997, 3, 31));
    l.addBuchung(bargeld, miete, -5000, QDate(1997, 4, 2));
    // Booked while the account still existed; it is deleted on 31.01.1997. Being the only booking
    // of December, it shows by itself whether a deleted account is counted.
    l.addBuchung(alt, gehalt, 2500, QDate(1996, 12, 24));
    l.addBuchung(giro, gehalt, 77700, QDate(1997, 5, 2)); // in the current month: not in the period
    m_dialog = std::make_unique<frmVerlauf>(l.context(), nullptr);
}

void tst_frmverlauf::cleanup()
{
    // The window goes first, as it still refers to the ledger's context. Resetting a pointer a
    // test has already emptied does nothing.
    m_dialog.reset();
    m_ledger.reset();
}

void tst_frmverlauf::opensWithTheLastTwelveMonthsOfAllAccounts()
{
    frmVerlauf& d = *m_dialog;
    QCOMPARE(d.objectName(), QStringLiteral("frmVerlauf"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Verlauf der Monate"));
    QVERIFY(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(d.isSizeGripEnabled());
    QCOMPARE(helpTopicOf(&d), HelpTopic::History);
    QVERIFY(d.optAlleKonten->isChecked());
    QCOMPARE(d.txtVon->text(), QStringLiteral("05.1996"));
    QCOMPARE(d.txtBis->text(), QStringLiteral("04.1997"));
    QVERIFY(d.cmdAnzeigen->isDefault());
    QCOMPARE(d.cmdBild->text(), QStringLiteral("Als &Bild speichern ..."));
    QCOMPARE(d.cmdDrucken->text(), QStringLiteral("&Drucken ..."));
    // Every caption with an access key has one of its own.
    QStringList keys;
    // Buttons and labels are the controls whose captions can carry an access key; for other
    // widgets the text stays empty and they are skipped.
    for (const QWidget* control : d.findChildren<QWidget*>()) {
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            text = button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(control))
            text = label->text();
        // Only the first ampersand counts, and one at the very end of a caption has no letter
        // after it. "Als &Bild speichern ..." gives "b".
        const qsizetype amp = text.indexOf(u'&');
        if (amp < 0 || amp + 1 >= text.size())
            continue;
        keys << text.mid(amp + 1, 1).toLower();
    }
    // Sorting makes the comparison independent of the order of the controls. A letter used twice
    // would stand twice in the list and fail it, and so would a control added without being
    // entered here.
    keys.sort();
    QCOMPARE(keys, (QStringList{"a", "b", "d", "e", "i", "k", "r", "v", "z"}));
    // Live accounts first, then the deleted one, marked.
    QStringList accounts;
    for (int i = 0; i < d.cboKonto->count(); ++i)
        accounts << d.cboKonto->itemText(i);
    QCOMPARE(accounts, (QStringList{"Bargeld", "Girokonto", "Omas 'Sparbuch' (gelöscht)"}));
    // No account is chosen beforehand: -1 is what lets the refusal "Bitte wählen Sie noch ein
    // Konto aus." come up later.
    QCOMPARE(d.cboKonto->currentIndex(), -1);

    // Twelve months and their sum; the deleted account's booking counts for all accounts.
    const QStringList rows = tableRows(d);
    // Row 0 is May 1996, so December is row 7, March row 10 and April row 11; row 12 is the sum.
    // The other tests use the same indices as long as they keep the default period.
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows.first(), QStringLiteral("Mai 1996 | 0,00 | 0,00 | 0,00"));
    QCOMPARE(rows[7], QStringLiteral("Dezember 1996 | 25,00 | 0,00 | 25,00"));
    QCOMPARE(rows[10], QStringLiteral("März 1997 | 2.850,55 | -1.895,46 | 955,09"));
    QCOMPARE(rows[11], QStringLiteral("April 1997 | 0,00 | -50,00 | -50,00"));
    // Income 25,00 + 2.850,55 = 2.875,55; expenses -1.895,46 - 50,00 = -1.945,46; left over
    // 930,09. Neither the booking of 30.04.1996 nor that of 02.05.1997 is in it.
    QCOMPARE(rows[12], QStringLiteral("Summe | 2.875,55 | -1.945,46 | 930,09"));
    // The bars have one value for each month and none for the sum, which would dwarf the months.
    QCOMPARE(barsOf(d)->barSets().first()->count(), 12);
    // A balance line is drawn for a single account only; for all accounts "Übrig" stands alone,
    // just as the table has no balance column then.
    QCOMPARE(lineNames(d), QStringList{"Übrig"});
    QCOMPARE(d.chtVerlauf->chart()->title(), QStringLiteral("Alle Konten, Mai 1996 bis April 1997"));

    d.show();
    // Focus is only certain in an active window, so the tests that look at it wait for activation
    // and not merely for the window to appear.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.optAlleKonten);
    // The options are one group: Tab enters it at the chosen one.
    ZELVIN_COMPARE_TAB_ORDER(d.optAlleKonten, (QStringList{"optAlleKonten", "cboKonto", "cboRubrik", "txtVon", "txtBis",
                                                           "cmdAnzeigen", "dbgVerlauf", "cmdBild", "cmdDrucken", "cmdEnde"}));
}

void tst_frmverlauf::accountChosenByKeysShowsItsBalance()
{
    frmVerlauf& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Choosing an entry in the list must switch the option to "Konto" by itself; the next line
    // checks that nobody has to click the option as well.
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    QVERIFY(d.optKonto->isChecked());
    // Both short forms are accepted, a month of one digit and a year of two. Showing the months
    // writes them back in full, "2.97" as "02.1997".
    typeInto(d.txtVon, QStringLiteral("2.97"));
    typeInto(d.txtBis, QStringLiteral("4.1997"));
    QTest::keyClick(d.txtBis, Qt::Key_Return); // the default button
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(d.txtVon->text(), QStringLiteral("02.1997"));
    // February has no booking and still shows 1.000,00, the booking made before the period. March
    // adds 955,09 and April carries 1.955,09 on. The sum has no balance: adding up month-end
    // balances would mean nothing.
    QCOMPARE(tableRows(d), (QStringList{"Februar 1997 | 0,00 | 0,00 | 0,00 | 1.000,00",
                                        "März 1997 | 2.850,55 | -1.895,46 | 955,09 | 1.955,09",
                                        "April 1997 | 0,00 | 0,00 | 0,00 | 1.955,09",
                                        "Summe | 2.850,55 | -1.895,46 | 955,09 | "}));
    QCOMPARE(lineNames(d), (QStringList{"Übrig", "Kontostand am Monatsende"}));
    QCOMPARE(d.chtVerlauf->chart()->title(), QStringLiteral("Girokonto, Februar 1997 bis April 1997"));
    // The choice is compared by id as well, since the title alone would not show that the right
    // record was read.
    QCOMPARE(d.history().choice.id, m_giro);
}

void tst_frmverlauf::monthAxisLabelsAreReadable_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("labels");
    // The columns are the period as typed and the labels expected from left to right. The rows
    // stand in pairs around the limits: 18 and 19 months, 32 and 33 years.
    QTest::newRow("twelve months") << "05.1996" << "04.1997"
                                   << QStringList{"Mai 96", "Jun 96", "Jul 96", "Aug 96", "Sep 96", "Okt 96", "Nov 96",
                                                  "Dez 96", "Jan 97", "Feb 97", "Mär 97", "Apr 97"};
    QTest::newRow("eighteen months, each labelled") << "01.1996" << "06.1997"
                                                    << QStringList{"Jan 96", "Feb 96", "Mär 96", "Apr 96", "Mai 96",
                                                                   "Jun 96", "Jul 96", "Aug 96", "Sep 96", "Okt 96",
                                                                   "Nov 96", "Dez 96", "Jan 97", "Feb 97", "Mär 97",
                                                                   "Apr 97", "Mai 97", "Jun 97"};
    // One month more than the row before, and the month labels give way to years. 1997 is labelled
    // although only seven of its months belong to the period.
    QTest::newRow("nineteen months: the years") << "01.1996" << "07.1997" << QStringList{"1996", "1997"};
    QTest::newRow("three years") << "01.1995" << "12.1997" << QStringList{"1995", "1996", "1997"};
    // 1980 begins at the left edge and gets no label; the even years inside the period do, from
    // 1982 to 1998.
    QTest::newRow("twenty years: every second year begins") << "01.1980" << "12.1999"
                                                            << QStringList{"1982", "1984", "1986", "1988", "1990", "1992",
                                                                           "1994", "1996", "1998"};
    QTest::newRow("thirty-two years: every second year begins")
        << "01.1966" << "12.1997"
        << QStringList{"1968", "1970", "1972", "1974", "1976", "1978", "1980", "1982", "1984", "1986", "1988", "1990",
                       "1992", "1994", "1996"};
    // 1966 to 1997 is 32 years and still has a label for every second one. With 1965 it is 33, and
    // only years divisible by five remain; 1965 itself is divisible but lies at the edge.
    QTest::newRow("thirty-three years: every fifth") << "01.1965" << "12.1997"
                                                     << QStringList{"1970", "1975", "1980", "1985", "1990", "1995"};
    QTest::newRow("forty years: every fifth") << "01.1987" << "12.2026"
                                              << QStringList{"1990", "1995", "2000", "2005", "2010", "2015", "2020", "2025"};
    QTest::newRow("fifty years") << "01.1950" << "12.1999"
                                 << QStringList{"1955", "1960", "1965", "1970", "1975", "1980", "1985", "1990", "1995"};
}

// Each label of the months' axis stands whole in its room, at a size the window is often given.
void tst_frmverlauf::monthAxisLabelsAreReadable()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, labels);
    frmVerlauf& d = *m_dialog;
    d.resize(820, 640);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    typeInto(d.txtVon, from);
    typeInto(d.txtBis, to);
    QTest::keyClick(d.txtBis, Qt::Key_Return);
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QChart* chart = d.chtVerlauf->chart();
    // The new chart is laid out by posted events. Without handling them and activating the layout
    // here, positions would be measured on a plot area that is not yet final.
    QCoreApplication::sendPostedEvents();
    chart->layout()->activate();
    auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // Has to hold before the loop below, which walks the expected labels and asks the axis for the
    // stretch of each one by its text.
    QCOMPARE(axis->categoriesLabels(), labels);
    const QFontMetricsF metrics(axis->labelsFont());
    // Turns a value on the month axis into pixels across the chart. Only the horizontal part is
    // used, so the 0 for the amount does not matter.
    const auto x = [&](qreal value) { return chart->mapToPosition(QPointF(value, 0), barsOf(d)).x(); };
    const bool onTicks = axis->labelsPosition() == QCategoryAxis::AxisLabelsPositionOnValue;
    for (int i = 0; i < labels.size(); ++i) {
        // A label on a tick has the room to the ticks beside it; one in the middle of its stretch that stretch.
        const qreal end = axis->endValue(labels[i]);
        // The stretch of a label starts where the one before it ends; the first has none before it
        // and asks the axis for its start.
        const qreal start = i == 0 ? axis->startValue(labels[i]) : axis->endValue(labels[i - 1]);
        const qreal next = i + 1 < labels.size() ? axis->endValue(labels[i + 1]) : axis->max();
        // A label on a tick is centred there and reaches half its width to each side. If each is
        // narrower than the gap to its neighbour, the two halves that meet in a gap cannot
        // overlap.
        const qreal room = onTicks ? std::min(x(end) - x(start), x(next) - x(end)) : x(end) - x(start);
        // Strictly less: two labels that just touch would read as one word. The message gives both
        // widths, because the result depends on the font of the machine.
        QVERIFY2(metrics.horizontalAdvance(labels[i]) < room,
                 qPrintable(QStringLiteral("%1: %2 px in %3 px").arg(labels[i]).arg(metrics.horizontalAdvance(labels[i])).arg(room)));
    }
}

void tst_frmverlauf::categoryAndDeletedAccount_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("entry");
    // The December row is enough to tell the cases apart: a single account adds its balance as a
    // fifth cell, a category has no balance and stops after four.
    QTest::addColumn<QString>("december");
    QTest::newRow("a category") << "optRubrik" << "Gehalt" << "Dezember 1996 | 25,00 | 0,00 | 25,00";
    QTest::newRow("a deleted account") << "optKonto" << "Omas 'Sparbuch' (gelöscht)"
                                       << "Dezember 1996 | 25,00 | 0,00 | 25,00 | 25,00";
}

void tst_frmverlauf::categoryAndDeletedAccount()
{
    QFETCH(QString, option);
    QFETCH(QString, entry);
    QFETCH(QString, december);
    frmVerlauf& d = *m_dialog;
    // Each option has its own list. The option's object name chooses between them and also serves
    // to find the radio button below.
    QComboBox* list = option == QLatin1String("optRubrik") ? d.cboRubrik : d.cboKonto;
    choose(list, entry);
    QVERIFY(d.findChild<QRadioButton*>(option)->isChecked());
    QTest::mouseClick(d.cmdAnzeigen, Qt::LeftButton);
    // value(7) gives an empty string if the table is shorter, so a missing row is a failed
    // comparison and not a crash.
    QCOMPARE(tableRows(d).value(7), december);
    // The entry stands in the title exactly as in the list, with "(gelöscht)" for the deleted
    // account.
    QVERIFY(d.chtVerlauf->chart()->title().startsWith(entry + QStringLiteral(", Mai 1996")));
}

void tst_frmverlauf::refusesWhatItCannotShow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    // The control that must have the focus after the message, so that the user can correct the
    // entry at once.
    QTest::addColumn<QString>("focus");
    // January 1950 to January 2000 counts both ends: 50 x 12 + 1 = 601, the shortest period that
    // is refused.
    QTest::newRow("601 months") << "optAlleKonten" << "01.1950" << "01.2000"
                                << "Der Zeitraum umfasst 601 Monate; die Grafik zeigt höchstens 600 Monate (50 Jahre).\n"
                                   "Bitte wählen Sie einen kürzeren Zeitraum."
                                << "txtVon";
    // Both months are valid by themselves; only their order is wrong, and the focus goes to the
    // first field.
    QTest::newRow("end before the beginning") << "optAlleKonten" << "04.1997" << "03.1997"
                                              << "Der Monat unter „Bis“ liegt vor dem Monat unter „Von“.\nBitte berichtigen."
                                              << "txtVon";
    // Here the second field is at fault, so the focus must go there and not always to txtVon.
    QTest::newRow("no month") << "optAlleKonten" << "01.1997" << "13.1997"
                              << "Sie haben keinen korrekten Monat eingegeben (zum Beispiel 03.1997).\nBitte berichtigen."
                              << "txtBis";
    QTest::newRow("empty") << "optAlleKonten" << "" << "03.1997"
                           << "Sie haben keinen korrekten Monat eingegeben (zum Beispiel 03.1997).\nBitte berichtigen."
                           << "txtVon";
    // The period is valid in this row and the next, so the message can only come from the missing
    // choice.
    QTest::newRow("no account chosen") << "optKonto" << "01.1997" << "03.1997"
                                       << "Bitte wählen Sie noch ein Konto aus." << "cboKonto";
    QTest::newRow("no category chosen") << "optRubrik" << "01.1997" << "03.1997"
                                        << "Bitte wählen Sie noch eine Rubrik aus." << "cboRubrik";
}

void tst_frmverlauf::refusesWhatItCannotShow()
{
    QFETCH(QString, option);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    frmVerlauf& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Taken before anything is typed, to show afterwards that a refused entry leaves the old table
    // standing.
    const QStringList before = tableRows(d);
    // The option is clicked itself: choosing from the list would switch it as well, but then
    // something would be chosen and nothing refused.
    QTest::mouseClick(d.findChild<QRadioButton*>(option), Qt::LeftButton);
    typeInto(d.txtVon, from);
    typeInto(d.txtBis, to);
    QTest::keyClick(d.txtBis, Qt::Key_Return);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(zelvin::test::focusedControlName(), focus);
    // Nothing else was drawn.
    QCOMPARE(tableRows(d), before);
    // The history behind the table must be unchanged too, since the printout is made from it.
    QCOMPARE(d.history().months.size(), 12);
}

void tst_frmverlauf::frozenMonthsAreMarked()
{
    // Marks all bookings as checked before the freeze, so that none left unchecked can stand in
    // its way; the next line makes sure that it was not refused.
    m_ledger->db().run(QStringLiteral("UPDATE Buchung SET gecheckt = 'ja'"));
    QVERIFY(!freezeBalances(m_ledger->db(), QDate(1997, 3, 31), m_ledger->clock().now()).refusal);
    // A new window, built after the freeze, reads the frozen state; the one from init was filled
    // before it.
    frmVerlauf d(m_ledger->context(), nullptr);
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    d.cmdAnzeigen->click();
    const QStringList rows = tableRows(d);
    // Inside the frozen stretch no figures are left, not even a balance. Only its last month,
    // March, has a known end balance, the one that the freeze booked.
    QCOMPARE(rows[9], QStringLiteral("Februar 1997 | festgeschrieben |  |  | "));
    // The balance booking of 31.03.1997 is no income: March is frozen; its end balance is known.
    QCOMPARE(rows[10], QStringLiteral("März 1997 | festgeschrieben |  |  | 1.955,09"));
    QCOMPARE(rows[11], QStringLiteral("April 1997 | 0,00 | 0,00 | 0,00 | 1.955,09"));
    // The balance of 1.955,09 was booked on a day inside the period, yet the income of the sum is
    // 0,00: it must not be counted as money earned.
    QCOMPARE(rows[12], QStringLiteral("Summe | 0,00 | 0,00 | 0,00 | "));
    QVERIFY(d.lblHinweis->text().contains(QStringLiteral("Festgeschrieben bis 31.03.1997")));
    // The hatched band over the eleven frozen months.
    QStringList names;
    // Looks at series of every type, since the band over the frozen months is found by its name
    // alone.
    for (QAbstractSeries* series : d.chtVerlauf->chart()->series())
        names << series->name();
    QVERIFY2(names.contains(QStringLiteral("festgeschrieben")), qPrintable(names.join(u',')));
    // Index 10 is March. The balance booking must not appear as an income bar of 1.955,09 either.
    QCOMPARE(barsOf(d)->barSets().first()->at(10), 0.0);
    // What was left is not known in a frozen month: the line goes over April alone.
    QLineSeries* left = lineNamed(d, QStringLiteral("Übrig"));
    QCOMPARE(left->count(), 1);
    // The x value is the month's index in the period, 11 for April, and not its place among the
    // points of the line.
    QCOMPARE(left->at(0), QPointF(11, 0.0));

    // All accounts: the freezing kept the booking of the account deleted before it. December shows it,
    // grey as a frozen month's figures, apart from the sum.
    QTest::mouseClick(d.optAlleKonten, Qt::LeftButton);
    d.cmdAnzeigen->click();
    const QStringList all = tableRows(d);
    QCOMPARE(all[7], QStringLiteral("Dezember 1996 | 25,00 | 0,00 | festgeschrieben"));
    QCOMPARE(all[8], QStringLiteral("Januar 1997 | festgeschrieben |  | "));
    // Only April is added up. The 25,00 of December is shown but left out, as the rest of that
    // frozen month is unknown and a sum with a part of it would mislead.
    QCOMPARE(all[12], QStringLiteral("Summe | 0,00 | -50,00 | -50,00"));
    const QAbstractItemModel* table = d.dbgVerlauf->model();
    // The model hands out the amount in cents beside its text, and the tone beside the colour, so
    // these checks do not depend on number format or palette.
    QCOMPARE(table->index(7, 1).data(HistoryTableModel::CentsRole).toLongLong(), 2500);
    QCOMPARE(table->index(7, 1).data(HistoryTableModel::ToneRole).toInt(), int(CellTone::Frozen));
    QCOMPARE(table->index(11, 2).data(HistoryTableModel::ToneRole).toInt(), int(CellTone::Negative));
    QCOMPARE(table->index(7, 1).data(Qt::ForegroundRole), table->index(8, 1).data(Qt::ForegroundRole));
    QVERIFY(table->index(11, 2).data(Qt::ForegroundRole) != table->index(7, 1).data(Qt::ForegroundRole));
    // A frozen month without figures has no amount at all; an amount of 0 would claim that nothing
    // was booked.
    QVERIFY(!table->index(8, 1).data(HistoryTableModel::CentsRole).isValid());
    // The chart counts in whole marks, the table's role in cents: 2500 there is 25.0 here.
    QCOMPARE(barsOf(d)->barSets().first()->at(7), 25.0);
    QVERIFY2(d.lblHinweis->text().contains(QStringLiteral("nur noch die Buchungen von Konten, die beim Festschreiben "
                                                          "schon gelöscht waren")),
             qPrintable(d.lblHinweis->text()));
    // December has a bar but no point on the line: what was left in that month is still not known,
    // so the line again consists of April alone.
    QCOMPARE(lineNamed(d, QStringLiteral("Übrig"))->count(), 1);
}

void tst_frmverlauf::pointerOnABarShowsMonthAndAmount()
{
    frmVerlauf& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QStackedBarSeries* bars = barsOf(d);
    QVERIFY(bars);
    // The middle of March's expenses bar (-1.895,46 DM), where the pointer rests.
    QChart* chart = d.chtVerlauf->chart();
    // Bars are centred on the month's index, so x = 10 hits the middle of March. -947 is about
    // half of -1.895,46 and therefore well inside the bar. From the chart's coordinates the point
    // goes to the scene and then to the view's viewport, which receives the mouse.
    const QPointF inScene = chart->mapToScene(chart->mapToPosition(QPointF(10, -947.0), bars));
    const QPoint onScreen = d.chtVerlauf->mapFromScene(inScene);
    QTest::mouseMove(d.chtVerlauf->viewport(), onScreen);
    // The hover reaches the bars through the event loop, so the text is waited for rather than
    // read at once.
    QTRY_COMPARE(d.pointedAt(), QStringLiteral("März 1997: -1.895,46 DM"));
    // About half of 2.850,55. Moving straight from one bar to the other within the same month
    // shows that the text follows the bar and not only the month.
    const QPointF incomeBar = chart->mapToScene(chart->mapToPosition(QPointF(10, 1400.0), bars));
    QTest::mouseMove(d.chtVerlauf->viewport(), d.chtVerlauf->mapFromScene(incomeBar));
    QTRY_COMPARE(d.pointedAt(), QStringLiteral("März 1997: 2.850,55 DM"));
}

void tst_frmverlauf::savesThePictureAsPng_data()
{
    QTest::addColumn<bool>("existing");
    // The answer to the question whether to replace the file. In the row with a new name it is
    // never asked for, and the test checks that no message came.
    QTest::addColumn<Answer>("replace");
    QTest::newRow("a new name") << false << Answer::Yes;
    QTest::newRow("the name of a picture there, replaced") << true << Answer::Yes;
    QTest::newRow("the name of a picture there, kept") << true << Answer::No;
}

void tst_frmverlauf::savesThePictureAsPng()
{
    QFETCH(bool, existing);
    QFETCH(Answer, replace);
    frmVerlauf& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Haushalt 1997.png"));
    // The old content is no picture, so it cannot be mistaken for a newly saved one when the file
    // is read back.
    if (existing)
        zelvin::test::writeFile(file, "das Bild vom letzten Jahr");
    // The answer has to be laid ready before the key is pressed, because the question comes up
    // while the picture is being saved.
    m_ledger->messages().script({replace});
    DialogSeen seen;
    {
        // The name typed without its ending; after "Nein" the dialog asks again and is cancelled.
        ModalScript script({answerFileDialog(seen, dir.filePath(QStringLiteral("Haushalt 1997"))), cancelFileDialog()});
        QTest::keyClick(&d, Qt::Key_B, Qt::AltModifier); // "Als &Bild speichern ...", clicked a moment later
        // Waits for the dialogs to have run before the script goes out of scope. After "Nein" the
        // name is asked for a second time, so dlgBild is seen twice; otherwise the cancelling step
        // is never reached.
        QTRY_COMPARE(script.seen, replace == Answer::No ? (QStringList{"dlgBild", "dlgBild"}) : QStringList{"dlgBild"});
    }
    QCOMPARE(seen.title, QStringLiteral("Grafik als Bild speichern"));
    QCOMPARE(seen.name, QStringLiteral("Verlauf.png"));
    if (existing) {
        // The dialog saw no file of the name typed: the question before the picture there is replaced.
        QCOMPARE(m_ledger->messages().shown.size(), 1);
        const Message& question = m_ledger->messages().shown[0];
        // The question names the file with its ending added, the one that would really be
        // overwritten, and not the name as typed.
        QCOMPARE(question.lines, (QStringList{QStringLiteral("Die Datei „Haushalt 1997.png“ ist bereits vorhanden."),
                                              QStringLiteral("Soll sie ersetzt werden?")}));
        QCOMPARE(question.icon, MessageIcon::Exclamation);
        QCOMPARE(question.buttons, MessageButtons::YesNo);
    } else {
        QVERIFY(m_ledger->messages().shown.isEmpty());
    }
    // Hidden files are listed too, so a temporary file left behind by the saving would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Haushalt 1997.png"});
    if (replace == Answer::No) {
        QCOMPARE(zelvin::test::contentOf(file), QByteArray("das Bild vom letzten Jahr"));
        return;
    }
    QImage image;
    QVERIFY(image.load(file, "PNG"));
    // Compared with a fresh grab of the view in pixels: the picture has the size of the chart on
    // the screen, whatever its scaling.
    QCOMPARE(image.size(), d.chtVerlauf->grab().size());
}

void tst_frmverlauf::pictureThatCannotBeWrittenLeavesNoFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    // The reason as the message words it. The folder's text has a place for the path, filled in
    // only when the test runs, as the temporary folder is not known here.
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder that does not exist") << false << QStringLiteral("Den Ordner „%1“ gibt es nicht.");
    QTest::newRow("the disk full while writing, over an older picture") << true << QStringLiteral("Der Datenträger ist voll.");
}

void tst_frmverlauf::pictureThatCannotBeWrittenLeavesNoFile()
{
    QFETCH(bool, fullDisk);
    QFETCH(QString, why);
    frmVerlauf& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTemporaryDir dir;
    const QString file = fullDisk ? dir.filePath(QStringLiteral("Verlauf.png")) : dir.filePath(QStringLiteral("fehlt/Verlauf.png"));
    if (fullDisk)
        zelvin::test::writeFile(file, "das Bild vom letzten Jahr");
    // Replaces the file dialog, so that a name reaches the saving which the dialog itself might
    // not let through.
    d.askImageFile = [&](const QString&) { return file; };
    {
        // The disk is full only until the end of this block: the checks after it read files again
        // and must not suffer from the limit.
        std::optional<zelvin::test::FullDisk> full;
        if (fullDisk)
            full.emplace(2048); // far less than the picture
        d.cmdBild->click();
    }
    // Said in plain words, as every file the program cannot write; no error report.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    // Two lines: the reason with the full path, and the assurance about an older file, which the
    // content check below then puts to the test.
    QCOMPARE(m_ledger->messages().shown[0].lines,
             (QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                              .arg(file, fullDisk ? why : why.arg(QFileInfo(file).absolutePath())),
                          QStringLiteral("Eine vorhandene Datei dieses Namens bleibt unverändert.")}));
    QCOMPARE(m_ledger->messages().shown[0].icon, MessageIcon::Exclamation);
    QVERIFY(m_ledger->exits.isEmpty());
    if (fullDisk) {
        QCOMPARE(zelvin::test::contentOf(file), QByteArray("das Bild vom letzten Jahr"));
        // Nothing but the old picture: the part written before the disk was full must be gone as
        // well.
        QCOMPARE(zelvin::test::filesIn(dir.path()), QStringList{"Verlauf.png"});
    } else {
        QVERIFY(!QFile::exists(file));
        // The missing folder must not be created on the way either, so folders are listed along
        // with files.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
    // Cancelled: nothing written, nothing said.
    d.askImageFile = [](const QString&) { return QString(); };
    d.cmdBild->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
}

void tst_frmverlauf::aPictureOntoALinkToTheLedgerIsRefused()
{
    frmVerlauf& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("Verlauf.png"));
    QVERIFY(QFile::link(m_ledger->path(), link));
    // Read before the attempt, so that the ledger can be compared byte for byte afterwards.
    const QByteArray ledger = zelvin::test::contentOf(m_ledger->path());
    // Even when the name comes past the dialog, the writing itself refuses it.
    d.askImageFile = [&](const QString&) { return link; };
    d.cmdBild->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    // The message names both the link and the file it leads to, so that the user can see why a
    // harmless-looking name is refused.
    QCOMPARE(m_ledger->messages().shown[0].lines,
             (QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: Sie verweist auf „%2“, die Datenbank, mit "
                                         "der das Programm gerade arbeitet.")
                              .arg(link, m_ledger->path()),
                          QStringLiteral("Bitte wählen Sie einen anderen Namen.")}));
    QCOMPARE(zelvin::test::contentOf(m_ledger->path()), ledger);
    // The ledger being unchanged is not enough: a saving that puts a new file in place of the old
    // name would have replaced the link and left the ledger alone. The link must still be one.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(zelvin::test::filesIn(dir.path()), QStringList{QStringLiteral("Verlauf.png")});
    QVERIFY(m_ledger->exits.isEmpty());
}

void tst_frmverlauf::aPdfNamedWithoutEndingGetsIt()
{
    // "Als PDF speichern ..." in the preview asks as every save dialog does: ".pdf" added.
    QTemporaryDir dir;
    frmVerlauf d(m_ledger->context(), nullptr);
    DialogSeen seen;
    QString dialogName;
    zelvin::test::onNextModal([&](QWidget* preview) {
        // The file dialog opens on top of the preview, so its script lives inside the handler and
        // ends with it; what it saw is copied out for the checks below.
        ModalScript script({answerFileDialog(seen, dir.filePath(QStringLiteral("Verlauf Mai")))});
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdPdf")), Qt::LeftButton);
        dialogName = script.seen.value(0);
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdSchliessen")), Qt::LeftButton);
    });
    QTest::mouseClick(d.cmdDrucken, Qt::LeftButton);
    // The checks stand after the click and not in the handler: a failed QCOMPARE there would leave
    // only the handler and the preview would stay open.
    QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
    QCOMPARE(seen.title, QStringLiteral("Bericht als PDF-Datei speichern"));
    QCOMPARE(zelvin::test::filesIn(dir.path()), QStringList{QStringLiteral("Verlauf Mai.pdf")});
    // The ending alone proves little; "%PDF" at the start shows that a PDF was really written.
    QVERIFY(zelvin::test::contentOf(dir.filePath(QStringLiteral("Verlauf Mai.pdf"))).startsWith("%PDF"));
    QCOMPARE(dialogName, QStringLiteral("dlgPdf"));
}

void tst_frmverlauf::aPdfThatCannotBeWrittenIsSaidAndThePreviewStays()
{
    frmVerlauf& d = *m_dialog;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Verlauf.pdf"));
    d.askPdfFile = [&](const QString&) { return pdf; };
    bool stayed = false;
    // Starts at -1, a count that no list can have, so a handler that never ran is not taken for
    // "no message".
    int said = -1;
    zelvin::test::onNextModal([&](QWidget* preview) {
        {
            // Ends before the preview is closed, so that only the writing of the PDF meets the
            // full disk.
            zelvin::test::FullDisk full(2048); // far less than the PDF
            QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdPdf")), Qt::LeftButton);
        }
        // Counted while the preview is still open. A message that came only after closing would
        // leave 0 here, though the total below would be the same.
        said = int(m_ledger->messages().shown.size());
        stayed = preview->isVisible();
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdSchliessen")), Qt::LeftButton);
    });
    QTest::mouseClick(d.cmdDrucken, Qt::LeftButton);
    // Said while the preview is open, which stays for another try; nothing else said, no file.
    QCOMPARE(said, 1);
    QVERIFY(stayed);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown[0].lines,
             (QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: Der Datenträger ist voll.").arg(pdf),
                          QStringLiteral("Eine vorhandene Datei dieses Namens bleibt unverändert.")}));
    // There was no file of this name before, so the folder must be empty again, without a broken
    // PDF.
    QCOMPARE(zelvin::test::filesIn(dir.path()), QStringList{});
    QVERIFY(m_ledger->exits.isEmpty());
}

void tst_frmverlauf::printsChartAndTableThroughThePreview()
{
    frmVerlauf& d = *m_dialog;
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    // Printing takes what is shown at that moment. Choosing the account is not enough; without
    // this click the printout would still be of all accounts.
    d.cmdAnzeigen->click();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Verlauf.pdf"));
    d.askPdfFile = [&](const QString&) { return pdf; };
    QString title, page;
    zelvin::test::onNextModal([&](QWidget* preview) {
        title = preview->windowTitle();
        // Read in the handler, as the label belongs to the preview and is gone once it has closed.
        page = preview->findChild<QLabel*>(QStringLiteral("lblSeite"))->text();
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdPdf")), Qt::LeftButton);
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdSchliessen")), Qt::LeftButton);
    });
    QTest::mouseClick(d.cmdDrucken, Qt::LeftButton);
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(title, QStringLiteral("Druckvorschau: Verlauf der Monate"));
    QCOMPARE(page, QStringLiteral("Seite 1 von 1"));
    // One A4 page: the chart and the table with its figures.
    QCOMPARE(zelvin::test::pdfPageCount(pdf), 1);
    const QString text = zelvin::test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Girokonto, Mai 1996 bis April 1997")), qPrintable(text));
    // The whole list is compared, so the row must be printed exactly once, with its four figures
    // in the order of the columns.
    QCOMPARE(zelvin::test::linesWith(text, QStringLiteral("März 1997")),
             QStringList{"März 1997 2.850,55 -1.895,46 955,09 1.955,09"});
    QVERIFY(text.contains(QStringLiteral("Monat Einnahmen Ausgaben Übrig Kontostand")));
    QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));
    QVERIFY(text.contains(QStringLiteral("Gedruckt am 31.05.1997")));
}

// A table longer than the first page goes on over the next: every row stands whole above the footer,
// the first page is filled, and no month is lost or printed twice.
void tst_frmverlauf::printedTableGoesOnAboveEachFooter()
{
    frmVerlauf& d = *m_dialog;
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    // January 1994 to April 1997 is 3 x 12 + 4 = 40 months, with the sum 41 rows: too many for the
    // room under the chart on one page.
    typeInto(d.txtVon, QStringLiteral("01.1994"));
    typeInto(d.txtBis, QStringLiteral("04.1997"));
    d.cmdAnzeigen->click();
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Verlauf.pdf"));
    printToPdf(d, pdf);
    QCOMPARE(zelvin::test::pdfPageCount(pdf), 2);

    QStringList printed;
    for (int page = 1; page <= 2; ++page) {
        // The words come with their boxes in points, y growing downwards, so a bottom edge smaller
        // than another lies higher on the page.
        const QList<zelvin::test::PdfWord> words = zelvin::test::pdfWords(pdf, page);
        const auto footer = std::find_if(words.begin(), words.end(),
                                         [](const zelvin::test::PdfWord& w) { return w.text == QLatin1String("Gedruckt"); });
        QVERIFY(footer != words.end());
        // The rows: a month's name and its year, from the table's heading on.
        const auto heading = std::find_if(words.begin(), words.end(),
                                          [](const zelvin::test::PdfWord& w) { return w.text == QLatin1String("Kontostand"); });
        // Searched on each page anew, so the second page must repeat the table's heading too.
        QVERIFY(heading != words.end());
        double lastRowBottom = 0;
        // Stops one word early, since the word after a month is read as its year.
        for (int i = 0; i + 1 < words.size(); ++i) {
            const bool month = germanMonthNames().contains(words[i].text) || words[i].text == QLatin1String("Summe");
            // Month names above the heading, as in the title "Januar 1994 bis April 1997", are no
            // rows and must not be counted.
            if (!month || words[i].box.top() <= heading->box.bottom())
                continue;
            printed << words[i].text + (words[i].text == QLatin1String("Summe") ? QString() : u' ' + words[i + 1].text);
            lastRowBottom = std::max(lastRowBottom, words[i].box.bottom());
        }
        // The footer's rule stands 0.5 mm above its text; a row's text keeps clear of it.
        const double rule = footer->box.top() - 0.5 / 25.4 * 72;
        // Half a point of clearance is asked for, so a row that only just touches the rule fails.
        QVERIFY2(lastRowBottom < rule - 0.5, qPrintable(QStringLiteral("page %1: row to %2 pt, rule at %3 pt").arg(page).arg(lastRowBottom).arg(rule)));
        // Only the first page must be full; the last one ends where the table does. One row of 4.6
        // mm is about 13 pt, so with that much room left another row would have fitted.
        if (page == 1) {
            // Filled: below the last row's text less room than one more row of 4.6 mm takes.
            QVERIFY2(rule - lastRowBottom < 4.6 / 25.4 * 72,
                     qPrintable(QStringLiteral("row to %1 pt, rule at %2 pt").arg(lastRowBottom).arg(rule)));
        }
    }
    QStringList months;
    // The expected rows come from the history itself. As the printed ones were collected over both
    // pages in order, a month lost, doubled or misplaced at the page break makes the lists differ.
    for (int i = 0; i < d.history().months.size(); ++i)
        months << monthName(d.history().months[i].month);
    months << QStringLiteral("Summe");
    QCOMPARE(printed, months);
}

void tst_frmverlauf::chartFollowsThePalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("a light desktop") << false;
    QTest::newRow("a dark desktop") << true;
}

// On a dark desktop the chart is dark too, with light text, and its bars and lines stand out on it;
// the picture on paper stays light.
void tst_frmverlauf::chartFollowsThePalette()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    QPalette palette = before;
    if (dark) {
        palette.setColor(QPalette::Window, QColor(40, 42, 46));
        palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
        palette.setColor(QPalette::Base, QColor(30, 30, 34));
        palette.setColor(QPalette::Text, QColor(230, 230, 230));
    } else {
        palette.setColor(QPalette::Window, QColor(239, 239, 239));
        palette.setColor(QPalette::WindowText, Qt::black);
    }
    // Set before the window is built, so that the chart takes its colours from this palette from
    // the start.
    QApplication::setPalette(palette);
    // A failed check leaves the function at once; the guard puts the old palette back even then,
    // and later tests do not run with the wrong one.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    frmVerlauf d(m_ledger->context(), nullptr);
    // An account is needed here, as the balance line, whose colour is checked below, is not drawn
    // for all accounts.
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    d.cmdAnzeigen->click();
    QChart* chart = d.chtVerlauf->chart();

    const auto lightness = [](const QColor& colour) { return colour.lightness(); };
    // A theme's background is a gradient: its colour at the top, and at the bottom, are what lies behind the text.
    const QBrush backgroundBrush = chart->backgroundBrush();
    const QColor backgroundColour =
        backgroundBrush.gradient() ? backgroundBrush.gradient()->stops().constFirst().second : backgroundBrush.color();
    if (backgroundBrush.gradient()) {
        const QColor bottom = backgroundBrush.gradient()->stops().constLast().second;
        // Top and bottom may differ only a little; that is what allows the checks below to compare
        // with the colour at the top alone.
        QVERIFY(std::abs(bottom.lightness() - backgroundColour.lightness()) < 40);
    }
    const int background = lightness(backgroundColour);
    // Lightness runs from 0 to 255, so 128 divides dark from light, and one comparison serves both
    // rows.
    QCOMPARE(background < 128, dark);
    // Text that can be read on it: the title, the axes' labels, the legend.
    for (const QColor& text : {chart->titleBrush().color(), chart->axes(Qt::Horizontal).value(0)->labelsColor(),
                               chart->axes(Qt::Vertical).value(0)->labelsColor(), chart->legend()->labelColor()}) {
        QVERIFY2(std::abs(lightness(text) - background) > 100,
                 qPrintable(QStringLiteral("%1 on %2").arg(text.name(), backgroundColour.name())));
    }
    // The bars and the lines stand out from the background.
    QStackedBarSeries* bars = barsOf(d);
    const QColor balance = lineNamed(d, QStringLiteral("Kontostand am Monatsende"))->pen().color();
    for (const QColor& colour : {bars->barSets()[0]->color(), bars->barSets()[1]->color(),
                                 lineNamed(d, QStringLiteral("Übrig"))->pen().color(), balance}) {
        // Bars and lines are areas and strokes, not text, and need less distance than the 100
        // asked for above.
        QVERIFY2(std::abs(lightness(colour) - background) > 60,
                 qPrintable(QStringLiteral("%1 on %2").arg(colour.name(), backgroundColour.name())));
    }
    // The table's red amounts read on the grid as body text must (a contrast of 4.5 : 1).
    const QColor red = d.dbgVerlauf->model()->index(10, 2).data(Qt::ForegroundRole).value<QColor>();
    QVERIFY(red.red() > red.green());
    QVERIFY2(contrastRatio(red, d.dbgVerlauf->palette().color(QPalette::Base)) >= 4.5,
             qPrintable(QStringLiteral("%1 on %2").arg(red.name(), d.dbgVerlauf->palette().color(QPalette::Base).name())));
    QVERIFY(bars->barSets()[0]->color().green() > bars->barSets()[0]->color().red()); // income green
    QVERIFY(bars->barSets()[1]->color().red() > bars->barSets()[1]->color().green()); // expenses red

    // Printed, the chart is on white paper whatever the desktop.
    const QImage paper = renderHistoryChart(d.history(), QString(), QSizeF(100, 60), 96);
    QCOMPARE(paper.pixelColor(3, 3).lightness() > 200, true);
}

void tst_frmverlauf::keepsItsSizeForTheNextRun_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::newRow("Ende") << "Ende";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("the window's close button") << "close";
}

void tst_frmverlauf::keepsItsSizeForTheNextRun()
{
    QFETCH(QString, leaving);
    const QSize first = m_dialog->size();
    // If the window opened at 700 x 520 anyway, the size found later would prove nothing.
    QVERIFY(first != QSize(700, 520));
    m_dialog->resize(700, 520);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    if (leaving == QLatin1String("Ende"))
        QTest::mouseClick(m_dialog->cmdEnde, Qt::LeftButton);
    else if (leaving == QLatin1String("Escape"))
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    else
        QVERIFY(m_dialog->close());
    QVERIFY(!m_dialog->isVisible());
    // The first window is gone before the file is read, so the size can only come from what was
    // kept on disk.
    m_dialog.reset();

    // Kept in the program directory's zelvin.ini, in the window's own group.
    const QString ini = QDir(m_ledger->dir()).filePath(QStringLiteral("zelvin.ini"));
    QVERIFY2(zelvin::test::contentOf(ini).contains("[Verlauf]"), zelvin::test::contentOf(ini).constData());
    // Read with a QSettings of its own, so the name of the key and the type of the value are fixed
    // too: renaming either would lose the sizes users have kept.
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Verlauf/Groesse")).toSize(), QSize(700, 520));
    // The next run opens it at that size; a program directory of its own, with another ledger, at the
    // window's own size.
    QCOMPARE(frmVerlauf(m_ledger->context(), nullptr).size(), QSize(700, 520));
    // The second ledger has its own directory and so no kept size: the window must open as the
    // very first one did.
    TestLedger other;
    QCOMPARE(frmVerlauf(other.context(), nullptr).size(), first);
}

void tst_frmverlauf::aSettingsFileThatCannotBeUsedIsSaidOncePerRun()
{
    // The window from init was built before the folder exists; it is dropped so that just the
    // three windows below meet the unusable settings.
    m_dialog.reset();
    // A folder where zelvin.ini should be: nothing can be read from it or written to it.
    const QString ini = QDir(m_ledger->dir()).filePath(QStringLiteral("zelvin.ini"));
    QVERIFY(QDir().mkpath(ini));
    // Three rounds of opening and closing, each of which would want to read and to write the size.
    for (int opened = 0; opened < 3; ++opened) {
        frmVerlauf dialog(m_ledger->context(), nullptr);
        // The default is 960 x 760, cut to the screen's free area; the same limit is applied here,
        // or the test would fail on a small screen.
        QCOMPARE(dialog.size(), QSize(960, 760).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.cmdEnde, Qt::LeftButton);
    }
    // Said the first time, not at every opening and closing.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown[0].lines,
             (QStringList{QStringLiteral("Die Einstellungen in „%1“ können nicht gelesen werden: Das ist keine gewöhnliche Datei.").arg(ini),
                          QStringLiteral("Das Programm nimmt die üblichen Werte und merkt sich in diesem Lauf nichts.")}));
    QCOMPARE(m_ledger->messages().shown[0].icon, MessageIcon::Exclamation);
    // The program must not clear the folder away to make room for its file.
    QVERIFY(QFileInfo(ini).isDir());
}

void tst_frmverlauf::mainWindowOpensItFromTheServiceMenu()
{
    // The main window opens a history window itself; with the one from init gone, only that one
    // can be seen.
    m_dialog.reset();
    frmZelvin window(m_ledger->context());
    window.start();
    auto* action = window.findChild<QAction*>(QStringLiteral("mnuVerlauf"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("&Verlauf ..."));
    QString dialogName;
    bool modal = false;
    // Registered before the trigger, which returns only when the dialog has been closed. The click
    // on cmdEnde at the end of the handler is what lets it return.
    zelvin::test::onNextModal([&](QWidget* dialog) {
        dialogName = dialog->objectName();
        modal = dialog->isModal();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdEnde"))->click();
    });
    action->trigger();
    // Empty if no dialog appeared, so this also shows that the menu entry is connected.
    QCOMPARE(dialogName, QStringLiteral("frmVerlauf"));
    QVERIFY(modal);
}

// The test class is defined in a source file and carries Q_OBJECT, so the moc output has to be
// included here at the end, where the class is complete.
ZELVIN_WIDGET_TEST_MAIN(tst_frmverlauf)
#include "tst_frmverlauf.moc"
