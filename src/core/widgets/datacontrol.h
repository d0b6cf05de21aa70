#pragma once

#include "core/formattedquerymodel.h"
#include "core/recordsource.h"

#include <QWidget>

class QAbstractItemView;
class QLabel;
class QTimer;
class QToolButton;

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

    // The navigation bar's four record buttons (first, previous, next, last row), in this order.
    // They take no focus, unless a window whose grid hands the focus on gives them a place in its
    // Tab order.
    QList<QToolButton*> recordButtons() const;

    // Makes the query the record source and runs it (throws zelvin::Error when the engine refuses).
    void setRecordSource(const RecordSource& source);

    // Runs the record source again, with the values it was built with.
    void refresh();

    // After the result was read again: makes the row whose keyColumn holds key current again, looked
    // for near its former place (a changed date may have moved it a little), else the row at the
    // former place or the last one; key 0 takes the row at the former place. The grid scrolls to it.
    // The result is counted only as far as those rows. Returns the current row, -1 for no rows.
    int selectKept(int keyColumn, qint64 key, int formerRow);

    // Forgets the query (before the database closes).
    void clear();

    // While held, the count reads nothing of the ledger (another connection of the program writes
    // the whole file meanwhile, and a read would wait for its lock and hold it up); released, it goes
    // on where it stopped.
    void holdCount(bool held);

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
    bool m_countHeld = false; // see holdCount
};

} // namespace zelvin
