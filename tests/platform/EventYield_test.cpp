#include "platform/EventYield.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace lumvo::platform;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

TEST(WaitForEvents, BlocksUntilAnEventOrItsLimit) {
    using Flag = std::shared_ptr<bool>;
    const struct {
        const char* what;
        Clock::Ms limit;
        std::function<std::thread(Flag)> arrange; // sets the flag when its event has been handled
    } cases[] = {
        {"nothing happens: the limit ends it", 50ms,
         [](Flag handled) {
             *handled = true;
             return std::thread();
         }},
        {"a timer of the window", Clock::Ms::max(),
         [](Flag handled) {
             QTimer::singleShot(50, [handled] { *handled = true; });
             return std::thread();
         }},
        // As the serial port's I/O thread posts its line events.
        {"an event posted from another thread", Clock::Ms::max(),
         [](Flag handled) {
             return std::thread([handled] {
                 std::this_thread::sleep_for(50ms);
                 QMetaObject::invokeMethod(
                     QCoreApplication::instance(), [handled] { *handled = true; }, Qt::QueuedConnection);
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        yieldEventsNow(); // nothing left over
        const Flag handled = std::make_shared<bool>(false);
        // Timed from before the event is arranged: the 50 ms count from there, and a test thread held up between
        // the two would otherwise find less of them left to wait.
        const auto start = Steady::now();
        std::thread poster = c.arrange(handled);
        waitForEvents(c.limit);
        const auto took = Steady::now() - start;
        if (poster.joinable())
            poster.join();
        EXPECT_TRUE(*handled);
        EXPECT_GE(took, 49ms); // the timers count whole milliseconds
        EXPECT_LT(took, 10s);
    }
}

TEST(WaitForEvents, OnTheVirtualClockStepsTimeAMillisecondAtMost) {
    lumvo::test::VirtualClock clock;
    const auto start = clock.monotonic();
    waitForEvents(Clock::Ms::max());
    EXPECT_EQ(clock.monotonic() - start, 1ms);
    waitForEvents(0ms);
    EXPECT_EQ(clock.monotonic() - start, 1ms);
    sleepWithEvents(250);
    EXPECT_EQ(clock.monotonic() - start, 251ms);
}

// A loop that yields with a longer slice lets queued events through once that slice has passed since the last
// yield, not before.
TEST(YieldEvents, ALongerSliceWaitsForItsWholeSlice) {
    lumvo::test::VirtualClock clock;
    yieldEventsNow();
    int handled = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&handled] { ++handled; }, Qt::QueuedConnection);
    clock.advance(39ms);
    yieldEventsEvery(40ms);
    EXPECT_EQ(handled, 0);
    yieldEvents(); // the usual 10 ms slice has passed
    EXPECT_EQ(handled, 1);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&handled] { ++handled; }, Qt::QueuedConnection);
    clock.advance(39ms);
    yieldEventsEvery(40ms);
    EXPECT_EQ(handled, 1);
    clock.advance(1ms);
    yieldEventsEvery(40ms);
    EXPECT_EQ(handled, 2);
}
