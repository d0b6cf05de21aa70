#pragma once

#include "categories/budget.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zelvin {

struct Context;

// "Budget": per category the amount planned for each month of a year, with the year's total. A
// figure typed under "Jeder Monat" stands for all twelve months; a month's own figure then differs
// where the year varies. "Aus dem Vorjahr übernehmen" puts the year before's budget in its place;
// "Speichern" stores the table in one transaction. Amounts are typed as in the booking dialog.
class frmBudget : public QDialog {
    Q_OBJECT
public:
    frmBudget(Context& context, QWidget* parent = nullptr);

    QLabel* lblJahr;
    QComboBox* cboJahr;
    QTableWidget* grdBudget;
    QPushButton* cmdVorjahr;
    QPushButton* cmdSpeichern;
    QPushButton* cmdEnde;

    // The columns of grdBudget.
    static constexpr int nameColumn = 0;
    static constexpr int everyMonthColumn = 1;
    static constexpr int firstMonthColumn = 2; // January; December is firstMonthColumn + 11
    static constexpr int yearColumn = 14;

    int shownYear() const { return m_year; }

private:
    void load();
    void showYear(int year);
    void cellChanged(int row, int column);
    void showTotals(int row);
    void cmdSpeichern_Click();
    void cmdVorjahr_Click();
    // The table's amounts, or nothing after a refusal (the cell is then current).
    std::optional<QList<BudgetRow>> readTable();

    Context& m_context;
    QList<BudgetRow> m_rows;
    int m_year = 0;
    bool m_filling = false;
};

} // namespace zelvin
