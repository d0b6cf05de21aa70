/*
 * Answers message boxes without opening a window: each message is kept, then answered at once.
 */
#include "recordingmessages.h"

namespace zelvin::test {

Answer RecordingMessages::show(const Message& message)
{
    shown.append(message);
    // A script that has run out falls back to the default buttons below.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    switch (message.buttons) {
    case MessageButtons::YesNo:
        return message.noByDefault ? Answer::No : Answer::Yes;
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        break;
    }
    return Answer::Ok;
}

QString RecordingMessages::lastText() const
{
    return shown.isEmpty() ? QString() : shown.last().lines.join(u'\n');
}

} // namespace zelvin::test
