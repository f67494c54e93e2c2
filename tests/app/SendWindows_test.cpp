// The windows around a send (fake port, virtual clock): the send status window of a chunk send in the large
// layout with its data pane, which shows the program block by block although the chunks cut blocks anywhere
// while Blocks Sent counts the blocks gone out; and the hidden debug window, which keeps what a send from disk
// put out.
#include "app/TerminalSendWindow.h"
#include "app/frmCancelSend.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

class SendWindows : public ::testing::Test {
protected:
    SendWindows() {
        SaveSettingX("Settings", "DNCStatus", "2"); // "Large %": the layout with the data pane while chunks go out
        prompts.setDefaultAnswer(platform::Answer::Ok);
        engine.setStatusLink(&status);
        engine.setWindowLink(&sendWindow);
        programState().stopRequested = false;
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    frmTerminal window;
    TerminalSendWindow sendWindow{window};
    test::RecordingMainWindow mainWindow;
    platform::FakeSerialPort port;
    PortLayer layer{port};
    SendEngine engine{port, layer, *window.controls().txtSendWindow};
    frmCancelSend status{engine};
};

TEST_F(SendWindows, ThePaneShowsWholeBlocksAndBlocksSentCounts) {
    const struct {
        const char* name;
        QByteArray program;
        int chunk;
        const char* pane;
    } cases[] = {
        {"LF, chunks cut blocks", "%\nO1000\nN10990 G01 X73.933 Y15.959\nN11000 M30\n%\n", 7,
         "%\nO1000\nN10990 G01 X73.933 Y15.959\nN11000 M30\n%\n"},
        {"CR LF cut between CR and LF", "%\r\nO1000\r\nN10 G01 X1.\r\nM30\r\n%\r\n", 9,
         "%\nO1000\nN10 G01 X1.\nM30\n%\n"},
        {"lone CR", "%\rO1000\rN10 G01 X1.\rM30\r%\r", 5, "%\nO1000\nN10 G01 X1.\nM30\n%\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::storeMachineKeys({{"KeepAlive", "0"}});
        folder.write("part.nc", c.program);
        engine.sendBinary(folder.file("part.nc"), c.chunk, false);
        ASSERT_EQ(engine.lastOutcome, SendOutcome::completed);
        EXPECT_TRUE(port.wire().endsWith(c.program));
        EXPECT_EQ(status.Text1()->toPlainText(), QString::fromLatin1(c.pane));
        EXPECT_EQ(status.Label2(3)->text(), "5");
    }
}

// The lines of a send from disk go to the port several at a time, and the current block is drawn a few times a
// second: the pane still lists the blocks one after the other, the latest of a long program without a gap.
TEST_F(SendWindows, ThePaneOfASendFromDiskListsConsecutiveBlocks) {
    test::storeMachineKeys({{"KeepAlive", "0"}});
    for (const int blocks : {21, 2000}) {
        SCOPED_TRACE(blocks);
        QByteArray program;
        QStringList sent;
        for (int n = 1; n <= blocks; ++n) {
            const QByteArray block =
                n == 1 || n == blocks ? QByteArray("%") : "N" + QByteArray::number(n * 10) + " X1.";
            program += block + "\r\n";
            sent << QString::fromLatin1(block);
        }
        folder.write("part.nc", program);
        QString file = folder.file("part.nc");
        engine.sendFileNoWindow(file);
        ASSERT_EQ(engine.lastOutcome, SendOutcome::completed);
        ASSERT_EQ(status.layoutShown(), 3);
        QStringList pane = status.Text1()->toPlainText().split('\n');
        if (pane.size() < sent.size())
            pane.removeFirst(); // the pane keeps the latest characters: its first line may be cut
        ASSERT_GT(pane.size(), 10);
        EXPECT_EQ(pane, sent.mid(sent.size() - pane.size())) << pane.join(" | ").toStdString();
        if (blocks == 21) {
            EXPECT_EQ(pane.size(), 21);
        }
    }
}

TEST_F(SendWindows, TheHiddenDebugWindowKeepsTheBlocksASendFromDiskPutOut) {
    test::storeMachineKeys({{"KeepAlive", "0"}, {"IgnoreBlock", "/"}});
    folder.write("part.nc", "%\r\nO1000\r\n/N10 M00\r\nN20 G01 X1.\r\nM30\r\n%\r\n");
    window.controls().textboxTerm->clear();
    QString file = folder.file("part.nc");
    engine.sendFileNoWindow(file);
    ASSERT_EQ(engine.lastOutcome, SendOutcome::completed);
    EXPECT_EQ(window.controls().textboxTerm->toPlainText(), "%\nO1000\nN20 G01 X1.\nM30\n%\n");
    EXPECT_FALSE(window.controls().textboxTerm->isVisible());
}

} // namespace
