#pragma once

#include "core/database.h"
#include "testledger.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <utility>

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

    // A real ledger from data/schema.sql of at least minimumSize bytes: bookings with remarks drawn
    // from seed are added until the file is that long, so different seeds give different files.
    // extraSql runs after the schema (to make a file that lacks something).
    static QByteArray ledger(qsizetype minimumSize, quint32 seed, const QString& extraSql = {})
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ledger.mdb"));
        zelvin::Database::create(path, zelvin::test::TestLedger::schemaScript() + extraSql);
        sqlite3* db = nullptr;
        sqlite3_stmt* insert = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, "
                           "GegenbuchungID) VALUES (1, 15, ?, '1997-05-01', ?, 0, 0)",
                           -1, &insert, nullptr);
        QRandomGenerator random(seed);
        for (int row = 0; filled(db) < minimumSize; ++row) {
            QByteArray remark(120, 'a');
            for (char& letter : remark)
                letter = char('a' + random.bounded(26));
            sqlite3_bind_int64(insert, 1, random.bounded(1000000) - 500000);
            sqlite3_bind_text(insert, 2, remark.constData(), int(remark.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                qFatal("cannot fill %s: %s", qPrintable(path), sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return read(path);
    }

    // An SQLite database of another program: the right format, none of the ledger's tables.
    static QByteArray foreignDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notizen.db"));
        zelvin::Database::create(path, QStringLiteral("CREATE TABLE Notizen (Text TEXT); INSERT INTO Notizen VALUES ('Milch');"));
        return read(path);
    }

    // The ledger with one page in the middle overwritten by random bytes, as a failing disk leaves it.
    static QByteArray withDamagedPage(QByteArray ledger)
    {
        const int pageSize = (uchar(ledger[16]) << 8) | uchar(ledger[17]);
        const qsizetype page = ledger.size() / pageSize / 2;
        QRandomGenerator random(page);
        for (qsizetype i = page * pageSize; i < (page + 1) * pageSize; ++i)
            ledger[i] = char(random.bounded(256));
        return ledger;
    }

    // Random bytes, no header of any kind.
    static QByteArray randomBytes(qsizetype size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator random(seed);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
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
    static qint64 filled(sqlite3* db)
    {
        qint64 pages = 0, pageSize = 0;
        for (auto [pragma, value] : {std::pair{"PRAGMA page_count", &pages}, std::pair{"PRAGMA page_size", &pageSize}}) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr);
            if (sqlite3_step(statement) == SQLITE_ROW)
                *value = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        return pages * pageSize;
    }

    QTemporaryDir m_dir;
};
