#pragma once

#include "mainwindow/overview.h"

#include <QMainWindow>
#include <QPrinter>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;

namespace zelvin {

struct Context;
class DataControl;
class ErrorReport;
class GridExport;
class HelpKey;
class HelpWindow;

// "Das Mervandil": the main window. It lists the bookings of a period (all of them, those of one
// category with their sum, those of one account with their balance) and opens every other dialog.
// Members carry the controls' names; umlauts are written out (optAlleUmsaetze is the control
// "optAlleUmsätze").
class frmZelvin : public QMainWindow {
    Q_OBJECT
public:
    explicit frmZelvin(Context& context, QWidget* parent = nullptr);
    ~frmZelvin() override;

    // Loads the window (caption, period, the warning about old unchecked bookings), shows it
    // centred and activates it.
    void start();

    // Activation: refills the account and category lists and resets the view to all bookings.
    void activate();

    // The printer chosen in "Druckereinstellung"; the reports print on it. Made on first use, since
    // asking the print system for its printers takes a noticeable part of the start-up.
    QPrinter& printer();

    // How long a total is summed within the click before the rest is summed between the user's
    // events (tests make it 0).
    void setTotalAtOnceMilliseconds(int milliseconds) { m_totalAtOnce = milliseconds; }

    QLineEdit* txtVon;
    QLineEdit* txtBis;
    QRadioButton* optAlleUmsaetze;
    QRadioButton* optRubrikUmsaetze;
    QRadioButton* optKontoUmsaetze;
    QCheckBox* chkKonten;
    QComboBox* cboRubrik;
    QComboBox* cboKonto;
    QLabel* lblSumme;
    QLabel* lblSaldo;
    DataControl* dtcAnzeige;
    QTableView* DBGrid1;
    QPushButton* cmdRubrikBearbeiten;
    QPushButton* cmdKontoBearbeiten;
    QPushButton* cmdBvornehmen;
    QPushButton* cmdBBearbeiten;
    QPushButton* cmdDBeinrichten;
    QPushButton* cmdDBBearbeiten;
    QPushButton* cmdAnzeigen;
    QPushButton* cmdEnde;
    QLineEdit* txtKontoRubrik; // hidden: "Konto" or "Rubrik" for the account and category dialog

    QAction* mnuDrucken;
    QAction* mnuAnzeigeExportieren;
    QAction* mnuDruckereinstellung;
    QAction* mnuBeenden;
    QAction* mnuKontobez;
    QAction* mnuRubrikbez;
    QAction* mnuEinzelVornehmen;
    QAction* mnuEinzelBearbeiten;
    QAction* mnuDauerEinrichten;
    QAction* mnuDauerBearbeiten;
    QAction* mnuUebrig;
    QAction* mnuFestschreiben;
    QAction* mnuEuroUmstellung;
    QAction* mnuHilfe;
    QAction* mnuInfo;
    QAction* mnuRueckgaengig;
    QAction* mnuWiederherstellen;

public slots:
    void cmdAnzeigen_Click();
    void SaldoZeigen();
    void SummeZeigen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ErrorReport errorReport(const char* routine);
    void buildControls();
    void buildPeriodFrame(QWidget* client);
    void buildModeChoice(QWidget* client);
    void buildTotalsAndLogo(QWidget* client);
    void buildGrid(QWidget* client);
    void buildButtons(QWidget* client);
    void buildMenus();
    void load();
    void unload();
    OverviewMode chosenMode() const;
    void chooseMode(QRadioButton* option);
    void showChosenModeBold();
    // SaldoZeigen and SummeZeigen: the total of the view into the label, summed at once when that
    // is quick, else on between the user's events (sumOn) under the same routine's error report.
    // The view is remembered, so that its total can be made again after a dialog wrote.
    void showTotal(const char* routine, QLabel* label, const std::function<RecordSource()>& view);
    void sumOn();
    void stopTotal(QLabel* label); // nullptr: every total

    // Where the grid stood: its current booking and row, and the first row in view.
    struct GridPlace {
        qint64 booking = 0;
        int row = -1;
        int top = 0;
    };
    GridPlace gridPlace() const;
    // After a dialog wrote: the grid's view and the totals shown are read afresh (the same period,
    // mode and names they were made with), the grid at its place.
    void showFreshView(const GridPlace& place);

    // Shows a dialog modally and then does what activation does; when the dialog wrote, the grid
    // and the totals are read afresh (showFreshView). With quietMeanwhile the totals and the count
    // still running read nothing while the dialog is open (holdBackgroundReads): for a dialog whose
    // work writes through a connection of its own.
    void showDialog(QDialog& dialog, bool quietMeanwhile = false);
    // Holds, or lets go on, what this window reads between the user's events: the totals summed on
    // and the count of the grid's result.
    void holdBackgroundReads(bool held);
    // "Bearbeiten": the entries name the command to undo and to redo; undo or redo it and show the
    // ledger afresh, or say why it was refused.
    void showUndoCommands();
    void undoOrRedo(bool undo);
    // Undoes the Euro changeover when it is the command to undo (true then, whatever came of it).
    bool undoChangeover();
    void openMasterData(const QString& mode);
    void openBooking();
    void openSearch();
    void openStandingOrder();
    void openStandingOrderMaintenance();
    void openPrinting();
    void openSurplus();
    void openFreezing();
    void openPrinterSetup();
    void openHelp();
    void openInfo();

    Context& m_context;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<HelpWindow> m_help;
    HelpKey* m_helpKey = nullptr;
    GridExport* m_export = nullptr; // "Exportieren ..." of the grid
    bool m_unloaded = false;
    struct RunningTotal {
        std::unique_ptr<ViewTotal> sum;
        QLabel* label = nullptr;
        const char* routine = "";
    };
    std::vector<RunningTotal> m_totals; // at most one for each label
    struct ShownTotal {
        QLabel* label = nullptr;
        const char* routine = "";
        RecordSource view;
    };
    std::vector<ShownTotal> m_shownTotals; // the view of each label's last total

    QTimer* m_totalTimer = nullptr;
    int m_totalAtOnce = 20;
};

} // namespace zelvin
