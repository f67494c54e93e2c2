#include "platform/Clock.h"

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

Clock*& current() {
    static Clock* c = nullptr;
    return c;
}

} // namespace

Clock& realClock() {
    static RealClock real;
    return real;
}

Clock& clock() {
    return current() ? *current() : realClock();
}

void setClock(Clock* replacement) {
    current() = replacement;
}

} // namespace lumvo::platform
