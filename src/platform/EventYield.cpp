#include "platform/EventYield.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumvo::platform {

namespace {
constexpr Clock::Ms slice{10};
Clock::Ms lastYield{0};
} // namespace

void yieldEventsNow() {
    lastYield = clock().monotonic();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(slice.count()));
}

void yieldEvents() {
    if (clock().monotonic() - lastYield >= slice)
        yieldEventsNow();
}

void sleepWithEvents(int ms) {
    const Deadline deadline{Clock::Ms(std::max(ms, 0))};
    while (!deadline.expired()) {
        clock().sleepFor(std::min(deadline.remaining(), slice));
        yieldEvents();
    }
}

} // namespace lumvo::platform
