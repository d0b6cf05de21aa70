/*
 * Writes or unpacks a backup generation under a progress display and turns the outcome into
 * messages or a decision. The two functions ending in ShowingProgress pass the work to runBeside
 * and hand its result back without saying anything, so each caller chooses its own words.
 * backUpAtEnd only reports, whereas backUpBefore lets the user decide, and its caller has to stop
 * when it returns false.
 */
#include "backupjobs.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/widgets/workbeside.h"
#include "common/messages.h"

namespace zelvin {

generations::Written writeGenerationShowingProgress(Context& context, QWidget* parent)
{
    WorkProgress progress(QStringLiteral("prgSicherung"), QStringLiteral("Sicherung"), parent);
    const Database& db = context.db;
    const QString programDir = context.programDir;
    // Read here, before the work starts, so that the lambda needs nothing from the context while
    // it runs beside the window's thread.
    const QDateTime now = context.clock.now();
    return runBeside<generations::Written>(progress, QStringLiteral("Die Daten werden gesichert ..."), [&](WorkBeside& beside) {
        return backUpLedger(db, programDir, now, [&beside](qint64 done, qint64 total) { return beside.tell(done, total); });
    });
}

generations::Unpacked prepareRestoreShowingProgress(Context& context, QWidget* parent,
                                                    const generations::Generation& generation, const QString& password)
{
    WorkProgress progress(QStringLiteral("prgWiederherstellen"), QStringLiteral("Wiederherstellung"), parent);
    const QString programDir = context.programDir;
    // Everything is captured by reference, the caller's generation and password included. That
    // holds because runBeside returns only with the finished result, while these variables still
    // exist.
    return runBeside<generations::Unpacked>(progress, QStringLiteral("Die Sicherung wird geprüft ..."), [&](WorkBeside& beside) {
        return prepareRestore(generation, password, programDir,
                              [&beside](qint64 done, qint64 total) { return beside.tell(done, total); });
    });
}

void backUpAtEnd(Context& context, QWidget* parent)
{
    const generations::Written written = writeGenerationShowingProgress(context, parent);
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
    const generations::Written written = writeGenerationShowingProgress(context, parent);
    if (written.result == generations::Result::Done)
        return true;
    // A cancel gets its own sentence; for every other result but Done the reason comes from
    // written.message.
    const QString why = written.result == generations::Result::Cancelled ? QStringLiteral("Die Sicherung wurde abgebrochen.")
                                                                         : written.message;
    Message question{{QStringLiteral("Vor %1 sollte eine Sicherung geschrieben werden.").arg(command), why, QString(),
                      QStringLiteral("Trotzdem fortfahren?")},
                     MessageIcon::Exclamation, MessageButtons::YesNo};
    // "Nein" is preset, so going on without a backup takes a deliberate "Ja".
    question.noByDefault = true;
    return context.messages.show(question) == Answer::Yes;
}

} // namespace zelvin
