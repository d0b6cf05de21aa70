/*
 * Shows the backup generations of one folder and puts a chosen one in the place of the ledger's
 * database. The constructor settles the folder, builds the controls and calls list(), which stores
 * each generation's path in its row. A click on the restore button reads that path back, looks the
 * generation up on the disk again, asks for consent and, if it is encrypted, for the password.
 * Only then is it unpacked into the application directory, and only a generation that unpacked
 * without a problem is swapped in.
 */
#include "frmgenerationen.h"

#include "backupfiles.h"
#include "common/centring.h"
#include "common/generationcopy.h"
#include "common/messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zezezu {

using zelvin::Answer;
using zelvin::MessageButtons;
using zelvin::MessageIcon;
namespace generations = zelvin::generations;

namespace {

// Rows and messages share this format, so the moment named in a question reads exactly as it does
// in the list.
QString momentText(const QDateTime& written)
{
    return written.toString(QStringLiteral("dd.MM.yyyy, HH:mm:ss"));
}

// The folder to list: the backup directory when it holds generations, else the ledger's own folder
// "Sicherungen" beside the database.
QString generationFolder(const QString& appDir, const QString& backupDir)
{
    if (!generations::inFolder(backupDir).isEmpty())
        return backupDir;
    return QDir(appDir).filePath(QStringLiteral("Sicherungen"));
}

} // namespace

// The folder is settled here once: generations that appear in or vanish from backupDir later
// change the rows, not m_folder.
frmGenerationen::frmGenerationen(MessageService& messages, const QString& appDir, const QString& backupDir, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_appDir(appDir), m_folder(generationFolder(appDir, backupDir))
{
    setObjectName(QStringLiteral("frmGenerationen"));
    setWindowTitle(QStringLiteral("Sicherungen wiederherstellen"));
    lblOrdner = new QLabel(QStringLiteral("Sicherungen im Verzeichnis %1:").arg(quoted(QDir::toNativeSeparators(m_folder))), this);
    lblOrdner->setObjectName(QStringLiteral("lblOrdner"));
    lblOrdner->setWordWrap(true);
    lstSicherungen = new QTreeWidget(this);
    lstSicherungen->setObjectName(QStringLiteral("lstSicherungen"));
    lstSicherungen->setAccessibleName(QStringLiteral("Sicherungen"));
    lstSicherungen->setRootIsDecorated(false);
    lstSicherungen->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Größe (Bytes)"), QStringLiteral("verschlüsselt"),
                                     QStringLiteral("Zustand")});
    lstSicherungen->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstSicherungen->setMinimumWidth(fontMetrics().averageCharWidth() * 70);
    cmdWiederherstellen = new QPushButton(QStringLiteral("&Wiederherstellen"), this);
    cmdWiederherstellen->setObjectName(QStringLiteral("cmdWiederherstellen"));
    cmdSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    // Enter closes the dialog unless another button has the focus, so it does not start a restore
    // by accident.
    cmdSchliessen->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblOrdner);
    layout->addWidget(lstSicherungen);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdWiederherstellen);
    buttons->addStretch();
    buttons->addWidget(cmdSchliessen);
    layout->addLayout(buttons);
    setTabOrder(lstSicherungen, cmdWiederherstellen);
    setTabOrder(cmdWiederherstellen, cmdSchliessen);

    // getText gives an empty string for a cancelled dialog and for an empty entry confirmed with
    // OK; only ok tells them apart. An empty password therefore goes on to the unpacking, while
    // nullopt ends the restore.
    askPassword = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString password = QInputDialog::getText(this, QStringLiteral("Kennwort"), QStringLiteral("Kennwort der Sicherung:"),
                                                       QLineEdit::Password, {}, &ok);
        return ok ? std::optional<QString>(password) : std::nullopt;
    };
    connect(cmdWiederherstellen, &QPushButton::clicked, this, &frmGenerationen::cmdWiederherstellen_Click);
    connect(cmdSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    list();
    adjustSize();
    zelvin::centreOnScreen(this);
}

void frmGenerationen::list()
{
    lstSicherungen->clear();
    for (const generations::Generation& generation : generations::inFolder(m_folder)) {
        auto* row = new QTreeWidgetItem(lstSicherungen);
        // The path is the row's key: cmdWiederherstellen_Click reads it from the same column and
        // role. The visible texts are for display only.
        row->setData(0, Qt::UserRole, generation.path);
        row->setText(0, momentText(generation.written));
        row->setText(1, QString::number(generation.size));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(2, generation.encrypted ? QStringLiteral("ja") : QStringLiteral("nein"));
        // Despite its name this gives a text, not a bool: empty for a generation without a
        // finding, otherwise the reason, which becomes the tooltip.
        const QString damaged = generations::looksWhole(generation);
        row->setText(3, damaged.isEmpty() ? QStringLiteral("in Ordnung") : QStringLiteral("beschädigt"));
        row->setToolTip(3, damaged);
    }
    // clear() left no current row; choosing the first gives the restore button something to work
    // on at once.
    if (lstSicherungen->topLevelItemCount() > 0)
        lstSicherungen->setCurrentItem(lstSicherungen->topLevelItem(0));
    cmdWiederherstellen->setEnabled(lstSicherungen->topLevelItemCount() > 0);
}

void frmGenerationen::cmdWiederherstellen_Click()
{
    // No current row, for instance when the list is empty, means nothing to restore.
    const QTreeWidgetItem* row = lstSicherungen->currentItem();
    if (!row)
        return;
    const QString path = row->data(0, Qt::UserRole).toString();
    // The folder is read again because files may have changed since list() ran. What follows works
    // with this fresh entry, including its encrypted flag, not with what the row shows.
    std::optional<generations::Generation> chosen;
    for (const generations::Generation& generation : generations::inFolder(m_folder)) {
        if (generation.path == path)
            chosen = generation;
    }
    if (!chosen) {
        m_messages.notice(QStringLiteral("Die Sicherung ist nicht mehr vorhanden."));
        // Fills the list anew, so that the row of the vanished generation goes away.
        list();
        return;
    }
    if (m_messages.show({{QStringLiteral("Die Sicherung vom %1 ersetzt die aktuellen Daten;").arg(momentText(chosen->written)),
                          QStringLiteral("diese werden vorher als eigene Sicherung aufbewahrt. Wollen Sie fortfahren?")},
                         MessageIcon::Question, MessageButtons::YesNo})
        != Answer::Yes)
        return;
    // Stays empty for a generation that is not encrypted and is passed on like that.
    QString password;
    if (chosen->encrypted) {
        const std::optional<QString> typed = askPassword();
        // Cancelling ends the restore without a message; nothing has been unpacked or replaced
        // yet.
        if (!typed)
            return;
        password = *typed;
    }
    // Set and taken back by hand, so a return added between here and restoreOverrideCursor() would
    // leave the wait cursor standing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const generations::Unpacked unpacked = generations::unpackGeneration(*chosen, password, m_appDir);
    generations::Swapped swapped;
    // The data replaced is kept in the application directory's own folder, even when the list
    // shows the backup directory.
    if (unpacked.result == generations::Result::Done)
        swapped = generations::swapInGeneration(unpacked.path, databaseFile(m_appDir), QDir(m_appDir).filePath(QStringLiteral("Sicherungen")),
                                                QDateTime::currentDateTime());
    QApplication::restoreOverrideCursor();
    // The message comes from the step that failed. The unpacking is tested first, so what a
    // swapped that was never assigned holds does not matter.
    const QString failure = unpacked.result != generations::Result::Done ? unpacked.message : swapped.message;
    if (unpacked.result != generations::Result::Done || swapped.result != generations::Result::Done) {
        m_messages.notice({QStringLiteral("Es ist folgendes Problem aufgetreten:"), failure, QString(),
                           QStringLiteral("Operation war nicht erfolgreich!")});
        return;
    }
    QStringList lines{QStringLiteral("Die Sicherung vom %1 wurde wiederhergestellt.").arg(momentText(chosen->written))};
    if (!swapped.kept.path.isEmpty())
        lines << QStringLiteral("Die bisherigen Daten sind als Sicherung %1 aufbewahrt.").arg(quoted(swapped.kept.path));
    m_messages.show({lines, MessageIcon::Information});
    // When the listed folder is the one the old data was kept in, the new generation shows up
    // here.
    list();
}

} // namespace zezezu
