// The send from disk end to end: the real port over a pseudo-terminal against the simulated control.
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

#include <gtest/gtest.h>

using namespace lumvo;

// Sends one program from disk through the termios port to a simulated control, once per
// end-of-block choice, and compares the bytes received with the file's lines, each followed by the
// ending expected. A pass stores the device path and machine keys before the port and engine are
// made, and sends before it works out what should arrive. The wait for the byte count must come
// before the comparison, since the bytes are read at the far end of the line.
TEST(DiskSendOverPty, EachEndOfBlockArrivesExactlyAsTheMachineAsks) {
    const QByteArray program = test::fixture("DiskSend/O2000.nc");
    const struct {
        const char* eobSend;
        QByteArray eob;
    } cases[] = {
        {"0", "\r\n"}, {"1", "\n\r\r"}, {"2", "\n"}, {"3", "\r"}, {"4", "\n\r"}, {"5", ";\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eobSend);
        test::TempProgramFolder folder;
        test::ScriptedPrompts prompts;
        test::RecordingMainWindow mainWindow;
        test::SimulatedControl control;
        SaveSettingX("Ports", "COM1", control.devicePath());
        // The custom codes are stored on every pass but count only for choice 5, where 59,13,10
        // goes out as ";\r\n".
        test::storeMachineKeys({{"iBaudrate", "12"}, {"EOBSend", c.eobSend}, {"CustomEOBSend", "59,13,10"}});
        auto port = makeSerialPort();
        PortLayer layer(*port);
        platform::EditControl hidden;
        SendEngine engine(*port, layer, hidden);
        folder.write("part.nc", program);
        QString path = folder.file("part.nc");
        engine.sendFileNoWindow(path);
        QByteArray expected;
        // chopped(1) takes off the last line feed, so split yields no empty entry after it, which
        // would add an end of block too many.
        for (const QByteArray& line : program.chopped(1).split('\n'))
            expected += line + c.eob;
        ASSERT_TRUE(control.waitForBytes(expected.size()));
        EXPECT_EQ(control.received(), expected);
        EXPECT_TRUE(engine.outputFailure.isEmpty()) << engine.outputFailure.toStdString();
        EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
    }
}
