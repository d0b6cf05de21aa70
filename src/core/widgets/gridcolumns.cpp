#include "gridcolumns.h"

#include "core/money.h"
#include "core/widgets/dialogs.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zelvin {

namespace {

// The digit that is widest in the font: the widths below hold for any digits.
QChar widestDigit(const QFontMetrics& metrics)
{
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    return widest;
}

// The widest text a column of this kind shows (empty for the kinds without a fixed text).
QString widestText(ColumnShows shows, const QFontMetrics& metrics)
{
    QString text;
    switch (shows) {
    case ColumnShows::Date:
        text = QStringLiteral("99.99.9999");
        break;
    case ColumnShows::Amount:
        text = formatAmount(-999999999999); // -9.999.999.999,99
        break;
    case ColumnShows::Id:
        text = QStringLiteral("99999999"); // eight digits: a ledger that has seen ten million bookings and more
        break;
    case ColumnShows::Name:
    case ColumnShows::Flag:
    case ColumnShows::Remark:
        return {};
    }
    text.replace(u'9', widestDigit(metrics));
    return text;
}

// The width the style gives a cell's text when it paints it: it lays the text out (QTextLayout) and
// elides it when the natural width exceeds the room, which can be a pixel or two more than the sum
// of the characters' advances that QFontMetrics::horizontalAdvance gives.
int paintedWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return int(std::ceil(line.naturalTextWidth()));
}

// The room a cell's text needs: the text as painted, between the style's margins and beside the grid line.
int cellWidthNeeded(const QTableView* grid, const QString& text)
{
    const QStyle* style = grid->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + (grid->showGrid() ? 1 : 0);
    return std::max(grid->fontMetrics().horizontalAdvance(text), paintedWidth(text, grid->font())) + margins;
}

const auto fitterName = QStringLiteral("zelvinColumnFitter");

// Widths, tooltips and refitting of one grid.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView* grid, const QList<ColumnShows>& columns, int nameTwips)
        : QObject(grid), m_grid(grid), m_viewport(grid->viewport()), m_columns(columns), m_remark(int(columns.indexOf(ColumnShows::Remark))),
          m_nameTwips(nameTwips)
    {
        setObjectName(fitterName);
        m_viewport->installEventFilter(this);
        // A width the user drags a heading's edge to (or double-clicks it for) is kept from then on.
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            if (m_fitting || column < 0)
                return;
            if (column >= m_chosen.size())
                m_chosen.resize(column + 1);
            m_chosen[column] = width;
            fit();
        });
        if (QAbstractItemModel* model = grid->model()) {
            // After the view's own handling of the reset, which gives every column its default width.
            connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::fit);
            connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::fit);
        }
        connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, this, &ColumnFitter::fit);
        fit();
    }

    void fit()
    {
        const QScopedValueRollback fitting(m_fitting, true);
        const int count = m_grid->model() ? m_grid->model()->columnCount() : 0;
        int used = 0;
        for (int column = 0; column < count && column < m_columns.size(); ++column) {
            if (column == m_remark && chosen(column) == 0)
                continue;
            const int width = chosen(column) > 0 ? chosen(column) : columnWidthNeeded(m_grid, column, m_columns[column], m_nameTwips);
            m_grid->setColumnWidth(column, width);
            used += width;
        }
        if (m_remark >= 0 && m_remark < count && chosen(m_remark) == 0) {
            const int rest = m_grid->viewport()->width() - used;
            m_grid->setColumnWidth(m_remark, std::max(columnWidthNeeded(m_grid, m_remark, ColumnShows::Remark), rest));
        }
    }

    // The user's widths, one per column of the rule: 0 where the rule fits the column.
    QList<int> chosenWidths() const
    {
        QList<int> widths(m_columns.size(), 0);
        for (int column = 0; column < widths.size(); ++column)
            widths[column] = chosen(column);
        return widths;
    }

    void choose(const QList<int>& widths)
    {
        m_chosen.clear();
        for (int column = 0; column < widths.size() && column < m_columns.size(); ++column)
            m_chosen << std::max(0, widths[column]);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The viewport also sees events while the grid is being destroyed: nothing of the grid is
        // asked before the event is known to be one of the two below, which never come then.
        if (watched != m_viewport)
            return false;
        if (event->type() == QEvent::Resize) {
            fit();
        } else if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = m_grid->indexAt(help->pos());
            if (!index.isValid())
                return false;
            QString text = index.data(Qt::DisplayRole).toString();
            // The remark shows its whole text always; any other cell when it is cut (a long name, a
            // column the user narrowed).
            if (index.column() != m_remark && cellWidthNeeded(m_grid, text) <= m_grid->columnWidth(index.column()))
                return false;
            if (text.isEmpty()) {
                QToolTip::hideText();
                return true;
            }
            // A remark is plain text, whatever it looks like.
            if (Qt::mightBeRichText(text))
                text = Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
            QToolTip::showText(help->globalPos(), text, m_grid->viewport(), m_grid->visualRect(index));
            return true;
        }
        return false;
    }

private:
    int chosen(int column) const { return column < m_chosen.size() ? m_chosen[column] : 0; }

    QTableView* m_grid;
    QWidget* const m_viewport;
    const QList<ColumnShows> m_columns;
    const int m_remark;
    const int m_nameTwips;
    QList<int> m_chosen; // the user's widths; 0: fitted
    bool m_fitting = false;
};

ColumnFitter* fitterOf(const QTableView* grid)
{
    for (QObject* child : grid->children()) {
        if (child->objectName() == fitterName)
            return static_cast<ColumnFitter*>(child);
    }
    return nullptr;
}

} // namespace

int columnWidthNeeded(const QTableView* grid, int column, ColumnShows shows, int nameTwips)
{
    // The heading, as the header measures it: in its font made bold (as painted beside a selected
    // row), with the style's margins.
    const int heading = std::max(0, grid->horizontalHeader()->sectionSizeHint(column));
    int content = 0;
    if (shows == ColumnShows::Name) {
        content = twips(grid, nameTwips);
    } else if (const QString text = widestText(shows, grid->fontMetrics()); !text.isEmpty()) {
        content = cellWidthNeeded(grid, text);
    }
    return std::max(heading, content);
}

void fitColumns(QTableView* grid, const QList<ColumnShows>& columns, int nameTwips)
{
    new ColumnFitter(grid, columns, nameTwips);
}

QList<int> chosenColumnWidths(const QTableView* grid)
{
    const ColumnFitter* fitter = fitterOf(grid);
    return fitter ? fitter->chosenWidths() : QList<int>();
}

void chooseColumnWidths(QTableView* grid, const QList<int>& widths)
{
    if (ColumnFitter* fitter = fitterOf(grid))
        fitter->choose(widths);
}

} // namespace zelvin
