/*
 * Decides whether an open file may be copied as a ledger, going from the cheapest test to the
 * costliest: the header bytes through the descriptor, then tables, fields and pages through
 * SQLite, last the file's identity. Each step returns an empty Outcome to go on, or the Problem
 * that ends the check. Because the header is read by descriptor and the content by path, the
 * closing comparison of device and inode ties both to one file.
 */
#include "ledgercheck.h"

#include "common/ledgertables.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace zezezu {

namespace {

// The file's first 100 bytes: SQLite's database header.
constexpr int headerSize = 100;

// SQLite's header stores its numbers with the most significant byte first, whatever the machine:
// 0x10 0x00 gives 16 * 256 = 4096. The result has room for four bytes.
quint32 bigEndian(const unsigned char* bytes, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// An SQLite connection closed when it goes out of scope.
class Connection {
public:
    // A failed open usually leaves a handle that must be closed as well; closing null does
    // nothing. Statements have to be finalized before this runs, as sqlite3_close refuses while
    // one is left, so they are declared after their connection.
    ~Connection() { sqlite3_close(m_handle); }
    sqlite3** address() { return &m_handle; }
    sqlite3* get() const { return m_handle; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }

private:
    sqlite3* m_handle = nullptr;
};

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // When preparing fails, m_statement stays null, which sqlite3_finalize accepts.
    Statement(sqlite3* db, const char* sql) { m_status = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same statement a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool prepared() const { return m_status == SQLITE_OK; }
    // Indexes count from 1. SQLITE_STATIC means SQLite keeps the pointer instead of copying the
    // text, so the text must outlive the stepping.
    void bind(int index, const char* text) { sqlite3_bind_text(m_statement, index, text, -1, SQLITE_STATIC); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_status = sqlite3_step(m_statement); }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_status = SQLITE_OK;
};

// Holds the path and the role for the wording. The sentences built here end by saying that nothing
// was overwritten, so the check has to run before the copy touches its target.
class Check {
public:
    Check(const QString& path, FileRole role) : m_path(path), m_role(role) {}

    Problem notADatabase(const QString& why) const { return {NotADatabase, sentence(why)}; }
    Problem damaged(const QString& why) const { return {Damaged, sentence(why)}; }
    Problem notALedger(const QString& why) const
    {
        return {NotALedger, sentence(QStringLiteral("ist keine %1 von „Das Mervandil“: %2").arg(kind(), why))};
    }

    // The header's own statements: an SQLite file, and at least as long as its pages.
    Outcome header(int fd) const
    {
        unsigned char header[headerSize];
        ssize_t got;
        do {
            // pread leaves the descriptor's offset where it was; a read interrupted by a signal is
            // repeated.
            got = ::pread(fd, header, sizeof header, 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return systemProblem(errno, m_path);
        if (got == 0)
            return notADatabase(QStringLiteral("ist leer"));
        static const char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
        // Tested before the length, so a file of 16 to 99 bytes that begins correctly is reported
        // as cut short, not as foreign.
        if (got < ssize_t(sizeof magic) || std::memcmp(header, magic, sizeof magic) != 0)
            return notADatabase(QStringLiteral("ist keine SQLite-Datenbank und damit keine %1 von „Das Mervandil“").arg(kind()));
        if (got < headerSize)
            return damaged(QStringLiteral("ist unvollständig: Sie ist nur %1 Bytes lang").arg(got));

        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return systemProblem(errno, m_path);
        // The field has only two bytes, too few for 65536, which is therefore stored as 1.
        const quint32 pageSize = bigEndian(header + 16, 2) == 1 ? 65536 : bigEndian(header + 16, 2);
        const quint32 pages = bigEndian(header + 28, 4);
        // The page count in the header holds when the change counter beside it says so.
        const bool pagesValid = pages > 0 && bigEndian(header + 24, 4) == bigEndian(header + 92, 4);
        // Multiplied in 64 bits, since large page counts overflow 32. With 4096-byte pages and a
        // count of 25 the file needs 102400 bytes; a longer one passes.
        const qint64 expected = qint64(pageSize) * pages;
        if (pagesValid && status.st_size < expected) {
            return damaged(QStringLiteral("ist unvollständig: Sie ist nur %1 Bytes lang, ihr Kopf nennt %2 Bytes")
                               .arg(qint64(status.st_size))
                               .arg(expected));
        }
        return {};
    }

    // Through SQLite: the ledger's tables and fields, then the pages themselves.
    Outcome content() const
    {
        Connection db;
        // The URL encoding keeps a "?" or "#" in the path from being taken for the start of the
        // URI's parameters or fragment.
        const QByteArray uri = QUrl::fromLocalFile(m_path).toEncoded() + "?mode=ro&immutable=1";
        if (sqlite3_open_v2(uri.constData(), db.address(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
            return damaged(QStringLiteral("kann nicht gelesen werden (%1)").arg(db.error()));
        // Plain result codes, so that the comparison with SQLITE_NOTADB below holds.
        sqlite3_extended_result_codes(db.get(), 0);

        {
            // Opening alone does not read the file; this first query makes SQLite read header and
            // schema, so a foreign or broken file shows here.
            Statement schema(db.get(), "SELECT count(*) FROM sqlite_master");
            if (!schema.prepared() || schema.step() != SQLITE_ROW) {
                if (sqlite3_errcode(db.get()) == SQLITE_NOTADB)
                    return notADatabase(QStringLiteral("ist keine SQLite-Datenbank und damit keine %1 von „Das Mervandil“").arg(kind()));
                return damaged(QStringLiteral("ist beschädigt (%1)").arg(db.error()));
            }
        }

        for (const zelvin::TableShape& table : zelvin::ledgerTables) {
            Statement fields(db.get(), "SELECT name FROM pragma_table_info(?1)");
            if (!fields.prepared())
                return damaged(QStringLiteral("ist beschädigt (%1)").arg(db.error()));
            fields.bind(1, table.name);
            QStringList present;
            int status;
            while ((status = fields.step()) == SQLITE_ROW)
                present << fields.text(0);
            // Without this, a read error midway would pass for a missing table or field.
            if (status != SQLITE_DONE)
                return damaged(QStringLiteral("ist beschädigt (%1)").arg(db.error()));
            const QString tableName = QString::fromLatin1(table.name);
            if (present.isEmpty())
                return notALedger(QStringLiteral("Die Tabelle „%1“ fehlt").arg(tableName));
            for (const zelvin::FieldShape& field : table.fields) {
                const QString fieldName = QString::fromLatin1(field.name);
                // Only absence counts: additional fields are accepted, and the field's kind is not
                // compared.
                if (!present.contains(fieldName, Qt::CaseInsensitive))
                    return notALedger(QStringLiteral("In der Tabelle „%1“ fehlt das Feld „%2“").arg(tableName, fieldName));
            }
        }

        // Runs last because it goes through the whole database. It reports at most five findings,
        // and a sound file gives the single row "ok".
        Statement check(db.get(), "PRAGMA quick_check(5)");
        if (!check.prepared())
            return damaged(QStringLiteral("ist beschädigt (%1)").arg(db.error()));
        QStringList findings;
        int status;
        while ((status = check.step()) == SQLITE_ROW)
            findings << check.text(0);
        if (status != SQLITE_DONE)
            return damaged(QStringLiteral("ist beschädigt (%1)").arg(db.error()));
        if (findings != QStringList{QStringLiteral("ok")})
            return damaged(QStringLiteral("ist beschädigt (%1)").arg(findings.join(QStringLiteral("; "))));
        return {};
    }

private:
    QString kind() const { return m_role == FileRole::Database ? QStringLiteral("Datenbank") : QStringLiteral("Sicherung"); }

    // "Die Sicherung „…“ ist leer. Es wurde nichts überschrieben."
    QString sentence(const QString& what) const
    {
        return QStringLiteral("Die %1 %2 %3. Es wurde nichts überschrieben.").arg(kind(), quoted(m_path), what);
    }

    QString m_path;
    FileRole m_role;
};

} // namespace

// The header goes first, so an empty or truncated file gets its precise message before SQLite sees
// it. The descriptor stays open and remains the caller's.
Outcome checkLedger(int fd, const QString& path, FileRole role)
{
    const Check check(path, role);
    if (Outcome problem = check.header(fd))
        return problem;
    if (Outcome problem = check.content())
        return problem;
    // SQLite opened the file by its name: it must still be the one the copy reads.
    struct stat open {}, named {};
    if (::fstat(fd, &open) != 0)
        return systemProblem(errno, path);
    // A name that can no longer be looked up counts as replaced too; the comparison then stops
    // before reading the unfilled struct.
    if (::stat(QFile::encodeName(path).constData(), &named) != 0 || open.st_dev != named.st_dev || open.st_ino != named.st_ino) {
        return Problem{ReplacedDuringCheck, QStringLiteral("Die Datei %1 wurde während der Prüfung von einem anderen "
                                                           "Programm ersetzt. Es wurde nichts überschrieben. Bitte "
                                                           "versuchen Sie es noch einmal.")
                                                .arg(quoted(path))};
    }
    return {};
}

} // namespace zezezu
