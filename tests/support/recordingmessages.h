#pragma once

#include "common/messages.h"

#include <QList>

namespace zelvin::test {

// Keeps every message box the code shows and answers from a script; without a script each box gets
// its default button (as Enter would press it).
class RecordingMessages final : public MessageService {
public:
    Answer show(const Message& message) override;

    void script(QList<Answer> answers) { m_answers = std::move(answers); }

    QList<Message> shown;

    // The lines of the last box, joined as the box shows them.
    QString lastText() const;

private:
    QList<Answer> m_answers;
};

} // namespace zelvin::test
