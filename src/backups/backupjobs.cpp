#include "backupjobs.h"

#include "automaticbackup.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/widgets/workprogress.h"
#include "common/messages.h"

#include <QFileInfo>

namespace zelvin {

namespace {

generations::Written writeWithProgress(Context& context, QWidget* parent)
{
    WorkProgress progress(QStringLiteral("prgSicherung"), QStringLiteral("Sicherung"), parent);
    return backUpLedger(context.db, context.programDir, context.clock.now(), [&progress](qint64 done, qint64 total) {
        return progress.report(QStringLiteral("Die Daten werden gesichert ..."), done, total);
    });
}

} // namespace

void backUpAtEnd(Context& context, QWidget* parent)
{
    const generations::Written written = writeWithProgress(context, parent);
    if (written.result == generations::Result::Done)
        return;
    if (written.result == generations::Result::Cancelled) {
        context.messages.notice(QStringLiteral("Die Sicherung wurde abgebrochen; die älteren Sicherungen bleiben, wie sie sind."));
        return;
    }
    context.messages.show({{written.message, QString(), QStringLiteral("Die älteren Sicherungen bleiben, wie sie sind.")},
                           MessageIcon::Exclamation});
}

bool backUpBefore(Context& context, QWidget* parent, const QString& command)
{
    const generations::Written written = writeWithProgress(context, parent);
    if (written.result == generations::Result::Done)
        return true;
    const QString why = written.result == generations::Result::Cancelled ? QStringLiteral("Die Sicherung wurde abgebrochen.")
                                                                         : written.message;
    return context.messages.show({{QStringLiteral("Vor %1 sollte eine Sicherung geschrieben werden.").arg(command), why,
                                   QString(), QStringLiteral("Trotzdem fortfahren?")},
                                  MessageIcon::Exclamation, MessageButtons::YesNo})
        == Answer::Yes;
}

} // namespace zelvin
