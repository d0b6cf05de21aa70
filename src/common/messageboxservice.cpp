/*
 * Shows a Message as a modal QMessageBox and returns the chosen button as an Answer. show() sets
 * up parent, title, icon and buttons, then blocks in exec() until the box closes. For a Yes/No
 * question it clears escapable, and the subclass then swallows Escape and close events.
 */
#include "messageboxservice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace zelvin {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A box that only its buttons close, when it offers no cancelling: Escape and the title bar's close
// box must not answer a Yes/No question (in the error report "Nein" ends the program).
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Read at each event, so it can be set after construction, as long as that happens before
    // exec().
    bool escapable = true;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!escapable && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!escapable) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

} // namespace

Answer MessageBoxService::show(const Message& message)
{
    // An open modal dialog comes first, since it blocks the windows beneath it. With no active
    // window either, the box has no parent.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    const QString title = message.title.isEmpty() ? m_title : message.title;
    MessageBox box(boxIcon(message.icon), title, message.lines.join(u'\n'), QMessageBox::NoButton, parent);
    // Otherwise Qt could take text containing tags for rich text and not show it as written.
    box.setTextFormat(Qt::PlainText);
    switch (message.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        // Escape and the title bar's close box thus answer Cancel.
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(message.noByDefault ? QMessageBox::No : QMessageBox::Yes);
        box.escapable = false;
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Reached by the Ok button, and by Escape in a box that has only that button.
    default:
        return Answer::Ok;
    }
}

} // namespace zelvin
