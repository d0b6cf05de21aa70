#pragma once

#include "statement/reconciliation.h"
#include "statement/statementfile.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zelvin {

struct Context;
class CsvColumnStore;
class StatementError;
class MatchedLinesModel;
class MissingLinesModel;
class UnmatchedBookingsModel;

// "Kontoauszug abgleichen": reads the bank's statement file of an account (CAMT.053, MT940 or CSV),
// compares its lines with the account's bookings and shows three lists: the lines matched with a
// booking, the lines missing in the ledger, the unticked bookings missing on the statement; above
// them the statement's period and balances beside the ledger's. "Übernehmen" ticks off the matched
// bookings and books the chosen missing lines, ticked off at once, in one transaction. Nothing is
// written before. Members carry the controls' names with umlauts written out (cmdUebernehmen is the
// control "cmdÜbernehmen").
class frmAuszug : public QDialog {
    Q_OBJECT
public:
    explicit frmAuszug(Context& context, QWidget* parent = nullptr);
    ~frmAuszug() override;

    QComboBox* cboKonto;
    QLineEdit* txtDatei;
    QPushButton* cmdDurchsuchen;
    QPushButton* cmdEinlesen;
    QPushButton* cmdSpalten;
    QLabel* lblFormat;
    QLabel* lblZeitraum;
    QLabel* lblAnfangAuszug;
    QLabel* lblAnfangBuch;
    QLabel* lblAnfangDifferenz;
    QLabel* lblEndeAuszug;
    QLabel* lblEndeBuch;
    QLabel* lblEndeDifferenz;
    QLabel* lblZugeordnet;
    QTableView* dbgZugeordnet;
    QLabel* lblFehlt;
    QTableView* dbgFehlt;
    QComboBox* cboRubrik;
    QCheckBox* chkBuchen;
    QLabel* lblOhneZeile;
    QTableView* dbgOhneZeile;
    QPushButton* cmdRegel; // "Regel anlegen ..." from the current line of "Fehlt im Haushaltsbuch"
    QPushButton* cmdUebernehmen;
    QPushButton* cmdEnde;

public slots:
    void cmdDurchsuchen_Click();
    void cmdEinlesen_Click();
    void cmdSpalten_Click();
    void cmdRegel_Click();
    void cmdUebernehmen_Click();
    void cmdEnde_Click();

    // Escape and the window frame leave the dialog as "Ende" does.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildChoice();
    void buildFigures();
    void buildLists();
    void buildButtons();
    void fillBookableCategories();
    // Reads the file and compares it; askColumns: a CSV file's columns are assigned again.
    void readAndCompare(bool askColumns);
    // The steps of readAndCompare. Whether an account and a file are given (else says which is missing).
    bool hasAccountAndFile();
    // The ID of the account chosen; throws when it is gone.
    int chosenAccount() const;
    // Reads the file into m_statement: false when the user cancelled the columns (what was shown
    // stays) or the file was refused (said, and what was shown goes).
    bool readChosenFile(int account, bool askColumns);
    void keepChoices(const StatementFile& file, int account, const CsvColumns& columns);
    void refuseFile(const StatementError& error);
    // The notes of the statement read: what its reader left out, and why.
    void tellWhatWasLeftOut();
    std::optional<CsvColumns> columnsFor(const StatementFile& file, int account, bool ask);
    std::optional<Statement> readOneAccount(const StatementFile& file, const CsvColumns& columns);
    bool acceptStatement(const Statement& statement);
    void compare();
    void showReconciliation();
    void showFigures();
    void clearResult();
    void showCurrentMissingLine();
    bool hasUntakenWork() const;

    Context& m_context;
    std::unique_ptr<CsvColumnStore> m_store;
    MatchedLinesModel* m_matched; // the three owned by the window (Qt's parent)
    MissingLinesModel* m_missing;
    UnmatchedBookingsModel* m_unmatched;
    // The statement read and the account it was compared with; the comparison as it stands.
    std::optional<Statement> m_statement;
    int m_account = 0;
    std::optional<Reconciliation> m_reconciliation;
    QHash<int, QString> m_liveCategories;
};

} // namespace zelvin
