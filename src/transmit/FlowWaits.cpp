// Flow-control waits and the end of a send.

#include "transmit/SendEngine.h"
#include "transmit/TextLineRules.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "transmit/SendCommon.h"
#include "transmit/SendLinks.h"

namespace lumvo {

namespace {

using sending::stopped;

// One pass of a wait without a time-out: blocks until the port's line, a button or a key has news.
void pass() {
    platform::waitForEvents(platform::Clock::Ms::max());
}

int waitAfterSendingIndex() {
    return int(leadingInteger(senderKey("WaitAfterSending")));
}

constexpr int promptMeSeconds = 31; // the "{Prompt Me}" entry follows the thirty countdown entries

} // namespace

void SendEngine::check4XONXOFF() {
    bool paused = false;
    for (;;) {
        if (stopped() || SaxComm1.inputCount() <= 0)
            return;
        QByteArray collected;
        while (!stopped() && SaxComm1.inputCount() != 0) {
            collected += SaxComm1.readAll();
            platform::sleepWithEvents(1); // the rest of a burst comes in
        }
        // The last XON or XOFF received decides; other characters are consumed unseen.
        for (qsizetype i = collected.size() - 1; i >= 0 && !stopped(); --i) {
            if (collected[i] == platform::xoffByte) {
                paused = true;
                break;
            }
            if (collected[i] == platform::xonByte) {
                paused = false;
                break;
            }
        }
        if (!paused)
            return;
        while (!stopped() && SaxComm1.inputCount() <= 0) {
            if (!SaxComm1.isOpen()) {
                failOutput(SaxComm1.lastError());
                return;
            }
            pass();
        }
    }
}

void SendEngine::wait4XON(int waitingForXON, const QString& frmMSG) {
    const int savedHandshaking = SaxComm1.handshaking();
    SaxComm1.setHandshaking(platform::handshakeNone);
    if (status_) {
        if (!frmMSG.isEmpty())
            status_->setCaption(frmMSG);
        else if (waitingForXON == 1)
            status_->setCaption(QStringLiteral("Waiting For XON From CNC To Start Transfer..."));
        else if (waitingForXON == 2)
            status_->setCaption(QStringLiteral("Waiting For Output From CNC To Start Transfer..."));
    }
    QByteArray collected;
    while (!continuePressed && !stopped()) {
        if (SaxComm1.inputCount() > 0) {
            collected += SaxComm1.readAll();
            if (waitingForXON == 1 && collected.contains(platform::xonByte))
                break;
            if (waitingForXON == 2)
                break;
        }
        pass();
    }
    SaxComm1.setHandshaking(savedHandshaking);
    if (status_)
        status_->setContinueEnabled(false);
}

void SendEngine::wait4CTS() {
    if (SaxComm1.cts())
        return;
    if (status_)
        status_->setContinueEnabled(true);
    indicator(true, QStringLiteral("Waiting For CTS from CNC"));
    continuePressed = false;
    while (!SaxComm1.cts() && !stopped() && !continuePressed)
        pass();
    indicator(true, QStringLiteral("Sending File"));
    if (status_)
        status_->setContinueEnabled(false);
}

void SendEngine::checkNeedToWait() {
    const int seconds = waitAfterSendingIndex() + 1;
    if (seconds >= promptMeSeconds)
        return;
    // The program is out; the port stays open a while for the machine. The wait is a state of its own, counted
    // down in whole seconds, and it ends early on the operator's word (Esc, the status window's button) or when
    // the line goes: there is nothing more to wait for, and none of it changes how the send ended.
    waitingAfterSend_ = true;
    endWaitRequested_ = false;
    const platform::Clock::Ms whole(qint64(seconds) * 1000);
    const platform::Deadline end(whole);
    int shown = -1;
    while (!stopped() && !endWaitRequested_ && SaxComm1.isOpen() && !end.expired()) {
        const platform::Clock::Ms left = end.remaining();
        const int secondsLeft = int((left.count() + 999) / 1000);
        if (secondsLeft != shown) {
            shown = secondsLeft;
            const QString text = QStringLiteral("Closing the port in %1 s").arg(secondsLeft);
            if (status_)
                status_->showWaitAfterSending(text);
            sending::statusLine(text);
        }
        // Until the next second is due, unless a key, a button or the line comes first.
        platform::waitForEvents(left - platform::Clock::Ms(qint64(secondsLeft - 1) * 1000));
    }
    waitingAfterSend_ = false;
}

void SendEngine::checkNeedToWarnAfterSend(const QString& sendFilename) {
    turboRunning = false;
    if (waitAfterSendingIndex() + 1 == promptMeSeconds && !stopped()) {
        platform::sleepWithEvents(500);
        // The program is out: a line gone meanwhile leaves no port open to tell about, and takes nothing back.
        if (stopped() || !SaxComm1.isOpen())
            return;
        platform::prompts().message(QStringLiteral("The File \"") + sendFilename +
                                        QStringLiteral("\" Has Been Sent\nThe Com Port Is Still Open\n"
                                                       "Press OK To End Transmission"),
                                    platform::Buttons::Ok, platform::Icon::Information, platform::programTitle());
    }
}

void SendEngine::notifyAfterSend() {
    if (!outputFailure.isEmpty()) {
        platform::prompts().message(QStringLiteral("Transfer Failed : ") + outputFailure +
                                        QStringLiteral("\nThe File Has Not Been Sent Completely"),
                                    platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
    } else if (inactivityStart == -1 && stopped()) {
        platform::prompts().message(QStringLiteral("Transfer Automatically Timed Out After ") +
                                        QString::number(sendTimeOutSeconds) + QStringLiteral("s of Inactivity"),
                                    platform::Buttons::Ok, platform::Icon::Information, platform::programTitle());
    }
    inactivityStart = 0;
    inactivityNow = 0;
    programState().transferMode = -1;
    if (window_)
        window_->refreshRecentMenu(QStringLiteral("send"));
}

void SendEngine::cancel() {
    programState().stopRequested = true;
    batchStopRequested = true;
    cancelledThisSend_ = true;
    sendInProgress = false;
}

void SendEngine::endWaitAfterSending() {
    endWaitRequested_ = true;
}

void SendEngine::pressContinue() {
    continuePressed = true;
}

void SendEngine::indicator(bool ok, const QString& text) {
    if (status_)
        status_->updateIndicator(ok, text);
}

// An output count of 0 means delivered only while the line is still there: a line lost with bytes in the
// driver's queue reads 0 as well. A send that was not stopped fails then, with the port's reason.
void SendEngine::confirmLineStillThere() {
    if (!stopped() && !SaxComm1.isOpen())
        failOutput(SaxComm1.lastError());
}

void SendEngine::failOutput(const QString& why) {
    if (outputFailure.isEmpty())
        outputFailure = why.isEmpty() ? QStringLiteral("The Port Could Not Send") : why;
    indicator(false, QStringLiteral("Error - Check Your CNC Property Settings"));
    programState().stopRequested = true;
}

} // namespace lumvo
