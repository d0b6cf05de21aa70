#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QWidget>

#include <initializer_list>

namespace zelvin {

// Makes option buttons one group of their own: one of them is chosen at a time, the group is one tab
// stop at its place in the window's tab order (the chosen option; the first while none is), and the
// arrow keys move the choice within it. Left alone, Qt joins every option of a window, those inside
// frames included, into a single group with a single tab stop, so that a second group of the window
// cannot be reached by Tab at all.
inline QButtonGroup* optionGroup(QWidget* owner, std::initializer_list<QAbstractButton*> options)
{
    auto* group = new QButtonGroup(owner);
    for (QAbstractButton* option : options)
        group->addButton(option);
    // Qt itself moves the tab stop to an option when it gets the focus; this sets it before that.
    const auto keepOneTabStop = [group] {
        const QList<QAbstractButton*> buttons = group->buttons();
        QAbstractButton* stop = group->checkedButton() ? group->checkedButton() : buttons.value(0);
        for (QAbstractButton* button : buttons) {
            const Qt::FocusPolicy policy = button->focusPolicy();
            button->setFocusPolicy(button == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                  : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    };
    keepOneTabStop();
    QObject::connect(group, &QButtonGroup::buttonToggled, group, keepOneTabStop);
    return group;
}

} // namespace zelvin
