#pragma once

#include "recordsource.h"

#include <QList>
#include <QSqlQueryModel>

namespace zelvin {

class Database;

// The kind of a result column decides how it is shown: dates "dd.MM.yyyy", amounts "1.234,56"
// right-aligned, everything else as stored.
enum class ColumnKind { Text, Date, Amount };

// A read-only, lazily fetched query result as grids show it. Rows are fetched in chunks as the view
// scrolls, so a large result costs only what is on the screen.
class FormattedQueryModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit FormattedQueryModel(QList<ColumnKind> kinds, QObject* parent = nullptr);

    // Runs the source on the database (throws zelvin::Error on failure); refresh() runs it again.
    void run(const Database& db, const RecordSource& source);
    void refresh(const Database& db);
    const RecordSource& source() const { return m_source; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ColumnKind> m_kinds;
    RecordSource m_source;
};

} // namespace zelvin
