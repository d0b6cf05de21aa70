#pragma once

#include <QComboBox>
#include <QTreeWidget>

namespace zezezu {

// A drive picker: the mount points of the readable file systems. The list is read again each time
// it opens, so a medium mounted meanwhile appears.
class DrivePicker : public QComboBox {
    Q_OBJECT
public:
    explicit DrivePicker(QWidget* parent = nullptr);

    QString drive() const { return currentText(); }
    void setDrive(const QString& drive);
    void showPopup() override;

signals:
    // The user chose a drive.
    void driveChosen(const QString& drive);

private:
    void refresh();
};

// A directory picker: the directories from the drive's mount point down to the current directory,
// and below it the directories it holds. Double click or Enter on an entry makes it the current one.
class DirectoryPicker : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryPicker(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Makes dir the current directory; false (and nothing changes) when it cannot be listed.
    bool setPath(const QString& dir);

signals:
    void pathChanged(const QString& path);
    // The user tried to open a directory that cannot be listed.
    void unreadable(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(QTreeWidgetItem* item);

    QString m_path;
};

} // namespace zezezu
