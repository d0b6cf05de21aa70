#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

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
    // The value as stored: a whole number, a text, or null.
    QVariant value(int column) const;

private:
    const ReportDatabase& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

struct PreparedReport;

// Where a window of a report's rows begins: after the row read last, sought from its keys, or at
// an offset when the report's order cannot be sought from (or a key of that row is null).
struct RowPlace {
    qint64 row = 0;    // the rows before it
    QVariantList keys; // the keys of the row before it; empty: read on by OFFSET
};

// Reads up to n rows of the report from the place and hands each to each with the place before it,
// in a statement that is finalized before the call returns, so that no read lock is held from one
// window to the next; returns the place after the last row read.
RowPlace readRows(const ReportDatabase& db, const PreparedReport& report, const RowPlace& from, qint64 n,
                  const std::function<void(const ReportRow& row, const RowPlace& before)>& each);

} // namespace zelvin::report
