#pragma once

#include "core/errors.h"
#include "standingorders/orderlist.h"

#include <QAbstractTableModel>

namespace zelvin {

struct Context;
class FormattedQueryModel;

// The list of standing orders as its grid edits it: the rows of the data control's query, then one
// new line for appending. Edits go through the rules of orderlist.h: an own cell of a standing order
// is checked and stored at once; the new line collects its cells and is stored as a standing order
// once it is complete. After a store the list must be read again (stored()); a refused text is
// reported (refused()) and not taken.
class OrderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    OrderListModel(Context& context, FormattedQueryModel* source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    bool isNewRow(int row) const;
    // The standing order's ID in a row of the list; 0 for the new line.
    qint64 orderId(int row) const;
    // Forgets what was typed into the new line.
    void clearNewRow();

signals:
    // A standing order was changed or appended: the list must be read again.
    void stored(qint64 id);
    void refused(const QString& text);
    void failed(const zelvin::Error& error);

private:
    int sourceRows() const;

    Context& m_context;
    FormattedQueryModel* m_source;
    NewOrderRow m_newRow;
};

} // namespace zelvin
