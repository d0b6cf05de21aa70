#pragma once

#include "errors.h"
#include "recordsource.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QStringList>

#include <vector>

struct sqlite3_stmt;

namespace zelvin {

class Database;

// The kind of a result column decides how it is shown: dates "dd.MM.yyyy", amounts "1.234,56"
// right-aligned, everything else as stored.
enum class ColumnKind { Text, Date, Amount };

// A read-only query result as grids show it, fetched lazily: the statement is stepped one screenful
// at a time as the view scrolls, so the first rows cost what they cost in SQLite itself and a large
// result costs only what has been looked at. Fetched rows are kept compactly (numbers as numbers,
// text as UTF-8) and turned into display text only when the view asks.
class FormattedQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FormattedQueryModel(QList<ColumnKind> kinds, QObject* parent = nullptr);
    ~FormattedQueryModel() override;

    // Runs the source on the database and fetches the first rows (throws zelvin::Error on failure);
    // refresh() runs it again with the values it was built with.
    void run(const Database& db, const RecordSource& source);
    void refresh(const Database& db);
    const RecordSource& source() const { return m_source; }

    // Forgets the result and ends the statement (before the database closes).
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    // Stepping on through the result failed while the view scrolled.
    void fetchFailed(const zelvin::Error& error);

private:
    // 16 bytes a value: a number, or the place of its text in m_text.
    struct Cell {
        enum Type : quint8 { Null, Integer, Real, Text };
        union {
            qint64 integer = 0; // the number, or the offset of the text
            double real;
        };
        qint32 length = 0;
        Type type = Null;
    };

    void finish(); // ends the statement
    void forget(); // ends the statement and drops every fetched row
    int fetch(int rows); // appends up to rows rows to m_cells and says how many; throws zelvin::Error
    QVariant value(const Cell& cell) const;

    QList<ColumnKind> m_kinds;
    RecordSource m_source;
    sqlite3_stmt* m_statement = nullptr;
    QStringList m_headings;
    std::vector<Cell> m_cells; // row by row
    QByteArray m_text;
    int m_rows = 0;
};

} // namespace zelvin
