#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace zelvin {

struct Context;

// "Wieviel bleibt übrig?" (the window frmÜbrig): income, expenses and what is left of one account in
// one month. It only reads.
class frmUebrig : public QDialog {
    Q_OBJECT
public:
    explicit frmUebrig(Context& context, QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* cboMonat;
    QComboBox* cboJahr;
    QLabel* Label4;
    QComboBox* cboKonto;
    QLabel* lblEinnahmen;
    QLabel* lblAusgaben;
    QLabel* lblRest;
    QFrame* Line1;
    QFrame* Line2;
    QFrame* Line3;
    QPushButton* cmdRechnen;
    QPushButton* cmdEnde;

public slots:
    void cmdRechnen_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();

    Context& m_context;
};

} // namespace zelvin
