#include "inputtiming.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zelvin {

namespace {

class InputTiming : public QObject {
public:
    InputTiming(const QString& path, QObject* parent) : QObject(parent), m_file(path)
    {
        m_file.open(QIODevice::Append | QIODevice::Text);
        // Ticks every millisecond: the longest gap between two ticks is the longest the event loop
        // was held (by a step of the count, a paint, anything).
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        connect(&m_ticker, &QTimer::timeout, this, [this] {
            if (m_watching)
                m_longestHeld = std::max(m_longestHeld, m_sinceTick.nsecsElapsed() / 1e6);
            m_sinceTick.start();
        });
        m_sinceTick.start();
        m_ticker.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (event->spontaneous() && watched->isWidgetType())
                started(static_cast<QWidget*>(watched), event);
            break;
        case QEvent::Paint:
            if (auto* view = gridOf(watched))
                gridPainted(view);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static QAbstractItemView* gridOf(QObject* viewport)
    {
        auto* view = qobject_cast<QAbstractItemView*>(viewport->parent());
        return view && view->viewport() == viewport ? view : nullptr;
    }

    // What a grid shows: its rows, its current row and the first row on the screen.
    static QString shown(QAbstractItemView* view)
    {
        const QModelIndex top = view->indexAt(QPoint(1, 1));
        return QStringLiteral("%1|%2|%3|%4")
            .arg(view->model() ? view->model()->rowCount() : -1)
            .arg(view->currentIndex().row())
            .arg(top.row())
            .arg(top.data().toString());
    }

    void started(QWidget* widget, QEvent* event)
    {
        if (m_watching) {
            write(QStringLiteral("held %1 %2").arg(m_heldAfter).arg(m_longestHeld, 0, 'f', 1));
            m_watching = false;
        }
        QString what = widget->objectName();
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            what += QStringLiteral("/key:%1").arg(QKeySequence(key->keyCombination()).toString());
        }
        m_what = what.isEmpty() ? QStringLiteral("-") : what;
        m_shownBefore.clear();
        for (QAbstractItemView* view : widget->window()->findChildren<QAbstractItemView*>())
            m_shownBefore.insert(view, shown(view));
        m_clock.start();
    }

    // The grid is about to paint other rows than it showed at the input: the time until then, since
    // whatever runs after the paint (the count, for one) is no longer waited for.
    void gridPainted(QAbstractItemView* view)
    {
        if (!m_placesWritten) {
            m_placesWritten = true;
            QMetaObject::invokeMethod(this, [this] { writePlaces(); }, Qt::QueuedConnection);
        }
        if (m_what.isEmpty() || m_shownBefore.value(view) == shown(view))
            return;
        write(QStringLiteral("input %1 %2").arg(m_what).arg(m_clock.nsecsElapsed() / 1e6, 0, 'f', 1));
        // From the paint to the next input: the longest the event loop is held meanwhile.
        m_watching = true;
        m_heldAfter = m_what;
        m_longestHeld = 0;
        m_sinceTick.start();
        m_what.clear();
    }

    void writePlaces()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (widget->objectName().isEmpty())
                    continue; // hidden ones too: a list that shows only for one option
                const QPoint centre = widget->mapToGlobal(widget->rect().center());
                write(QStringLiteral("at %1 %2 %3").arg(widget->objectName()).arg(centre.x()).arg(centre.y()));
            }
        }
    }

    void write(const QString& line)
    {
        QTextStream(&m_file) << line << '\n';
        m_file.flush();
    }

    QFile m_file;
    QElapsedTimer m_clock;
    QString m_what; // the input waiting for the next paint of a grid
    QHash<QAbstractItemView*, QString> m_shownBefore;
    bool m_placesWritten = false;
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    bool m_watching = false; // between an input's paint and the next input
    QString m_heldAfter;
    double m_longestHeld = 0;
};

} // namespace

void installInputTiming(QApplication& app)
{
    const QString path = qEnvironmentVariable("ZELVIN_TIMING");
    if (path.isEmpty())
        return;
    app.installEventFilter(new InputTiming(path, &app));
}

} // namespace zelvin
