#pragma once

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace zelvin::test {

// Acts on each modal window that comes (but the progress of the work), one action after the other,
// as a user would; a window that comes when no action is left is closed with Escape. Keeps the names
// of the windows that came.
class ModalScript {
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalScript(QList<Action> actions = {}) : m_actions(std::move(actions))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The progress of the work is ProgressWatcher's.
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("zelvinScripted").toBool() || qobject_cast<QProgressDialog*>(modal))
                return;
            modal->setProperty("zelvinScripted", true);
            seen << modal->objectName();
            if (m_actions.isEmpty()) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            m_actions.takeFirst()(modal);
        });
        m_timer.start();
    }

    QStringList seen;

private:
    QList<Action> m_actions;
    QTimer m_timer;
};

// What the file dialog showed when it came.
struct DialogSeen {
    QString title;
    QString folder;
    QString name; // the proposed file name
};

// The file dialog as the user answers it: the proposal read, a name pasted over it (nothing pasted:
// the proposal taken), Enter. (Typed letter by letter, a path makes the dialog select each folder
// on the way as it comes.)
inline ModalScript::Action answerFileDialog(DialogSeen& seen, const QString& pasted = {})
{
    return [&seen, pasted](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        QVERIFY2(dialog, qPrintable(window->objectName()));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        seen = {dialog->windowTitle(), dialog->directory().absolutePath(), name->text()};
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
            // The completion offered meanwhile is closed, as a user does who wants the name pasted.
            if (QWidget* completion = QApplication::activePopupWidget())
                QTest::keyClick(completion, Qt::Key_Escape);
        }
        // Pressed once this action has returned, so that a question the dialog asks is seen too.
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    };
}

inline ModalScript::Action cancelFileDialog()
{
    return [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); };
}

// The file dialog read (what it proposes), then cancelled.
inline ModalScript::Action answerFileDialogCancelled(DialogSeen& seen)
{
    return [&seen](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        QVERIFY2(dialog, qPrintable(window->objectName()));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        seen = {dialog->windowTitle(), dialog->directory().absolutePath(), name->text()};
        QTest::keyClick(window, Qt::Key_Escape);
    };
}

// Clicks the button of that text (without its access key mark) in a box.
inline ModalScript::Action clickButton(const QString& text)
{
    return [text](QWidget* box) {
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text().remove(u'&') == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button ") + text));
    };
}

} // namespace zelvin::test
