#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>

class QWidget;

namespace zelvin {

// The progress of a long piece of work (a report printed, the balances frozen): a progress dialog
// above the parent window with "Abbrechen". It appears only once the work has taken half a second,
// so that short work passes without a flicker. Each report() lets the windows handle the events that
// came meanwhile, from the start: they stay painted, and once the dialog is shown "Abbrechen" is
// heard (before it, the user's input waits for the dialog).
class WorkProgress {
public:
    // objectName: the dialog's name (prgBericht, prgFestschreiben); title: its window title.
    WorkProgress(const QString& objectName, const QString& title, QWidget* parent);
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // How far the work is (done of total) and what it is doing. False once the user chose "Abbrechen"
    // (or pressed Escape, or closed the dialog). A total below 0 is not known yet: the bar stays empty.
    bool report(const QString& label, qint64 done, qint64 total);

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
    qint64 m_lastPainted = 0; // ms on m_clock
};

// The busy cursor for as long as long work runs (the object lives), also when the work fails.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace zelvin
