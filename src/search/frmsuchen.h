#pragma once

#include "search/searchcriteria.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelvin {

struct Context;

// "Suchen von Buchungen": collects and checks the criteria for the bookings the user wants to
// correct, delete or tick off, then hands over to the result dialog frmSuchergebnis, which closes
// this dialog.
class frmSuchen : public QDialog {
    Q_OBJECT
public:
    frmSuchen(Context& context, QWidget* parent = nullptr);

    // What the controls hold.
    SearchEntry entry() const;

    // True when the result dialog was left by "Neue Suche": the caller opens a fresh search dialog.
    bool newSearchWanted() const { return m_newSearchWanted; }

    QCheckBox* chkOK;
    QComboBox* cboKonto;
    QComboBox* cboRubrik;
    QLineEdit* txtVonDatum;
    QLineEdit* txtBisDatum;
    QLineEdit* txtVonBetrag;
    QLineEdit* txtBisBetrag;
    QLineEdit* txtText;
    QPushButton* cmdSuchen;
    QPushButton* cmdEnde;

public slots:
    void cmdSuchen_Click();

private:
    QWidget* fieldFor(SearchField field) const;

    Context& m_context;
    bool m_newSearchWanted = false;
};

} // namespace zelvin
