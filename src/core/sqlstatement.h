#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace zelvin {

class Database;
class Error;

// A statement prepared on the ledger's connection with its values bound, stepped through SQLite's own
// interface and finalized when it goes out of scope, so that it holds no read lock past its scope.
// Every failure throws zelvin::Error as engineError() words it: in German, with the engine's code
// and text.
class SqlStatement {
public:
    SqlStatement(const Database& db, const QString& sql, const QVariantList& values = {});
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // The next row; false after the last one.
    bool next();

    int columns() const;
    QString name(int column) const;
    QVariant value(int column) const;

    // The first column of the first row, or an invalid value when there is none.
    QVariant single();

private:
    Error failure() const;
    void bind(int index, const QVariant& value);

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// While it lives, every statement of the connection that runs past the deadline is interrupted: its
// step fails with wasInterrupted(). For work that is done in steps between the user's events, so that
// no single statement holds the window longer than a step may.
class StatementDeadline {
public:
    StatementDeadline(const Database& db, QDeadlineTimer deadline);
    ~StatementDeadline();
    StatementDeadline(const StatementDeadline&) = delete;
    StatementDeadline& operator=(const StatementDeadline&) = delete;

    static bool wasInterrupted(const Error& error);

private:
    sqlite3* m_db;
    QDeadlineTimer m_deadline;
};

} // namespace zelvin
