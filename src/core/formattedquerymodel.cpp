#include "formattedquerymodel.h"

#include "database.h"
#include "dates.h"
#include "errors.h"
#include "money.h"

#include <sqlite3.h>

namespace zelvin {

namespace {

// A little more than a screenful of a grid: the view asks for more as it scrolls.
constexpr int rowsPerFetch = 32;

Error statementError(sqlite3* db)
{
    return Error(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

void bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    default:
        break;
    }
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray text = value.toString().toUtf8();
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

FormattedQueryModel::FormattedQueryModel(QList<ColumnKind> kinds, QObject* parent)
    : QAbstractTableModel(parent), m_kinds(std::move(kinds))
{
}

FormattedQueryModel::~FormattedQueryModel()
{
    finish();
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
    beginResetModel();
    forget();
    try {
        sqlite3* handle = db.handle();
        const QByteArray sql = m_source.sql.toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            throw statementError(handle);
        for (int i = 0; i < m_source.values.size(); ++i)
            bind(m_statement, i + 1, m_source.values[i]);
        for (int column = 0; column < sqlite3_column_count(m_statement); ++column)
            m_headings << QString::fromUtf8(sqlite3_column_name(m_statement, column));
        m_rows = fetch(rowsPerFetch);
    } catch (const Error&) {
        finish();
        endResetModel();
        throw;
    }
    endResetModel();
}

void FormattedQueryModel::clear()
{
    beginResetModel();
    forget();
    endResetModel();
}

void FormattedQueryModel::forget()
{
    finish();
    m_headings.clear();
    m_cells.clear();
    m_text.clear();
    m_rows = 0;
}

void FormattedQueryModel::finish()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

int FormattedQueryModel::fetch(int rows)
{
    const int columns = int(m_headings.size());
    int fetched = 0;
    while (fetched < rows && m_statement) {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_DONE) {
            finish(); // ends the read transaction as soon as the last row is in
            break;
        }
        if (rc != SQLITE_ROW) {
            const Error error = statementError(sqlite3_db_handle(m_statement));
            finish();
            throw error;
        }
        for (int column = 0; column < columns; ++column) {
            Cell cell;
            switch (sqlite3_column_type(m_statement, column)) {
            case SQLITE_INTEGER:
                cell.type = Cell::Integer;
                cell.integer = sqlite3_column_int64(m_statement, column);
                break;
            case SQLITE_FLOAT:
                cell.type = Cell::Real;
                cell.real = sqlite3_column_double(m_statement, column);
                break;
            case SQLITE_NULL:
                break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
                cell.type = Cell::Text;
                cell.integer = m_text.size();
                cell.length = sqlite3_column_bytes(m_statement, column);
                m_text.append(text, cell.length);
                break;
            }
            }
            m_cells.push_back(cell);
        }
        ++fetched;
    }
    return fetched;
}

bool FormattedQueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_statement != nullptr;
}

void FormattedQueryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        const int fetched = fetch(rowsPerFetch);
        if (fetched > 0) {
            beginInsertRows({}, m_rows, m_rows + fetched - 1);
            m_rows += fetched;
            endInsertRows();
        }
    } catch (const Error& error) {
        m_cells.resize(size_t(m_rows) * size_t(m_headings.size())); // drop the rows of the failed step
        emit fetchFailed(error);
    }
}

int FormattedQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int FormattedQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant FormattedQueryModel::value(const Cell& cell) const
{
    switch (cell.type) {
    case Cell::Integer:
        return cell.integer;
    case Cell::Real:
        return cell.real;
    case Cell::Text:
        return QString::fromUtf8(m_text.constData() + cell.integer, cell.length);
    case Cell::Null:
        break;
    }
    return {};
}

QVariant FormattedQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_headings.size())
        return {};
    const ColumnKind kind = index.column() < m_kinds.size() ? m_kinds[index.column()] : ColumnKind::Text;
    if (role == Qt::TextAlignmentRole)
        return kind == ColumnKind::Amount ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};

    const Cell& cell = m_cells[size_t(index.row()) * size_t(m_headings.size()) + size_t(index.column())];
    if (role == Qt::EditRole || cell.type == Cell::Null)
        return value(cell);
    switch (kind) {
    case ColumnKind::Date:
        return formatStoredDate(value(cell).toString());
    case ColumnKind::Amount:
        return formatAmount(cell.type == Cell::Integer ? cell.integer : value(cell).toLongLong());
    case ColumnKind::Text:
        break;
    }
    return value(cell);
}

QVariant FormattedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headings.size())
        return m_headings[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zelvin
