#include "support/VirtualClock.h"
#include "platform/Services.h"

namespace lumvo::test {

VirtualClock::VirtualClock() : wallBase_(QDate(2026, 1, 5), QTime(9, 30, 0)) {
    platform::services().clock = this;
}

VirtualClock::~VirtualClock() {
    platform::services().clock = nullptr;
}

QDateTime VirtualClock::wallNow() const {
    std::lock_guard lock(mutex_);
    return wallBase_.addMSecs(now_.load() - wallAt_);
}

void VirtualClock::setWall(const QDateTime& wall) {
    std::lock_guard lock(mutex_);
    wallBase_ = wall;
    wallAt_ = now_.load();
}

void VirtualClock::sleepFor(Ms duration) {
    advance(duration);
}

void VirtualClock::advance(Ms duration) {
    now_ += duration.count();
    std::function<void(Ms)> hook;
    {
        std::lock_guard lock(mutex_);
        hook = hook_;
    }
    if (hook)
        hook(Ms(now_.load()));
}

void VirtualClock::onAdvance(std::function<void(Ms)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

} // namespace lumvo::test
