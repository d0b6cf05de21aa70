/*
 * Ties the ledger to the generation functions: it reads and stores where backups go, writes them,
 * and restores in two stages. prepareRestore leaves the unpacked copy under a fixed name in the
 * program directory, and restorePending looks for that name at a later start. The file itself is
 * the only link between the two stages, so both must take the name from pendingRestorePath and be
 * given the same program directory.
 */
#include "automaticbackup.h"

#include "core/database.h"
#include "core/programsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace zelvin {

QString BackupPlace::defaultFolder(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("Sicherungen"));
}

BackupPlace BackupPlace::of(const QString& programDir)
{
    const ProgramSettings settings(programDir);
    BackupPlace place;
    place.folder = settings.value(setting::backupFolder);
    // An empty setting stands for the default folder; save() writes it that way.
    if (place.folder.isEmpty())
        place.folder = defaultFolder(programDir);
    const generations::BackupKey key = generations::BackupKey::fromText(settings.value(setting::backupKey));
    if (key.isValid())
        place.key = key;
    return place;
}

bool BackupPlace::save(const QString& programDir) const
{
    ProgramSettings settings(programDir);
    // The default is stored as empty, not as a path, so it is worked out anew from whatever
    // program directory is in use. The comparison is by text: another spelling of the same folder
    // is stored as a chosen one.
    settings.setValue(setting::backupFolder, folder == defaultFolder(programDir) ? QString() : folder);
    settings.setValue(setting::backupKey, key ? key->toText() : QString());
    return settings.save();
}

generations::Written backUpLedger(const Database& db, const QString& programDir, const QDateTime& now,
                                  const generations::Progress& progress)
{
    // The settings are read at each call, so a changed folder or key applies from the next backup
    // on.
    const BackupPlace place = BackupPlace::of(programDir);
    return generations::writeGeneration(db.path(), place.folder, now, place.key, QFileInfo(db.path()).absolutePath(),
                                        progress);
}

QString pendingRestorePath(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("zelvin-wiederherstellen.mdb"));
}

generations::Unpacked prepareRestore(const generations::Generation& generation, const QString& password,
                                     const QString& programDir, const generations::Progress& progress)
{
    generations::Unpacked unpacked = generations::unpackGeneration(generation, password, programDir, progress);
    // Until unpacking has succeeded, a restore chosen earlier stays untouched.
    if (unpacked.result != generations::Result::Done)
        return unpacked;
    const QString pending = pendingRestorePath(programDir);
    // On POSIX systems rename() replaces an existing target in one step, so an earlier pending
    // restore gives way to this one. QFile::rename would refuse if the name were taken.
    if (::rename(QFile::encodeName(unpacked.path).constData(), QFile::encodeName(pending).constData()) != 0) {
        // The unpacked copy would otherwise stay behind under its own name.
        QFile::remove(unpacked.path);
        unpacked.result = generations::Result::Failed;
        unpacked.message = QStringLiteral("Die Sicherung kann nicht neben die Datenbank gelegt werden (%1).")
                               .arg(QString::fromLocal8Bit(strerror(errno)));
        return unpacked;
    }
    // After the rename the old path no longer exists, so the caller gets the new one.
    unpacked.path = pending;
    return unpacked;
}

std::optional<generations::Swapped> restorePending(const QString& programDir, const QString& ledgerPath,
                                                   const QDateTime& now)
{
    const QString pending = pendingRestorePath(programDir);
    // An empty optional means no restore was waiting; a refused one comes back as a Swapped with a
    // message.
    if (!QFileInfo(pending).isFile())
        return std::nullopt;
    // It was checked when it was chosen; it is checked again, since it waited on the disk since then.
    const generations::Checked checked = generations::checkCopy(pending, generations::Depth::Quick);
    if (!checked.contents) {
        // Removing the damaged copy keeps the next start from refusing it again. The ledger has
        // not been touched at this point.
        QFile::remove(pending);
        generations::Swapped refused;
        refused.message = QStringLiteral("Die zur Wiederherstellung gewählte Sicherung ist inzwischen beschädigt "
                                         "und wurde nicht wiederhergestellt: %1")
                              .arg(checked.problem);
        return refused;
    }
    // The default folder is used here even when the settings name another one for backups.
    return generations::swapInGeneration(pending, ledgerPath, BackupPlace::defaultFolder(programDir), now);
}

} // namespace zelvin
