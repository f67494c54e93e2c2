// The queue run end to end: the real port over a pseudo-terminal against the simulated control, the send
// engine sending each file from disk.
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
#include "transmit/QueueRun.h"
#include "transmit/SendEngine.h"
#include "transmit/SendQueue.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

class QueueRunOverPty : public ::testing::Test {
public:
    QueueRunOverPty() {
        SaveSettingX("Ports", "COM1", control.devicePath());
        test::storeMachineKeys({{"iBaudrate", "12"},
                                {"HeaderSend", "37,13,10"},
                                {"TrailerSend", "37,13,10"},
                                {"WaitAfterSending", "-1"},
                                {"KeepAlive", "0"},
                                {"QueueRepeat", "1"},
                                {"QueueType", "0"}});
        programState().keepAlive = 0;
        folder.write("A.nc", "O0001\nG1 X1\nM30\n");
        folder.write("B.nc", bigB());
        storeMachineQueue("Machine1", {{folder.file("A.nc"), "2"}, {folder.file("B.nc"), "1"}}, 0);
    }
    static QByteArray bigB() {
        QByteArray b = "O0002\n";
        for (int i = 1; i <= 3000; ++i)
            b += "N" + QByteArray::number(i) + " G1 X" + QByteArray::number(i) + "\n";
        return b + "M30\n";
    }
    static QByteArray onTheWire(const QByteArray& program) {
        QByteArray wire = "%\r\n";
        for (const QByteArray& line : program.chopped(1).split('\n'))
            wire += line + "\r\n";
        return wire + "%\r\n";
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    test::SimulatedControl control;
    std::unique_ptr<platform::SerialPort> port = makeSerialPort();
    PortLayer layer{*port};
    platform::EditControl hidden;
    SendEngine engine{*port, layer, hidden};
    EngineQueueSend sender{engine, layer};
};

} // namespace

TEST_F(QueueRunOverPty, TheControlGetsEachFileItsCountOfTimesOverOneOpening) {
    sendQueue(sender);
    const QByteArray expected =
        onTheWire(folder.read("A.nc")) + onTheWire(folder.read("A.nc")) + onTheWire(folder.read("B.nc"));
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);
    EXPECT_EQ(control.count(test::SimulatedControl::Event::PortOpened), 1);
    EXPECT_TRUE(control.waitForEvent(test::SimulatedControl::Event::PortClosed)); // the machine does not keep it
    EXPECT_TRUE(readMachineQueue("Machine1").isEmpty());
    EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join('|').toStdString();
}

TEST_F(QueueRunOverPty, ABusyMachineStillGetsTheLastProgramWhenTheRunClosesThePort) {
    // The machine takes nothing off the line during the run: the last program waits in the kernel's queues
    // (more than the far end's 4 KB read buffer) when the run ends and closes the port.
    QByteArray c = "O0003\n";
    for (int i = 1; i <= 500; ++i)
        c += "N" + QByteArray::number(i) + " G1 Y" + QByteArray::number(i) + "\n";
    c += "M30\n";
    folder.write("C.nc", c);
    storeMachineQueue("Machine1", {{folder.file("C.nc"), "1"}}, 0);
    const QByteArray expected = onTheWire(c);
    ASSERT_GT(expected.size(), 6000);
    ASSERT_LT(expected.size(), 8192);
    control.setReading(false);
    sendQueue(sender);
    EXPECT_FALSE(port->isOpen());
    control.setReading(true);
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);
    EXPECT_TRUE(readMachineQueue("Machine1").isEmpty());
    EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join('|').toStdString();
}

TEST_F(QueueRunOverPty, CancelInBLeavesBWithItsCount) {
    // The status window's Cancel, pressed once B's data have begun to arrive. The line paced by XON/XOFF
    // carries B in about a second, time enough for the Cancel to come part way; unpaced, B would be through in
    // a few milliseconds.
    test::storeMachineKeys({{"Handshaking", "1"}});
    QTimer cancelOnB;
    const QByteArray twiceA = onTheWire(folder.read("A.nc")).repeated(2);
    QObject::connect(&cancelOnB, &QTimer::timeout, [&] {
        if (control.received().size() > twiceA.size() + 40) {
            engine.cancel();
            cancelOnB.stop();
        }
    });
    cancelOnB.start(1);
    prompts.answer(platform::Answer::Ok); // the box of what was not sent
    sendQueue(sender);
    EXPECT_TRUE(control.received().startsWith(twiceA));
    EXPECT_LT(control.received().size(), twiceA.size() + onTheWire(bigB()).size());
    EXPECT_EQ(readMachineQueue("Machine1"), (QList<QueueEntry>{{folder.file("B.nc"), "1"}}));
    EXPECT_EQ(prompts.lastText(), "These Files Were Not Sent:\n\n" + folder.file("B.nc") + " : Cancelled");
}
