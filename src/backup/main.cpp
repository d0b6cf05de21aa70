// Zezezu: backs up the ledger's database file and restores it.

#include "frmsicher.h"
#include "pictures.h"
#include "common/german.h"
#include "common/messageboxservice.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    zelvin::installGerman(app);
    QApplication::setApplicationName(QStringLiteral("Zezezu"));
    // Every window of the tool shows its icon; the desktop finds its menu entry by this name.
    QApplication::setWindowIcon(zezezu::zezezuIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvin.Zezezu"));

    zelvin::MessageBoxService messages(QStringLiteral("Zezezu"));
    zezezu::frmSicher dialog(messages, QDir::currentPath());
    QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
    dialog.show();
    return QApplication::exec();
}
