#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace zelvin {

struct Context;
class DataControl;

// "Kontostände festschreiben": replaces every live account's bookings up to the end of a chosen month
// by one balance booking. It has no system menu and is closed only by "Ende".
class frmSaldenFest : public QDialog {
    Q_OBJECT
public:
    explicit frmSaldenFest(Context& context, QWidget* parent = nullptr);

    QFrame* Shape1;
    QLabel* Label2;
    QLabel* Label1;
    QComboBox* cboMonat;
    QComboBox* cboJahr;
    DataControl* dtcKonto;
    QTableView* dbgKonto; // the live accounts that a freezing works on
    QPushButton* cmdFestschreiben;
    QPushButton* cmdEnde;

public slots:
    void cmdFestschreiben_Click();

    // Escape and the window frame do not close the dialog; only "Ende" does.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWarning();
    void buildMonthChoice();
    void buildAccountList();
    void buildButtons();

    Context& m_context;
};

} // namespace zelvin
