#include "formatupgrade.h"

#include "database.h"
#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <iterator>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zelvin {

namespace {

// One step of the ledger's format, from `from` to from + 1: the statements that bring a file of the
// older format to the newer one. These steps and data/schema.sql are the only places that create
// tables; what a step creates, data/schema.sql creates the same way (tst_formatupgrade compares them).
struct FormatStep {
    int from;
    const char* statements;
};

constexpr FormatStep formatSteps[] = {
    {1, R"sql(
CREATE TABLE Merkmal (
    Name TEXT PRIMARY KEY,
    Wert TEXT
);
INSERT INTO Merkmal (Name, Wert) VALUES ('Waehrung', 'DM');
)sql"},
};

static_assert(std::size(formatSteps) == newestLedgerFormat - 1, "one step for every format before the newest");

QString inQuotes(const QString& path)
{
    return QStringLiteral("„%1“").arg(path);
}

DatabaseOpenError upgradeFailed(const QString& path, const QString& why)
{
    return DatabaseOpenError(QStringLiteral("Die Datenbank %1 muss für dieses Programm in ein neueres Format gebracht werden, "
                                            "doch das ist nicht gelungen: %2 Die Datei ist unverändert.")
                                 .arg(inQuotes(path), why));
}

// An SQLite connection of its own, closed when it goes out of scope.
class CopyConnection {
public:
    explicit CopyConnection(const QString& path, int flags)
    {
        m_status = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags, nullptr);
    }
    ~CopyConnection() { sqlite3_close(m_handle); }
    CopyConnection(const CopyConnection&) = delete;
    CopyConnection& operator=(const CopyConnection&) = delete;

    bool opened() const { return m_status == SQLITE_OK; }
    sqlite3* get() const { return m_handle; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }

    // The first column of the first row of a statement as text; empty on failure.
    QString text(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        QString result;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* m_handle = nullptr;
    int m_status = SQLITE_OK;
};

bool syncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Copies the open ledger page by page into a new file (SQLite's online backup: a consistent copy
// even while another program reads it) and checks the copy. Returns an empty text, or what failed.
QString writeCheckedCopy(const Database& db, const QString& target)
{
    CopyConnection copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!copy.opened())
        return copy.error();
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", db.handle(), "main");
    if (!backup)
        return copy.error();
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc));
    if (copy.text("PRAGMA quick_check") != QLatin1String("ok"))
        return QStringLiteral("Die Kopie ist beschädigt.");
    const QString bookings = copy.text("SELECT count(*) FROM Buchung");
    if (bookings != db.value(QStringLiteral("SELECT count(*) FROM Buchung")).toString())
        return QStringLiteral("Die Kopie enthält nicht alle Buchungen.");
    return {};
}

void keepCopy(const Database& db, int format)
{
    const QString target = upgradeCopyPath(db.path(), format);
    QTemporaryFile temporary(QFileInfo(target).dir().filePath(QStringLiteral(".zelvin-upgrade-XXXXXX")));
    if (!temporary.open()) {
        throw upgradeFailed(db.path(), QStringLiteral("Die Kopie %1 kann nicht angelegt werden (%2).")
                                           .arg(inQuotes(target), temporary.errorString()));
    }
    temporary.close();
    const QString why = writeCheckedCopy(db, temporary.fileName());
    if (!why.isEmpty())
        throw upgradeFailed(db.path(), QStringLiteral("Die Kopie %1 kann nicht geschrieben werden (%2).").arg(inQuotes(target), why));
    // link() gives the copy its name only where none is yet: a kept copy is never replaced.
    if (!syncToDisk(temporary.fileName())
        || ::link(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        throw upgradeFailed(db.path(), QStringLiteral("Die Kopie %1 kann nicht geschrieben werden (%2).")
                                           .arg(inQuotes(target), QString::fromLocal8Bit(strerror(errno))));
    }
    syncToDisk(QFileInfo(target).absolutePath());
}

void runStep(const Database& db, const FormatStep& step)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db.handle(), step.statements, nullptr, nullptr, &message);
    const QString text = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        throw engineError(sqlite3_extended_errcode(db.handle()), text);
}

} // namespace

QString upgradeCopyPath(const QString& ledgerPath, int format)
{
    const QFileInfo ledger(ledgerPath);
    const QString base = QStringLiteral("%1-v%2").arg(ledger.completeBaseName()).arg(format);
    const QString suffix = ledger.suffix().isEmpty() ? QString() : QLatin1Char('.') + ledger.suffix();
    QString name = base + suffix;
    for (int n = 2; QFileInfo::exists(ledger.dir().filePath(name)) || QFileInfo(ledger.dir().filePath(name)).isSymLink(); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return ledger.dir().filePath(name);
}

void upgradeLedgerFormat(const Database& db, int format)
{
    if (format >= newestLedgerFormat)
        return;
    keepCopy(db, format);
    try {
        Transaction transaction(db);
        for (const FormatStep& step : formatSteps) {
            if (step.from >= format)
                runStep(db, step);
        }
        db.run(QStringLiteral("PRAGMA user_version = %1").arg(newestLedgerFormat));
        transaction.commit();
    } catch (const Error& error) {
        throw upgradeFailed(db.path(), error.text());
    }
}

} // namespace zelvin
