// The chunk sender end to end: the real port over a pseudo-terminal against the simulated control.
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

#include <gtest/gtest.h>

using namespace lumvo;

TEST(ChunkSendOverPty, ArrivesByteExact) {
    QByteArray program;
    for (int n = 1; n <= 60; ++n)
        program += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n) + ".125 Y-3.5 F200\n";
    const struct {
        bool executive;
        int chunkSize;
        QByteArray expected;
    } cases[] = {
        {true, 4096, program},
        // A machine that strips spaces gets the rewritten copy.
        {false, 64, QByteArray(program).replace(" ", "").replace("\n", "\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executive);
        test::TempProgramFolder folder;
        test::ScriptedPrompts prompts;
        test::RecordingMainWindow mainWindow;
        test::SimulatedControl control;
        SaveSettingX("Ports", "COM1", control.devicePath());
        test::storeMachineKeys(
            {{"iBaudrate", "12"}, {"Handshaking", "1"}, {"FlowMethod", "1"}, {"StripSpaces", c.executive ? "0" : "1"}});
        auto port = makeSerialPort();
        PortLayer layer(*port);
        platform::EditControl hidden;
        SendEngine engine(*port, layer, hidden);
        folder.write("part.nc", program);
        engine.sendBinary(folder.file("part.nc"), c.chunkSize, c.executive);
        ASSERT_TRUE(control.waitForBytes(c.expected.size()));
        EXPECT_EQ(control.received(), c.expected);
        EXPECT_TRUE(engine.outputFailure.isEmpty()) << engine.outputFailure.toStdString();
        EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
    }
}

TEST(ChunkSendOverPty, TurboAndDripFeedArriveByteExactThroughXoffHolds) {
    QByteArray program;
    for (int n = 1; program.size() < 150'000; ++n)
        program += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 997) + ".125 Y-" +
                   QByteArray::number(n % 313) + ".5 F200\r\n";
    const int chunkSize = 2048;
    const struct {
        bool turbo;
        const char* flowMethod; // 0 polled by the program, 1 held by the driver
    } cases[] = {{true, "1"}, {false, "1"}, {true, "0"}, {false, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.turbo ? "turbo" : "drip feed") + ", flow method " + c.flowMethod);
        test::TempProgramFolder folder;
        test::ScriptedPrompts prompts;
        test::RecordingMainWindow mainWindow;
        test::SimulatedControl control;
        SaveSettingX("Ports", "COM1", control.devicePath());
        test::storeMachineKeys({{"iBaudrate", "12"}, {"Handshaking", "1"}, {"FlowMethod", c.flowMethod}});
        auto port = makeSerialPort();
        PortLayer layer(*port);
        platform::EditControl hidden;
        SendEngine engine(*port, layer, hidden);
        folder.write("part.nc", program);
        // The machine's buffer fills every 30 000 bytes and it holds the line for 300 ms.
        control.xoffStorm(std::chrono::milliseconds(300), 30'000);
        if (c.turbo)
            engine.sendBinaryTurbo(folder.file("part.nc"), chunkSize);
        else
            engine.sendBinary(folder.file("part.nc"), chunkSize, false);
        ASSERT_TRUE(control.waitForBytes(program.size()));
        control.xoffStorm({});
        EXPECT_TRUE(control.received() == program) << "the program arrived changed";
        EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
        const std::vector<int> after = control.bytesAfterEachXoff();
        EXPECT_GE(after.size(), 2u);
        // Held by the driver, the line stops at once: what came after the XOFF is what the kernel had taken,
        // never more than the chunk in hand. Polled by the program, the XOFF is looked at before each chunk,
        // but a pseudo-terminal has no wire: its output count reads 0 as soon as its queue has taken a chunk,
        // so how many chunks pass before the XOFF is seen depends on the machine's load, not on the sender.
        if (c.flowMethod[0] == '1') {
            for (const int bytes : after)
                EXPECT_LE(bytes, chunkSize) << "more came after the XOFF than the chunk in hand";
        }
        EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
    }
}
