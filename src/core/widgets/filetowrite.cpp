/*
 * Asks for a file to write and returns its path once the name is allowed and any replacement
 * confirmed; the chosen file itself is not touched here. Each round of askFileToWrite opens a
 * fresh dialog at the last name, completes the ending, tests the name against the kept files and
 * then asks about replacing. A refusal or a "Nein" leads to the next round. The folder travels
 * through the program settings: read before the first round, stored after the last.
 */
#include "filetowrite.h"

#include "common/messages.h"
#include "core/context.h"
#include "core/database.h"
#include "core/userfile.h"
#include "core/widgets/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

namespace zelvin {

namespace {

// The file the user named. Qt's own dialog reads a name with '"' as a list of names in quotes and
// keeps only what stands inside them; the name is then taken from its field as it was typed.
QString chosenFile(const QFileDialog& dialog)
{
    const QString selected = dialog.selectedFiles().value(0);
    // The field is found by its object name inside Qt's own dialog; where there is none, the
    // selected file is used as it is.
    const auto* typed = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A relative name is joined to the folder shown: a"b in /home/x gives /home/x/a"b. An absolute
    // one stays.
    if (typed && typed->text().contains(u'"'))
        return QDir(dialog.directory().absolutePath()).absoluteFilePath(typed->text());
    return selected;
}

// Where the dialog starts: the proposal, in the folder kept from the last time when there is one.
QString startingPoint(Context& context, const FileToWrite& what)
{
    if (!what.folder)
        return what.proposal;
    ProgramSettings settings(context.programDir);
    warnAboutSettingsOnce(context, settings.problem());
    // A stored folder that has since gone falls back to the proposal's own. With /b stored, the
    // proposal /a/x.csv becomes /b/x.csv.
    const QString folder = settings.value(*what.folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return what.proposal;
    return QDir(folder).filePath(QFileInfo(what.proposal).fileName());
}

void keepFolder(Context& context, const FileToWrite& what, const QString& file)
{
    if (!what.folder)
        return;
    ProgramSettings settings(context.programDir);
    settings.setValue(*what.folder, QFileInfo(file).absolutePath());
    settings.save();
    // Asked after save(), so that a problem in writing the settings is seen too.
    warnAboutSettingsOnce(context, settings.problem());
}

} // namespace

// A NUL would end the name early where the system reads paths as zero-terminated text, so it is
// replaced as well.
QString fileNameOf(QString title)
{
    return title.replace(u'/', u'-').replace(QChar(0), u'-');
}

KeptFiles keptFiles(const Context& context)
{
    return {context.programDir, context.db.path()};
}

QString askFileToWrite(Context& context, QWidget* parent, const FileToWrite& what)
{
    const QString ending = u'.' + what.ending;
    QString start = startingPoint(context, what);
    for (;;) {
        QFileDialog dialog(parent, what.title);
        dialog.setObjectName(what.dialogName);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilter(what.filter);
        dialog.setDirectory(QFileInfo(start).absolutePath());
        dialog.selectFile(QFileInfo(start).fileName());
        if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        QString file = chosenFile(dialog);
        // Added before the tests below, so that they judge the name that is returned: "x" is
        // tested as "x.csv".
        if (!file.endsWith(ending, Qt::CaseInsensitive))
            file += ending;
        // Kept before the tests, so that after a refusal or a "Nein" the dialog opens at this name
        // and not at the proposal.
        start = file;
        if (const auto refusal = refusalToWrite(file, keptFiles(context))) {
            context.messages.show({*refusal, MessageIcon::Exclamation, MessageButtons::Ok});
            continue;
        }
        const QFileInfo there(file);
        // exists() follows a link and is false when its target is gone; isSymLink() still catches
        // such a link.
        if (there.exists() || there.isSymLink()) {
            QStringList question{QStringLiteral("Die Datei „%1“ ist bereits vorhanden.").arg(there.fileName())};
            if (there.isSymLink()) {
                question << QStringLiteral("Sie verweist auf „%1“; ersetzt wird nur der Verweis, die Datei „%1“ bleibt unverändert.")
                                .arg(QDir::toNativeSeparators(there.symLinkTarget()));
            }
            question << QStringLiteral("Soll sie ersetzt werden?");
            if (context.messages.show({question, MessageIcon::Exclamation, MessageButtons::YesNo}) != Answer::Yes)
                continue;
        }
        // Reached only with an accepted name: cancelling leaves the stored folder as it was.
        keepFolder(context, what, file);
        return file;
    }
}

} // namespace zelvin
