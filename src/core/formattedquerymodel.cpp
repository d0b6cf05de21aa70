#include "formattedquerymodel.h"

#include "database.h"
#include "dates.h"
#include "money.h"


namespace zelvin {

FormattedQueryModel::FormattedQueryModel(QList<ColumnKind> kinds, QObject* parent)
    : QSqlQueryModel(parent), m_kinds(std::move(kinds))
{
}

void FormattedQueryModel::run(const Database& db, const RecordSource& source)
{
    m_source = source;
    refresh(db);
}

void FormattedQueryModel::refresh(const Database& db)
{
    if (m_source.isEmpty())
        return;
    setQuery(db.run(m_source.sql, m_source.values, Database::Access::Scrollable));
}

QVariant FormattedQueryModel::data(const QModelIndex& index, int role) const
{
    const ColumnKind kind = index.column() < m_kinds.size() ? m_kinds[index.column()] : ColumnKind::Text;
    if (role == Qt::TextAlignmentRole && kind == ColumnKind::Amount)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QSqlQueryModel::data(index, role);

    const QVariant value = QSqlQueryModel::data(index, role);
    if (value.isNull())
        return value;
    switch (kind) {
    case ColumnKind::Date:
        return formatDate(dateFromIso(value.toString()));
    case ColumnKind::Amount:
        return formatAmount(value.toLongLong());
    case ColumnKind::Text:
        break;
    }
    return value;
}

} // namespace zelvin
