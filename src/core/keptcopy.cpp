#include "keptcopy.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <unistd.h>

namespace zelvin {

namespace {

// Pages copied between two reports of the progress: 2 MiB of the usual 4 KiB pages, a few milliseconds.
constexpr int pagesPerStep = 512;
// How often the caller hears of the check while it runs beside it.
constexpr std::chrono::milliseconds checkReportEvery{20};

QString inQuotes(const QString& path)
{
    return QStringLiteral("„%1“").arg(path);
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

// The check of a written copy: the engine's quick check, and as many bookings as the ledger holds
// (read through a connection of its own, so that the check can run beside the caller). Empty when
// the copy is good.
QString checkCopy(const CopyConnection& copy, const CopyConnection& ledger)
{
    if (copy.text("PRAGMA quick_check") != QLatin1String("ok"))
        return QStringLiteral("Die Kopie ist beschädigt.");
    if (copy.text("SELECT count(*) FROM Buchung") != ledger.text("SELECT count(*) FROM Buchung"))
        return QStringLiteral("Die Kopie enthält nicht alle Buchungen.");
    return {};
}

// Writes and checks the copy. Returns an empty text, or what failed; cancelled is set when the
// progress said so.
QString writeCheckedCopy(const Database& db, const QString& target, const CopyProgress& progress, bool& cancelled)
{
    CopyConnection copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!copy.opened())
        return copy.error();
    {
        sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", db.handle(), "main");
        if (!backup)
            return copy.error();
        int rc = SQLITE_OK;
        while (rc == SQLITE_OK) {
            rc = sqlite3_backup_step(backup, progress ? pagesPerStep : -1);
            const int total = sqlite3_backup_pagecount(backup);
            if ((rc == SQLITE_OK || rc == SQLITE_DONE) && progress && !progress(total - sqlite3_backup_remaining(backup), total)) {
                cancelled = true;
                break;
            }
        }
        sqlite3_backup_finish(backup);
        if (cancelled)
            return {};
        if (rc != SQLITE_DONE)
            return QString::fromUtf8(sqlite3_errstr(rc));
    }

    CopyConnection ledger(db.path(), SQLITE_OPEN_READONLY);
    if (!ledger.opened())
        return ledger.error();
    if (!progress)
        return checkCopy(copy, ledger);
    auto check = std::async(std::launch::async, [&] { return checkCopy(copy, ledger); });
    while (check.wait_for(checkReportEvery) != std::future_status::ready) {
        if (!cancelled && !progress(1, 1)) {
            cancelled = true;
            sqlite3_interrupt(copy.get());
            sqlite3_interrupt(ledger.get());
        }
    }
    const QString failure = check.get();
    return cancelled ? QString() : failure;
}

} // namespace

QString keptCopyPath(const QString& ledgerPath, const QString& tag)
{
    const QFileInfo ledger(ledgerPath);
    const QString base = QStringLiteral("%1-%2").arg(ledger.completeBaseName(), tag);
    const QString suffix = ledger.suffix().isEmpty() ? QString() : QLatin1Char('.') + ledger.suffix();
    QString name = base + suffix;
    for (int n = 2; QFileInfo::exists(ledger.dir().filePath(name)) || QFileInfo(ledger.dir().filePath(name)).isSymLink(); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return ledger.dir().filePath(name);
}

KeptCopy keepCheckedCopy(const Database& db, const QString& target, const CopyProgress& progress)
{
    KeptCopy outcome;
    QTemporaryFile temporary(QFileInfo(target).dir().filePath(QStringLiteral(".zelvin-copy-XXXXXX")));
    if (!temporary.open()) {
        outcome.failure = QStringLiteral("Die Kopie %1 kann nicht angelegt werden (%2).").arg(inQuotes(target), temporary.errorString());
        return outcome;
    }
    temporary.close();
    const QString why = writeCheckedCopy(db, temporary.fileName(), progress, outcome.cancelled);
    if (outcome.cancelled)
        return outcome;
    if (!why.isEmpty()) {
        outcome.failure = QStringLiteral("Die Kopie %1 kann nicht geschrieben werden (%2).").arg(inQuotes(target), why);
        return outcome;
    }
    // link() gives the copy its name only where none is yet: a kept copy is never replaced.
    if (!syncToDisk(temporary.fileName())
        || ::link(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        outcome.failure = QStringLiteral("Die Kopie %1 kann nicht geschrieben werden (%2).")
                              .arg(inQuotes(target), QString::fromLocal8Bit(strerror(errno)));
        return outcome;
    }
    syncToDisk(QFileInfo(target).absolutePath());
    outcome.kept = true;
    return outcome;
}

} // namespace zelvin
