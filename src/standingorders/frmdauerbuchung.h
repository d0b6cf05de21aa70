#pragma once

#include "bookings/entrycheck.h"
#include "core/names.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zelvin {

struct Context;
struct EntryControls;

// "Dauerbuchungen": sets up a standing order (optionally with its partner on another own account)
// and writes all of its bookings at once; stays open for the next one.
class frmDauerbuchung : public QDialog {
    Q_OBJECT
public:
    explicit frmDauerbuchung(Context& context, QWidget* parent = nullptr);

    QRadioButton* optEinnahme;
    QRadioButton* optAusgabe;
    QComboBox* cboKonto;
    QComboBox* cboRubrik;
    QCheckBox* chkGegenbuchung;
    QLabel* lblGegenbuchung;
    QComboBox* cboGegenkonto;
    QLineEdit* txtBetrag;
    QLineEdit* txtErste;
    QComboBox* cboLetzte;
    QGroupBox* Frame1;
    QRadioButton* optM;
    QRadioButton* optV;
    QRadioButton* optH;
    QRadioButton* optJ;
    QLineEdit* txtBemerkung;
    QPushButton* cmdEinrichten;
    QPushButton* cmdEnde;
    // Hidden: the IDs that belong to the chosen names.
    QLineEdit* txtKontoID;
    QLineEdit* txtRubrikID;
    QLineEdit* txtGegenkontoID;

    // Fills cboLetzte with the last dates offered for txtErste and the chosen interval.
    void LetztesDatum();

public slots:
    void cmdEinrichten_Click();
    void cmdEnde_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildKindRow(QVBoxLayout* layout);
    void buildAccountRows(QVBoxLayout* layout);
    void buildAmountRow(QVBoxLayout* layout);
    void buildDatesAndInterval(QVBoxLayout* layout);
    void buildRemarkRow(QVBoxLayout* layout);
    void buildButtons(QVBoxLayout* layout);
    void buildIdFields();
    void showCounterAccount(bool ticked);
    EntryControls entryControls() const;
    void txtErste_LostFocus();
    QWidget* fieldFor(EntryField field) const;
    QString zahlweise() const;

    Context& m_context;
};

} // namespace zelvin
