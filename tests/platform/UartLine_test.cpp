// The line model that stands between a simulated machine and the fake port.
#include "platform/FakeSerialPort.h"
#include "support/UartLine.h"

#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::UartChar;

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

} // namespace

TEST(UartLine, SameFramingDeliversTheBytesAsSent) {
    for (const char* settings : {"4800,E,7,2", "9600,N,8,1", "1200,O,7,1", "19200,N,8,2"}) {
        const auto received = test::receiveOverLine(program, line(settings), line(settings));
        EXPECT_EQ(test::bytesOf(received), program) << settings;
        EXPECT_TRUE(events(received).isEmpty()) << settings;
    }
}

TEST(UartLine, SevenEvenOneReadAsEightNoneOnePutsTheParityInBitSeven) {
    // 'A' has two ones (parity 0), 'C' three (parity 1).
    const auto received = test::receiveOverLine("AC", line("4800,E,7,1"), line("4800,N,8,1"));
    EXPECT_EQ(test::bytesOf(received), QByteArray("A\xC3"));
    EXPECT_TRUE(events(received).isEmpty());
}

TEST(UartLine, SevenEvenReadAsSevenOddIsAParityErrorOnEveryCharacter) {
    const auto received = test::receiveOverLine("AC", line("4800,E,7,1"), line("4800,O,7,1"));
    EXPECT_EQ(test::bytesOf(received), QByteArray("AC"));
    EXPECT_EQ(events(received), (QList<int>{platform::commEventParity, platform::commEventParity}));
}

TEST(UartLine, AWrongRateGarblesWithFramingErrors) {
    const struct {
        const char* machine;
        const char* port;
    } cases[] = {{"4800,N,8,1", "9600,N,8,1"}, {"9600,N,8,1", "4800,N,8,1"}, {"4800,E,7,2", "2400,E,7,2"}};
    for (const auto& c : cases) {
        const auto received = test::receiveOverLine(program, line(c.machine), line(c.port));
        EXPECT_NE(test::bytesOf(received), program) << c.machine << " read at " << c.port;
        EXPECT_TRUE(events(received).contains(platform::commEventFraming)) << c.machine << " read at " << c.port;
    }
}

TEST(UartLine, ALineHeldLowIsABreakWithoutACharacter) {
    // A zero byte at an eighth of the rate holds the line low for a whole frame of the port, stop bit included.
    const auto received = test::receiveOverLine(QByteArray(1, '\0'), line("1200,N,8,1"), line("9600,N,8,1"));
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.first().event, platform::commEventBreak);
    EXPECT_FALSE(received.first().hasByte);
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
