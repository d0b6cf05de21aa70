#pragma once

#include "printing/reportengine.h"
#include "printing/reportjobs.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace zelvin {

struct Context;
class HandlerSteps;

// "Druckauswahl": the user picks one of eight reports, gives what it needs (a period, an account, a
// category, a key date or a month) and prints it or shows it in the preview. Closed only by "Ende".
class frmDrucken : public QDialog {
    Q_OBJECT
public:
    // printer: the printer chosen in the main window's "Druckereinstellung" (nullptr: the system's
    // default). engine: replaces the report engine (tests); by default the real one.
    frmDrucken(Context& context, QPrinter* printer, QWidget* parent = nullptr,
               std::unique_ptr<ReportEngine> engine = nullptr);
    ~frmDrucken() override;

    QLabel* Label1;
    QGroupBox* Frame1;
    QLineEdit* txtVon;
    QLineEdit* txtBis;
    QRadioButton* chkAuszug;
    QComboBox* cboKonto;
    QRadioButton* chkAusEin;
    QComboBox* cboRubrik;
    QRadioButton* chkAktuell;
    QRadioButton* chkAllePer;
    QLineEdit* txtPer;
    QRadioButton* chkZusammen;
    QComboBox* cboKonto2;
    QComboBox* cboMonat;
    QComboBox* cboJahr;
    QRadioButton* chkDauerbuchung;
    QRadioButton* chkKonto;
    QRadioButton* chkRubrik;
    QPushButton* cmdDrucken;
    QPushButton* cmdDruckenV;
    QPushButton* cmdEnde;
    std::unique_ptr<ReportEngine> rptDrucken;

public slots:
    void cmdDrucken_Click();
    void cmdDruckenV_Click();
    void cmdEnde_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildPeriodFrame();
    void buildReportChoices();
    void buildButtons();
    void load();
    void runChosenReport(HandlerSteps& step);
    bool periodIsValid();
    PrintInputs inputs() const;

    Context& m_context;
    bool m_closing = false;
    bool m_checkingDate = false;
};

} // namespace zelvin
