#include "seriallink/PortLayer.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortKeys.h"
#include "seriallink/SerialSettings.h"

#include <algorithm>

namespace lumvo {

namespace {

using platform::Answer;
using platform::Buttons;
using platform::Deadline;

using platform::Clock;

constexpr auto drainPatience = std::chrono::seconds(10);
constexpr auto maxCloseDrain = std::chrono::seconds(30);
constexpr int drainPasses = 5;
constexpr int drainStepMs = 10;

// The output buffer of the packet modes (DripFeedPacketSize 4 and up) is the packet size plus 32 bytes.
std::optional<int> outBufferSizeFor(const QString& dripText) {
    const auto drip = wholeTextRounded(dripText);
    if (!drip)
        return std::nullopt;
    return *drip >= 4 ? static_cast<int>(*drip) + 32 : getBufferSize(QStringLiteral("OutBufferSize"));
}

std::optional<QString> portNameFor(const QString& commPortText) {
    const auto index = wholeTextRounded(commPortText);
    if (!index)
        return std::nullopt;
    return QStringLiteral("COM%1").arg(*index + 1);
}

void showStatus(const QString& text) {
    if (MainWindowLink* link = mainWindowLink())
        link->statusbar(text);
}

} // namespace

PortLayer::PortLayer(platform::SerialPort& port) : SaxComm1(port) {}

void PortLayer::setBreakOutBoxLights() {
    emit lineStateChanged();
}

void PortLayer::applyBufferSizes() {
    if (const auto out = outBufferSizeFor(portKey(QStringLiteral("DripFeedPacketSize"))))
        SaxComm1.setOutBufferSize(*out);
    SaxComm1.setInBufferSize(getBufferSize(QStringLiteral("InBufferSize")));
}

void PortLayer::openPort() {
    ProgramState& state = programState();
    // Every step runs even when an earlier one failed; the last failure's text is what the operator sees.
    QString raised;

    if (const auto delay = wholeTextRounded(portKey(QStringLiteral("CharacterDelay"))))
        state.characterDelay = static_cast<int>(*delay);
    const QString commPort = portKey(QStringLiteral("CommPort"));

    if (const auto set = wholeTextRounded(portKey(QStringLiteral("CharacterSet")))) {
        state.characterSet = static_cast<short>(*set);
        std::optional<long long> flow;
        if (*set == 0)
            flow = wholeTextRounded(portKey(QStringLiteral("Handshaking")));
        else if (*set == 1)
            flow = 0; // EIA: no flow control
        if (flow)
            state.handshakingMode = static_cast<short>(*flow);
    }

    if (const auto method = wholeTextNumber(portKey(QStringLiteral("FlowMethod"))))
        state.flowMethod = *method;
    applyBufferSizes();

    SaxComm1.setFixedOption(QStringLiteral("mode"), 1);

    const bool xmodem = state.handshakingMode == 4 || state.handshakingMode == 6;
    const std::optional<QString> settings = xmodem ? makeSettingsX() : std::optional<QString>(makeSettings());
    if (settings) {
        QString why;
        if (!SaxComm1.setSettings(*settings, &why))
            raised = why;
    }

    if (!SaxComm1.isOpen()) {
        if (const auto name = portNameFor(commPort))
            SaxComm1.setPortName(*name);
    }

    if (const auto on = wholeTextTruth(portKey(QStringLiteral("RTSEnable"))))
        SaxComm1.setRts(*on);
    if (const auto on = wholeTextTruth(portKey(QStringLiteral("DTREnable"))))
        SaxComm1.setDtr(*on);

    // XMODEM and the blockwise transfer drive the line themselves; with the poll-buffer flow method the
    // program watches XON/XOFF and CTS itself.
    const int mode = state.handshakingMode;
    if (mode == 4 || mode == 5 || mode == 6 || state.flowMethod == 0)
        SaxComm1.setHandshaking(platform::handshakeNone);
    else if (state.flowMethod == 1)
        SaxComm1.setHandshaking(mode);

    if (xmodem)
        SaxComm1.setFixedOption(QStringLiteral("xmodem"), 0);
    SaxComm1.setFixedOption(QStringLiteral("text"), QString());

    if (!SaxComm1.isOpen()) {
        QString why;
        if (!SaxComm1.setOpen(true, &why))
            raised = why;
    }
    SaxComm1.clearInput();
    SaxComm1.clearOutput();

    if (!SaxComm1.isOpen()) {
        showStatus(QStringLiteral("Unable To Open Port"));
        const QString number = wholeTextRounded(commPort) ? QString::number(*wholeTextRounded(commPort) + 1) : commPort;
        platform::prompts().message(
            raised.isEmpty()
                ? QStringLiteral("Invalid Port Number Or It's Already In Use By Another Program : COM") + number
                : raised,
            Buttons::Ok, platform::Icon::Exclamation);
    }

    setBreakOutBoxLights();

    if (const auto on = wholeTextTruth(portKey(QStringLiteral("ChangeOnFly"))))
        state.showBestEob = *on;
}

void PortLayer::openPortSilent() {
    const auto name = portNameFor(portKey(QStringLiteral("CommPort")));
    if (!SaxComm1.isOpen()) {
        if (name)
            SaxComm1.setPortName(*name);
        applyBufferSizes();
        SaxComm1.setOpen(true);
    } else if (programState().keepAlive > 0) {
        // A kept-alive port follows a change of machine.
        SaxComm1.setOpen(false);
        applyBufferSizes();
        if (name)
            SaxComm1.setPortName(*name);
        SaxComm1.setOpen(true);
    }
    SaxComm1.clearInput();
    SaxComm1.clearOutput();
    setBreakOutBoxLights();
}

// What a transfer that ended normally wrote (a trailer, the ETX of a blockwise send, the end of the program)
// must reach the machine before the port closes; the machine may hold it with XOFF or CTS meanwhile. The end
// of a send waits up to the deadline (the machine's send time-out); any other close asks the operator every
// 10 s. False when the rest was discarded because the deadline ran out or the operator gave up. A stopped
// transfer's rest is thrown away at once.
bool PortLayer::drainOutput(PendingOutput pending, Deadline& deadline) {
    const bool discard = pending == PendingOutput::discard ||
                         (pending == PendingOutput::discardWhenStopped && programState().stopRequested);
    if (discard) {
        SaxComm1.clearOutput();
        return true;
    }
    const bool ask = pending != PendingOutput::deliver;
    Deadline patience(drainPatience);
    while (SaxComm1.isOpen() && SaxComm1.outputCount() > 0) {
        if (!ask && deadline.expired()) {
            SaxComm1.clearOutput();
            return false;
        }
        if (ask && patience.expired()) {
            const Answer answer = platform::prompts().message(
                QStringLiteral("There Are Still %1 Bytes Waiting To Be Sent - Please Check The CNC - Try Another 10 "
                               "secs ?")
                    .arg(SaxComm1.outputCount()),
                Buttons::YesNo);
            if (answer != Answer::Yes) {
                SaxComm1.clearOutput();
                return false;
            }
            patience = Deadline(drainPatience);
        }
        // The port says when its output count reaches 0.
        platform::waitForEvents(ask ? patience.remaining() : deadline.remaining());
    }
    return true;
}

void PortLayer::drainInput(InputAfter input) {
    Deadline deadline(drainPatience);
    for (int pass = 0; pass < drainPasses; ++pass) {
        while (SaxComm1.isOpen() && SaxComm1.inputCount() != 0) {
            showStatus(QStringLiteral("Closing Port..."));
            SaxComm1.readAll();
            platform::sleepWithEvents(drainStepMs);
            if (deadline.expired() && SaxComm1.inputCount() != 0) {
                const Answer answer = platform::prompts().message(
                    QStringLiteral("There Are Still %1 Bytes In The Buffer - Please Stop CNC Transfer - Try Another "
                                   "10 secs ?")
                        .arg(SaxComm1.inputCount()),
                    Buttons::YesNo);
                if (answer != Answer::Yes)
                    return;
                deadline = Deadline(drainPatience);
            }
        }
        // A moment between passes lets the last bytes of a machine that is still punching come in; after an end
        // the machine acknowledged, the passes only yield.
        if (input == InputAfter::mayStillCome)
            platform::sleepWithEvents(drainStepMs);
        else
            platform::yieldEventsNow();
    }
}

void PortLayer::closeComPort(PendingOutput pending, InputAfter input) {
    MainWindowLink* link = mainWindowLink();
    const QString status = link ? link->statusText() : QString();
    deliveredAll_ = true;
    if (SaxComm1.isOpen()) {
        SaxComm1.clearInput();
        // The machine's send time-out (plus the second the senders add) bounds the wait for the last bytes.
        const qint64 timeOut = std::max<qint64>(leadingInteger(portKey(QStringLiteral("SendTimeOut"))), 0);
        Deadline deadline(std::chrono::seconds(timeOut + 1));
        deliveredAll_ = drainOutput(pending, deadline);
        drainInput(input);
        if (programState().keepAlive == 0) {
            // The port's close waits for what its output count no longer shows (a UART still shifting the last
            // characters out); never longer than the kernel itself would at a close. Only this close: another
            // close (a changed machine, the wizard) must not hold the window that long on a line held by XOFF.
            const Clock::Ms usualLimit = SaxComm1.closeDrainLimit();
            SaxComm1.setCloseDrainLimit(std::min<Clock::Ms>(deadline.remaining(), maxCloseDrain));
            SaxComm1.setOpen(false);
            SaxComm1.setCloseDrainLimit(usualLimit);
            if (SaxComm1.discardedAtClose() > 0)
                deliveredAll_ = false;
        }
    }
    if (link)
        link->restoreStatusText(status);
    setBreakOutBoxLights();
    programState().transferMode = -1;
    if (link)
        link->setToolStripPageEnabled(1, true);
}

std::unique_ptr<platform::TermiosSerialPort> makeSerialPort() {
    return std::make_unique<platform::TermiosSerialPort>([](const QString& portName, QString* error) {
        const QString& file = programState().settingsFile;
        QString notice;
        auto device = platform::PortMap(file.isEmpty() ? TheIni() : file).devicePath(portName, error, &notice);
        // A device the program chose by itself is named on the status line at once, and again with the reason
        // if it does not open.
        if (device && !notice.isEmpty()) {
            showStatus(notice);
            if (error)
                *error = notice;
        }
        return device;
    });
}

void readPolledInput(platform::SerialPort& SaxComm1, const std::function<bool()>& keepReading,
                     const std::function<void()>& readStep) {
    constexpr int lowWaterRoom = 513; // free input room below which the program holds the machine
    const ProgramState& state = programState();
    if (state.flowMethod != 0 || SaxComm1.inBufferSize() - SaxComm1.inputCount() >= lowWaterRoom) {
        readStep();
        return;
    }
    const bool xonXoff = state.handshakingMode == 1;
    if (xonXoff)
        SaxComm1.write(QByteArray(1, platform::xoffByte));
    while (keepReading() && SaxComm1.isOpen() && SaxComm1.inputCount() != 0) {
        readStep();
        platform::sleepWithEvents(1);
    }
    if (xonXoff && SaxComm1.isOpen())
        SaxComm1.write(QByteArray(1, platform::xonByte));
}

} // namespace lumvo
