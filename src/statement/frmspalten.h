#pragma once

#include "statement/csvtable.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zelvin {

struct Context;

// "Spalten zuordnen": the user says which columns of a bank's CSV file hold the date, the amount
// (with the column of S/H beside an unsigned one, or debit and credit), the text and the
// counterparty (and the payer's where a file names payer and payee apart), looking at the file's
// first rows. The
// statement dialog keeps the assignment for the account.
class frmSpalten : public QDialog {
    Q_OBJECT
public:
    // preset: the assignment shown first (the kept one, or a guess from the headings).
    frmSpalten(Context& context, const CsvTable& table, const QString& fileName, const QString& account,
               const CsvColumns& preset, QWidget* parent = nullptr);

    // The assignment after "OK".
    CsvColumns columns() const;

    QLabel* lblHinweis;
    QTableWidget* dbgVorschau;
    QComboBox* cboDatum;
    QComboBox* cboBetrag;
    QComboBox* cboVorzeichen;
    QComboBox* cboSoll;
    QComboBox* cboHaben;
    QComboBox* cboText;
    QComboBox* cboName;
    QComboBox* cboZahler;
    QPushButton* cmdOK;
    QPushButton* cmdAbbrechen;

public slots:
    void cmdOK_Click();

private:
    Context& m_context;
    int m_columnCount = 0;
};

} // namespace zelvin
