/*
 * Supports a transfer panel of the main window: it finds the panel's controls by name, waits for
 * the port's transfer to end, times it and puts the terminal back in order. startTiming and
 * xmodemEnabledStatusBackOn share a flag, so the start time is taken once and can be taken anew
 * only after the reset.
 */
#include "app/XmodemPanel.h"

#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modText.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "seriallink/PortLayer.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace lumvo {

namespace {

constexpr platform::Clock::Ms cancelLimit{15'000};

} // namespace

XmodemPanel::XmodemPanel(frmTerminal& terminal, platform::SerialPort& port, PortLayer& layer, const QString& panelName,
                         const QString& cancelName, const QString& timerName, TransferStarter starter)
    : QObject(&terminal), terminal_(terminal), SaxComm1(port), layer_(layer), startTransfer_(std::move(starter)) {
    // The panel must already exist in the window, as the button and the timer are searched for
    // inside it.
    panel_ = terminal.findChild<QWidget*>(panelName);
    cancel_ = panel_->findChild<QPushButton*>(cancelName);
    timer_ = panel_->findChild<QTimer*>(timerName);
}

QLabel* XmodemPanel::msg(int index) const {
    return panel_->findChild<QLabel*>(QStringLiteral("lblXmodemSendMSG(%1)").arg(index));
}

void XmodemPanel::message(const QString& text, int icon) {
    platform::prompts().message(text, platform::Buttons::Ok, platform::Icon(icon), platform::programTitle());
}

bool XmodemPanel::waitWhileBusy(bool limited) {
    // Consulted only when limited is set: a transfer still busy after 15 seconds then gives false.
    // Otherwise the wait lasts as long as the state stays above 0.
    const platform::Deadline deadline(cancelLimit);
    while (SaxComm1.transferStatus().state > 0) {
        if (limited && deadline.expired())
            return false;
        // Events are handled during the wait, so other handlers can run before this method
        // returns.
        platform::waitForEvents(std::chrono::milliseconds(100));
    }
    return true;
}

void XmodemPanel::startTiming() {
    // Repeated calls keep the first start time, from which elapsedText counts.
    if (xmodemTimingStarted_)
        return;
    transferStartTime_ = platform::clock().wallNow();
    xmodemTimingStarted_ = true;
}

QString XmodemPanel::elapsedText() const {
    return elapsedTimeText(transferStartTime_, platform::clock().wallNow());
}

void XmodemPanel::xmodemEnabledStatusBackOn(PortLayer::InputAfter input) {
    layer_.closeComPort(PortLayer::PendingOutput::discardWhenStopped, input);
    xmodemTimingStarted_ = false;
    programState().transferMode = -1;
    terminal_.lockForSend(false);
    if (platform::EditControl* editor = terminal_.controls().txtTerm.value(terminal_.currentWindow()))
        editor->SetHighlight(true);
    // Pending events run last, so their handlers meet the flag, the transfer mode and the lock
    // already reset.
    platform::yieldEventsNow();
}

} // namespace lumvo
