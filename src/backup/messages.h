#pragma once

#include <QString>
#include <QStringList>

namespace zezezu {

// The three kinds of box the tool shows: OK without icon, OK with the information icon, and a
// question with Yes and No.
enum class MessageKind { Plain, Information, Question };
enum class Answer { Ok, Yes, No };

struct Message {
    QStringList lines; // shown one below the other
    MessageKind kind = MessageKind::Plain;
    QString title = QStringLiteral("Zezezu");
};

// Every message box of the tool goes through one service: real boxes in the program, a recording
// fake in tests.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer show(const Message& message) = 0;
};

// Real message boxes, modal above the active window.
class MessageBoxService final : public MessageService {
public:
    Answer show(const Message& message) override;
};

} // namespace zezezu
