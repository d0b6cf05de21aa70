#pragma once

#include "automaticbackup.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zelvin {

struct Context;

// "Sicherungen": where the ledger writes its backup generations and whether they are encrypted,
// the generations written so far, a generation now, and the restore of one at the next start.
class frmSicherungen : public QDialog {
    Q_OBJECT
public:
    explicit frmSicherungen(Context& context, QWidget* parent = nullptr);
    ~frmSicherungen() override;

    QLineEdit* txtOrdner;
    QPushButton* cmdOrdner;
    QLabel* lblKennwort;
    QPushButton* cmdKennwort;
    QPushButton* cmdOhneKennwort;
    QTreeWidget* lstSicherungen;
    QPushButton* cmdJetzt;
    QPushButton* cmdWiederherstellen;
    QPushButton* cmdSchliessen;

    // The choices of Qt's own dialogs, which tests replace: a folder (empty: cancelled), a password
    // (nothing: cancelled; twice: typed a second time to be sure of it).
    std::function<QString(const QString& current)> askFolder;
    std::function<std::optional<QString>(const QString& question, bool twice)> askPassword;

    // True once a restore waits for the next start: the main window then ends the program.
    bool restoreChosen() const { return m_restoreChosen; }

    // The columns of lstSicherungen.
    enum Column { Datum, Groesse, Buchungen, LetzteBuchung, Verschluesselt };

private:
    void cmdOrdner_Click();
    void cmdKennwort_Click();
    void cmdOhneKennwort_Click();
    void cmdJetzt_Click();
    void cmdWiederherstellen_Click();
    void showPlace();
    void listGenerations();
    bool savePlace();

    Context& m_context;
    BackupPlace m_place;
    bool m_restoreChosen = false;
    // Bumped with every listing, so that the counts a reader thread finds for an older one are dropped.
    int m_listing = 0;
};

} // namespace zelvin
