#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

// Two folders for the backup tool: an application directory and a backup directory, with helpers to
// put files there and read them back.
class BackupFolders {
public:
    BackupFolders()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("app"));
        QDir(m_dir.path()).mkpath(QStringLiteral("sicher"));
    }

    QString root() const { return m_dir.path(); }
    QString app() const { return m_dir.filePath(QStringLiteral("app")); }
    QString backup() const { return m_dir.filePath(QStringLiteral("sicher")); }

    // Bytes that look like an SQLite database to the tool: its header, then random bytes.
    static QByteArray database(qsizetype size, quint32 seed)
    {
        QByteArray bytes("SQLite format 3", 16); // with the closing zero byte
        QRandomGenerator random(seed);
        bytes.reserve(size);
        while (bytes.size() < size)
            bytes.append(char(random.bounded(256)));
        bytes.truncate(size);
        return bytes;
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    // The file's bytes; a null QByteArray when it cannot be read.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = file.readAll();
        if (bytes.isNull())
            bytes = QByteArray(""); // an empty file is not a missing one
        return bytes;
    }

    // The names in a folder, hidden ones included, in code point order.
    static QStringList names(const QString& dir)
    {
        return sorted(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System));
    }
    static QStringList sorted(QStringList names)
    {
        names.sort(Qt::CaseSensitive);
        return names;
    }

private:
    QTemporaryDir m_dir;
};
