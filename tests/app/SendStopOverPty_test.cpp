// The operator stops a send whose every byte has been handed to the port while the machine still holds the
// end of it with XOFF: the real program over a pseudo-terminal against the simulated control, stopped with
// the real keys and buttons.
#include "app/Program.h"
#include "app/frmCancelSend.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

using Control = test::SimulatedControl;

enum class Stop { escInMainWindow, escInStatusWindow, cancelButton };

class SendStopOverPty : public ::testing::Test {
protected:
    SendStopOverPty() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        SaveSettingX("Settings", "DNCStatus", "2");
        // XON/XOFF kept by the port itself; the machine is made ready by the operator's Continue, so the test
        // can hold the line before the first byte goes.
        for (const auto& [key, value] : {std::pair{"Visible", "-1"},
                                         {"CommPort", "0"},
                                         {"iBaudrate", "12"},
                                         {"KeepAlive", "0"},
                                         {"Handshaking", "1"},
                                         {"FlowMethod", "1"},
                                         {"SendTimeOut", "600"},
                                         {"RemoteDeviceOnline", "1"}})
            SaveSettingX("Machine1", key, value);
        folder.write("part.nc", "%\nO3004\nN10 G00 X0 Y0\nN20 G01 X10. F300\nM30\n%\n");
        prompts.setDefaultAnswer(platform::Answer::Ok);
    }

    QString statusLine() const { return lumvo->terminal().findChild<QLabel*>("lblStat(0)")->text().trimmed(); }

    // Sends part.nc; the machine holds the line with XOFF before the data, and once the whole program has been
    // handed to the port (100 %) the operator stops it as `stop` says.
    SendOutcome sendHeldAndStop(const char* mode, bool keepAlive, Stop stop) {
        SaveSettingX("Machine1", "DripFeedPacketSize", mode);
        SaveSettingX("Machine1", "KeepAlive", keepAlive ? "1" : "0");
        control.emplace();
        SaveSettingX("Ports", "COM1", control->devicePath());
        Program::Options options;
        options.findProgram = [](const QString&) { return true; };
        lumvo = std::make_unique<Program>(std::move(options));
        EXPECT_EQ(lumvo->start(""), std::nullopt);
        frmCancelSend& status = lumvo->sendStatus();
        bool held = false;
        stopped = false;
        QTimer act;
        QObject::connect(&act, &QTimer::timeout, [&] {
            if (!held && status.isVisible() && status.cmdOverride()->isEnabled()) {
                control->send("\x13");
                held = control->waitForEvent(Control::Event::OutputStopped);
                EXPECT_TRUE(held) << control->events().size();
                status.cmdOverride()->click();
                return;
            }
            // Once the program is in the port, which cannot let it go (it is shorter than any piece the senders
            // hand over at once).
            if (!held || stopped || !statusLine().startsWith("Sending File") || lumvo->port().outputCount() == 0)
                return;
            stopped = true;
            switch (stop) {
            case Stop::escInMainWindow: {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&lumvo->terminal(), &press);
                break;
            }
            case Stop::escInStatusWindow: {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&status, &press);
                break;
            }
            case Stop::cancelButton:
                status.Command1()->click();
                break;
            }
        });
        act.start(5);
        QString path = folder.file("part.nc");
        return lumvo->sendEngine().sendFileNoWindow(path);
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    std::optional<Control> control;
    std::unique_ptr<Program> lumvo;
    bool stopped = false;
};

TEST_F(SendStopOverPty, AStopWhileTheMachineHoldsTheEndEndsTheSendAndDiscardsWhatIsLeft) {
    // Esc in the main window is the program's stop, Esc and Cancel in the send status window the operator's
    // cancel; either ends the send, and says how much of the program left the port: none of it, as the machine
    // held the line from the start.
    const struct {
        const char* name;
        const char* mode; // DripFeedPacketSize
        bool keepAlive;   // the port stays open after the send
        Stop stop;
    } cases[] = {
        {"line by line, Esc in the main window", "0", false, Stop::escInMainWindow},
        {"line by line, Esc in the send status window", "0", false, Stop::escInStatusWindow},
        {"line by line, Cancel", "0", false, Stop::cancelButton},
        {"executive tape, Cancel", "1", false, Stop::cancelButton},
        {"drip feed, Esc in the main window", "2", false, Stop::escInMainWindow},
        {"turbo drip feed, Cancel", "3", false, Stop::cancelButton},
        {"packets, Esc in the send status window", "67", false, Stop::escInStatusWindow},
        {"line by line, port kept open, Cancel", "0", true, Stop::cancelButton},
        {"drip feed, port kept open, Esc in the main window", "2", true, Stop::escInMainWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SendOutcome outcome = sendHeldAndStop(c.mode, c.keepAlive, c.stop);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(outcome.text(), QStringLiteral("Transfer Cancelled At 0 %"));
        EXPECT_EQ(statusLine(), outcome.text());
        EXPECT_FALSE(lumvo->sendStatus().isVisible());
        EXPECT_EQ(lumvo->port().isOpen(), c.keepAlive);
        // The machine lets go: nothing of the stopped program reaches it any more.
        control->send("\x11");
        EXPECT_FALSE(control->waitFor([&] { return control->receivedCount() > 0; }, 500ms))
            << control->received().constData();
        lumvo.reset();
    }
}

} // namespace
