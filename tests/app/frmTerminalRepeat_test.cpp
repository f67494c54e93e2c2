// The main window's repeat send and recent resend items, through the real engine on the fake port.
#include "app/RecentMenus.h"
#include "app/TerminalRepeatCommands.h"
#include "app/TerminalSendWindow.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/RecordingSendLinks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"
#include "transmit/SendRuns.h"
#include "transmit/ui/frmRepeatCount.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Joins the real send engine to a fake port. The order of the members matters: the engine takes
// the port, its layer and the window's send box, the run takes the engine, and the commands take
// the window and the run. Moving one above what it uses would hand out an object that is not built
// yet.
class TerminalRepeatTest : public ::testing::Test {
public:
    // The links are attached here, once all members exist. part.nc holds two blocks ended by a
    // bare LF.
    TerminalRepeatTest() {
        programState().settingsFile = TheIni();
        engine.setWindowLink(&sendWindow);
        engine.setStatusLink(&status);
        folder.write("part.nc", "N1\nN2\n");
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    frmTerminal window;
    TerminalSendWindow sendWindow{window};
    test::RecordingMainWindow mainWindow; // the program file dialog
    QStringList steps;
    test::RecordingSendStatus status{steps};
    platform::FakeSerialPort port;
    PortLayer layer{port};
    SendEngine engine{port, layer, *window.controls().txtSendWindow};
    EngineSendRun run{engine, layer};
    TerminalRepeatCommands commands{window, run, nullptr, nullptr, nullptr};
};

} // namespace

// A count of 3 puts the two blocks on the wire three times, each LF sent as CR LF. The file is
// asked for once, and the port is closed at the end. The dialog step is set before the trigger,
// because the dialog blocks until it is answered.
TEST_F(TerminalRepeatTest, SendWithRepeatCountSendsTheChosenFileThatManyTimes) {
    test::ModalDriver driver;
    driver.then([](QWidget* dialog) {
        auto* count = qobject_cast<frmRepeatCount*>(dialog);
        ASSERT_NE(count, nullptr);
        count->Combo1->setEditText("3");
        count->Command1[0]->click();
    });
    mainWindow.fileDialogAnswers = {folder.file("part.nc")};
    window.controls().menuItems.value("mnuSendRepeat")->trigger();
    port.settle();
    EXPECT_EQ(port.wire(), "N1\r\nN2\r\nN1\r\nN2\r\nN1\r\nN2\r\n");
    ASSERT_EQ(mainWindow.fileDialogs.size(), 1);
    EXPECT_EQ(mainWindow.fileDialogs[0].title, "Send CNC File To " + window.controls().cmbCNC->currentText());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(driver.allStepsDone());
}

// The menu has to be refreshed after the key is stored, since its items are filled from the
// settings. No dialog or prompt appears on the way to the wire.
TEST_F(TerminalRepeatTest, ARecentSentItemSendsItsFileAgainAndAnEmptyOneIsOff) {
    SaveSettingX("Machine1", "RecentSentFile1", folder.file("part.nc"));
    refreshRecentMenu(window, "send");
    EXPECT_TRUE(window.controls().menuItems.value("mnuRecentSentFile(1)")->isEnabled());
    EXPECT_FALSE(window.controls().menuItems.value("mnuRecentSentFile(2)")->isEnabled());
    window.controls().menuItems.value("mnuRecentSentFile(1)")->trigger();
    port.settle();
    EXPECT_EQ(port.wire(), "N1\r\nN2\r\n");
    EXPECT_TRUE(prompts.seen().empty());
}

// The item clears the binary flag and then goes no further: no file dialog, no status text, no
// byte on the port.
TEST_F(TerminalRepeatTest, RestartAfterToolbreakDoesNothingWithoutItsDialog) {
    programState().binaryTransfer = true;
    window.controls().menuItems.value("mnuRestart")->trigger();
    EXPECT_FALSE(programState().binaryTransfer);
    EXPECT_TRUE(mainWindow.fileDialogs.isEmpty());
    EXPECT_TRUE(mainWindow.statusTexts.isEmpty());
    EXPECT_TRUE(port.wire().isEmpty());
}
