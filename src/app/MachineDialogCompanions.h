#pragma once
// The windows and programs the machine settings dialog opens: the ping of a machine's network node, the node
// monitor, the FTP program's logon test, the XMODEM pad window, the port detection and the USB adapter notice.

#include "app/frmProperties.h"
#include "platform/Ping.h"

#include <functional>
#include <memory>

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

// What the wireless tools use: the ping (one echo, blocking up to its time-out), whether a node monitor answers,
// and where lumvo's programs are.
struct WirelessToolLinks {
    std::function<platform::PingReply(const QString& address)> ping;
    std::function<bool()> monitorRunning;
    QString programsFolder;
};

// "PING": pings the address once and shows the answer (nothing to start; nothing at all for an empty address).
// "MONITOR": the node monitor's start, after "Already Monitoring Wireless Nodes" when one answers; nothing when
// it is not installed. Any other tool: nothing.
CompanionStart runWirelessTool(const QString& tool, const QString& address, const WirelessToolLinks& links);

// The text of the ping's answer box.
QString pingReport(const QString& address, const platform::PingReply& reply);

class MachineDialogCompanions final : public PropertiesCompanions {
public:
    // machineNumber: the current machine of the main window, 1 to 64.
    MachineDialogCompanions(WirelessToolLinks wireless, std::function<int()> machineNumber);

    std::optional<int> detectPort(QWidget* owner, const QStringList& portItems, int selected) override;

    // What the port detection works with: the main window's port (handed over while it runs) and a maker of
    // the window's own serial control. Without a maker the detection does nothing.
    void setPortDetection(PropertiesPort* mainPort, std::function<std::unique_ptr<platform::SerialPort>()> makePort);
    void showXmodemPad(QWidget* owner) override;
    void showUsbNotice(QWidget* owner, const QString& text) override;
    CompanionStart runWirelessTool(const QString& tool, const QString& address) override;
    CompanionStart buildFtpCommandLine(const QString& kind, const QString& direction, const QString& file,
                                       const QString& settingsFile) override;
    bool startProgram(const CompanionStart& start) override;

    // Starts a program; the system's start unless a test hands its own.
    std::function<bool(const QString& program, const QStringList& arguments)> start;

private:
    WirelessToolLinks wireless_;
    std::function<int()> machineNumber_;
    PropertiesPort* mainPort_ = nullptr;
    std::function<std::unique_ptr<platform::SerialPort>()> makePort_;
};

} // namespace lumvo
