#pragma once

#include <QString>
#include <QStringList>

namespace zelvin {

enum class MessageIcon { None, Information, Question, Exclamation };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// One message box: its lines (shown one below the other), icon and buttons. The first button is the
// default button, unless a Yes/No question makes "Nein" the default. The title is the program's, set
// by the service, unless the box names one of its own (the backup tool's "Falsche Auswahl").
struct Message {
    QStringList lines;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    QString title = {}; // empty: the program's title
    bool noByDefault = false; // Yes/No: Enter answers "Nein"
};

// Every message box of a program goes through one service: real boxes in the programs, a recording
// fake in tests.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer show(const Message& message) = 0;

    // The plain notice: OK, no icon.
    void notice(const QStringList& lines) { show({lines, MessageIcon::None, MessageButtons::Ok}); }
    void notice(const QString& line) { notice(QStringList{line}); }
};

} // namespace zelvin
