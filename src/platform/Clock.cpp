/*
 * Reads real time from two sources, the steady clock for waits and the system's date and time for
 * texts, and picks between this clock and one installed in services().
 */
#include "platform/Clock.h"

#include "platform/Services.h"

#include <thread>

namespace lumvo::platform {

namespace {

class RealClock final : public Clock {
public:
    Ms monotonic() const override {
        return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch());
    }
    QDateTime wallNow() const override { return QDateTime::currentDateTime(); }
    void sleepFor(Ms duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

Clock& realClock() {
    // Built on first use, which C++ makes thread-safe.
    static RealClock real;
    return real;
}

Clock& clock() {
    return services().clock ? *services().clock : realClock();
}

} // namespace lumvo::platform
