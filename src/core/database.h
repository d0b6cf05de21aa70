#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

class QSqlError;
struct sqlite3;

namespace zelvin {

class CommandRecording;
class Error;

// The ledger file could not be opened; message() says in German which file and what is wrong.
class DatabaseOpenError : public std::runtime_error {
public:
    explicit DatabaseOpenError(QString message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A failure of a Qt SQL statement as the error report shows it (the engine's code and text).
Error engineError(const QSqlError& error);

// The one connection to the ledger file. Every value reaches SQL as a bound parameter; a failing
// statement throws zelvin::Error with the engine's code and text. The file is held with a shared
// flock for the connection's life, so that the backup tool never copies it while it is open.
class Database {
public:
    // Opens an existing ledger file for reading and writing. Refuses (DatabaseOpenError) a missing or
    // unreadable file, one the backup tool is copying or another program holds locked, and one that
    // lacks the ledger's tables or is of a newer format; changes nothing then. A ledger of an older
    // format is upgraded (core/formatupgrade.h); one that lacks the index of the bookings not ticked
    // off (BuchungOffen) gets it on its first opening.
    static std::unique_ptr<Database> open(const QString& path);

    // Creates a ledger file from a schema script (the delivered database, test fixtures).
    static void create(const QString& path, const QString& schemaScript);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void close();
    bool isOpen() const;
    const QString& path() const { return m_path; }
    QSqlDatabase connection() const;

    // Prepares the statement, binds the values in order ("?" placeholders) and runs it.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const;
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant value(const QString& sql, const QVariantList& values = {}) const;
    // Runs an INSERT and returns the new row's ID.
    qint64 insert(const QString& sql, const QVariantList& values) const;

    // The engine's own handle, for the grids that step through a result themselves.
    sqlite3* handle() const;

    // What has been written to the file, as a mark that changes with every row this connection
    // writes and with every commit of another connection on the file (a second ledger): equal
    // marks taken before and after a dialog mean that nothing was written meanwhile.
    struct WriteMark {
        qint64 own = -1;
        qint64 others = -1;
        bool operator==(const WriteMark&) const = default;
    };
    WriteMark writeMark() const;

    // True while a transaction is open on the connection. Between two commands it never is.
    bool inTransaction() const;
    // The check after a command: a transaction that no Transaction object owns any more is rolled
    // back; when even that cannot be done, the unrecoverable handler ends the program.
    void ensureNoTransaction() const;
    // What happens when a transaction can be neither committed nor rolled back: the program says so
    // and ends rather than write on into a transaction that will never be committed. By default
    // the process ends with the message on standard error.
    void setUnrecoverableHandler(std::function<void(const Error&)> handler);
    // How long a statement waits for another program's lock before it fails as "locked".
    void setBusyTimeout(int milliseconds) const;

private:
    friend class Transaction;
    void rollBackEverything() const;

    Database(QString path, QString connectionName, int lockFd);
    // Refuses (DatabaseOpenError) a file that is not a ledger: tables, fields and their declared
    // types, a sample of the stored values, the format mark. Returns the file's format (a file
    // without a mark is of the first).
    int checkTables() const;
    // Gives a ledger made before the index BuchungOffen that index in place of its older one.
    void indexUncheckedBookings() const;

    QString m_path;
    QString m_connectionName;
    int m_lockFd = -1;
    mutable int m_transactionDepth = 0;
    std::function<void(const Error&)> m_unrecoverable;
};

// One command's writes: begun on construction, rolled back on destruction unless committed.
// Transactions nest (a posting inside a standing order's set-up): an inner one that fails rolls back
// its own writes, and the outer one decides about the whole command. The outermost level is a real
// transaction (BEGIN IMMEDIATE ... COMMIT); when its COMMIT fails (busy, disk full, I/O error) it is
// rolled back at once and the error thrown, so the connection is back in autocommit mode after every
// command, whatever happened.
//
// A command that the user may undo names itself where it opens its outermost transaction, as the
// menu shows it ("Buchung 12,50 Kasse vom 03.05.1997"): what it changes is then recorded and stored
// in the ledger's history with its commit (core/commandhistory.h). An inner level's name is not used:
// the outermost command is what the user undoes.
class Transaction {
public:
    explicit Transaction(const Database& db, const QString& command = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

    // Leaves the following writes out of the command's recording (paused) or records again. For a
    // command that keeps the record of some of its writes itself, as freezing does in the archive
    // (core/bookingarchive.h). Only the outermost, named level records.
    void pauseRecording(bool paused);

private:
    const Database& m_db;
    int m_level;
    bool m_open = true;
    std::unique_ptr<CommandRecording> m_recording;
};

} // namespace zelvin
