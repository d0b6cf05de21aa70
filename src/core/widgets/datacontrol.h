#pragma once

#include "core/formattedquerymodel.h"
#include "core/recordsource.h"

#include <QWidget>

class QAbstractItemView;
class QLabel;
class QTimer;

namespace zelvin {

struct Context;

// A data control: runs its record source on the ledger, feeds a grid with the lazily fetched
// result, and shows a small navigation bar (first, previous, next, last row) with its caption.
class DataControl : public QWidget {
    Q_OBJECT
public:
    DataControl(Context& context, const QString& caption, QList<ColumnKind> columns, QWidget* parent = nullptr);

    FormattedQueryModel* model() const { return m_model; }
    // The kinds of the result's columns, and the caption of the navigation bar ("Anzeige").
    const QList<ColumnKind>& columnKinds() const { return m_columns; }
    QString caption() const;

    // The grid whose current row the navigation bar moves.
    void setView(QAbstractItemView* view);
    // A grid that shows the rows through a model of its own (the standing-order list with its new
    // line): the result is counted once it has painted the first rows, as for the grid of setView.
    void countWhenShownBy(QAbstractItemView* view);

    // Makes the query the record source and runs it (throws zelvin::Error when the engine refuses).
    void setRecordSource(const RecordSource& source);

    // Runs the record source again, with the values it was built with.
    void refresh();

    // Forgets the query (before the database closes).
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(int row);
    // "Letzter Datensatz": the last row of the result, whether it is counted or not.
    void moveToLast();

    Context& m_context;
    QList<ColumnKind> m_columns;
    FormattedQueryModel* m_model;
    QAbstractItemView* m_view = nullptr;
    QAbstractItemView* m_shownBy = nullptr; // see countWhenShownBy
    QLabel* m_caption;
    QTimer* m_countTimer; // counts a new result in steps, once its first rows are painted
};

} // namespace zelvin
