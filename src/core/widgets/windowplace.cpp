/*
 * Gives a window two behaviours, each done by a helper object that watches the window's events
 * through an event filter and passes them on. One helper notes the controls' places once and works
 * out later layouts from those on a resize. The other puts the stored frame, maximised state and
 * column widths back as it is made, takes the result as its baseline, and writes to the settings
 * when the window is hidden with something different. Both are children of the widget they watch,
 * so Qt deletes them with it.
 */
#include "windowplace.h"

#include "common/centring.h"
#include "core/programsettings.h"
#include "core/widgets/gridcolumns.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace zelvin {

namespace {

// The controls of a drawn window, moved and sized whenever it changes size.
class GridGrowth : public QObject {
public:
    GridGrowth(QWidget* client, QWidget* grid) : QObject(client), m_client(client), m_grid(grid), m_drawn(client->size())
    {
        // Direct children that are windows themselves, such as dialogs, have screen coordinates
        // and are left out.
        for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                m_places.emplace_back(child, child->geometry());
        }
        // QRect::bottom() is the last row inside the grid: with top 40 and height 200 it is 239,
        // so a control starting at 240 counts as below and one at 239 does not.
        m_gridBottom = grid->geometry().bottom();
        client->setMinimumSize(m_drawn);
        client->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_client && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    // Starts from the drawn places each time, not the present ones, so repeated resizing adds up
    // no error. Drawn at 600 x 400 and now 700 x 450, the grid gains 100 x 50 and the controls
    // below it move down 50.
    void place()
    {
        const int wider = std::max(0, m_client->width() - m_drawn.width());
        const int higher = std::max(0, m_client->height() - m_drawn.height());
        for (const auto& [control, drawn] : m_places) {
            if (!control)
                continue;
            QRect place = drawn;
            if (control == m_grid)
                place.setSize(drawn.size() + QSize(wider, higher));
            else if (drawn.top() > m_gridBottom)
                place.translate(0, higher);
            control->setGeometry(place);
        }
    }

    QWidget* const m_client;
    QWidget* const m_grid;
    const QSize m_drawn;
    int m_gridBottom = 0;
    // Guarded pointers, because a control may be deleted while the client lives on; place() then
    // skips it.
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_places;
};

// What is remembered of a window.
struct Place {
    QRect frame; // top left corner of the frame, size of the window
    bool maximised = false;
    QList<QList<int>> columns; // per grid

    bool operator==(const Place&) const = default;
};

// Whether a window placed here can be grabbed by its title bar: the top of its frame lies on the
// available area of a screen for a good stretch.
bool grabbable(const QRect& frame)
{
    // The strip must show 60 x 10 pixels on one single screen; parts on two screens are not added
    // up. A frame 800 wide at x = -740 just passes on a screen starting at 0, at x = -750 it does
    // not.
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), 20));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shown = titleBar.intersected(screen->availableGeometry());
        if (shown.width() >= 60 && shown.height() >= 10)
            return true;
    }
    return false;
}

class PlaceMemory : public QObject {
public:
    PlaceMemory(QWidget* window, const QString& programDir, const QString& group, const QList<QTableView*>& grids)
        : QObject(window), m_window(window), m_programDir(programDir), m_group(group)
    {
        for (QTableView* grid : grids)
            m_grids << grid;
        restore();
        // Taken after restore(), so that values just put back do not count as a change by the
        // user.
        m_atStart = current();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Minimising can send a hide event too; nothing is stored then.
        if (watched == m_window && event->type() == QEvent::Hide && !static_cast<QWidget*>(watched)->isMinimized())
            keep();
        return false;
    }

private:
    void restore()
    {
        const ProgramSettings settings(m_programDir);
        if (const QRect saved = settings.value(setting::windowFrame, m_group); saved.isValid() && !saved.isEmpty()) {
            QSize size = saved.size().expandedTo(m_window->minimumSize());
            // The least size is applied last and wins over the screen. With a least size of 800 x
            // 600 and 1920 x 1040 available, a saved 3000 x 500 becomes 1920 x 600.
            if (const QScreen* screen = m_window->screen())
                size = size.boundedTo(screen->availableGeometry().size()).expandedTo(m_window->minimumSize());
            m_window->resize(size);
            if (grabbable(QRect(saved.topLeft(), size)))
                m_window->move(saved.topLeft());
            else
                centreOnScreen(m_window);
        }
        if (settings.value(setting::windowMaximised, m_group))
            m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
        for (QTableView* grid : std::as_const(m_grids)) {
            QList<int> widths;
            for (const QString& width : settings.value(setting::gridColumnWidths, m_group, grid->objectName()))
                widths << std::max(0, width.trimmed().toInt());
            if (!widths.isEmpty())
                chooseColumnWidths(grid, widths);
        }
    }

    Place current() const
    {
        Place place;
        place.maximised = m_window->isMaximized();
        place.frame = place.maximised ? m_atStart.frame : QRect(m_window->pos(), m_window->size());
        for (const QTableView* grid : std::as_const(m_grids))
            place.columns << (grid ? chosenColumnWidths(grid) : QList<int>());
        return place;
    }

    // Writes what the user changed since the window was made; a program directory that cannot be
    // written keeps what it had (nothing else depends on it, so nothing is said).
    void keep()
    {
        const Place now = current();
        // One difference in frame, maximised state or widths is enough to write all three.
        if (now == m_atStart)
            return;
        ProgramSettings settings(m_programDir);
        settings.setValue(setting::windowFrame, now.frame, m_group);
        settings.setValue(setting::windowMaximised, now.maximised, m_group);
        for (qsizetype i = 0; i < m_grids.size(); ++i) {
            if (!m_grids[i])
                continue;
            QStringList widths;
            for (const int width : now.columns[i])
                widths << QString::number(width);
            settings.setValue(setting::gridColumnWidths, widths, m_group, m_grids[i]->objectName());
        }
        settings.save();
        // The new baseline: a window shown and hidden again without a further change writes
        // nothing.
        m_atStart = now;
    }

    QWidget* const m_window;
    const QString m_programDir;
    const QString m_group;
    QList<QPointer<QTableView>> m_grids;
    Place m_atStart;
};

} // namespace

void growGridWithWindow(QWidget* client, QWidget* grid)
{
    new GridGrowth(client, grid);
}

void rememberWindowPlace(QWidget* window, const QString& programDir, const QString& group, const QList<QTableView*>& grids)
{
    new PlaceMemory(window, programDir, group, grids);
}

} // namespace zelvin
