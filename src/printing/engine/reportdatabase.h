#pragma once

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace zelvin::report {

// The report engine's own read-only connection to the database beside the layout, open only while
// a report reads from it.
class ReportDatabase {
public:
    // Throws EngineError::DatabaseUnavailable when the file cannot be opened for reading.
    explicit ReportDatabase(const QString& path);
    ~ReportDatabase();
    ReportDatabase(const ReportDatabase&) = delete;
    ReportDatabase& operator=(const ReportDatabase&) = delete;

    sqlite3* handle() const { return m_handle; }
    const QString& path() const { return m_path; }

    [[noreturn]] void fail() const;

private:
    QString m_path;
    sqlite3* m_handle = nullptr;
};

// One statement stepped row by row; finalised when it goes out of scope.
class ReportStatement {
public:
    ReportStatement(const ReportDatabase& db, const QString& sql, const QVariantList& values);
    ~ReportStatement();
    ReportStatement(const ReportStatement&) = delete;
    ReportStatement& operator=(const ReportStatement&) = delete;

    bool next();
    bool isNull(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;

private:
    const ReportDatabase& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace zelvin::report
