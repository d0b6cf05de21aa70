#include "backupfixture.h"
#include "frmsicher.h"
#include "common/readablecolour.h"
#include "recordingmessages.h"
#include "palettes.h"
#include "testmain.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

using namespace zezezu;

namespace {

// The colour an option's caption is painted in: what the style sheet gives it once it is polished.
QColor captionOf(QRadioButton* option)
{
    option->ensurePolished();
    return option->palette().color(QPalette::WindowText);
}

} // namespace

// The two directions of the copy, green and red, on a light and on a dark desktop.
class tst_frmsicherfarben : public QObject {
    Q_OBJECT
private slots:
    void directionsReadOnEveryPalette_data();
    void directionsReadOnEveryPalette();
};

void tst_frmsicherfarben::directionsReadOnEveryPalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void tst_frmsicherfarben::directionsReadOnEveryPalette()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    if (dark)
        QApplication::setPalette(zelvin::test::darkPalette());
    BackupFolders folders;
    zelvin::test::RecordingMessages messages;
    {
        frmSicher d(messages, folders.app());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QColor background = d.palette().color(QPalette::Window);
        const QColor backup = captionOf(d.optSichern);
        const QColor restore = captionOf(d.optLaden);
        if (dark) {
            for (const QColor& caption : {backup, restore})
                QVERIFY2(zelvin::contrastRatio(caption, background) >= 4.5, qPrintable(caption.name() + QStringLiteral(" on ") + background.name()));
            QVERIFY2(backup.green() > backup.red() + 60, qPrintable(backup.name()));     // still green
            QVERIFY2(restore.red() > restore.green() + 60, qPrintable(restore.name()));  // still red
        } else {
            QCOMPARE(backup, QColor(0, 128, 0));
            QCOMPARE(restore, QColor(192, 0, 0));
        }
    }
    QApplication::setPalette(before);
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmsicherfarben)
#include "tst_frmsicherfarben.moc"
