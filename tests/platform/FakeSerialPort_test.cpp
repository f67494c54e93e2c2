/*
 * Drives a simulated serial port on a virtual clock, so that seconds of line time pass without
 * waiting. Bytes given to write() sit in the output queue, counted by outputCount(), until
 * advancing the clock moves them to wire() at the speed of the line. The calls receive(),
 * setCts(), setDsr() and injectLineError() play the machine at the other end. The clock has to
 * exist before the port and be moved by hand, or nothing drains.
 */
#include "platform/FakeSerialPort.h"
#include "platform/XmodemTransfer.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

using namespace lumvo::platform;
using namespace std::chrono_literals;
using lumvo::test::VirtualClock;

namespace {

struct Opened {
    explicit Opened(const char* settings, int handshaking = handshakeNone) {
        port.setSettings(QString::fromLatin1(settings));
        port.setHandshaking(handshaking);
        port.setOpen(true);
    }
    // Declared before the port, so it is in place when the port is built and outlives it.
    VirtualClock clock;
    FakeSerialPort port;
};

} // namespace

TEST(FakeSerialPort, OutputDrainsAtTheLineRateOfTheFraming) {
    // A character costs a start bit, the data bits, a parity bit unless the setting is N, and the
    // stop bits. 9600,N,8,1 makes 10 bits, so 960 a second; 19200,E,7,2 makes 11 bits, so 1745
    // with the fraction dropped.
    const struct {
        const char* settings;
        int charactersPerSecond;
    } cases[] = {{"9600,N,8,1", 960}, {"19200,E,7,2", 1745}, {"300,O,7,1", 30}, {"115200,N,8,2", 10472}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Opened o(c.settings);
        const QByteArray data(3 * c.charactersPerSecond, 'G');
        ASSERT_TRUE(o.port.write(data));
        EXPECT_EQ(o.port.outputCount(), data.size());
        o.clock.advance(1s);
        // A rate such as 19200 / 11 is not whole, so the count may be one off the table.
        EXPECT_NEAR(o.port.outputCount(), 2 * c.charactersPerSecond, 1);
        EXPECT_EQ(o.port.wire(), data.left(data.size() - o.port.outputCount()));
        o.clock.advance(2100ms);
        EXPECT_EQ(o.port.outputCount(), 0);
        EXPECT_EQ(o.port.wire(), data);
    }
}

TEST(FakeSerialPort, CtsLowHoldsOutputOnlyUnderHardwareHandshaking) {
    const struct {
        int handshaking;
        bool held;
    } cases[] = {{handshakeNone, false}, {handshakeXonXoff, false}, {handshakeRtsCts, true}, {handshakeBoth, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handshaking);
        Opened o("9600,N,8,1", c.handshaking);
        o.port.setCts(false);
        // 96 characters need 0.1 s at 960 a second, so one full second empties the queue unless
        // the line holds it.
        o.port.write(QByteArray(96, 'X'));
        o.clock.advance(1s);
        EXPECT_EQ(o.port.outputCount(), c.held ? 96 : 0);
        o.port.setCts(true);
        o.clock.advance(1s);
        EXPECT_EQ(o.port.outputCount(), 0);
    }
}

TEST(FakeSerialPort, XoffHoldsOutputUntilXonUnderSoftwareHandshaking) {
    const struct {
        int handshaking;
        bool held;
    } cases[] = {{handshakeNone, false}, {handshakeXonXoff, true}, {handshakeRtsCts, false}, {handshakeBoth, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handshaking);
        Opened o("9600,N,8,1", c.handshaking);
        // The XOFF arrives before anything is queued, so under software handshaking not even the
        // first character may leave.
        o.port.receive(QByteArray(1, xoffByte));
        o.port.write(QByteArray(96, 'X'));
        o.port.receive("A"); // not a resume
        o.clock.advance(1s);
        EXPECT_EQ(o.port.outputCount(), c.held ? 96 : 0);
        o.port.receive(QByteArray(1, xonByte));
        o.clock.advance(1s);
        EXPECT_EQ(o.port.outputCount(), 0);
        // Flow bytes are taken by the port only when it handles them.
        EXPECT_EQ(o.port.readAll(), c.held ? QByteArray("A")
                                           : QByteArray("\x13"
                                                        "A\x11"));
    }
}

TEST(FakeSerialPort, ModemLinesAndLineErrorsRaiseEventsWhileOpen) {
    Opened o("9600,N,8,1");
    std::vector<QString> seen;
    QObject::connect(&o.port, &SerialPort::ctsChanged, [&](bool on) { seen.push_back(on ? "cts on" : "cts off"); });
    QObject::connect(&o.port, &SerialPort::dsrChanged, [&](bool on) { seen.push_back(on ? "dsr on" : "dsr off"); });
    QObject::connect(&o.port, &SerialPort::commEvent, [&](int code) { seen.push_back(QString::number(code)); });
    o.port.setCts(false);
    o.port.setCts(false); // no change, no event
    o.port.setDsr(false);
    o.port.injectLineError(commEventParity);
    EXPECT_EQ(o.port.commEventCode(), commEventParity);
    o.port.setOpen(false);
    o.port.setCts(true); // a closed port raises nothing
    // The repeated setCts(false) and the change after closing add no entry; 1009 is the parity
    // code printed as a number.
    EXPECT_EQ(seen, (std::vector<QString>{"cts off", "dsr off", "1009"}));
    EXPECT_TRUE(o.port.cts()); // the line state itself follows, open or not
}

TEST(FakeSerialPort, ClearingTheOutputCountDiscardsWhatWasNotSent) {
    Opened o("9600,N,8,1");
    o.port.write(QByteArray(960, 'X'));
    o.clock.advance(500ms);
    o.port.clearOutput();
    // Half a second sent 480 of the 960; this second would send the other 480 if the clear had
    // left them queued.
    o.clock.advance(1s);
    EXPECT_EQ(o.port.wire().size(), 480);
    EXPECT_EQ(o.port.outputCount(), 0);
}

TEST(FakeSerialPort, UnpluggingClosesThePortAndLosesWhatItHeld) {
    Opened o("9600,N,8,1");
    o.port.write(QByteArray(960, 'X'));
    o.clock.advance(500ms);
    o.port.unplug();
    EXPECT_FALSE(o.port.isOpen());
    QString error;
    EXPECT_FALSE(o.port.write("M30", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("lost")));
    o.clock.advance(1s);
    // As a real driver's queue goes with its line: a count of 0 that only the closed port tells from sent.
    EXPECT_EQ(o.port.outputCount(), 0);
    EXPECT_EQ(o.port.wire().size(), 480);
}

TEST(FakeSerialPort, ATransferTakesWhatCameBeforeItAndEndsWithTheLine) {
    lumvo::test::TempProgramFolder folder;
    // 100 bytes fit one 128-byte block, and the C asks for CRC mode: 3 header bytes, 128 of padded
    // data and 2 of CRC make the 133 checked below.
    folder.write("part.nc", QByteArray(100, 'G'));
    Opened o("9600,N,8,1");
    o.port.receive("C"); // the machine asked before the send began
    ASSERT_TRUE(startXmodemSend(o.port, folder.file("part.nc")));
    o.clock.advance(1s);
    EXPECT_EQ(o.port.wire().size(), 133); // the first block, at once
    EXPECT_EQ(o.port.wire().at(0), xmodem::SOH);
    // The clock is not moved after this, so the transfer has to end within the unplug call itself.
    o.port.unplug();
    EXPECT_FALSE(o.port.transferStatus().running);
    EXPECT_EQ(o.port.transferStatus().state, xmodem::Aborted);
}

TEST(FakeSerialPort, TheLogHoldsWritesAndSettingsWithTheirTime) {
    VirtualClock clock;
    FakeSerialPort port;
    const auto start = clock.monotonic();
    port.setSettings(QStringLiteral("4800,E,7,2"));
    clock.advance(250ms);
    port.setOpen(true);
    port.write("%");
    port.setFixedOption(QStringLiteral("mode"), 1);
    // Settings, open, write and fixed option: one entry for each call, in call order.
    ASSERT_EQ(port.log().size(), 4u);
    EXPECT_EQ(port.log()[0].what, QStringLiteral("settings"));
    EXPECT_EQ(port.log()[0].value.toString(), QStringLiteral("4800,E,7,2"));
    EXPECT_EQ(port.log()[0].at, start);
    EXPECT_EQ(port.log()[1].what, QStringLiteral("open"));
    EXPECT_EQ(port.log()[2].what, QStringLiteral("write"));
    EXPECT_EQ(port.log()[2].value.toByteArray(), QByteArray("%"));
    EXPECT_EQ(port.log()[2].at, start + 250ms);
    EXPECT_EQ(port.fixedOption(QStringLiteral("mode")), QVariant(1));
}
