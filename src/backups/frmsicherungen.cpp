/*
 * Shows the backup generations of the chosen folder and lets the user change the folder or
 * password, write a generation now, or choose one to be restored at the next start. The handlers
 * change m_place, save it and then refresh what the dialog shows. listGenerations fills the rows
 * at once, while a reader thread counts the bookings of the plain files and posts each count back
 * to the window's thread. m_listing numbers the listings, so that late counts are recognised and
 * dropped. A successful restore choice closes the dialog with m_restoreChosen set, which the
 * caller reads through restoreChosen().
 */
#include "frmsicherungen.h"

#include "backupjobs.h"
#include "common/generationcopy.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/money.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/helptopics.h"
#include "common/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>

#include <sqlite3.h>

namespace zelvin {

namespace {

// The seconds are shown so that generations written within the same minute can be told apart in
// the list and in the messages.
QString moment(const QDateTime& written)
{
    return written.toString(QStringLiteral("dd.MM.yyyy, HH:mm:ss"));
}

// "137,42 MB": the size with two decimals, as amounts are shown.
QString megabytes(qint64 bytes)
{
    // Multiplying before dividing keeps two decimals in whole numbers: 1572864 bytes give
    // 157286400 / 1048576 = 150, shown as 1,50 MB. The division cuts off, so a file under 10486
    // bytes shows as zero.
    return QStringLiteral("%1 MB").arg(formatAmount(bytes * 100 / (1024 * 1024)));
}

// What a plain generation holds, read in its own connection (a large file's count takes a moment).
struct Counted {
    // Stays -1 when the file can't be opened or queried, which listGenerations shows as
    // "unlesbar"; 0 is a real count of an empty table.
    qint64 bookings = -1;
    QString lastBooking;
};

// Opens the file read-only, asks for both values in one query and closes it again. It touches no
// widget and shares no connection, so the reader thread can call it. A failure at any step isn't
// reported but leaves the defaults of Counted.
Counted countBookings(const QString& path)
{
    Counted counted;
    sqlite3* db = nullptr;
    // The path is percent-encoded because SQLite reads a URI here: a "?" or "#" in a folder name
    // would otherwise end the path early. immutable=1 makes SQLite skip locking and change checks,
    // which requires that nobody writes to the file meanwhile.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // An aggregate query without GROUP BY yields one row even for an empty table; the count is
        // then 0 and max(Datum) is NULL.
        if (sqlite3_prepare_v2(db, "SELECT count(*), max(Datum) FROM Buchung", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            counted.bookings = sqlite3_column_int64(statement, 0);
            // NULL comes back as a null pointer and leaves lastBooking empty. The text belongs to
            // the statement, so it has to be converted before sqlite3_finalize.
            if (const auto* last = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)))
                counted.lastBooking = formatDate(QDate::fromString(QString::fromUtf8(last), Qt::ISODate));
        }
        // Reached after a failed prepare too; statement is null then, and finalizing null does
        // nothing.
        sqlite3_finalize(statement);
    }
    // Stands outside the success branch because sqlite3_open_v2 usually hands out a handle even
    // when it fails, and that handle must be closed as well.
    sqlite3_close(db);
    return counted;
}

} // namespace

// Builds the controls, sets the two replaceable questions, connects the buttons and only then
// fills the dialog, since showPlace and listGenerations write into controls that must exist by
// then.
frmSicherungen::frmSicherungen(Context& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_place(BackupPlace::of(context.programDir))
{
    setObjectName(QStringLiteral("frmSicherungen"));
    setWindowTitle(QStringLiteral("Sicherungen"));
    setHelpTopic(this, HelpTopic::Backups);

    auto* folderCaption = new QLabel(QStringLiteral("&Ordner der Sicherungen:"), this);
    txtOrdner = named(new QLineEdit(this), QStringLiteral("txtOrdner"));
    txtOrdner->setReadOnly(true);
    folderCaption->setBuddy(txtOrdner);
    cmdOrdner = named(new QPushButton(QStringLiteral("Ordner wä&hlen ..."), this), QStringLiteral("cmdOrdner"));
    lblKennwort = named(new QLabel(this), QStringLiteral("lblKennwort"));
    lblKennwort->setWordWrap(true);
    cmdKennwort = named(new QPushButton(QStringLiteral("&Kennwort festlegen ..."), this), QStringLiteral("cmdKennwort"));
    cmdOhneKennwort = named(new QPushButton(QStringLiteral("Kennwort &entfernen"), this), QStringLiteral("cmdOhneKennwort"));
    auto* listCaption = new QLabel(QStringLiteral("&Geschriebene Sicherungen:"), this);
    lstSicherungen = named(new QTreeWidget(this), QStringLiteral("lstSicherungen"));
    listCaption->setBuddy(lstSicherungen);
    lstSicherungen->setRootIsDecorated(false);
    lstSicherungen->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Größe"), QStringLiteral("Buchungen"),
                                     QStringLiteral("letzte Buchung"), QStringLiteral("verschlüsselt")});
    lstSicherungen->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstSicherungen->setMinimumWidth(fontMetrics().averageCharWidth() * 80);
    cmdJetzt = named(new QPushButton(QStringLiteral("&Jetzt sichern"), this), QStringLiteral("cmdJetzt"));
    cmdWiederherstellen = named(new QPushButton(QStringLiteral("&Wiederherstellen ..."), this), QStringLiteral("cmdWiederherstellen"));
    cmdSchliessen = named(new QPushButton(QStringLiteral("&Schließen"), this), QStringLiteral("cmdSchliessen"));
    // Enter closes the dialog instead of starting a backup or a restore, as long as no other
    // button has the focus.
    cmdSchliessen->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(folderCaption, 0, 0, 1, 3);
    grid->addWidget(txtOrdner, 1, 0, 1, 2);
    grid->addWidget(cmdOrdner, 1, 2);
    grid->addWidget(lblKennwort, 2, 0, 1, 3);
    auto* passwordButtons = new QHBoxLayout;
    passwordButtons->addWidget(cmdKennwort);
    passwordButtons->addWidget(cmdOhneKennwort);
    passwordButtons->addStretch();
    grid->addLayout(passwordButtons, 3, 0, 1, 3);
    grid->addWidget(listCaption, 4, 0, 1, 3);
    grid->addWidget(lstSicherungen, 5, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdJetzt);
    buttons->addWidget(cmdWiederherstellen);
    buttons->addStretch();
    buttons->addWidget(cmdSchliessen);
    grid->addLayout(buttons, 6, 0, 1, 3);
    setTabChain({txtOrdner, cmdOrdner, cmdKennwort, cmdOhneKennwort, lstSicherungen, cmdJetzt, cmdWiederherstellen, cmdSchliessen});

    askFolder = [this](const QString& current) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner der Sicherungen wählen"), current);
    };
    // Returns nothing both for a cancel and for two entries that differ; the second case has
    // already been explained to the user, so callers simply return. An empty entry confirmed with
    // OK is different: it comes back as an empty string.
    askPassword = [this](const QString& question, bool twice) -> std::optional<QString> {
        bool ok = false;
        const QString first = QInputDialog::getText(this, QStringLiteral("Kennwort"), question, QLineEdit::Password, {}, &ok);
        if (!ok)
            return std::nullopt;
        if (twice) {
            const QString second = QInputDialog::getText(this, QStringLiteral("Kennwort"), QStringLiteral("Bitte geben Sie das Kennwort noch einmal ein:"),
                                                         QLineEdit::Password, {}, &ok);
            if (!ok)
                return std::nullopt;
            if (second != first) {
                m_context.messages.notice(QStringLiteral("Die beiden Eingaben stimmen nicht überein. Das Kennwort wurde nicht geändert."));
                return std::nullopt;
            }
        }
        return first;
    };

    connect(cmdOrdner, &QPushButton::clicked, this, &frmSicherungen::cmdOrdner_Click);
    connect(cmdKennwort, &QPushButton::clicked, this, &frmSicherungen::cmdKennwort_Click);
    connect(cmdOhneKennwort, &QPushButton::clicked, this, &frmSicherungen::cmdOhneKennwort_Click);
    connect(cmdJetzt, &QPushButton::clicked, this, &frmSicherungen::cmdJetzt_Click);
    connect(cmdWiederherstellen, &QPushButton::clicked, this, &frmSicherungen::cmdWiederherstellen_Click);
    connect(cmdSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    showPlace();
    listGenerations();
    adjustSize();
    centreOnScreen(this);
}

frmSicherungen::~frmSicherungen()
{
    // Outdates the running listing, so that a count arriving while the dialog is being taken down
    // fails the comparison in listGenerations.
    ++m_listing;
}

// Brings the folder, the text about encryption and the button for removing the password into line
// with m_place. Needed after each change of m_place, as nothing updates them by itself.
void frmSicherungen::showPlace()
{
    txtOrdner->setText(QDir::toNativeSeparators(m_place.folder));
    lblKennwort->setText(m_place.key ? QStringLiteral("Die Sicherungen werden mit Ihrem Kennwort verschlüsselt. Ohne das "
                                                      "Kennwort kann niemand sie lesen, auch Sie nicht.")
                                     : QStringLiteral("Die Sicherungen werden unverschlüsselt geschrieben."));
    cmdOhneKennwort->setEnabled(bool(m_place.key));
}

// m_place isn't rolled back when the file can't be written, so the dialog goes on showing the new
// choice. The handlers ignore the return value, since the user has been told here.
bool frmSicherungen::savePlace()
{
    if (m_place.save(m_context.programDir))
        return true;
    m_context.messages.notice(QStringLiteral("Die Einstellung kann nicht in zelvin.ini geschrieben werden; sie gilt nur bis zum Ende des Programms."));
    return false;
}

// Rebuilds the list from the folder. Whatever the generation itself tells is filled in at once;
// the number of bookings and the last date of whole, unencrypted files follow from a reader
// thread.
void frmSicherungen::listGenerations()
{
    // The thread carries this number along. If listing 1 is still counting when a new folder
    // starts listing 2, the results of 1 no longer match m_listing and are dropped.
    const int listing = ++m_listing;
    lstSicherungen->clear();
    QStringList counted;
    for (const generations::Generation& generation : generations::inFolder(m_place.folder)) {
        auto* row = new QTreeWidgetItem(lstSicherungen);
        // The path identifies the row: the counts find their row by it, and the restore finds its
        // generation by it.
        row->setData(Datum, Qt::UserRole, generation.path);
        row->setText(Datum, moment(generation.written));
        row->setText(Groesse, megabytes(generation.size));
        row->setTextAlignment(Groesse, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(Verschluesselt, generation.encrypted ? QStringLiteral("ja") : QStringLiteral("nein"));
        // An empty text means that nothing was found wrong. This test comes first, so a damaged
        // file is marked as such even if it is encrypted, and it is never queued for counting.
        const QString damaged = generations::looksWhole(generation);
        if (!damaged.isEmpty()) {
            row->setText(Buchungen, QStringLiteral("beschädigt"));
            row->setToolTip(Buchungen, damaged);
        } else if (generation.encrypted) {
            // An encrypted file can't be counted without its password, so the row gets a dash
            // rather than the "…" of a count still to come.
            row->setText(Buchungen, QStringLiteral("–"));
            row->setText(LetzteBuchung, QStringLiteral("–"));
        } else {
            row->setText(Buchungen, QStringLiteral("…"));
            counted << generation.path;
        }
    }
    // clear() has dropped the earlier selection, so every refresh selects the top row again and
    // "Wiederherstellen" has a row to work on.
    if (lstSicherungen->topLevelItemCount() > 0)
        lstSicherungen->setCurrentItem(lstSicherungen->topLevelItem(0));
    cmdWiederherstellen->setEnabled(lstSicherungen->topLevelItemCount() > 0);
    if (counted.isEmpty())
        return;
    // The counts of large files are read beside the window, which stays free meanwhile.
    QPointer<frmSicherungen> window(this);
    // The thread gets copies and never touches a widget. Its results are posted to the application
    // object, which lives in the window's thread and outlasts the dialog; only there is the
    // QPointer tested, in the thread that also destroys the dialog.
    QThread* reader = QThread::create([window, listing, counted] {
        for (const QString& path : counted) {
            const Counted found = countBookings(path);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [window, listing, path, found] {
                if (!window || window->m_listing != listing)
                    return;
                // Searched by path because the dialog stays usable during the count, and the
                // posted call holds no row pointer that could have become invalid.
                for (int i = 0; i < window->lstSicherungen->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* row = window->lstSicherungen->topLevelItem(i);
                    if (row->data(Datum, Qt::UserRole).toString() != path)
                        continue;
                    row->setText(Buchungen, found.bookings < 0 ? QStringLiteral("unlesbar") : formatCount(found.bookings));
                    row->setTextAlignment(Buchungen, Qt::AlignRight | Qt::AlignVCenter);
                    row->setText(LetzteBuchung, found.lastBooking);
                }
            });
        }
    });
    // The thread object has no parent and removes itself when it has finished, so closing the
    // dialog neither waits for it nor destroys it while it runs. The connection is made before
    // start() so that a quick end isn't missed.
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    reader->start();
}

void frmSicherungen::cmdOrdner_Click()
{
    // An empty answer is a cancel and leaves the place as it was.
    const QString chosen = askFolder(m_place.folder);
    if (chosen.isEmpty())
        return;
    m_place.folder = QFileInfo(chosen).absoluteFilePath();
    savePlace();
    showPlace();
    listGenerations();
}

// Replaces the key only after the entry, the length check and the key computation have all
// succeeded; each earlier return keeps the previous key or the unencrypted setting.
void frmSicherungen::cmdKennwort_Click()
{
    const std::optional<QString> password =
        askPassword(QStringLiteral("Mit welchem Kennwort sollen die Sicherungen verschlüsselt werden?"), true);
    if (!password)
        return;
    // Seven characters are refused, eight are accepted. An empty password that was confirmed twice
    // also ends here.
    if (password->size() < 8) {
        m_context.messages.notice(QStringLiteral("Bitte wählen Sie ein Kennwort von mindestens 8 Zeichen."));
        return;
    }
    const std::optional<generations::BackupKey> key = generations::newBackupKey(*password);
    if (!key) {
        m_context.messages.notice(QStringLiteral("Der Schlüssel kann nicht berechnet werden (zu wenig Speicher?). Das Kennwort wurde nicht geändert."));
        return;
    }
    // Only the computed key is kept in m_place, not the password, so the dialog can't show or
    // repeat the password later.
    m_place.key = key;
    savePlace();
    showPlace();
    m_context.messages.show({{QStringLiteral("Von nun an werden die Sicherungen verschlüsselt."),
                              QStringLiteral("Bitte bewahren Sie das Kennwort gut auf: Ohne es kann keine verschlüsselte "
                                             "Sicherung wiederhergestellt werden.")},
                             MessageIcon::Information});
}

// Changes only the setting for later backups and rewrites no generation in the folder. Those
// already encrypted still need their password, which is why the restore looks at the generation
// and not at m_place.key.
void frmSicherungen::cmdOhneKennwort_Click()
{
    m_place.key.reset();
    savePlace();
    showPlace();
}

void frmSicherungen::cmdJetzt_Click()
{
    const generations::Written written = writeGenerationShowingProgress(m_context, this);
    // The list is read again whatever the result was, and before the message, so that a new
    // generation already stands in it behind the message box.
    listGenerations();
    if (written.result == generations::Result::Done) {
        m_context.messages.show({{QStringLiteral("Die Sicherung vom %1 wurde geschrieben und geprüft.").arg(moment(written.generation.written))},
                                 MessageIcon::Information});
    } else if (written.result == generations::Result::Failed) {
        // A cancel matches neither branch and gets no message.
        m_context.messages.show({{written.message}, MessageIcon::Exclamation});
    }
}

// Finds the chosen generation again, asks for confirmation and, if needed, the password, and has
// the restore prepared. Every way out before the last two lines leaves the dialog open and
// m_restoreChosen false.
void frmSicherungen::cmdWiederherstellen_Click()
{
    QTreeWidgetItem* row = lstSicherungen->currentItem();
    if (!row)
        return;
    const QString path = row->data(Datum, Qt::UserRole).toString();
    generations::Generation chosen;
    // The folder is read afresh because files may have gone since the list was built. If the path
    // isn't found, chosen keeps its empty path, and the refreshed list then shows what is left.
    for (const generations::Generation& generation : generations::inFolder(m_place.folder)) {
        if (generation.path == path)
            chosen = generation;
    }
    if (chosen.path.isEmpty()) {
        m_context.messages.notice(QStringLiteral("Die Sicherung ist nicht mehr vorhanden."));
        listGenerations();
        return;
    }
    if (m_context.messages.show({{QStringLiteral("Die Sicherung vom %1 wird beim nächsten Start wiederhergestellt;").arg(moment(chosen.written)),
                                  QStringLiteral("die jetzigen Daten werden dabei als eigene Sicherung aufbewahrt."),
                                  QStringLiteral("Das Programm wird dazu beendet. Wollen Sie fortfahren?")},
                                 MessageIcon::Question, MessageButtons::YesNo})
        != Answer::Yes)
        return;
    // Stays empty for a plain generation and is passed on like that.
    QString password;
    if (chosen.encrypted) {
        const std::optional<QString> typed = askPassword(QStringLiteral("Kennwort der Sicherung:"), false);
        if (!typed)
            return;
        password = *typed;
    }
    const generations::Unpacked unpacked = prepareRestoreShowingProgress(m_context, this, chosen, password);
    // The user cancelled himself, so only the other failures are explained.
    if (unpacked.result == generations::Result::Cancelled)
        return;
    if (unpacked.result != generations::Result::Done) {
        m_context.messages.show({{unpacked.message, QString(), QStringLiteral("Es wurde nichts wiederhergestellt.")},
                                 MessageIcon::Exclamation});
        return;
    }
    // Set before accept(), so that the flag already stands when the closing dialog gives control
    // back to its caller.
    m_restoreChosen = true;
    accept();
}

} // namespace zelvin
