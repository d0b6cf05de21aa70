#pragma once

#include "common/messages.h"

namespace zelvin {

// Real message boxes with the program's title (or the box's own), modal on top of the active window.
class MessageBoxService final : public MessageService {
public:
    explicit MessageBoxService(QString title) : m_title(std::move(title)) {}
    Answer show(const Message& message) override;

private:
    QString m_title;
};

} // namespace zelvin
