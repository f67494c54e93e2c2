/*
 * Works out in whole ticks what a port at one set of line settings makes of bytes sent at another.
 * receiveOverLine lays the bytes out with frameBits as a SentLine, then calls receiveFrame until
 * no falling edge is left; the hunt, replaced by each frame's next, is the only state carried
 * between calls. deliver and bytesOf turn the resulting list into port input or plain bytes.
 */
#include "support/UartLine.h"

#include "platform/FakeSerialPort.h"

#include <algorithm>

namespace lumvo::test {

namespace {

// The parity bit that makes the frame's count of ones fit the parity; -1 for none.
int parityBit(unsigned value, int dataBits, char parity) {
    int ones = 0;
    for (int i = 0; i < dataBits; ++i)
        ones += (value >> i) & 1;
    switch (parity) {
    case 'E':
        return ones % 2;
    case 'O':
        return 1 - ones % 2;
    case 'M':
        return 1;
    case 'S':
        return 0;
    default:
        return -1;
    }
}

// Rounds towards minus infinity, where C++ division rounds towards zero: floorDiv(-1, 4) is -1, so
// a time just before the start falls in bit -1, which reads as idle, and not in bit 0.
long long floorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

long long ceilDiv(long long a, long long b) {
    return -floorDiv(-a, b);
}

} // namespace

std::vector<int> frameBits(const QByteArray& bytes, const platform::LineSettings& line) {
    std::vector<int> bits;
    for (const char c : bytes) {
        const unsigned value = static_cast<unsigned char>(c);
        bits.push_back(0);
        for (int i = 0; i < line.dataBits; ++i)
            bits.push_back((value >> i) & 1);
        if (const int p = parityBit(value, line.dataBits, line.parity); p >= 0)
            bits.push_back(p);
        for (int i = 0; i < line.stopBits; ++i)
            bits.push_back(1);
    }
    return bits;
}

namespace {

int bitAt(const SentLine& line, long long index) {
    const auto n = static_cast<long long>(line.bits.size());
    if (index < 0 || n == 0 || (index >= n && !line.repeat))
        return 1;
    return line.bits[static_cast<size_t>(index % n)];
}

} // namespace

int SentLine::level(long long t) const {
    return bitAt(*this, floorDiv(t - start, bitTicks));
}

std::optional<long long> SentLine::fallingEdge(long long t) const {
    const auto n = static_cast<long long>(bits.size());
    // The line changes only where one bit ends and the next begins.
    long long index = std::max(0LL, ceilDiv(t - start, bitTicks));
    // A repeating line shows every edge it has within one round.
    const long long end = repeat ? index + n + 1 : n;
    // At index 0 the bit before reads as idle 1, so a first start bit counts as an edge at start
    // itself.
    for (; index < end; ++index) {
        if (bitAt(*this, index) == 0 && bitAt(*this, index - 1) == 1)
            return start + index * bitTicks;
    }
    return std::nullopt;
}

std::optional<ReceivedFrame> receiveFrame(const SentLine& line, Hunt& hunt, const platform::LineSettings& port,
                                          long long portBit, long long until) {
    const long long half = portBit / 2;
    long long edge = 0;
    while (true) {
        if (hunt.lowStarts && line.level(hunt.from) == 0) {
            edge = hunt.from;
        } else {
            const auto falling = line.fallingEdge(hunt.from);
            if (!falling)
                return std::nullopt;
            edge = *falling;
        }
        // The hunt still lies at or before this edge, so a later call with a higher until finds
        // the same frame.
        if (edge > until)
            return std::nullopt;
        if (line.level(edge + half) == 0)
            break;
        hunt = {edge + half, false}; // high again in the start bit's middle: a glitch, not a start bit
    }
    // Bit 0 is the start bit, so data bit i is sampled as bit i + 1. With 10 ticks per bit and an
    // edge at 0, the first data bit is read at 15.
    const auto sample = [&](int bit) { return line.level(edge + bit * portBit + half); };

    unsigned value = 0;
    bool allZero = true;
    int at = 1;
    for (int i = 0; i < port.dataBits; ++i, ++at) {
        const int b = sample(at);
        value |= static_cast<unsigned>(b) << i;
        allZero = allZero && b == 0;
    }
    bool parityWrong = false;
    // The expected bit comes from the data as received. Only a parity bit moves at on, so with 8
    // data bits the stop bit is bit 9 without parity and bit 10 with it.
    if (const int expected = parityBit(value, port.dataBits, port.parity); expected >= 0) {
        const int b = sample(at++);
        parityWrong = b != expected;
        allZero = allZero && b == 0;
    }
    const int stop = sample(at);

    ReceivedFrame frame;
    frame.completeAt = edge + at * portBit + half;
    frame.received.byte = static_cast<char>(value);
    // Break has to be tested before framing, since its stop bit is 0 too. A wrong parity bit is
    // reported only when the stop bit reads 1.
    if (stop == 0 && allZero) {
        frame.received.event = platform::commEventBreak;
        frame.received.hasByte = false;
    } else if (stop == 0) {
        frame.received.event = platform::commEventFraming;
    } else if (parityWrong) {
        frame.received.event = platform::commEventParity;
    }
    frame.next = {frame.completeAt, frame.received.event != platform::commEventBreak};
    return frame;
}

QList<UartChar> receiveOverLine(const QByteArray& bytes, const platform::LineSettings& machine,
                                const platform::LineSettings& port) {
    // One second is machine.baud * port.baud ticks.
    const SentLine line{frameBits(bytes, machine), 0, port.baud, false};
    QList<UartChar> received;
    Hunt hunt;
    // The tick lengths are crossed: a machine bit lasts port.baud ticks, a port bit machine.baud.
    // From 9600 to 4800 baud they are 4800 and 9600 ticks, so one port bit spans two machine bits.
    while (const auto frame = receiveFrame(line, hunt, port, machine.baud)) {
        received << frame->received;
        hunt = frame->next;
    }
    return received;
}

void deliver(platform::FakeSerialPort& port, const QList<UartChar>& received) {
    for (const UartChar& c : received) {
        if (c.event)
            port.injectLineError(c.event);
        if (c.hasByte)
            port.receive(QByteArray(1, c.byte));
    }
}

QByteArray bytesOf(const QList<UartChar>& received) {
    QByteArray bytes;
    for (const UartChar& c : received) {
        if (c.hasByte)
            bytes += c.byte;
    }
    return bytes;
}

} // namespace lumvo::test
