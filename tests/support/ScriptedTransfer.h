#pragma once
// A transfer on the port whose progress the test writes, tick by tick, for the windows that poll it: the state
// code and the byte counts read back as set. A final state the port holds (5, 6, 7) settles after the hold,
// as the port's own XMODEM does: 7 to 0, 5 and 6 to -1. A cancel moves it to the state given for a cancel;
// with none given it carries on as if nothing was asked (a transfer that never stops).

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/Xmodem.h"

#include <mutex>
#include <optional>

namespace lumvo::test {

class ScriptedTransfer final : public platform::LineTransfer {
public:
    void set(int state, qint64 done = 0, qint64 size = 0) {
        std::lock_guard lock(mutex_);
        state_ = state;
        done_ = done;
        size_ = size;
        setAt_ = platform::clock().monotonic();
    }
    void answerCancelWith(std::optional<int> state) {
        std::lock_guard lock(mutex_);
        onCancel_ = state;
    }
    int cancels() const {
        std::lock_guard lock(mutex_);
        return cancels_;
    }

    void start(platform::LineAccess&) override { set(platform::xmodem::Preparing); }
    void received(platform::LineAccess&, const QByteArray&) override {}
    void tick(platform::LineAccess&, std::chrono::milliseconds) override {}
    void cancel(platform::LineAccess&) override {
        std::optional<int> next;
        {
            std::lock_guard lock(mutex_);
            ++cancels_;
            next = onCancel_;
        }
        if (next)
            set(*next);
    }
    void lineLost(platform::LineAccess&) override { set(platform::xmodem::Failed); }
    platform::TransferStatus status() const override {
        using namespace platform::xmodem;
        std::lock_guard lock(mutex_);
        platform::TransferStatus s;
        s.size = size_;
        s.done = done_;
        s.state = state_;
        const bool held = state_ == Aborted || state_ == CancelledByPeer || state_ == Finished;
        if (held && platform::clock().monotonic() - setAt_ >= finalStateHold)
            s.state = state_ == Finished ? Idle : Failed;
        s.running = s.state > 0;
        return s;
    }

private:
    mutable std::mutex mutex_;
    int state_ = platform::xmodem::Idle;
    qint64 done_ = 0;
    qint64 size_ = 0;
    platform::Clock::Ms setAt_{0};
    std::optional<int> onCancel_;
    int cancels_ = 0;
};

} // namespace lumvo::test
