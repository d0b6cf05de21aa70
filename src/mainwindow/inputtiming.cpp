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
#include <QWidget>

namespace zelvin {

namespace {

class InputTiming : public QObject {
public:
    InputTiming(const QString& path, QObject* parent) : QObject(parent), m_file(path)
    {
        m_file.open(QIODevice::Append | QIODevice::Text);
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
