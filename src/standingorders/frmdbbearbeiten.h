#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace zelvin {

struct Context;
class DataControl;
class OrderListModel;

// "Dauerbuchung bearbeiten": lists every standing order and changes the selected one (and its
// partner): a new remark, or a new last date (shortening deletes the later bookings, extending
// writes the missing ones). The grid also edits, appends and deletes standing orders themselves.
class frmDBBearbeiten : public QDialog {
    Q_OBJECT
public:
    explicit frmDBBearbeiten(Context& context, QWidget* parent = nullptr);

    DataControl* dtcDauerbuchung;
    QTableView* dbgDauerbuchung;
    QPushButton* cmdBemerkungAendern; // "cmdBemerkungÄndern"
    QLabel* lblBemerkung;
    QLineEdit* txtBemerkung;
    QPushButton* cmdLetzteAendern;    // "cmdLetzteÄndern"
    QLabel* lblAenderung;             // "lblÄnderung"
    QComboBox* cboLetzte;
    QPushButton* cmdSpeichern;
    QPushButton* cmdAbbruch;
    QPushButton* cmdNeuAnlegen;
    QPushButton* cmdEnde;
    // Hidden, bound to the selected standing order.
    QLineEdit* txtDBID;
    QLineEdit* txtZahlweise;
    QLineEdit* txtErste;

    OrderListModel* orderList() const { return m_orderList; }

    // Fills cboLetzte with the last dates the selected standing order may end on.
    void LetztesDatum();

public slots:
    void cmdBemerkungAendern_Click();
    void cmdLetzteAendern_Click();
    void cmdSpeichern_Click();
    void cmdAbbruch_Click();
    void cmdNeuAnlegen_Click();
    void cmdEnde_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildGrid(QVBoxLayout* layout);
    void buildRemarkRow(QVBoxLayout* layout);
    void buildLastDateRow(QVBoxLayout* layout);
    void buildButtons(QVBoxLayout* layout);
    void buildBoundFields();
    void connectNavigationBar();
    void connectOrderList();
    bool changeUnderWay() const;
    // A standing order is selected: the current row is not the new line of the grid.
    bool orderSelected() const;
    void showSelected();
    // Runs the list's query again and selects the standing order with this ID (else the first row).
    void reread(qint64 select);
    void deleteSelected();
    void moveTo(int row);

    Context& m_context;
    OrderListModel* m_orderList;
};

} // namespace zelvin
