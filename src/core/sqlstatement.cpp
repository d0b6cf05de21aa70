/*
 * Runs one SQL text on an open SQLite connection and hands out its rows as QVariants. Construction
 * prepares and binds, and next() must have returned true before value() has a row to read. Errors
 * from preparing and stepping go through failure(), which asks the connection for its latest one.
 * The deadline class acts on the same connection through a callback that SQLite makes while
 * statements run.
 */
#include "sqlstatement.h"

#include "database.h"
#include "errors.h"

#include <sqlite3.h>

namespace zelvin {

SqlStatement::SqlStatement(const Database& db, const QString& sql, const QVariantList& values) : m_db(db.handle())
{
    const QByteArray text = sql.toUtf8();
    if (!m_db)
        throw Error(0, QStringLiteral("Die Datenbank ist nicht geöffnet."));
    // A throw here skips the destructor, but SQLite leaves m_statement null when preparing fails,
    // so nothing is left to finalize.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        throw failure();
    // SQLite counts parameters from 1, so values[0] fills parameter 1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

bool SqlStatement::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        throw failure();
    return false;
}

int SqlStatement::columns() const
{
    return sqlite3_column_count(m_statement);
}

QString SqlStatement::name(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QVariant SqlStatement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }
}

QVariant SqlStatement::single()
{
    // A NULL in the first row also comes back as an invalid value, so a caller cannot tell it from
    // no row.
    return next() ? value(0) : QVariant();
}

Error SqlStatement::failure() const
{
    // Must run before another call on the connection replaces the code and message.
    return engineError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqlStatement::bind(int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(m_statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(m_statement, index, value.toDouble());
        return;
    default:
        break;
    }
    if (value.isNull()) {
        sqlite3_bind_null(m_statement, index);
        return;
    }
    const QByteArray text = value.toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed on return.
    sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

namespace {

// Asked by the engine every thousand steps of its machine: a non-zero answer interrupts the statement.
int pastDeadline(void* deadline)
{
    return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

} // namespace

StatementDeadline::StatementDeadline(const Database& db, QDeadlineTimer deadline)
    : m_db(db.handle()), m_deadline(deadline)
{
    if (m_db)
        sqlite3_progress_handler(m_db, 1000, &pastDeadline, &m_deadline);
}

StatementDeadline::~StatementDeadline()
{
    // The handler holds the address of m_deadline, so it must be gone before that member is, or
    // later statements would read a dead object.
    if (m_db)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

bool StatementDeadline::wasInterrupted(const Error& error)
{
    return error.number() == engineErrorBase + SQLITE_INTERRUPT;
}

} // namespace zelvin
