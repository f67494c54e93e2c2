// The main window closing a kept-alive port over a pseudo-terminal against the simulated control.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace lumvo;

TEST(PortCloseOverPty, AChangeToAMachineWithoutKeepAliveHandsTheLastProgramOverFirst) {
    // The machine keeps its port open after the send and is busy: the end of the program still waits in the
    // kernel's queues (more than the far end's 4 KB read buffer) when the operator picks a machine that does
    // not keep its port, and the port closes.
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::SimulatedControl control;
    SaveSettingX("Settings", "RunBefore", "Yes");
    SaveSettingX("Ports", "COM1", control.devicePath());
    for (const char* machine : {"Machine1", "Machine2"}) {
        SaveSettingX(machine, "Visible", "-1");
        SaveSettingX(machine, "CommPort", "0");
        SaveSettingX(machine, "iBaudrate", "12");
    }
    SaveSettingX("Machine1", "KeepAlive", "1");
    SaveSettingX("Machine2", "KeepAlive", "0");
    QByteArray program = "%\nO3003\n";
    for (int n = 1; n <= 400; ++n)
        program += "N" + QByteArray::number(n * 10) + " G01 Z-" + QByteArray::number(n % 89) + ".\n";
    program += "M30\n%\n";
    const QByteArray expected = QByteArray(program).replace("\n", "\r\n");
    ASSERT_GT(expected.size(), 6000);
    ASSERT_LT(expected.size(), 8192);
    folder.write("part.nc", program);

    Program::Options options;
    options.findProgram = [](const QString&) { return true; };
    Program lumvo(std::move(options));
    ASSERT_EQ(lumvo.start(""), std::nullopt);
    frmTerminal& window = lumvo.terminal();
    ASSERT_GE(window.controls().cmbCNCVisible->count(), 2);
    window.controls().cmbCNCVisible->setCurrentIndex(0);

    control.setReading(false);
    QString path = folder.file("part.nc");
    EXPECT_EQ(lumvo.sendEngine().sendFileNoWindow(path), SendOutcome::completed);
    EXPECT_TRUE(lumvo.port().isOpen());
    window.controls().cmbCNCVisible->setCurrentIndex(1);
    EXPECT_FALSE(lumvo.port().isOpen());
    control.setReading(true);
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);
    EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join('|').toStdString();
}
