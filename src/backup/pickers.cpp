/*
 * Fills the drive list and the directory tree and reports the user's choices as signals. The drive
 * list is rebuilt from readableDrives() whenever it opens. In the tree, each entry stores its full
 * path under Qt::UserRole; opening one sends that path through setPath(), which builds the whole
 * tree anew.
 */
#include "pickers.h"

#include "drives.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>

namespace zezezu {

DrivePicker::DrivePicker(QWidget* parent) : QComboBox(parent)
{
    refresh();
    // activated comes only from the user's choice, so setDrive() from code emits no driveChosen.
    connect(this, &QComboBox::activated, this, [this](int index) { emit driveChosen(itemText(index)); });
}

void DrivePicker::refresh()
{
    const QString chosen = currentText();
    // Clearing and refilling would otherwise report changes of the current entry that nobody made.
    const QSignalBlocker blocker(this);
    clear();
    addItems(readableDrives());
    if (!chosen.isEmpty())
        setDrive(chosen);
}

void DrivePicker::setDrive(const QString& drive)
{
    int index = findText(drive);
    if (index < 0) {
        // A drive that is no longer listed is added again, so the selection does not silently jump
        // to another one.
        addItem(drive);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void DrivePicker::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

DirectoryPicker::DirectoryPicker(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setIndentation(12);
    setItemsExpandable(false);
    // Every entry is always open: no expand or collapse marks.
    setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { open(item); });
}

bool DirectoryPicker::setPath(const QString& dir)
{
    // Gives each directory one spelling, "/home/anna/../bob" becoming "/home/bob", so the
    // comparison with m_path below is reliable.
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!isReadableDirectory(path))
        return false;

    clear();
    const QString root = driveOf(path);
    const QIcon openFolder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    auto* item = new QTreeWidgetItem(this, {root});
    item->setData(0, Qt::UserRole, root);
    item->setIcon(0, openFolder);
    QString reached = root;
    // For root /media/stick and path /media/stick/a/b this is "a/b", giving the nested entries
    // /media/stick, a and b. At the root itself it is ".", and no entry is added.
    const QString below = QDir(root).relativeFilePath(path);
    if (below != QLatin1String(".")) {
        for (const QString& part : below.split(u'/', Qt::SkipEmptyParts)) {
            // With "/" as root the joined text starts with two slashes, which cleanPath reduces to
            // one.
            reached = QDir::cleanPath(reached + u'/' + part);
            item = new QTreeWidgetItem(item, {part});
            item->setData(0, Qt::UserRole, reached);
            item->setIcon(0, openFolder);
        }
    }
    QTreeWidgetItem* current = item;
    const QIcon folder = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QStringList children =
        QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& child : children) {
        auto* entry = new QTreeWidgetItem(current, {child});
        entry->setData(0, Qt::UserRole, QDir::cleanPath(path + u'/' + child));
        entry->setIcon(0, folder);
    }
    expandAll();
    setCurrentItem(current);
    scrollToItem(current);

    // Setting the same directory again reloads its children but emits nothing.
    if (path != m_path) {
        m_path = path;
        emit pathChanged(m_path);
    }
    return true;
}

void DirectoryPicker::open(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Copied out first, because a successful setPath() clears the tree and deletes item.
    const QString dir = item->data(0, Qt::UserRole).toString();
    if (!setPath(dir))
        emit unreadable(dir);
}

void DirectoryPicker::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the chosen directory; it must not reach the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace zezezu
