#pragma once

#include "categories/categoryfigures.h"

#include <QDialog>

#include <functional>
#include <memory>

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QStandardItemModel;

namespace zelvin {

struct Context;
class DataControl;
class GridView;

// "Rubriken auswerten": every category of a period (at first the current year up to today), of all
// accounts or one, with its income, expenses, net and share, the largest first: as bars (the ten
// largest) and as the table below them. For all accounts the table also holds the budget of the
// months the period touches and what is left of it (below zero, over the budget, in red). Choosing a category in the table (a click, or the arrow keys)
// or clicking its bar lists its bookings of the period below. The figures of a long period are summed
// a month at a time between the user's events; the note says how far. It only reads the ledger.
class frmRubriken : public QDialog {
    Q_OBJECT
public:
    frmRubriken(Context& context, QPrinter* printer, QWidget* parent = nullptr);
    ~frmRubriken() override;

    QRadioButton* optAlleKonten;
    QRadioButton* optKonto;
    QComboBox* cboKonto;
    QLabel* lblMonat;
    QComboBox* cboMonat; // "ganzes Jahr", then the twelve months
    QLabel* lblJahr;
    QComboBox* cboJahr;
    QLabel* lblVon;
    QLineEdit* txtVon;
    QLabel* lblBis;
    QLineEdit* txtBis;
    QPushButton* cmdAnzeigen;
    QChartView* chtRubriken;
    QLabel* lblHinweis;
    GridView* dbgRubriken;
    QLabel* lblBuchungen;
    DataControl* dtcBuchungen;
    GridView* dbgBuchungen;
    QPushButton* cmdDrucken;
    QPushButton* cmdExportieren;
    QPushButton* cmdEnde;

    // The figures shown now, and what they are of ("Alle Konten", "Girokonto").
    const CategoryReport& report() const { return m_report; }
    QString chosen() const { return m_chosen; }
    // The bars of the chart, in the order of the report (the ten largest categories).
    static constexpr int barsShown = 10;

    // Whether the figures asked for are still being summed (between the user's events, a month of
    // the period at a time, stepMilliseconds at most in one go).
    bool isSumming() const { return m_builder != nullptr; }
    static constexpr int stepMilliseconds = 20;

    // Lists the bookings of the report's category at that row (as a click on its bar does).
    void listBookings(int row);

    // Asks for the file of "Exportieren ..." and of "Als PDF speichern" (tests replace them).
    std::function<QString(const QString&)> askExportFile;
    std::function<QString(const QString&)> askPdfFile;

private:
    void buildControls();
    void layOut();
    void load();
    void cmdAnzeigen_Click();
    void cmdDrucken_Click();
    void cmdExportieren_Click();
    // A month (or the whole year) chosen in the lists: its first and last day into the fields, the
    // last day not after today when the period has begun.
    void periodChosen();
    void startSumming(const CategoryChoice& choice, const QDate& from, const QDate& to, const QString& chosen);
    void sumOn();
    void showReport(const CategoryReport& report, const QString& chosen);
    void drawChart();
    void changeEvent(QEvent* event) override;

    Context& m_context;
    QPrinter* m_printer;
    QStandardItemModel* m_table = nullptr;
    CategoryReport m_report;
    QString m_chosen;
    std::unique_ptr<CategoryReportBuilder> m_builder;
    QString m_summingFor;
};

} // namespace zelvin
