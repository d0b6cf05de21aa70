// The backup tool under the crash harness: backups and restores killed at any moment must leave the
// database and the backup file each either as they were or completely replaced, never cut short, and
// no more than the one temporary file of the copy that was killed.
//
// The tool's files live in their own folders beside the harness's ledger (which the tool never
// touches: the child holds it open, with the ledger's lock): app/ with the database, sicher/ with the
// backup. Two versions of the database take turns, so every copy changes its target.

#include "crashharness.h"

#include "backupfiles.h"
#include "core/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

namespace zelvin::test::crash {

namespace {

struct Folders {
    QString app;
    QString backup;
    QString database() const { return app + QStringLiteral("/zelvin.mdb"); }
    QString backupFile() const { return backup + QStringLiteral("/Zelvin.dat"); }
    QString staging() const { return app + QStringLiteral("/staging"); }
    QString failure() const { return backup + QStringLiteral("/../failure.txt"); }
};

Folders foldersBeside(const Database& db)
{
    const QString base = QFileInfo(db.path()).absolutePath() + QStringLiteral("/zezezu");
    return {base + QStringLiteral("/app"), base + QStringLiteral("/sicher")};
}

// Version 0 or 1 of the database: an SQLite header and a few megabytes, of different lengths, so that
// a copy takes long enough to be hit by a kill in the middle.
QByteArray version(int which)
{
    const qsizetype size = which == 0 ? 3 * 1024 * 1024 + 1000 : 2 * 1024 * 1024 + 5;
    QList<quint32> words((size + 3) / 4);
    QRandomGenerator(which + 1).fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.constData()), size);
    bytes.replace(0, 16, QByteArray("SQLite format 3", 16));
    return bytes;
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a whole file beside its place and renames it there, as a ledger session leaves its database
// complete (its journal makes it so; this stands in for that).
void replaceWhole(const QString& path, const QByteArray& bytes, const QString& staging)
{
    QFile file(staging);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()
        || ::fsync(file.handle()) != 0)
        qFatal("cannot write %s", qPrintable(staging));
    file.close();
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("cannot rename %s", qPrintable(staging));
}

void prepare(Database& db)
{
    const Folders folders = foldersBeside(db);
    QDir().mkpath(folders.app);
    QDir().mkpath(folders.backup);
    replaceWhole(folders.database(), version(0), folders.staging());
    replaceWhole(folders.backupFile(), version(1), folders.staging());
}

void run(Database& db, QRandomGenerator& random)
{
    const Folders folders = foldersBeside(db);
    // Between two copies the user works with the ledger: when database and backup are alike, the
    // database becomes the other version.
    const QByteArray current = read(folders.database());
    if (current == read(folders.backupFile()))
        replaceWhole(folders.database(), version(current == version(0) ? 1 : 0), folders.staging());

    const bool backingUp = random.bounded(2) == 0;
    const zezezu::Outcome problem = backingUp ? zezezu::backUp(folders.app, folders.backup)
                                              : zezezu::restore(folders.app, folders.backup);
    if (problem) {
        // The parent's check reports it: a copy without a reason to fail failed.
        QFile failure(folders.failure());
        if (failure.open(QIODevice::WriteOnly | QIODevice::Append))
            failure.write(QStringLiteral("%1: %2 - %3\n")
                              .arg(backingUp ? QStringLiteral("backup") : QStringLiteral("restore"))
                              .arg(problem->number)
                              .arg(problem->text)
                              .toUtf8());
    }
}

QStringList check(Database& db)
{
    const Folders folders = foldersBeside(db);
    const QByteArray versions[2] = {version(0), version(1)};
    QStringList broken;
    for (const QString& path : {folders.database(), folders.backupFile()}) {
        const QByteArray bytes = read(path);
        if (bytes != versions[0] && bytes != versions[1])
            broken << QStringLiteral("%1 is neither the old nor the new file (%2 bytes)").arg(path).arg(bytes.size());
    }

    const QRegularExpression temporary(QStringLiteral("^\\.zezezu-"));
    const auto look = [&](const QString& dir, const QStringList& allowed) {
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (names.filter(temporary).size() > 1)
            broken << QStringLiteral("%1 keeps the temporary files of earlier copies: %2").arg(dir, names.join(u' '));
        for (const QString& name : names) {
            if (!allowed.contains(name) && !temporary.match(name).hasMatch())
                broken << QStringLiteral("%1 holds a file it should not: %2").arg(dir, name);
        }
    };
    look(folders.app, {QStringLiteral("zelvin.mdb"), QStringLiteral("staging")});
    look(folders.backup, {QStringLiteral("Zelvin.dat")});

    const QByteArray failures = read(folders.failure());
    if (!failures.isEmpty())
        broken << QStringLiteral("a copy failed: %1").arg(QString::fromUtf8(failures));
    return broken;
}

const Registration backup({QStringLiteral("backup"), prepare, run, check});

} // namespace

} // namespace zelvin::test::crash
