#include "workprogress.h"

namespace zelvin {

namespace {

// The bar's steps: any number of pages or bookings is shown in thousandths.
constexpr int barSteps = 1000;

} // namespace

WorkProgress::WorkProgress(const QString& objectName, const QString& title, QWidget* parent) : m_dialog(parent)
{
    m_dialog.setObjectName(objectName);
    m_dialog.setWindowTitle(title);
    m_dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    m_dialog.setRange(0, barSteps);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(500);
    // A cancel stays a cancel, also when the last step fills the bar.
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setValue(0);
    m_clock.start();
}

bool WorkProgress::report(const QString& label, qint64 done, qint64 total)
{
    if (!m_dialog.isVisible() && m_clock.elapsed() < m_dialog.minimumDuration())
        return true;
    m_dialog.setLabelText(label);
    // Shows the dialog the first time; after that it handles the pending events.
    m_dialog.setValue(total > 0 ? int(done * barSteps / total) : barSteps);
    return !m_dialog.wasCanceled();
}

} // namespace zelvin
