/*
 * Turns a Message into a modal QMessageBox and the pressed button into an Answer, blocking until
 * the user has replied.
 */
#include "messages.h"

#include <QApplication>
#include <QMessageBox>

namespace zezezu {

Answer MessageBoxService::show(const Message& message)
{
    // An open modal dialog takes precedence as parent, so the box appears above it. Without any
    // active window the box has no parent.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(message.title);
    // Keeps characters such as < in a path from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.lines.join(u'\n'));
    switch (message.kind) {
    case MessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

} // namespace zezezu
