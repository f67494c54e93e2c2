// The main window around a reception: its receive commands, its layout while receiving, and back.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/Reception.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lumvo;

TEST(TerminalReception, ReceiveAllShowsTheDataInTheReceiveWindowAndStopPutsTheEditorsBack) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    SaveSettingX("Settings", "RunBefore", "Yes");
    Program::Options options;
    auto port = std::make_unique<platform::FakeSerialPort>();
    platform::FakeSerialPort& fake = *port;
    options.port = std::move(port);
    options.findProgram = [](const QString&) { return true; };
    Program program(std::move(options));
    ASSERT_EQ(program.start(""), std::nullopt);
    frmTerminal& window = program.terminal();
    QToolButton* receive = window.toolButton(2);

    window.menuItem("mnuReceiveAll")->trigger();
    ASSERT_TRUE(program.reception().receiving());
    EXPECT_EQ(receive->text(), "Stop !");
    EXPECT_TRUE(receive->isEnabled());
    EXPECT_FALSE(window.toolButton(0)->isEnabled());
    EXPECT_FALSE(window.SSTab1()->isVisible());
    EXPECT_TRUE(window.textboxTerm()->isVisible());
    EXPECT_FALSE(window.cmbCNCVisible()->isEnabled());

    fake.receive("%\nO1\n");
    program.reception().timReceiveFile_Timer();
    EXPECT_EQ(window.textboxTerm()->toPlainText(), "%\nO1\n");

    prompts.answer(platform::Answer::No);
    receive->click();
    EXPECT_EQ(prompts.texts(), QStringList{"Do You Want To Save File To Disk ?"});
    EXPECT_FALSE(program.reception().receiving());
    EXPECT_EQ(receive->text(), "Receive");
    EXPECT_TRUE(window.SSTab1()->isVisible());
    EXPECT_FALSE(window.textboxTerm()->isVisible());
    EXPECT_TRUE(window.cmbCNCVisible()->isEnabled());
    EXPECT_TRUE(window.menuItem("mnuReceiveHeader")->isEnabled());
    EXPECT_FALSE(window.closeRefused());
}
