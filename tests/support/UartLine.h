#pragma once
// A serial line as a receiving UART sees it. The sending machine turns its bytes into bit frames at its own
// settings (start bit 0, data least significant bit first, parity, stop bits 1, the line idle at 1 between
// and after them, characters back to back). The receiving port, at its settings, hunts for the falling edge
// of a start bit, samples every bit in its middle (integer time: one second is senderBaud * portBaud ticks, so
// both bit lengths are whole numbers) and delivers what a real UART does: the character, with framing error
// when the first stop bit reads 0, parity error when the parity bit disagrees, and break, with no character,
// when the whole frame, stop bit included, reads 0.

#include "platform/SerialPort.h"

#include <QByteArray>
#include <QList>

namespace lumvo::platform {
class FakeSerialPort;
}

namespace lumvo::test {

struct UartChar {
    int event = 0;       // 0, or platform::commEventFraming, commEventParity, commEventBreak
    bool hasByte = true; // false for a break
    char byte = 0;
};

// What a port at portSettings receives from a machine sending bytes at machineSettings.
QList<UartChar> receiveOverLine(const QByteArray& bytes, const platform::LineSettings& machineSettings,
                                const platform::LineSettings& portSettings);

// Hands the port what it received: each error through the port's line-event path, then the character.
void deliver(platform::FakeSerialPort& port, const QList<UartChar>& received);

// Only the characters of a reception.
QByteArray bytesOf(const QList<UartChar>& received);

} // namespace lumvo::test
