#include "datacontrol.h"

#include "core/context.h"
#include "core/errorreport.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace zelvin {

namespace {

QToolButton* navigationButton(QWidget* parent, Qt::ArrowType arrow, const QString& name, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    button->setFixedWidth(13);
    button->setIconSize(QSize(7, 7));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

DataControl::DataControl(Context& context, const QString& caption, QList<ColumnKind> columns, QWidget* parent)
    : QWidget(parent), m_context(context), m_columns(columns), m_model(new FormattedQueryModel(std::move(columns), this)),
      m_caption(new QLabel(caption, this))
{
    setAccessibleName(caption);
    m_countTimer = new QTimer(this);
    // The count runs in short steps between the user's events, so that the grid answers meanwhile.
    m_countTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, m_model, [this] {
        if (m_model->countSome())
            m_countTimer->stop();
    });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, m_countTimer, &QTimer::stop);
    // With a grid of its own the count starts once the grid has painted (eventFilter); a grid that
    // shows the rows through another model has it started when it asks for more.
    connect(m_model, &FormattedQueryModel::countWanted, this, [this] {
        if (!m_view && !m_countHeld && !m_countTimer->isActive())
            m_countTimer->start();
    });
    connect(m_model, &FormattedQueryModel::fetchFailed, this, [this](const Error& error) { showFailure(m_context, error); });
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Sunken);

    auto* first = navigationButton(this, Qt::UpArrow, QStringLiteral("cmdErster"), QStringLiteral("Erster Datensatz"));
    auto* previous = navigationButton(this, Qt::LeftArrow, QStringLiteral("cmdVoriger"), QStringLiteral("Voriger Datensatz"));
    auto* next = navigationButton(this, Qt::RightArrow, QStringLiteral("cmdNaechster"), QStringLiteral("Nächster Datensatz"));
    auto* last = navigationButton(this, Qt::DownArrow, QStringLiteral("cmdLetzter"), QStringLiteral("Letzter Datensatz"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first);
    layout->addWidget(previous);
    layout->addWidget(m_caption, 1);
    layout->addWidget(next);
    layout->addWidget(last);

    connect(first, &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(previous, &QToolButton::clicked, this, [this] {
        if (m_view)
            moveTo(qMax(0, m_view->currentIndex().row() - 1));
    });
    connect(next, &QToolButton::clicked, this, [this] {
        if (m_view)
            moveTo(m_view->currentIndex().row() + 1);
    });
    connect(last, &QToolButton::clicked, this, &DataControl::moveToLast);
}

QList<QToolButton*> DataControl::recordButtons() const
{
    QList<QToolButton*> buttons;
    for (const char* name : {"cmdErster", "cmdVoriger", "cmdNaechster", "cmdLetzter"})
        buttons << findChild<QToolButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    return buttons;
}

QString DataControl::caption() const
{
    return m_caption->text();
}

void DataControl::setView(QAbstractItemView* view)
{
    m_view = view;
    view->setModel(m_model);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

void DataControl::countWhenShownBy(QAbstractItemView* view)
{
    m_shownBy = view;
    view->viewport()->installEventFilter(this);
}

void DataControl::moveToLast()
{
    // Before the count is done the last rows are read from the end of the result and shown after
    // those counted; the count puts them in their place later.
    m_model->showEnd();
    moveTo(m_model->rowCount() - 1);
}

bool DataControl::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+End in the grid goes where "Letzter Datensatz" goes, counted or not.
    if (m_view && watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier) && !m_model->isCountComplete()) {
            moveToLast();
            return true;
        }
    }
    // The first rows are on the screen: now the whole result is counted, for the scroll bar, and the
    // places found from which rows anywhere are read.
    const bool grid = (m_view && watched == m_view->viewport()) || (m_shownBy && watched == m_shownBy->viewport());
    if (grid && event->type() == QEvent::Paint && !m_countHeld && !m_model->isCountComplete() && !m_countTimer->isActive())
        m_countTimer->start();
    return QWidget::eventFilter(watched, event);
}

void DataControl::setRecordSource(const RecordSource& source)
{
    m_model->run(m_context.db, source);
}

void DataControl::refresh()
{
    m_model->refresh(m_context.db);
}

int DataControl::selectKept(int keyColumn, qint64 key, int formerRow)
{
    // How many rows before and after its former place are looked through for the kept row.
    constexpr int searchAhead = 64;
    formerRow = qMax(0, formerRow);
    const int last = key != 0 ? formerRow + searchAhead : formerRow;
    if (m_model->rowCount() <= last)
        m_model->countThrough(last);
    const int end = qMin(last + 1, m_model->rowCount());
    int row = qMin(formerRow, m_model->rowCount() - 1);
    for (int r = qMax(0, formerRow - searchAhead); key != 0 && r < end; ++r) {
        if (m_model->index(r, keyColumn).data(Qt::EditRole).toLongLong() == key) {
            row = r;
            break;
        }
    }
    if (row < 0 || !m_view)
        return row;
    m_view->setCurrentIndex(m_model->index(row, 0));
    m_view->scrollTo(m_model->index(row, 0));
    return row;
}

void DataControl::clear()
{
    m_model->clear();
}

void DataControl::holdCount(bool held)
{
    m_countHeld = held;
    if (held)
        m_countTimer->stop();
    else if (!m_model->isCountComplete())
        m_countTimer->start();
}

void DataControl::moveTo(int row)
{
    if (!m_view)
        return;
    if (row >= m_model->rowCount())
        m_model->countThrough(row);
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = qMax(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(m_model->index(row, column));
}

} // namespace zelvin
