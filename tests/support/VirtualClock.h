#pragma once
// A clock for tests: time moves only when a test advances it or the code under test sleeps. Installs itself.

#include "platform/Clock.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace lumvo::test {

class VirtualClock final : public platform::Clock {
public:
    VirtualClock();
    ~VirtualClock() override;

    Ms monotonic() const override { return Ms(now_.load()); }
    QDateTime wallNow() const override;
    void sleepFor(Ms duration) override;
    bool movesOnlyBySleeping() const override { return true; }

    void advance(Ms duration);
    void setWall(const QDateTime& wall);

    // Called after every change of time (a fake port drains its output here).
    void onAdvance(std::function<void(Ms)> hook);

private:
    std::atomic<long long> now_{1'000'000};
    QDateTime wallBase_;
    long long wallAt_ = 1'000'000;
    mutable std::mutex mutex_;
    std::function<void(Ms)> hook_;
};

} // namespace lumvo::test
