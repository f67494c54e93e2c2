// The main window around a reception: its receive commands, its layout while receiving, and back.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ProgramFolders.h"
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

#include <unistd.h>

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
    QToolButton* receive = window.controls().btnToolBar.value(2);

    window.controls().menuItems.value("mnuReceiveAll")->trigger();
    ASSERT_TRUE(program.reception().receiving());
    EXPECT_EQ(receive->text(), "Stop !");
    EXPECT_TRUE(receive->isEnabled());
    EXPECT_FALSE(window.controls().btnToolBar.value(0)->isEnabled());
    EXPECT_FALSE(window.controls().SSTab1->isVisible());
    EXPECT_TRUE(window.controls().textboxTerm->isVisible());
    EXPECT_FALSE(window.controls().cmbCNCVisible->isEnabled());

    fake.receive("%\nO1\n");
    program.reception().timReceiveFile_Timer();
    EXPECT_EQ(window.controls().textboxTerm->toPlainText(), "%\nO1\n");

    prompts.answer(platform::Answer::No);
    receive->click();
    EXPECT_EQ(prompts.texts(), QStringList{"Do You Want To Save File To Disk ?"});
    EXPECT_FALSE(program.reception().receiving());
    EXPECT_EQ(receive->text(), "Receive");
    EXPECT_TRUE(window.controls().SSTab1->isVisible());
    EXPECT_FALSE(window.controls().textboxTerm->isVisible());
    EXPECT_TRUE(window.controls().cmbCNCVisible->isEnabled());
    EXPECT_TRUE(window.controls().menuItems.value("mnuReceiveHeader")->isEnabled());
    EXPECT_FALSE(window.closeRefused());
}

// Receive All files what came under a temporary name first: a working folder that takes no file (read-only) is
// named with the system's reason, and nothing starts.
TEST(TerminalReception, ReceiveAllIntoAWorkingFolderThatTakesNoFileNamesItAndWhy) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder; scripts/test runs this again as an ordinary dialout user";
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
    const QString work = platform::workFolder();
    QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner);
    prompts.clear();
    const int opened = fake.openCount();

    program.terminal().controls().menuItems.value("mnuReceiveAll")->trigger();
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(prompts.texts(), QStringList{"Can't Make A Temporary File In " + work + "/: Permission denied"});
    EXPECT_FALSE(program.reception().receiving());
    EXPECT_EQ(fake.openCount(), opened);
    EXPECT_EQ(program.terminal().controls().btnToolBar.value(2)->text(), "Receive");
}
