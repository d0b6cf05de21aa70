#pragma once

#include "core/money.h"
#include "search/bookingcorrection.h"
#include "search/searchcriteria.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace zelvin {

struct Context;
class DataControl;

// "Suchergebnis bearbeiten": lists the bookings found by a search and lets the user correct the date,
// amount, sign and remark of one, tick it off against the bank statement, or delete it. A change or
// deletion reaches the counter-booking too; deleting a booking of a standing order also deletes the
// partner standing order's booking of that date. Members carry the controls' names with umlauts written
// out (cmdLoeschen is the control "cmdLöschen").
class frmSuchergebnis : public QDialog {
    Q_OBJECT
public:
    // search: the search dialog whose criteria these are; loading closes it (may be null).
    frmSuchergebnis(Context& context, const SearchCriteria& criteria, QDialog* search, QWidget* parent = nullptr);

    // True when the dialog was left by "Neue Suche".
    bool newSearchWanted() const { return m_newSearchWanted; }

    DataControl* dtcSuchergebnis;
    QTableView* dbgSuchergebnis;
    QLineEdit* txtDatum;
    QLineEdit* txtBetrag;
    QLineEdit* txtBemerkung;
    QRadioButton* optEinnahme;
    QRadioButton* optAusgabe;
    QCheckBox* chkOK;
    QFrame* shpWarnung;
    QLabel* lblWarnung;
    QPushButton* cmdSpeichern;
    QPushButton* cmdLoeschen;
    QPushButton* cmdNeueSuche;
    QPushButton* cmdEnde;

public slots:
    void cmdSpeichern_Click();
    void cmdLoeschen_Click();
    void cmdNeueSuche_Click();
    void cmdEnde_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The grid's current row.
    struct Row {
        QDate date;
        Cents amount = 0;
        bool ticked = false;
        QString remark;
        qint64 counterBooking = 0; // ID1
        qint64 standingOrder = 0;  // ID2
        qint64 booking = 0;        // ID3
    };

    void buildControls();
    void buildGrid();
    void buildFields();
    void buildSignAndTick();
    void buildButtons();
    void load(const SearchCriteria& criteria, QDialog* search);
    std::optional<Row> currentRow() const;
    void showRow(); // the current row into the edit fields, with the lock of a ticked-off booking
    void emptyFields();
    // Runs the query again; the booking stays current if it is still listed, else the row in its place.
    void runQueryAgain(qint64 keptBooking, int formerRow);
    void selectRow(qint64 keptBooking, int formerRow);
    QWidget* fieldFor(CorrectionField field) const;

    Context& m_context;
    bool m_newSearchWanted = false;
};

} // namespace zelvin
