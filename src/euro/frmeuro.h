#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelvin {

struct Context;

// "Euro-Umstellung": converts a DM ledger to EUR on a day the user confirms (euro/changeover.h).
// The main window offers it only in a DM ledger.
class frmEuro : public QDialog {
    Q_OBJECT
public:
    explicit frmEuro(Context& context, QWidget* parent = nullptr);

    QLabel* lblErklaerung;
    QLabel* Label1;
    QLineEdit* txtDatum;
    QPushButton* cmdUmstellen;
    QPushButton* cmdAbbrechen;

public slots:
    void cmdUmstellen_Click();

private:
    Context& m_context;
};

} // namespace zelvin
