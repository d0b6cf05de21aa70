/*
 * Prints every kind of report from a small, known ledger into a PDF file and compares the text
 * read back from it, line by line, with figures worked out by hand. A test usually fills the
 * shared print inputs, passes a report job to the print helper and searches the returned text.
 * Other tests go one level lower: they prepare a report from a layout and a selection formula,
 * then render it, paint single pages or page through the preview. The remaining ones feed in
 * broken layouts, bad formulas or an unsuitable target file and check the error. Ledger, printer
 * and report control are rebuilt for each test row.
 */
#include "closing/freezing.h"
#include "printing/engine/engineerrors.h"
#include "printing/engine/preparedreport.h"
#include "printing/engine/reportrenderer.h"
#include "printing/reportcontrol.h"
#include "printing/reportjobs.h"
#include "printing/reportpreview.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/names.h"
#include "pdftext.h"
#include "files.h"
#include "testledger.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <optional>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::linesWith;
using zelvin::test::pdfText;

namespace {

// The table rows that begin with a date.
QStringList datedRows(const QString& text)
{
    // The trailing blank and the anchor at the line start keep other dates out: "Gedruckt am
    // 31.05.1997" and "Zeitraum: 01.03.1997 bis 15.03.1997" contain dates but are not rows, while
    // "03.03.1997 Miete Miete März -1.234,56" is one.
    static const QRegularExpression dated(QStringLiteral("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} "));
    QStringList rows;
    for (const QString& line : text.split(u'\n')) {
        // Trimmed before matching, because the text taken from a PDF may indent a row and the
        // pattern is anchored at the first character.
        if (dated.match(line.trimmed()).hasMatch())
            rows << line.trimmed();
    }
    return rows;
}

// How many pixels of the first page are clearly red.
int redPixels(const QString& pdf, const QString& dir)
{
    // pdftoppm appends the extension itself, so it gets the stem "page" and the picture is read
    // from "page.png". With -singlefile no page number is put into the name.
    const QString stem = QDir(dir).filePath(QStringLiteral("page"));
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    const QImage page(stem + QStringLiteral(".png"));
    // Counted at 60 dots per inch, which keeps the loop over every pixel short. The counts the
    // callers compare with depend on this resolution.
    int red = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Red must be strong and the two other channels weak. Black text fails on red, white
            // paper fails on green and blue, and a pale edge pixel such as (255, 128, 128) is left
            // out as well.
            red += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    }
    // A page that could not be rendered or loaded gives -1 rather than 0, so it cannot pass for a
    // page without red: the callers ask for more than 20 or for exactly 0, and -1 fails both.
    return page.isNull() ? -1 : red;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for a function with a
// _data slot around every single row. Bookings and accounts a row adds are therefore gone in the
// next one, but the object itself lives on, so plain members must be set again in init().
class tst_reportrender : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statementOfAnAccount();
    void printingIntoALinkToTheLedgerIsRefused();
    void statementStartsAndEndsWithTheBalance_data();
    void statementStartsAndEndsWithTheBalance();
    void openingBalanceHoweverTheSelectionIsWritten_data();
    void openingBalanceHoweverTheSelectionIsWritten();
    void headingShowsANameAsItIs_data();
    void headingShowsANameAsItIs();
    void overviewOfACategory();
    void balancesToday();
    void balancesListWhatTheUserOwns_data();
    void balancesListWhatTheUserOwns();
    void balancesBeforeTheFirstBookingIsAnEmptyReport();
    void monthCompilationSeparatesIncomeAndExpenses();
    void standingOrdersStillRunning();
    void afterFreezingBalancesAndStatementsTellTheTruth();
    void liveAccountsAndCategories();
    void entriesEndingTodayAreNotListed_data();
    void entriesEndingTodayAreNotListed();
    void reportsTreatEndDatesAsTheListsDo_data();
    void reportsTreatEndDatesAsTheListsDo();
    void longReportRepeatsTheHeaderOnEveryPage();
    void pagesPaintedAloneMatchThePrintedPages();
    void previewPagesThroughAndSavesAsPdf();
    void previewOfALongReportCountsItsPagesMeanwhile();
    void negativeAmountsAreRed();
    void remarksInAnyScriptPrintAsTyped_data();
    void remarksInAnyScriptPrintAsTyped();
    void layoutNameIgnoresLetterCase();
    void brokenLayoutsAreRefused_data();
    void brokenLayoutsAreRefused();
    void formulaIsRefusedBeforeTheDatabaseIsTouched();
    void unknownFormulaFieldIsRefused();
    void withoutPrinterTheReportIsSavedAsPdf();

private:
    // Runs a job on the engine with a PDF file as the chosen printer and returns the PDF's text.
    template <typename Job>
    QString print(Job job);
    // The one target file of the chosen printer. Tests that render without the printer use the
    // same path, so "no file here" also serves as proof that nothing was printed.
    QString pdfPath() const { return QDir(m_ledger->dir()).filePath(QStringLiteral("bericht.pdf")); }

    // Declared in the order in which they depend on each other: the report control is given the
    // ledger's context and a bare pointer to the printer, so both have to outlive it.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<ReportControl> m_rpt;
    // What a user would have entered in the print dialog. Each test fills in just the fields its
    // report needs, and the rest keep their defaults.
    PrintInputs m_in;
    // IDs of the accounts and categories that init() creates, needed for adding further bookings
    // and for writing selection formulas by hand.
    int m_giro = 0, m_bar = 0, m_oma = 0, m_miete = 0, m_gehalt = 0, m_essen = 0;
};

// Builds the ledger whose figures the expected texts rest on. At the end Girokonto holds 975,78,
// Bargeld -12,50 and Omas 'Spar"buch" 100,00, together 1.063,28. Changing or adding a booking here
// shifts sums in many tests.
void tst_reportrender::init()
{
    // The clock is fixed, because the print date, today's balances and the question whether an
    // entry has already ended depend on it. Noon matters too: an end date of the same day has
    // passed, one at 12:00:00 has not.
    m_ledger = std::make_unique<TestLedger>(QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
    m_ledger->installLayouts();

    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_bar = m_ledger->addKonto(QStringLiteral("Bargeld"));
    // Both kinds of quotation mark in one name, so that a name put unescaped into SQL or into a
    // quoted formula text would break the report.
    m_oma = m_ledger->addKonto(QStringLiteral("Omas 'Spar\"buch\""));
    // Ended in January and without any booking: the case of a deleted account that no report may
    // list.
    m_ledger->addKonto(QStringLiteral("Aufgelöst"), QStringLiteral("1997-01-01"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
    m_gehalt = m_ledger->addRubrik(QStringLiteral("Gehalt"));
    m_essen = m_ledger->addRubrik(QStringLiteral("Lebensmittel"));
    // Amounts are in hundredths: 350000 prints as 3.500,00. Income is positive and expenses are
    // negative.
    m_ledger->addBuchung(m_giro, m_gehalt, 350000, QDate(1997, 3, 1), QStringLiteral("Gehalt März"));
    m_ledger->addBuchung(m_giro, m_miete, -123456, QDate(1997, 3, 3), QStringLiteral("Miete März"));
    m_ledger->addBuchung(m_giro, m_essen, -4510, QDate(1997, 3, 15), QStringLiteral("Wochenmarkt"));
    // One day after the 15th, the last day several tests choose, so that an end date taken one day
    // too far shows up as an additional row and a wrong sum.
    m_ledger->addBuchung(m_giro, m_essen, -1000, QDate(1997, 3, 16), QStringLiteral("Kiosk"));
    m_ledger->addBuchung(m_bar, m_essen, -1250, QDate(1997, 3, 5), QStringLiteral("Bäcker"));
    // The earliest booking of the ledger and the one on the last day of February, which the tests
    // of early balance dates rely on.
    m_ledger->addBuchung(m_oma, m_gehalt, 10000, QDate(1997, 2, 28), QStringLiteral("Taschengeld"));
    m_ledger->addBuchung(m_giro, m_miete, -123456, QDate(1997, 4, 3), QStringLiteral("Miete April"));

    // A QPrinter set to PDF output needs no installed printer, so the jobs take the same path as
    // with a real one and leave a file that can be read back.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(pdfPath());
    m_rpt = std::make_unique<ReportControl>(m_ledger->context(), m_printer.get(), nullptr);
    // With a printer given, nobody should be asked for a file. If it happens all the same, the
    // warning names the reason and the empty answer counts as a cancelled choice.
    m_rpt->askPdfFile = [](const QString&) -> QString {
        qWarning("asked for a PDF file although a printer was given");
        return {};
    };
    // The test object is shared by all tests, so inputs left over from the one before would
    // otherwise leak into this one.
    m_in = PrintInputs();
}

// Tears down in the reverse order of init(): first the control, which was given the printer and
// the ledger's context, then the printer and last the ledger.
void tst_reportrender::cleanup()
{
    m_rpt.reset();
    m_printer.reset();
    m_ledger.reset();
}

// A template so that any lambda can be passed. The job runs synchronously, so the file is complete
// when its text is read. Errors thrown by the job pass through to the test.
template <typename Job>
QString tst_reportrender::print(Job job)
{
    // Without this, a job that printed nothing would go unnoticed, because the text of the
    // previous report would be read again.
    QFile::remove(pdfPath());
    job();
    return pdfText(pdfPath());
}

// Checks one complete statement: heading, column titles, rows, the three figures and the footer.
// The period ends on the 15th, so Kiosk on the 16th and the April rent stay out: 3.500,00 -
// 1.234,56 - 45,10 = 2.220,34.
void tst_reportrender::statementOfAnAccount()
{
    m_in.konto = QStringLiteral("Girokonto");
    m_in.von = QStringLiteral("01.03.1997");
    m_in.bis = QStringLiteral("15.03.1997");
    const QString text = print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    QVERIFY2(text.contains(QStringLiteral("Kontoauszug")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Konto: Girokonto")));
    QVERIFY(text.contains(QStringLiteral("Zeitraum: 01.03.1997 bis 15.03.1997")));
    QVERIFY(text.contains(QStringLiteral("Datum Rubrik Bemerkung Betrag (DM)")));
    QCOMPARE(datedRows(text),
             (QStringList{QStringLiteral("01.03.1997 Gehalt Gehalt März 3.500,00"),
                          QStringLiteral("03.03.1997 Miete Miete März -1.234,56"),
                          QStringLiteral("15.03.1997 Lebensmittel Wochenmarkt -45,10")}));
    // Comparing the whole list of matching lines, rather than searching for one, also proves that
    // the line appears exactly once.
    QCOMPARE(linesWith(text, QStringLiteral("Anfangssaldo")), QStringList{QStringLiteral("Anfangssaldo 0,00")});
    QCOMPARE(linesWith(text, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe der Buchungen 2.220,34")});
    QCOMPARE(linesWith(text, QStringLiteral("Endsaldo")), QStringList{QStringLiteral("Endsaldo 2.220,34")});
    QVERIFY(text.contains(QStringLiteral("Gedruckt am 31.05.1997")));
    QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));
}

// In every row opening plus sum gives closing, and the closing figure of one period is the opening
// of the next: March ends with 2.210,34, and April starts with it.
void tst_reportrender::statementStartsAndEndsWithTheBalance_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("closing");
    // Girokonto: +3.500,00 on 01.03., -1.234,56 on 03.03., -45,10 on 15.03., -10,00 on 16.03., -1.234,56 on 03.04.
    QTest::newRow("from its first booking") << "01.03.1997" << "31.03.1997" << "0,00" << "2.210,34" << "2.210,34";
    // The booking of 01.03. moves from the rows into the opening balance: 3.500,00, then -1.234,56
    // - 45,10 - 10,00 = -1.289,66, which leaves 2.210,34.
    QTest::newRow("after its first day") << "02.03.1997" << "31.03.1997" << "3.500,00" << "-1.289,66" << "2.210,34";
    QTest::newRow("the next month") << "01.04.1997" << "30.04.1997" << "2.210,34" << "-1.234,56" << "975,78";
    // First and last day are the same and both count. Before the 15th there are 3.500,00 -
    // 1.234,56 = 2.265,44, and Wochenmarkt takes 45,10 off.
    QTest::newRow("a single day") << "15.03.1997" << "15.03.1997" << "2.265,44" << "-45,10" << "2.220,34";
    // No rows at all: the sum has to print as 0,00 and the balance is carried through unchanged.
    QTest::newRow("a month without bookings") << "01.05.1997" << "31.05.1997" << "975,78" << "0,00" << "975,78";
    QTest::newRow("before the first booking") << "01.01.1997" << "31.01.1997" << "0,00" << "0,00" << "0,00";
}

void tst_reportrender::statementStartsAndEndsWithTheBalance()
{
    // Like the bank's statement: the balance before the period's first day, the bookings, their sum
    // and the balance after the last day. Bookings of other accounts and after the period count not.
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QString, opening);
    QFETCH(QString, sum);
    QFETCH(QString, closing);
    // Income on another account before most of the periods. If the opening balance ignored the
    // account, March would start with 999,00 plus the 100,00 of the savings book instead of 0,00.
    m_ledger->addBuchung(m_bar, m_gehalt, 99900, QDate(1997, 2, 1), QStringLiteral("anderes Konto"));
    m_in.konto = QStringLiteral("Girokonto");
    m_in.von = von;
    m_in.bis = bis;
    const QString text = print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    QCOMPARE(linesWith(text, QStringLiteral("Anfangssaldo")), QStringList{QStringLiteral("Anfangssaldo ") + opening});
    QCOMPARE(linesWith(text, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe der Buchungen ") + sum});
    QCOMPARE(linesWith(text, QStringLiteral("Endsaldo")), QStringList{QStringLiteral("Endsaldo ") + closing});
    // The opening balance stands under the header, before the first row; the closing one after the sum.
    const qsizetype header = text.indexOf(QStringLiteral("Datum Rubrik Bemerkung Betrag (DM)"));
    // Position of the opening line in the text. The comparison further up has already proved that
    // this line exists.
    const qsizetype start = text.indexOf(QStringLiteral("Anfangssaldo"));
    const QStringList rows = datedRows(text);
    QVERIFY(header < start);
    // Two of the periods have no bookings, and first() must not be called on an empty list.
    if (!rows.isEmpty())
        QVERIFY(start < text.indexOf(rows.first()));
    QVERIFY(text.indexOf(QStringLiteral("Summe der Buchungen")) < text.indexOf(QStringLiteral("Endsaldo")));
}

// The first day of the period is not handed over separately but has to be found in the selection
// formula, so the rows vary operator, operand order and number of conditions. What counts as
// opening balance is whatever lies before that day.
void tst_reportrender::openingBalanceHoweverTheSelectionIsWritten_data()
{
    // Girokonto: +3.500,00 on 01.03., -1.234,56 on 03.03. and later bookings.
    QTest::addColumn<QString>("formula"); // %1: the account's ID
    QTest::addColumn<QString>("opening");
    QTest::newRow("from a day on") << "{Buchung.KontoID} = %1 and {Buchung.Datum} >= Date(1997,3,2)" << "3.500,00";
    // The same condition with its sides swapped: a constant on the left of <= is a lower bound for
    // the field, just like >= with the field on the left.
    QTest::newRow("the date first") << "Date(1997,3,2) <= {Buchung.Datum} and %1 = {Buchung.KontoID}" << "3.500,00";
    // A strict comparison starts one day later: after 01.03. means from 02.03. on, so the booking
    // of 01.03. belongs to the opening balance.
    QTest::newRow("after a day") << "{Buchung.KontoID} = %1 and {Buchung.Datum} > Date(1997,3,1)" << "3.500,00";
    // An equality is a lower bound as well. The booking of 03.03. itself is a row and not part of
    // the opening balance.
    QTest::newRow("one day") << "{Buchung.KontoID} = %1 and {Buchung.Datum} = Date(1997,3,3)" << "3.500,00";
    // With two lower bounds the later one decides: before 04.03. there are 3.500,00 - 1.234,56 =
    // 2.265,44. Taking the first bound would give 3.500,00.
    QTest::newRow("two first days") << "{Buchung.Datum} >= Date(1997,3,2) and {Buchung.KontoID} = %1 and {Buchung.Datum} >= Date(1997,3,4)"
                                    << "2.265,44";
    // Without a lower bound no booking lies before the period, so the opening balance is 0,00,
    // although the account has bookings.
    QTest::newRow("only an end") << "{Buchung.KontoID} = %1 and {Buchung.Datum} <= Date(1997,3,31)" << "0,00";
    QTest::newRow("no date") << "{Buchung.KontoID} = %1" << "0,00";
}

// Goes past the report jobs and hands the formula straight to prepareReport(), because the jobs
// write their formula themselves and would not produce these variants.
void tst_reportrender::openingBalanceHoweverTheSelectionIsWritten()
{
    // The opening line sums the selected account's rows before the selection's first day.
    QFETCH(QString, formula);
    QFETCH(QString, opening);
    const report::PreparedReport prepared =
        report::prepareReport(QDir(m_ledger->dir()).filePath(QStringLiteral("Auszug.rpt")), formula.arg(m_giro), {},
                              QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
    {
        // The writer sits in a block of its own: the PDF is finished when the writer is destroyed,
        // and only then can its text be read.
        QPdfWriter writer(pdfPath());
        report::useA4(writer);
        report::renderReport(prepared, writer);
    }
    const QString text = pdfText(pdfPath());
    QCOMPARE(linesWith(text, QStringLiteral("Anfangssaldo")), QStringList{QStringLiteral("Anfangssaldo ") + opening});
}

// Account names that look like the placeholders of the heading, complete, doubled, cut off or
// reversed.
void tst_reportrender::headingShowsANameAsItIs_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a field's name") << "{Von}";
    QTest::newRow("the next field's name") << "{Bis}";
    QTest::newRow("its own field's name") << "{Konto}";
    QTest::newRow("in double braces") << "{{Von}}";
    QTest::newRow("half a field") << "Kasse {Bis";
    QTest::newRow("braces the wrong way round") << "}{Von}{";
}

// Guards against filling in the heading's fields one after the other in the same text: an account
// called "{Von}" would then print as "Konto: 01.03.1997". The period line is checked too, because
// a half-open brace in the name could swallow the text that follows.
void tst_reportrender::headingShowsANameAsItIs()
{
    QFETCH(QString, name);
    const int account = m_ledger->addKonto(name);
    m_ledger->addBuchung(account, m_miete, -5000, QDate(1997, 3, 10), QStringLiteral("Miete"));
    m_in.konto = name;
    m_in.von = QStringLiteral("01.03.1997");
    m_in.bis = QStringLiteral("15.03.1997");
    const QString text = print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    QCOMPARE(linesWith(text, QStringLiteral("Konto:")), QStringList{QStringLiteral("Konto: ") + name});
    QCOMPARE(linesWith(text, QStringLiteral("Zeitraum:")), QStringList{QStringLiteral("Zeitraum: 01.03.1997 bis 15.03.1997")});
    QCOMPARE(datedRows(text), QStringList{QStringLiteral("10.03.1997 Miete Miete -50,00")});
}

// The counterpart of the account statement: one category across all accounts, so the second column
// shows the account. Rows are in date order, and -12,50 - 45,10 - 10,00 = -67,60.
void tst_reportrender::overviewOfACategory()
{
    m_in.rubrik = QStringLiteral("Lebensmittel");
    m_in.von = QStringLiteral("01.03.1997");
    m_in.bis = QStringLiteral("31.03.1997");
    const QString text = print([&] { AusgabenEinnahmenDrucken(m_ledger->context(), *m_rpt, m_in); });
    QVERIFY2(text.contains(QStringLiteral("Rubrik: Lebensmittel")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Zeitraum: 01.03.1997 bis 31.03.1997")));
    QCOMPARE(datedRows(text),
             (QStringList{QStringLiteral("05.03.1997 Bargeld Bäcker -12,50"),
                          QStringLiteral("15.03.1997 Girokonto Wochenmarkt -45,10"),
                          QStringLiteral("16.03.1997 Girokonto Kiosk -10,00")}));
    QCOMPARE(linesWith(text, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe der Rubrik -67,60")});
}

// The report for the present day, which takes its date from the ledger's clock and needs no
// inputs.
void tst_reportrender::balancesToday()
{
    const QString text = print([&] { AktuelleDrucken(m_ledger->context(), *m_rpt); });
    QVERIFY2(text.contains(QStringLiteral("Kontostände per 31.05.1997")), qPrintable(text));
    // One line per live account, in German order; the deleted account without bookings is absent.
    QCOMPARE(linesWith(text, QStringLiteral("Bargeld")), QStringList{QStringLiteral("Bargeld - -12,50")});
    // The first hyphen separates name and amount; a minus sign would follow it, as in "Bargeld -
    // -12,50". Here 3.500,00 - 1.234,56 - 45,10 - 10,00 - 1.234,56 = 975,78.
    QCOMPARE(linesWith(text, QStringLiteral("Girokonto")), QStringList{QStringLiteral("Girokonto - 975,78")});
    QCOMPARE(linesWith(text, QStringLiteral("Omas")), QStringList{QStringLiteral("Omas 'Spar\"buch\" - 100,00")});
    QVERIFY(!text.contains(QStringLiteral("Aufgelöst")));
    QCOMPARE(linesWith(text, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe aller Konten 1.063,28")});
    QVERIFY(text.indexOf(QStringLiteral("Bargeld")) < text.indexOf(QStringLiteral("Girokonto")));
    QVERIFY(text.indexOf(QStringLiteral("Girokonto")) < text.indexOf(QStringLiteral("Omas")));
}

// The accounts that come on top of those from init() are created in the test itself. Lines are
// given in the order in which they must be printed, so the comparison checks sorting as well as
// contents.
void tst_reportrender::balancesListWhatTheUserOwns_data()
{
    QTest::addColumn<QString>("per");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    const QString sparstrumpf = QStringLiteral("Sparstrumpf - 0,00");
    QTest::newRow("today") << "31.05.1997"
                           << QStringList{QStringLiteral("Altes Sparbuch (gelöscht) - 250,00"), QStringLiteral("Bargeld - -12,50"),
                                          QStringLiteral("Girokonto - 975,78"), QStringLiteral("Omas 'Spar\"buch\" - 100,00"),
                                          sparstrumpf}
                           << "1.313,28";
    // The old savings book was emptied in April: on 31.03. it still held money, on 31.05. nothing.
    QTest::newRow("before the deleted account was emptied")
        << "31.03.1997"
        << QStringList{QStringLiteral("Altes Sparbuch (gelöscht) - 250,00"), QStringLiteral("Bargeld - -12,50"),
                       QStringLiteral("Girokonto - 2.210,34"), QStringLiteral("Kasse, aufgelöst (gelöscht) - 80,00"),
                       QStringLiteral("Omas 'Spar\"buch\" - 100,00"), sparstrumpf}
        << "2.627,84";
    // Before any booking the live accounts still appear with 0,00, whereas the deleted ones, which
    // held nothing at that time, are left out.
    QTest::newRow("before the first booking")
        << "01.01.1990"
        << QStringList{QStringLiteral("Bargeld - 0,00"), QStringLiteral("Girokonto - 0,00"),
                       QStringLiteral("Omas 'Spar\"buch\" - 0,00"), sparstrumpf}
        << "0,00";
}

void tst_reportrender::balancesListWhatTheUserOwns()
{
    // Every live account, with 0,00 when it has no booking; a deleted account only while it still
    // holds money, and marked as deleted; the total is the sum of the lines.
    QFETCH(QString, per);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    m_ledger->addKonto(QStringLiteral("Sparstrumpf"));
    // Its end date is today, so it already counts as deleted at noon but still holds 250,00. The
    // mark follows the state of today and not the date of the report: on 31.03. this account
    // carries it too, although it ended two months later.
    const int old = m_ledger->addKonto(QStringLiteral("Altes Sparbuch"), QStringLiteral("1997-05-31"));
    m_ledger->addBuchung(old, m_gehalt, 25000, QDate(1997, 2, 1), QStringLiteral("Zinsen"));
    const int emptied = m_ledger->addKonto(QStringLiteral("Kasse, aufgelöst"), QStringLiteral("1997-04-30"));
    // Paid in on 01.03. and out again on 30.04., so the account holds 80,00 on 31.03. and nothing
    // on 31.05.
    m_ledger->addBuchung(emptied, m_gehalt, 8000, QDate(1997, 3, 1), QStringLiteral("Einlage"));
    m_ledger->addBuchung(emptied, m_gehalt, -8000, QDate(1997, 4, 30), QStringLiteral("Auflösung"));
    m_in.per = per;
    const QString text = print([&] { AllePerDrucken(m_ledger->context(), *m_rpt, m_in); });
    QStringList listed;
    // Account lines are recognised by the separator " - ", so that an account listed by mistake
    // would also end up in the comparison, which searching for the expected names would not
    // reveal.
    for (const QString& line : text.split(u'\n')) {
        if (line.contains(QStringLiteral(" - ")))
            listed << line.trimmed();
    }
    QCOMPARE(listed, lines);
    // The search is case-sensitive, so the listed "Kasse, aufgelöst" does not match the
    // capitalised name from init().
    QVERIFY(!text.contains(QStringLiteral("Aufgelöst"))); // deleted, never held money
    QCOMPARE(linesWith(text, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe aller Konten ") + total});
}

// A date without any data must still give a full page with heading, zero lines and total, instead
// of no report or an error.
void tst_reportrender::balancesBeforeTheFirstBookingIsAnEmptyReport()
{
    m_in.per = QStringLiteral("01.01.1990");
    const QString text = print([&] { AllePerDrucken(m_ledger->context(), *m_rpt, m_in); });
    QVERIFY2(text.contains(QStringLiteral("Kontostände per 01.01.1990")), qPrintable(text));
    QCOMPARE(linesWith(text, QStringLiteral("Girokonto")), QStringList{QStringLiteral("Girokonto - 0,00")});
    QCOMPARE(linesWith(text, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe aller Konten 0,00")});
    QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));

    // On the last day of February only the booking of that day counts.
    m_in.per = QStringLiteral("28.02.1997");
    // 100,00 is the payment into the savings book on that very day. The booking on Girokonto one
    // day later must not count, which checks that the chosen day is included and the next is not.
    const QString february = print([&] { AllePerDrucken(m_ledger->context(), *m_rpt, m_in); });
    QCOMPARE(linesWith(february, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe aller Konten 100,00")});
}

// One account and one month, with income and expenses added up separately. The month is passed
// both as a number and as the text for the heading.
void tst_reportrender::monthCompilationSeparatesIncomeAndExpenses()
{
    m_in.konto2 = QStringLiteral("Girokonto");
    // Months count from zero, like the positions in a list: 2 belongs to März. Taken as the second
    // month, it would give a report without rows, as Girokonto has no bookings in February.
    m_in.monat = 2;
    m_in.monatText = QStringLiteral("März");
    m_in.jahr = QStringLiteral("1997");
    const QString text = print([&] { ZusammenstellungDrucken(m_ledger->context(), *m_rpt, m_in); });
    QVERIFY2(text.contains(QStringLiteral("Konto: Girokonto")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("für den Monat März 1997")));
    QCOMPARE(datedRows(text),
             (QStringList{QStringLiteral("01.03.1997 Gehalt Gehalt März 3.500,00"),
                          QStringLiteral("03.03.1997 Miete Miete März -1.234,56"),
                          QStringLiteral("15.03.1997 Lebensmittel Wochenmarkt -45,10"),
                          QStringLiteral("16.03.1997 Lebensmittel Kiosk -10,00")}));
    // Both sums stand on one line, income first: 3.500,00 and -1.234,56 - 45,10 - 10,00 =
    // -1.289,66. The rest below is 3.500,00 - 1.289,66 = 2.210,34.
    QCOMPARE(linesWith(text, QStringLiteral("Summe der Einnahmen")),
             QStringList{QStringLiteral("Summe der Einnahmen und der Ausgaben 3.500,00 -1.289,66")});
    QCOMPARE(linesWith(text, QStringLiteral("Rest")), QStringList{QStringLiteral("Rest (Einnahmen abzüglich Ausgaben) 2.210,34")});
}

// Three standing orders around today's date: one runs on until December, one has its last day
// today and is still listed, and one ended yesterday and is not.
void tst_reportrender::standingOrdersStillRunning()
{
    const auto addOrder = [&](int konto, int rubrik, qint64 amount, const char* first, const char* last, const char* interval,
                              const QString& remark) {
        // Written straight into the table, so no dialog or helper can adjust the dates or the
        // interval code.
        m_ledger->db().run(QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, "
                                          "Bemerkung, GegenbuchungID) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                           {konto, rubrik, amount, QString::fromLatin1(first), QString::fromLatin1(last),
                            QString::fromLatin1(interval), remark});
    };
    addOrder(m_giro, m_miete, -123456, "1997-01-03", "1997-12-03", "m", QStringLiteral("Miete"));
    // Created second but printed first, because the list is sorted by account. The code "v" has to
    // appear as the word vierteljährlich.
    addOrder(m_bar, m_gehalt, 5000, "1996-06-30", "1997-05-31", "v", QStringLiteral("Zinsen"));
    addOrder(m_giro, m_essen, -100, "1996-01-01", "1997-05-30", "j", QStringLiteral("vorbei"));
    const QString text = print([&] { DauerbuchungDrucken(m_ledger->context(), *m_rpt); });
    QVERIFY2(text.contains(QStringLiteral("Aufstellung der eingerichteten Dauerbuchungen")), qPrintable(text));
    // The rows start with an account and not with a date, so they are picked by the ending that
    // monatlich and vierteljährlich share. An order with "jährlich" would match as well.
    QCOMPARE(linesWith(text, QStringLiteral("lich ")),
             (QStringList{QStringLiteral("Bargeld Gehalt 50,00 vierteljährlich 30.06.1996 31.05.1997 Zinsen"),
                          QStringLiteral("Girokonto Miete -1.234,56 monatlich 03.01.1997 03.12.1997 Miete")}));
    QVERIFY(!text.contains(QStringLiteral("vorbei")));
}

// Freezing replaces the bookings up to a day by one balance booking per account, dated on that
// day. The test walks through the dates around it: on the day, before it, and statements that
// start before, within and after the frozen period.
void tst_reportrender::afterFreezingBalancesAndStatementsTellTheTruth()
{
    // Marks the bookings up to the freeze date as checked first. The next line then makes sure
    // that freezing was not refused, as everything below depends on it.
    m_ledger->db().run(QStringLiteral("UPDATE Buchung SET gecheckt = 'ja' WHERE Datum <= '1997-03-31'"));
    QVERIFY(!freezeBalances(m_ledger->db(), QDate(1997, 3, 31), m_ledger->clock().now()).refusal);

    // The balances as of the freeze date are those of every booking up to that day.
    m_in.per = QStringLiteral("31.03.1997");
    const QString atFreezeDate = print([&] { AllePerDrucken(m_ledger->context(), *m_rpt, m_in); });
    // Girokonto 2.210,34, Bargeld -12,50 and the savings book 100,00 give 2.297,84, now taken from
    // the balance bookings.
    QCOMPARE(linesWith(atFreezeDate, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe aller Konten 2.297,84")});

    // Before it they are gone: nothing is printed, and the user is told why.
    m_in.per = QStringLiteral("15.03.1997");
    // The job is called directly here, since no PDF is expected. The file of the previous report
    // has to go first, or the check for its absence could not succeed.
    QFile::remove(pdfPath());
    AllePerDrucken(m_ledger->context(), *m_rpt, m_in);
    QVERIFY(!QFile::exists(pdfPath()));
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QVERIFY(m_ledger->messages().lastText().startsWith(QStringLiteral("Die Kontostände sind bis zum 31.03.1997 festgeschrieben")));

    // A statement over a period that reaches into the frozen period says so under its heading.
    m_in.konto = QStringLiteral("Girokonto");
    m_in.von = QStringLiteral("01.03.1997");
    m_in.bis = QStringLiteral("30.04.1997");
    const QString statement = print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    QCOMPARE(linesWith(statement, QStringLiteral("Festgeschrieben")),
             QStringList{QStringLiteral("Festgeschrieben bis 31.03.1997: Die Buchungen bis zu diesem Tag sind durch einen "
                                        "Saldo je Konto ersetzt.")});
    QVERIFY(statement.indexOf(QStringLiteral("Zeitraum:")) < statement.indexOf(QStringLiteral("Festgeschrieben")));
    QVERIFY(statement.indexOf(QStringLiteral("Festgeschrieben")) < statement.indexOf(QStringLiteral("Datum Rubrik")));
    // The four March bookings have become a single row of 2.210,34, dated on the freeze day, and
    // the April rent is untouched.
    QCOMPARE(datedRows(statement),
             (QStringList{QStringLiteral("31.03.1997 Saldo automatisch gebildeter Saldo 2.210,34"),
                          QStringLiteral("03.04.1997 Miete Miete April -1.234,56")}));
    // Its opening balance is that of the bookings before its first day, which freezing left alone;
    // the balance booking is one of its rows, and the closing balance is what it was before freezing.
    QCOMPARE(linesWith(statement, QStringLiteral("Anfangssaldo")), QStringList{QStringLiteral("Anfangssaldo 0,00")});
    QCOMPARE(linesWith(statement, QStringLiteral("Endsaldo")), QStringList{QStringLiteral("Endsaldo 975,78")});
    // Now the first day lies inside the frozen period. The balance booking of 31.03. falls within
    // the statement, so the opening is 0,00 and not the 2.220,34 that applied before freezing,
    // while the closing balance stays at 975,78.
    m_in.von = QStringLiteral("16.03.1997");
    const QString within = print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    QVERIFY(within.contains(QStringLiteral("Festgeschrieben")));
    QCOMPARE(linesWith(within, QStringLiteral("Anfangssaldo")), QStringList{QStringLiteral("Anfangssaldo 0,00")});
    QCOMPARE(linesWith(within, QStringLiteral("Endsaldo")), QStringList{QStringLiteral("Endsaldo 975,78")});
    // After the freeze date the balance booking is part of the opening balance.
    m_in.von = QStringLiteral("01.04.1997");
    // From 01.04. on nothing frozen is part of the period, so the notice disappears and 2.210,34 -
    // 1.234,56 = 975,78 works out as if nothing had been frozen.
    const QString later = print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    QVERIFY2(later.contains(QStringLiteral("Zeitraum: 01.04.1997 bis 30.04.1997")), qPrintable(later));
    QVERIFY(!later.contains(QStringLiteral("Festgeschrieben")));
    QCOMPARE(linesWith(later, QStringLiteral("Anfangssaldo")), QStringList{QStringLiteral("Anfangssaldo 2.210,34")});
    QCOMPARE(linesWith(later, QStringLiteral("Endsaldo")), QStringList{QStringLiteral("Endsaldo 975,78")});
    // Still the one message from the refused balance report: none of the statements raised
    // another.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
}

// The two overviews of master data. Live accounts without an end date are printed with today's
// date, which is why that date serves for counting the rows.
void tst_reportrender::liveAccountsAndCategories()
{
    const QString accounts = print([&] { KontoDrucken(m_ledger->context(), *m_rpt); });
    QVERIFY2(accounts.contains(QStringLiteral("Übersicht aller Konten")), qPrintable(accounts));
    QCOMPARE(linesWith(accounts, QStringLiteral("31.05.1997")).size(), 4); // three accounts and the print date
    QCOMPARE(linesWith(accounts, QStringLiteral("Bargeld")), QStringList{QStringLiteral("Bargeld - 31.05.1997")});
    QVERIFY(accounts.indexOf(QStringLiteral("Bargeld")) < accounts.indexOf(QStringLiteral("Girokonto")));
    QVERIFY(accounts.contains(QStringLiteral("Omas 'Spar\"buch\" - 31.05.1997")));
    QVERIFY(!accounts.contains(QStringLiteral("Aufgelöst")));

    const QString categories = print([&] { RubrikDrucken(m_ledger->context(), *m_rpt); });
    QVERIFY2(categories.contains(QStringLiteral("Übersicht aller Rubriken")), qPrintable(categories));
    // Takes the first word of each row, which is enough because the categories here are single
    // words, and keeps the order for the comparison.
    QStringList names;
    for (const QString& line : linesWith(categories, QStringLiteral(" - ")))
        names << line.section(u' ', 0, 0);
    // "Saldo" is in the ledger without init() adding it. It is the category under which the
    // balance bookings appear after freezing.
    QCOMPARE(names, (QStringList{QStringLiteral("Gehalt"), QStringLiteral("Lebensmittel"), QStringLiteral("Miete"),
                                 QStringLiteral("Saldo")}));
}

void tst_reportrender::entriesEndingTodayAreNotListed_data()
{
    QTest::addColumn<bool>("accounts");
    QTest::newRow("Übersicht aller Konten") << true;
    QTest::newRow("Übersicht aller Rubriken") << false;
}

void tst_reportrender::entriesEndingTodayAreNotListed()
{
    // Today is 31.05.1997, 12:00. An entry deleted today ends today and is gone from the overview at
    // once; one whose end lies tomorrow, or that has no end, is still in use.
    QFETCH(bool, accounts);
    // Creates an account or a category, depending on the row, so that both overviews go through
    // the same end dates.
    const auto add = [&](const char* name, const QVariant& bis) {
        accounts ? m_ledger->addKonto(QString::fromLatin1(name), bis) : m_ledger->addRubrik(QString::fromLatin1(name), bis);
    };
    add("Gestern", QStringLiteral("1997-05-30"));
    // A plain date without a time stands for the beginning of that day, so at noon the entry has
    // already ended.
    add("Heute", QStringLiteral("1997-05-31"));
    add("Morgen", QStringLiteral("1997-06-01"));
    add("Ohne", QVariant());
    add("Offen", QStringLiteral("3999-12-31"));
    // Printing happens after all five entries exist, so one report shows both the listed and the
    // missing ones.
    const QString text = print([&] { accounts ? KontoDrucken(m_ledger->context(), *m_rpt) : RubrikDrucken(m_ledger->context(), *m_rpt); });
    QVERIFY2(text.contains(accounts ? QStringLiteral("Übersicht aller Konten") : QStringLiteral("Übersicht aller Rubriken")),
             qPrintable(text));
    // Exactly one line each: an entry must neither be missing nor appear twice.
    for (const char* listed : {"Morgen", "Ohne", "Offen"})
        QVERIFY2(linesWith(text, QString::fromLatin1(listed)).size() == 1, qPrintable(text));
    for (const char* gone : {"Gestern", "Heute"})
        QVERIFY2(!text.contains(QString::fromLatin1(gone)), qPrintable(text));
}

// Walks across the border between live and ended. The narrowest pair is "1997-05-31 12:00:00",
// which equals the present moment and is live, and "1997-05-31", which is over.
void tst_reportrender::reportsTreatEndDatesAsTheListsDo_data()
{
    // The clock stands at 31.05.1997, 12:00. An entry deleted today or earlier has left every list;
    // one without end date, or whose end lies at or after the present moment, is live.
    QTest::addColumn<QVariant>("bis");
    QTest::addColumn<bool>("live");
    QTest::newRow("never ended") << QVariant() << true;
    QTest::newRow("open end date") << QVariant(QStringLiteral("3999-12-31")) << true;
    QTest::newRow("ends tomorrow") << QVariant(QStringLiteral("1997-06-01")) << true;
    QTest::newRow("ends at this very moment") << QVariant(QStringLiteral("1997-05-31 12:00:00")) << true;
    QTest::newRow("ended today") << QVariant(QStringLiteral("1997-05-31")) << false;
    QTest::newRow("ended yesterday") << QVariant(QStringLiteral("1997-05-30")) << false;
}

// Runs each end date through three reports and the lists of the dialogs. An entry that one of them
// treats differently from the others would make this test fail.
void tst_reportrender::reportsTreatEndDatesAsTheListsDo()
{
    // The overviews of accounts and categories list what the account and category lists of the
    // dialogs offer; today's balances list every live account, and a deleted one only while it
    // holds money, marked as deleted.
    QFETCH(QVariant, bis);
    QFETCH(bool, live);
    // Two accounts with the same end date: one holds 1,00 and must stay in the balances even when
    // deleted, the other is empty and must vanish then.
    const int held = m_ledger->addKonto(QStringLiteral("Haushaltskasse"), bis);
    m_ledger->addBuchung(held, m_miete, 100, QDate(1997, 5, 2));
    m_ledger->addKonto(QStringLiteral("Leerkonto"), bis);
    m_ledger->addRubrik(QStringLiteral("Urlaub"), bis);
    const QString accounts = print([&] { KontoDrucken(m_ledger->context(), *m_rpt); });
    QCOMPARE(linesWith(accounts, QStringLiteral("Haushaltskasse")).size(), live ? 1 : 0);
    QCOMPARE(linesWith(accounts, QStringLiteral("Leerkonto")).size(), live ? 1 : 0);
    QVERIFY2(accounts.contains(QStringLiteral("Girokonto")), qPrintable(accounts));

    const QString categories = print([&] { RubrikDrucken(m_ledger->context(), *m_rpt); });
    QCOMPARE(linesWith(categories, QStringLiteral("Urlaub")).size(), live ? 1 : 0);
    QVERIFY2(categories.contains(QStringLiteral("Miete")), qPrintable(categories));

    const QString balances = print([&] { AktuelleDrucken(m_ledger->context(), *m_rpt); });
    QCOMPARE(linesWith(balances, QStringLiteral("Haushaltskasse")),
             QStringList{live ? QStringLiteral("Haushaltskasse - 1,00") : QStringLiteral("Haushaltskasse (gelöscht) - 1,00")});
    QCOMPARE(linesWith(balances, QStringLiteral("Leerkonto")), live ? QStringList{QStringLiteral("Leerkonto - 0,00")} : QStringList());
    // The total is the same in all rows, 1.063,28 + 1,00, because the money counts whether or not
    // the account is deleted.
    QCOMPARE(linesWith(balances, QStringLiteral("Summe")), QStringList{QStringLiteral("Summe aller Konten 1.064,28")});

    // The account and category lists of the dialogs agree.
    const QDateTime now = m_ledger->clock().now();
    // Asked with the same clock time as the reports. With the real time of day every end date in
    // 1997 would be over.
    QCOMPARE(liveNames(m_ledger->db(), MasterTable::Konto, now).contains(QStringLiteral("Haushaltskasse")), live);
    QCOMPARE(liveNames(m_ledger->db(), MasterTable::Rubrik, now).contains(QStringLiteral("Urlaub")), live);
}

// Enough rows for at least three pages, to check page numbers, repeated headings and the sum
// across page breaks.
void tst_reportrender::longReportRepeatsTheHeaderOnEveryPage()
{
    Cents expected = 0;
    for (int i = 0; i < 130; ++i) {
        // Every third amount is positive, the others negative, each of a different size, so that a
        // row lost or counted twice at a page break changes the sum.
        const Cents amount = (i % 3 == 0 ? 1 : -1) * (1000 + i);
        // Two bookings per day, since i / 2 is an integer division: 0 and 1 fall on 01.01., 128
        // and 129 on 06.03.
        m_ledger->addBuchung(m_bar, m_essen, amount, QDate(1997, 1, 1).addDays(i / 2), QStringLiteral("Posten %1").arg(i));
        expected += amount;
    }
    m_in.konto = QStringLiteral("Bargeld");
    m_in.von = QStringLiteral("01.01.1997");
    m_in.bis = QStringLiteral("31.12.1997");
    const QString text = print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    // Form feeds separate the pages in the extracted text. One at the very end closes the last
    // page; without it the last page has to be added.
    const int pages = text.count(QStringLiteral("\f")) + (text.endsWith(u'\f') ? 0 : 1);
    QVERIFY2(pages >= 3, qPrintable(text));
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(text.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(pages)), qPrintable(text));
    // The column titles and the account line must occur once per page, neither missing on a later
    // page nor printed twice.
    QCOMPARE(text.count(QStringLiteral("Datum Rubrik Bemerkung Betrag (DM)")), pages);
    QCOMPARE(text.count(QStringLiteral("Konto: Bargeld")), pages);
    QCOMPARE(text.count(QStringLiteral("Posten ")), 130);
    // The account already has the 12,50 from init() in this period. The new bookings add up to
    // -447,09, so -459,59 must be printed.
    QCOMPARE(linesWith(text, QStringLiteral("Summe")),
             QStringList{QStringLiteral("Summe der Buchungen ") + formatAmount(expected - 1250)});
    // The rows keep their order across the page breaks.
    QVERIFY(text.indexOf(QStringLiteral("Posten 64 ")) < text.indexOf(QStringLiteral("Posten 65 ")));
    // Both bookings of such a pair have the same date, so the date alone does not settle their
    // order: they must come out in the order in which they were entered.
    QVERIFY(text.indexOf(QStringLiteral("Posten 128 ")) < text.indexOf(QStringLiteral("Posten 129 ")));
}

// Compares two ways to the same page: the whole report rendered in one go and each page painted by
// itself. If they broke pages or formatted rows differently, the preview would show something
// other than what is printed.
void tst_reportrender::pagesPaintedAloneMatchThePrintedPages()
{
    // The preview paints each page from its own rows; the printer reads them all in one pass.
    for (int i = 0; i < 130; ++i)
        m_ledger->addBuchung(m_bar, m_essen, -(100 + i), QDate(1997, 1, 1).addDays(i), QStringLiteral("Posten %1").arg(i));
    const QString layout = QDir(m_ledger->dir()).filePath(QStringLiteral("Auszug.rpt"));
    const report::PreparedReport prepared = report::prepareReport(
        layout, QStringLiteral("{Buchung.KontoID} = %1").arg(m_bar), {QStringLiteral("Konto = \"Bargeld\"")},
        QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
    {
        QPdfWriter whole(pdfPath());
        // The same paper for both ways, as its size decides how many rows fit on a page.
        report::useA4(whole);
        QCOMPARE(report::renderReport(prepared, whole), 3);
    }
    const QStringList printed = pdfText(pdfPath()).split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(printed.size(), 3);

    const report::ReportPages pages(prepared);
    QCOMPARE(pages.pageCount(), 3);
    // The 130 new bookings and the one from init().
    QCOMPARE(pages.rowCount(), 131);
    for (int page = 1; page <= 3; ++page) {
        const QString single = QDir(m_ledger->dir()).filePath(QStringLiteral("seite.pdf"));
        {
            QPdfWriter writer(single);
            report::useA4(writer);
            // Declared after the writer and therefore destroyed before it: painting must have
            // ended by the time the file is closed.
            QPainter painter(&writer);
            pages.paintPage(page, painter);
        }
        // The single page ends in a form feed too, while splitting has taken them out of the
        // printed text, so it is removed before comparing. Pages count from 1, list entries from
        // 0.
        QCOMPARE(pdfText(single).remove(u'\f'), printed[page - 1]);
    }
    // The sum stands on the last page. Together with the comparison above this shows that a page
    // painted alone can also carry the figures of the whole report.
    QVERIFY(printed[2].contains(QStringLiteral("Summe der Buchungen")));
}

// Drives the preview by its buttons and keys on a report of three pages, and finally saves it. The
// window is not shown, because button clicks and key events reach it anyway.
void tst_reportrender::previewPagesThroughAndSavesAsPdf()
{
    for (int i = 0; i < 130; ++i)
        m_ledger->addBuchung(m_bar, m_essen, -(100 + i), QDate(1997, 1, 1).addDays(i), QStringLiteral("Posten %1").arg(i));
    const report::PreparedReport prepared = report::prepareReport(
        QDir(m_ledger->dir()).filePath(QStringLiteral("Auszug.rpt")), QStringLiteral("{Buchung.KontoID} = %1").arg(m_bar),
        {QStringLiteral("Konto = \"Bargeld\"")}, QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
    const report::ReportPages pages(prepared);
    const QString saved = QDir(m_ledger->dir()).filePath(QStringLiteral("vorschau.pdf"));
    // The last argument answers the question for the file name, so no file dialog opens that would
    // block the test.
    ReportPreview preview(pages, *m_printer, [&](const QString&) { return saved; });
    QString failure;
    // Failures are reported through this callback, not thrown. Without recording them, a failed
    // save would be noticed only by the missing text.
    preview.onFailure = [&](std::exception_ptr) { failure = QStringLiteral("failed"); };
    preview.showPage(1);
    QCOMPARE(preview.windowTitle(), QStringLiteral("Druckvorschau: Kontoauszug"));
    QCOMPARE(preview.lblSeite->text(), QStringLiteral("Seite 1 von 3"));
    QVERIFY(!preview.cmdVorigeSeite->isEnabled());
    // Kept to prove that turning the page changes the picture as well as the page number.
    const QImage first = preview.lblBlatt->pixmap().toImage();
    preview.cmdNaechsteSeite->click();
    QCOMPARE(preview.lblSeite->text(), QStringLiteral("Seite 2 von 3"));
    QVERIFY(preview.lblBlatt->pixmap().toImage() != first);
    QTest::keyClick(&preview, Qt::Key_End);
    QCOMPARE(preview.currentPage(), 3);
    QVERIFY(!preview.cmdNaechsteSeite->isEnabled() && !preview.cmdLetzteSeite->isEnabled());
    // A click on a disabled button has no effect, so the page must not run past the end.
    preview.cmdNaechsteSeite->click(); // stays on the last page
    QCOMPARE(preview.currentPage(), 3);
    QTest::keyClick(&preview, Qt::Key_PageUp);
    QCOMPARE(preview.currentPage(), 2);
    // Zooming is measured by the width of the page picture. It must grow without leaving the
    // current page.
    const int width = preview.lblBlatt->pixmap().width();
    preview.cmdGroesser->click();
    QVERIFY(preview.lblBlatt->pixmap().width() > width);
    QCOMPARE(preview.currentPage(), 2);

    preview.cmdPdf->click();
    QVERIFY(failure.isEmpty());
    const QString text = pdfText(saved);
    // All three pages are in the file, although the preview stood on page 2 when it was saved.
    QCOMPARE(text.count(QStringLiteral("Datum Rubrik Bemerkung Betrag (DM)")), 3);
    QVERIFY(text.contains(QStringLiteral("Seite 3 von 3")));
}

// The event loop is what moves the counting on. Until show() and the waiting below no events are
// processed, so the first checks can rely on the number of pages being unknown.
void tst_reportrender::previewOfALongReportCountsItsPagesMeanwhile()
{
    // A long report shows its first page at once, "von …" until its pages are counted, which goes on
    // between the user's events; "Letzte Seite" before that shows the last page once it is known.
    m_ledger->db().run(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 4000) "
                       "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                       "SELECT ?, ?, -(100 + i % 900), date('1990-01-01', '+' || (i / 10) || ' days'), 'Posten ' || i, 0, 0 FROM n"),
        {m_bar, m_essen});
    const report::PreparedReport prepared = report::prepareReport(
        QDir(m_ledger->dir()).filePath(QStringLiteral("Auszug.rpt")), QStringLiteral("{Buchung.KontoID} = %1").arg(m_bar),
        {QStringLiteral("Konto = \"Bargeld\"")}, QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
    // Unlike the report of three pages, this one with 4001 rows does not know its number of pages
    // right after it is created.
    const report::ReportPages pages(prepared);
    ReportPreview preview(pages, *m_printer, [](const QString&) { return QString(); });
    preview.showPage(1);
    QCOMPARE(preview.lblSeite->text(), QStringLiteral("Seite 1 von …"));
    // As long as the end is unknown, going forward must stay possible.
    QVERIFY(preview.cmdNaechsteSeite->isEnabled() && preview.cmdLetzteSeite->isEnabled());
    preview.cmdNaechsteSeite->click();
    QCOMPARE(preview.lblSeite->text(), QStringLiteral("Seite 2 von …"));
    // The request is remembered rather than ignored: the page stays at 2 for now, and once
    // counting ends the preview jumps to the last page by itself.
    preview.cmdLetzteSeite->click();
    QCOMPARE(preview.currentPage(), 2); // not known yet

    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Processes events while it waits, which lets the counting finish, and gives up after Qt's
    // time limit if the dots stay.
    QTRY_VERIFY(!preview.lblSeite->text().contains(u'…'));
    const int count = pages.pageCount();
    // A lower limit instead of an exact number, so that a small change in row height does not
    // break the test.
    QVERIFY(count > 60);
    QCOMPARE(preview.currentPage(), count);
    // A single arg() replaces both places of %1, so current page and total are the same number.
    QCOMPARE(preview.lblSeite->text(), QStringLiteral("Seite %1 von %1").arg(count));
    QVERIFY(!preview.cmdNaechsteSeite->isEnabled() && !preview.cmdLetzteSeite->isEnabled());
    QTest::keyClick(&preview, Qt::Key_Home);
    QCOMPARE(preview.lblSeite->text(), QStringLiteral("Seite 1 von %1").arg(count));
}

// Looks at the rendered colours, as the extracted text says nothing about them. The first
// statement has two expenses; the second has just the income of 100,00, so any red in it would
// come from a wrong rule.
void tst_reportrender::negativeAmountsAreRed()
{
    m_in.konto = QStringLiteral("Girokonto");
    m_in.von = QStringLiteral("01.03.1997");
    m_in.bis = QStringLiteral("15.03.1997");
    print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    QVERIFY(redPixels(pdfPath(), m_ledger->dir()) > 20);

    m_in.konto = QStringLiteral("Omas 'Spar\"buch\"");
    m_in.von = QStringLiteral("01.02.1997");
    m_in.bis = QStringLiteral("28.02.1997");
    print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); });
    QCOMPARE(redPixels(pdfPath(), m_ledger->dir()), 0);
}

// Beyond Latin letters the rows cover a sign for which another font must step in, accents stored
// as separate characters, and text that runs from right to left.
void tst_reportrender::remarksInAnyScriptPrintAsTyped_data()
{
    QTest::addColumn<QString>("remark");
    QTest::newRow("German punctuation and the euro") << QStringLiteral("Brötchen „frisch“ – 2 € …");
    QTest::newRow("a sign the report font lacks") << QStringLiteral("erledigt ✓ ok");
    // Written as base letter plus combining mark: "u" and U+0308 instead of the single character
    // "ü".
    QTest::newRow("a combining mark") << QStringLiteral("Mu\u0308nchen Cafe\u0301");
    QTest::newRow("right to left") << QStringLiteral("Geschenk שלום 12");
    QTest::newRow("Greek and Cyrillic") << QStringLiteral("Ωμέγα Щука");
}

void tst_reportrender::remarksInAnyScriptPrintAsTyped()
{
    // Whatever the user typed as a remark, the statement shows it: a reader of the PDF (or a screen
    // reader) finds each of its words again, in the row of its booking.
    QFETCH(QString, remark);
    m_ledger->addBuchung(m_bar, m_essen, -500, QDate(1997, 3, 20), remark);
    m_in.konto = QStringLiteral("Bargeld");
    m_in.von = QStringLiteral("20.03.1997");
    m_in.bis = QStringLiteral("20.03.1997");
    const QStringList rows = datedRows(print([&] { AuszugDrucken(m_ledger->context(), *m_rpt, m_in); }));
    QCOMPARE(rows.size(), 1);
    // The PDF may return an accent as one character or as two. Bringing both sides into the
    // composed form makes them comparable.
    const QString row = rows.first().normalized(QString::NormalizationForm_C);
    // Date, category and amount must frame the remark on the same line, so an unusual script may
    // not tear the row apart.
    QVERIFY2(row.startsWith(QStringLiteral("20.03.1997 Lebensmittel ")) && row.endsWith(QStringLiteral(" -5,00")), qPrintable(row));
    // Compared word by word, because text with right-to-left parts can come out of the PDF with
    // its words in another order.
    for (const QString& word : remark.normalized(QString::NormalizationForm_C).split(u' '))
        QVERIFY2(row.contains(word), qPrintable(word + QStringLiteral(" fehlt in: ") + row));
}

// The job asks for its layout under the usual name and has to find the file although it is now
// written in capitals.
void tst_reportrender::layoutNameIgnoresLetterCase()
{
    QDir dir(m_ledger->dir());
    QVERIFY(dir.rename(QStringLiteral("Konto.rpt"), QStringLiteral("KONTO.RPT")));
    const QString text = print([&] { KontoDrucken(m_ledger->context(), *m_rpt); });
    QVERIFY2(text.contains(QStringLiteral("Übersicht aller Konten")), qPrintable(text));
}

// Each row holds the content of a layout, the error number and a part of the message. 20500 stands
// for a layout that is not there, 20501 for one with faulty content, 20502 for a missing database
// and 20503 for a query the database rejects.
void tst_reportrender::brokenLayoutsAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("why");
    // Empty content means that no file is written at all.
    QTest::newRow("missing") << QByteArray() << 20500 << "wurde nicht gefunden";
    QTest::newRow("not JSON") << QByteArray("{\"title\": ") << 20501 << "ist fehlerhaft";
    QTest::newRow("no columns") << QByteArray(R"({"title": "T", "database": "zelvin.mdb", "from": "Konto",
        "fields": [{"name": "a", "sql": "Konto.ID"}]})") << 20501 << "keine Spalten";
    QTest::newRow("column of an unknown field") << QByteArray(R"({"title": "T", "database": "zelvin.mdb", "from": "Konto",
        "fields": [{"name": "a", "sql": "Konto.ID"}], "columns": [{"title": "X", "field": "b"}]})") << 20501 << "„b“ gibt es nicht";
    QTest::newRow("opening line on a field that is not selectable") << QByteArray(R"({"title": "T", "database": "zelvin.mdb",
        "from": "Konto", "fields": [{"name": "a", "sql": "Konto.ID"}], "columns": [{"title": "X", "field": "a"}],
        "opening": {"label": "A", "column": "X", "field": "a", "before": "Konto.von"}})") << 20501 << "kein auswählbares Datumsfeld";
    // The figure asks to include the opening balance, but the layout defines no opening line it
    // could be taken from.
    QTest::newRow("closing figure without an opening line") << QByteArray(R"({"title": "T", "database": "zelvin.mdb",
        "from": "Konto", "fields": [{"name": "a", "sql": "Konto.ID"}], "columns": [{"title": "X", "field": "a"}],
        "totals": [{"label": "E", "figures": [{"column": "X", "field": "a", "plusOpening": true}]}]})") << 20501 << "Anfangszeile";
    // The layout itself is well formed, so the error does not appear until the query runs, and the
    // database's own words are passed on.
    QTest::newRow("query the database refuses") << QByteArray(R"({"title": "T", "database": "zelvin.mdb", "from": "Kunde",
        "fields": [{"name": "a", "sql": "Kunde.ID"}], "columns": [{"title": "X", "field": "a"}]})") << 20503 << "no such table";
    // This raw string needs a delimiter of its own: "live(Buchung)" contains a closing parenthesis
    // followed by a quotation mark, which would end a plain one.
    QTest::newRow("live entries of a table that has none") << QByteArray(R"layout({"title": "T", "database": "zelvin.mdb",
        "from": "Buchung", "where": "live(Buchung)", "fields": [{"name": "a", "sql": "Buchung.ID"}],
        "columns": [{"title": "X", "field": "a"}]})layout") << 20501 << "„live(Buchung)“ nennt weder Konto noch Rubrik";
    QTest::newRow("no database beside it") << QByteArray(R"({"title": "T", "database": "andere.mdb", "from": "Konto",
        "fields": [{"name": "a", "sql": "Konto.ID"}], "columns": [{"title": "X", "field": "a"}]})") << 20502 << "andere.mdb";
}

// Replaces the layout of the account overview by the row's content and prints that overview. It
// must throw with number and reason, and it must do so before a PDF is created.
void tst_reportrender::brokenLayoutsAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    QFETCH(QString, why);
    const QString path = QDir(m_ledger->dir()).filePath(QStringLiteral("Konto.rpt"));
    // The working layout from init() has to go first, otherwise the row for the missing file would
    // print normally.
    QFile::remove(path);
    if (!content.isEmpty()) {
        // Closed at the end of the block, so the content is on disk before the report reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QFile::remove(pdfPath());
    try {
        KontoDrucken(m_ledger->context(), *m_rpt);
        QFAIL("the layout was accepted");
    } catch (const Error& error) {
        QCOMPARE(error.number(), number);
        QVERIFY2(error.text().contains(why), qPrintable(error.text()));
    }
    QVERIFY(!QFile::exists(pdfPath())); // nothing was printed
}

// Shows the order of the checks by taking the database away. If it were opened first, the error
// would be about the missing file and not about the formula.
void tst_reportrender::formulaIsRefusedBeforeTheDatabaseIsTouched()
{
    // The database beside the layout is gone: a refused formula is reported, not the missing file.
    const QString layout = QDir(m_ledger->dir()).filePath(QStringLiteral("Auszug.rpt"));
    // Closed before deleting, so that no open connection holds on to the file.
    m_ledger->db().close();
    QVERIFY(QFile::remove(m_ledger->path()));
    try {
        report::prepareReport(layout, QStringLiteral("{Buchung.KontoID} = 1; DELETE FROM Buchung"), {}, QDateTime());
        QFAIL("the formula was accepted");
    } catch (const Error& error) {
        QCOMPARE(error.number(), int(report::EngineError::Formula));
    }
    // Opening a missing SQLite file may create it, so its absence shows that nothing tried to.
    QVERIFY(!QFile::exists(m_ledger->path()));
    // The counter-check: a correct formula passes the formula check and then fails on the missing
    // database, so the first error really came from the formula.
    QVERIFY_THROWS_EXCEPTION(Error, report::prepareReport(layout, QStringLiteral("{Buchung.KontoID} = 1"), {}, QDateTime()));
}

// The field "Konto" exists in the layout of the account statement, but not in that of the account
// overview. The error must name both the field and the layout instead of dropping the value
// silently.
void tst_reportrender::unknownFormulaFieldIsRefused()
{
    m_rpt->setReportFile(QDir(m_ledger->dir()).filePath(QStringLiteral("Konto.rpt")));
    m_rpt->setFormula(0, QStringLiteral("Konto = \"Girokonto\""));
    try {
        m_rpt->run();
        QFAIL("the formula field was accepted");
    } catch (const Error& error) {
        QCOMPARE(error.number(), int(report::EngineError::FormulaField));
        QVERIFY2(error.text().contains(QStringLiteral("„Konto“ gibt es im Bericht „Konto.rpt“ nicht")), qPrintable(error.text()));
    }
}

void tst_reportrender::printingIntoALinkToTheLedgerIsRefused()
{
    // The printer writes its file (as the print dialog's "print into a file" sets it) onto a link to
    // the ledger: refused, the ledger untouched.
    const QString link = QDir(m_ledger->dir()).filePath(QStringLiteral("bericht.pdf"));
    // The link has the name the printer from init() writes to, so the normal print path runs
    // straight into it.
    QVERIFY(QFile::link(m_ledger->path(), link));
    // The complete content is kept, so that even a single changed byte would be found afterwards.
    const QByteArray ledger = zelvin::test::contentOf(m_ledger->path());
    m_rpt->setReportFile(QDir(m_ledger->dir()).filePath(QStringLiteral("Rubrik.rpt")));
    // The caught error is copied out of the handler, so the checks below also run, and fail, when
    // nothing was thrown.
    std::optional<FileNotWritten> refused;
    try {
        m_rpt->run();
    } catch (const FileNotWritten& refusal) {
        refused = refusal;
    }
    QVERIFY(refused);
    // value(0) gives an empty string if there are no lines, so the comparison fails instead of
    // crashing.
    QCOMPARE(refused->lines().value(0),
             QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: Sie verweist auf „%2“, die Datenbank, mit der das "
                            "Programm gerade arbeitet.")
                 .arg(link, m_ledger->path()));
    QCOMPARE(zelvin::test::contentOf(m_ledger->path()), ledger);
    // The link must not have been replaced by an ordinary file either, which would have left the
    // ledger's content untouched.
    QVERIFY(QFileInfo(link).isSymLink());
}

// The control gets no printer here and has to ask for a file instead. The first run is cancelled,
// the second gets a name, and the same control serves for both.
void tst_reportrender::withoutPrinterTheReportIsSavedAsPdf()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("this system has a printer; the test would print on it");
    ReportControl rpt(m_ledger->context(), nullptr, nullptr);
    QStringList asked;
    const QString chosen = QDir(m_ledger->dir()).filePath(QStringLiteral("gewählt.pdf"));
    rpt.askPdfFile = [&](const QString& suggestion) {
        asked << suggestion;
        // The empty string stands for a cancelled dialog. The list also counts the questions:
        // exactly one per run.
        return asked.size() == 1 ? QString() : chosen; // cancelled first, then a file
    };
    rpt.setReportFile(QDir(m_ledger->dir()).filePath(QStringLiteral("Rubrik.rpt")));
    rpt.run();
    QCOMPARE(asked.size(), 1);
    // A cancelled question must end the run quietly, without an error and without a file.
    QVERIFY(!QFile::exists(chosen));
    rpt.run();
    QCOMPARE(asked.size(), 2);
    // The suggested name is the title of the report with the extension. Only its end is compared,
    // as the folder depends on the system.
    QVERIFY(asked[1].endsWith(QStringLiteral("Übersicht aller Rubriken.pdf")));
    QVERIFY(pdfText(chosen).contains(QStringLiteral("Lebensmittel")));
}

// Supplies the program's entry point. The generated moc code is included after it because the
// class with Q_OBJECT is declared in a source file and not in a header.
ZELVIN_WIDGET_TEST_MAIN(tst_reportrender)
#include "tst_reportrender.moc"
