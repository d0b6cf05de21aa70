#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zelvin {
class MessageService;
}

namespace zezezu {

using zelvin::MessageService;

// "Sicherungen wiederherstellen": the backup generations the ledger wrote (in the backup directory,
// or in the folder "Sicherungen" of the application directory), one of which is restored as the
// ledger after it was checked; the ledger as it was is kept as a generation of its own first.
class frmGenerationen : public QDialog {
    Q_OBJECT
public:
    frmGenerationen(MessageService& messages, const QString& appDir, const QString& backupDir, QWidget* parent = nullptr);

    QLabel* lblOrdner;
    QTreeWidget* lstSicherungen;
    QPushButton* cmdWiederherstellen;
    QPushButton* cmdSchliessen;

    // The password of an encrypted generation (nothing: cancelled); tests replace Qt's dialog.
    std::function<std::optional<QString>()> askPassword;

    // The folder whose generations are listed.
    const QString& folder() const { return m_folder; }

private:
    void list();
    void cmdWiederherstellen_Click();

    MessageService& m_messages;
    QString m_appDir;
    QString m_folder;
};

} // namespace zezezu
