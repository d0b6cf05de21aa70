#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace zelvin::bench {

// A timer that ticks every millisecond and keeps the longest gap between two of its ticks: the
// longest time the event loop was held by anything (a click's handler, a step of the count, a paint).
class EventLoopGaps : public QObject {
public:
    EventLoopGaps()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const auto now = Clock::now();
            if (m_ticked) {
                const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
                longest = std::max(longest, gap);
                if (gap > 50)
                    ++over50;
                if (first < 0)
                    first = gap;
            }
            m_last = now;
            m_ticked = true;
        });
        m_timer.start();
    }
    // From now on: the gaps after this moment.
    void reset()
    {
        longest = 0;
        first = -1;
        over50 = 0;
        m_last = Clock::now();
        m_ticked = true;
    }
    double longest = 0; // ms
    double first = -1;  // ms from reset() to the first tick after it: how long until events were first handled
    int over50 = 0;     // gaps of more than 50 ms

private:
    using Clock = std::chrono::steady_clock;
    QTimer m_timer;
    Clock::time_point m_last;
    bool m_ticked = false;
};

} // namespace zelvin::bench
