/*
 * Each clock step leads to catchUp(), which merges two streams in time order: the frames the
 * port's UART samples from the punched bits, and the changes in the port's log. A change restarts
 * the hunt through startOver(); a complete frame is delivered to the port. Times are compared as
 * whole ticks counted from the machine's start.
 */
#include "support/PunchingMachine.h"

#include "platform/FakeSerialPort.h"
#include "support/VirtualClock.h"

namespace lumvo::test {

using std::chrono::milliseconds;

PunchingMachine::PunchingMachine(platform::FakeSerialPort& port, VirtualClock& clock, const QString& settings,
                                 const QByteArray& text, Repeat repeat, std::optional<milliseconds> start)
    : port_(&port), clock_(clock), machine_(platform::LineSettings::parse(settings).value()),
      bits_(frameBits(text, machine_)), repeat_(repeat == Repeat::Loop), start_(start.value_or(clock.monotonic())),
      logSeen_(port.log().size()) {
    startOver(clock_.monotonic(), port.lineSettings());
    listener_ = clock_.listen([this](milliseconds) { catchUp(); });
}

PunchingMachine::~PunchingMachine() {
    clock_.stopListening(listener_);
}

long long PunchingMachine::ticksAt(milliseconds at) const {
    // This unit keeps both bit lengths whole. With the machine at 4800 baud and the port at 9600,
    // a millisecond is 46,080,000 ticks, a machine bit 9,600,000 and a port bit 4,800,000.
    return (at - start_).count() * machine_.baud * portSettings_.baud;
}

void PunchingMachine::startOver(milliseconds at, const platform::LineSettings& portSettings) {
    // The settings come first, because the bit length and ticksAt() below both use the port's new
    // baud rate.
    portSettings_ = portSettings;
    line_ = SentLine{bits_, 0, 1000LL * portSettings_.baud, repeat_};
    hunt_ = {ticksAt(at), false};
}

void PunchingMachine::catchUp() {
    // Everything below is read afresh on every round: handing a frame over may run a handler that changes the
    // port's settings or advances the clock (and so comes back in here).
    while (port_) {
        const long long now = ticksAt(clock_.monotonic());
        const auto frame = receiveFrame(line_, hunt_, portSettings_, 1000LL * machine_.baud, now);

        // The port's next change that matters to the UART.
        const auto& log = port_->log();
        size_t next = logSeen_;
        std::optional<platform::LineSettings> changed;
        for (; next < log.size(); ++next) {
            const auto& entry = log[next];
            if (entry.what == QLatin1String("settings")) {
                const auto settings = platform::LineSettings::parse(entry.value.toString());
                if (settings && settings->text() != portSettings_.text()) {
                    changed = settings;
                    break;
                }
            } else if (entry.what == QLatin1String("open") && entry.value.toBool()) {
                changed = portSettings_;
                break;
            }
        }
        // Entries of no interest are passed for good, but a change found stays unread, so it is
        // met again if a frame goes first.
        logSeen_ = next;

        // A frame that completes on the very tick of the change still counts as received; only a
        // later one is lost.
        if (changed && (!frame || ticksAt(log[next].at) < frame->completeAt)) {
            ++logSeen_;
            startOver(log[next].at, *changed);
            continue;
        }
        if (!frame || frame->completeAt > now)
            return;
        // The hunt moves on before the delivery, since a handler that advances the clock re-enters
        // catchUp() and would otherwise receive the same frame again.
        hunt_ = frame->next;
        deliver(*port_, {frame->received});
    }
}

} // namespace lumvo::test
