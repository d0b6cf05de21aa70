#include "backupjobs.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/widgets/workprogress.h"
#include "common/messages.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

namespace zelvin {

namespace {

// How long the window's thread waits for the work at a time before it handles its events again.
constexpr unsigned long waitMs = 20;

// Runs job on a thread of its own and keeps the window's events going meanwhile; job reports its
// progress through the function it is given, which answers false once the user cancelled.
template <typename Result>
Result runBeside(WorkProgress& progress, const QString& label, const std::function<Result(const generations::Progress&)>& job)
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{-1};
    std::atomic<bool> cancelled{false};
    std::optional<Result> result;
    QThread* worker = QThread::create([&] {
        result = job([&](qint64 doneNow, qint64 totalNow) {
            done = doneNow;
            total = totalNow;
            return !cancelled.load();
        });
    });
    worker->start();
    while (!worker->wait(waitMs)) {
        if (!progress.report(label, done, total))
            cancelled = true;
    }
    delete worker;
    return *result;
}

} // namespace

generations::Written writeGenerationShowingProgress(Context& context, QWidget* parent)
{
    WorkProgress progress(QStringLiteral("prgSicherung"), QStringLiteral("Sicherung"), parent);
    const Database& db = context.db;
    const QString programDir = context.programDir;
    const QDateTime now = context.clock.now();
    return runBeside<generations::Written>(progress, QStringLiteral("Die Daten werden gesichert ..."),
                                           [&](const generations::Progress& report) {
                                               return backUpLedger(db, programDir, now, report);
                                           });
}

generations::Unpacked prepareRestoreShowingProgress(Context& context, QWidget* parent,
                                                    const generations::Generation& generation, const QString& password)
{
    WorkProgress progress(QStringLiteral("prgWiederherstellen"), QStringLiteral("Wiederherstellung"), parent);
    const QString programDir = context.programDir;
    return runBeside<generations::Unpacked>(progress, QStringLiteral("Die Sicherung wird geprüft ..."),
                                            [&](const generations::Progress& report) {
                                                return prepareRestore(generation, password, programDir, report);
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
    const QString why = written.result == generations::Result::Cancelled ? QStringLiteral("Die Sicherung wurde abgebrochen.")
                                                                         : written.message;
    Message question{{QStringLiteral("Vor %1 sollte eine Sicherung geschrieben werden.").arg(command), why, QString(),
                      QStringLiteral("Trotzdem fortfahren?")},
                     MessageIcon::Exclamation, MessageButtons::YesNo};
    question.noByDefault = true;
    return context.messages.show(question) == Answer::Yes;
}

} // namespace zelvin
