/*
 * Drives the backup dialog frmSicher through its widgets and checks the message boxes, labels and
 * files that result. For each test, init() makes fresh folders, a RecordingMessages and the dialog
 * built on both; a test then writes its files, sets the pickers and direction, and clicks OK. The
 * dialog reports through RecordingMessages, which answers at once from a script, so nothing waits
 * for a user. Expected boxes are the string constants, in the same form that texts() gives. Tests
 * on files also read them back, because a failed or declined copy has to leave the earlier
 * contents in place.
 */
#include "backupfiles.h"
#include "backupfixture.h"
#include "drives.h"
#include "frminfo.h"
#include "frmsicher.h"
#include "pickers.h"
#include "pictures.h"
#include "common/messages.h"
#include "driving.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zezezu;
using zelvin::Answer;
using zelvin::Message;
using zelvin::MessageButtons;
using zelvin::MessageIcon;

namespace {

// Keeps every box the dialog shows, with the state of its two buttons at that moment, and answers
// from a script (Yes to questions without one).
class RecordingMessages final : public MessageService {
public:
    // The message is held by value because show() gets it by reference and the tests read it after
    // the call has ended.
    struct Shown {
        Message message;
        bool anyButtonEnabled;
    };

    Answer show(const Message& message) override
    {
        // Recorded before answering, so the button states are those at the moment the box appears.
        // A null pointer counts as not enabled, which is the case for boxes shown before init()
        // has set the two pointers.
        shown.append({message, (ok && ok->isEnabled()) || (ende && ende->isEnabled())});
        // Each box takes one answer from the front, whether or not it is a question. With the
        // script {Yes}, an overwrite question gets Yes and the success box after it falls through
        // to Ok.
        if (!answers.isEmpty())
            return answers.takeFirst();
        return message.buttons == MessageButtons::YesNo ? Answer::Yes : Answer::Ok;
    }

    // Each box as "title|kind|line 1/line 2/...".
    QStringList texts() const
    {
        // The success box of a backup, for example, becomes "Zezezu|info|Datei erfolgreich
        // gesichert.", so a mismatch in title, kind, wording or order shows up in one list
        // comparison.
        QStringList result;
        for (const Shown& box : shown)
            result << titleOf(box.message) + u'|' + kindName(box.message) + u'|' + box.message.lines.join(u'/');
        return result;
    }

    // The title in the box's title bar: its own, or the tool's, which the program's service shows.
    static QString titleOf(const Message& message)
    {
        return message.title.isEmpty() ? QStringLiteral("Zezezu") : message.title;
    }

    // The three kinds of box the tool shows: OK without icon, OK with the information icon, and a
    // question with Yes and No.
    static QString kindName(const Message& message)
    {
        if (message.icon == MessageIcon::None && message.buttons == MessageButtons::Ok)
            return QStringLiteral("plain");
        if (message.icon == MessageIcon::Information && message.buttons == MessageButtons::Ok)
            return QStringLiteral("info");
        if (message.icon == MessageIcon::Question && message.buttons == MessageButtons::YesNo)
            return QStringLiteral("question");
        // A combination the tool is not expected to use gets a name of its own, so it fails the
        // comparison instead of passing as one of the three.
        return QStringLiteral("another kind");
    }

    QList<Answer> answers;
    QList<Shown> shown;
    // Set by init() after the dialog exists. QPointer turns null when the button is destroyed, so
    // show() cannot read a deleted button.
    QPointer<QPushButton> ok;
    QPointer<QPushButton> ende;
};

// Must join its parts just as texts() does, or no expected box would match.
QString box(const QString& title, const QString& kind, const QStringList& lines)
{
    return title + u'|' + kind + u'|' + lines.join(u'/');
}

const QString overwriteQuestion = box(QStringLiteral("Zezezu"), QStringLiteral("question"),
                                      {QStringLiteral("Soll die bestehende Datei überschrieben werden?")});
const QString backedUp =
    box(QStringLiteral("Zezezu"), QStringLiteral("info"), {QStringLiteral("Datei erfolgreich gesichert.")});
const QString changeMedium = box(QStringLiteral("Zezezu"), QStringLiteral("plain"),
                                 {QStringLiteral("Bitte wechseln Sie den Datenträger oder"),
                                  QStringLiteral("wählen Sie ein anderes Ziel aus.")});
const QString restoreQuestion = box(QStringLiteral("Zezezu"), QStringLiteral("question"),
                                    {QStringLiteral("Die Datei wurde gefunden. Eine Wiederherstellung"),
                                     QStringLiteral("löscht die aktuellen Daten. Wollen Sie fortfahren?")});
const QString restored =
    box(QStringLiteral("Zezezu"), QStringLiteral("info"), {QStringLiteral("Datei erfolgreich wiederhergestellt.")});
const QString notRestored =
    box(QStringLiteral("Zezezu"), QStringLiteral("plain"), {QStringLiteral("Wiederherstellung wurde nicht durchgeführt!")});
// The one box here with a title of its own. The space at the end of its third line is part of the
// comparison and has to stay.
const QString wrongChoice = box(QStringLiteral("Falsche Auswahl"), QStringLiteral("info"),
                                {QStringLiteral("Das Verzeichnis, in welchem sich das Programm"),
                                 QStringLiteral("'Das Mervandil' befindet, darf nicht mit dem "),
                                 QStringLiteral("Verzeichnis identisch sein, auf welchem die"),
                                 QStringLiteral("Sicherungskopie gespeichert werden soll.")});

const QString backUpText =
    QStringLiteral("Bitte wählen Sie das Verzeichnis aus, in welchem die Daten gesichert werden sollen.");
const QString restoreText =
    QStringLiteral("Bitte wählen Sie das Verzeichnis aus, von welchem die Daten geladen werden sollen.");

} // namespace

// Qt Test runs each slot as a test, pairs it with the slot of the same name ending in _data for
// its rows, and calls init() and cleanup() around every row, so rows share no files or boxes.
class tst_frmsicher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensWithBothPickersAtTheStartDirectory();
    void tabOrder_data();
    void tabOrder();
    void sameDirectoryIsRefused_data();
    void sameDirectoryIsRefused();
    void backUp_data();
    void backUp();
    void restore_data();
    void restore();
    void failureShowsTheProblem_data();
    void failureShowsTheProblem();
    void refusedCopyKeepsTheGoodFile_data();
    void refusedCopyKeepsTheGoodFile();
    void directionChangesTheHeading();
    void sizeLineFollowsDirectoriesAndDirection();
    void logoOpensTheInfoBox_data();
    void logoOpensTheInfoBox();
    void enterInADirectoryPickerOpensTheDirectory();
    void choosingADrive();
    void endAndEscapeClose_data();
    void endAndEscapeClose();
    void accessKeyPressesOKFromAPicker();

private:
    void pressOK();

    // The dialog is built on the two objects above it. Members are destroyed in reverse order, so
    // keep it declared after them.
    std::unique_ptr<BackupFolders> m_folders;
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<frmSicher> m_dialog;
    QString m_database, m_backup;
};

// The dialog is created before any database is written. Tests that need one present from the
// start, such as sizeLineFollowsDirectoriesAndDirection(), build a second dialog.
void tst_frmsicher::init()
{
    m_folders = std::make_unique<BackupFolders>();
    m_messages = std::make_unique<RecordingMessages>();
    m_dialog = std::make_unique<frmSicher>(*m_messages, m_folders->app());
    // The buttons exist only once the dialog has been constructed, so they are handed over here
    // and not to the constructor of RecordingMessages.
    m_messages->ok = m_dialog->cmdOK;
    m_messages->ende = m_dialog->cmdEnde;
    // The two names differ: a backup copies zelvin.mdb in the application folder to Zelvin.dat in
    // the backup folder, and a restore goes the other way.
    m_database = m_folders->app() + QStringLiteral("/zelvin.mdb");
    m_backup = m_folders->backup() + QStringLiteral("/Zelvin.dat");
}

// The dialog goes first because it was given a reference to the message service and works on the
// folders. Qt Test calls this after a failed test too.
void tst_frmsicher::cleanup()
{
    m_dialog.reset();
    m_messages.reset();
    m_folders.reset();
}

// The click is delivered synchronously, so boxes and files can be checked as soon as this returns.
// Both buttons must be usable again afterwards, whatever the outcome. A failing QVERIFY leaves
// only this helper: the failure is recorded, but the calling test runs on.
void tst_frmsicher::pressOK()
{
    QTest::mouseClick(m_dialog->cmdOK, Qt::LeftButton);
    QVERIFY(m_dialog->cmdOK->isEnabled());
    QVERIFY(m_dialog->cmdEnde->isEnabled());
}

void tst_frmsicher::opensWithBothPickersAtTheStartDirectory()
{
    const frmSicher& d = *m_dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Sicherungsprogramm"));
    QCOMPARE(d.dirSicher->path(), m_folders->app());
    QCOMPARE(d.dirAnwendung->path(), m_folders->app());
    QCOMPARE(d.drvSicher->drive(), driveOf(m_folders->app()));
    QCOMPARE(d.drvAnwendung->drive(), driveOf(m_folders->app()));
    // Being at the path is not enough: the tree's current item must be that directory too. Its
    // full path is kept under Qt::UserRole, while its text is just the folder name.
    QCOMPARE(d.dirSicher->currentItem()->data(0, Qt::UserRole).toString(), m_folders->app());
    QCOMPARE(d.lblText->text(), backUpText);
    QCOMPARE(d.Label1->text(), QStringLiteral("Bitte wählen Sie das Verzeichnis aus, in welchem sich die Anwendung "
                                              "\"Das Mervandil\" befindet."));
    // Empty here, as no database has been written to the application folder.
    QCOMPARE(d.lblGroesse->text(), QString());
    QVERIFY(d.optSichern->isChecked());
    QVERIFY(!d.optLaden->isChecked());
    QCOMPARE(d.optSichern->text(), QStringLiteral("Ich möchte meine Daten sichern."));
    QCOMPARE(d.optLaden->text(), QStringLiteral("Ich möchte meine gesicherten Daten wiederherstellen."));
    QCOMPARE(d.cmdOK->text(), QStringLiteral("&OK"));
    QCOMPARE(d.cmdEnde->text(), QStringLiteral("&Ende"));
    QVERIFY(d.cmdOK->isDefault());
    QVERIFY(!d.cmdEnde->isDefault());
    // focusWidget() of the dialog names the child that would get the focus, so this works without
    // showing or activating the window.
    QCOMPARE(d.focusWidget(), d.cmdOK);
    QVERIFY(d.drvSicher->findText(driveOf(m_folders->app())) >= 0);
}

// The direction column holds the object name of a radio button, which the test passes to
// findChild().
void tst_frmsicher::tabOrder_data()
{
    QTest::addColumn<QString>("direction"); // the option chosen
    QTest::addColumn<QStringList>("expected");
    // Back up or restore is one stop, at the chosen one.
    const auto order = [](const QString& stop) {
        // The generations the ledger wrote come last, after the seed's order.
        return QStringList{"cmdOK", "cmdEnde", "dirSicher", "drvSicher", "drvAnwendung", "dirAnwendung", stop, "Picture1",
                           "cmdSicherungen"};
    };
    // The chosen button takes the seventh place, after dirAnwendung, and the other button must not
    // appear in the order at all.
    QTest::newRow("back up") << "optSichern" << order(QStringLiteral("optSichern"));
    QTest::newRow("restore") << "optLaden" << order(QStringLiteral("optLaden"));
}

void tst_frmsicher::tabOrder()
{
    QFETCH(QString, direction);
    QFETCH(QStringList, expected);
    // The click has to come before the comparison, since the checked button decides which of the
    // two is the stop.
    m_dialog->findChild<QRadioButton*>(direction)->click();
    ZELVIN_COMPARE_TAB_ORDER(m_dialog->cmdOK, expected);
}

void tst_frmsicher::sameDirectoryIsRefused_data()
{
    QTest::addColumn<QString>("backupDir"); // relative to the temporary folder; empty: as at start
    QTest::newRow("as at start") << QString();
    // The two paths differ as text but lead to one directory, so a plain comparison of strings
    // would let this row through.
    QTest::newRow("the same directory through a link") << QStringLiteral("link");
}

void tst_frmsicher::sameDirectoryIsRefused()
{
    QFETCH(QString, backupDir);
    const QByteArray database = BackupFolders::ledger(5000, 1);
    BackupFolders::write(m_database, database);
    if (!backupDir.isEmpty()) {
        // QFile::link() takes the target first: this creates root/link pointing to the application
        // folder.
        QVERIFY(QFile::link(m_folders->app(), m_folders->root() + u'/' + backupDir));
        QVERIFY(m_dialog->dirSicher->setPath(m_folders->root() + u'/' + backupDir));
    }

    pressOK();

    // One box in total: the refusal comes before any question about overwriting or any success
    // message.
    QCOMPARE(m_messages->texts(), QStringList{wrongChoice});
    // No Zelvin.dat and no partly written file may appear next to the database.
    QCOMPARE(BackupFolders::names(m_folders->app()), QStringList{QStringLiteral("zelvin.mdb")});
    QCOMPARE(BackupFolders::read(m_database), database);
}

void tst_frmsicher::backUp_data()
{
    QTest::addColumn<bool>("oldBackup");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("copied");
    // Without an old backup there is nothing to ask about, so the script is empty and the success
    // box gets the default Ok.
    QTest::newRow("no backup yet") << false << QList<Answer>{} << QStringList{backedUp} << true;
    QTest::newRow("overwrite: Ja") << true << QList<Answer>{Answer::Yes} << QStringList{overwriteQuestion, backedUp}
                                   << true;
    // After No, the hint to change the medium takes the place of the success box, and the old
    // backup must survive byte for byte.
    QTest::newRow("overwrite: Nein") << true << QList<Answer>{Answer::No}
                                     << QStringList{overwriteQuestion, changeMedium} << false;
}

void tst_frmsicher::backUp()
{
    QFETCH(bool, oldBackup);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, copied);
    // The two contents must differ, or the comparison at the end could not tell a new backup from
    // the old one.
    const QByteArray database = BackupFolders::ledger(50000, 2);
    const QByteArray old = BackupFolders::ledger(20000, 3);
    BackupFolders::write(m_database, database);
    if (oldBackup)
        BackupFolders::write(m_backup, old);
    QVERIFY(m_dialog->dirSicher->setPath(m_folders->backup()));
    m_messages->answers = answers;

    pressOK();

    QCOMPARE(m_messages->texts(), boxes);
    // Both buttons must be disabled while a box is up, so that a second run cannot start from
    // inside the first. as_const keeps the loop from detaching the list.
    for (const RecordingMessages::Shown& shown : std::as_const(m_messages->shown))
        QVERIFY(!shown.anyButtonEnabled);
    QCOMPARE(BackupFolders::read(m_backup), copied ? database : old);
    QCOMPARE(BackupFolders::read(m_database), database);
    // The new backup is first written beside the old one, so an extra name here would mean that
    // the intermediate file was left behind.
    QCOMPARE(BackupFolders::names(m_folders->backup()), QStringList{QStringLiteral("Zelvin.dat")});
}

void tst_frmsicher::restore_data()
{
    QTest::addColumn<bool>("backupPresent");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("restored");
    // A backup exists in both rows. Restoring without one ends in an error and is covered by
    // failureShowsTheProblem().
    QTest::newRow("Ja") << true << QList<Answer>{Answer::Yes} << QStringList{restoreQuestion, restored} << true;
    QTest::newRow("Nein") << true << QList<Answer>{Answer::No} << QStringList{restoreQuestion, notRestored} << false;
}

void tst_frmsicher::restore()
{
    QFETCH(bool, backupPresent);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, restored);
    const QByteArray database = BackupFolders::ledger(50000, 4);
    const QByteArray backup = BackupFolders::ledger(20000, 5);
    BackupFolders::write(m_database, database);
    if (backupPresent)
        BackupFolders::write(m_backup, backup);
    QVERIFY(m_dialog->dirSicher->setPath(m_folders->backup()));
    // Backing up is the direction at start, so without this click the test would overwrite
    // Zelvin.dat instead of reading it.
    QTest::mouseClick(m_dialog->optLaden, Qt::LeftButton);
    m_messages->answers = answers;

    pressOK();

    QCOMPARE(m_messages->texts(), boxes);
    for (const RecordingMessages::Shown& shown : std::as_const(m_messages->shown))
        QVERIFY(!shown.anyButtonEnabled);
    // As in backUp(), the two ledgers must differ so that this shows which one is in place.
    QCOMPARE(BackupFolders::read(m_database), restored ? backup : database);
    // Restoring copies and does not move: the backup has to be there unchanged after either
    // answer.
    QCOMPARE(BackupFolders::read(m_backup), backup);
    QCOMPARE(BackupFolders::names(m_folders->app()), QStringList{QStringLiteral("zelvin.mdb")});
}

void tst_frmsicher::failureShowsTheProblem_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<bool>("ledgerOpen"); // with a backup present, so that the question comes first
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");
    // The number column is the errno value that opens the message's second line. ENOENT is 2, so
    // this row expects that line to start with "2 - ".
    QTest::newRow("restore without a backup: no question")
        << false << false << QStringList{} << ENOENT << QStringLiteral("/Zelvin.dat“ wurde nicht gefunden.");
    // The question still comes first and gets the default Yes. The lock is met only after that,
    // when the copy is attempted.
    QTest::newRow("backup while the ledger is open")
        << true << true << QStringList{overwriteQuestion} << EWOULDBLOCK << QStringLiteral("wird gerade von einem anderen Programm benutzt");
    QTest::newRow("restore while the ledger is open")
        << false << true << QStringList{restoreQuestion} << EWOULDBLOCK << QStringLiteral("wird gerade von einem anderen Programm benutzt");
}

void tst_frmsicher::failureShowsTheProblem()
{
    QFETCH(bool, backingUp);
    QFETCH(bool, ledgerOpen);
    QFETCH(QStringList, questions);
    QFETCH(int, number);
    QFETCH(QString, reason);
    const QByteArray database = BackupFolders::ledger(50000, 6);
    const QByteArray backup = BackupFolders::ledger(20000, 7);
    BackupFolders::write(m_database, database);
    if (ledgerOpen)
        BackupFolders::write(m_backup, backup);
    // The ledger's hold on its open database: a shared flock.
    const int ledger = ::open(QFile::encodeName(m_database).constData(), O_RDONLY | O_CLOEXEC);
    // A failed open gives -1, which would make the lock below fail for an unrelated reason.
    QVERIFY(ledger >= 0);
    // A flock belongs to the open file description, so it conflicts with an exclusive lock asked
    // for through another open of the same file, even within this process. It must be held across
    // pressOK() and is released by the close after it.
    if (ledgerOpen)
        QCOMPARE(::flock(ledger, LOCK_SH | LOCK_NB), 0);
    QVERIFY(m_dialog->dirSicher->setPath(m_folders->backup()));
    if (!backingUp)
        QTest::mouseClick(m_dialog->optLaden, Qt::LeftButton);

    pressOK();
    ::close(ledger);

    // The expected questions plus exactly one problem box. In the row without a backup that makes
    // one box.
    QCOMPARE(m_messages->shown.size(), questions.size() + 1);
    // mid(0, 0) gives an empty list, so the same line serves the row that expects no question.
    QCOMPARE(m_messages->texts().mid(0, questions.size()), questions);
    const Message& problem = m_messages->shown.last().message;
    QCOMPARE(RecordingMessages::titleOf(problem), QStringLiteral("Zezezu"));
    QCOMPARE(RecordingMessages::kindName(problem), QStringLiteral("plain"));
    // Checked before the lines are read by index, because operator[] on a list must not go past
    // its end.
    QCOMPARE(problem.lines.size(), 4);
    QCOMPARE(problem.lines[0], QStringLiteral("Es ist folgendes Problem aufgetreten:"));
    QVERIFY2(problem.lines[1].startsWith(QStringLiteral("%1 - ").arg(number)), qPrintable(problem.lines[1]));
    QVERIFY2(problem.lines[1].contains(reason), qPrintable(problem.lines[1]));
    QCOMPARE(problem.lines[2], QString());
    QCOMPARE(problem.lines[3], QStringLiteral("Operation war nicht erfolgreich!"));
    QVERIFY(!m_messages->shown.last().anyButtonEnabled);
    QCOMPARE(BackupFolders::read(m_database), database);
    // Without a backup the expected content is empty: the failed restore must not have put data
    // into Zelvin.dat.
    QCOMPARE(BackupFolders::read(m_backup), ledgerOpen ? backup : QByteArray());
    QCOMPARE(BackupFolders::names(m_folders->app()), QStringList{QStringLiteral("zelvin.mdb")});
}

// Each row pairs a source that must be refused with the number and a part of the text that the
// message has to give. The number column is an int, so the enumerators are cast to match it.
void tst_frmsicher::refusedCopyKeepsTheGoodFile_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<QByteArray>("source"); // the database for a backup, Zelvin.dat for a restore
    QTest::addColumn<QByteArray>("journal"); // beside the source; empty: none
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");
    const QByteArray ledger = BackupFolders::ledger(60000, 10);
    // 8 bytes from the hex string and 504 filler bytes make 512 in all.
    const QByteArray header = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, 'p');
    // The empty source is still written as a file of zero bytes, whereas an empty journal means
    // that no journal file is created.
    QTest::newRow("backup of an empty database") << true << QByteArray("") << QByteArray() << int(NotADatabase)
                                                 << QStringLiteral("ist leer");
    QTest::newRow("backup of a database with a damaged page")
        << true << BackupFolders::withDamagedPage(ledger) << QByteArray() << int(Damaged) << QStringLiteral("ist beschädigt");
    // Only the first half of the file is kept, so its beginning is intact and the damage lies in
    // what is absent.
    QTest::newRow("backup of a database cut short")
        << true << ledger.left(ledger.size() / 2) << QByteArray() << int(Damaged) << QStringLiteral("ist unvollständig");
    QTest::newRow("restore of another program's database")
        << false << BackupFolders::foreignDatabase() << QByteArray() << int(NotALedger) << QStringLiteral("„Konto“ fehlt");
    QTest::newRow("restore of a backup with its journal beside it")
        << false << ledger << header << int(LeftoverJournal) << QStringLiteral("Neben der Sicherung");
}

void tst_frmsicher::refusedCopyKeepsTheGoodFile()
{
    QFETCH(bool, backingUp);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, journal);
    QFETCH(int, number);
    QFETCH(QString, reason);
    // The file at the destination, which has to outlive the refused copy.
    const QByteArray good = BackupFolders::ledger(30000, 11);
    // Source and destination swap with the direction: for a backup the bad file is zelvin.mdb and
    // the good one Zelvin.dat, for a restore it is the reverse.
    const QString sourcePath = backingUp ? m_database : m_backup;
    BackupFolders::write(sourcePath, source);
    if (!journal.isEmpty())
        BackupFolders::write(sourcePath + QStringLiteral("-journal"), journal);
    BackupFolders::write(backingUp ? m_backup : m_database, good);
    QVERIFY(m_dialog->dirSicher->setPath(m_folders->backup()));
    if (!backingUp)
        QTest::mouseClick(m_dialog->optLaden, Qt::LeftButton);
    // The user agrees to overwrite, so the good file is kept because the source is refused and not
    // because of a No. The problem box that follows finds the script empty and gets Ok.
    m_messages->answers = {Answer::Yes};

    pressOK();

    QCOMPARE(m_messages->shown.size(), 2);
    QCOMPARE(m_messages->texts().first(), backingUp ? overwriteQuestion : restoreQuestion);
    const Message& problem = m_messages->shown.last().message;
    QCOMPARE(RecordingMessages::kindName(problem), QStringLiteral("plain"));
    // value() returns an empty string past the end, so a message that is too short fails the
    // comparison instead of stopping the program.
    QCOMPARE(problem.lines.value(0), QStringLiteral("Es ist folgendes Problem aufgetreten:"));
    QVERIFY2(problem.lines.value(1).startsWith(QStringLiteral("%1 - ").arg(number)), qPrintable(problem.lines.value(1)));
    QVERIFY2(problem.lines.value(1).contains(reason), qPrintable(problem.lines.value(1)));
    QCOMPARE(problem.lines.value(3), QStringLiteral("Operation war nicht erfolgreich!"));
    QVERIFY(!m_messages->texts().contains(backedUp));
    QVERIFY(!m_messages->texts().contains(restored));
    // The destination keeps its old contents and the refused source is left as it was, neither
    // repaired nor removed.
    QCOMPARE(BackupFolders::read(backingUp ? m_backup : m_database), good);
    QCOMPARE(BackupFolders::read(sourcePath), source);
}

void tst_frmsicher::directionChangesTheHeading()
{
    QTest::mouseClick(m_dialog->optLaden, Qt::LeftButton);
    QVERIFY(m_dialog->optLaden->isChecked());
    QCOMPARE(m_dialog->lblText->text(), restoreText);
    // The picker's description for assistive tools has to change together with the visible
    // heading.
    QCOMPARE(m_dialog->dirSicher->accessibleDescription(), restoreText);
    QTest::mouseClick(m_dialog->optSichern, Qt::LeftButton);
    QVERIFY(m_dialog->optSichern->isChecked());
    QCOMPARE(m_dialog->lblText->text(), backUpText);
}

void tst_frmsicher::sizeLineFollowsDirectoriesAndDirection()
{
    const QByteArray database = BackupFolders::ledger(100000, 5);
    BackupFolders::write(m_database, database);
    const QString other = m_folders->root() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(other));
    // Exactly 1048576 bytes, which is 1024 KB. The upper-case name must be found as well, and the
    // content is no database, so the line depends on the file's size and not on its validity.
    BackupFolders::write(other + QStringLiteral("/ZELVIN.MDB"), QByteArray(1048576, 'y'));
    const QString kb = kilobytes(database.size());
    const auto line = [&kb](const char* text) { return QString::fromUtf8(text).arg(kb); };

    // On loading.
    frmSicher dialog(*m_messages, m_folders->app());
    // This second dialog is built and shown with the database already in place, unlike m_dialog.
    // The recorder still points to the buttons of m_dialog, so the button states it keeps say
    // nothing here.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.lblGroesse->text(), line("Es werden ca. %1 KB Speicherplatz benötigt!"));
    QCOMPARE(dialog.lblGroesse->accessibleName(), dialog.lblGroesse->text());
    // A directory without a database keeps the line.
    QVERIFY(dialog.dirAnwendung->setPath(m_folders->backup()));
    QCOMPARE(dialog.lblGroesse->text(), line("Es werden ca. %1 KB Speicherplatz benötigt!"));
    QVERIFY(dialog.dirAnwendung->setPath(other));
    QCOMPARE(dialog.lblGroesse->text(), QStringLiteral("Es werden ca. 1024 KB Speicherplatz benötigt!"));

    // A backup directory that holds a backup: the new one is written beside it first.
    QVERIFY(dialog.dirAnwendung->setPath(m_folders->app()));
    QVERIFY(dialog.dirSicher->setPath(m_folders->backup()));
    // The backup folder is still empty, so the wording for a first backup stays.
    QCOMPARE(dialog.lblGroesse->text(), line("Es werden ca. %1 KB Speicherplatz benötigt!"));
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(m_messages->shown.value(0).message.lines, QStringList{QStringLiteral("Datei erfolgreich gesichert.")});
    // The click created Zelvin.dat, and the line has to change by itself, without a new choice of
    // directory.
    QCOMPARE(dialog.lblGroesse->text(), line("Es werden ca. %1 KB freier Speicherplatz neben der bestehenden Sicherung benötigt!"));

    // Restoring: what the backup needs beside the current data, or that there is no backup.
    QTest::mouseClick(dialog.optLaden, Qt::LeftButton);
    // The same figure applies, because the backup just made is as large as the database it was
    // copied from.
    QCOMPARE(dialog.lblGroesse->text(), line("Es werden ca. %1 KB freier Speicherplatz neben den aktuellen Daten benötigt!"));
    QVERIFY(dialog.dirSicher->setPath(other));
    // The other folder holds ZELVIN.MDB but no Zelvin.dat, so it counts as having no backup.
    QCOMPARE(dialog.lblGroesse->text(), QStringLiteral("In diesem Verzeichnis liegt keine Sicherung (Zelvin.dat)."));
    QTest::mouseClick(dialog.optSichern, Qt::LeftButton);
    QCOMPARE(dialog.lblGroesse->text(), line("Es werden ca. %1 KB Speicherplatz benötigt!"));
    // Just the success box from the one click on OK: changing directories and direction must not
    // raise any.
    QCOMPARE(m_messages->shown.size(), 1);
}

void tst_frmsicher::logoOpensTheInfoBox_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("click") << false;
    QTest::newRow("space while focused") << true;
}

void tst_frmsicher::logoOpensTheInfoBox()
{
    QFETCH(bool, byKey);
    QStringList seen;
    // Registered before the logo is pressed, since the modal box keeps that call from returning
    // until it is closed. The handler therefore has to close the box on both paths, and seen is
    // filled by the time it is compared.
    zelvin::test::onNextModal([&seen](QWidget* modal) {
        auto* info = qobject_cast<frmInfo*>(modal);
        if (!info) {
            seen << QStringLiteral("not the info box: ") + modal->objectName();
            modal->close();
            return;
        }
        // Seven entries in a fixed order. The sixth is the number of lines in the address label,
        // so the comparison expects "5" without repeating the text.
        seen << info->windowTitle() << info->lblTitel->text() << info->lblRelease->text() << info->cmdEnde->text()
             << (info->cmdEnde->isDefault() ? QStringLiteral("default") : QStringLiteral("not default"))
             << QString::number(info->lblAdresse->text().split(u'\n').size())
             << ((info->windowFlags() & Qt::WindowCloseButtonHint) ? QStringLiteral("close box")
                                                                   : QStringLiteral("no close box"));
        QTest::mouseClick(info->cmdEnde, Qt::LeftButton);
    });
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    if (byKey) {
        // The focus is set explicitly because it rests on cmdOK at start.
        m_dialog->Picture1->setFocus();
        QTest::keyClick(m_dialog->Picture1, Qt::Key_Space);
    } else {
        QTest::mouseClick(m_dialog->Picture1, Qt::LeftButton);
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("Info"), QStringLiteral("Sicherungsprogramm"), QStringLiteral("Release 1.0.5"),
                                QStringLiteral("Na und?"), QStringLiteral("default"), QStringLiteral("5"),
                                QStringLiteral("no close box")}));
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_frmsicher::enterInADirectoryPickerOpensTheDirectory()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QVERIFY(QDir(m_folders->app()).mkdir(QStringLiteral("Unterordner")));
    QVERIFY(m_dialog->dirAnwendung->setPath(m_folders->app())); // lists the new folder
    DirectoryPicker* picker = m_dialog->dirAnwendung;
    // The search is recursive because the drive is the top item and the folder lies several levels
    // below it.
    const QList<QTreeWidgetItem*> found = picker->findItems(QStringLiteral("Unterordner"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    // Making the item current does not open it: the path is expected to change with the Enter key,
    // so the spy is created after this line and should count one signal.
    picker->setCurrentItem(found.first());
    QSignalSpy changed(picker, &DirectoryPicker::pathChanged);

    QTest::keyClick(picker, Qt::Key_Return);

    QCOMPARE(picker->path(), m_folders->app() + QStringLiteral("/Unterordner"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(picker->currentItem()->text(0), QStringLiteral("Unterordner"));
    QCOMPARE(picker->topLevelItem(0)->text(0), driveOf(m_folders->app()));
    // Enter opened the folder and did not press the default button.
    QVERIFY(m_messages->shown.isEmpty());
    // The two directory pickers are independent: opening a folder in one leaves the other where it
    // was.
    QCOMPARE(m_dialog->dirSicher->path(), m_folders->app());
}

void tst_frmsicher::choosingADrive()
{
    const QString home = driveOf(m_folders->app());
    // Moves away from the start directory, so the return to this drive at the end can be told from
    // a reset to the application folder.
    QVERIFY(m_dialog->dirSicher->setPath(m_folders->backup()));

    // A drive that cannot be read: a message, and the pickers stay as they were.
    emit m_dialog->drvSicher->driveChosen(QStringLiteral("/no/such/drive"));
    // The signal is emitted directly, which allows a drive that the list does not offer.
    QCOMPARE(m_messages->texts(),
             QStringList{box(QStringLiteral("Zezezu"), QStringLiteral("plain"),
                             {QStringLiteral("Das Laufwerk „/no/such/drive“ kann nicht gelesen werden.")})});
    QCOMPARE(m_dialog->dirSicher->path(), m_folders->backup());
    QCOMPARE(m_dialog->drvSicher->drive(), home);

    QString other;
    // Looks for a drive other than the home one that driveOf() maps to itself, so that the later
    // comparison of drives is exact. With several matches the last one is used.
    for (const QString& drive : readableDrives()) {
        if (drive != home && !driveOf(drive).isEmpty() && driveOf(drive) == drive)
            other = drive;
    }
    // The check of the unreadable drive has already run by now, and just the rest is skipped.
    if (other.isEmpty())
        QSKIP("only one readable file system is mounted here");
    // Another drive shows its top directory; going back shows the directory last used there.
    emit m_dialog->drvSicher->driveChosen(other);
    QCOMPARE(m_dialog->dirSicher->path(), other);
    QCOMPARE(m_dialog->drvSicher->drive(), other);
    QCOMPARE(m_dialog->dirAnwendung->path(), m_folders->app());
    emit m_dialog->drvSicher->driveChosen(home);
    // Not the top of the drive but the folder chosen at the beginning, so the last directory is
    // remembered for each drive.
    QCOMPARE(m_dialog->dirSicher->path(), m_folders->backup());
    QCOMPARE(m_messages->shown.size(), 1);
}

void tst_frmsicher::endAndEscapeClose_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Ende clicked") << false;
    QTest::newRow("Escape in a picker") << true;
}

void tst_frmsicher::endAndEscapeClose()
{
    QFETCH(bool, escape);
    m_dialog->show();
    // Focus and key events need an active window, hence the wait below before any key is sent.
    QApplication::setActiveWindow(m_dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    if (escape) {
        m_dialog->dirSicher->setFocus();
        // Sent to the widget that really has the focus, to show that the picker does not keep
        // Escape for itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(m_dialog->cmdEnde, Qt::LeftButton);
    }
    QVERIFY(!m_dialog->isVisible());
    // Closing must report its end once, not once for the key or click and again for the window.
    QCOMPARE(finished.size(), 1);
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_frmsicher::accessKeyPressesOKFromAPicker()
{
    m_dialog->show();
    QApplication::setActiveWindow(m_dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    // Alt+O is the access key of "&OK", also while a picker has the focus (it must not search for "o").
    m_dialog->dirSicher->setFocus();
    QTest::keyClick(m_dialog->dirSicher, Qt::Key_O, Qt::AltModifier);
    // Both pickers are still at the start directory, so the refusal proves that OK was pressed
    // without any file being touched. A shortcut presses the button with a short animation, so the
    // box may come after keyClick() returns, and the comparison is retried while events are
    // processed.
    QTRY_COMPARE(m_messages->texts(), QStringList{wrongChoice});
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmsicher)

#include "tst_frmsicher.moc"
