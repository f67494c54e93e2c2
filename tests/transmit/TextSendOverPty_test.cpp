// The text send end to end: the real port over a pseudo-terminal against the simulated control.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace std::chrono_literals;
using Control = test::SimulatedControl;

namespace {

class TextSendOverPty : public ::testing::Test {
protected:
    TextSendOverPty() { SaveSettingX("Ports", "COM1", control.devicePath()); }

    // Sends the program from disk; watch runs every few milliseconds on the window's event loop meanwhile,
    // as the status window's buttons would.
    void send(const QByteArray& program, const std::function<void()>& watch = {}) {
        folder.write("part.nc", program);
        QString path = folder.file("part.nc");
        int blocks = 0;
        QTimer timer;
        if (watch) {
            QObject::connect(&timer, &QTimer::timeout, watch);
            timer.start(2);
        }
        engine.sendTextBlock(path, false, txtSendWindow, blocks);
        timer.stop();
    }
    // When the control had received at least n bytes.
    Control::Time arrivalOf(qint64 n) const {
        qint64 total = 0;
        for (const auto& a : control.arrivals()) {
            total += a.bytes.size();
            if (total >= n)
                return a.at;
        }
        ADD_FAILURE() << "only " << total << " bytes arrived";
        return {};
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    Control control;
    std::unique_ptr<platform::TermiosSerialPort> port = makeSerialPort();
    PortLayer layer{*port};
    platform::EditControl txtSendWindow;
    SendEngine engine{*port, layer, txtSendWindow};
};

QByteArray block(int n) {
    return "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 97) + ".5";
}

} // namespace

TEST_F(TextSendOverPty, EveryLineEndArrivesAsTheConfiguredEndOfBlock) {
    test::storeMachineKeys({{"EOBSend", "4"}});
    const char* ends[] = {"\r\n", "\r", "\n"};
    QByteArray program;
    QByteArray expected;
    for (int n = 1; n <= 2000; ++n) {
        program += block(n) + ends[n % 3];
        expected += block(n) + "\n\r";
    }
    send(program);
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);
    EXPECT_TRUE(prompts.seen().empty());
}

// The arrivals at the control before the one long silence (the hold), and whether there was one.
std::pair<qint64, bool> bytesBeforeTheHold(const std::vector<Control::Arrival>& arrivals) {
    qint64 before = 0;
    for (size_t i = 0; i + 1 < arrivals.size(); ++i) {
        before += arrivals[i].bytes.size();
        if (arrivals[i + 1].at - arrivals[i].at >= 450ms)
            return {before, true};
    }
    return {before, false};
}

QByteArray numberedBlocks(int lines, const char* end) {
    QByteArray text;
    for (int n = 1; n <= lines; ++n)
        text += block(n) + end;
    return text;
}

TEST_F(TextSendOverPty, PolledFlowHoldsTheSendUntilXon) {
    // The program looks for XOFF between lines, so the line under way when it came still goes out. The line
    // delay gives the XOFF time to cross the pseudo-terminal and the port's reader on a busy machine, so the
    // bound below tests the send, not the scheduler.
    test::storeMachineKeys({{"Handshaking", "1"}, {"FlowMethod", "0"}, {"LineDelay", "60"}});
    const qint64 firstLine = block(1).size() + 2;
    control.replyAfterBytes(firstLine, "\x13");
    Control::Time xoffAt{};
    Control::Time xonAt{};
    send(numberedBlocks(40, "\n"), [&] {
        if (xoffAt == Control::Time{} && control.receivedCount() >= firstLine) {
            xoffAt = Control::Time::clock::now();
        } else if (xoffAt != Control::Time{} && xonAt == Control::Time{} &&
                   Control::Time::clock::now() - xoffAt >= 500ms) {
            xonAt = Control::Time::clock::now();
            control.send("\x11");
        }
    });
    ASSERT_NE(xonAt, Control::Time{});
    const QByteArray expected = numberedBlocks(40, "\r\n");
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);
    const auto [beforeHold, held] = bytesBeforeTheHold(control.arrivals());
    EXPECT_TRUE(held);
    EXPECT_LE(beforeHold, firstLine + block(2).size() + 2);
}

TEST_F(TextSendOverPty, DriverFlowStopsAtTheBytesTheKernelHadTaken) {
    // No line delay: lines follow each other as fast as the port drains them. Once the driver has stopped the
    // line, nothing beyond what it had already taken may reach the control before XON.
    // A fast line: a pseudo-terminal under XON/XOFF is paced at the line rate, as a real line would be.
    test::storeMachineKeys({{"Handshaking", "1"}, {"FlowMethod", "1"}, {"iBaudrate", "12"}});
    const qint64 firstLine = block(1).size() + 2;
    control.replyAfterBytes(firstLine, "\x13");
    Control::Time stoppedAt{};
    Control::Time xonAt{};
    // Enough lines that the send is still under way when the driver has handled the XOFF.
    send(numberedBlocks(3000, "\n"), [&] {
        if (stoppedAt == Control::Time{} && control.count(Control::Event::OutputStopped) > 0) {
            stoppedAt = Control::Time::clock::now();
        } else if (stoppedAt != Control::Time{} && xonAt == Control::Time{} &&
                   Control::Time::clock::now() - stoppedAt >= 500ms) {
            xonAt = Control::Time::clock::now();
            control.send("\x11");
        }
    });
    ASSERT_NE(xonAt, Control::Time{}) << "the driver never stopped the line";
    const QByteArray expected = numberedBlocks(3000, "\r\n");
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);
    const std::vector<qint64> taken = control.takenAtStops();
    ASSERT_FALSE(taken.empty());
    qint64 beforeXon = 0;
    for (const auto& a : control.arrivals())
        if (a.at < xonAt)
            beforeXon += a.bytes.size();
    EXPECT_EQ(beforeXon, taken.front());
    EXPECT_LT(taken.front(), expected.size());
    EXPECT_TRUE(bytesBeforeTheHold(control.arrivals()).second);
}

TEST_F(TextSendOverPty, HeaderPausesHoldTheLine) {
    test::storeMachineKeys({{"HeaderSend", "65,!300,66"}});
    const auto start = Control::Time::clock::now();
    send("G1\n");
    ASSERT_TRUE(control.waitForBytes(6));
    EXPECT_EQ(control.received(), QByteArray("ABG1\r\n"));
    // The pause starts once A is out of the port, so the control sees at least the whole pause between A and B.
    EXPECT_GE(arrivalOf(2) - start, 300ms);
    // Between A and B the control sees the pause, less the time its own reader took to pick up A (its clock
    // stamps a read, not the byte's arrival): on a loaded machine, with the sanitizers, that took over 15 ms.
    // A pause lost or spent before A went out leaves next to no gap.
    const auto gap = arrivalOf(2) - arrivalOf(1);
    EXPECT_GE(gap, 200ms);
    EXPECT_LT(gap, 5s);
}

TEST_F(TextSendOverPty, AMachineThatReadsTheEndLateStillGetsEveryByte) {
    // The machine stops reading before the last lines (a busy control): they sit in the kernel's queue, where
    // the output count cannot see them, when the send ends. Whether the port then closes or stays open for the
    // next send, they are still there for the machine.
    const QByteArray program = numberedBlocks(450, "\n");
    const QByteArray expected = numberedBlocks(450, "\r\n");
    // More than the far end's read buffer holds (4 KB), well less than the pseudo-terminal takes with nobody
    // reading.
    ASSERT_GT(expected.size(), 6000);
    ASSERT_LT(expected.size(), 8192);
    for (const int keepAlive : {0, 1}) {
        SCOPED_TRACE(keepAlive);
        programState().keepAlive = keepAlive;
        control.clear();
        control.setReading(false);
        send(program);
        EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
        EXPECT_EQ(port->isOpen(), keepAlive == 1);
        control.setReading(true);
        ASSERT_TRUE(control.waitForBytes(expected.size()));
        EXPECT_EQ(control.received(), expected);
    }
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(TextSendOverPty, AHangUpOnceTheProgramHasLeftThePortFailsNothing) {
    // The port is to stay open after the program until the operator says so ("{Prompt Me}"); the machine hangs up
    // once it has every byte, before that box. The send is complete: no failure, and no box about a port that is
    // gone.
    test::storeMachineKeys({{"WaitAfterSending", "30"}});
    const QByteArray program = "G1\nG2\n";
    bool hungUp = false;
    send(program, [&] {
        if (!hungUp && engine.lastOutcome == SendOutcome::completed && control.receivedCount() == program.size() + 2) {
            hungUp = true;
            control.hangUp();
            EXPECT_TRUE(control.waitFor([&] { return !port->isOpen(); }));
        }
    });
    EXPECT_TRUE(hungUp);
    EXPECT_EQ(control.received(), QByteArray("G1\r\nG2\r\n"));
    EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
    EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
}

TEST_F(TextSendOverPty, CancelStopsTheSendWithoutTrailer) {
    test::storeMachineKeys({{"TrailerSend", "90"}, {"LineDelay", "5"}});
    QByteArray program;
    for (int n = 1; n <= 2000; ++n)
        program += block(n) + "\n";
    send(program, [&] {
        if (control.receivedCount() > 100 && !programState().stopRequested)
            engine.cancel();
    });
    const QByteArray received = control.received();
    EXPECT_GT(received.size(), 100);
    EXPECT_LT(received.size(), program.size());
    EXPECT_TRUE(received.endsWith("\r\n")); // whole lines only
    EXPECT_FALSE(received.contains('Z'));
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(TextSendOverPty, APaperTapeArrivesWithLeaderTitleGlyphsDataTrailerAndBlankTape) {
    test::storeMachineKeys({{"PunchToTape", "1"},
                            {"IgnoreUntil", "%"},
                            {"BeforeMan", "3"},
                            {"AfterMan", "2"},
                            {"AfterTape", "5"},
                            {"HeaderSend", "72"},
                            {"TrailerSend", "90"}});
    folder.write("punch.man", "[Settings]\r\ngap=0\r\nO=62,65,65,62\r\n1=66,127,64\r\n");
    send("o1\n%\nG1\nM30\n");
    const QByteArray tape = QByteArray("H") + QByteArray(3, '\0') + "\x3e\x41\x41\x3e" + QByteArray(1, '\0') +
                            "\x42\x7f\x40" + QByteArray(1, '\0') + QByteArray(2, '\0') + "O1\r\n%\r\nG1\r\nM30\r\nZ" +
                            QByteArray(5, '\0');
    control.waitForBytes(tape.size());
    EXPECT_EQ(control.received().toHex(' ').toStdString(), tape.toHex(' ').toStdString());
    EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
}
