#include "filetowrite.h"

#include "common/messages.h"
#include "core/widgets/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace zelvin {

QString askFileToWrite(MessageService& messages, QWidget* parent, const FileToWrite& what)
{
    const QString ending = u'.' + what.ending;
    QString start = what.proposal;
    for (;;) {
        QFileDialog dialog(parent, what.title);
        dialog.setObjectName(what.dialogName);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(what.filter);
        dialog.setDirectory(QFileInfo(start).absolutePath());
        dialog.selectFile(QFileInfo(start).fileName());
        if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        QString file = dialog.selectedFiles().constFirst();
        if (file.endsWith(ending, Qt::CaseInsensitive))
            return file; // the dialog has asked before replacing it
        file += ending;
        if (!QFileInfo::exists(file))
            return file;
        const Answer replace = messages.show(
            {{QStringLiteral("Die Datei „%1“ ist bereits vorhanden.").arg(QFileInfo(file).fileName()),
              QStringLiteral("Soll sie ersetzt werden?")},
             MessageIcon::Exclamation,
             MessageButtons::YesNo});
        if (replace == Answer::Yes)
            return file;
        start = file;
    }
}

} // namespace zelvin
