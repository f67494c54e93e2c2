/*
 * Opens and closes a fake serial port through PortLayer and checks the port's settings, the bytes
 * that reach the wire, the prompts shown and the virtual time spent. Machine keys are stored
 * before the port is opened, because opening turns them into line settings, buffer sizes and a
 * port name. The tests and the layer also share programState(): keepAlive and stopRequested steer
 * a close, and transferMode shows that it ended. Waits run on the virtual clock, whose onAdvance
 * hook lets a test play a machine that goes on sending while the layer waits.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace lumvo::platform;
using namespace std::chrono_literals;

namespace {

using Keys = test::MachineKeys;

class PortLayerTest : public ::testing::Test {
protected:
    void store(const Keys& keys) { test::storeMachineKeys(keys); }
    bool logged(const QString& what) const {
        return std::any_of(port.log().begin(), port.log().end(), [&](const auto& e) { return e.what == what; });
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow window;
    FakeSerialPort port;
    PortLayer layer{port};
    // What the lamps would show: the port's open state and name each time the layer asks for a repaint.
    bool shownOpen = false;
    QString shownPort;
    // The handler runs directly while the signal is emitted, so both values are current when a
    // layer call returns. They are copies from the last signal, not live readings: a change of the
    // port that is not signalled leaves them stale, and the checks on them fail.
    QMetaObject::Connection repaint = QObject::connect(&layer, &PortLayer::lineStateChanged, [this] {
        shownOpen = port.isOpen();
        shownPort = port.portName();
    });
};

} // namespace

TEST_F(PortLayerTest, AMachineWithoutPortKeysOpensWithTheDefaults) {
    layer.openPort();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.settings(), QStringLiteral("19200,E,7,2"));
    EXPECT_EQ(port.portName(), QStringLiteral("COM1"));
    EXPECT_EQ(port.outBufferSize(), 8192);
    EXPECT_EQ(port.inBufferSize(), 8192);
    EXPECT_TRUE(port.rts());
    EXPECT_TRUE(port.dtr());
    EXPECT_EQ(port.handshaking(), handshakeNone);
    EXPECT_EQ(programState().flowMethod, 1);
    EXPECT_TRUE(programState().showBestEob);
    EXPECT_EQ(port.fixedOption(QStringLiteral("mode")), QVariant(1));
    EXPECT_TRUE(shownOpen);
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(PortLayerTest, OpeningFollowsTheMachineProfile) {
    // CommPort counts from zero, so 2 gives COM3. A packet size of 7 sets the output buffer to 7 +
    // 32 = 39 bytes, while with 3 the OutBufferSize key decides. The huge values in the last row
    // are cut to 32767, which gives 32767 + 32 = 32799 bytes and COM32768.
    const struct {
        Keys keys;
        const char* settings;
        int handshaking; // the port's own
        short mode;      // handshakingMode cached
        int outBuffer;
        const char* portName;
    } cases[] = {
        {{{"Handshaking", "4"}}, "19200,N,8,1", 0, 4, 8192, "COM1"},
        {{{"Handshaking", "6"}, {"iBaudrate", "5"}}, "4800,N,8,1", 0, 6, 8192, "COM1"},
        {{{"Handshaking", "5"}}, "19200,E,7,2", 0, 5, 8192, "COM1"},
        {{{"Handshaking", "2"}, {"CharacterSet", "1"}}, "19200,E,7,2", 0, 0, 8192, "COM1"}, // EIA
        {{{"Handshaking", "1"}, {"FlowMethod", "0"}}, "19200,E,7,2", 0, 1, 8192, "COM1"},   // the program polls
        {{{"Handshaking", "3"}, {"CommPort", "2"}}, "19200,E,7,2", 3, 3, 8192, "COM3"},
        {{{"DripFeedPacketSize", "7"}}, "19200,E,7,2", 0, 0, 39, "COM1"},
        {{{"DripFeedPacketSize", "3"}, {"OutBufferSize", "1"}}, "19200,E,7,2", 0, 0, 2048, "COM1"},
        // Numbers no dialog stores read as the largest a key can mean, and nothing overflows.
        {{{"DripFeedPacketSize", "2147483647"}, {"CommPort", "2147483647"}}, "19200,E,7,2", 0, 0, 32799, "COM32768"},
    };
    for (const auto& c : cases) {
        // A new folder, port and layer for each row keep one row's keys and settings out of the
        // next, so keys a row does not name take their defaults.
        test::TempProgramFolder fresh;
        FakeSerialPort p;
        PortLayer l(p);
        store(c.keys);
        l.openPort();
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(p.settings(), QString::fromLatin1(c.settings));
        EXPECT_EQ(p.handshaking(), c.handshaking);
        EXPECT_EQ(programState().handshakingMode, c.mode);
        EXPECT_EQ(p.outBufferSize(), c.outBuffer);
        EXPECT_EQ(p.portName(), QString::fromLatin1(c.portName));
        // The two modes that force N,8,1 also set this option to 0; in the other modes it stays
        // unset, which reads as an empty QVariant.
        EXPECT_EQ(p.fixedOption(QStringLiteral("xmodem")), c.mode == 4 || c.mode == 6 ? QVariant(0) : QVariant());
    }
}

TEST_F(PortLayerTest, AKeptAliveOpenPortIsReconfiguredButKeepsItsName) {
    layer.openPort();
    // CommPort 4 would mean COM5. The name stays COM1 because the port is still open and is not
    // reopened, while speed and RTS can change on an open line.
    store({{"CommPort", "4"}, {"iBaudrate", "6"}, {"RTSEnable", "False"}});
    port.write("left over");
    layer.openPort();
    EXPECT_EQ(port.portName(), QStringLiteral("COM1"));
    EXPECT_EQ(port.settings(), QStringLiteral("9600,E,7,2"));
    EXPECT_FALSE(port.rts());
    EXPECT_EQ(port.outputCount(), 0); // both buffers start empty
    EXPECT_EQ(port.openCount(), 1);
}

TEST_F(PortLayerTest, APortThatWillNotOpenIsReportedOnce) {
    port.failOpening(QStringLiteral("COM1: /dev/ttyUSB0 is in use by another program"));
    layer.openPort();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(window.statusTexts, QStringList{QStringLiteral("Unable To Open Port")});
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, QStringLiteral("COM1: /dev/ttyUSB0 is in use by another program"));
    EXPECT_EQ(prompts.seen()[0].icon, Icon::Exclamation);
    EXPECT_FALSE(shownOpen);
}

TEST_F(PortLayerTest, ClosingReturnsTheWindowToIdleAndClosesUnlessKeptAlive) {
    for (const int keepAlive : {0, 1}) {
        SCOPED_TRACE(keepAlive);
        programState().keepAlive = keepAlive;
        layer.openPort();
        programState().transferMode = 0;
        window.statusLine = QStringLiteral("  Sending O1000");
        // Emptied so that the entry checked below can come from the close alone and not from
        // opening the port.
        window.toolStripPages.clear();
        layer.closeComPort();
        EXPECT_EQ(port.isOpen(), keepAlive == 1);
        EXPECT_EQ(programState().transferMode, -1);
        EXPECT_EQ(window.statusLine, QStringLiteral("  Sending O1000"));
        EXPECT_EQ(window.toolStripPages[1], true);
        EXPECT_EQ(shownOpen, keepAlive == 1);
    }
    // A closed port: only the window's side.
    layer.closeComPort();
    layer.closeComPort();
    EXPECT_EQ(programState().transferMode, -1);
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(PortLayerTest, ClosingLetsTheOutputOfANormalEndReachTheMachine) {
    // With no parity, 8 data bits and 1 stop bit a character takes 10 bits, so 9600 baud carries
    // 960 a second and the 960 bytes below need about one second.
    store({{"iBaudrate", "6"}, {"iParity", "0"}, {"iDataLength", "3"}, {"iStopBits", "0"}}); // 960 characters/s
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        FakeSerialPort p;
        PortLayer l(p);
        l.openPort();
        const QByteArray trailer(960, '%');
        p.write(trailer);
        // Called without arguments, the close goes by this flag: after a stop the unsent bytes are
        // thrown away, otherwise the close waits for them.
        programState().stopRequested = stopped;
        const auto start = clock.monotonic();
        l.closeComPort();
        EXPECT_FALSE(p.isOpen());
        if (stopped) {
            EXPECT_TRUE(p.wire().isEmpty());
        } else {
            EXPECT_EQ(p.wire(), trailer);
            EXPECT_GE(clock.monotonic() - start, 990ms);
        }
    }
}

TEST_F(PortLayerTest, TheEndOfASendReachesTheMachineWhateverTheStopRequestSays) {
    // The send frame sets the stop request before the port closes: a send that ended as it should still
    // delivers its end; one stopped or timed out does not.
    store({{"iBaudrate", "6"}, {"iParity", "0"}, {"iDataLength", "3"}, {"iStopBits", "0"}}); // 960 characters/s
    using Pending = PortLayer::PendingOutput;
    for (const Pending pending : {Pending::deliver, Pending::discard}) {
        FakeSerialPort p;
        PortLayer l(p);
        l.openPort();
        const QByteArray end(480, '%');
        p.write(end);
        programState().stopRequested = true;
        l.closeComPort(pending);
        EXPECT_FALSE(p.isOpen());
        EXPECT_EQ(p.wire(), pending == Pending::deliver ? end : QByteArray());
        // True for both rows: output discarded on purpose does not count as lost.
        EXPECT_TRUE(l.lastCloseDeliveredAll());
    }
}

TEST_F(PortLayerTest, AMachineHoldingTheEndPastTheSendTimeOutLosesItAndTheCloseSaysSo) {
    store({{"Handshaking", "1"}, {"SendTimeOut", "5"}});
    for (const int keepAlive : {0, 1}) {
        SCOPED_TRACE(keepAlive);
        programState().keepAlive = keepAlive;
        FakeSerialPort p;
        PortLayer l(p);
        l.openPort();
        // The XOFF comes before the write, so none of the end leaves the buffer and the close has
        // to run out its whole limit.
        p.receive(QByteArray(1, xoffByte));
        p.write("M30\r\n%");
        const auto start = clock.monotonic();
        l.closeComPort(PortLayer::PendingOutput::deliver);
        EXPECT_GE(clock.monotonic() - start, 6s); // the time-out and the second the senders add
        EXPECT_LT(clock.monotonic() - start, 7s);
        EXPECT_FALSE(l.lastCloseDeliveredAll());
        // An XON that comes too late must not release the old end into whatever the machine does
        // next, least of all on a port kept open. The buffer was emptied at the time-out, so
        // nothing follows.
        p.receive(QByteArray(1, xonByte));
        EXPECT_EQ(p.outputCount(), 0);
        EXPECT_EQ(p.wire(), QByteArray());
        EXPECT_TRUE(prompts.seen().empty());
    }
}

TEST_F(PortLayerTest, TheLongWaitOfAClosingSendIsForThatCloseOnly) {
    // Later closes elsewhere (a changed machine, the wizard) must not wait as long on a line held by XOFF.
    store({{"SendTimeOut", "20"}});
    programState().keepAlive = 0;
    // Read before the send's close, so the check below shows that a SendTimeOut of 20 s leaves no
    // trace in the port's own limit.
    const auto usual = port.closeDrainLimit();
    layer.openPort();
    layer.closeComPort(PortLayer::PendingOutput::deliver);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.closeDrainLimit(), usual);
    EXPECT_EQ(usual, 2s);
}

TEST_F(PortLayerTest, InputStillArrivingAsksEveryTenSeconds) {
    // Yes waits another 10 s; No gives up and closes with the input unread.
    layer.openPort();
    // Each step of the clock brings another line, so the input never stays empty while the layer
    // waits. No real machine or thread is needed, as the layer's own waiting drives the hook.
    clock.onAdvance([&](auto) { port.receive("N10 G1 X5\r\n"); }); // the machine keeps punching
    prompts.answer(Answer::Yes);
    prompts.answer(Answer::No);
    const auto start = clock.monotonic();
    layer.closeComPort();
    clock.onAdvance(nullptr);
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(prompts.seen().size(), 2u);
    // The number of bytes in the middle depends on how the layer slices its waits, so only the
    // text around it is compared.
    EXPECT_TRUE(prompts.seen()[0].text.startsWith(QStringLiteral("There Are Still ")));
    EXPECT_TRUE(prompts.seen()[0].text.endsWith(
        QStringLiteral(" Bytes In The Buffer - Please Stop CNC Transfer - Try Another 10 secs ?")));
    EXPECT_EQ(prompts.seen()[0].buttons, Buttons::YesNo);
    // Two rounds of 10 s, one before each question; the No ends the close without a third.
    EXPECT_GE(clock.monotonic() - start, 20s);
    EXPECT_LT(clock.monotonic() - start, 21s);
    EXPECT_TRUE(window.statusTexts.contains(QStringLiteral("Closing Port...")));
}

TEST_F(PortLayerTest, AMachineThatStopsPunchingEndsTheDrainQuietly) {
    layer.openPort();
    const auto start = clock.monotonic();
    // The machine stops at 15 s, halfway through the second round. The single Yes is given at 10
    // s, and the close must then end soon after the input does and not wait for 20 s.
    clock.onAdvance([&](auto now) {
        if (now - start < 15s)
            port.receive("N10 G1 X5\r\n");
    });
    prompts.answer(Answer::Yes);
    layer.closeComPort();
    // The hook refers to start, a local of this test, so it is removed before the test returns.
    clock.onAdvance(nullptr);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(prompts.seen().size(), 1u);
    EXPECT_LT(clock.monotonic() - start, 16s);
}

TEST_F(PortLayerTest, AnEndTheMachineAcknowledgedIsNotWaitedOnForMoreInput) {
    // After an acknowledged end the drain's passes do not pause for a machine that might still punch.
    const struct {
        PortLayer::InputAfter input;
        bool paused;
    } cases[] = {{PortLayer::InputAfter::mayStillCome, true}, {PortLayer::InputAfter::ended, false}};
    for (const auto& c : cases) {
        layer.openPort();
        const auto start = clock.monotonic();
        layer.closeComPort(PortLayer::PendingOutput::discardWhenStopped, c.input);
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(programState().transferMode, -1);
        // Both closes find an empty buffer, so the pause of at least 50 ms is the whole difference
        // between the two rows.
        EXPECT_EQ(clock.monotonic() - start >= 50ms, c.paused) << c.paused;
    }
}

TEST_F(PortLayerTest, SilentReopeningAppliesNoLineSettings) {
    // Set by hand to a value the machine's keys would not give, so that any line settings applied
    // by the silent opening would show.
    port.setSettings(QStringLiteral("2400,N,8,1"));
    store({{"CommPort", "1"}, {"DripFeedPacketSize", "10"}});
    layer.openPortSilent();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.settings(), QStringLiteral("2400,N,8,1"));
    EXPECT_EQ(port.portName(), QStringLiteral("COM2"));
    EXPECT_EQ(port.outBufferSize(), 42);
    EXPECT_TRUE(prompts.seen().empty());

    // Kept alive, an open port follows the machine's port; otherwise it stays as it is.
    store({{"CommPort", "5"}});
    // Without keepAlive the open port keeps COM2 although the key now means COM6. With it, the
    // same call moves to the new port, which takes a second opening and a repaint.
    programState().keepAlive = 0;
    layer.openPortSilent();
    EXPECT_EQ(port.portName(), QStringLiteral("COM2"));
    programState().keepAlive = 1;
    layer.openPortSilent();
    EXPECT_EQ(port.portName(), QStringLiteral("COM6"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.openCount(), 2);
    EXPECT_TRUE(shownOpen);
    EXPECT_EQ(shownPort, QStringLiteral("COM6"));
}
