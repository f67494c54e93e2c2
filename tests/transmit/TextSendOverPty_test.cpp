// The text send end to end: the real port over a pseudo-terminal against the simulated control.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/EditControl.h"
#include "platform/TermiosSerialPort.h"
#include "support/MachineKeys.h"
#include "seriallink/PortLayer.h"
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

TEST_F(TextSendOverPty, AnXoffHoldsTheSendUntilXon) {
    const struct {
        const char* flowMethod;
        const char* what;
    } cases[] = {{"0", "the program polls"}, {"1", "the driver stops the line"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        control.clear();
        // The line delay gives the XOFF time to cross the pseudo-terminal and the port's reader on a busy
        // machine, so the bound below tests the send, not the scheduler.
        test::storeMachineKeys({{"Handshaking", "1"}, {"FlowMethod", c.flowMethod}, {"LineDelay", "20"}});
        QByteArray program;
        for (int n = 1; n <= 40; ++n)
            program += block(n) + "\n";
        const qint64 firstLine = block(1).size() + 2;
        control.replyAfterBytes(firstLine, "\x13");
        Control::Time xoffAt{};
        Control::Time xonAt{};
        send(program, [&] {
            if (xoffAt == Control::Time{} && control.receivedCount() >= firstLine) {
                xoffAt = Control::Time::clock::now();
            } else if (xoffAt != Control::Time{} && xonAt == Control::Time{} &&
                       Control::Time::clock::now() - xoffAt >= 500ms) {
                xonAt = Control::Time::clock::now();
                control.send("\x11");
            }
        });
        ASSERT_NE(xonAt, Control::Time{});
        QByteArray expected;
        for (int n = 1; n <= 40; ++n)
            expected += block(n) + "\r\n";
        ASSERT_TRUE(control.waitForBytes(expected.size()));
        EXPECT_EQ(control.received(), expected);
        // The hold shows as the one long silence at the control; before it, besides the first line, at most
        // the line that was under way when the XOFF went out.
        const auto arrivals = control.arrivals();
        qint64 beforeHold = 0;
        bool held = false;
        for (size_t i = 0; i + 1 < arrivals.size() && !held; ++i) {
            beforeHold += arrivals[i].bytes.size();
            held = arrivals[i + 1].at - arrivals[i].at >= 450ms;
        }
        EXPECT_TRUE(held);
        EXPECT_LE(beforeHold, firstLine + block(2).size() + 2);
    }
}

TEST_F(TextSendOverPty, HeaderPausesHoldTheLine) {
    test::storeMachineKeys({{"HeaderSend", "65,!300,66"}});
    const auto start = Control::Time::clock::now();
    send("G1\n");
    ASSERT_TRUE(control.waitForBytes(6));
    EXPECT_EQ(control.received(), QByteArray("ABG1\r\n"));
    // B never arrives before the pause is over; the gap after A allows for the control's reader being
    // scheduled late for A on a busy machine.
    EXPECT_GE(arrivalOf(2) - start, 300ms);
    const auto gap = arrivalOf(2) - arrivalOf(1);
    EXPECT_GE(gap, 200ms);
    EXPECT_LT(gap, 5s);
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
