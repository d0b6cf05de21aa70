#include "core/context.h"
#include "core/database.h"
#include "core/programsettings.h"
#include "mainwindow/frmzelvin.h"
#include "search/frmsuchergebnis.h"
#include "search/searchcriteria.h"
#include "standingorders/frmdbbearbeiten.h"
#include "statement/frmauszug.h"
#include "gridcheck.h"
#include "testledger.h"
#include "testmain.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>

#include <memory>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// The windows with a grid, as the main window opens them.
enum class Kind { MainWindow, SearchResult, StandingOrders, Statement };

struct Window {
    // Closing the main window closes its database, as the program ends then: each main window here
    // opens the ledger afresh, as each run of the program does.
    std::unique_ptr<Database> db;
    std::unique_ptr<Context> context;
    std::unique_ptr<QWidget> widget;
    QTableView* grid = nullptr; // the one whose column the user widens
    QList<QTableView*> grids;   // all the window's grids, which share what it grows by
    QList<QPushButton*> buttons;
};

Window make(Kind kind, TestLedger& ledger)
{
    Window w;
    switch (kind) {
    case Kind::MainWindow: {
        w.db = Database::open(ledger.path());
        Context& shared = ledger.context();
        w.context = std::make_unique<Context>(Context{*w.db, shared.messages, shared.clock, shared.programDir, shared.exitProgram});
        auto window = std::make_unique<frmZelvin>(*w.context);
        window->start();
        window->cmdAnzeigen->click();
        w.grid = window->DBGrid1;
        w.buttons = {window->cmdRubrikBearbeiten, window->cmdKontoBearbeiten, window->cmdBvornehmen, window->cmdBBearbeiten,
                     window->cmdDBeinrichten,     window->cmdDBBearbeiten,    window->cmdAnzeigen,   window->cmdEnde};
        w.widget = std::move(window);
        break;
    }
    case Kind::SearchResult: {
        auto dialog = std::make_unique<frmSuchergebnis>(ledger.context(), SearchCriteria{}, nullptr);
        w.grid = dialog->dbgSuchergebnis;
        w.buttons = {dialog->cmdSpeichern, dialog->cmdLoeschen, dialog->cmdNeueSuche, dialog->cmdEnde};
        w.widget = std::move(dialog);
        break;
    }
    case Kind::StandingOrders: {
        auto dialog = std::make_unique<frmDBBearbeiten>(ledger.context());
        w.grid = dialog->dbgDauerbuchung;
        w.buttons = {dialog->cmdBemerkungAendern, dialog->cmdLetzteAendern, dialog->cmdSpeichern,
                     dialog->cmdAbbruch,          dialog->cmdNeuAnlegen,    dialog->cmdEnde};
        w.widget = std::move(dialog);
        break;
    }
    case Kind::Statement: {
        auto dialog = std::make_unique<frmAuszug>(ledger.context());
        w.grid = dialog->dbgZugeordnet;
        w.grids = {dialog->dbgZugeordnet, dialog->dbgFehlt, dialog->dbgOhneZeile};
        w.buttons = {dialog->cmdDurchsuchen, dialog->cmdEinlesen, dialog->cmdSpalten, dialog->cmdUebernehmen, dialog->cmdEnde};
        w.widget = std::move(dialog);
        break;
    }
    }
    if (w.grids.isEmpty())
        w.grids = {w.grid};
    w.widget->show();
    return w;
}

QString groupOf(Kind kind)
{
    switch (kind) {
    case Kind::MainWindow:
        return QStringLiteral("Hauptfenster");
    case Kind::SearchResult:
        return QStringLiteral("Suchergebnis");
    case Kind::StandingOrders:
        return QStringLiteral("Dauerbuchung");
    case Kind::Statement:
        return QStringLiteral("Kontoauszug");
    }
    return {};
}

QRect inWindow(const QWidget* control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class tst_windowsizes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridGrowsAndControlsKeepTheirPlaces_data();
    void gridGrowsAndControlsKeepTheirPlaces();
    void remembersPlaceSizeAndColumns_data();
    void remembersPlaceSizeAndColumns();
    void rememberedPlaceOffEveryScreenIsCentred();
    void maximisedWindowComesBackMaximised();

private:
    void windows();
    std::unique_ptr<TestLedger> m_ledger;
};

void tst_windowsizes::init()
{
    m_ledger = std::make_unique<TestLedger>();
    const int konto = m_ledger->addKonto(QStringLiteral("Tagesgeldkonto Sparkasse Nord"));
    const int rubrik = m_ledger->addRubrik(QStringLiteral("Lebensmittel und Drogerie"));
    for (int day = 1; day <= 20; ++day)
        m_ledger->addBuchung(konto, rubrik, -4599, QDate(1997, 5, day), QStringLiteral("Wocheneinkauf"), true);
}

void tst_windowsizes::cleanup()
{
    m_ledger.reset();
}

void tst_windowsizes::windows()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("drawn"); // placed in twips at a fixed size, which is its least size
    QTest::newRow("Das Mervandil") << Kind::MainWindow << true;
    QTest::newRow("Suchergebnis bearbeiten") << Kind::SearchResult << true;
    QTest::newRow("Dauerbuchung bearbeiten") << Kind::StandingOrders << true;
    QTest::newRow("Kontoauszug abgleichen") << Kind::Statement << false;
}

void tst_windowsizes::gridGrowsAndControlsKeepTheirPlaces_data()
{
    windows();
}

// The user pulls the window larger: the grid (the grids together) grows by as much, every button keeps
// its size, its distance to the bottom edge, and its distance to the left or right edge. A window drawn
// at a fixed size gets no smaller than that.
void tst_windowsizes::gridGrowsAndControlsKeepTheirPlaces()
{
    QFETCH(Kind, kind);
    QFETCH(bool, drawn);
    Window w = make(kind, *m_ledger);
    QWidget* window = w.widget.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QSize before = window->size();
    const auto gridsSize = [&w] {
        QSize total(w.grid->width(), 0);
        for (const QTableView* grid : std::as_const(w.grids))
            total.rheight() += grid->height();
        return total;
    };
    const QSize gridBefore = gridsSize();
    QList<QRect> buttonsBefore;
    for (const QPushButton* button : std::as_const(w.buttons))
        buttonsBefore << inWindow(button);

    const QSize growth(240, 160);
    window->resize(before + growth);
    QTRY_COMPARE(window->size(), before + growth);
    QTRY_COMPARE(gridsSize(), gridBefore + growth);
    for (qsizetype i = 0; i < w.buttons.size(); ++i) {
        const QRect was = buttonsBefore[i];
        const QRect now = inWindow(w.buttons[i]);
        QCOMPARE(now.size(), was.size());
        QVERIFY2(now.top() == was.top() || window->height() - now.top() == before.height() - was.top(),
                 qPrintable(w.buttons[i]->objectName()));
        QVERIFY2(now.left() == was.left() || window->width() - now.left() == before.width() - was.left(),
                 qPrintable(w.buttons[i]->objectName()));
    }

    if (drawn) {
        window->resize(before - QSize(100, 100));
        QTRY_COMPARE(window->size(), before);
        QCOMPARE(gridsSize(), gridBefore);
    }
}

void tst_windowsizes::remembersPlaceSizeAndColumns_data()
{
    windows();
}

// Where the user left a window, how large, and the width given to a column come back the next time it
// is opened, also in a later run (zelvin.ini). A window left as it was writes nothing.
void tst_windowsizes::remembersPlaceSizeAndColumns()
{
    QFETCH(Kind, kind);
    const QString ini = ProgramSettings::pathIn(m_ledger->dir());
    {
        Window w = make(kind, *m_ledger);
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        w.widget->close();
    }
    QVERIFY2(!QFile::exists(ini), "a window left as it was writes nothing");

    QPoint place;
    QSize size;
    int width = 0;
    {
        Window w = make(kind, *m_ledger);
        QWidget* window = w.widget.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Larger, within the screen (a window drawn wider than the test's screen only grows in height).
        const QSize screen = window->screen()->availableGeometry().size();
        window->resize((window->size() + QSize(200, 120)).boundedTo(screen).expandedTo(window->size()));
        window->move(window->pos() - QPoint(37, 23));
        const int fitted = w.grid->columnWidth(1);
        zelvin::test::dragHeadingEdge(w.grid, 1, 90);
        QCOMPARE(w.grid->columnWidth(1), fitted + 90);
        place = window->pos();
        size = window->size();
        width = w.grid->columnWidth(1);
        window->close();
    }
    QVERIFY(QFile::exists(ini));
    QSettings written(ini, QSettings::IniFormat);
    written.beginGroup(groupOf(kind));
    QCOMPARE(written.value(QStringLiteral("Fenster")).toRect(), QRect(place, size));
    QCOMPARE(written.value(QStringLiteral("Maximiert")).toBool(), false);
    written.endGroup();

    Window w = make(kind, *m_ledger);
    QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
    QCOMPARE(w.widget->pos(), place);
    // (no larger than the screen, unless the window is drawn larger)
    QCOMPARE(w.widget->size(), size.boundedTo(w.widget->screen()->availableGeometry().size()).expandedTo(w.widget->minimumSize()));
    QCOMPARE(w.grid->columnWidth(1), width);
    const QByteArray text = fileText(ini);
    w.widget->close();
    QCOMPARE(fileText(ini), text);
}

// A place remembered on a screen that is no longer there: the window comes centred, no larger than the screen.
void tst_windowsizes::rememberedPlaceOffEveryScreenIsCentred()
{
    {
        ProgramSettings settings(m_ledger->dir(), QStringLiteral("Hauptfenster"));
        settings.setValue(QStringLiteral("Fenster"), QRect(-9000, -9000, 20000, 20000));
        QVERIFY(settings.save());
    }
    Window w = make(Kind::MainWindow, *m_ledger);
    QWidget* window = w.widget.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY(window->width() <= screen.width() && window->height() <= screen.height());
    QVERIFY(window->width() > window->minimumWidth() && window->height() > window->minimumHeight());
    const QPoint offCentre = window->frameGeometry().center() - screen.center();
    QVERIFY2(offCentre.manhattanLength() <= 4, qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
}

// Left maximised, the window comes back maximised; its place before that is kept for when the user
// restores it.
void tst_windowsizes::maximisedWindowComesBackMaximised()
{
    QRect normal;
    {
        Window w = make(Kind::SearchResult, *m_ledger);
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        w.widget->move(w.widget->pos() + QPoint(20, 10));
        normal = QRect(w.widget->pos(), w.widget->size());
        w.widget->close();
    }
    {
        Window w = make(Kind::SearchResult, *m_ledger);
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        w.widget->showMaximized();
        QTRY_VERIFY(w.widget->isMaximized());
        w.widget->close();
    }
    QSettings written(ProgramSettings::pathIn(m_ledger->dir()), QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("Suchergebnis/Maximiert")).toBool(), true);
    QCOMPARE(written.value(QStringLiteral("Suchergebnis/Fenster")).toRect(), normal);

    Window w = make(Kind::SearchResult, *m_ledger);
    QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
    QTRY_VERIFY(w.widget->isMaximized());
}

ZELVIN_WIDGET_TEST_MAIN(tst_windowsizes)
#include "tst_windowsizes.moc"
