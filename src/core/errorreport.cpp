#include "errorreport.h"

#include "database.h"

namespace zelvin {

ErrorReport::ErrorReport(Context& context, QString routine, std::function<void()> unloadOwner)
    : m_context(context), m_routine(std::move(routine)), m_unloadOwner(std::move(unloadOwner))
{
}

void ErrorReport::report(int number, const QString& text)
{
    // Whatever failed, the connection leaves this handler outside any transaction: a write that was
    // begun and not committed is undone here at the latest.
    m_context.db.ensureNoTransaction();
    const Message message{
        {QStringLiteral("Es ist folgender Fehler im Modul"),
         m_routine + QStringLiteral(" aufgetreten:"),
         QString::number(number) + QStringLiteral(" - ") + text,
         QStringLiteral("Bitte informieren Sie den Autor!"),
         QString(),
         QStringLiteral("Wollen Sie trotzdem fortfahren?")},
        MessageIcon::None,
        MessageButtons::YesNo};
    if (m_context.messages.show(message) == Answer::Yes)
        return;

    m_context.ending = true;
    m_context.messages.notice(QStringLiteral("Das Programm wird nun beendet!"));
    if (m_unloadOwner)
        m_unloadOwner();
    m_context.exitProgram(1);
}

void showFailure(Context& context, const Error& error)
{
    context.messages.notice(QString::number(error.number()) + QStringLiteral(" - ") + error.text());
}

} // namespace zelvin
