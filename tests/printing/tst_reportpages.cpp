#include "printing/engine/preparedreport.h"
#include "printing/engine/reportrenderer.h"
#include "printing/reportcontrol.h"
#include "printing/reportjobs.h"
#include "core/dates.h"
#include "pdftext.h"
#include "testledger.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::linesWith;
using zelvin::test::pdfText;

namespace {

// The pages of a PDF's text, without the empty one after the last form feed.
QStringList pagesOf(const QString& text)
{
    QStringList pages = text.split(u'\f');
    // A text "a\fb\f" splits into "a", "b" and an empty piece, which is dropped to leave two
    // pages. The size check keeps a wholly empty text as one empty page, so the list is never
    // empty.
    if (pages.size() > 1 && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The page (from 1) whose text holds the word; 0 when none does, -1 when more than one does.
// Another program on the ledger books a booking, waiting for the file at most as long as a ledger
// waits for another (its busy timeout); whether it could.
bool anotherProgramBooks(const QString& path, int account, int category)
{
    sqlite3* other = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &other) != SQLITE_OK) {
        sqlite3_close(other);
        return false;
    }
    sqlite3_busy_timeout(other, 3000);
    const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, "
                                          "DauerbuchungID, GegenbuchungID) VALUES (%1, %2, -4711, '1997-05-30', "
                                          "'vom zweiten Programm', 0, 0); COMMIT;")
                               .arg(account)
                               .arg(category)
                               .toUtf8();
    const int rc = sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return rc == SQLITE_OK;
}

// The text of one page painted alone, as the preview paints it, through a PDF file in folder.
QString paintedAlone(const report::ReportPages& pages, int page, const QString& folder)
{
    const QString single = QDir(folder).filePath(QStringLiteral("seite.pdf"));
    {
        QPdfWriter writer(single);
        report::useA4(writer);
        QPainter painter(&writer);
        pages.paintPage(page, painter);
    }
    return pdfText(single).remove(u'\f');
}

// The page (from 1) whose text holds the word; 0 when none does, -1 when more than one does.
int pageWith(const QStringList& pages, const QString& word)
{
    int found = 0;
    for (int i = 0; i < pages.size(); ++i) {
        // A second page with the word turns the result into -1, and later matches leave it there.
        // Two occurrences on the same page still count as one page, so tests that must rule out
        // double drawing also count the word in the text.
        if (pages[i].contains(word))
            found = found == 0 ? i + 1 : -1;
    }
    return found;
}

} // namespace

// How the rows, their remarks and the total lines are laid out on the printed pages.
class tst_reportpages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void totalsStayWithTheLastRows_data();
    void totalsStayWithTheLastRows();
    void remarksPrintWhole_data();
    void remarksPrintWhole();
    void tallRowsAreNeverSplitAndPagesPaintedAloneMatch_data();
    void tallRowsAreNeverSplitAndPagesPaintedAloneMatch();
    void pageCountWhenRowsAndTotalsFillThePages_data();
    void pageCountWhenRowsAndTotalsFillThePages();
    void totalsBeginningAPageAreDrawnOnce();
    void restOfAMonthWithManyBookings();
    void firstPageComesBeforeTheLayoutAndEqualsThePrintedOne();
    void anotherLedgerBooksWhileTheReportIsLaidOutAndPrinted();

private:
    // Many bookings of Kasse, a dozen a day from 01.01.1990, every fifth with a remark of two lines.
    void addManyBookings(int count);
    QString pdfPath() const { return QDir(m_ledger->dir()).filePath(QStringLiteral("bericht.pdf")); }
    // Prints the statement (or the month's compilation) of the account Kasse for March 1997.
    QString printKasse(const QString& report);
    // The statement of the account Kasse over all its bookings, prepared for the engine.
    report::PreparedReport prepareKasse() const;

    // The report control is built from the ledger's context and the printer's pointer, so the
    // ledger is declared first and goes last.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<ReportControl> m_rpt;
    int m_kasse = 0, m_essen = 0;
};

// Qt Test calls this before each test function and again for each of its data rows, so bookings of
// one case never reach another. The ledger must come first, since the output path lies in its
// folder. The fixed date keeps the reports independent of today's date.
void tst_reportpages::init()
{
    m_ledger = std::make_unique<TestLedger>(QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
    m_ledger->installLayouts();
    m_kasse = m_ledger->addKonto(QStringLiteral("Kasse"));
    m_essen = m_ledger->addRubrik(QStringLiteral("Lebensmittel"));
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(pdfPath());
    m_rpt = std::make_unique<ReportControl>(m_ledger->context(), m_printer.get(), nullptr);
}

void tst_reportpages::cleanup()
{
    // Reverse order of creation: the control was given the printer's pointer and the ledger's
    // context.
    m_rpt.reset();
    m_printer.reset();
    m_ledger.reset();
}

QString tst_reportpages::printKasse(const QString& report)
{
    // Some tests print several times into the same path. Without the removal, a print that wrote
    // nothing would leave the previous PDF to be read as its result.
    QFile::remove(pdfPath());
    PrintInputs in;
    if (report == u"Auszug") {
        in.konto = QStringLiteral("Kasse");
        in.von = QStringLiteral("01.03.1997");
        in.bis = QStringLiteral("31.03.1997");
        AuszugDrucken(m_ledger->context(), *m_rpt, in);
    } else {
        in.konto2 = QStringLiteral("Kasse");
        // The month is counted from 0, so 2 goes with "März". Any report name other than "Auszug"
        // ends up in this branch.
        in.monat = 2;
        in.monatText = QStringLiteral("März");
        in.jahr = QStringLiteral("1997");
        ZusammenstellungDrucken(m_ledger->context(), *m_rpt, in);
    }
    return pdfText(pdfPath());
}

void tst_reportpages::totalsStayWithTheLastRows_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("totals");
    QTest::newRow("statement") << "Auszug" << QStringList{QStringLiteral("Summe der Buchungen"), QStringLiteral("Endsaldo")};
    // "Rest (Einnahmen" is just the beginning of the printed line, which is enough because pages
    // are searched for a contained text.
    QTest::newRow("month's compilation")
        << "Zusammen" << QStringList{QStringLiteral("Summe der Einnahmen"), QStringLiteral("Rest (Einnahmen")};
}

void tst_reportpages::totalsStayWithTheLastRows()
{
    // However many rows there are around a page's end, the totals stand on the page of the last
    // two rows, and every row is printed once.
    QFETCH(QString, report);
    QFETCH(QStringList, totals);
    // Two bookings a day keep all rows inside March: the last one, number 55, falls on 1 + 27, the
    // 28th.
    for (int i = 0; i < 44; ++i)
        m_ledger->addBuchung(m_kasse, m_essen, -(100 + i), QDate(1997, 3, 1 + i / 2), QStringLiteral("Posten %1").arg(i));
    // One booking is added per turn, so the ledger holds exactly the number of rows being tested.
    // The range crosses the page's end for both reports: 47 rows are the most that fit on one page
    // of the statement, 48 for the compilation.
    for (int rows = 45; rows <= 56; ++rows) {
        m_ledger->addBuchung(m_kasse, m_essen, -(100 + rows - 1), QDate(1997, 3, 1 + (rows - 1) / 2),
                             QStringLiteral("Posten %1").arg(rows - 1));
        const QStringList pages = pagesOf(printKasse(report));
        const QString at = QStringLiteral("with %1 rows").arg(rows);
        // The blank after the number keeps "Posten 1 " from matching "Posten 10". A result above 0
        // means exactly one page, as a row found on two pages gives -1.
        for (int i = 0; i < rows; ++i)
            QVERIFY2(pageWith(pages, QStringLiteral("Posten %1 ").arg(i)) > 0, qPrintable(at));
        // With 48 rows the statement needs a second page. Moving the totals alone, or with just
        // Posten 47, would fail here: Posten 46 has to move along.
        const int lastRows = pageWith(pages, QStringLiteral("Posten %1 ").arg(rows - 1));
        QCOMPARE(pageWith(pages, QStringLiteral("Posten %1 ").arg(rows - 2)), lastRows);
        for (const QString& total : totals)
            QVERIFY2(pageWith(pages, total) == lastRows, qPrintable(at + u' ' + total));
        // One argument fills both places, giving "Seite 2 von 2" on the last of two pages.
        QVERIFY2(pages.last().contains(QStringLiteral("Seite %1 von %1").arg(pages.size())), qPrintable(at));
    }
}

void tst_reportpages::remarksPrintWhole_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QStringList>("lines"); // what begins each printed line of the remark
    QTest::newRow("line break") << "Zeile eins\nZeile zwei" << QStringList{QStringLiteral("Zeile eins"), QStringLiteral("Zeile zwei")};
    QTest::newRow("carriage return and line feed")
        << "Zeile eins\r\nZeile zwei\r\nZeile drei"
        << QStringList{QStringLiteral("Zeile eins"), QStringLiteral("Zeile zwei"), QStringLiteral("Zeile drei")};
    QStringList words;
    for (int i = 1; i <= 40; ++i)
        words << QStringLiteral("Wort%1").arg(i, 2, 10, QLatin1Char('0'));
    // No line beginnings are listed, because where the column wraps is left open. Just the
    // completeness of the text is checked.
    QTest::newRow("longer than its column") << words.join(u' ') << QStringList{};
    // 71 characters without a blank, so the text has to be broken inside the word.
    QTest::newRow("one word longer than its column") << QStringLiteral("Überweisung") + QString(60, u'x') << QStringList{};
}

void tst_reportpages::remarksPrintWhole()
{
    QFETCH(QString, remark);
    QFETCH(QStringList, lines);
    m_ledger->addBuchung(m_kasse, m_essen, -1250, QDate(1997, 3, 5), remark);
    // This second booking marks where the row under test ends in the extracted text.
    m_ledger->addBuchung(m_kasse, m_essen, -300, QDate(1997, 3, 6), QStringLiteral("danach"));
    for (const QString& report : {QStringLiteral("Auszug"), QStringLiteral("Zusammen")}) {
        const QString text = printKasse(report);
        // An ellipsis would mean that a text was cut short to fit its column.
        QVERIFY2(!text.contains(u'…'), qPrintable(text));
        const qsizetype begin = text.indexOf(QStringLiteral("05.03.1997"));
        const qsizetype next = text.indexOf(QStringLiteral("06.03.1997 Lebensmittel danach"));
        QVERIFY2(begin >= 0 && next > begin, qPrintable(text));
        // Between this row and the next stands the whole remark: the row grew to hold it.
        const QString row = text.mid(begin, next - begin);
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // Taking the date, the category and the amount out of the row leaves the remark. Blanks
        // are removed on both sides because wrapping can put a line break where the remark had a
        // blank or nothing: "Zeile eins\nZeile zwei" is compared as "ZeileeinsZeilezwei".
        QString cells = row;
        cells.remove(QStringLiteral("05.03.1997")).remove(QStringLiteral("Lebensmittel")).remove(QStringLiteral("-12,50"));
        QCOMPARE(cells.remove(blanks), QString(remark).remove(blanks));
        // Each of its own lines begins a printed line.
        const QStringList printed = row.split(u'\n');
        // The first line has the date and category before the remark, hence the blank allowed in
        // front. value() gives an empty string for a line that is not there, so the check fails
        // instead of reading past the list.
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(printed.value(i).contains(QRegularExpression(QStringLiteral("(^| )%1").arg(lines[i]))), qPrintable(text));
        // The amount stays on the row's first line, however far the remark makes the row grow.
        QVERIFY(printed.value(0).contains(QStringLiteral("-12,50")));
    }
}

void tst_reportpages::tallRowsAreNeverSplitAndPagesPaintedAloneMatch_data()
{
    QTest::addColumn<int>("extraLines");
    QTest::newRow("one line a row") << 0;
    QTest::newRow("four lines a row") << 3;
}

void tst_reportpages::tallRowsAreNeverSplitAndPagesPaintedAloneMatch()
{
    // The preview paints each page from its own rows; the printer reads them all in one pass.
    QFETCH(int, extraLines);
    // One booking a day from 1 January to 10 May, all before the report's date.
    for (int i = 0; i < 130; ++i) {
        QString remark = QStringLiteral("Posten %1").arg(i);
        for (int line = 1; line <= extraLines; ++line)
            remark += QStringLiteral("\nZeile %1 von Posten %2.").arg(line).arg(i);
        m_ledger->addBuchung(m_kasse, m_essen, -(100 + i), QDate(1997, 1, 1).addDays(i), remark);
    }
    const report::PreparedReport prepared = report::prepareReport(
        QDir(m_ledger->dir()).filePath(QStringLiteral("Auszug.rpt")), QStringLiteral("{Buchung.KontoID} = %1").arg(m_kasse),
        {QStringLiteral("Konto = \"Kasse\"")}, QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
    int count = 0;
    {
        // The writer lives in its own block so that the PDF is finished before its text is read.
        QPdfWriter whole(pdfPath());
        report::useA4(whole);
        count = report::renderReport(prepared, whole);
    }
    const QStringList printed = pagesOf(pdfText(pdfPath()));
    QCOMPARE(printed.size(), count);
    // Two pages of 50 lines cannot hold 130 rows, so there are at least three. With four lines a
    // row there are 520 lines, and nine pages is a loose lower bound.
    QVERIFY(count >= (extraLines == 0 ? 3 : 9));
    for (int i = 0; i < 130; ++i) {
        const int page = pageWith(printed, QStringLiteral("Posten %1 ").arg(i));
        QVERIFY2(page > 0, qPrintable(QString::number(i)));
        // The full stop ends the number, so "Posten 1." does not match "Posten 10." or the row's
        // own first line. Finding all further lines on the first line's page shows that the row
        // was not split.
        for (int line = 1; line <= extraLines; ++line)
            QCOMPARE(pageWith(printed, QStringLiteral("Zeile %1 von Posten %2.").arg(line).arg(i)), page);
    }

    // The pages are worked out here apart from the rendering above, so the two counts agreeing
    // shows that both break the rows alike.
    const report::ReportPages pages(prepared);
    QCOMPARE(pages.pageCount(), count);
    QCOMPARE(pages.rowCount(), 130);
    for (int page = 1; page <= count; ++page) {
        const QString single = QDir(m_ledger->dir()).filePath(QStringLiteral("seite.pdf"));
        {
            QPdfWriter writer(single);
            report::useA4(writer);
            // Declared after the writer, so the painter ends before the device it paints on is
            // destroyed.
            QPainter painter(&writer);
            pages.paintPage(page, painter);
        }
        // The form feed is removed because splitting the whole report into pages took it away
        // there too.
        QCOMPARE(pdfText(single).remove(u'\f'), printed[page - 1]);
    }
}

report::PreparedReport tst_reportpages::prepareKasse() const
{
    return report::prepareReport(QDir(m_ledger->dir()).filePath(QStringLiteral("Auszug.rpt")),
                                 QStringLiteral("{Buchung.KontoID} = %1").arg(m_kasse), {QStringLiteral("Konto = \"Kasse\"")},
                                 QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
}

void tst_reportpages::pageCountWhenRowsAndTotalsFillThePages_data()
{
    // A page has room for 50 lines of the table. The compilation's two total lines follow the rows;
    // the statement has the opening balance before them as well.
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // Rows plus two total lines: 47 + 2 = 49 of 50 lines, 48 + 2 = 50 fills the page, and 49 + 2 =
    // 51 needs a second one.
    QTest::newRow("compilation, one line left free") << "Zusammen" << 47 << 1;
    QTest::newRow("compilation, the page full") << "Zusammen" << 48 << 1;
    QTest::newRow("compilation, one row more") << "Zusammen" << 49 << 2;
    // The opening balance makes it rows plus three: 46 + 3 = 49, 47 + 3 = 50, 48 + 3 = 51.
    QTest::newRow("statement, one line left free") << "Auszug" << 46 << 1;
    QTest::newRow("statement, the page full") << "Auszug" << 47 << 1;
    QTest::newRow("statement, one row more") << "Auszug" << 48 << 2;
    // Two pages hold 100 lines: 97 + 2 = 99 and 98 + 2 = 100 fit, 99 + 2 = 101 does not.
    QTest::newRow("compilation, two pages but a line") << "Zusammen" << 97 << 2;
    QTest::newRow("compilation, two pages full") << "Zusammen" << 98 << 2;
    QTest::newRow("compilation, two pages and a row") << "Zusammen" << 99 << 3;
}

void tst_reportpages::pageCountWhenRowsAndTotalsFillThePages()
{
    QFETCH(QString, report);
    QFETCH(int, rows);
    QFETCH(int, pages);
    // Four bookings a day, since up to 99 rows must stay in March: number 98 falls on 1 + 24, the
    // 25th.
    for (int i = 0; i < rows; ++i)
        m_ledger->addBuchung(m_kasse, m_essen, -(100 + i), QDate(1997, 3, 1 + i / 4), QStringLiteral("Posten %1").arg(i));
    const QString text = printKasse(report);
    const QStringList printed = pagesOf(text);
    // Comes before the loop, which indexes the list by the expected number of pages.
    QVERIFY2(printed.size() == pages, qPrintable(text));
    for (int page = 1; page <= pages; ++page) {
        // Each page tells how many there are, and none is printed without a row on it.
        QVERIFY2(printed[page - 1].contains(QStringLiteral("Seite %1 von %2").arg(page).arg(pages)), qPrintable(text));
        QVERIFY2(printed[page - 1].contains(QStringLiteral("Posten ")), qPrintable(text));
    }
    // Catches a row drawn twice on the same page, which the search by page below would not notice.
    QCOMPARE(text.count(QStringLiteral("Posten ")), rows);
    for (int i = 0; i < rows; ++i)
        QVERIFY2(pageWith(printed, QStringLiteral("Posten %1 ").arg(i)) > 0, qPrintable(QString::number(i)));
    const QString total = report == u"Auszug" ? QStringLiteral("Endsaldo") : QStringLiteral("Rest (Einnahmen");
    QCOMPARE(text.count(total), 1);
    QCOMPARE(pageWith(printed, total), pages);
}

void tst_reportpages::totalsBeginningAPageAreDrawnOnce()
{
    // The last row fills a page by itself: the total lines cannot join it and begin a page of their
    // own. The preview, which paints each page alone, shows them once, as the printed report does.
    m_ledger->addBuchung(m_kasse, m_essen, -100, QDate(1997, 3, 1), QStringLiteral("Posten 0"));
    QStringList lines;
    for (int line = 0; line < 100; ++line)
        lines << QStringLiteral("Zeile %1").arg(line);
    // The remark has 101 lines, about twice what a page holds, so this row takes page 2 alone,
    // between Posten 0 on page 1 and the totals on page 3.
    m_ledger->addBuchung(m_kasse, m_essen, -200, QDate(1997, 3, 2), QStringLiteral("Posten 1\n") + lines.join(u'\n'));
    const report::PreparedReport prepared = prepareKasse();
    int count = 0;
    {
        QPdfWriter whole(pdfPath());
        report::useA4(whole);
        count = report::renderReport(prepared, whole);
    }
    const QStringList printed = pagesOf(pdfText(pdfPath()));
    QCOMPARE(printed.size(), 3);
    QCOMPARE(count, 3);

    const report::ReportPages pages(prepared);
    QCOMPARE(pages.pageCount(), 3);
    QStringList previewed;
    for (int page = 1; page <= pages.pageCount(); ++page) {
        const QString single = QDir(m_ledger->dir()).filePath(QStringLiteral("seite.pdf"));
        {
            QPdfWriter writer(single);
            report::useA4(writer);
            QPainter painter(&writer);
            pages.paintPage(page, painter);
        }
        previewed << pdfText(single).remove(u'\f');
    }
    for (const QStringList& shown : {printed, previewed}) {
        // No blank is needed after the number here, as there are just the bookings 0 and 1.
        QCOMPARE(pageWith(shown, QStringLiteral("Posten 1")), 2);
        // -1,00 and -2,00 make -3,00, and with nothing booked earlier the closing balance is the
        // same.
        for (const QString& total : {QStringLiteral("Summe der Buchungen -3,00"), QStringLiteral("Endsaldo -3,00")}) {
            QCOMPARE(pageWith(shown, total), 3);
            // The pages are joined and counted because a total drawn twice on page 3 would still
            // be found on one page.
            QCOMPARE(shown.join(QString()).count(total), 1);
        }
        QVERIFY(!shown[2].contains(QStringLiteral("Posten")));
    }
    QCOMPARE(previewed, printed);
}

void tst_reportpages::addManyBookings(int count)
{
    m_ledger->db().run(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                       "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                       "SELECT ?, ?, -(100 + i % 900), date('1990-01-01', '+' || (i / 12) || ' days'), "
                       "'Posten ' || i || CASE WHEN i % 5 = 0 THEN char(10) || 'zweite Zeile' ELSE '' END, 0, 0 FROM n"),
        {count, m_kasse, m_essen});
}

void tst_reportpages::firstPageComesBeforeTheLayoutAndEqualsThePrintedOne()
{
    // A long report: its first page is painted before the rest is laid out, with "Seite 1 von …"
    // in its footer; once every page is known, the same page shows the count and equals the first
    // page of the printed report, as does any page painted alone.
    addManyBookings(6000);
    const report::PreparedReport prepared = prepareKasse();
    const report::ReportPages pages(prepared);
    const QString early = paintedAlone(pages, 1, m_ledger->dir());
    QVERIFY(!pages.pagesKnown());
    QVERIFY(pages.pagesLaidOut() < 100);
    QVERIFY2(early.contains(QStringLiteral("Seite 1 von …")), qPrintable(early));

    while (!pages.layOutSome(QDeadlineTimer(5))) {
    }
    QVERIFY(pages.pagesKnown());
    int count = 0;
    {
        QPdfWriter whole(pdfPath());
        report::useA4(whole);
        count = report::renderReport(prepared, whole);
    }
    const QStringList printed = pagesOf(pdfText(pdfPath()));
    QCOMPARE(pages.pageCount(), count);
    QVERIFY(count > 100);
    QCOMPARE(printed.size(), count);
    QVERIFY(printed[0].contains(QStringLiteral("Seite 1 von %1").arg(count)));
    QCOMPARE(QString(early).replace(QStringLiteral("Seite 1 von …"), QStringLiteral("Seite 1 von %1").arg(count)), printed[0]);
    for (int page : {1, 2, count / 2, count - 1, count})
        QCOMPARE(paintedAlone(pages, page, m_ledger->dir()), printed[page - 1]);
    QVERIFY(printed[count - 1].contains(QStringLiteral("Endsaldo")));
}

void tst_reportpages::anotherLedgerBooksWhileTheReportIsLaidOutAndPrinted()
{
    // The report holds no read of the ledger between its steps: a second ledger on the file books
    // while the pages are laid out (as the preview does between the user's events) and while they
    // are written into a PDF file.
    addManyBookings(6000);
    const report::PreparedReport prepared = prepareKasse();
    const report::ReportPages pages(prepared);
    paintedAlone(pages, 1, m_ledger->dir());
    QList<bool> booked;
    while (!pages.layOutSome(QDeadlineTimer(0)))
        booked << anotherProgramBooks(m_ledger->path(), m_kasse, m_essen);
    QVERIFY(booked.size() >= 2);
    const int count = pages.pageCount();
    {
        QPdfWriter whole(pdfPath());
        report::useA4(whole);
        QCOMPARE(pages.print(whole, [&](int page, int) {
            if (page > 1)
                booked << anotherProgramBooks(m_ledger->path(), m_kasse, m_essen);
            return true;
        }), count);
    }
    QVERIFY(booked.size() >= 2 + count / 25); // the progress is told every few pages
    QCOMPARE(booked, QList<bool>(booked.size(), true));
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Bemerkung = 'vom zweiten Programm'")).toInt(),
             booked.size());
    // Booked after the laying out: the pages hold the rows as they were laid out.
    QCOMPARE(pagesOf(pdfText(pdfPath())).size(), count);
}

void tst_reportpages::restOfAMonthWithManyBookings()
{
    // Sixty bookings of March, over two pages: every third one an income of 100,00 DM and i pfennigs
    // (i = 0, 3, ..., 57: 20 incomes, 2.000,00 + 5,70 = 2.005,70), the others expenses of 10,00 DM and
    // i pfennigs (40 expenses, 400,00 + 12,00 = 412,00). Rest: 2.005,70 - 412,00 = 1.593,70.
    for (int i = 0; i < 60; ++i) {
        // Amounts are in pfennigs: i = 3 gives 10003, an income of 100,03, and i = 4 gives -1004,
        // an expense of 10,04.
        const Cents amount = i % 3 == 0 ? 10000 + i : -(1000 + i);
        m_ledger->addBuchung(m_kasse, m_essen, amount, QDate(1997, 3, 1 + i / 2), QStringLiteral("Posten %1").arg(i));
    }
    // The day right after the month. If it were counted, the income would read 3.005,69 instead of
    // 2.005,70.
    m_ledger->addBuchung(m_kasse, m_essen, 99999, QDate(1997, 4, 1), QStringLiteral("April")); // another month
    const QString text = printKasse(QStringLiteral("Zusammen"));
    // 60 rows and two total lines make 62 lines, so the sums must take in rows from both pages.
    QVERIFY2(pagesOf(text).size() == 2, qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("Posten ")), 60);
    // Comparing with a list of one line checks the wording and the sums, and also that the line is
    // printed once.
    QCOMPARE(linesWith(text, QStringLiteral("Summe der Einnahmen")),
             QStringList{QStringLiteral("Summe der Einnahmen und der Ausgaben 2.005,70 -412,00")});
    QCOMPARE(linesWith(text, QStringLiteral("Rest")), QStringList{QStringLiteral("Rest (Einnahmen abzüglich Ausgaben) 1.593,70")});
}

ZELVIN_WIDGET_TEST_MAIN(tst_reportpages)
#include "tst_reportpages.moc"
