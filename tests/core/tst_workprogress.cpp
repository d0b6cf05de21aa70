#include "core/widgets/workprogress.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace zelvin;

namespace {

enum class Stop { Abbrechen, Escape, CloseButton };

} // namespace

Q_DECLARE_METATYPE(Stop)

// The progress of long work, as the user sees and stops it.
class tst_workprogress : public QObject {
    Q_OBJECT
private slots:
    void everyWayOfStoppingStops_data();
    void everyWayOfStoppingStops();
    void windowsAnswerBeforeTheDialogAppears();
};

void tst_workprogress::everyWayOfStoppingStops_data()
{
    QTest::addColumn<Stop>("stop");
    QTest::newRow("Abbrechen") << Stop::Abbrechen;
    QTest::newRow("Escape") << Stop::Escape;
    QTest::newRow("the window's close button") << Stop::CloseButton;
}

void tst_workprogress::everyWayOfStoppingStops()
{
    QFETCH(Stop, stop);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    WorkProgress progress(QStringLiteral("prgArbeit"), QStringLiteral("Arbeit"), &window);
    auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("prgArbeit"));
    QVERIFY(dialog);

    // Work that goes on: the progress comes after half a second.
    QElapsedTimer clock;
    clock.start();
    qint64 done = 0;
    while (!dialog->isVisible() && clock.elapsed() < 5000) {
        QVERIFY(progress.report(QStringLiteral("Schritt"), ++done, 2000));
        QThread::msleep(5);
    }
    QVERIFY(dialog->isVisible());
    QVERIFY(clock.elapsed() >= 500);

    switch (stop) {
    case Stop::Abbrechen:
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        break;
    case Stop::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Stop::CloseButton:
        QVERIFY(dialog->close());
        break;
    }
    // The work hears it at its next step, and the dialog does not come back meanwhile.
    QVERIFY(!progress.report(QStringLiteral("Schritt"), ++done, 2000));
    QVERIFY(!progress.report(QStringLiteral("Schritt"), ++done, 2000));
    QVERIFY(!dialog->isVisible());
}

void tst_workprogress::windowsAnswerBeforeTheDialogAppears()
{
    // Short work shows no dialog, but its window is not frozen meanwhile: what came in the meantime
    // (a timer, a repaint) is handled at the next step of the work.
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    WorkProgress progress(QStringLiteral("prgArbeit"), QStringLiteral("Arbeit"), &window);
    auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("prgArbeit"));
    QVERIFY(dialog);
    bool handled = false;
    QTimer::singleShot(0, &window, [&] { handled = true; });
    QVERIFY(progress.report(QStringLiteral("Schritt"), 1, 2000));
    QVERIFY(handled);
    QVERIFY(!dialog->isVisible());
}

ZELVIN_WIDGET_TEST_MAIN(tst_workprogress)
#include "tst_workprogress.moc"
