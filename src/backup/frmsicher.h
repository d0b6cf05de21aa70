#pragma once

#include <QDialog>
#include <QMap>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zelvin {
class MessageService;
}

namespace zezezu {

// The tool's message boxes go through the service both programs share.
using zelvin::MessageService;

class ClickablePicture;
class DirectoryPicker;
class DrivePicker;
struct Problem;

// "Sicherungsprogramm": copies the ledger's database from the application directory (right) to the
// backup directory (left) as Zelvin.dat, or back.
class frmSicher : public QDialog {
    Q_OBJECT
public:
    // Both directory pickers start at startDir.
    explicit frmSicher(MessageService& messages, const QString& startDir, QWidget* parent = nullptr);

    QLabel* lblText;
    QLabel* lblGroesse;
    DrivePicker* drvSicher;
    DirectoryPicker* dirSicher;
    ClickablePicture* Picture1;
    QRadioButton* optSichern;
    QLabel* imgPfeilSichern;
    QRadioButton* optLaden;
    QLabel* imgPfeilLaden;
    QLabel* Label1;
    DrivePicker* drvAnwendung;
    DirectoryPicker* dirAnwendung;
    QPushButton* cmdOK;
    QPushButton* cmdEnde;
    QPushButton* cmdSicherungen;

public slots:
    void cmdOK_Click();
    void cmdEnde_Click();
    void Picture1_Click();
    void cmdSicherungen_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildBackupColumn(QGridLayout* columns);
    void buildDirectionColumn(QGridLayout* columns);
    void buildApplicationColumn(QGridLayout* columns);
    void placePickerColumn(QGridLayout* columns, int column, QLabel* heading, DrivePicker* drives,
                           DirectoryPicker* directories);
    QHBoxLayout* buildButtons();
    void startPickersAt(const QString& startDir);
    void showSize();
    void chooseDrive(DrivePicker* drives, DirectoryPicker* directories, const QString& drive);
    void backUp(const QString& appDir, const QString& backupDir);
    void restore(const QString& appDir, const QString& backupDir);
    void showProblem(const Problem& problem);

    MessageService& m_messages;
    // The current directory of each drive, as the pickers last showed it.
    QMap<QString, QString> m_currentDirOfDrive;
};

} // namespace zezezu
