#pragma once

#include "bookings/entrycheck.h"
#include "core/names.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStringListModel;
class QVBoxLayout;

namespace zelvin {

struct Context;
class DataControl;
struct EntryControls;

// "Buchungen": enters one booking (income or expense, optionally with its counter-booking on another
// own account) and stays open for the next one.
class frmBuchungen : public QDialog {
    Q_OBJECT
public:
    // overview: the main window's data control, refreshed when the dialog is left by "Ende".
    frmBuchungen(Context& context, DataControl& overview, QWidget* parent = nullptr);

    QRadioButton* optEinnahme;
    QRadioButton* optAusgabe;
    QComboBox* cboKonto;
    QComboBox* cboRubrik;
    QCheckBox* chkGegenbuchung;
    QLabel* lblGegenbuchung;
    QComboBox* cboGegenkonto;
    QLineEdit* txtBetrag;
    QLineEdit* txtDatum;
    QLineEdit* txtBemerkung;
    QPushButton* cmdBuchen;
    QPushButton* cmdEnde;
    // Hidden: the IDs that belong to the chosen names.
    QLineEdit* txtKontoID;
    QLineEdit* txtRubrikID;
    QLineEdit* txtGegenkontoID;

public slots:
    void cmdBuchen_Click();
    void cmdEnde_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildKindRow(QVBoxLayout* layout);
    void buildAccountRows(QVBoxLayout* layout);
    void buildAmountRow(QVBoxLayout* layout);
    void buildDateAndRemarkRows(QVBoxLayout* layout);
    void buildButtons(QVBoxLayout* layout);
    void buildIdFields();
    void showCounterAccount(bool ticked);
    EntryControls entryControls() const;
    QWidget* fieldFor(EntryField field) const;
    // What the form holds, field by field, as the user sees it.
    QStringList formState() const;
    // The completion of the remark: the remarks used before that begin with what is typed.
    void buildRemarkCompletion();
    void offerRemarks(const QString& typed);
    // A remark chosen from the offers fills the fields the user has not set himself since the last
    // booking from the last booking with that remark.
    void fillFromRemark(const QString& remark);

    // The fields the user has set himself since the dialog opened or booked last.
    struct SetByUser {
        bool kind = false;
        bool account = false;
        bool category = false;
        bool counterBooking = false;
        bool counterAccount = false;
        bool amount = false;
    };
    SetByUser m_setByUser;
    QCompleter* m_remarkCompleter = nullptr;
    QStringListModel* m_remarkOffers = nullptr;

    Context& m_context;
    DataControl& m_overview;
    // The form as it was booked last; "Buchen" on the same form asks before it books again.
    std::optional<QStringList> m_lastBooked;
};

} // namespace zelvin
