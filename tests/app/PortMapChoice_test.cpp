// The port map as the operator meets it in the assembled program.
#include "app/Program.h"
#include "app/frmGetPortTypes.h"
#include "app/frmProperties.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/ModalDriver.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// The computer's serial devices as the port discovery finds them while a test runs.
QStringList& computerDevices() {
    static QStringList devices;
    return devices;
}

class PortMapChoiceTest : public ::testing::Test {
protected:
    PortMapChoiceTest() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        platform::PortMap::setDiscovery([] { return computerDevices(); });
    }
    ~PortMapChoiceTest() override { computerDevices().clear(); }

    std::unique_ptr<Program> start() {
        Program::Options options;
        options.port = makeSerialPort(); // the real port, through the port map
        options.findProgram = [](const QString&) { return true; };
        auto program = std::make_unique<Program>(std::move(options));
        program->start(QString());
        return program;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
};

} // namespace

TEST_F(PortMapChoiceTest, AFreshTestFolderLetsNoPortReachADeviceOfTheComputer) {
    // The computer has a device; the map of a fresh test folder gives every port a path where none is.
    test::PtyPair device;
    ASSERT_TRUE(device.ok());
    computerDevices() = {device.slavePath()};
    auto program = start();
    EXPECT_FALSE(program->port().isOpen());
    EXPECT_FALSE(device.slaveRaw()) << "the computer's device was opened";
    for (int n = 1; n <= platform::PortMap::highestPortNumber; ++n)
        EXPECT_EQ(GetSettingX("Ports", QStringLiteral("COM%1").arg(n), ""), folder.noDevice()) << n;
}
