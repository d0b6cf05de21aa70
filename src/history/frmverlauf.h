#pragma once

#include "history/monthlyhistory.h"

#include <QDialog>

#include <functional>
#include <memory>

class QBarSet;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace zelvin {

struct Context;
class GridView;
class HistoryTableModel;

// "Verlauf": the chart of the months. For all accounts together, one account or one category, and a
// period of months (at first the last twelve complete months), per month the income (green bar),
// the expenses (red bar) and what is left (a line), for an account also its balance at each month
// end; the same figures in the table below. The pointer resting on a bar or a point shows its month
// and amount. The window can be resized; it opens again at the size it was left with, also in a
// later run (group "Verlauf" of zelvin.ini, ProgramSettings). It only reads the ledger.
class frmVerlauf : public QDialog {
    Q_OBJECT
public:
    // printer: the main window's printer, or nullptr for one of its own.
    frmVerlauf(Context& context, QPrinter* printer, QWidget* parent = nullptr);
    ~frmVerlauf() override;

    QRadioButton* optAlleKonten;
    QRadioButton* optKonto;
    QComboBox* cboKonto;
    QRadioButton* optRubrik;
    QComboBox* cboRubrik;
    QLabel* lblVon;
    QLineEdit* txtVon;
    QLabel* lblBis;
    QLineEdit* txtBis;
    QPushButton* cmdAnzeigen;
    QChartView* chtVerlauf;
    QLabel* lblHinweis;
    GridView* dbgVerlauf;
    QPushButton* cmdBild;
    QPushButton* cmdDrucken;
    QPushButton* cmdEnde;

    // The figures shown now.
    const MonthlyHistory& history() const { return m_history; }
    // What the pointer rests on, as the tooltip shows it ("März 1997: -1.895,46 DM"); empty when nothing.
    QString pointedAt() const { return m_pointed; }

    // Ask for the file of "Als Bild speichern ..." (dlgBild: ".png" added to a name without it, a
    // file there replaced only when the user says so) and of "Als PDF speichern ..." in the preview
    // (empty: cancelled). File dialogs unless replaced.
    std::function<QString(const QString& suggestion)> askImageFile;
    std::function<QString(const QString& suggestion)> askPdfFile;

public slots:
    void cmdAnzeigen_Click();
    void cmdBild_Click();
    void cmdDrucken_Click();

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void buildChoice();
    void buildPeriod();
    void buildChart();
    void buildTable();
    void buildButtons();
    void layOut();
    void load();
    void showHistory(const MonthlyHistory& history, const QString& chosen);
    void pointAt(bool resting, int month, const QString& text);
    // The choice made in the window; nothing (and the user told why) when it is incomplete.
    std::optional<HistoryChoice> readChoice();

    Context& m_context;
    QPrinter* m_printer;
    std::unique_ptr<QPrinter> m_ownPrinter;
    HistoryTableModel* m_table;
    MonthlyHistory m_history;
    QString m_chosen; // what the chart is of: "Alle Konten", the account's or the category's name
    QString m_pointed;
};

} // namespace zelvin
