// Das Mervandil: the household ledger.

#include "backups/automaticbackup.h"
#include "common/centring.h"
#include "common/findfile.h"
#include "common/german.h"
#include "common/messageboxservice.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/formatupgrade.h"
#include "core/programfiles.h"
#include "mainwindow/frmzelvin.h"
#include "mainwindow/inputtiming.h"
#include "mainwindow/logo.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>

#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    zelvin::installGerman(app);
    QApplication::setApplicationName(QStringLiteral("Zelvin"));
    // Every window of the ledger shows its icon; the desktop finds its menu entry by this name.
    QApplication::setWindowIcon(zelvin::zelvinIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvin.Zelvin"));
    zelvin::installInputTiming(app); // only when ZELVIN_TIMING asks for it

    zelvin::MessageBoxService messages(QStringLiteral("Mervandil"));
    const QString programDir = QCoreApplication::applicationDirPath();
    QString path = zelvin::findFileIgnoringCase(programDir, QString::fromLatin1(zelvin::ledgerFileName));
    if (path.isEmpty())
        path = QDir(programDir).filePath(QString::fromLatin1(zelvin::ledgerFileName));

    // A restore chosen in "Sicherungen" takes the ledger's place before the ledger is opened.
    if (const auto restored = zelvin::restorePending(programDir, path, QDateTime::currentDateTime())) {
        if (restored->result == zelvin::generations::Result::Done) {
            messages.show({{QStringLiteral("Die gewählte Sicherung wurde wiederhergestellt."),
                            restored->kept.path.isEmpty()
                                ? QString()
                                : QStringLiteral("Die bisherigen Daten sind als Sicherung „%1“ aufbewahrt.").arg(restored->kept.path)},
                           zelvin::MessageIcon::Information});
        } else {
            messages.show({{restored->message, QString(), QStringLiteral("Es wurde nichts wiederhergestellt.")},
                           zelvin::MessageIcon::Exclamation});
        }
    }

    // An older file is brought up to date once at this start (a copy of it first, the new tables
    // filled from its bookings), which takes a while on a large ledger: a notice says so meanwhile.
    std::unique_ptr<QLabel> upgrading;
    if (const int format = zelvin::storedLedgerFormat(path); format >= 0 && format < zelvin::newestLedgerFormat) {
        upgrading = std::make_unique<QLabel>(QStringLiteral("Die Datenbank wird einmalig für diese Ausgabe des Programms "
                                                            "eingerichtet.\nBei vielen Buchungen dauert das einige Zeit; "
                                                            "eine Kopie der bisherigen Datei bleibt daneben erhalten."));
        upgrading->setWindowTitle(QStringLiteral("Das Mervandil"));
        upgrading->setMargin(24);
        upgrading->adjustSize();
        zelvin::centreOnScreen(upgrading.get());
        upgrading->show();
        // Painted before the upgrade holds the thread: the window system first shows it.
        QElapsedTimer waited;
        waited.start();
        while (!(upgrading->windowHandle() && upgrading->windowHandle()->isExposed()) && waited.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        upgrading->repaint();
        QApplication::processEvents();
    }

    std::unique_ptr<zelvin::Database> db;
    try {
        db = zelvin::Database::open(path);
        upgrading.reset();
    } catch (const zelvin::DatabaseOpenError& error) {
        upgrading.reset();
        messages.show({{error.message(), QString(), QStringLiteral("Das Programm wird beendet.")},
                       zelvin::MessageIcon::Exclamation});
        return 1;
    }

    // A transaction that can be neither committed nor rolled back ends the program: every later
    // booking would be written into it and lost with it.
    db->setUnrecoverableHandler([&messages](const zelvin::Error& error) {
        messages.show({{error.text(), QString(), QStringLiteral("Das Programm wird nun beendet!")},
                       zelvin::MessageIcon::Exclamation});
        std::_Exit(1);
    });

    zelvin::SystemClock clock;
    // The error report's "Nein" ends the program at once; the main window has closed the database
    // by then when the failure was its own, otherwise it ends with the process (no write is open).
    zelvin::Context context{*db, messages, clock, programDir, [](int status) { std::_Exit(status); }};
    zelvin::frmZelvin window(context);
    window.start();
    return QApplication::exec();
}
