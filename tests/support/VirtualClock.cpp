/*
 * Keeps a millisecond counter that moves only through advance, and serves it as the program's
 * clock from construction to destruction. A sleep is an advance, so the hook and then the
 * listeners run on the sleeping thread before the sleep returns.
 */
#include "support/VirtualClock.h"
#include "platform/Services.h"

#include <algorithm>

namespace lumvo::test {

VirtualClock::VirtualClock() : wallBase_(QDate(2026, 1, 5), QTime(9, 30, 0)) {
    platform::services().clock = this;
}

VirtualClock::~VirtualClock() {
    platform::services().clock = nullptr;
}

QDateTime VirtualClock::wallNow() const {
    std::lock_guard lock(mutex_);
    // Wall time is the last set time plus what has passed since: set at 1000000 and read at
    // 1005000, it is five seconds later.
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
    std::vector<std::pair<int, std::function<void(Ms)>>> listeners;
    {
        // Callbacks run from copies, outside the lock, so that they can call wallNow, listen or
        // stopListening without locking the mutex twice.
        std::lock_guard lock(mutex_);
        hook = hook_;
        listeners = listeners_;
    }
    if (hook)
        hook(Ms(now_.load()));
    for (const auto& [id, listener] : listeners) {
        {
            // One that went away while an earlier one ran is not called.
            std::lock_guard lock(mutex_);
            if (std::none_of(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }))
                continue;
        }
        listener(Ms(now_.load()));
    }
}

void VirtualClock::onAdvance(std::function<void(Ms)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

int VirtualClock::listen(std::function<void(Ms)> listener) {
    std::lock_guard lock(mutex_);
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void VirtualClock::stopListening(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [id](const auto& listener) { return listener.first == id; });
}

} // namespace lumvo::test
