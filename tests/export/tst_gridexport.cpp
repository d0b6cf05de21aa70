/*
 * Drives the export of three grids to CSV files through real clicks and keys, and checks the file
 * dialogs, the messages and the bytes on disk. init() builds a fresh ledger, an empty target
 * folder and a main window for a test, and cleanup() takes them down again. A test first queues
 * its answers, a ModalScript for the file dialogs and messages().script() for the questions, then
 * sets off the export through the "Datei" menu, a grid's context menu or the action itself. The
 * export has run to its end when the triggering call returns, so dialogs, messages and files are
 * checked directly after it.
 */
#include "core/money.h"
#include "core/widgets/datacontrol.h"
#include "mainwindow/frmzelvin.h"
#include "search/frmsuchergebnis.h"
#include "standingorders/frmdbbearbeiten.h"
#include "csvreader.h"
#include "files.h"
#include "driving.h"
#include "modalscript.h"
#include "fulldisk.h"
#include "gridtesting.h"
#include "testledger.h"
#include "testmain.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <functional>
#include <optional>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::contentOf;
using zelvin::test::filesIn;
using zelvin::test::ModalScript;
using zelvin::test::DialogSeen;
using zelvin::test::answerFileDialog;
using zelvin::test::cancelFileDialog;
using zelvin::test::clickButton;

namespace {

// The rows of a grid as it shows them, its headings first.
QList<QStringList> gridRows(const QTableView* grid)
{
    // The model is read through its display texts, so the result has the formatting of the screen,
    // such as "-1.234,56" with its thousands point. Rows the model has not counted yet are missing
    // from it.
    const QAbstractItemModel* model = grid->model();
    // Begins with one empty row, so that rows[0] exists when the headings are added.
    QList<QStringList> rows{{}};
    for (int column = 0; column < model->columnCount(); ++column)
        rows[0] << model->headerData(column, Qt::Horizontal).toString();
    // An empty grid gives a list with the heading row alone.
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

// Right-clicks the grid's first row and chooses "Exportieren ..." in the menu that opens; the
// entries of that menu.
QStringList exportFromContextMenu(QTableView* grid)
{
    // The timer's lambda fills this by reference, so the menu has to be dealt with before the
    // function returns. That holds as long as the menu runs its own event loop inside sendEvent()
    // below.
    QStringList entries;
    auto* timer = new QTimer;
    // The menu blocks the caller while it is open, so it has to be worked from a timer that looks
    // for it every 10 ms.
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No popup yet, or one not on screen: the next tick looks again.
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the click, so that one menu is handled once, whatever event loop the
        // chosen action starts.
        timer->stop();
        // The lambda runs inside this timer's own signal, where a plain delete would destroy the
        // sender while it is still in use.
        timer->deleteLater();
        // The entries are noted before the click, because choosing one closes the menu. The form
        // is "objectName:text", with the "&" of the key left in.
        for (const QAction* entry : menu->actions())
            entries << entry->objectName() + u':' + entry->text();
        // Without the entry the menu is closed instead, since an open one would keep sendEvent()
        // from returning. The caller then sees the lack of it in the entries.
        if (QAction* entry = menu->findChild<QAction*>(QStringLiteral("mnuExportieren")))
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        else
            menu->close();
    });
    timer->start();
    // An empty grid has no first cell to aim at, so a fixed point near the corner of the viewport
    // serves; the context menu is needed there as well, for the empty lists.
    const QPoint at = grid->model()->rowCount() > 0 ? grid->visualRect(grid->model()->index(0, 0)).center() : QPoint(20, 20);
    // The event carries the point twice, in the viewport's coordinates and in the screen's, where
    // a menu is placed. It is sent to the viewport, the part of a table view that receives the
    // mouse.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &click);
    return entries;
}

// Which of the grids a data row works on; contextMenuExportsEachGrid() opens the window that
// belongs to it.
enum class Grid { Overview, SearchResult, StandingOrders };
// The ways a list comes to be empty: no period shown yet, a period without bookings, a search
// without a hit.
enum class Empty { NothingShownYet, EmptyPeriod, EmptySearchResult };

} // namespace

// addColumn() and QFETCH carry values in a QVariant, which needs these types declared. The macro
// has to stand outside any namespace; the names from the unnamed one above can still be used here.
Q_DECLARE_METATYPE(Grid)
Q_DECLARE_METATYPE(Empty)
Q_DECLARE_METATYPE(zelvin::Answer)

// "Datei" > "Anzeige exportieren ..." and the grids' "Exportieren ...", as a user works them.
class tst_gridexport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test knows these three by name: initTestCase() runs once before the tests, init() and
    // cleanup() around each test function and, where there is a "_data" slot, around each of its
    // rows.
    void initTestCase();
    void init();
    void cleanup();
    void fileMenuHasTheEntryWithAKeyOfItsOwn();
    void menuEntryExportsTheOverview();
    void contextMenuExportsEachGrid_data();
    void contextMenuExportsEachGrid();
    void nameWithoutEndingGetsCsv_data();
    void nameWithoutEndingGetsCsv();
    void aLinkToTheLedgerOrAProgramFileIsRefused_data();
    void aLinkToTheLedgerOrAProgramFileIsRefused();
    void aLinkToAnotherFileIsReplacedItself();
    void emptyListIsSaidAndNoFileWritten_data();
    void emptyListIsSaidAndNoFileWritten();
    void gridStillCountingExportsEveryRow();
    void cancelFromTheProgressLeavesTheOldFile();
    void aFileThatCannotBeWrittenIsSaidPlainly_data();
    void aFileThatCannotBeWrittenIsSaidPlainly();

private:
    // The main window, started, showing May 1997 (or the period given) by date.
    void showOverview(const QString& from = QStringLiteral("01.05.1997"), const QString& to = QStringLiteral("31.05.1997"));
    // "Datei" opened with the mouse, then "A" for "Anzeige exportieren ...".
    void exportFromFileMenu();

    // Lives as long as the test object, unlike the ledger and the windows, so cleanup() has to
    // empty its documents folder by hand.
    QTemporaryDir m_home; // the user's home folder, with the documents folder
    // Owns the database and the context the windows are built with, and so has to outlive them.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmZelvin> m_window;
    // The search result or standing orders window of the running test; null where the main window
    // is enough.
    std::unique_ptr<QWidget> m_dialog;
    QString m_folder; // where the user keeps the files
    // IDs of the account "Girokonto" and the category "Miete", for tests that insert further
    // bookings by SQL.
    int m_giro = 0, m_miete = 0;
};

// Points Qt's standard folders into the temporary home, so that the dialog's starting folder is
// known and the real home of whoever runs the tests stays out of it.
void tst_gridexport::initTestCase()
{
    // The documents folder the file dialog starts in.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // Qt looks for a configured documents folder in user-dirs.dirs under this directory. Unset, it
    // looks below the new HOME, finds none there and falls back to "Documents".
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
}

// The texts are chosen to be awkward in a CSV file: quotes, an apostrophe, a semicolon, a line
// break, and a leading "=" or "+" that a spreadsheet would take for a formula. Tests count on
// exactly three bookings and one standing order.
void tst_gridexport::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    m_giro = l.addKonto(QStringLiteral("Girokonto"));
    const int spar = l.addKonto(QStringLiteral("Peter's \"Sparbuch\"; alt"));
    m_miete = l.addRubrik(QStringLiteral("Miete"));
    const int gebuehr = l.addRubrik(QStringLiteral("=Gebühr"));
    // Amounts are in cents: -123456 is shown as "-1.234,56" and exported as "-1234,56". The
    // bookings get the IDs 1 to 3 in this order, while 1 is dated after 2, so an export by date
    // has to begin with ID 2.
    l.addBuchung(m_giro, m_miete, -123456, QDate(1997, 5, 3), QStringLiteral("Wohnung Mai"), true);
    l.addBuchung(spar, gebuehr, -250, QDate(1997, 5, 2), QStringLiteral("Zeile 1\nZeile 2"));
    // A remark that is a lone "-" has to come out without an apostrophe, unlike the texts
    // beginning with "=" or "+".
    l.addBuchung(m_giro, gebuehr, 1000, QDate(1997, 5, 20), QStringLiteral("-"));
    l.db().run(QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung,"
                              " GegenbuchungID) VALUES (?, ?, -80000, '1997-01-01', '1997-12-01', 'm', '+Miete', 0)"),
               {m_giro, m_miete});
    // Has to start out empty, because the tests compare the complete list of files in it.
    m_folder = QDir(l.dir()).filePath(QStringLiteral("ablage"));
    QVERIFY(QDir().mkpath(m_folder));
    m_window = std::make_unique<frmZelvin>(l.context());
}

// Takes things down in the order of their use: the dialog and the main window work with the
// ledger's context, so the ledger goes last.
void tst_gridexport::cleanup()
{
    m_dialog.reset();
    m_window.reset();
    m_ledger.reset();
    // Emptied and made anew, because the test of the empty lists checks that no file turned up
    // here either.
    QDir(QDir(m_home.path()).filePath(QStringLiteral("Documents"))).removeRecursively();
    QDir(m_home.path()).mkpath(QStringLiteral("Documents"));
}

// Types the period and clicks the button, as a user would. Bookings inserted by SQL have to be
// there before this call. A check that fails in a helper like this returns from the helper alone;
// the calling test goes on, though it counts as failed.
void tst_gridexport::showOverview(const QString& from, const QString& to)
{
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->txtVon->setText(from);
    m_window->txtBis->setText(to);
    QTest::mouseClick(m_window->cmdAnzeigen, Qt::LeftButton);
}

// Returns when the export is over, dialogs and messages included, so whatever has to answer them
// must be set up before the call.
void tst_gridexport::exportFromFileMenu()
{
    QMenuBar* bar = m_window->menuBar();
    QAction* datei = bar->actions().value(0);
    QCOMPARE(datei->text(), QStringLiteral("Datei"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(datei).center());
    QMenu* menu = datei->menu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // In an open menu the letter after "&" works without Alt. It reaches the export as long as no
    // other entry claims "A", which fileMenuHasTheEntryWithAKeyOfItsOwn() checks.
    QTest::keyClick(menu, Qt::Key_A);
}

// Takes the letter after "&" from each entry, which gives d, a, s and e, and fails on an entry
// without one or on a letter used twice.
void tst_gridexport::fileMenuHasTheEntryWithAKeyOfItsOwn()
{
    QStringList entries;
    QList<QChar> keys;
    for (const QAction* entry : m_window->menuBar()->actions().value(0)->menu()->actions()) {
        if (entry->isSeparator())
            continue;
        entries << entry->objectName() + u':' + entry->text();
        const qsizetype amp = entry->text().indexOf(u'&');
        QVERIFY2(amp >= 0, qPrintable(entry->text()));
        // Lower case, because the keys do not tell "D" from "d": "&Drucken" and an entry with "&d"
        // would clash.
        const QChar key = entry->text()[amp + 1].toLower();
        QVERIFY2(!keys.contains(key), qPrintable(entry->text()));
        keys << key;
    }
    // Beside "Drucken ...": what is shown can be printed or taken along as a file.
    QCOMPARE(entries, (QStringList{QStringLiteral("mnuDrucken:&Drucken ..."),
                                   QStringLiteral("mnuAnzeigeExportieren:&Anzeige exportieren ..."),
                                   QStringLiteral("mnuDruckereinstellung:Druckerein&stellung"),
                                   QStringLiteral("mnuBeenden:B&eenden")}));
}

// Exports the same overview twice, to follow the proposed folder from the documents folder to the
// one used last.
void tst_gridexport::menuEntryExportsTheOverview()
{
    showOverview();
    QCOMPARE(m_window->DBGrid1->model()->rowCount(), 3);

    // The first export proposes "Anzeige.csv" in the documents folder; the user names another folder.
    DialogSeen first;
    {
        ModalScript script({answerFileDialog(first, QDir(m_folder).filePath(QStringLiteral("Mai.csv")))});
        exportFromFileMenu();
        // The script notes the object names of the dialogs it met; a single one means that no
        // second dialog followed.
        QCOMPARE(script.seen, QStringList{QStringLiteral("dlgExportieren")});
    }
    QCOMPARE(first.title, QStringLiteral("Anzeige exportieren"));
    QCOMPARE(first.folder, QDir(m_home.path()).filePath(QStringLiteral("Documents")));
    QCOMPARE(first.name, QStringLiteral("Anzeige.csv"));
    QVERIFY(m_ledger->messages().shown.isEmpty());

    // Read back by a CSV reader instead of compared as text, so the quoting is judged by the
    // fields that come out. The line break in "Zeile 1\nZeile 2" has to stay inside its field and
    // not start a new row.
    const test::CsvRead read = test::readCsvWithPython(QDir(m_folder).filePath(QStringLiteral("Mai.csv")));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.rows, (QList<QStringList>{
                            {"Buchungsdatum", "Konto", "Rubrik", "gebuchter Betrag", "Bemerkung", "ID"},
                            {"02.05.1997", "Peter's \"Sparbuch\"; alt", "'=Gebühr", "-2,50", "Zeile 1\nZeile 2", "2"},
                            {"03.05.1997", "Girokonto", "Miete", "-1234,56", "Wohnung Mai", "1"},
                            {"20.05.1997", "Girokonto", "'=Gebühr", "10,00", "-", "3"},
                        }));

    // The next one starts in that folder; the proposal taken as it is.
    DialogSeen second;
    {
        // Without a path the dialog is accepted with the name it proposes.
        ModalScript script({answerFileDialog(second)});
        exportFromFileMenu();
    }
    QCOMPARE(second.folder, m_folder);
    QCOMPARE(second.name, QStringLiteral("Anzeige.csv"));
    // Nothing changed between the two exports, so the files have to agree byte for byte.
    QCOMPARE(contentOf(QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"))), contentOf(QDir(m_folder).filePath(QStringLiteral("Mai.csv"))));
    QCOMPARE(filesIn(m_folder), (QStringList{QStringLiteral("Anzeige.csv"), QStringLiteral("Mai.csv")}));
}

void tst_gridexport::contextMenuExportsEachGrid_data()
{
    QTest::addColumn<Grid>("grid");
    // Also the base of the dialog's title and of the proposed name: "Suchergebnis" gives
    // "Suchergebnis exportieren" and "Suchergebnis.csv".
    QTest::addColumn<QString>("caption");
    QTest::newRow("the overview") << Grid::Overview << QStringLiteral("Anzeige");
    QTest::newRow("the search result") << Grid::SearchResult << QStringLiteral("Suchergebnis");
    QTest::newRow("the standing orders") << Grid::StandingOrders << QStringLiteral("Dauerbuchung");
}

void tst_gridexport::contextMenuExportsEachGrid()
{
    QFETCH(Grid, grid);
    QFETCH(QString, caption);
    QTableView* view = nullptr;
    if (grid == Grid::Overview) {
        showOverview();
        view = m_window->DBGrid1;
    } else if (grid == Grid::SearchResult) {
        // m_dialog takes over the window; the typed pointer is kept for reaching its grid.
        // Criteria left at their defaults find all three bookings.
        auto* dialog = new frmSuchergebnis(m_ledger->context(), SearchCriteria{}, nullptr);
        m_dialog.reset(dialog);
        view = dialog->dbgSuchergebnis;
    } else {
        auto* dialog = new frmDBBearbeiten(m_ledger->context());
        m_dialog.reset(dialog);
        view = dialog->dbgDauerbuchung;
    }
    // The overview has no dialog here: showOverview() has already waited for the main window.
    if (m_dialog) {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }
    const QString file = QDir(m_folder).filePath(caption + QStringLiteral(".csv"));
    DialogSeen seen;
    QStringList entries;
    {
        ModalScript script({answerFileDialog(seen, file)});
        entries = exportFromContextMenu(view);
        QCOMPARE(script.seen, QStringList{QStringLiteral("dlgExportieren")});
    }
    QCOMPARE(entries, QStringList{QStringLiteral("mnuExportieren:&Exportieren ...")});
    QCOMPARE(seen.title, caption + QStringLiteral(" exportieren"));
    QCOMPARE(seen.name, caption + QStringLiteral(".csv"));
    QVERIFY(m_ledger->messages().shown.isEmpty());

    // The file holds what the grid shows, row by row (the standing orders without the grid's new
    // line); amounts without thousands points, a text a spreadsheet would compute behind an apostrophe.
    QList<QStringList> expected = gridRows(view);
    // The last row of this grid is the empty line for a new order, which does not belong in the
    // file.
    if (grid == Grid::StandingOrders)
        expected.removeLast();
    // Turns the texts on screen into those of the file. Of the amounts set up in init() just one
    // reaches a thousand, so that one is named outright; a new booking of such a size needs its
    // own case here.
    for (QStringList& row : expected) {
        for (QString& cell : row) {
            if (cell.startsWith(u'=') || cell.startsWith(u'+'))
                cell.prepend(u'\'');
            else if (cell == QStringLiteral("-1.234,56"))
                cell = QStringLiteral("-1234,56");
        }
    }
    const test::CsvRead read = test::readCsvWithPython(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.rows, expected);
    // Fixed counts beside the comparison, which would also hold if grid and file were both empty:
    // one heading with three bookings, or with one standing order.
    QCOMPARE(read.rows.size(), grid == Grid::StandingOrders ? 2 : 4);
}

void tst_gridexport::nameWithoutEndingGetsCsv_data()
{
    QTest::addColumn<QString>("typed");   // the name the user gives
    QTest::addColumn<QString>("existing"); // a file in the folder before, empty: none
    QTest::addColumn<Answer>("replace");
    QTest::addColumn<QString>("written"); // the file the export is written to, empty: none
    // The dot is part of the trial: ".1997" must not pass for an ending, so the file becomes
    // "Konto 05.1997.csv".
    const QString konto = QStringLiteral("Konto 05.1997");
    QTest::newRow("a new name") << konto << QString() << Answer::Yes << konto + QStringLiteral(".csv");
    QTest::newRow("the name of a file there, replaced")
        << konto << konto + QStringLiteral(".csv") << Answer::Yes << konto + QStringLiteral(".csv");
    QTest::newRow("the name of a file there, kept") << konto << konto + QStringLiteral(".csv") << Answer::No << QString();
    // A name that ends so in other letters keeps them ("x.CSV", never "x.CSV.csv"); the question is
    // asked of the file that is there.
    QTest::newRow("the ending in capitals") << QStringLiteral("Mai.CSV") << QString() << Answer::Yes << QStringLiteral("Mai.CSV");
    QTest::newRow("the ending in capitals, a file there replaced")
        << QStringLiteral("Mai.CSV") << QStringLiteral("Mai.CSV") << Answer::Yes << QStringLiteral("Mai.CSV");
    // The question is of the file that will be written: "Mai" there is no reason to ask about "Mai.csv".
    QTest::newRow("a file of the name without the ending, left alone")
        << QStringLiteral("Mai") << QStringLiteral("Mai") << Answer::Yes << QStringLiteral("Mai.csv");
    // Double quotes are part of the name (the file dialog would read them as a list of names).
    QTest::newRow("double quotes in the name")
        << QStringLiteral("Peter's \"Sparbuch\"; alt") << QString() << Answer::Yes << QStringLiteral("Peter's \"Sparbuch\"; alt.csv");
}

// Works out from the data row whether a question is due, which files have to be there afterwards
// and which of them keep their old content.
void tst_gridexport::nameWithoutEndingGetsCsv()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(Answer, replace);
    QFETCH(QString, written);
    const QByteArray older = "die Liste vom letzten Monat\r\n";
    if (!existing.isEmpty())
        test::writeFile(QDir(m_folder).filePath(existing), older);
    // True when the file there is the one to be written. In the row with "Mai" it is false, since
    // the export goes to "Mai.csv" and has nothing to replace.
    const bool asked = !existing.isEmpty() && existing.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    showOverview();
    // The answer is queued before the export, which asks for it while it runs. In rows without a
    // question it stays unused.
    m_ledger->messages().script({replace});
    DialogSeen seen, again;
    {
        // After "Nein" the dialog asks again.
        ModalScript script({answerFileDialog(seen, QDir(m_folder).filePath(typed)), cancelFileDialog()});
        exportFromFileMenu();
        // The second step of the script comes into play only after "Nein"; otherwise the export
        // goes on after the first dialog.
        QCOMPARE(script.seen.size(), asked && replace == Answer::No ? 2 : 1);
    }
    if (asked) {
        QCOMPARE(m_ledger->messages().shown.size(), 1);
        const Message& question = m_ledger->messages().shown[0];
        QCOMPARE(question.lines, (QStringList{QStringLiteral("Die Datei „%1“ ist bereits vorhanden.").arg(existing),
                                              QStringLiteral("Soll sie ersetzt werden?")}));
        QCOMPARE(question.icon, MessageIcon::Exclamation);
        QCOMPARE(question.buttons, MessageButtons::YesNo);
    } else {
        QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
    }
    // The files expected are the old one and the written one, named once if they are the same:
    // "Mai" gives "Mai" and "Mai.csv", a replaced "Mai.CSV" gives just itself.
    QStringList files;
    if (!existing.isEmpty())
        files << existing;
    if (!written.isEmpty() && !files.contains(written))
        files << written;
    files.sort();
    QCOMPARE(filesIn(m_folder), files);
    // Covers the file that was kept after "Nein", where nothing is written, and the "Mai" beside
    // "Mai.csv".
    if (!existing.isEmpty() && existing != written)
        QCOMPARE(contentOf(QDir(m_folder).filePath(existing)), older);
    // The file begins with the UTF-8 byte order mark. The literal is split after it because the
    // "B" of "Buchungsdatum" is a hexadecimal digit and would otherwise be read as part of "\xBF".
    if (!written.isEmpty())
        QVERIFY(contentOf(QDir(m_folder).filePath(written)).startsWith("\xEF\xBB\xBF" "Buchungsdatum;Konto;"));
}

// The refusal names the reason, so the rows differ in the text expected: the database, its
// journal, or a file the program needs in its directory.
void tst_gridexport::aLinkToTheLedgerOrAProgramFileIsRefused_data()
{
    QTest::addColumn<QString>("pointsTo"); // in the program directory
    QTest::addColumn<QString>("what");
    QTest::newRow("the ledger") << QStringLiteral("zelvin.mdb") << QStringLiteral("die Datenbank, mit der das Programm gerade arbeitet");
    QTest::newRow("the ledger's journal") << QStringLiteral("zelvin.mdb-journal")
                                          << QStringLiteral("das Journal der Datenbank, mit der das Programm gerade arbeitet");
    QTest::newRow("the help") << QStringLiteral("zelvin.hlp") << QStringLiteral("eine Datei, die das Programm in seinem Verzeichnis braucht");
    QTest::newRow("the settings") << QStringLiteral("zelvin.ini") << QStringLiteral("eine Datei, die das Programm in seinem Verzeichnis braucht");
}

// Puts a link with a harmless name into the user's folder and exports to it. The target has to be
// recognised through the link, and it has to be refused before anything is asked or written.
void tst_gridexport::aLinkToTheLedgerOrAProgramFileIsRefused()
{
    QFETCH(QString, pointsTo);
    QFETCH(QString, what);
    const QDir programDir(m_ledger->dir());
    // The data rows name the ledger's files literally, so they are right only while the ledger has
    // this name.
    QCOMPARE(QFileInfo(m_ledger->path()).fileName(), QStringLiteral("zelvin.mdb"));
    // The help and the settings are created for the rows that point to them. The journal is not,
    // so its link may well lead to a file that does not exist, and has to be refused all the same.
    if (pointsTo == QLatin1String("zelvin.hlp") || pointsTo == QLatin1String("zelvin.ini"))
        test::writeFile(programDir.filePath(pointsTo), "[Verlauf]\n");
    const QString target = programDir.filePath(pointsTo);
    const QString link = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    QVERIFY(QFile::link(target, link));
    // Taken before the export, for the comparison at the end: the ledger's bytes and the names in
    // its directory.
    const QByteArray ledger = contentOf(m_ledger->path());
    const QStringList programFiles = filesIn(programDir.path());
    showOverview();
    DialogSeen seen, again;
    {
        // Refused: the dialog comes again, at that name; the user gives up.
        ModalScript script({answerFileDialog(seen, link), answerFileDialogCancelled(again)});
        exportFromFileMenu();
        QCOMPARE(script.seen, (QStringList{QStringLiteral("dlgExportieren"), QStringLiteral("dlgExportieren")}));
    }
    // The dialog comes back at the folder and name of the link, not at those of its target.
    QCOMPARE(again.folder, m_folder);
    QCOMPARE(again.name, QStringLiteral("Anzeige.csv"));
    // A single message: the refusal comes in place of the question whether to replace the file,
    // not after it.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message& refusal = m_ledger->messages().shown[0];
    // All three texts go into one arg() call, which fills the places in a single pass; a "%1"
    // inside a path would not be taken for a place of its own.
    QCOMPARE(refusal.lines, (QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: Sie verweist auf „%2“, %3.")
                                             .arg(link, target, what),
                                         QStringLiteral("Bitte wählen Sie einen anderen Namen.")}));
    QCOMPARE(refusal.icon, MessageIcon::Exclamation);
    // Nothing written: the ledger as it was (and still the ledger), the link still the link.
    QCOMPARE(contentOf(m_ledger->path()), ledger);
    // Asks the open database too, since equal bytes under that path do not show that the program
    // can still read it.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Buchung")).toInt(), 3);
    QCOMPARE(filesIn(programDir.path()), programFiles);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(filesIn(m_folder), QStringList{QStringLiteral("Anzeige.csv")});
}

// The counterpart to the refused links: the target is an ordinary file, so the export may go
// ahead, but it has to put a new file in the link's place and not write through it.
void tst_gridexport::aLinkToAnotherFileIsReplacedItself()
{
    const QString other = QDir(m_folder).filePath(QStringLiteral("Vorjahr.csv"));
    test::writeFile(other, "die Liste vom letzten Jahr\r\n");
    const QString link = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    QVERIFY(QFile::link(other, link));
    showOverview();
    m_ledger->messages().script({Answer::Yes});
    DialogSeen seen;
    {
        ModalScript script({answerFileDialog(seen, link)});
        exportFromFileMenu();
    }
    // The question says what is replaced: the link, not the file it points to.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown[0].lines,
             (QStringList{QStringLiteral("Die Datei „Anzeige.csv“ ist bereits vorhanden."),
                          QStringLiteral("Sie verweist auf „%1“; ersetzt wird nur der Verweis, die Datei „%1“ bleibt unverändert.").arg(other),
                          QStringLiteral("Soll sie ersetzt werden?")}));
    // Three checks belong together: the name is a plain file now, it holds the export, and the
    // file once pointed to has its old bytes.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(contentOf(link).startsWith("\xEF\xBB\xBF" "Buchungsdatum;Konto;"));
    QCOMPARE(contentOf(other), QByteArray("die Liste vom letzten Jahr\r\n"));
}

void tst_gridexport::emptyListIsSaidAndNoFileWritten_data()
{
    QTest::addColumn<Empty>("empty");
    QTest::addColumn<QString>("message");
    QTest::newRow("the overview before anything was shown") << Empty::NothingShownYet
                                                           << QStringLiteral("Die Liste „Anzeige“ ist leer: Es gibt nichts zu exportieren.");
    QTest::newRow("the overview of a period without bookings") << Empty::EmptyPeriod
                                                              << QStringLiteral("Die Liste „Anzeige“ ist leer: Es gibt nichts zu exportieren.");
    QTest::newRow("a search that found nothing") << Empty::EmptySearchResult
                                                 << QStringLiteral("Die Liste „Suchergebnis“ ist leer: Es gibt nichts zu exportieren.");
}

// Tries the main menu for the first case and the context menu for the others. The message has to
// come in place of the file dialog, not after a name was chosen.
void tst_gridexport::emptyListIsSaidAndNoFileWritten()
{
    QFETCH(Empty, empty);
    QFETCH(QString, message);
    // A script without steps still notes dialogs, so one that opens against expectation shows up
    // in script.seen.
    ModalScript script; // no file dialog is expected
    if (empty == Empty::NothingShownYet) {
        m_window->start();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        exportFromFileMenu();
    } else if (empty == Empty::EmptyPeriod) {
        showOverview(QStringLiteral("01.01.1990"), QStringLiteral("31.12.1990"));
        exportFromContextMenu(m_window->DBGrid1);
    } else {
        SearchCriteria criteria;
        // The account does have bookings, both in May 1997; it is the year 1990 that leaves the
        // search without a hit.
        criteria.account = QStringLiteral("Girokonto");
        criteria.from = QDate(1990, 1, 1);
        criteria.to = QDate(1990, 12, 31);
        auto* dialog = new frmSuchergebnis(m_ledger->context(), criteria, nullptr);
        m_dialog.reset(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        exportFromContextMenu(dialog->dbgSuchergebnis);
    }
    QTest::qWait(50); // a dialog would have come by now
    QCOMPARE(script.seen, QStringList{});
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown[0].lines, QStringList{message});
    // No icon: an empty list is a piece of information, unlike the refusals and questions, which
    // carry the exclamation mark.
    QCOMPARE(m_ledger->messages().shown[0].icon, MessageIcon::None);
    QCOMPARE(filesIn(m_folder), QStringList{});
    // The documents folder is where the dialog would have started, so a file written under the
    // proposed name would lie here.
    QCOMPARE(filesIn(QDir(m_home.path()).filePath(QStringLiteral("Documents"))), QStringList{});
}

// Adds 3000 bookings to the three from init(), spread over the 31 days of May by i % 31, so some
// 97 of them share a day. The export is begun while the grid knows just part of its rows, and
// still has to write all 3003.
void tst_gridexport::gridStillCountingExportsEveryRow()
{
    // Far more rows than the grid reads at first: it counts the rest in steps between the events,
    // in stretches of a day.
    m_ledger->db().run(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 3000) "
                       "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                       "SELECT ?, ?, -(100 + i), date('1997-05-01', '+' || (i % 31) || ' days'), 'Einkauf ' || i, 0, 0 FROM n"),
        {m_giro, m_miete});
    // Set before the overview is shown: short stretches make for many counting steps, so the count
    // is still going on when the export begins.
    zelvin::test::GridTesting::setStretchLength(*m_window->dtcAnzeige->model(), 1);
    showOverview();
    const FormattedQueryModel* grid = m_window->dtcAnzeige->model();
    // These two make sure the test meets its own condition; with a finished count it would pass
    // without showing anything.
    QVERIFY(!grid->isCountComplete());
    QVERIFY(grid->rowCount() < 3003);

    const QString file = QDir(m_folder).filePath(QStringLiteral("Mai.csv"));
    DialogSeen seen;
    {
        ModalScript script({answerFileDialog(seen, file)});
        // Triggered directly, because opening the menu with the mouse waits for events, and the
        // grid would go on counting meanwhile.
        m_window->mnuAnzeigeExportieren->trigger();
        QCOMPARE(script.seen, QStringList{QStringLiteral("dlgExportieren")});
    }
    QVERIFY(m_ledger->messages().shown.isEmpty());
    const test::CsvRead read = test::readCsvWithPython(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // Every row, in the grid's order once it has counted them all.
    m_window->dtcAnzeige->model()->countAll();
    // The count has to be complete by now, as index() below reaches to the last row.
    QCOMPARE(grid->rowCount(), 3003);
    QCOMPARE(read.rows.size(), 1 + 3003);
    // Column 5 is the ID, and row + 1 skips the heading. Comparing IDs shows that bookings of the
    // same day stand in the same order in file and grid, which the dates alone would not tell.
    for (const int row : {0, 63, 64, 1500, 3002})
        QCOMPARE(read.rows[row + 1].value(5), grid->index(row, 5).data().toString());
}

// Makes 600000 bookings, 200 a day over 3000 days from 1990 into 1998, each with 300 letters "x"
// in its remark to give the export plenty to write. With the three from init(), which lie in the
// same period, the total is the 600.003 of the progress label.
void tst_gridexport::cancelFromTheProgressLeavesTheOldFile()
{
    // Enough bookings that writing them takes well over the half second after which the progress shows.
    m_ledger->db().run(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                       "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt) "
                       "SELECT ?, ?, -(100 + i % 900), date('1990-01-01', '+' || (i / 200) || ' days'), 'Einkauf ' || i || '; ' || replace(hex(zeroblob(150)), '0', 'x'), 0, 0, 'ja' FROM n"),
        {600000, m_giro, m_miete});
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    // The old file is what the cancel is measured by: its line has to be there unchanged
    // afterwards.
    test::writeFile(file, "die Liste vom letzten Monat\r\n");
    showOverview(QStringLiteral("01.01.1990"), QStringLiteral("31.12.1999"));
    DialogSeen seen;
    // Has to exist before the export starts, since exportFromFileMenu() does not return until the
    // export is over.
    test::ProgressWatcher watcher(true);
    m_ledger->messages().script({Answer::Yes}); // "Soll sie ersetzt werden?"
    {
        ModalScript script({answerFileDialog(seen, file)});
        exportFromFileMenu();
    }
    // If no progress was seen, the start of the file tells whether the export ran through or did
    // not begin.
    QVERIFY2(watcher.seen.shown, qPrintable(contentOf(file).left(200)));
    QCOMPARE(watcher.seen.title, QStringLiteral("Anzeige exportieren"));
    // While the grid still counts its rows (a busy machine), the total is not named yet.
    static const QRegularExpression label(QStringLiteral("^[0-9.]+ (von 600\\.003 )?Zeilen geschrieben \\.\\.\\.$"));
    // Fits "12.000 Zeilen geschrieben ..." as well as "12.000 von 600.003 Zeilen geschrieben ...".
    QVERIFY2(label.match(watcher.seen.label).hasMatch(), qPrintable(watcher.seen.label));
    // Only the question whether to replace the file; the cancel is said by nothing.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown[0].lines.value(1), QStringLiteral("Soll sie ersetzt werden?"));
    // No half-written file may stay beside the old one, under whatever name.
    QCOMPARE(filesIn(m_folder), QStringList{QStringLiteral("Anzeige.csv")});
    QCOMPARE(contentOf(file), QByteArray("die Liste vom letzten Monat\r\n"));
    QVERIFY(m_window->isVisible());
}

void tst_gridexport::aFileThatCannotBeWrittenIsSaidPlainly_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("the disk full while writing") << true;
    QTest::newRow("a folder without write permission") << false;
}

// Both failures have to end alike: one message with the reason, no file left behind, and the
// program still running.
void tst_gridexport::aFileThatCannotBeWrittenIsSaidPlainly()
{
    QFETCH(bool, fullDisk);
    // Permissions do not hold root back, so the export would succeed there and the expected
    // message would not come.
    if (!fullDisk && geteuid() == 0)
        QSKIP("root writes into folders without write permission; the full disk is said the same way");
    // A line of this export has at least 44 characters, so 5000 of them come to more than 200 KB,
    // well past the 64 KB set below. The disk therefore fills up in the middle of writing.
    m_ledger->db().run(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 5000) "
                       "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                       "SELECT ?, ?, -100, '1997-05-10', 'Einkauf ' || i, 0, 0 FROM n"),
        {m_giro, m_miete});
    showOverview();
    const QString file = QDir(m_folder).filePath(QStringLiteral("Anzeige.csv"));
    {
        // Optional, so that the limit exists in one of the two cases alone, and ends with the
        // block before the results are looked at.
        std::optional<test::FullDisk> full;
        if (fullDisk)
            full.emplace(64 * 1024);
        else
            QVERIFY(QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner));
        DialogSeen seen;
        ModalScript script({answerFileDialog(seen, file)});
        exportFromFileMenu();
        // Restored right after the export in both cases, so that the folder can be cleared away
        // later; in the case of the full disk this changes nothing that matters.
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // An ordinary situation: one plain message, no error report whose "Nein" would end the program.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message& said = m_ledger->messages().shown[0];
    // The first line gives the reason, the second says that a file already there would be
    // unchanged. The path and the reason go into one arg() call, so a "%" in the path is left
    // alone.
    QCOMPARE(said.lines, (QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                                          .arg(QDir::toNativeSeparators(file),
                                               fullDisk ? QStringLiteral("Der Datenträger ist voll.")
                                                        : QStringLiteral("Der Ordner „%1“ ist schreibgeschützt.").arg(m_folder)),
                                      QStringLiteral("Eine vorhandene Datei dieses Namens bleibt unverändert.")}));
    QCOMPARE(said.icon, MessageIcon::Exclamation);
    QCOMPARE(said.buttons, MessageButtons::Ok);
    // What was written before the disk was full has to be gone as well.
    QCOMPARE(filesIn(m_folder), QStringList{});
    QVERIFY(m_ledger->exits.isEmpty());
    QVERIFY(m_window->isVisible());
}

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included after it; without that include the program does not link.
ZELVIN_WIDGET_TEST_MAIN(tst_gridexport)
#include "tst_gridexport.moc"
