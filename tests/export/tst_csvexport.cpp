/*
 * Writes the lists behind the program's grids with exportCsv() and checks the file, the messages
 * and what is left in the folder. init() builds a ledger full of awkward names and remarks; list()
 * describes one of six lists over it, and the exported file is read back by a separate CSV reader
 * or compared byte by byte. The progress callback is the way into a running export: through it
 * tests cancel, book from a second connection, rename the table or block the file name. However an
 * export ends short of success, an older file must survive and no partial one may remain.
 */
#include "core/database.h"
#include "core/errors.h"
#include "core/formattedquerymodel.h"
#include "core/money.h"
#include "export/csvexport.h"
#include "mainwindow/overview.h"
#include "search/searchresult.h"
#include "standingorders/orderlist.h"
#include "csvreader.h"
#include "files.h"
#include "fulldisk.h"
#include "hostiletexts.h"
#include "testledger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::contentOf;
using zelvin::test::filesIn;

namespace {

// What a spreadsheet would compute rather than show: a text beginning, after blanks, with =, +, -, @,
// a tab or a line break (the lone "-" of a booking without remark computes nothing).
bool computable(const QString& text)
{
    // This covers formula signs only. csvCell() also puts an apostrophe before texts such as "1,5"
    // or "TRUE", so a remark of that kind in the fixture would make the comparison with the grid
    // fail.
    if (text == QStringLiteral("-"))
        return false;
    // The first character that is no blank decides: " =SUMME(A1:A9)" is computable, "a=b" is not.
    // A tab is not skipped but counts as a sign itself. An empty text, or one of blanks only,
    // falls out of the loop and is harmless.
    for (const QChar c : text) {
        if (c != u' ')
            return QStringLiteral("=+-@\t\r\n").contains(c);
    }
    return false;
}

// Whether another program can write the ledger at once: no read of the export is left open.
bool anotherProgramCanWrite(const QString& path)
{
    sqlite3* other = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &other) != SQLITE_OK) {
        // SQLite hands out a connection object even when the opening fails, so it has to be closed
        // on this path too.
        sqlite3_close(other);
        return false;
    }
    // No waiting: a lock still held at this moment must show as a failure and not be sat out.
    sqlite3_busy_timeout(other, 0);
    // BEGIN IMMEDIATE asks for the write lock. The update leaves every value as it is but is a
    // real write, so with a rollback journal the COMMIT also needs all readers gone; a read left
    // open by the export makes it fail.
    const int rc = sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE Konto SET Bemerkung = Bemerkung; COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return rc == SQLITE_OK;
}

// Another program on the ledger books a booking of the account on 01.01.1997, waiting for the file
// at most as long as a ledger waits for another (its busy timeout); whether it could.
bool anotherProgramBooks(const QString& path, int account, int category)
{
    sqlite3* other = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &other) != SQLITE_OK) {
        sqlite3_close(other);
        return false;
    }
    sqlite3_busy_timeout(other, 3000);
    // Only whole numbers are put into the statement, so no quoting is needed. The 0 in the last
    // two columns stands for a booking without a standing order or counter booking, as in
    // addManyBookings().
    const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, "
                                          "DauerbuchungID, GegenbuchungID) VALUES (%1, %2, -4711, '1997-01-01', "
                                          "'vom zweiten Programm', 0, 0); COMMIT;")
                               .arg(account)
                               .arg(category)
                               .toUtf8();
    // If the lock does not come within the three seconds, sqlite3_exec() stops at the first
    // statement and the booking is not made. Closing the connection would roll back a transaction
    // left open.
    const int rc = sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return rc == SQLITE_OK;
}

// The six lists that list() can describe: four forms of the overview, the search result and the
// standing orders.
enum class Source { AllByDate, AllByAccount, Account, Category, SearchResult, StandingOrders };
enum class Failure { ReadOnlyFolder, FolderIsAFile, FullDisk };
// What the file the user named is.
enum class Target { LinkToLedger, LinkToJournal, HardLinkToLedger, Ledger, LinkToHelp, LinkToLayout, Settings, Program,
                    Folder, Pipe, LinkToPipe };

} // namespace

// Qt Test keeps the cells of its data tables as meta types, so each enum used as a column has to
// be declared here before addColumn() and QFETCH can take it.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(ColumnKind)

// The lists of the grids written as CSV files for German spreadsheet programs.
class tst_csvexport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cellsAsASpreadsheetReadsThem_data();
    void cellsAsASpreadsheetReadsThem();
    void readBackEqualsTheGrid_data();
    void readBackEqualsTheGrid();
    void hostileNamesAreShownNeverComputed_data();
    void hostileNamesAreShownNeverComputed();
    void fileIsUtf8WithBomSemicolonsAndCrLf();
    void emptyListWritesNoFile_data();
    void emptyListWritesNoFile();
    void cancelLeavesNoFileAndKeepsTheOldOne_data();
    void cancelLeavesNoFileAndKeepsTheOldOne();
    void writeFailureLeavesNoFile_data();
    void writeFailureLeavesNoFile();
    void keptFilesAndWhatIsNoFileAreRefused_data();
    void keptFilesAndWhatIsNoFileAreRefused();
    void aLinkIsReplacedItselfNeverWhatItPointsTo_data();
    void aLinkIsReplacedItselfNeverWhatItPointsTo();
    void aReadThatBreaksOffIsAFailureAndLeavesNoFile();
    void aNewFileHasTheUsualPermissionsAReplacedOneKeepsItsOwn();
    void aNameThatCannotBeTakenAtTheEndIsAFailure();
    void anotherLedgerBooksDuringTheExport_data();
    void anotherLedgerBooksDuringTheExport();

private:
    // Describes the list without reading it; the rows are fetched when the grid model or
    // exportCsv() runs its source.
    ShownList list(Source source) const;
    // The files of the ledger's program directory that no export may take the place of.
    KeptFiles kept() const { return {m_ledger->dir(), m_ledger->path()}; }
    // Many bookings of one account, for a file that takes several steps to write.
    void addManyBookings(int count);

    std::unique_ptr<TestLedger> m_ledger;
    QString m_folder; // where the files go
    int m_peter = 0, m_formula = 0, m_bargeld = 0;
    int m_zinsen = 0, m_abzug = 0, m_heizung = 0;
};

void tst_csvexport::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    // Names that are hard on a CSV file or on a spreadsheet: quotes and the field separator here,
    // a formula, leading signs and a line break below. list() repeats this name and the one of the
    // heating category letter by letter to select by them.
    m_peter = l.addKonto(QStringLiteral("Peter's \"Sparbuch\"; alt"));
    m_formula = l.addKonto(QStringLiteral("=HYPERLINK(\"http://example.com\";\"klick\")"));
    m_bargeld = l.addKonto(QStringLiteral("Bargeld"));
    m_zinsen = l.addRubrik(QStringLiteral("+Zinsen"));
    m_abzug = l.addRubrik(QStringLiteral("-Abzug"));
    m_heizung = l.addRubrik(QStringLiteral("Öl & Gas\nHeizung"));
    const int gebuehr = l.addRubrik(QStringLiteral("@Gebühr"));
    // The order of the ten bookings matters: they get the IDs 1 to 10, and the test of the file's
    // bytes expects 2, 4, 7 and 9 for the account with the quotes. Add new ones at the end, and
    // correct the row counts in readBackEqualsTheGrid_data().
    l.addBuchung(m_bargeld, m_abzug, -3050, QDate(1997, 5, 2), QStringLiteral("Garage"));
    l.addBuchung(m_peter, m_zinsen, 123456789, QDate(1997, 5, 3), QStringLiteral("Zeile 1\nZeile 2"));
    l.addBuchung(m_formula, m_heizung, -123456, QDate(1997, 5, 3), QStringLiteral("=1+1"), true);
    l.addBuchung(m_peter, gebuehr, -5, QDate(1997, 5, 4), QStringLiteral("\t=2+2"));
    l.addBuchung(m_bargeld, m_heizung, 0, QDate(1997, 5, 5), QStringLiteral("-"));
    l.addBuchung(m_formula, m_abzug, 100, QDate(1997, 5, 6), QStringLiteral(" =SUMME(A1:A9)"));
    l.addBuchung(m_peter, m_abzug, -99, QDate(1997, 5, 6), QStringLiteral("'schon mit Apostroph"));
    l.addBuchung(m_bargeld, m_zinsen, 250000, QDate(1997, 5, 7), QStringLiteral("\"Zitat\"; danach\r\nweiter"));
    l.addBuchung(m_peter, m_heizung, -1, QDate(1997, 5, 31), QString());
    // The overview shows this balance booking but the search result leaves it out, which is why
    // the search expects one row fewer.
    l.addBalanceBooking(m_bargeld, 4711, QDate(1997, 4, 30));
    // Every hostile text becomes one more remark, so the expected counts are written as a fixed
    // number plus the size of that list and grow with it.
    for (const test::HostileText& hostile : test::hostileTexts())
        l.addBuchung(m_formula, m_zinsen, -1000, QDate(1997, 5, 20), hostile.text);
    const auto insertOrder = QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise,"
                                            " Bemerkung, GegenbuchungID) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    l.db().run(insertOrder, {m_peter, m_zinsen, -5000, QStringLiteral("1997-01-10"), QStringLiteral("2001-12-10"),
                             QStringLiteral("m"), QStringLiteral("-Sparen; \"monatlich\"")});
    // A last day of 3999-12-31 is the form of an order with an open end; the export writes it as
    // the plain date 31.12.3999.
    l.db().run(insertOrder, {m_formula, m_heizung, 12345, QStringLiteral("1997-03-01"), QStringLiteral("3999-12-31"),
                             QStringLiteral("j"), QStringLiteral("@Jahr")});
    // A folder of its own below the ledger's directory: filesIn() then lists only what an export
    // left behind, and a hard link to the ledger stays on the same file system.
    m_folder = QDir(l.dir()).filePath(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(m_folder));
}

ShownList tst_csvexport::list(Source source) const
{
    // The whole of 1997 takes in every booking of init() and of addManyBookings(), whose days run
    // from 01.01. to 31.12.1997. The texts of 1998 added by another test stay outside.
    const QDate from(1997, 1, 1), to(1997, 12, 31);
    switch (source) {
    case Source::AllByDate:
        // The last member stays empty in all six lists, so the export uses its own headings; only
        // fileIsUtf8WithBomSemicolonsAndCrLf() sets some.
        return {QStringLiteral("Anzeige"), overviewSource(from, to, OverviewMode::AllBookings, {}, OverviewOrder::ByDate), overviewColumns(), {}};
    case Source::AllByAccount:
        return {QStringLiteral("Anzeige"),
                overviewSource(from, to, OverviewMode::AllBookings, {}, OverviewOrder::ByAccountThenDate), overviewColumns(), {}};
    case Source::Account:
        return {QStringLiteral("Anzeige"),
                overviewSource(from, to, OverviewMode::Account, QStringLiteral("Peter's \"Sparbuch\"; alt"), OverviewOrder::ByDate),
                overviewColumns(), {}};
    case Source::Category:
        return {QStringLiteral("Anzeige"), overviewSource(from, to, OverviewMode::Category, QStringLiteral("Öl & Gas\nHeizung"), OverviewOrder::ByDate),
                overviewColumns(), {}};
    case Source::SearchResult:
        return {QStringLiteral("Suchergebnis"), searchResultSource({}), searchResultColumns(), {}};
    case Source::StandingOrders:
        return {QStringLiteral("Dauerbuchung"), standingOrderListSource(), standingOrderListColumns(), {}};
    }
    // Not reached for the six sources above; it gives the function a value on every path.
    return {};
}

void tst_csvexport::addManyBookings(int count)
{
    // One statement makes all the rows, which is far quicker than an insert for each. The series
    // begins with 0, so even a count below 1 gives one booking. Amounts run from -1,00 to -9,99
    // and start over after 900 rows, days after 365.
    m_ledger->db().run(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                       "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                       "SELECT ?, ?, -(100 + i % 900), date('1997-01-01', '+' || (i % 365) || ' days'), 'Einkauf ' || i, 0, 0 FROM n"),
        {count, m_bargeld, m_abzug});
}

void tst_csvexport::cellsAsASpreadsheetReadsThem_data()
{
    // The value goes in as a QVariant because its type matters: the number 4711 in a text column
    // stays bare, while the text "007" gets an apostrophe.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<ColumnKind>("kind");
    QTest::addColumn<QString>("cell");
    const auto amount = ColumnKind::Amount;
    const auto date = ColumnKind::Date;
    const auto text = ColumnKind::Text;
    // Amounts: numbers with a decimal comma, negative ones with their minus sign, never a thousands point.
    QTest::newRow("expense") << QVariant(qlonglong(-123456)) << amount << QStringLiteral("-1234,56");
    // Five pfennigs need both zeros: 5 becomes "0,05", not ",5" or "0,5".
    QTest::newRow("income") << QVariant(qlonglong(5)) << amount << QStringLiteral("0,05");
    QTest::newRow("nothing") << QVariant(qlonglong(0)) << amount << QStringLiteral("0,00");
    // Fourteen digits do not fit into 32 bits, so this row fails if the amount is cut down to an
    // int anywhere on its way.
    QTest::newRow("billions") << QVariant(qlonglong(-99999999999999)) << amount << QStringLiteral("-999999999999,99");
    // SQLite can keep a text in a number column. Such a cell cannot be written as an amount, so it
    // is treated as a text, formula sign and all.
    QTest::newRow("amount that is no number") << QVariant(QStringLiteral("=1+1")) << amount << QStringLiteral("'=1+1");
    QTest::newRow("no amount") << QVariant() << amount << QString();
    // Dates in the German form.
    QTest::newRow("date") << QVariant(QStringLiteral("1997-03-01")) << date << QStringLiteral("01.03.1997");
    QTest::newRow("open end") << QVariant(QStringLiteral("3999-12-31")) << date << QStringLiteral("31.12.3999");
    // Ten characters with dashes where a date has them, but no digits. A check of the dashes alone
    // would take it for a date and turn it round; instead it stays a text and is guarded by its
    // leading minus.
    QTest::newRow("date that is no date") << QVariant(QStringLiteral("-bcd-ef-gh")) << date << QStringLiteral("'-bcd-ef-gh");
    QTest::newRow("no date") << QVariant() << date << QString();
    // Texts as they are, those a spreadsheet would compute behind an apostrophe.
    QTest::newRow("plain") << QVariant(QStringLiteral("Miete Mai")) << text << QStringLiteral("Miete Mai");
    QTest::newRow("id") << QVariant(qlonglong(4711)) << text << QStringLiteral("4711");
    QTest::newRow("formula") << QVariant(QStringLiteral("=1+1")) << text << QStringLiteral("'=1+1");
    QTest::newRow("plus") << QVariant(QStringLiteral("+49 30 123")) << text << QStringLiteral("'+49 30 123");
    QTest::newRow("minus") << QVariant(QStringLiteral("-5 zurück")) << text << QStringLiteral("'-5 zurück");
    QTest::newRow("at") << QVariant(QStringLiteral("@SUMME(A1)")) << text << QStringLiteral("'@SUMME(A1)");
    QTest::newRow("tab") << QVariant(QStringLiteral("\t=1")) << text << QStringLiteral("'\t=1");
    QTest::newRow("carriage return") << QVariant(QStringLiteral("\r=1")) << text << QStringLiteral("'\r=1");
    QTest::newRow("line feed") << QVariant(QStringLiteral("\n=1")) << text << QStringLiteral("'\n=1");
    QTest::newRow("blanks before") << QVariant(QStringLiteral("  =1")) << text << QStringLiteral("'  =1");
    // Overview rows without a remark show a single minus. It computes nothing, so an apostrophe
    // would only add a character the grid does not have.
    QTest::newRow("lone minus: no remark") << QVariant(QStringLiteral("-")) << text << QStringLiteral("-");
    QTest::newRow("formula sign inside") << QVariant(QStringLiteral("a=b+c")) << text << QStringLiteral("a=b+c");
    // An apostrophe that belongs to the text is neither doubled nor removed.
    QTest::newRow("apostrophe first") << QVariant(QStringLiteral("'s Häusle")) << text << QStringLiteral("'s Häusle");
    QTest::newRow("empty") << QVariant(QString()) << text << QString();
    // Texts a spreadsheet would turn into a value behind an apostrophe too: they stay the texts they are.
    QTest::newRow("decimal number") << QVariant(QStringLiteral("1,5")) << text << QStringLiteral("'1,5");
    QTest::newRow("thousands") << QVariant(QStringLiteral("1.234")) << text << QStringLiteral("'1.234");
    QTest::newRow("leading zeros") << QVariant(QStringLiteral("007")) << text << QStringLiteral("'007");
    QTest::newRow("exponent") << QVariant(QStringLiteral("3e5")) << text << QStringLiteral("'3e5");
    QTest::newRow("percentage") << QVariant(QStringLiteral("50%")) << text << QStringLiteral("'50%");
    QTest::newRow("day and month") << QVariant(QStringLiteral("12.03.")) << text << QStringLiteral("'12.03.");
    QTest::newRow("short date") << QVariant(QStringLiteral("3.4")) << text << QStringLiteral("'3.4");
    QTest::newRow("fraction") << QVariant(QStringLiteral("1/2")) << text << QStringLiteral("'1/2");
    QTest::newRow("time") << QVariant(QStringLiteral("12:30")) << text << QStringLiteral("'12:30");
    QTest::newRow("bracketed amount") << QVariant(QStringLiteral("(12)")) << text << QStringLiteral("'(12)");
    QTest::newRow("amount in euro") << QVariant(QStringLiteral("5,00 €")) << text << QStringLiteral("'5,00 €");
    QTest::newRow("blanks around a number") << QVariant(QStringLiteral(" 42 ")) << text << QStringLiteral("' 42 ");
    QTest::newRow("true") << QVariant(QStringLiteral("TRUE")) << text << QStringLiteral("'TRUE");
    // The truth words count in German as well and in any mix of letters shown here, but only as
    // the whole text: "wahrscheinlich" further down stays bare.
    QTest::newRow("false in German") << QVariant(QStringLiteral("falsch")) << text << QStringLiteral("'falsch");
    // From here on a number is only part of the text. A spreadsheet leaves such a text alone, so
    // an apostrophe would be wrong.
    QTest::newRow("words with a number") << QVariant(QStringLiteral("3 Brötchen")) << text << QStringLiteral("3 Brötchen");
    QTest::newRow("a number after a word") << QVariant(QStringLiteral("Miete 12,50")) << text << QStringLiteral("Miete 12,50");
    QTest::newRow("percent in words") << QVariant(QStringLiteral("100% _ %")) << text << QStringLiteral("100% _ %");
    QTest::newRow("letter first") << QVariant(QStringLiteral("e5")) << text << QStringLiteral("e5");
    QTest::newRow("a truth word inside") << QVariant(QStringLiteral("wahrscheinlich")) << text << QStringLiteral("wahrscheinlich");
}

void tst_csvexport::cellsAsASpreadsheetReadsThem()
{
    QFETCH(QVariant, value);
    QFETCH(ColumnKind, kind);
    QFETCH(QString, cell);
    QCOMPARE(csvCell(value, kind), cell);
}

void tst_csvexport::readBackEqualsTheGrid_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<int>("rows");
    const int hostile = int(test::hostileTexts().size());
    // Ten bookings from init(), the balance booking among them, and one for each hostile text.
    QTest::newRow("overview by date") << Source::AllByDate << 10 + hostile;
    QTest::newRow("overview by account") << Source::AllByAccount << 10 + hostile;
    QTest::newRow("overview of an account with quotes and a semicolon") << Source::Account << 4;
    QTest::newRow("overview of a category with a line break") << Source::Category << 3;
    // The search leaves out the balance booking, so nine of the ten remain.
    QTest::newRow("search result") << Source::SearchResult << 9 + hostile; // no balance booking
    QTest::newRow("standing orders") << Source::StandingOrders << 2;
}

void tst_csvexport::readBackEqualsTheGrid()
{
    QFETCH(Source, source);
    QFETCH(int, rows);
    const ShownList shown = list(source);
    // The grid's own model is the yardstick: it gets the same source and column kinds as the
    // export, so the two may differ only in how a cell is written.
    FormattedQueryModel grid(shown.kinds);
    grid.run(m_ledger->db(), shown.source);
    // countAll() is needed because the model counts its rows step by step; without it rowCount()
    // could still be short of the end.
    grid.countAll();
    QCOMPARE(grid.rowCount(), rows);

    const QString file = QDir(m_folder).filePath(QStringLiteral("Liste.csv"));
    QCOMPARE(exportCsv(m_ledger->db(), shown, file, kept()), ExportResult::Written);
    // A reader that shares no code with the export, so a mistake in quoting cannot cancel itself
    // out.
    const test::CsvRead read = test::readCsvWithPython(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // One line more than the grid has rows, for the headings. The count also shows that line
    // breaks inside a field did not split a row.
    QCOMPARE(read.rows.size(), rows + 1);

    QStringList headings;
    for (int column = 0; column < grid.columnCount(); ++column)
        headings << grid.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(read.rows[0], headings);
    // Every row of the grid in its order; each cell as the grid shows it, an amount the same number
    // without thousands points, a text a spreadsheet would compute behind an apostrophe.
    for (int row = 0; row < rows; ++row) {
        const QStringList& cells = read.rows[row + 1];
        // Checked before the cells are taken by index, since a row with a stray separator would
        // have another number of them.
        QCOMPARE(cells.size(), grid.columnCount());
        for (int column = 0; column < grid.columnCount(); ++column) {
            const QString shownText = grid.index(row, column).data().toString();
            const QString where = QStringLiteral("row %1, column %2: \"%3\" in the grid, \"%4\" in the file")
                                      .arg(row).arg(column).arg(shownText, cells[column]);
            if (shown.kinds.value(column) == ColumnKind::Amount) {
                QVERIFY2(!cells[column].contains(u'.'), qPrintable(where));
                // Amounts are compared by value because the texts differ: the grid shows
                // 1.234.567,89 where the file has 1234567,89.
                QVERIFY2(parseAmount(cells[column], AmountStyle::Signed) == parseAmount(shownText, AmountStyle::Signed),
                         qPrintable(where));
            } else if (computable(shownText)) {
                QVERIFY2(cells[column] == u'\'' + shownText, qPrintable(where));
            } else {
                QVERIFY2(cells[column] == shownText, qPrintable(where));
            }
        }
    }
    // The model and the export have both read the ledger by now; neither may still hold it.
    QVERIFY(anotherProgramCanWrite(m_ledger->path()));
}

void tst_csvexport::hostileNamesAreShownNeverComputed_data()
{
    QTest::addColumn<QString>("name");
    // In the rows written out here the expected cell is either the name itself or the name behind
    // one apostrophe, never a changed text.
    QTest::addColumn<QString>("shown"); // the cell as the spreadsheet reads it
    QTest::newRow("quotes, apostrophe and semicolon") << QStringLiteral("Peter's \"Sparbuch\"; alt") << QStringLiteral("Peter's \"Sparbuch\"; alt");
    QTest::newRow("formula") << QStringLiteral("=HYPERLINK(\"http://example.com\";\"klick\")")
                             << QStringLiteral("'=HYPERLINK(\"http://example.com\";\"klick\")");
    QTest::newRow("plus") << QStringLiteral("+Zinsen") << QStringLiteral("'+Zinsen");
    QTest::newRow("minus") << QStringLiteral("-Abzug") << QStringLiteral("'-Abzug");
    QTest::newRow("at") << QStringLiteral("@Gebühr") << QStringLiteral("'@Gebühr");
    QTest::newRow("tab") << QStringLiteral("\t=2+2") << QStringLiteral("'\t=2+2");
    QTest::newRow("blank before a formula") << QStringLiteral(" =SUMME(A1:A9)") << QStringLiteral("' =SUMME(A1:A9)");
    QTest::newRow("line feed") << QStringLiteral("Zeile 1\nZeile 2") << QStringLiteral("Zeile 1\nZeile 2");
    QTest::newRow("carriage return and line feed") << QStringLiteral("Zeile 1\r\nZeile 2") << QStringLiteral("Zeile 1\r\nZeile 2");
    QTest::newRow("leading line break") << QStringLiteral("\n=1+1") << QStringLiteral("'\n=1+1");
    QTest::newRow("apostrophe first") << QStringLiteral("'s Häusle") << QStringLiteral("'s Häusle");
    QTest::newRow("umlauts") << QStringLiteral("Überweisung Ärger Öl ß") << QStringLiteral("Überweisung Ärger Öl ß");
    // A spreadsheet would read these as a number, a date, a percentage, a truth value.
    QTest::newRow("decimal number") << QStringLiteral("1,5") << QStringLiteral("'1,5");
    QTest::newRow("day and month") << QStringLiteral("12.03.") << QStringLiteral("'12.03.");
    QTest::newRow("percentage") << QStringLiteral("50%") << QStringLiteral("'50%");
    QTest::newRow("exponent") << QStringLiteral("3e5") << QStringLiteral("'3e5");
    QTest::newRow("truth value") << QStringLiteral("TRUE") << QStringLiteral("'TRUE");
    // The hostile texts are expected exactly as they are. A new one that begins with a formula
    // sign or looks like a number would need its own expected cell.
    for (const test::HostileText& hostile : test::hostileTexts())
        QTest::newRow(hostile.name) << hostile.text << hostile.text;
}

void tst_csvexport::hostileNamesAreShownNeverComputed()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // The same text as an account's, a category's name and as a remark.
    const int konto = m_ledger->addKonto(name);
    const int rubrik = m_ledger->addRubrik(name);
    // January 1998 has no other booking, so the list below holds just this one and the file two
    // lines, headings and row.
    const int id = m_ledger->addBuchung(konto, rubrik, -1234, QDate(1998, 1, 2), name);
    const ShownList one{QStringLiteral("Anzeige"),
                        overviewSource(QDate(1998, 1, 1), QDate(1998, 1, 31), OverviewMode::AllBookings, {}, OverviewOrder::ByDate),
                        overviewColumns(), {}};
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    QCOMPARE(exportCsv(m_ledger->db(), one, file, kept()), ExportResult::Written);
    const test::CsvRead read = test::readCsvWithPython(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.rows.size(), 2);
    // The name stands in three cells, as account, category and remark, and must be treated alike
    // in each. -1234 pfennigs appear as -12,34.
    QCOMPARE(read.rows[1], (QStringList{QStringLiteral("02.01.1998"), shown, shown, QStringLiteral("-12,34"), shown,
                                        QString::number(id)}));
}

void tst_csvexport::fileIsUtf8WithBomSemicolonsAndCrLf()
{
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    // This account has the widest choice in four rows: quotes with a semicolon in the name, a line
    // break in a remark, a leading tab, an apostrophe of its own and an empty remark, which is
    // written as two semicolons in a row.
    ShownList shown = list(Source::Account);
    QCOMPARE(exportCsv(m_ledger->db(), shown, file, kept()), ExportResult::Written);
    const QByteArray bytes = contentOf(file);
    // The byte order mark, the headings, each row on a line of its own ended by CR LF; a field with a
    // semicolon, a quote or a line break in quotes, its quotes doubled.
    QCOMPARE(bytes,
             QByteArray("\xEF\xBB\xBF"
                        "Buchungsdatum;Konto;Rubrik;gebuchter Betrag;Bemerkung;ID\r\n"
                        "03.05.1997;\"Peter's \"\"Sparbuch\"\"; alt\";'+Zinsen;1234567,89;\"Zeile 1\nZeile 2\";2\r\n"
                        "04.05.1997;\"Peter's \"\"Sparbuch\"\"; alt\";'@Geb\xC3\xBChr;-0,05;'\t=2+2;4\r\n"
                        "06.05.1997;\"Peter's \"\"Sparbuch\"\"; alt\";'-Abzug;-0,99;'schon mit Apostroph;7\r\n"
                        "31.05.1997;\"Peter's \"\"Sparbuch\"\"; alt\";\"\xC3\x96l & Gas\nHeizung\";-0,01;;9\r\n"));
    // The grid's own headings go over the columns when it gives them.
    shown.headings = QStringList{QStringLiteral("Datum"), QStringLiteral("Konto; Name"), QStringLiteral("=Rubrik")};
    // Three headings are given for six columns; the other three keep the export's own. A given
    // heading goes through the same rules as a cell, so "=Rubrik" gets its apostrophe and "Konto;
    // Name" its quotes. The second export also replaces the first file.
    QCOMPARE(exportCsv(m_ledger->db(), shown, file, kept()), ExportResult::Written);
    // The byte order mark is a literal of its own because D is a hexadecimal digit: written in one
    // piece, \xBF would run on into the word after it.
    QVERIFY2(contentOf(file).startsWith("\xEF\xBB\xBF" "Datum;\"Konto; Name\";'=Rubrik;gebuchter Betrag;Bemerkung;ID\r\n"),
             contentOf(file).left(80).constData());
}

void tst_csvexport::emptyListWritesNoFile_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::newRow("no source: nothing was shown yet") << false;
    QTest::newRow("a period without bookings") << true;
}

void tst_csvexport::emptyListWritesNoFile()
{
    QFETCH(bool, withSource);
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    // An older list under the same name shows that an export with nothing to write does not empty
    // the file first.
    test::writeFile(file, "die Liste vom letzten Monat\r\n");
    ShownList empty{QStringLiteral("Anzeige"), {}, overviewColumns(), {}};
    // No booking of the fixture falls in 2001. Unlike the list without a source, this one has to
    // be read before it proves empty.
    if (withSource)
        empty.source = overviewSource(QDate(2001, 1, 1), QDate(2001, 12, 31), OverviewMode::AllBookings, {}, OverviewOrder::ByDate);
    QCOMPARE(exportCsv(m_ledger->db(), empty, file, kept()), ExportResult::NothingToWrite);
    QCOMPARE(contentOf(file), QByteArray("die Liste vom letzten Monat\r\n"));
    // The folder holds the old file and nothing beside it, so no temporary file was left either.
    QCOMPARE(filesIn(m_folder), QStringList{QStringLiteral("Anzeige.csv")});
}

void tst_csvexport::cancelLeavesNoFileAndKeepsTheOldOne_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("cancelAt"); // the progress's call that answers "Abbrechen"
    // Call 1 comes before any row is written, call 4 after three steps of rows.
    QTest::newRow("new file, cancelled at once") << false << 1;
    QTest::newRow("new file, cancelled after some rows") << false << 4;
    QTest::newRow("over an older file, cancelled after some rows") << true << 4;
    // There are five full steps of rows and a few more, so the calls hear 0, 1, 2, 3, 4 and 5
    // steps and then the total. The seventh is the last, with every row written but the old file
    // not yet replaced.
    QTest::newRow("over an older file, cancelled at the very end") << true << 7;
}

void tst_csvexport::cancelLeavesNoFileAndKeepsTheOldOne()
{
    QFETCH(bool, existing);
    QFETCH(int, cancelAt);
    addManyBookings(5 * exportRowsPerStep);
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    if (existing)
        test::writeFile(file, "die Liste vom letzten Monat\r\n");
    const QStringList before = filesIn(m_folder);

    QList<std::pair<qint64, qint64>> heard;
    // The call is noted before it is answered, so with cancelAt 4 the first three calls return
    // true and the fourth returns false.
    const ExportResult result = exportCsv(m_ledger->db(), list(Source::AllByDate), file, kept(), [&](qint64 written, qint64 total) {
        heard << std::pair{written, total};
        return heard.size() < cancelAt;
    });
    QCOMPARE(result, ExportResult::Cancelled);
    // No call may follow the one that cancelled.
    QCOMPARE(heard.size(), cancelAt);
    // The progress heard of the rows as they were written, of all there are: the rows are counted in
    // short steps beside the writing, so the first reports may not know them yet (-1), every later one
    // does.
    const qint64 total = 5 * exportRowsPerStep + 10 + test::hostileTexts().size();
    // Once the total is known it has to stay known; a later -1 would fail in the loop.
    bool known = false;
    for (int i = 0; i < heard.size(); ++i) {
        known = known || heard[i].second != -1;
        QCOMPARE(heard[i].second, known ? total : -1);
        // Report number i comes after i full steps. Only the last one is cut down to the total,
        // because the last step is not full.
        QCOMPARE(heard[i].first, std::min(qint64(i) * exportRowsPerStep, total));
    }
    if (cancelAt == 7)
        QVERIFY(known); // counted by the end
    QCOMPARE(filesIn(m_folder), before);
    if (existing)
        QCOMPARE(contentOf(file), QByteArray("die Liste vom letzten Monat\r\n"));
    // A cancelled export must let go of the ledger as a finished one does.
    QVERIFY(anotherProgramCanWrite(m_ledger->path()));
}

void tst_csvexport::anotherLedgerBooksDuringTheExport_data()
{
    QTest::addColumn<Source>("source");
    QTest::newRow("overview by date") << Source::AllByDate;
    QTest::newRow("overview by account") << Source::AllByAccount;
    QTest::newRow("search result") << Source::SearchResult;
}

void tst_csvexport::anotherLedgerBooksDuringTheExport()
{
    // The export holds no read of the ledger from one window of rows to the next: a second ledger on
    // the file books while the file is being written, and the export goes on to its end.
    QFETCH(Source, source);
    addManyBookings(5 * exportRowsPerStep);
    const ShownList shown = list(source);
    FormattedQueryModel grid(shown.kinds);
    // Counted before the export starts, so that the rows booked during it are not part of the
    // expected number.
    grid.run(m_ledger->db(), shown.source);
    grid.countAll();
    const int rows = grid.rowCount();

    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    int calls = 0;
    QList<bool> booked;
    const ExportResult result = exportCsv(m_ledger->db(), shown, file, kept(), [&](qint64, qint64) {
        // Every second report books, and it is the writer that waits: while the callback runs, the
        // export stands still, so a read still held would not go away and the booking would fail
        // after its timeout.
        if (++calls % 2 == 0)
            booked << anotherProgramBooks(m_ledger->path(), m_bargeld, m_abzug);
        return true;
    });
    QCOMPARE(result, ExportResult::Written);
    // Each attempt must have succeeded, half as many as there were reports, rounded down.
    // Comparing whole lists also shows which attempt failed.
    QCOMPARE(booked, QList<bool>(calls / 2, true));
    QVERIFY(booked.size() >= 2);
    // Asked through the first ledger's connection: the bookings did reach the file, so the
    // unchanged row count below means something.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Bemerkung = 'vom zweiten Programm'")).toInt(),
             booked.size());
    // Booked on a day the export had passed: the file holds the rows of the list as it was.
    const test::CsvRead read = test::readCsvWithPython(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // The rows counted beforehand and the headings, with none of the bookings made on the way.
    QCOMPARE(read.rows.size(), rows + 1);
}

void tst_csvexport::writeFailureLeavesNoFile_data()
{
    QTest::addColumn<Failure>("failure");
    // %1 is the export folder. The text about the full disk has none, so the test asks for a %
    // before it calls arg().
    QTest::addColumn<QString>("why"); // what the user reads after "kann nicht geschrieben werden: "
    QTest::newRow("a folder without write permission") << Failure::ReadOnlyFolder
                                                      << QStringLiteral("Der Ordner „%1“ ist schreibgeschützt.");
    QTest::newRow("a folder that is a file") << Failure::FolderIsAFile << QStringLiteral("Den Ordner „%1/Belege“ gibt es nicht.");
    QTest::newRow("the disk full while writing") << Failure::FullDisk << QStringLiteral("Der Datenträger ist voll.");
}

void tst_csvexport::writeFailureLeavesNoFile()
{
    QFETCH(Failure, failure);
    QFETCH(QString, why);
    // The permissions of a folder do not hold root back, so as root this export would succeed and
    // the row would fail for no reason of the program's.
    if (failure == Failure::ReadOnlyFolder && geteuid() == 0)
        QSKIP("root writes into folders without write permission; the folder that is a file and the full disk fail alike");
    addManyBookings(5 * exportRowsPerStep); // far more than the 64 KiB of the full disk
    QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    if (failure == Failure::FolderIsAFile) {
        // A plain file takes the place of the folder in the path. No older list can lie under such
        // a path, so the check of the old content is left out for this case at the end.
        test::writeFile(QDir(m_folder).filePath(QStringLiteral("Belege")), "kein Ordner");
        file = QDir(m_folder).filePath(QStringLiteral("Belege/Anzeige.csv"));
    } else {
        test::writeFile(file, "die Liste vom letzten Monat\r\n");
    }
    const QStringList before = filesIn(m_folder);

    std::optional<FileNotWritten> failed;
    {
        // Both the full disk and the write protection last only for this block. They must be gone
        // before the folder is listed and the old file read.
        std::optional<test::FullDisk> full;
        if (failure == Failure::FullDisk)
            full.emplace(64 * 1024);
        if (failure == Failure::ReadOnlyFolder)
            QVERIFY(QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner));
        try {
            exportCsv(m_ledger->db(), list(Source::AllByDate), file, kept());
        } catch (const FileNotWritten& error) {
            // The copy outlives the handler, so that the checks can run after the conditions are
            // undone. If nothing was thrown, failed stays empty and QVERIFY reports it.
            failed = error;
        }
        // Runs after the handler in all three cases. A folder left without write permission could
        // not have its files removed when the ledger's directory is cleared.
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Said in plain words, the same for every file the program writes.
    QVERIFY(failed);
    QCOMPARE(failed->lines(), (QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                                               .arg(QDir::toNativeSeparators(file),
                                                    why.contains(u'%') ? why.arg(QDir::toNativeSeparators(m_folder)) : why),
                                           QStringLiteral("Eine vorhandene Datei dieses Namens bleibt unverändert.")}));
    // The same names as before: neither a half-written list nor a temporary file may stay.
    QCOMPARE(filesIn(m_folder), before);
    if (failure != Failure::FolderIsAFile)
        QCOMPARE(contentOf(file), QByteArray("die Liste vom letzten Monat\r\n"));
    QVERIFY(anotherProgramCanWrite(m_ledger->path()));
}

void tst_csvexport::keptFilesAndWhatIsNoFileAreRefused_data()
{
    QTest::addColumn<Target>("target");
    // %3 is the export folder. A link is answered with what it points to, "Sie verweist auf …",
    // any other file with "Das ist …".
    QTest::addColumn<QString>("why"); // %1 the ledger's path, %2 the program directory's
    const QString ledger = QStringLiteral("die Datenbank, mit der das Programm gerade arbeitet");
    const QString needed = QStringLiteral("eine Datei, die das Programm in seinem Verzeichnis braucht");
    QTest::newRow("a link to the ledger") << Target::LinkToLedger << QStringLiteral("Sie verweist auf „%1“, ") + ledger + u'.';
    QTest::newRow("a link to the ledger's journal, not there now")
        << Target::LinkToJournal
        << QStringLiteral("Sie verweist auf „%1-journal“, das Journal der Datenbank, mit der das Programm gerade arbeitet.");
    // A hard link has no target that could be read from it. Its path says nothing of the ledger,
    // so the file itself has to be recognised.
    QTest::newRow("a second name of the ledger (hard link)") << Target::HardLinkToLedger << QStringLiteral("Das ist ") + ledger + u'.';
    QTest::newRow("the ledger itself") << Target::Ledger << QStringLiteral("Das ist ") + ledger + u'.';
    QTest::newRow("a link to the help") << Target::LinkToHelp << QStringLiteral("Sie verweist auf „%2/zelvin.hlp“, ") + needed + u'.';
    // The layout's name is in capitals here and still counts as the program's file.
    QTest::newRow("a link to a layout, in other letters")
        << Target::LinkToLayout << QStringLiteral("Sie verweist auf „%2/AUSZUG.RPT“, ") + needed + u'.';
    QTest::newRow("zelvin.ini") << Target::Settings << QStringLiteral("Das ist ") + needed + u'.';
    QTest::newRow("the program") << Target::Program << QStringLiteral("Das ist ") + needed + u'.';
    QTest::newRow("a folder") << Target::Folder << QStringLiteral("Das ist ein Ordner.");
    QTest::newRow("a pipe") << Target::Pipe << QStringLiteral("Das ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein Socket).");
    QTest::newRow("a link to a pipe") << Target::LinkToPipe
                                      << QStringLiteral("Sie verweist auf „%3/Rohr“, keine gewöhnliche Datei (eine Pipe, ein "
                                                        "Gerät oder ein Socket).");
}

void tst_csvexport::keptFilesAndWhatIsNoFileAreRefused()
{
    QFETCH(Target, target);
    QFETCH(QString, why);
    const QDir programDir(m_ledger->dir());
    const QString ledger = m_ledger->path();
    // The program's files only need to exist under these names; their content is a token. They are
    // made before the lists of file names are taken below.
    test::writeFile(programDir.filePath(QStringLiteral("zelvin.hlp")), "<html>Hilfe</html>");
    test::writeFile(programDir.filePath(QStringLiteral("AUSZUG.RPT")), "{}");
    test::writeFile(programDir.filePath(QStringLiteral("zelvin.ini")), "[Verlauf]\n");
    // In two pieces because E is a hexadecimal digit and would otherwise be taken into \x7f.
    test::writeFile(programDir.filePath(QStringLiteral("zelvin")), "\x7f" "ELF");
    const QString pipe = QDir(m_folder).filePath(QStringLiteral("Rohr"));
    // Nobody reads from this pipe. Opening it for writing would wait for a reader, so the export
    // has to see what it is before it opens it, or the test hangs.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    switch (target) {
    case Target::LinkToLedger:
        QVERIFY(QFile::link(ledger, file));
        break;
    case Target::LinkToJournal:
        // The journal exists only while SQLite writes, so the link points to nothing. It must be
        // refused all the same, since the name belongs to the ledger.
        QVERIFY(QFile::link(ledger + QStringLiteral("-journal"), file));
        break;
    case Target::HardLinkToLedger:
        // The C function makes a second name for the same file; QFile::link() would make a
        // symbolic link.
        QCOMPARE(::link(QFile::encodeName(ledger).constData(), QFile::encodeName(file).constData()), 0);
        break;
    case Target::Ledger:
        file = ledger;
        break;
    case Target::LinkToHelp:
        QVERIFY(QFile::link(programDir.filePath(QStringLiteral("zelvin.hlp")), file));
        break;
    case Target::LinkToLayout:
        QVERIFY(QFile::link(programDir.filePath(QStringLiteral("AUSZUG.RPT")), file));
        break;
    case Target::Settings:
        file = programDir.filePath(QStringLiteral("zelvin.ini"));
        break;
    case Target::Program:
        file = programDir.filePath(QStringLiteral("zelvin"));
        break;
    case Target::Folder:
        // A folder under the very name the list should get.
        QVERIFY(QDir().mkpath(file));
        break;
    case Target::Pipe:
        file = pipe;
        break;
    case Target::LinkToPipe:
        QVERIFY(QFile::link(pipe, file));
        break;
    }
    // All three are taken after the case has been set up, so links, pipe and folder are part of
    // what must stay.
    const QByteArray ledgerBefore = contentOf(ledger);
    const QStringList programFilesBefore = filesIn(programDir.path());
    const QStringList before = filesIn(m_folder);

    std::optional<FileNotWritten> refused;
    try {
        exportCsv(m_ledger->db(), list(Source::AllByDate), file, kept());
    } catch (const FileNotWritten& refusal) {
        refused = refusal;
    }
    QVERIFY(refused);
    // replace() fills the place markers because no message has all three of them, and arg() would
    // warn about a missing one. The outer arg() puts in file and reason in one go, so a % inside a
    // path is not filled in again.
    QCOMPARE(refused->lines(),
             (QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                              .arg(file, QString(why).replace(QStringLiteral("%1"), ledger)
                                             .replace(QStringLiteral("%2"), programDir.path())
                                             .replace(QStringLiteral("%3"), m_folder)),
                          QStringLiteral("Bitte wählen Sie einen anderen Namen.")}));
    // Nothing written anywhere: the ledger as it was and still a ledger, the link still the link.
    QCOMPARE(contentOf(ledger), ledgerBefore);
    // A query as well as the bytes: the open connection can still read the ledger and finds every
    // booking.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Buchung")).toInt(), 10 + int(test::hostileTexts().size()));
    QCOMPARE(filesIn(programDir.path()), programFilesBefore);
    QCOMPARE(filesIn(m_folder), before);
    // True for the five cases that made a symbolic link under the name. In the others the name is
    // a hard link, a folder or not there at all, because the export was aimed at another path.
    QCOMPARE(QFileInfo(QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"))).isSymLink(),
             target != Target::HardLinkToLedger && target != Target::Ledger && target != Target::Settings && target != Target::Program
                 && target != Target::Folder && target != Target::Pipe);
    QVERIFY(anotherProgramCanWrite(ledger));
}

void tst_csvexport::aLinkIsReplacedItselfNeverWhatItPointsTo_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("a link to another list") << false;
    QTest::newRow("a link to a file that is gone") << true;
}

void tst_csvexport::aLinkIsReplacedItselfNeverWhatItPointsTo()
{
    QFETCH(bool, dangling);
    const QString other = QDir(m_folder).filePath(QStringLiteral("Vorjahr.csv"));
    // In the second case the target is missing from the start, which QFile::link() does not mind.
    if (!dangling)
        test::writeFile(other, "die Liste vom letzten Jahr\r\n");
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    QVERIFY(QFile::link(other, file));

    QCOMPARE(exportCsv(m_ledger->db(), list(Source::Account), file, kept()), ExportResult::Written);
    // The name now holds the list itself; what the link pointed to stays as it was.
    QVERIFY(!QFileInfo(file).isSymLink());
    QVERIFY(contentOf(file).startsWith("\xEF\xBB\xBF" "Buchungsdatum;Konto;"));
    if (dangling) {
        // Had the export followed the link, it would have created Vorjahr.csv here.
        QVERIFY(!QFileInfo::exists(other));
        QCOMPARE(filesIn(m_folder), QStringList{QStringLiteral("Anzeige.csv")});
    } else {
        QCOMPARE(contentOf(other), QByteArray("die Liste vom letzten Jahr\r\n"));
        QCOMPARE(filesIn(m_folder), (QStringList{QStringLiteral("Anzeige.csv"), QStringLiteral("Vorjahr.csv")}));
    }
}

void tst_csvexport::aReadThatBreaksOffIsAFailureAndLeavesNoFile()
{
    addManyBookings(5 * exportRowsPerStep);
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    test::writeFile(file, "die Liste vom letzten Monat\r\n");
    const QStringList before = filesIn(m_folder);
    // The ledger cannot be read on after the first rows (its table gone for a moment).
    int calls = 0;
    std::optional<Error> failed;
    try {
        exportCsv(m_ledger->db(), list(Source::AllByDate), file, kept(), [&](qint64, qint64) {
            // On the second report the first rows are already written, so the failure falls in the
            // middle of the list. The name is changed through the export's own connection, and the
            // next read finds no table Buchung.
            if (++calls == 2)
                m_ledger->db().run(QStringLiteral("ALTER TABLE Buchung RENAME TO Buchung_weg"));
            return true;
        });
    } catch (const Error& error) {
        failed = error;
    }
    // Outside the try block, so the table gets its name back whether or not the export threw.
    m_ledger->db().run(QStringLiteral("ALTER TABLE Buchung_weg RENAME TO Buchung"));
    // A failure, said in German by the error report; a list read in part is no file.
    QVERIFY(failed);
    // A number above engineErrorBase marks an error of the database engine, so the export failed
    // on the missing table and not on the file.
    QVERIFY2(failed->number() > engineErrorBase, qPrintable(failed->text()));
    QCOMPARE(filesIn(m_folder), before);
    QCOMPARE(contentOf(file), QByteArray("die Liste vom letzten Monat\r\n"));
}

void tst_csvexport::aNewFileHasTheUsualPermissionsAReplacedOneKeepsItsOwn()
{
    // The mask can only be read by setting another, so it is set to 0 for a moment and put back at
    // once. It belongs to the whole process.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const auto permissions = [](const QString& path) {
        // The word struct is needed because the function stat() hides the type of the same name.
        struct stat info {};
        // Only the permission bits are kept, not the file type. A file that is not there gives 0,
        // which matches neither expectation below.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(0);
    };
    const QString fresh = QDir(m_folder).filePath(QStringLiteral("Neu.csv"));
    QCOMPARE(exportCsv(m_ledger->db(), list(Source::Account), fresh, kept()), ExportResult::Written);
    // With the usual mask 022 this is 0644, as for a file made by a plain open. A file made
    // private first and then renamed would show up here as 0600.
    QCOMPARE(permissions(fresh), mode_t(0666 & ~mask));
    // A file kept private stays private when the export replaces it.
    const QString own = QDir(m_folder).filePath(QStringLiteral("Privat.csv"));
    test::writeFile(own, "alt");
    // 0600 differs from what a new file gets under the usual mask, so the comparison tells kept
    // permissions from fresh ones.
    QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(exportCsv(m_ledger->db(), list(Source::Account), own, kept()), ExportResult::Written);
    QCOMPARE(permissions(own), mode_t(0600));
    QVERIFY(contentOf(own).startsWith("\xEF\xBB\xBF"));
}

void tst_csvexport::aNameThatCannotBeTakenAtTheEndIsAFailure()
{
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    // Once every row is written, a folder with files in it has come to the file's name.
    std::optional<FileNotWritten> failed;
    try {
        exportCsv(m_ledger->db(), list(Source::Account), file, kept(), [&](qint64 written, qint64 total) {
            // True on the report after the last row. Before the total is known it is -1, which no
            // number of written rows equals. The second condition keeps the folder from being made
            // twice.
            if (written == total && !QFileInfo::exists(file)) {
                QDir().mkpath(file);
                // With a file in it the folder cannot be taken away by a plain rmdir, so the name
                // stays blocked and the last step of the export has to fail.
                test::writeFile(QDir(file).filePath(QStringLiteral("Beleg.txt")), "Beleg");
            }
            return true;
        });
    } catch (const FileNotWritten& error) {
        failed = error;
    }
    // A failure in the last step must reach the caller: without the exception the user would be
    // told of a file that does not exist.
    QVERIFY2(failed, "the export was reported as written");
    // Only the beginning is fixed; the reason after the colon is left open.
    QVERIFY2(failed->lines().value(0).startsWith(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: ").arg(file)),
             qPrintable(failed->lines().value(0)));
    // Nothing left behind but the folder that was there.
    QCOMPARE(filesIn(m_folder), QStringList{});
    QCOMPARE(test::filesIn(file), QStringList{QStringLiteral("Beleg.txt")});
}

// These tests open no window, so a main with a QCoreApplication is enough and no display is
// needed.
QTEST_GUILESS_MAIN(tst_csvexport)
#include "tst_csvexport.moc"
