#pragma once
// Time for waits and time-outs (monotonic, never the time of day) and, separately, the wall clock for the
// texts that show dates. Tests install a virtual clock in which sleeping advances time at once.

#include <QDateTime>
#include <chrono>

namespace lumvo::platform {

class Clock {
public:
    using Ms = std::chrono::milliseconds;
    virtual ~Clock() = default;
    virtual Ms monotonic() const = 0;       // time since an arbitrary fixed point
    virtual QDateTime wallNow() const = 0;  // local date and time
    virtual void sleepFor(Ms duration) = 0; // blocks (real) or advances time (virtual)
    // True when time moves only as the program sleeps or a test advances it: a wait then steps through time
    // instead of blocking for an event that only the passing of time would bring.
    virtual bool movesOnlyBySleeping() const { return false; }
};

// The program's clock: services().clock, else the real one.
Clock& clock();
// The real clock, whatever is installed: for threads of their own (a port's I/O thread), which must not read
// the clock that a test replaces on its own thread.
Clock& realClock();

// A deadline on the monotonic clock.
class Deadline {
public:
    explicit Deadline(Clock::Ms after) : at_(clock().monotonic() + after) {}
    bool expired() const { return clock().monotonic() >= at_; }
    Clock::Ms remaining() const {
        const auto left = at_ - clock().monotonic();
        return left.count() > 0 ? left : Clock::Ms(0);
    }

private:
    Clock::Ms at_;
};

} // namespace lumvo::platform
