#pragma once

#include <QApplication>
#include <QComboBox>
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

} // namespace zelvin::test
