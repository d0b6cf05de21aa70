#pragma once

#include "workprogress.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace zelvin {

// What work running beside the window's thread tells it. The work calls tell() from its own thread;
// the window's thread reads what it told between its events.
class WorkBeside {
public:
    // How far the work is (done of total, below 0 not known yet). False once the user chose
    // "Abbrechen": the work stops at its next step and leaves nothing of itself.
    bool tell(qint64 done, qint64 total);
    // The same, and what it is doing now (German, as the progress dialog shows it).
    bool tell(const QString& what, qint64 done, qint64 total);

private:
    friend void runBesideWindow(WorkProgress&, const QString&, const std::function<void(WorkBeside&)>&);
    explicit WorkBeside(const QString& what) : m_what(what) {}

    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{-1};
    std::atomic<bool> m_cancelled{false};
    mutable QMutex m_whatLock;
    QString m_what;
};

// Runs work on a thread of its own and keeps the window's events going meanwhile: the window's
// thread waits for it 10 ms at a time and in between shows how far it is (WorkProgress: after half a
// second, with "Abbrechen", which the work hears from tell()). label is said until the work tells
// what it does. What the work throws is thrown again here, on the window's thread, once it has ended.
// The work touches nothing of the window's thread: it opens its own connection to the ledger file,
// and the window's connection stays idle until it is done.
void runBesideWindow(WorkProgress& progress, const QString& label, const std::function<void(WorkBeside&)>& work);

// The same for work that gives a result.
template <typename Result>
Result runBeside(WorkProgress& progress, const QString& label, const std::function<Result(WorkBeside&)>& work)
{
    std::optional<Result> result;
    runBesideWindow(progress, label, [&](WorkBeside& beside) { result = work(beside); });
    return std::move(*result);
}

} // namespace zelvin
