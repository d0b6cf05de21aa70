#include "workbeside.h"

#include <QMutexLocker>
#include <QThread>

#include <exception>
#include <memory>

namespace zelvin {

namespace {

// How long the window's thread waits for the work at a time before it handles its events again.
// The window is held for this long and for whatever the thread is kept from running meanwhile (on a
// busy machine that was up to 30 ms more), so that it stays well within 50 ms.
constexpr unsigned long waitMs = 10;

} // namespace

bool WorkBeside::tell(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    return !m_cancelled.load();
}

bool WorkBeside::tell(const QString& what, qint64 done, qint64 total)
{
    {
        const QMutexLocker locker(&m_whatLock);
        if (what != m_what)
            m_what = what;
    }
    return tell(done, total);
}

void runBesideWindow(WorkProgress& progress, const QString& label, const std::function<void(WorkBeside&)>& work)
{
    WorkBeside beside(label);
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(beside);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    worker->start();
    while (!worker->wait(waitMs)) {
        QString what;
        {
            const QMutexLocker locker(&beside.m_whatLock);
            what = beside.m_what;
        }
        if (!progress.report(what, beside.m_done, beside.m_total))
            beside.m_cancelled = true;
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zelvin
