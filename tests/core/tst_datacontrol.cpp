#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/gridview.h"
#include "mainwindow/overview.h"
#include "gridtesting.h"
#include "testledger.h"
#include "testmain.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

constexpr int remarkColumn = 4; // Bemerkung in the overview's columns

QString remarkOf(int booking)
{
    return QStringLiteral("Nr. %1").arg(booking, 3, 10, QLatin1Char('0'));
}

} // namespace

// A data control with its grid, as every window of the program has them, on results around the
// size the grid reads at a time: every row is shown once, in order, and both ends of the result are
// reached from the keyboard and with the navigation buttons.
class tst_datacontrol : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyRowOnceAndBothEndsReached_data();
    void everyRowOnceAndBothEndsReached();
    void nextRecordGoesOnPastTheRowsCounted();

private:
    // The remark of the grid's current row; empty when there is none.
    QString currentRemark() const;
    // The remarks of the rows the grid shows on the screen, from the top.
    QStringList remarksOnScreen() const;
    // Whether the current row stands on the screen.
    bool currentRowOnScreen() const;
    // Clicks the first row, as a user starts.
    void clickFirstRow();
    // Presses the key until the current row stays where it is; the remarks of the rows passed, the
    // one it starts on first.
    QStringList walk(Qt::Key key);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void clickButton(const char* name);

    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<QWidget> m_window;
    DataControl* m_control = nullptr;
    GridView* m_grid = nullptr;
    QStringList m_walkFailures;
};

void tst_datacontrol::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_window = std::make_unique<QWidget>();
    m_control = new DataControl(m_ledger->context(), QStringLiteral("Anzeige"), overviewColumns(), m_window.get());
    m_grid = new GridView(m_window.get());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_control->setView(m_grid);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_control);
    layout->addWidget(m_grid);
    m_window->resize(700, 320); // about a dozen rows on the screen
}

void tst_datacontrol::cleanup()
{
    m_window.reset();
    m_ledger.reset();
}

QString tst_datacontrol::currentRemark() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.siblingAtColumn(remarkColumn).data().toString() : QString();
}

QStringList tst_datacontrol::remarksOnScreen() const
{
    QStringList remarks;
    const int first = m_grid->rowAt(0);
    const int bottom = m_grid->rowAt(m_grid->viewport()->height() - 1);
    const int last = bottom < 0 ? m_grid->model()->rowCount() - 1 : bottom;
    for (int row = first; first >= 0 && row <= last; ++row)
        remarks << m_grid->model()->index(row, remarkColumn).data().toString();
    return remarks;
}

bool tst_datacontrol::currentRowOnScreen() const
{
    return m_grid->viewport()->rect().contains(m_grid->visualRect(m_grid->currentIndex()));
}

void tst_datacontrol::clickFirstRow()
{
    const QRect first = m_grid->visualRect(m_grid->model()->index(0, 0));
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, first.center());
}

void tst_datacontrol::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_grid, key, modifiers);
    QCoreApplication::processEvents();
}

void tst_datacontrol::clickButton(const char* name)
{
    auto* button = m_control->findChild<QToolButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
    QCoreApplication::processEvents();
}

QStringList tst_datacontrol::walk(Qt::Key key)
{
    QStringList passed{currentRemark()};
    for (int presses = 0; presses < 1000; ++presses) {
        const int before = m_grid->currentIndex().row();
        press(key);
        if (m_grid->currentIndex().row() == before)
            break;
        if (!currentRowOnScreen())
            m_walkFailures << QStringLiteral("row %1 not on the screen").arg(m_grid->currentIndex().row());
        passed << currentRemark();
    }
    return passed;
}

void tst_datacontrol::everyRowOnceAndBothEndsReached_data()
{
    QTest::addColumn<int>("rows");
    for (const int rows : {63, 64, 65, 128, 129, 700})
        QTest::addRow("%d rows", rows) << rows;
}

void tst_datacontrol::everyRowOnceAndBothEndsReached()
{
    QFETCH(int, rows);
    QStringList expected;
    {
        const int konto = m_ledger->addKonto(QStringLiteral("Girokonto"));
        const int rubrik = m_ledger->addRubrik(QStringLiteral("Miete"));
        Transaction transaction(m_ledger->db());
        for (int i = 0; i < rows; ++i) {
            m_ledger->addBuchung(konto, rubrik, -(100 + i), QDate(1997, 1, 1).addDays(i), remarkOf(i));
            expected << remarkOf(i);
        }
        transaction.commit();
    }
    m_control->setRecordSource(overviewSource(QDate(1997, 1, 1), QDate(1999, 12, 31), OverviewMode::AllBookings));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_grid->setFocus();
    // Once the first rows are painted, the grid counts the rest: its scroll bar reaches them all.
    QTRY_COMPARE(m_grid->model()->rowCount(), rows);
    const int screenful = int(remarksOnScreen().size());
    QVERIFY(screenful > 5 && screenful < 20);

    // Ctrl+End straight away: the last row, at the bottom of the screen; then up, row by row, to the top.
    clickFirstRow();
    QCOMPARE(currentRemark(), expected.first());
    press(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(currentRemark(), expected.last());
    QVERIFY(currentRowOnScreen());
    QCOMPARE(remarksOnScreen().last(), expected.last());
    QCOMPARE(remarksOnScreen(), expected.mid(rows - remarksOnScreen().size()));
    QStringList up = walk(Qt::Key_Up);
    std::reverse(up.begin(), up.end());
    QCOMPARE(up, expected);
    QCOMPARE(m_grid->verticalScrollBar()->value(), 0);
    QCOMPARE(remarksOnScreen(), expected.mid(0, remarksOnScreen().size()));

    // Shown afresh, "Letzter Datensatz" at once, before the grid has counted the rows after those it
    // read first: the last row. "Erster Datensatz" back to the top, then down, row by row, to the
    // last one, and Ctrl+Home to the top again.
    // The last rows stand after those read first until the count puts them in their places: the
    // screen shows the same rows all the while.
    m_control->refresh();
    auto* last = m_control->findChild<QToolButton*>(QStringLiteral("cmdLetzter"));
    last->click(); // no event handled yet: nothing is counted
    QCOMPARE(m_control->model()->showsEndBeforeCount(), rows > 2 * FormattedQueryModel::rowsPerRead - 1);
    QCOMPARE(currentRemark(), expected.last());
    QVERIFY(currentRowOnScreen());
    QCOMPARE(remarksOnScreen(), expected.mid(rows - remarksOnScreen().size()));
    QTRY_COMPARE(m_grid->model()->rowCount(), rows);
    QCOMPARE(currentRemark(), expected.last());
    QVERIFY(currentRowOnScreen());
    QCOMPARE(remarksOnScreen(), expected.mid(rows - remarksOnScreen().size()));
    clickButton("cmdErster");
    QCOMPARE(currentRemark(), expected.first());
    QCOMPARE(m_grid->verticalScrollBar()->value(), 0);
    QCOMPARE(remarksOnScreen(), expected.mid(0, remarksOnScreen().size()));
    QCOMPARE(walk(Qt::Key_Down), expected);
    QCOMPARE(remarksOnScreen().last(), expected.last());
    press(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(currentRemark(), expected.first());
    QCOMPARE(m_grid->verticalScrollBar()->value(), 0);
    QCOMPARE(remarksOnScreen(), expected.mid(0, remarksOnScreen().size()));
    QVERIFY2(m_walkFailures.isEmpty(), qPrintable(m_walkFailures.join(u'\n')));
}

// "Nächster Datensatz" on the last row counted so far, while the count goes on: the next row, which
// the count reaches first.
void tst_datacontrol::nextRecordGoesOnPastTheRowsCounted()
{
    const int konto = m_ledger->addKonto(QStringLiteral("Girokonto"));
    const int rubrik = m_ledger->addRubrik(QStringLiteral("Miete"));
    {
        Transaction transaction(m_ledger->db());
        for (int i = 0; i < 700; ++i)
            m_ledger->addBuchung(konto, rubrik, -(100 + i), QDate(1997, 1, 1).addDays(i), remarkOf(i));
        transaction.commit();
    }
    m_control->setRecordSource(overviewSource(QDate(1997, 1, 1), QDate(1999, 12, 31), OverviewMode::AllBookings));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_grid->setFocus();
    QTRY_COMPARE(m_grid->model()->rowCount(), 700);
    // Shown afresh: only the first read's rows are counted until the grid has painted them. Down
    // to the last of them with the arrow key, no event handled meanwhile. The count goes a day (here
    // a row) a stretch, so that it stops right after the row it is asked to reach.
    zelvin::test::GridTesting::setStretchLength(*m_control->model(), 1);
    m_control->refresh();
    clickFirstRow();
    const int counted = FormattedQueryModel::rowsPerRead;
    for (int row = 1; row < counted; ++row)
        QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_grid->model()->rowCount(), counted);
    QVERIFY(!m_control->model()->isCountComplete());
    QCOMPARE(currentRemark(), remarkOf(counted - 1));
    clickButton("cmdNaechster");
    QCOMPARE(currentRemark(), remarkOf(counted));
    QVERIFY(currentRowOnScreen());
    clickButton("cmdNaechster");
    QCOMPARE(currentRemark(), remarkOf(counted + 1));
    clickButton("cmdVoriger");
    QCOMPARE(currentRemark(), remarkOf(counted));
}

ZELVIN_WIDGET_TEST_MAIN(tst_datacontrol)
#include "tst_datacontrol.moc"
