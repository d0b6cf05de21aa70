/*
 * Keeps a window's help topic in a dynamic property and looks it up through the parents.
 */
#include "helptopics.h"

#include <QVariant>
#include <QWidget>

namespace zelvin {

namespace {
constexpr auto topicProperty = "helpTopic";
}

void setHelpTopic(QWidget* window, HelpTopic topic)
{
    window->setProperty(topicProperty, int(topic));
}

HelpTopic helpTopicOf(const QWidget* window)
{
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        const QVariant topic = w->property(topicProperty);
        // Invalid means never set here, so the parent is asked next.
        if (topic.isValid())
            return HelpTopic(topic.toInt());
    }
    return HelpTopic::MainWindow;
}

} // namespace zelvin
