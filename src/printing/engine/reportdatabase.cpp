/*
 * Opens a SQLite file for reading, runs statements against it and reads a report's rows in
 * windows. readRows picks one of three SQL forms, steps a ReportStatement and hands it to the
 * callback as the current ReportRow; KeptRow copies such a row so that it outlasts the step. Each
 * statement refers to its ReportDatabase, which must therefore live longer. Once the connection is
 * open, SQLite errors met while preparing, binding or stepping leave through fail as exceptions.
 */
#include "reportdatabase.h"

#include "engineerrors.h"
#include "preparedreport.h"
#include "core/germancollation.h"

#include <QFile>

#include <sqlite3.h>

namespace zelvin::report {

ReportDatabase::ReportDatabase(const QString& path) : m_path(path)
{
    // Read-only without the create flag: a missing file is an error and is not created.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open normally still yields a handle, which carries the message and has to be
        // closed here, since the destructor does not run after a throwing constructor.
        const QString why = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_handle);
        m_handle = nullptr;
        throw engineError(EngineError::DatabaseUnavailable,
                          QStringLiteral("Die Datenbank „%1“ kann nicht gelesen werden (%2).").arg(path, why));
    }
    // Waits up to five seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(m_handle, 5000);
    // SQLite keeps collations per connection, so this comes before the first statement.
    registerGermanCollation(m_handle);
}

ReportDatabase::~ReportDatabase()
{
    sqlite3_close(m_handle);
}

// Reports the connection's most recent error, so call it before any other SQLite call on that
// handle.
void ReportDatabase::fail() const
{
    throw engineError(EngineError::ReadFailed, QStringLiteral("Die Datenbank „%1“ kann nicht gelesen werden: %2 (%3)")
                                                   .arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_handle)))
                                                   .arg(sqlite3_extended_errcode(m_handle)));
}

KeptRow::KeptRow(const ReportRow& row, int columns)
{
    m_values.reserve(columns);
    // Numbers are kept as text too, and integer() parses them back: 1250 is held as "1250".
    for (int i = 0; i < columns; ++i)
        m_values << (row.isNull(i) ? QVariant() : QVariant(row.text(i)));
}

ReportStatement::ReportStatement(const ReportDatabase& db, const QString& sql, const QVariantList& values) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        db.fail();
    // SQLite counts parameters from 1; the values fill the placeholders in list order.
    int index = 1;
    for (const QVariant& value : values) {
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            // utf8 ends with this block, so SQLite has to take its own copy.
            rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            db.fail();
        ++index;
    }
}

ReportStatement::~ReportStatement()
{
    sqlite3_finalize(m_statement);
}

bool ReportStatement::next()
{
    // Each step replaces the current row. An error throws, so false means the rows have really
    // ended.
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_db.fail();
    return false;
}

bool ReportStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 ReportStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QVariant ReportStatement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return {};
    // Whole numbers stay numbers, because a key bound back as text would compare differently in
    // the seek.
    case SQLITE_INTEGER:
        return integer(column);
    default:
        return text(column);
    }
}

RowPlace readRows(const ReportDatabase& db, const PreparedReport& report, const RowPlace& from, qint64 n,
                  const std::function<void(const ReportRow& row, const RowPlace& before)>& each)
{
    RowPlace place = from;
    // SQLite takes a negative LIMIT as no limit at all.
    if (n <= 0)
        return place;
    // The first window needs no keys; a later one needs the full set. Once a window is read by
    // OFFSET its keys stay empty, so the following ones are too.
    const bool seeks = report.keyCount > 0 && (from.row == 0 || from.keys.size() == report.keyCount);
    QVariantList values = report.values;
    QString sql;
    if (!seeks) {
        sql = report.rowsSql + QStringLiteral(" LIMIT ? OFFSET ?");
        values << n << from.row;
    } else if (from.row == 0) {
        sql = report.windowSql + QStringLiteral(" LIMIT ?");
        values << n;
    } else {
        sql = report.seekSql + QStringLiteral(" LIMIT ?");
        // The placeholders for the keys come first in seekSql, before the report's own values.
        values = from.keys + report.values;
        values << n;
    }
    ReportStatement rows(db, sql, values);
    // The key columns follow the fields: with 5 fields and 2 keys they are columns 5 and 6.
    const int firstKey = int(report.layout.fields.size());
    while (rows.next()) {
        // The callback gets the place before the row; only then does the place move past it.
        each(rows, place);
        ++place.row;
        place.keys.clear();
        if (seeks) {
            for (int k = 0; k < report.keyCount; ++k) {
                const QVariant key = rows.value(firstKey + k);
                if (key.isNull()) {
                    place.keys.clear(); // a row without a key: the next window reads on by OFFSET
                    break;
                }
                place.keys << key;
            }
        }
    }
    return place;
}

QString ReportStatement::text(int column) const
{
    // The text is fetched first, so that the byte count is that of its UTF-8 form. Null gives an
    // empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

} // namespace zelvin::report
