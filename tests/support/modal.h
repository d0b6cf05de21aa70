#pragma once

#include <QApplication>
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

} // namespace zelvin::test
