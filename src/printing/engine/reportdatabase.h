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

// The values of one row of a report's query.
class ReportRow {
public:
    virtual ~ReportRow() = default;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual QString text(int column) const = 0;
};

// A row kept in memory (the few rows of a one-page report).
class KeptRow final : public ReportRow {
public:
    KeptRow(const ReportRow& row, int columns);
    bool isNull(int column) const override { return m_values[column].isNull(); }
    qint64 integer(int column) const override { return m_values[column].toLongLong(); }
    QString text(int column) const override { return m_values[column].toString(); }

private:
    QVariantList m_values;
};

// One statement stepped row by row; finalised when it goes out of scope.
class ReportStatement final : public ReportRow {
public:
    ReportStatement(const ReportDatabase& db, const QString& sql, const QVariantList& values);
    ~ReportStatement();
    ReportStatement(const ReportStatement&) = delete;
    ReportStatement& operator=(const ReportStatement&) = delete;

    bool next();
    bool isNull(int column) const override;
    qint64 integer(int column) const override;
    QString text(int column) const override;

private:
    const ReportDatabase& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace zelvin::report
