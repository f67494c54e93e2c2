#pragma once
// A clock for tests: time moves only when a test advances it or the code under test sleeps. Installs itself.

#include "platform/Clock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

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
    // More parties that follow the time (a simulated machine on the line), called after the hook in the order
    // they came, so that they leave the hook to the test. The number takes one away again.
    int listen(std::function<void(Ms)> listener);
    void stopListening(int id);

private:
    std::atomic<long long> now_{1'000'000};
    QDateTime wallBase_;
    long long wallAt_ = 1'000'000;
    mutable std::mutex mutex_;
    std::function<void(Ms)> hook_;
    std::vector<std::pair<int, std::function<void(Ms)>>> listeners_;
    int nextListener_ = 1;
};

} // namespace lumvo::test
