#pragma once

#include "common/messages.h"

#include <cstdio>

namespace zelvin::bench {

// The message service of unattended runs: every box is written to standard error (so nothing goes
// unnoticed) and answered at once with its first button, OK or Yes, as Enter would answer it.
class AnsweringMessages final : public MessageService {
public:
    Answer show(const Message& message) override
    {
        std::fprintf(stderr, "message box: %s\n", qPrintable(message.lines.join(u' ')));
        return message.buttons == MessageButtons::YesNo ? Answer::Yes : Answer::Ok;
    }
};

} // namespace zelvin::bench
