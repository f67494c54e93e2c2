/*
 * Opens the helper windows of the machine settings dialog and prepares the programs it can start.
 * runWirelessTool() and buildFtpCommandLine() only describe a program in a CompanionStart;
 * launching it is a separate step, startProgram(), which turns down a description with nothing to
 * start. The windows run modally and live on the stack, so they are gone when the call returns.
 * setPortDetection() has to come before detectPort() for the detection to run.
 */
#include "app/MachineDialogCompanions.h"

#include "app/frmGetPortTypes.h"
#include "app/frmUSBDetected.h"
#include "app/frmXmodemPad.h"
#include "foundation/ui/DialogParts.h"
#include "platform/Desktop.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"

#include <QLabel>

namespace lumvo {

QString pingReport(const QString& address, const platform::PingReply& reply) {
    return QStringLiteral("Address to Ping: ") + address + QStringLiteral("\nRaw ICMP code: ") +
           QString::number(reply.status) + QStringLiteral("\nPing Response Message : ") +
           platform::icmpStatusText(reply.status) + QStringLiteral("\nTime : ") + QString::number(reply.roundTripMs) +
           QStringLiteral(" ms\n");
}

CompanionStart runWirelessTool(const QString& tool, const QString& address, const WirelessToolLinks& links) {
    if (tool == QLatin1String("PING")) {
        // The test of links.ping matters as much as the address: calling an empty std::function
        // throws std::bad_function_call.
        if (address.isEmpty() || !links.ping)
            return {};
        dialog::busyMousePointer();
        const platform::PingReply reply = links.ping(address);
        // The normal pointer comes back before the box opens, because the box waits for the
        // operator and the ping is already over.
        dialog::restoreMousePointer();
        platform::prompts().message(pingReport(address, reply), platform::Buttons::Ok, platform::Icon::Information,
                                    platform::programTitle());
        return {};
    }
    if (tool == QLatin1String("MONITOR")) {
        const CompanionStart monitor = nodeMonitorStart(links.programsFolder, links.monitorRunning);
        // The message is only an addition: the Running outcome is still returned, so the caller
        // can tell it from a start.
        if (monitor.outcome == CompanionStart::Outcome::Running)
            platform::prompts().message(QStringLiteral("Already Monitoring Wireless Nodes"), platform::Buttons::Ok,
                                        platform::Icon::Information, platform::programTitle());
        return monitor;
    }
    return {};
}

MachineDialogCompanions::MachineDialogCompanions(WirelessToolLinks wireless, std::function<int()> machineNumber)
    : wireless_(std::move(wireless)), machineNumber_(std::move(machineNumber)) {}

void MachineDialogCompanions::setPortDetection(PropertiesPort* mainPort,
                                               std::function<std::unique_ptr<platform::SerialPort>()> makePort) {
    // The main port is only borrowed and has to outlive the detections, while the maker is kept as
    // this object's own.
    mainPort_ = mainPort;
    makePort_ = std::move(makePort);
}

std::optional<int> MachineDialogCompanions::detectPort(QWidget* owner, const QStringList& portItems, int selected) {
    if (!makePort_)
        return std::nullopt;
    // Each detection gets a fresh serial control from the maker and takes over its ownership,
    // whereas the main port is lent. The accepted index can be read after exec() because the
    // window object is still in scope.
    frmGetPortTypes detection(portItems, selected, mainPort_, makePort_(), owner);
    detection.exec();
    return detection.acceptedIndex();
}

void MachineDialogCompanions::showXmodemPad(QWidget* owner) {
    frmXmodemPad pad(owner);
    pad.exec();
}

void MachineDialogCompanions::showUsbNotice(QWidget* owner, const QString& text) {
    frmUSBDetected notice(owner);
    // Set before exec(), which does not return until the notice is closed.
    notice.Label1->setText(text);
    notice.exec();
}

CompanionStart MachineDialogCompanions::runWirelessTool(const QString& tool, const QString& address) {
    // The qualifier is needed: inside the class the plain name finds the two-argument member,
    // which hides the free function.
    return lumvo::runWirelessTool(tool, address, wireless_);
}

CompanionStart MachineDialogCompanions::buildFtpCommandLine(const QString& kind, const QString& direction,
                                                            const QString& file, const QString& settingsFile) {
    if (kind != QLatin1String("FTP"))
        return {};
    // The machine number is asked for at each call, so it follows the selection of that moment;
    // with no function installed, machine 1 is used.
    return ftpStart(wireless_.programsFolder, direction, file, machineNumber_ ? machineNumber_() : 1, settingsFile);
}

bool MachineDialogCompanions::startProgram(const CompanionStart& what) {
    if (!what.willStart())
        return false;
    // Here start is the public member, not the parameter, which is why the parameter has another
    // name in this definition.
    return start ? start(what.program, what.arguments) : platform::startProgram(what.program, what.arguments);
}

} // namespace lumvo
