// The chunk sender end to end: the real port over a pseudo-terminal against the simulated control.
#include "foundation/modIniStorage.h"
#include "platform/EditControl.h"
#include "platform/TermiosSerialPort.h"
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
