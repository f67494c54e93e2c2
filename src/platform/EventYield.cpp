#include "platform/EventYield.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace lumvo::platform {

namespace {
constexpr Clock::Ms slice{10};
constexpr Clock::Ms steppedPass{1};
constexpr Clock::Ms noTimeOut{std::numeric_limits<int>::max()}; // a QTimer takes an int of milliseconds
Clock::Ms lastYield{0};

bool onWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

void yieldEventsNow() {
    lastYield = clock().monotonic();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(slice.count()));
}

bool yieldDue() {
    return clock().monotonic() - lastYield >= slice;
}

void yieldEvents() {
    if (yieldDue())
        yieldEventsNow();
}

void yieldEventsEvery(Clock::Ms every) {
    if (clock().monotonic() - lastYield >= every)
        yieldEventsNow();
}

void waitForEvents(Clock::Ms limit) {
    limit = std::max(limit, Clock::Ms(0));
    if (clock().movesOnlyBySleeping() || !onWindowThread()) {
        clock().sleepFor(std::min(limit, steppedPass));
        yieldEvents();
        return;
    }
    // The timer's event is what ends the block when nothing else happens first; a wait without a time-out has
    // none, so a hold of hours costs no wake-ups at all.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    if (limit < noTimeOut)
        deadline.start(limit);
    lastYield = clock().monotonic();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void sleepWithEvents(int ms) {
    const Deadline deadline{Clock::Ms(std::max(ms, 0))};
    if (clock().movesOnlyBySleeping() || !onWindowThread()) {
        while (!deadline.expired()) {
            clock().sleepFor(std::min(deadline.remaining(), slice));
            yieldEvents();
        }
        return;
    }
    while (!deadline.expired())
        waitForEvents(deadline.remaining());
}

} // namespace lumvo::platform
