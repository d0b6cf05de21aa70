#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>

struct sqlite3;

namespace zelvin {

// The ledger file could not be opened; message() says in German which file and what is wrong.
class DatabaseOpenError : public std::runtime_error {
public:
    explicit DatabaseOpenError(QString message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The one connection to the ledger file. Every value reaches SQL as a bound parameter; a failing
// statement throws zelvin::Error with the engine's code and text. The file is held with a shared
// flock for the connection's life, so that the backup tool never copies it while it is open.
class Database {
public:
    // Opens an existing ledger file for reading and writing. Refuses (DatabaseOpenError) a missing or
    // unreadable file, one the backup tool is copying or another program holds locked, and one that
    // lacks the ledger's tables; changes nothing then.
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

private:
    Database(QString path, QString connectionName, int lockFd);
    void checkTables() const;

    QString m_path;
    QString m_connectionName;
    int m_lockFd = -1;
};

// One command's writes: begun on construction, rolled back on destruction unless committed.
// Transactions nest (a posting inside a standing order's set-up): an inner one that fails rolls back
// its own writes, and the outer one decides about the whole command.
class Transaction {
public:
    explicit Transaction(const Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    const Database& m_db;
    bool m_open = true;
};

} // namespace zelvin
