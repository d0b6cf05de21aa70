#pragma once

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace zelvin::test {

// Acts on the next modal window as soon as it is shown: a dialog's exec() blocks the test until
// the action closes it. Record what the action sees and assert after exec() returns.
template <typename Action>
void onNextModal(Action action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Chooses a name in a list as the user does, so that the list's "activated" handling runs.
inline void choose(QComboBox* list, const QString& name)
{
    const int index = list->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// What the progress dialog showed when it came on the screen.
struct ProgressSeen {
    bool shown = false;
    qint64 afterMs = 0; // since the watching began
    QString title;
    QString label;
};

// Watches for the progress dialog of long work (a report printed, a freezing): as soon as one is on
// the screen, keeps what it shows and, when cancel is true, clicks its "Abbrechen" as a user does.
// Its timer runs only while the event loop does: it sees the dialog only if the work lets the
// windows be painted.
class ProgressWatcher {
public:
    explicit ProgressWatcher(bool cancel)
    {
        m_clock.start();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, cancel] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(window);
                if (!dialog || !dialog->isVisible())
                    continue;
                m_timer.stop();
                seen.shown = true;
                seen.afterMs = m_clock.elapsed();
                seen.title = dialog->windowTitle();
                if (const auto* label = dialog->findChild<QLabel*>())
                    seen.label = label->text();
                if (!cancel)
                    return;
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    if (button->text() == QStringLiteral("Abbrechen"))
                        QTest::mouseClick(button, Qt::LeftButton);
                }
                return;
            }
        });
        m_timer.start();
    }

    ProgressSeen seen;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

enum class TabDirection { Forwards, Backwards };

// The name of the control that has the focus: the focused widget's own name, or that of the
// nearest named control around it (the edit field inside a list); Qt's own parts are passed over.
inline QString focusedControlName()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    return QStringLiteral("(kein Fokus)");
}

// Walks a window by keyboard as a user does: puts the focus on `first`, then presses Tab (or
// Shift+Tab) until the focus comes round to `first` again, and returns the names of the controls
// it reached in order, `first` included once at the start. The window is shown and made active, as
// focus needs. Hidden and disabled controls are skipped, as Tab skips them. When the focus does
// not come round within a hundred presses, the list ends with "(kein Rundgang)".
inline QStringList tabRound(QWidget* first, TabDirection direction = TabDirection::Forwards)
{
    QWidget* window = first->window();
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("(Fenster nicht aktiv)")};
    first->setFocus(Qt::TabFocusReason);
    QStringList names{focusedControlName()};
    // Shift+Tab comes from the keyboard as Backtab with Shift held.
    const bool forwards = direction == TabDirection::Forwards;
    for (int presses = 0; presses < 100; ++presses) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            break;
        QTest::keyClick(focused, forwards ? Qt::Key_Tab : Qt::Key_Backtab, forwards ? Qt::NoModifier : Qt::ShiftModifier);
        if (QApplication::focusWidget() == first)
            return names;
        names << focusedControlName();
    }
    names << QStringLiteral("(kein Rundgang)");
    return names;
}

// The round Shift+Tab makes when Tab makes `round`: the same start, the others in reverse.
inline QStringList backwards(const QStringList& round)
{
    QStringList reversed{round.value(0)};
    for (qsizetype i = round.size() - 1; i > 0; --i)
        reversed << round.at(i);
    return reversed;
}

// Checks a window's tab order both ways, from `first`; a failure names the controls reached.
#define ZELVIN_COMPARE_TAB_ORDER(first, expected)                                                                      \
    do {                                                                                                               \
        const QStringList zelvinExpected = (expected);                                                                 \
        const QStringList zelvinTab = zelvin::test::tabRound(first);                                                   \
        QVERIFY2(zelvinTab == zelvinExpected,                                                                          \
                 qPrintable(QStringLiteral("Tab: ") + zelvinTab.join(QStringLiteral(", "))));                          \
        const QStringList zelvinBacktab = zelvin::test::tabRound(first, zelvin::test::TabDirection::Backwards);        \
        QVERIFY2(zelvinBacktab == zelvin::test::backwards(zelvinExpected),                                             \
                 qPrintable(QStringLiteral("Shift+Tab: ") + zelvinBacktab.join(QStringLiteral(", "))));                \
    } while (false)

} // namespace zelvin::test
