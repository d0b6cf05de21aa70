#include "workprogress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

#include <limits>

namespace zelvin {

namespace {

// The bar's steps: any number of pages or bookings is shown in thousandths.
constexpr int barSteps = 1000;
// When the dialog appears, ms after the work has begun.
constexpr qint64 showAfterMs = 500;
// How often the dialog shows the progress once it is on the screen.
constexpr qint64 repaintMs = 100;

} // namespace

WorkProgress::WorkProgress(const QString& objectName, const QString& title, QWidget* parent) : m_dialog(parent)
{
    m_dialog.setObjectName(objectName);
    m_dialog.setWindowTitle(title);
    m_dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    m_dialog.setRange(0, barSteps);
    m_dialog.setWindowModality(Qt::WindowModal);
    // The dialog is shown by report() once the work has taken half a second; the dialog's own timer
    // and its guess of the time the work will take never show it (the timer could show it early).
    m_dialog.setMinimumDuration(std::numeric_limits<int>::max());
    // A cancel stays a cancel, also when the last step fills the bar.
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    // Escape closes the dialog as "Abbrechen" does; without this it would only hide it, and the work
    // would go on unseen, with its window open to the user's clicks.
    QObject::connect(&m_dialog, &QDialog::rejected, &m_dialog, &QProgressDialog::cancel);
    m_dialog.setValue(0);
    m_clock.start();
}

bool WorkProgress::report(const QString& label, qint64 done, qint64 total)
{
    // Stopped: the dialog stays gone.
    if (m_dialog.wasCanceled())
        return false;
    const qint64 now = m_clock.elapsed();
    if (!m_dialog.isVisible()) {
        if (now < showAfterMs) {
            // Before the dialog is there the windows are painted and timers run, so nothing looks
            // frozen; the user's clicks and keys wait until the dialog stands before the window, which
            // then keeps them from starting other work meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        }
    } else if (now - m_lastPainted < repaintMs) {
        // Painting the dialog for every step would cost more than many steps: it is told what is
        // done a few times a second, and hears a click at every step.
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }
    m_lastPainted = now;
    m_dialog.setLabelText(label);
    m_dialog.setValue(total > 0 ? int(done * barSteps / total) : total < 0 ? 0 : barSteps);
    m_dialog.show(); // the first time after half a second; no change after that
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace zelvin
