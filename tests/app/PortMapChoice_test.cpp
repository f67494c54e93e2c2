// The port map as the operator meets it in the assembled program: a port the program gives a device by itself is
// named on the status line, and the machine settings dialog's port chooser takes a device by its path.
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

TEST_F(PortMapChoiceTest, ThePortChooserOfTheMachineDialogTakesADeviceTypedByItsPath) {
    // A pseudo-terminal behind a link of its own, as udev or a network serial port driver makes one.
    test::PtyPair machine;
    ASSERT_TRUE(machine.ok());
    const QString link = folder.root() + "/ttyCNC";
    ASSERT_TRUE(QFile::link(machine.slavePath(), link));
    auto program = start();
    frmTerminal& window = program->terminal();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(program->port().isOpen()) << "COM1 points where no device is";

    test::ModalDriver driver;
    QString itemAfter;
    // The settings dialog: its "..." button beside the port list opens the port chooser, which the timer here
    // works (the driver waits for this step to end); back in the dialog, the port list names the new device.
    driver.then([&](QWidget* dialog) {
        auto* properties = qobject_cast<frmProperties*>(dialog);
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->cboPort->currentIndex(), 0);
        bool chooserSeen = false;
        QTimer chooserSteps;
        chooserSteps.setInterval(5);
        QObject::connect(&chooserSteps, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<frmGetPortTypes*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible())
                return;
            chooserSteps.stop();
            chooserSeen = true;
            // The path typed into its box and taken with Enter.
            EXPECT_EQ(chooser->cmdUseDevice->text(), "Use For Com1");
            EXPECT_FALSE(chooser->cmdUseDevice->isEnabled());
            chooser->txtDevice->setFocus();
            for (const QChar c : link)
                QTest::keyClick(chooser->txtDevice, c.toLatin1());
            EXPECT_TRUE(chooser->cmdUseDevice->isEnabled());
            QTest::keyClick(chooser->txtDevice, Qt::Key_Return);
        });
        chooserSteps.start();
        properties->Command1->click();
        EXPECT_TRUE(chooserSeen);
        itemAfter = properties->cboPort->itemText(0);
        properties->cmdCancel->click();
    });
    QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_F6);
    EXPECT_TRUE(driver.allStepsDone());
    EXPECT_TRUE(prompts.seen().empty()) << prompts.lastText().toStdString();

    EXPECT_EQ(itemAfter, "Com1   (" + link + ")");
    EXPECT_EQ(GetSettingX("Ports", "COM1", ""), link); // the link, which names the device wherever it moves
    // The machine keeps its port open: the main port went back to COM1, on the device now named.
    ASSERT_TRUE(program->port().isOpen());
    auto* real = dynamic_cast<platform::TermiosSerialPort*>(&program->port());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->devicePath(), machine.slavePath());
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
