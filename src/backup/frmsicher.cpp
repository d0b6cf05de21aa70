/*
 * Lets the user choose a backup directory, an application directory and a direction, and copies
 * the ledger's database one way or the other. The constructor first builds the columns and
 * buttons, then sets the tab order, the start directories and the connections, which all need the
 * finished controls. Each drive picker is tied to its directory picker, and both pairs share
 * m_currentDirOfDrive, the directory last opened on each drive. OK checks the directories, asks
 * before replacing a backup or restoring one that was found, and leaves the copying to the
 * namespace's free functions, whose Outcome becomes a message.
 */
#include "frmsicher.h"

#include "backupfiles.h"
#include "drives.h"
#include "frmgenerationen.h"
#include "frminfo.h"
#include "pickers.h"
#include "pictures.h"
#include "common/centring.h"
#include "common/findfile.h"
#include "common/messages.h"
#include "common/optiongroup.h"
#include "common/readablecolour.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace zezezu {

using zelvin::Answer;
using zelvin::MessageButtons;
using zelvin::MessageIcon;

namespace {

// Also the heading the window starts with, so it has to fit the direction checked in
// buildDirectionColumn().
const QString backUpText =
    QStringLiteral("Bitte wählen Sie das Verzeichnis aus, in welchem die Daten gesichert werden sollen.");
const QString restoreText =
    QStringLiteral("Bitte wählen Sie das Verzeichnis aus, von welchem die Daten geladen werden sollen.");

// Returns the control with its own type, so that creating, naming and assigning it fit into one
// expression.
template <typename Control>
Control* named(Control* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

// The label belongs to parent. Its text wraps because placePickerColumn() gives the heading a
// fixed width and height.
QLabel* heading(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = named(new QLabel(text, parent), name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The width of the two picker columns.
int columnWidth(const QWidget* window)
{
    // Measured in characters of the window's font instead of pixels, so the columns grow with a
    // larger font.
    return window->fontMetrics().averageCharWidth() * 38;
}

// Canonical paths have links and ".." resolved: if /media/a is a link to /home/b, both give
// /home/b and count as the same directory. A path that does not exist has an empty canonical path;
// then the absolute paths are compared as text, without following links.
bool samePath(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The wait cursor while a file is copied.
class WaitCursor {
public:
    // Override cursors form a stack, so each one set needs exactly one restore. The destructor
    // does it on every way out of the block.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one that somebody else had set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

frmSicher::frmSicher(MessageService& messages, const QString& startDir, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_messages(messages)
{
    setObjectName(QStringLiteral("frmSicher"));
    setWindowTitle(QStringLiteral("Sicherungsprogramm"));

    // Three columns: the backup on the left, the direction in the middle, the application on the
    // right; the buttons below them.
    auto* columns = new QGridLayout;
    // These calls and buildButtons() create the controls; the tab order and the connections
    // further down use their pointers, so they have to come later.
    buildBackupColumn(columns);
    buildDirectionColumn(columns);
    buildApplicationColumn(columns);
    columns->setHorizontalSpacing(fontMetrics().averageCharWidth() * 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addSpacing(fontMetrics().height());
    layout->addLayout(buildButtons());
    // The window takes the size its layout asks for: the user cannot resize it, and it follows
    // when the size line needs more height.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each call links only two controls, so each starts with the control the one before ended
    // with. A control added in between needs both neighbouring links changed.
    setTabOrder(cmdOK, cmdEnde);
    setTabOrder(cmdEnde, dirSicher);
    setTabOrder(dirSicher, drvSicher);
    setTabOrder(drvSicher, drvAnwendung);
    setTabOrder(drvAnwendung, dirAnwendung);
    setTabOrder(dirAnwendung, optSichern);
    setTabOrder(optSichern, optLaden);
    setTabOrder(optLaden, Picture1);
    setTabOrder(Picture1, cmdSicherungen);

    // Comes before the connections below, so the start paths set in it do not reach showSize().
    // The call near the end fills the size line once, when everything is in place.
    startPickersAt(startDir);
    // The size line says what the chosen copy needs: it follows both directories and the direction.
    connect(dirAnwendung, &DirectoryPicker::pathChanged, this, &frmSicher::showSize);
    connect(dirSicher, &DirectoryPicker::pathChanged, this, &frmSicher::showSize);
    // The left column serves both directions, so its heading and the descriptions that screen
    // readers use have to change together. The two connections below keep copies of this lambda,
    // which holds only this and so outlives the constructor.
    const auto directionText = [this](const QString& text) {
        lblText->setText(text);
        drvSicher->setAccessibleDescription(text);
        dirSicher->setAccessibleDescription(text);
        showSize();
    };
    // clicked comes only from the user's choice. A setChecked() in the code would move the radio
    // button but leave the heading and the size line as they were.
    connect(optSichern, &QRadioButton::clicked, this, [directionText] { directionText(backUpText); });
    connect(optLaden, &QRadioButton::clicked, this, [directionText] { directionText(restoreText); });
    connect(Picture1, &ClickablePicture::clicked, this, &frmSicher::Picture1_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSicher::cmdOK_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &frmSicher::cmdEnde_Click);
    connect(cmdSicherungen, &QPushButton::clicked, this, &frmSicher::cmdSicherungen_Click);

    adjustSize();
    zelvin::centreOnScreen(this);
    // Without a database in the start directory sizeLine() gives an empty text, and the label
    // stays empty.
    showSize();
    cmdOK->setFocus();
}

// A column of drive and directory pickers under its heading, in the grid's rows 0, 2 and 3 to 7.
void frmSicher::placePickerColumn(QGridLayout* columns, int column, QLabel* heading, DrivePicker* drives,
                                  DirectoryPicker* directories)
{
    // The list's type is written out because the controls have different classes, from which a
    // braced list could not deduce a common one.
    for (QWidget* picker : std::initializer_list<QWidget*>{drives, directories})
        picker->setAccessibleDescription(heading->text());
    for (QWidget* control : std::initializer_list<QWidget*>{heading, drives, directories})
        control->setFixedWidth(columnWidth(this));
    // A fixed height of four lines keeps the pickers of both columns level, and in place when the
    // left heading changes with the direction.
    heading->setFixedHeight(fontMetrics().height() * 4);
    directories->setFixedHeight(fontMetrics().height() * 14);
    columns->addWidget(heading, 0, column);
    // Row 1 is left free here: the backup column puts its size line there, and the logo in the
    // middle reaches down into it.
    columns->addWidget(drives, 2, column);
    columns->addWidget(directories, 3, column, 5, 1);
}

// Where the copy goes to (or, when loading, comes from), with the room the copy needs.
void frmSicher::buildBackupColumn(QGridLayout* columns)
{
    lblText = heading(this, QStringLiteral("lblText"), backUpText);
    lblGroesse = named(new QLabel(this), QStringLiteral("lblGroesse"));
    lblGroesse->setAlignment(Qt::AlignCenter);
    lblGroesse->setWordWrap(true);
    lblGroesse->setAccessibleDescription(QStringLiteral("Benötigter Speicherplatz"));
    drvSicher = named(new DrivePicker(this), QStringLiteral("drvSicher"));
    dirSicher = named(new DirectoryPicker(this), QStringLiteral("dirSicher"));
    // Accessible names: each picker's column heading tells what it is for.
    drvSicher->setAccessibleName(QStringLiteral("Laufwerk der Sicherung"));
    dirSicher->setAccessibleName(QStringLiteral("Verzeichnis der Sicherung"));
    lblGroesse->setFixedWidth(columnWidth(this));
    // Holds the room for about three lines even while the label is empty, so the pickers below do
    // not jump when a text of another length appears.
    lblGroesse->setMinimumHeight(fontMetrics().height() * 3);
    placePickerColumn(columns, 0, lblText, drvSicher, dirSicher);
    columns->addWidget(lblGroesse, 1, 0);
}

// The logo, and the two directions of the copy, each with its arrow.
void frmSicher::buildDirectionColumn(QGridLayout* columns)
{
    Picture1 = named(new ClickablePicture(this), QStringLiteral("Picture1"));
    Picture1->setPixmap(zezezuLogo(QSize(64, 64)));
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setAccessibleName(QStringLiteral("Logo: Info über das Sicherungsprogramm"));

    optSichern = named(new QRadioButton(QStringLiteral("Ich möchte meine Daten sichern."), this),
                       QStringLiteral("optSichern"));
    // Green for a backup, red for a restore, as drawn; lightened on a dark desktop so they stay readable.
    const QColor backupColour = zelvin::readableOn(palette(), QColor(0, 128, 0));
    // Each colour is worked out once and used for both the radio button and its arrow, so that the
    // two match.
    const QColor restoreColour = zelvin::readableOn(palette(), QColor(192, 0, 0));
    // name() gives the colour in the form a style sheet takes: QColor(0, 128, 0), if left as it
    // is, becomes #008000.
    optSichern->setStyleSheet(QStringLiteral("QRadioButton { color: %1; }").arg(backupColour.name()));
    QFont larger = optSichern->font();
    larger.setPointSizeF(larger.pointSizeF() + 2);
    optSichern->setFont(larger);
    // Has to agree with backUpText as the first heading. showSize() and cmdOK_Click() read the
    // direction from this button alone.
    optSichern->setChecked(true);
    const QSize arrowSize(fontMetrics().averageCharWidth() * 16, fontMetrics().height() * 2);
    imgPfeilSichern = named(new QLabel(this), QStringLiteral("imgPfeilSichern"));
    // The arrows follow the order of the columns: the backup is on the left and the application on
    // the right, so a backup points left and a restore right.
    imgPfeilSichern->setPixmap(arrow(arrowSize, backupColour, ArrowDirection::Left));
    imgPfeilSichern->setAlignment(Qt::AlignCenter);
    imgPfeilSichern->setAccessibleName(QStringLiteral("Pfeil von der Anwendung zur Sicherung"));

    optLaden = named(new QRadioButton(QStringLiteral("Ich möchte meine gesicherten Daten wiederherstellen."), this),
                     QStringLiteral("optLaden"));
    optLaden->setStyleSheet(QStringLiteral("QRadioButton { color: %1; }").arg(restoreColour.name()));
    imgPfeilLaden = named(new QLabel(this), QStringLiteral("imgPfeilLaden"));
    imgPfeilLaden->setPixmap(arrow(arrowSize, restoreColour, ArrowDirection::Right));
    imgPfeilLaden->setAlignment(Qt::AlignCenter);
    imgPfeilLaden->setAccessibleName(QStringLiteral("Pfeil von der Sicherung zur Anwendung"));
    zelvin::optionGroup(this, {optSichern, optLaden});

    columns->addWidget(Picture1, 0, 1, 2, 1);
    columns->addWidget(optSichern, 2, 1, 2, 1, Qt::AlignBottom | Qt::AlignLeft);
    columns->addWidget(imgPfeilSichern, 4, 1);
    columns->addWidget(optLaden, 5, 1, Qt::AlignBottom | Qt::AlignLeft);
    columns->addWidget(imgPfeilLaden, 6, 1);
    // The directory pickers reach from row 3 to row 7. The last row takes up the height to spare,
    // so that the radio buttons and arrows stay together above it instead of being spread out.
    columns->setRowStretch(7, 1);
}

// Where the ledger's database is.
void frmSicher::buildApplicationColumn(QGridLayout* columns)
{
    // Unlike the left heading this one stays the same in both directions, since the application
    // directory is asked for either way.
    Label1 = heading(this, QStringLiteral("Label1"),
                     QStringLiteral("Bitte wählen Sie das Verzeichnis aus, in welchem sich die Anwendung "
                                    "\"Das Mervandil\" befindet."));
    drvAnwendung = named(new DrivePicker(this), QStringLiteral("drvAnwendung"));
    dirAnwendung = named(new DirectoryPicker(this), QStringLiteral("dirAnwendung"));
    drvAnwendung->setAccessibleName(QStringLiteral("Laufwerk der Anwendung"));
    dirAnwendung->setAccessibleName(QStringLiteral("Verzeichnis der Anwendung"));
    placePickerColumn(columns, 2, Label1, drvAnwendung, dirAnwendung);
}

// The layout comes back without a parent; the constructor's addLayout() takes it over.
QHBoxLayout* frmSicher::buildButtons()
{
    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    // The generations the ledger writes by itself, beside the copy the tool makes.
    cmdSicherungen = named(new QPushButton(QStringLiteral("&Sicherungen ..."), this), QStringLiteral("cmdSicherungen"));
    // Enter presses OK unless another button has the focus.
    cmdOK->setDefault(true);
    // Has to run before the spacing below is worked out, which takes the larger of the size hint
    // and this minimum: with a hint of 90 and a minimum of 112 pixels it is 112, with a hint of
    // 130 it is 130.
    for (QPushButton* button : {cmdOK, cmdEnde, cmdSicherungen})
        button->setMinimumWidth(fontMetrics().averageCharWidth() * 16);

    auto* buttons = new QHBoxLayout;
    // As wide as "Sicherungen ..." on the right, so that OK and Ende stay in the middle.
    buttons->addSpacing(cmdSicherungen->sizeHint().expandedTo(cmdSicherungen->minimumSize()).width());
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addSpacing(fontMetrics().averageCharWidth() * 4);
    buttons->addWidget(cmdEnde);
    buttons->addStretch();
    buttons->addWidget(cmdSicherungen);
    return buttons;
}

// Both directory pickers start at the start directory, both drive pickers at its drive. A drive
// chosen opens its current directory; a directory that cannot be read is reported.
void frmSicher::startPickersAt(const QString& startDir)
{
    // A relative start directory is completed here, since the path also serves as the remembered
    // directory of its drive.
    const QString start = QFileInfo(startDir).absoluteFilePath();
    m_currentDirOfDrive.insert(driveOf(start), start);
    for (auto [drives, directories] : {std::pair{drvSicher, dirSicher}, std::pair{drvAnwendung, dirAnwendung}}) {
        // Both pairs begin at the same directory and go separate ways from then on; only the
        // remembered directories are shared. A folder opened on the left is thus where the right
        // side opens when the same drive is chosen there.
        directories->setPath(start);
        // Asks the picker for its path instead of using start, so the drive shown belongs to the
        // directory shown even if start could not be opened.
        drives->setDrive(driveOf(directories->path()));
        connect(drives, &DrivePicker::driveChosen, this,
                [this, drives, directories](const QString& drive) { chooseDrive(drives, directories, drive); });
        // Walking through the folders can lead onto another drive: with a file system mounted at
        // /media/usb, stepping from /media into usb changes the drive from / to /media/usb. The
        // path is stored under the drive it lies on, and the drive picker follows.
        connect(directories, &DirectoryPicker::pathChanged, this, [this, drives](const QString& path) {
            m_currentDirOfDrive.insert(driveOf(path), path);
            drives->setDrive(driveOf(path));
        });
        connect(directories, &DirectoryPicker::unreadable, this, [this](const QString& path) {
            m_messages.show({{QStringLiteral("Das Verzeichnis „%1“ kann nicht gelesen werden.").arg(path)}});
        });
    }
}

// Works from what the controls show at the moment, so it can be called after any change. It only
// reads the files' sizes and copies nothing.
void frmSicher::showSize()
{
    const CopyDirection direction = optSichern->isChecked() ? CopyDirection::BackUp : CopyDirection::Restore;
    const QString line = sizeLine(dirAnwendung->path(), dirSicher->path(), direction);
    if (line.isEmpty())
        return; // no database to back up: the line keeps what it showed
    lblGroesse->setText(line);
    // A screen reader gets the new text as the label's name, while the description set in
    // buildBackupColumn() goes on telling what the figure means.
    lblGroesse->setAccessibleName(line);
}

void frmSicher::chooseDrive(DrivePicker* drives, DirectoryPicker* directories, const QString& drive)
{
    // The remembered directory is tried first, then the top of the drive. If /media/usb/old was
    // remembered but has been deleted, the first call fails and the second opens /media/usb. For a
    // drive not visited yet, value() gives the drive itself.
    if (directories->setPath(m_currentDirOfDrive.value(drive, drive)) || directories->setPath(drive))
        return;
    // The drive cannot be read (no medium, no permission): the pickers stay where they were.
    drives->setDrive(driveOf(directories->path()));
    m_messages.show({{QStringLiteral("Das Laufwerk „%1“ kann nicht gelesen werden.").arg(drive)}});
}

void frmSicher::cmdOK_Click()
{
    const QString appDir = dirAnwendung->path();
    const QString backupDir = dirSicher->path();
    // Tested before anything is asked or opened. Links count too: two different spellings of one
    // directory are refused.
    if (samePath(appDir, backupDir)) {
        m_messages.show({{QStringLiteral("Das Verzeichnis, in welchem sich das Programm"),
                          QStringLiteral("'Das Mervandil' befindet, darf nicht mit dem "),
                          QStringLiteral("Verzeichnis identisch sein, auf welchem die"),
                          QStringLiteral("Sicherungskopie gespeichert werden soll.")},
                         MessageIcon::Information, MessageButtons::Ok, QStringLiteral("Falsche Auswahl")});
        return;
    }

    // Asked before the button is disabled, because a disabled widget loses the focus.
    const bool focusOnOK = cmdOK->hasFocus();
    // keyPressEvent() looks at this button as well, so Escape does nothing until it is enabled
    // again.
    cmdEnde->setEnabled(false);
    cmdOK->setEnabled(false);
    if (optSichern->isChecked())
        backUp(appDir, backupDir);
    else
        restore(appDir, backupDir);
    cmdEnde->setEnabled(true);
    cmdOK->setEnabled(true);
    showSize(); // a backup made or replaced changes what the next copy needs
    // Only after setEnabled(true), since a disabled button cannot take the focus. Where the focus
    // was elsewhere it is left alone.
    if (focusOnOK)
        cmdOK->setFocus();
}

void frmSicher::backUp(const QString& appDir, const QString& backupDir)
{
    // The lookup gives an empty path when there is no such file, and exists() is false for that,
    // so a first backup goes ahead without a question. The name is looked up as backupFile() does
    // it, so the question is about the file the copy will replace.
    if (exists(zelvin::findFileIgnoringCase(backupDir, QLatin1String(backupName)))) {
        const Answer answer =
            m_messages.show({{QStringLiteral("Soll die bestehende Datei überschrieben werden?")}, MessageIcon::Question,
                             MessageButtons::YesNo});
        // Any answer other than Yes ends here, before the database is opened or locked.
        if (answer != Answer::Yes) {
            m_messages.show({{QStringLiteral("Bitte wechseln Sie den Datenträger oder"),
                              QStringLiteral("wählen Sie ein anderes Ziel aus.")}});
            return;
        }
    }
    // Declared outside the block, so the result outlives the wait cursor. The block ends before a
    // message appears, which gives the normal cursor back for it.
    Outcome problem;
    {
        const WaitCursor wait;
        // The qualification is needed: inside the class the plain name means this member function,
        // which would call itself.
        problem = zezezu::backUp(appDir, backupDir);
    }
    if (problem)
        showProblem(*problem);
    else
        m_messages.show({{QStringLiteral("Datei erfolgreich gesichert.")}, MessageIcon::Information});
}

void frmSicher::restore(const QString& appDir, const QString& backupDir)
{
    if (exists(zelvin::findFileIgnoringCase(backupDir, QLatin1String(backupName)))) {
        const Answer answer = m_messages.show({{QStringLiteral("Die Datei wurde gefunden. Eine Wiederherstellung"),
                                                QStringLiteral("löscht die aktuellen Daten. Wollen Sie fortfahren?")},
                                               MessageIcon::Question, MessageButtons::YesNo});
        // As in backUp(), everything but Yes stops before a file is touched by the copy.
        if (answer != Answer::Yes) {
            m_messages.show({{QStringLiteral("Wiederherstellung wurde nicht durchgeführt!")}});
            return;
        }
    }
    // Without a backup file no question is asked: the copy finds no source and says so.
    Outcome problem;
    {
        // The block ends the wait cursor before the result is shown, as in backUp().
        const WaitCursor wait;
        problem = zezezu::restore(appDir, backupDir);
    }
    // An Outcome that holds a Problem means failure, an empty one success.
    if (problem)
        showProblem(*problem);
    else
        m_messages.show({{QStringLiteral("Datei erfolgreich wiederhergestellt.")}, MessageIcon::Information});
}

void frmSicher::showProblem(const Problem& problem)
{
    // The number is a system error number or one of the tool's own, such as NotEnoughSpace. The
    // text goes in last, so a "%1" in a file name it quotes is not taken for a place to fill.
    m_messages.show({{QStringLiteral("Es ist folgendes Problem aufgetreten:"),
                      QStringLiteral("%1 - %2").arg(problem.number).arg(problem.text), QString(),
                      QStringLiteral("Operation war nicht erfolgreich!")}});
}

void frmSicher::cmdEnde_Click()
{
    close();
}

void frmSicher::Picture1_Click()
{
    // exec() returns only when the box is closed, so it can live on the stack although this window
    // is its parent.
    frmInfo info(this);
    info.exec();
}

void frmSicher::cmdSicherungen_Click()
{
    // The dialog gets the directories as they are now and settles its folder from them; a later
    // opening starts from the paths chosen by then.
    frmGenerationen dialog(m_messages, dirAnwendung->path(), dirSicher->path(), this);
    dialog.exec();
    // A restored generation may have replaced the database, and with it the size that a backup
    // needs.
    showSize();
}

// Left to QDialog, Escape would close the window without regard to cmdEnde. It is therefore taken
// here in either case, and other keys, or Escape with a modifier, go on to the base class.
void frmSicher::keyPressEvent(QKeyEvent* event)
{
    // Escape acts as "Ende" (which is disabled while a copy runs).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (cmdEnde->isEnabled())
            cmdEnde->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zezezu
