// The line model that stands between a simulated machine and the fake port: what a UART at the port's
// settings makes of a machine's frames, over whole byte arrays and on the virtual clock.
#include "platform/FakeSerialPort.h"
#include "support/PunchingMachine.h"
#include "support/UartLine.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::UartChar;
using std::chrono::milliseconds;

namespace {

platform::LineSettings line(const char* text) {
    return *platform::LineSettings::parse(QString::fromLatin1(text));
}

QList<int> events(const QList<UartChar>& received) {
    QList<int> codes;
    for (const UartChar& c : received) {
        if (c.event)
            codes << c.event;
    }
    return codes;
}

const QByteArray program = "%\nO1000\nG00X1.Y2.\nM30\n%\n";
constexpr int framing = platform::commEventFraming;
constexpr int parity = platform::commEventParity;
constexpr int brk = platform::commEventBreak;

struct LineCase {
    const char* what;
    const char* machine;
    const char* port;
    QByteArray text;
    QByteArray bytes;     // exactly what the port reads, unless garbled
    QList<int> events;    // exactly the line events, unless garbled
    bool garbled = false; // the port reads something else than was sent, with framing errors among it
};

const LineCase lineCases[] = {
    {"same framing", "4800,E,7,2", "4800,E,7,2", program, program, {}},
    {"same framing", "9600,N,8,1", "9600,N,8,1", program, program, {}},
    {"same framing", "1200,O,7,1", "1200,O,7,1", program, program, {}},
    {"same framing", "19200,N,8,2", "19200,N,8,2", program, program, {}},
    // 'A' has two ones (parity 0), 'C' three (parity 1): the parity bit becomes bit 7.
    {"7E1 read as 8N1", "4800,E,7,1", "4800,N,8,1", "AC", "A\xC3", {}},
    {"even read as odd", "4800,E,7,1", "4800,O,7,1", "AC", "AC", {parity, parity}},
    // At double the rate every machine bit is read twice: 'A' (1000 0010 from the first data bit on) reads as
    // 0110 0000 with the stop bit on its fourth data bit, a 0; the low line there starts the next frame,
    // whose bits reach into the machine's stop bit: 0001 1001.
    {"double rate", "4800,N,8,1", "9600,N,8,1", "A", "\x06\x98", {framing}},
    {"double rate", "4800,N,8,1", "9600,N,8,1", program, {}, {}, true},
    {"half rate", "9600,N,8,1", "4800,N,8,1", program, {}, {}, true},
    {"half rate", "4800,E,7,2", "2400,E,7,2", program, {}, {}, true},
    // A zero byte at an eighth of the rate holds the line low for a whole frame of the port, stop bit
    // included, and for seven frames more: one break, then the UART waits for the line to come back.
    {"held low", "1200,N,8,1", "9600,N,8,1", QByteArray(1, '\0'), {}, {brk}},
};

void expectReception(const LineCase& c, const QByteArray& bytes, const QList<int>& codes) {
    const auto where = testing::Message() << c.what << ": " << c.machine << " read at " << c.port;
    if (c.garbled) {
        EXPECT_NE(bytes, c.text) << where;
        EXPECT_TRUE(codes.contains(framing)) << where;
    } else {
        EXPECT_EQ(bytes, c.bytes) << where;
        EXPECT_EQ(codes, c.events) << where;
    }
}

} // namespace

TEST(UartLine, ReadsWhatAUartAtThePortsSettingsReads) {
    for (const LineCase& c : lineCases) {
        const auto received = test::receiveOverLine(c.text, line(c.machine), line(c.port));
        expectReception(c, test::bytesOf(received), events(received));
    }
}

TEST(UartLine, TheTimedMachineReadsTheSameAsTheWholeLine) {
    for (const LineCase& c : lineCases) {
        test::VirtualClock clock;
        platform::FakeSerialPort port;
        ASSERT_TRUE(port.setSettings(QString::fromLatin1(c.port)));
        ASSERT_TRUE(port.setOpen(true));
        QList<int> codes;
        QObject::connect(&port, &platform::SerialPort::commEvent, [&](int code) { codes << code; });
        test::PunchingMachine machine(port, clock, QString::fromLatin1(c.machine), c.text,
                                      test::PunchingMachine::Repeat::Once);
        QByteArray bytes;
        for (int ms = 0; ms < 300; ++ms) { // the longest punch, 24 characters at 1200, takes 200 ms
            clock.advance(milliseconds(1));
            bytes += port.readAll();
        }
        expectReception(c, bytes, codes);
    }
}

TEST(UartLine, DeliveryRaisesTheErrorsThroughThePortsEventPath) {
    platform::FakeSerialPort port;
    ASSERT_TRUE(port.setOpen(true));
    QList<int> raised;
    QObject::connect(&port, &platform::SerialPort::commEvent, [&](int code) { raised << code; });
    test::deliver(port, test::receiveOverLine("AC", line("4800,E,7,1"), line("4800,O,7,1")));
    EXPECT_EQ(port.readAll(), QByteArray("AC"));
    EXPECT_EQ(raised, (QList<int>{platform::commEventParity, platform::commEventParity}));
}
