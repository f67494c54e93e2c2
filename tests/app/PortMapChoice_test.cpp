// The port map as the operator meets it in the assembled program: a port the program gives a device by itself is
// named on the status line.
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

TEST_F(PortMapChoiceTest, ADeviceThePortMapTakesByItselfIsNamedWithTheEntryToChange) {
    test::PtyPair device;
    ASSERT_TRUE(device.ok());
    folder.unmapPorts();
    computerDevices() = {device.slavePath()};
    {
        // Machine 1 keeps COM1 open from the start: COM1 has no entry, so it takes the computer's first device.
        auto program = start();
        EXPECT_EQ(GetSettingX("Ports", "COM1", ""), device.slavePath());
        EXPECT_TRUE(program->port().isOpen());
        EXPECT_EQ(program->terminal().statusText().trimmed(), "COM1 mapped to " + device.slavePath() +
                                                                  " (change [Ports] COM1 in " +
                                                                  folder.file("lumvo-settings.ini") + ")");
    }
    // The entry stays; the next start takes it as the operator's and says nothing of it.
    resetProgramState();
    auto again = start();
    EXPECT_TRUE(again->port().isOpen());
    EXPECT_FALSE(again->terminal().statusText().contains("mapped")) << again->terminal().statusText().toStdString();
}

TEST_F(PortMapChoiceTest, APortThatDoesNotOpenOnADeviceTakenByItselfSaysWhichEntryToChange) {
    // A device that is no serial port: the map takes it, and the reason the port gives names the entry.
    folder.write("not-a-port", "");
    folder.unmapPorts();
    computerDevices() = {folder.file("not-a-port")};
    auto port = makeSerialPort();
    port->setPortName("COM1");
    QString why;
    EXPECT_FALSE(port->setOpen(true, &why));
    EXPECT_EQ(why, "COM1: " + folder.file("not-a-port") + " is not a serial device\nCOM1 mapped to " +
                       folder.file("not-a-port") + " (change [Ports] COM1 in " + folder.file("lumvo-settings.ini") +
                       ")");
    // Asked again, the port names only its reason: the entry is the operator's now.
    EXPECT_FALSE(port->setOpen(true, &why));
    EXPECT_EQ(why, "COM1: " + folder.file("not-a-port") + " is not a serial device");
}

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
