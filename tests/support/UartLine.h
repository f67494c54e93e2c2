#pragma once
// A serial line as a receiving UART sees it. The sending machine turns its bytes into bit frames at its own
// settings (start bit 0, data least significant bit first, parity, stop bits 1, the line idle at 1 between
// and after them, characters back to back). The receiving port, at its settings, hunts for the falling edge
// of a start bit, samples every bit in its middle (integer time, chosen so that both bit lengths are whole
// numbers; a sample that falls exactly on an edge reads the new bit) and delivers what a real UART does: the
// character, with framing error when the first stop bit reads 0, parity error when the parity bit disagrees,
// and break, with no character, when the whole frame, stop bit included, reads 0.
//
// After a framing error the receiver takes a line that is still low for the next start bit (the stop bit it
// missed was most likely that start bit); after a break it waits for the line to return to 1 first, so a line
// held low gives one break, not one per frame time.

#include "platform/SerialPort.h"

#include <QByteArray>
#include <QList>
#include <limits>
#include <optional>
#include <vector>

namespace lumvo::platform {
class FakeSerialPort;
}

namespace lumvo::test {

struct UartChar {
    int event = 0;       // 0, or platform::commEventFraming, commEventParity, commEventBreak
    bool hasByte = true; // false for a break
    char byte = 0;
};

// The bits a machine puts on the line for bytes at its settings, frame after frame.
std::vector<int> frameBits(const QByteArray& bytes, const platform::LineSettings& machine);

// The line as the machine drives it: bit i of bits lasts from start + i * bitTicks to the next bit; the line
// is 1 before the first bit and after the last, unless the bits repeat for ever.
struct SentLine {
    std::vector<int> bits;
    long long start = 0;
    long long bitTicks = 1;
    bool repeat = false;

    int level(long long t) const;
    // The first time at or after t at which the line falls from 1 to 0; nullopt when it never does again.
    std::optional<long long> fallingEdge(long long t) const;
};

// Where the receiver looks for its next start bit.
struct Hunt {
    long long from = 0;
    bool lowStarts = false; // a line low at `from` counts as a start bit (right after a framing error)
};

struct ReceivedFrame {
    UartChar received;
    long long completeAt = 0; // the middle of the stop bit: the UART hands the character over here
    Hunt next;
};

// The next frame a port at portSettings, portBitTicks per bit, receives from the line, if it starts at or
// before `until`; nullopt when the line stays idle until then. A falling edge that turns out to be a glitch
// (the line high again in the middle of the start bit) moves `hunt` on past it, so that no later call looks
// at it again.
std::optional<ReceivedFrame> receiveFrame(const SentLine& line, Hunt& hunt, const platform::LineSettings& portSettings,
                                          long long portBitTicks,
                                          long long until = std::numeric_limits<long long>::max());

// What a port at portSettings receives from a machine sending bytes at machineSettings, both from time 0.
QList<UartChar> receiveOverLine(const QByteArray& bytes, const platform::LineSettings& machineSettings,
                                const platform::LineSettings& portSettings);

// Hands the port what it received: each error through the port's line-event path, then the character.
void deliver(platform::FakeSerialPort& port, const QList<UartChar>& received);

// Only the characters of a reception.
QByteArray bytesOf(const QList<UartChar>& received);

} // namespace lumvo::test
