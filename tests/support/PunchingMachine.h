#pragma once
// A machine on a fake port's line, on the virtual clock, that punches a text at its own true settings: the
// characters go out back to back from a start time, once or round and round. As time advances, the port
// receives what its UART makes of the line at the port's settings of the moment (sampled as UartLine
// samples): each character and each line event is handed over through the port's receive and line-event
// path once its frame is complete, so the port raises lineActivity and commEvent as it does for real input.
//
// When the port's settings change, or the port opens, the UART starts over at that moment: it hunts for the
// next falling edge at the new settings, and a frame it was in the middle of is lost. Setting the settings
// the port already has changes nothing (a tty driver leaves the UART alone then). The changes are read from
// the port's log, which has the time of each, and take effect in time order with the frames; a handler of a
// line event may change the settings, or sleep, while the machine is handing over. A port that goes away
// (its window closed) leaves the machine punching into nothing.

#include "platform/FakeSerialPort.h"
#include "support/UartLine.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

namespace lumvo::test {

class VirtualClock;

class PunchingMachine {
public:
    enum class Repeat { Once, Loop };

    // settings: the machine's own, "4800,E,7,2". The first start bit goes out at start (now when not given).
    PunchingMachine(platform::FakeSerialPort& port, VirtualClock& clock, const QString& settings,
                    const QByteArray& text, Repeat repeat,
                    std::optional<std::chrono::milliseconds> start = std::nullopt);
    ~PunchingMachine();
    PunchingMachine(const PunchingMachine&) = delete;
    PunchingMachine& operator=(const PunchingMachine&) = delete;

    // Hands the port what it has received by now; the clock calls this after every step.
    void catchUp();

private:
    long long ticksAt(std::chrono::milliseconds at) const;
    void startOver(std::chrono::milliseconds at, const platform::LineSettings& portSettings);

    QPointer<platform::FakeSerialPort> port_;
    VirtualClock& clock_;
    platform::LineSettings machine_;
    std::vector<int> bits_;
    bool repeat_;
    std::chrono::milliseconds start_;
    int listener_ = 0;

    // The UART since its last start-over: its settings, the line in its ticks (one millisecond is the machine's
    // baud times the port's baud ticks, counted from the machine's start), and where it hunts next.
    platform::LineSettings portSettings_;
    SentLine line_;
    Hunt hunt_;
    size_t logSeen_ = 0; // entries of the port's log already taken into account
};

} // namespace lumvo::test
