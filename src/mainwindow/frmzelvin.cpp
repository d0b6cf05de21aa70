/*
 * Runs the ledger's main window: a period and a mode choose the bookings shown in the grid, a sum
 * or a balance stands beside them, and buttons and menus open the dialogs. The window starts with
 * load, show and activate, in that order. Showing a selection builds one query source for the grid
 * and one for the total; both are kept and read again after an undo, a redo or a dialog that wrote
 * to the file. Long totals are summed in slices on a timer. Closing, destruction and an error
 * report that ends the program meet in unload, which stops these reads and closes the database
 * once.
 */
#include "frmzelvin.h"

#include "backups/backupjobs.h"
#include "backups/frmsicherungen.h"
#include "bookings/frmbuchungen.h"
#include "closing/frmsaldenfest.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/currency.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/texts.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/dialogs.h"
#include "common/optiongroup.h"
#include "core/widgets/fields.h"
#include "core/widgets/gridcolumns.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"
#include "core/widgets/windowplace.h"
#include "core/widgets/workprogress.h"
#include "euro/changeoverbeside.h"
#include "euro/changeoverundo.h"
#include "euro/frmeuro.h"
#include "history/frmverlauf.h"
#include "categories/frmbudget.h"
#include "categories/frmrubriken.h"
#include "export/gridexport.h"
#include "mainwindow/frmaenderungsverlauf.h"
#include "mainwindow/frminfo.h"
#include "mainwindow/helpwindow.h"
#include "mainwindow/logo.h"
#include "mainwindow/uncheckedwarning.h"
#include "masterdata/frmkonto.h"
#include "search/frmsuchen.h"
#include "standingorders/frmdauerbuchung.h"
#include "standingorders/frmdbbearbeiten.h"
#include "statement/frmauszug.h"
#include "surplus/frmuebrig.h"
#include "printing/frmdrucken.h"
#include "rules/frmregeln.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace zelvin {

namespace {

// The widget's own font is read-only, so a copy is changed and set back; family and size stay as
// they were.
void setBold(QWidget* widget, bool bold)
{
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// A date, read from a period field; a text that is no date fails as the engine would.
QDate periodDate(const QLineEdit* field)
{
    // The throw keeps a bad date from becoming a query: cmdAnzeigen_Click then leaves the grid's
    // source alone, and showTotal fails before it replaces the remembered view of the total.
    const auto date = parseDate(field->text());
    if (!date)
        throw ownError(OwnError::TypeMismatch);
    return *date;
}

} // namespace

// Builds the window without reading the ledger; the reads begin with start(). The help window is
// made in the initializer list because the help key below needs it, and the controls come before
// the menus, whose slots use them once an entry is chosen.
frmZelvin::frmZelvin(Context& context, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_context(context), m_help(std::make_unique<HelpWindow>(context))
{
    setObjectName(QStringLiteral("frmZelvin"));
    setHelpTopic(this, HelpTopic::MainWindow);
    buildControls();
    buildMenus();
    m_helpKey = new HelpKey(*m_help, this);
    // Installed on the application and not on this window, so the filter also sees the keys
    // pressed in the dialogs.
    qApp->installEventFilter(m_helpKey);
    m_totalTimer = new QTimer(this);
    // An interval of 0 fires whenever the event loop has nothing else waiting, so the summing
    // gives way to the user's input. The timer is started only while a total is unfinished.
    m_totalTimer->setInterval(0);
    connect(m_totalTimer, &QTimer::timeout, this, &frmZelvin::sumOn);
}

// After a normal close unload returns at once; here it serves a window destroyed without one. The
// help key is a child of the window, and Qt would delete it only after the members, the help
// window among them, are gone. Deleting it here first also takes its filter off the application.
frmZelvin::~frmZelvin()
{
    unload();
    delete m_helpKey; // it refers to the help window
}

// Gives the report its place, for example "cmdAnzeigen_Click (frmZelvin)", and the action for
// ending the program. That action is unload, so after run() the database may be closed: a caller
// that goes on reading has to look at m_unloaded before.
ErrorReport frmZelvin::errorReport(const char* routine)
{
    // The main window's unload closes the database when the user ends the program.
    return ErrorReport(m_context, QString::fromLatin1(routine) + QStringLiteral(" (frmZelvin)"), [this] { unload(); });
}

// Creates the controls part by part. The data control must exist before its record buttons are
// fetched, and the buttons along the bottom before the tab chain is set, because the chain names
// them.
void frmZelvin::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    buildPeriodFrame(client);
    buildModeChoice(client);
    buildTotalsAndLogo(client);
    buildGrid(client);
    buildButtons(client);
    // Never shown: openMasterData puts the word "Konto" or "Rubrik" in it and reads the table to
    // open from it.
    txtKontoRubrik = named(new QLineEdit(client), QStringLiteral("txtKontoRubrik"));
    txtKontoRubrik->hide();

    // The tab order follows the window from top left to bottom right. The grid hands its focus on,
    // so the record buttons of its data control come last, for a keyboard user to move through the
    // rows (Space presses them); Page Up/Down and Ctrl+Home/End do it from anywhere (keyPressEvent).
    const QList<QToolButton*> records = dtcAnzeige->recordButtons();
    // The buttons can be reached with Tab, while a click on them leaves the focus where it was.
    for (QToolButton* record : records)
        record->setFocusPolicy(Qt::TabFocus);
    setTabChain({txtVon, txtBis, optAlleUmsaetze, chkKonten, optRubrikUmsaetze, optKontoUmsaetze,
                 cboRubrik, cboKonto, cmdRubrikBearbeiten, cmdKontoBearbeiten, cmdBvornehmen,
                 cmdBBearbeiten, cmdDBeinrichten, cmdDBBearbeiten, cmdAnzeigen, cmdEnde,
                 records[0], records[1], records[2], records[3]});

    // Drawn at this size, the window may grow: the grid grows with it (and shows more rows and wider
    // columns), the buttons below it stay along the bottom.
    client->resize(twips(client, 8835), twips(client, 5685));
    growGridWithWindow(client, DBGrid1);
}

// The period in its frame at the top left.
void frmZelvin::buildPeriodFrame(QWidget* client)
{
    // The frame is created before the labels and fields that lie inside it: later siblings are
    // stacked above earlier ones, so a frame made last would cover them.
    auto* shape1 = named(new QFrame(client), QStringLiteral("Shape1"));
    shape1->setFrameShape(QFrame::Box);
    shape1->setLineWidth(2);
    placeTwips(shape1, 90, 360, 4065, 465);

    auto* label2 = named(new QLabel(QStringLiteral("Zeitraum:  vom"), client), QStringLiteral("Label2"));
    txtVon = named(new QLineEdit(client), QStringLiteral("txtVon"));
    auto* label3 = named(new QLabel(QStringLiteral("bis"), client), QStringLiteral("Label3"));
    txtBis = named(new QLineEdit(client), QStringLiteral("txtBis"));
    placeTwips(txtVon, 1350, 450, 1095, 285);
    placeTwips(txtBis, 2880, 450, 1095, 285);
    // The labels stand on the line of the date fields.
    placeTwips(label2, 180, 450, 1150, 285);
    placeTwips(label3, 2520, 450, 330, 285);
    // A screen reader gets the label's words as the field's name, since the label is not tied to
    // the field as a buddy.
    txtVon->setAccessibleName(label2->text());
    txtBis->setAccessibleName(QStringLiteral("bis"));
    makeDateField(txtVon);
    makeDateField(txtBis);
}

// What the grid shows: all bookings, those of a category or those of an account (with their lists).
void frmZelvin::buildModeChoice(QWidget* client)
{
    // The object names keep the umlaut, "optAlleUmsätze", where the members write "ae"; a lookup
    // by object name needs the spelling with the umlaut.
    optAlleUmsaetze = named(new QRadioButton(QStringLiteral("Alle Umsätze anzeigen"), client),
                            QStringLiteral("optAlleUmsätze"));
    optRubrikUmsaetze = named(new QRadioButton(QStringLiteral("Umsätze der Rubrik"), client),
                              QStringLiteral("optRubrikUmsätze"));
    optKontoUmsaetze = named(new QRadioButton(QStringLiteral("Umsätze des Kontos"), client),
                             QStringLiteral("optKontoUmsätze"));
    chkKonten = named(new QCheckBox(QStringLiteral("sortiert nach Konten"), client), QStringLiteral("chkKonten"));
    placeTwips(optAlleUmsaetze, 90, 990, 2355, 285);
    placeTwips(optRubrikUmsaetze, 2430, 945, 2085, 285);
    placeTwips(optKontoUmsaetze, 2430, 1305, 2085, 285);
    placeTwips(chkKonten, 360, 1260, 1905, 285);
    for (QRadioButton* option : {optAlleUmsaetze, optRubrikUmsaetze, optKontoUmsaetze})
        connect(option, &QRadioButton::toggled, this, [this] { showChosenModeBold(); });
    // Checking a button emits toggled, which runs showChosenModeBold over all three buttons, so
    // this may happen only after the three are created. It also sets the first bold face.
    optAlleUmsaetze->setChecked(true);
    optionGroup(this, {optAlleUmsaetze, optRubrikUmsaetze, optKontoUmsaetze});

    cboRubrik = named(new QComboBox(client), QStringLiteral("cboRubrik"));
    cboKonto = named(new QComboBox(client), QStringLiteral("cboKonto"));
    placeTwips(cboRubrik, 4590, 900, 1995, 315);
    placeTwips(cboKonto, 4590, 1260, 1995, 315);
    cboRubrik->setAccessibleName(optRubrikUmsaetze->text());
    cboKonto->setAccessibleName(optKontoUmsaetze->text());
    // The activated signal comes only from a choice of the user, also when the same entry is
    // picked again. Filling the lists in activate() therefore does not switch the mode to account
    // or category.
    connect(cboKonto, &QComboBox::activated, this, [this] {
        errorReport("cboKonto_Click").run(
            [this](HandlerSteps& step) { step.independent([this] { chooseMode(optKontoUmsaetze); }); });
    });
    connect(cboRubrik, &QComboBox::activated, this, [this] {
        errorReport("cboRubrik_Click").run(
            [this](HandlerSteps& step) { step.independent([this] { chooseMode(optRubrikUmsaetze); }); });
    });
}

// The sum and the balance of what the grid shows, and the logo above them.
void frmZelvin::buildTotalsAndLogo(QWidget* client)
{
    auto* label1 = named(new QLabel(QStringLiteral("Summe:"), client), QStringLiteral("Label1"));
    lblSumme = named(new QLabel(client), QStringLiteral("lblSumme"));
    auto* label4 = named(new QLabel(QStringLiteral("Saldo:"), client), QStringLiteral("Label4"));
    lblSaldo = named(new QLabel(client), QStringLiteral("lblSaldo"));
    placeTwips(label1, 6750, 945, 645, 285);
    placeTwips(lblSumme, 7380, 945, 1185, 285);
    placeTwips(label4, 6750, 1305, 645, 285);
    placeTwips(lblSaldo, 7380, 1305, 1185, 285);
    for (QLabel* value : {lblSumme, lblSaldo}) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setBold(value, true);
    }
    // The value label holds nothing but an amount, so its caption is given as the description for
    // a screen reader.
    lblSumme->setAccessibleDescription(label1->text());
    lblSaldo->setAccessibleDescription(label4->text());

    auto* picture1 = named(new QLabel(client), QStringLiteral("Picture1"));
    placeTwips(picture1, 6750, 90, 1995, 735);
    // The logo is made for the label's present size, so the label has to be placed before this
    // line.
    picture1->setPixmap(zelvinLogo(picture1->size()));
    picture1->setAccessibleName(QStringLiteral("Logo"));
}

// The data control above the grid, the grid across the middle of the window.
void frmZelvin::buildGrid(QWidget* client)
{
    // The data control is created before the grid and then given it as its view. The export at the
    // end takes both, so it comes last.
    dtcAnzeige = named(new DataControl(m_context, QStringLiteral("Anzeige"), overviewColumns(), client),
                       QStringLiteral("dtcAnzeige"));
    placeTwips(dtcAnzeige, 4410, 90, 1545, 300);

    DBGrid1 = named(new GridView(client), QStringLiteral("DBGrid1"));
    // In the same units as the buttons, the grid ends at 1620 + 2985 = 4605, above the first
    // button row at 4770. The second row ends at 5220 + 375 = 5595, inside the client height of
    // 5685.
    placeTwips(DBGrid1, 90, 1620, 8655, 2985);
    dtcAnzeige->setView(DBGrid1);
    // The names take a little less room than elsewhere, so that the remark of a balance booking,
    // "automatisch gebildeter Saldo", shows whole beside them.
    fitColumns(DBGrid1, {ColumnShows::Date, ColumnShows::Name, ColumnShows::Name, ColumnShows::Amount,
                         ColumnShows::Remark, ColumnShows::Id},
               1300);
    DBGrid1->setAccessibleName(QStringLiteral("Anzeige"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    // Row height follows the font: a font 16 pixels high gives rows of 22 pixels.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->installEventFilter(this);
    // The grid is for looking only: a click hands the focus on (eventFilter), and Tab passes it by,
    // so that Tab walks through every control of the window and comes round again.
    DBGrid1->setFocusPolicy(Qt::ClickFocus);
    m_export = new GridExport(m_context, dtcAnzeige, DBGrid1, QStringLiteral("frmZelvin"), [this] { unload(); });
}

// The eight buttons in two rows along the bottom.
void frmZelvin::buildButtons(QWidget* client)
{
    const auto button = [client](const QString& text, const QString& name, int left, int top, int width) {
        auto* b = named(new QPushButton(text, client), name);
        b->setAutoDefault(false);
        placeTwips(b, left, top, width, 375);
        return b;
    };
    cmdRubrikBearbeiten = button(QStringLiteral("&Rubrik bearbeiten"), QStringLiteral("cmdRubrikBearbeiten"), 90, 4770, 1905);
    cmdKontoBearbeiten = button(QStringLiteral("&Konto bearbeiten"), QStringLiteral("cmdKontoBearbeiten"), 90, 5220, 1905);
    cmdBvornehmen = button(QStringLiteral("Buchung &vornehmen"), QStringLiteral("cmdBvornehmen"), 2250, 4770, 1905);
    cmdBBearbeiten = button(QStringLiteral("&Buchung bearbeiten"), QStringLiteral("cmdBBearbeiten"), 2250, 5220, 1905);
    cmdDBeinrichten = button(QStringLiteral("Dauerbuchung &einrichten"), QStringLiteral("cmdDBeinrichten"), 4410, 4770, 2085);
    cmdDBBearbeiten = button(QStringLiteral("&Dauerbuchung bearbeiten"), QStringLiteral("cmdDBBearbeiten"), 4410, 5220, 2085);
    cmdAnzeigen = button(QStringLiteral("Auswahl an&zeigen"), QStringLiteral("cmdAnzeigen"), 6750, 4770, 1905);
    cmdEnde = button(QStringLiteral("Ende"), QStringLiteral("cmdEnde"), 6750, 5220, 1905);
    // Qt lets a default button answer Enter in a QDialog only. In this main window the setting
    // marks the button, and keyPressEvent does the pressing.
    cmdAnzeigen->setDefault(true);
    setBold(cmdAnzeigen, true);

    connect(cmdRubrikBearbeiten, &QPushButton::clicked, this, [this] { openMasterData(QStringLiteral("Rubrik")); });
    connect(cmdKontoBearbeiten, &QPushButton::clicked, this, [this] { openMasterData(QStringLiteral("Konto")); });
    connect(cmdBvornehmen, &QPushButton::clicked, this, &frmZelvin::openBooking);
    connect(cmdBBearbeiten, &QPushButton::clicked, this, &frmZelvin::openSearch);
    connect(cmdDBeinrichten, &QPushButton::clicked, this, &frmZelvin::openStandingOrder);
    connect(cmdDBBearbeiten, &QPushButton::clicked, this, &frmZelvin::openStandingOrderMaintenance);
    connect(cmdAnzeigen, &QPushButton::clicked, this, &frmZelvin::cmdAnzeigen_Click);
    // Goes through close() and not unload(), so that closeEvent writes the backup generation
    // first. "Beenden" in the menu takes the same way.
    connect(cmdEnde, &QPushButton::clicked, this, &QWidget::close);
}

// Builds the menu bar. Entries whose text, state or visibility changes later are kept in members.
// The dialogs opened from here live on the stack of their slot and go through showDialog, which
// brings the window up to date afterwards.
void frmZelvin::buildMenus()
{
    // The window is the context of each connection, so a slot is cut off when the window is
    // destroyed. The entry is returned for the callers that need to keep it.
    const auto action = [this](QMenu* menu, const QString& text, const QString& name, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    const auto menu = [](QMenu* parent, const QString& title, const QString& name) {
        QMenu* m = parent->addMenu(title);
        m->setObjectName(name);
        return m;
    };

    QMenuBar* bar = menuBar();
    QMenu* datei = bar->addMenu(QStringLiteral("Datei"));
    datei->setObjectName(QStringLiteral("mnuDatei"));
    mnuDrucken = action(datei, QStringLiteral("&Drucken ..."), QStringLiteral("mnuDrucken"), [this] { openPrinting(); });
    // The export is looked up when the entry is chosen, not when the menu is built; it was created
    // in buildGrid.
    mnuAnzeigeExportieren = action(datei, QStringLiteral("&Anzeige exportieren ..."), QStringLiteral("mnuAnzeigeExportieren"),
                                   [this] { m_export->run(QStringLiteral("mnuAnzeigeExportieren_Click")); });
    mnuDruckereinstellung = action(datei, QStringLiteral("Druckerein&stellung"), QStringLiteral("mnuDruckereinstellung"),
                                   [this] { openPrinterSetup(); });
    datei->addSeparator();
    mnuBeenden = action(datei, QStringLiteral("B&eenden"), QStringLiteral("mnuBeenden"), [this] { close(); });

    // Undo and redo of the last command that wrote (core/commandhistory.h); the entries name it.
    QMenu* bearbeiten = bar->addMenu(QStringLiteral("Bearbeiten"));
    bearbeiten->setObjectName(QStringLiteral("mnuBearbeiten"));
    mnuRueckgaengig = action(bearbeiten, QStringLiteral("&Rückgängig"), QStringLiteral("mnuRueckgaengig"), [this] { undoOrRedo(true); });
    // The shortcut also works while the menu is closed, when aboutToShow has not refreshed the
    // entry. It then depends on the state set by the last activate(), and a disabled entry does
    // not answer it.
    mnuRueckgaengig->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuWiederherstellen = action(bearbeiten, QStringLiteral("&Wiederherstellen"), QStringLiteral("mnuWiederherstellen"),
                                 [this] { undoOrRedo(false); });
    mnuWiederherstellen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    bearbeiten->addSeparator();
    action(bearbeiten, QStringLiteral("Ä&nderungsverlauf ..."), QStringLiteral("mnuAenderungsverlauf"), [this] {
        frmAenderungsverlauf dialog(m_context, this);
        showDialog(dialog);
    });
    connect(bearbeiten, &QMenu::aboutToShow, this, &frmZelvin::showUndoCommands);

    QMenu* bezeichnungen = bar->addMenu(QStringLiteral("Bezeichnungen"));
    bezeichnungen->setObjectName(QStringLiteral("mnuBezeichnungen"));
    mnuKontobez = action(bezeichnungen, QStringLiteral("&Kontobez. bearbeiten"), QStringLiteral("mnuKontobez"),
                         [this] { openMasterData(QStringLiteral("Konto")); });
    mnuRubrikbez = action(bezeichnungen, QStringLiteral("&Rubrikbez. bearbeiten"), QStringLiteral("mnuRubrikbez"),
                          [this] { openMasterData(QStringLiteral("Rubrik")); });

    QMenu* buchungen = bar->addMenu(QStringLiteral("Buchungen"));
    buchungen->setObjectName(QStringLiteral("mnuBuchungen"));
    QMenu* einzel = menu(buchungen, QStringLiteral("&Einzelbuchung"), QStringLiteral("mnuEinzelbuchung"));
    mnuEinzelVornehmen = action(einzel, QStringLiteral("vornehmen"), QStringLiteral("mnuEinzelVornehmen"),
                                [this] { openBooking(); });
    mnuEinzelBearbeiten = action(einzel, QStringLiteral("bearbeiten"), QStringLiteral("mnuEinzelBearbeiten"),
                                 [this] { openSearch(); });
    QMenu* dauer = menu(buchungen, QStringLiteral("&Dauerbuchung"), QStringLiteral("mnuDauerbuchung"));
    mnuDauerEinrichten = action(dauer, QStringLiteral("einrichten"), QStringLiteral("mnuDauerEinrichten"),
                                [this] { openStandingOrder(); });
    mnuDauerBearbeiten = action(dauer, QStringLiteral("bearbeiten"), QStringLiteral("mnuDauerBearbeiten"),
                                [this] { openStandingOrderMaintenance(); });
    buchungen->addSeparator();
    action(buchungen, QStringLiteral("&Kontoauszug abgleichen ..."), QStringLiteral("mnuAuszug"), [this] {
        frmAuszug dialog(m_context, this);
        showDialog(dialog);
    });

    QMenu* service = bar->addMenu(QStringLiteral("Service"));
    service->setObjectName(QStringLiteral("mnuService"));
    mnuUebrig = action(service, QStringLiteral("&Wieviel Geld bleibt übrig?"), QStringLiteral("mnuUebrig"),
                       [this] { openSurplus(); });
    mnuFestschreiben = action(service, QStringLiteral("&Kontostände festschreiben"), QStringLiteral("mnuFestschreiben"),
                              [this] { openFreezing(); });
    action(service, QStringLiteral("&Verlauf ..."), QStringLiteral("mnuVerlauf"), [this] {
        // The address of the one shared printer is handed over, so the settings made in the
        // printer set-up hold here as well as for the categories and for printing.
        frmVerlauf dialog(m_context, &printer(), this);
        showDialog(dialog);
    });
    action(service, QStringLiteral("&Rubriken auswerten ..."), QStringLiteral("mnuRubriken"), [this] {
        frmRubriken dialog(m_context, &printer(), this);
        showDialog(dialog);
    });
    action(service, QStringLiteral("&Budget ..."), QStringLiteral("mnuBudget"), [this] {
        frmBudget dialog(m_context, this);
        showDialog(dialog);
    });
    // Only a DM ledger is changed over: activate() shows the entry in a DM ledger only.
    mnuEuroUmstellung = action(service, QStringLiteral("&Euro-Umstellung ..."), QStringLiteral("mnuEuroUmstellung"), [this] {
        frmEuro dialog(m_context, this);
        // The changeover writes the whole file through a connection of its own: this window's
        // connection reads nothing until it is done.
        showDialog(dialog, true);
    });
    // The rules that propose categories for the lines of a bank statement.
    action(service, QStringLiteral("&Zuordnungsregeln ..."), QStringLiteral("mnuZuordnungsregeln"), [this] {
        frmRegeln dialog(m_context, this);
        showDialog(dialog);
    });
    service->addSeparator();
    action(service, QStringLiteral("&Sicherungen ..."), QStringLiteral("mnuSicherungen"), [this] {
        frmSicherungen dialog(m_context, this);
        showDialog(dialog);
        // The chosen backup is put in place at the next start, before the ledger is opened, so the
        // program has to end here for the restore to happen.
        if (dialog.restoreChosen())
            close();
    });

    QMenu* hilfe = bar->addMenu(QStringLiteral("Hilfe"));
    hilfe->setObjectName(QStringLiteral("mnuHilfeMenue"));
    mnuHilfe = action(hilfe, QStringLiteral("&Hilfe"), QStringLiteral("mnuHilfe"), [this] { openHelp(); });
    hilfe->addSeparator();
    mnuInfo = action(hilfe, QStringLiteral("&Info"), QStringLiteral("mnuInfo"), [this] { openInfo(); });
}

// The order matters: load gives the window its size and place before it appears, and activate
// fills the lists and menu entries once it is visible. The caller runs this once, before the event
// loop.
void frmZelvin::start()
{
    load();
    show();
    activate();
}

// Prepares title, place and period, and warns of old unchecked bookings. As start() shows the
// window only afterwards, that warning appears before the main window does.
void frmZelvin::load()
{
    errorReport("Form_Load").run([this](HandlerSteps& step) {
        step.independent([this] { setWindowTitle(QStringLiteral("Das Mervandil")); });
        step.independent([this] {
            // The size is settled first because the centre depends on it. The remembered place is
            // handled last: centring after it would move the window away from any place it had
            // set.
            adjustSize();
            centreOnScreen(this);
            rememberWindowPlace(this, m_context.programDir, QStringLiteral("Hauptfenster"), {DBGrid1});
        });
        step.independent([this] {
            // The period runs from the first of this month to today: on 17.03.1997 the fields show
            // 01.03.1997 and 17.03.1997. On the first of a month both show the same day.
            const QDate today = m_context.clock.today();
            txtVon->setText(formatDate(firstOfMonth(today)));
            txtBis->setText(formatDate(today));
        });
        step.independent([this] {
            const QDate limit = oldBookingsLimit(m_context.clock.today());
            if (hasUncheckedBookingsBefore(m_context.db, limit))
                m_context.messages.notice(uncheckedWarningLines(limit));
        });
    });
}

// Runs at the start, after each dialog opened through showDialog and after an undo or redo,
// because any of these may have changed accounts, categories, the currency or the undo history.
// The two reads are guarded separately, so a failure of the first does not keep the second from
// running.
void frmZelvin::activate()
{
    runShowingFailure(m_context, [this] { fillAccountAndCategoryLists(this, m_context); });
    runShowingFailure(m_context, [this] { mnuEuroUmstellung->setVisible(ledgerCurrency(m_context.db) == dmCurrency()); });
    showUndoCommands();
    // The mode goes back to all bookings each time; the grid keeps the rows it shows, and the
    // period fields stay as typed.
    optAlleUmsaetze->setChecked(true);
}

// Names the next command to undo and to redo in the two menu entries. With nothing to take back,
// an entry shows its plain text and is disabled. After unload the database is closed, so nothing
// is read then.
void frmZelvin::showUndoCommands()
{
    // A second ledger on the file may have written meanwhile: the entries are read afresh each time.
    if (m_unloaded)
        return;
    runShowingFailure(m_context, [this] {
        const std::optional<UndoEntry> undo = commandToUndo(m_context.db);
        mnuRueckgaengig->setText(undo ? QStringLiteral("&Rückgängig: %1").arg(undo->command) : QStringLiteral("&Rückgängig"));
        mnuRueckgaengig->setEnabled(undo.has_value());
        const std::optional<UndoEntry> redo = commandToRedo(m_context.db);
        mnuWiederherstellen->setText(redo ? QStringLiteral("&Wiederherstellen: %1").arg(redo->command) : QStringLiteral("&Wiederherstellen"));
        mnuWiederherstellen->setEnabled(redo.has_value());
    });
}

// Takes back the last command, or repeats it, and redraws what the window shows. A changeover to
// the Euro is tried first, since it cannot go through undoCommand; when undoChangeover has dealt
// with the matter, nothing is left to do here.
void frmZelvin::undoOrRedo(bool undo)
{
    if (undo && undoChangeover())
        return;
    // Taken before the command runs, because afterwards the rows may have moved and the old place
    // could no longer be read from the grid.
    const GridPlace place = gridPlace();
    std::optional<QString> refusal;
    errorReport(undo ? "mnuRueckgaengig_Click" : "mnuWiederherstellen_Click").run([&](HandlerSteps& step) {
        step.required([&] { refusal = undo ? undoCommand(m_context.db) : redoCommand(m_context.db); });
    });
    if (m_unloaded || m_context.ending)
        return;
    if (refusal)
        m_context.messages.notice(*refusal);
    activate();
    showFreshView(place);
}

// Returns true when the command to undo is the changeover, whether the user agreed, declined or
// the preparation failed, so that the caller does not also run the ordinary undo. False means that
// the ordinary undo is to go on; a check that fails is shown and counts as false.
bool frmZelvin::undoChangeover()
{
    // The Euro changeover is taken back by putting the DM copy it kept in the ledger's place, which
    // the next start does (the ledger's own connection holds the file until then).
    bool changeover = false;
    runShowingFailure(m_context, [&] { changeover = isChangeoverToUndo(m_context.db); });
    if (!changeover)
        return false;
    if (m_context.messages.show({{QStringLiteral("Die Euro-Umstellung wird rückgängig gemacht, indem beim nächsten Start die vorher "
                                                 "aufbewahrten DM-Daten wiederhergestellt werden;"),
                                  QStringLiteral("die jetzigen Daten werden dabei als eigene Sicherung aufbewahrt."),
                                  QStringLiteral("Das Programm wird dazu beendet. Wollen Sie fortfahren?")},
                                 MessageIcon::Question, MessageButtons::YesNo})
        != Answer::Yes)
        return true;
    std::optional<QString> refusal;
    bool prepared = false;
    errorReport("mnuRueckgaengig_Click").run([&](HandlerSteps& step) {
        step.required([&] {
            // Cursor and progress display last as long as this step, so both are gone before a
            // refusal is shown.
            const BusyCursor busy;
            WorkProgress progress(QStringLiteral("prgEuroRueckgaengig"), windowTitle(), this);
            refusal = undoChangeoverBesideWindow(m_context.db, m_context.programDir, progress);
            // Success needs a flag of its own: when the call throws, there is no refusal either,
            // and testing for that alone would end the program with nothing prepared.
            prepared = !refusal;
        });
    });
    if (m_unloaded || m_context.ending)
        return true;
    if (refusal)
        m_context.messages.notice(*refusal);
    // Closing frees the file and writes the usual backup; the next start then puts the DM copy in
    // place.
    if (prepared)
        close();
    return true;
}

// Can be reached more than once, for instance from an error report and then from closing and the
// destructor. The flag is set first, so a second call does nothing. The totals and the grid read
// from the database, so they are stopped and cleared before it is closed.
void frmZelvin::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_help->close();
    stopTotal(nullptr);
    dtcAnzeige->clear();
    m_context.db.close();
}

// The backup is written while the database is still open, so it comes before unload. When an error
// report has already unloaded the window, the backup is left out. The event is accepted in either
// case, so the window cannot refuse to close.
void frmZelvin::closeEvent(QCloseEvent* event)
{
    // Every end of the ledger writes a backup generation; a failure is said and the ledger closes.
    if (!m_unloaded)
        backUpAtEnd(m_context, this);
    unload();
    event->accept();
}

void frmZelvin::keyPressEvent(QKeyEvent* event)
{
    // The grid takes no focus: Page Up, Page Down, Ctrl+Home and Ctrl+End move it wherever the focus
    // is, except in a text field or a list, which have those keys for themselves.
    const bool control = event->modifiers() == Qt::ControlModifier;
    const bool plain = event->modifiers() == Qt::NoModifier;
    // The modifiers must match exactly: Page Down scrolls alone but not with Ctrl, Home only with
    // Ctrl and not with Shift added.
    const bool scrolls = ((event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) && plain)
                         || ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && control);
    QWidget* focused = QApplication::focusWidget();
    if (scrolls && !qobject_cast<QLineEdit*>(focused) && !qobject_cast<QComboBox*>(focused)) {
        // The key is sent straight to the grid as a new event, which needs no focus there.
        // sendEvent returns after the grid has handled it, so the event may live on the stack.
        QKeyEvent forwarded(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(DBGrid1, &forwarded);
        event->accept();
        return;
    }
    // Enter presses a focused button, and the default button "Auswahl anzeigen" everywhere else.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        (focused && focused->window() == this ? focused : cmdAnzeigen)->animateClick();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Watches the grid, on which buildGrid installed it. The event is passed on and not swallowed, so
// the grid still handles the focus and the click that brought it.
bool frmZelvin::eventFilter(QObject* watched, QEvent* event)
{
    // The grid is for looking only: the focus moves on to "Auswahl anzeigen".
    if (watched == DBGrid1 && event->type() == QEvent::FocusIn)
        cmdAnzeigen->setFocus(Qt::OtherFocusReason);
    return QMainWindow::eventFilter(watched, event);
}

// All bookings is also the answer when neither of the other two buttons is checked, so there is
// always a mode.
OverviewMode frmZelvin::chosenMode() const
{
    if (optRubrikUmsaetze->isChecked())
        return OverviewMode::Category;
    if (optKontoUmsaetze->isChecked())
        return OverviewMode::Account;
    return OverviewMode::AllBookings;
}

void frmZelvin::chooseMode(QRadioButton* option)
{
    if (!option->isChecked())
        option->setChecked(true);
}

// One switch of the mode runs this twice, for the button going off and for the one going on. Each
// run sets all three faces from their present state, so the order of the signals does not matter.
void frmZelvin::showChosenModeBold()
{
    for (QRadioButton* option : {optAlleUmsaetze, optRubrikUmsaetze, optKontoUmsaetze})
        setBold(option, option->isChecked());
}

// Shows the chosen selection: first the total for a category or an account, then the rows. Without
// a chosen name the user is told, the focus goes to the list, and the handler ends before total or
// grid is touched. For all bookings the name stays empty and no total is started.
void frmZelvin::cmdAnzeigen_Click()
{
    errorReport("cmdAnzeigen_Click").run([this](HandlerSteps& step) {
        const OverviewMode mode = chosenMode();
        QString name;
        if (mode == OverviewMode::Category) {
            if (cboRubrik->currentText().isEmpty()) {
                m_context.messages.notice(texts::chooseCategory());
                cboRubrik->setFocus();
                return;
            }
            SummeZeigen();
            name = cboRubrik->currentText();
        } else if (mode == OverviewMode::Account) {
            if (cboKonto->currentText().isEmpty()) {
                m_context.messages.notice(texts::chooseAccount());
                cboKonto->setFocus();
                return;
            }
            SaldoZeigen();
            name = cboKonto->currentText();
        }

        // A query that could not be built (a period field holds no date) is not run: the grid keeps
        // what it showed, and its source, so that a later refresh still reads the ledger.
        RecordSource source;
        // Building the source is a required step, so a failure in it keeps the next step from
        // handing an empty source to the grid.
        step.required([&] {
            const OverviewOrder order = chkKonten->isChecked() ? OverviewOrder::ByAccountThenDate : OverviewOrder::ByDate;
            source = overviewSource(periodDate(txtVon), periodDate(txtBis), mode, name, order);
        });
        step.independent([&] { dtcAnzeige->setRecordSource(source); });
    });
}

// The view is passed as a function and not as a finished source, so a period field without a date
// fails inside showTotal's own report. No order is given, as a sum does not depend on it.
// SummeZeigen works the same way.
void frmZelvin::SaldoZeigen()
{
    showTotal("SaldoZeigen", lblSaldo, [this] {
        return overviewSource(periodDate(txtVon), periodDate(txtBis), OverviewMode::Account, cboKonto->currentText());
    });
}

void frmZelvin::SummeZeigen()
{
    showTotal("SummeZeigen", lblSumme, [this] {
        return overviewSource(periodDate(txtVon), periodDate(txtBis), OverviewMode::Category, cboRubrik->currentText());
    });
}

// Starts the total for one label. What can be summed within m_totalAtOnce is shown immediately;
// otherwise the half-done sum moves to m_totals and sumOn continues it. The view is remembered
// either way, so that showFreshView can repeat it after a change.
void frmZelvin::showTotal(const char* routine, QLabel* label, const std::function<RecordSource()>& view)
{
    // A sum still running for this label would otherwise finish later and write its older figure
    // over the new one.
    stopTotal(label);
    errorReport(routine).run([&](HandlerSteps& step) {
        step.independent([&] {
            const RecordSource source = view();
            // Keeps one remembered view for each label; without this a refresh would sum former
            // selections again.
            std::erase_if(m_shownTotals, [label](const ShownTotal& shown) { return shown.label == label; });
            m_shownTotals.push_back({label, routine, source});
            auto total = std::make_unique<ViewTotal>(m_context.db, source);
            if (total->sumSome(QDeadlineTimer(m_totalAtOnce))) {
                setValueLabel(label, formatAmount(total->total()));
                return;
            }
            // Over very many bookings the rest is summed between the user's events; the label
            // stays empty until the total is known.
            setValueLabel(label, QString());
            m_totals.push_back({std::move(total), label, routine});
            m_totalTimer->start();
        });
    });
}

// One tick of the timer: each unfinished total is summed a little further, and the finished ones
// are written to their labels and dropped. The timer stops when none is left.
void frmZelvin::sumOn()
{
    for (size_t i = 0; i < m_totals.size();) {
        RunningTotal& running = m_totals[i];
        // Starts as true so that a sum that fails is dropped after its error report. With false it
        // would be tried, and reported, again at every tick.
        bool done = true;
        errorReport(running.routine).run([&](HandlerSteps& step) {
            step.independent([&] {
                // The time for one tick is shared out, so two running totals get half each and the
                // window stays as responsive as with one.
                done = running.sum->sumSome(QDeadlineTimer(FormattedQueryModel::countStepMilliseconds / int(m_totals.size())));
                if (done)
                    setValueLabel(running.label, formatAmount(running.sum->total()));
            });
        });
        // Unloading has emptied m_totals, so the reference taken above no longer points at
        // anything and the loop must not go on.
        if (m_unloaded)
            return; // "Nein" in the error report: the window is unloaded
        // After an erase the next total has moved to index i, so i advances only when the present
        // one stays.
        if (done)
            m_totals.erase(m_totals.begin() + qsizetype(i));
        else
            ++i;
    }
    if (m_totals.empty())
        m_totalTimer->stop();
}

// Drops the unfinished sum of one label, or those of every label when given null, as unload does.
// A finished figure stays on its label.
void frmZelvin::stopTotal(QLabel* label)
{
    std::erase_if(m_totals, [label](const RunningTotal& running) { return !label || running.label == label; });
    if (m_totals.empty())
        m_totalTimer->stop();
}

// Runs a dialog and then brings the window up to date. Lists and menu entries are refreshed after
// every dialog, but grid and totals only when the write mark has changed, so a dialog that was
// only looked at costs no new query. With quietMeanwhile the window's own background reads pause
// while the dialog is open.
void frmZelvin::showDialog(QDialog& dialog, bool quietMeanwhile)
{
    // Mark and place are taken before the dialog opens; taken later, the mark would already
    // include what the dialog wrote.
    const Database::WriteMark before = m_context.db.writeMark();
    const GridPlace place = gridPlace();
    if (quietMeanwhile)
        holdBackgroundReads(true);
    runModal(dialog);
    if (quietMeanwhile)
        holdBackgroundReads(false);
    activate();
    // Rows the file no longer holds must not stay on the screen, nor totals it no longer gives.
    if (!m_unloaded && !m_context.ending && m_context.db.writeMark() != before)
        showFreshView(place);
}

// Pauses or resumes the grid's row count and the summing. The unfinished sums are kept during the
// pause and go on where they stopped; with none waiting, the timer stays off.
void frmZelvin::holdBackgroundReads(bool held)
{
    dtcAnzeige->holdCount(held);
    if (held)
        m_totalTimer->stop();
    else if (!m_totals.empty())
        m_totalTimer->start();
}

frmZelvin::GridPlace frmZelvin::gridPlace() const
{
    GridPlace place;
    // rowAt gives -1 when no row lies at the top edge, as in an empty grid; that becomes row 0.
    place.top = qMax(0, DBGrid1->rowAt(0));
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.isValid()) {
        place.row = current.row();
        // The booking's id is kept beside the row number, because after a write the same number
        // may belong to another booking.
        place.booking = current.sibling(current.row(), overviewIdColumn).data(Qt::EditRole).toLongLong();
    }
    return place;
}

// Reads grid and totals again and puts the grid back to the given place. An empty source means
// that no selection has been shown yet, so there is nothing to refresh in the grid.
void frmZelvin::showFreshView(const GridPlace& place)
{
    if (!dtcAnzeige->model()->source().isEmpty()) {
        runShowingFailure(m_context, [&] {
            dtcAnzeige->refresh();
            if (place.row >= 0) {
                dtcAnzeige->selectKept(overviewIdColumn, place.booking, place.row);
            } else if (place.top > 0) {
                // Nothing was current: the same rows stay in view.
                dtcAnzeige->model()->countThrough(place.top);
                // The rows are counted up to this one first, so that its index exists when the
                // grid is to scroll there.
                DBGrid1->scrollTo(dtcAnzeige->model()->index(place.top, 0), QAbstractItemView::PositionAtTop);
            }
        });
    }
    // A copy: showing a total replaces its entry.
    const std::vector<ShownTotal> shown = m_shownTotals;
    for (const ShownTotal& total : shown) {
        // An error report for the previous total may have unloaded the window, and the next one
        // would then read a closed database.
        if (m_unloaded)
            return;
        // Uses the remembered source and not the period fields: these may have been edited since,
        // while grid and total must go on showing the same selection.
        showTotal(total.routine, total.label, [&total] { return total.view; });
    }
}

void frmZelvin::openMasterData(const QString& mode)
{
    txtKontoRubrik->setText(mode);
    frmKonto dialog(m_context, masterTableForMode(txtKontoRubrik->text()), this);
    showDialog(dialog);
}

// The dialog also receives this window's data control, by reference, so it can work with what the
// grid shows.
void frmZelvin::openBooking()
{
    frmBuchungen dialog(m_context, *dtcAnzeige, this);
    showDialog(dialog);
}

// Each round builds a new dialog, so nothing typed in the last one carries over, and showDialog
// refreshes the window between rounds. A program that is ending opens no further one.
void frmZelvin::openSearch()
{
    // "Neue Suche" in the result dialog asks for a fresh search dialog with its defaults.
    bool again = true;
    while (again) {
        frmSuchen dialog(m_context, this);
        showDialog(dialog);
        again = dialog.newSearchWanted() && !m_context.ending;
    }
}

void frmZelvin::openStandingOrder()
{
    frmDauerbuchung dialog(m_context, this);
    showDialog(dialog);
}

void frmZelvin::openStandingOrderMaintenance()
{
    frmDBBearbeiten dialog(m_context, this);
    showDialog(dialog);
}

void frmZelvin::openPrinting()
{
    frmDrucken dialog(m_context, &printer(), this);
    showDialog(dialog);
}

void frmZelvin::openSurplus()
{
    frmUebrig dialog(m_context, this);
    showDialog(dialog);
}

void frmZelvin::openFreezing()
{
    frmSaldenFest dialog(m_context, this);
    showDialog(dialog);
}

// Created at first use and then kept as long as the window, so the pointers handed to the dialogs
// stay valid.
QPrinter& frmZelvin::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

// Changes the shared printer. It runs without showDialog, so the chosen mode is not reset and no
// grid or total is read again.
void frmZelvin::openPrinterSetup()
{
    QPrintDialog dialog(&printer(), this);
    dialog.setObjectName(QStringLiteral("dlgDruckereinstellung"));
    dialog.setWindowTitle(QStringLiteral("Druckereinstellung"));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // A set-up dialog confirms the choice; it does not print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        // The button is looked up and tested, since a print dialog drawn by the platform need not
        // contain a Qt button box.
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    runModal(dialog);
}

// The one help window is used again for each call and does not block this window; unload closes
// it.
void frmZelvin::openHelp()
{
    m_help->showTopic(HelpTopic::MainWindow);
}

void frmZelvin::openInfo()
{
    frmInfo info(this);
    showDialog(info);
}

} // namespace zelvin
