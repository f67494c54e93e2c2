#include "support/UartLine.h"

#include "platform/FakeSerialPort.h"

#include <algorithm>
#include <vector>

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

std::vector<int> frames(const QByteArray& bytes, const platform::LineSettings& line) {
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

} // namespace

QList<UartChar> receiveOverLine(const QByteArray& bytes, const platform::LineSettings& machine,
                                const platform::LineSettings& port) {
    const std::vector<int> bits = frames(bytes, machine);
    const long long sentBit = port.baud;    // ticks per bit on the machine's side
    const long long readBit = machine.baud; // ticks per bit on the port's side
    const long long end = static_cast<long long>(bits.size()) * sentBit;
    const auto level = [&](long long t) { return t < end ? bits[static_cast<size_t>(t / sentBit)] : 1; };

    QList<UartChar> received;
    long long cursor = 0;
    while (true) {
        // The line changes only at the machine's bit edges: the start is the cursor itself when the line is
        // low there, else the first machine bit after it that is 0.
        long long edge = cursor;
        if (level(cursor) != 0) {
            long long index = cursor / sentBit + 1;
            while (index < static_cast<long long>(bits.size()) && bits[static_cast<size_t>(index)] != 0)
                ++index;
            if (index >= static_cast<long long>(bits.size()))
                break;
            edge = index * sentBit;
        }
        const auto sample = [&](int bit) { return level(edge + bit * readBit + readBit / 2); };
        if (sample(0) != 0) { // a glitch, not a start bit
            cursor = edge + readBit / 2;
            continue;
        }
        unsigned value = 0;
        bool allZero = true;
        int at = 1;
        for (int i = 0; i < port.dataBits; ++i, ++at) {
            const int b = sample(at);
            value |= static_cast<unsigned>(b) << i;
            allZero = allZero && b == 0;
        }
        bool parityWrong = false;
        if (const int expected = parityBit(value, port.dataBits, port.parity); expected >= 0) {
            const int b = sample(at++);
            parityWrong = b != expected;
            allZero = allZero && b == 0;
        }
        const int stop = sample(at);
        cursor = edge + at * readBit + readBit / 2;

        UartChar c;
        c.byte = static_cast<char>(value);
        if (stop == 0 && allZero) {
            c.event = platform::commEventBreak;
            c.hasByte = false;
        } else if (stop == 0) {
            c.event = platform::commEventFraming;
        } else if (parityWrong) {
            c.event = platform::commEventParity;
        }
        received << c;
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
