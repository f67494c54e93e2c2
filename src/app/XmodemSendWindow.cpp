/*
 * Runs one XMODEM send from the window's side, while the port moves the data. sendXmodem resets
 * the state and fills the panel, then startXmodemSend opens the port, lets prepareFile settle
 * which file goes out and hands it over. From then on timXModem1_Timer reads the port's status
 * until something ends the send, unless the Cancel button ends it first. Each ending sets
 * engine_.lastOutcome before it calls endTransfer, which completes and reports that outcome.
 * ended_ and inTick_ keep the tick, the button and the events handled during waits from ending the
 * same send twice.
 */
#include "app/XmodemSendWindow.h"

#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "foundation/ui/ProgressBox.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "platform/Xmodem.h"
#include "platform/XmodemTransfer.h"
#include "seriallink/PortLayer.h"
#include "seriallink/XmodemCopy.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <utility>

namespace lumvo {

namespace {

// The protocol gives up by itself within its time-outs (a minute for the first invitation, ten tries of ten
// seconds for a block or the EOT). A transfer that shows no change for longer has stopped answering: the send
// ends as failed rather than wait for it for ever.
constexpr platform::Clock::Ms stallLimit = platform::xmodem::startTimeout +
                                           platform::xmodem::replyTimeout * platform::xmodem::maxTries +
                                           std::chrono::seconds(30);

// The section is read at each call, so the keys belong to the machine selected while the send is
// being prepared.
QString machineKey(const QString& key, const QString& fallback = {}) {
    return GetSettingX(programState().machineSection, key, fallback);
}

} // namespace

XmodemSendWindow::XmodemSendWindow(frmTerminal& terminal, platform::SerialPort& port, PortLayer& layer,
                                   SendEngine& engine)
    : XmodemPanel(terminal, port, layer, QStringLiteral("picXmodemSendContainer"),
                  QStringLiteral("cmdXModemSendCancel"), QStringLiteral("timXModem1"), &platform::startXmodemSend),
      engine_(engine) {
    // findChild gives null when name or type does not match, and sendXmodem dereferences both
    // results, so the panel must hold these two children.
    header_ = panel_->findChild<QWidget*>(QStringLiteral("lblXmodemHeader"));
    bar_ = panel_->findChild<ProgressBox*>(QStringLiteral("picXmodemSend"));
    connect(timer_, &QTimer::timeout, this, &XmodemSendWindow::timXModem1_Timer);
    // The port tells at once when the transfer has ended: the send ends then, not on the next tick. Only while
    // the tick follows a transfer this window handed over (a late word of an earlier one is no news).
    connect(&SaxComm1, &platform::SerialPort::transferEnded, this, [this] {
        // With this as the context object, Qt runs the lambda in the window's own thread even when
        // the signal comes from another one, so the tick may touch the widgets.
        if (timer_->isActive())
            timXModem1_Timer();
    });
    connect(cancel_, &QPushButton::clicked, this, &XmodemSendWindow::cmdXModemSendCancel_Click);
}

// Turns false inside endTransfer, which for an end found by the tick is before the closing message
// and before the port is closed.
bool XmodemSendWindow::running() const {
    return !ended_;
}

void XmodemSendWindow::sendXmodem(const QString& fileName, bool fromWindow, const platform::ProgramText& txtWin) {
    programState().transferMode = 0;
    engine_.sendInProgress = true;
    xmodemTimingStarted_ = false;
    xmodemLastPercent_ = 0;
    xmodemPercent_ = 0;
    // A start value meant to differ from the states the port reports: the first tick then sees a
    // change, restarts the stall clock and replaces lastDone_, which still holds the count of the
    // send before.
    lastState_ = -100;
    lastChangeAt_ = platform::clock().monotonic();
    // A request left over from an earlier run would otherwise cancel this send on its first tick.
    programState().stopRequested = false;
    programState().toolCancelled = false;
    engine_.batchStopRequested = false;
    engine_.lastOutcome = SendOutcome::refused;
    portOpened_ = false;
    ended_ = false;

    terminal_.controls().SSTab1->show();
    terminal_.lockForSend(true);

    terminal_.UpdateStatus(*bar_, 0, true);
    msg(0)->setText(QStringLiteral("Initializing..."));
    msg(1)->setText(QStringLiteral("0"));
    QPalette p = header_->palette();
    // Yellow marks text from an editor window, green a file from disk.
    p.setColor(QPalette::Window, fromWindow ? QColor(255, 255, 0) : QColor(0, 255, 0));
    header_->setPalette(p);

    // A changed editor window goes out as a temporary copy: the log and the panel name the window's own file.
    const bool windowCopy = fromWindow && fileName.contains(QLatin1String(".tmp"));
    const QString shown = windowCopy ? txtWin.Tag() : fileName;
    msg(2)->setText(windowCopy ? getFileNameFromPath(shown) : QFileInfo(shown).fileName());
    terminal_.writeLogFile(shown);
    // endTransfer hands this name to reportOutcome, so the closing report matches this log entry
    // even when prepareFile switches to a copy.
    loggedFile_ = shown;

    msg(3)->setText(QStringLiteral("00:00:00:00"));
    msg(4)->setText(QStringLiteral("0"));
    panel_->show();
    panel_->raise();
    // Lets the panel appear before the port is opened and the file is prepared.
    platform::yieldEventsNow();
    startXmodemSend(fileName, fromWindow ? &txtWin : nullptr);
}

// fileName is taken by value because prepareFile may redirect it to the copy it wrote. Both early
// exits set the outcome first and then call endTransfer(true), which reports it and gives the
// window back.
void XmodemSendWindow::startXmodemSend(QString fileName, const platform::ProgramText* source) {
    layer_.openPort();
    platform::yieldEventsNow();
    // Noted now because the port may have closed again by the time endTransfer copies this into
    // the outcome.
    portOpened_ = SaxComm1.isOpen();
    if (!SaxComm1.isOpen()) {
        const QString why = SaxComm1.lastError();
        engine_.lastOutcome = SendOutcome(SendOutcome::failed, QStringLiteral("Can't Open ") + SaxComm1.portName() +
                                                                   (why.isEmpty() ? QString() : " : " + why));
        panel_->hide();
        message(QStringLiteral("Can't Open ") + SaxComm1.portName(), int(platform::Icon::Critical));
        endTransfer(true);
        return;
    }
    QString error;
    // Kept apart from the result of the start, so that the outcome can tell a file that could not
    // be prepared (refused) from a port that did not take it (failed). The || below also keeps an
    // unprepared file from being started.
    const bool prepared = prepareFile(fileName, source, &error);
    if (!prepared || !startTransfer_(SaxComm1, fileName, &error)) {
        // Nothing reached the machine: the send is no success and says why.
        engine_.lastOutcome = SendOutcome(prepared ? SendOutcome::failed : SendOutcome::refused, error);
        panel_->hide();
        message(error, int(platform::Icon::Critical));
        endTransfer(true);
        return;
    }
    // Set only once the port has taken the file, so after a refused send sentFile() still names
    // the earlier one.
    sentFile_ = fileName;
    // Before the yield below: the port may report the transfer's end in it, and the end leaves the mode idle.
    programState().binaryTransfer = false;
    programState().transferMode = 0;
    terminal_.UpdateStatus(*bar_, 0, true);
    // Has to run before events are processed again, because the transferEnded handler ignores the
    // signal while the timer is stopped.
    timer_->start();
    cancel_->setEnabled(true);
    cancel_->setFocus();
    // The whole send can end inside this call, so nothing that counts on a running transfer may
    // follow it.
    platform::yieldEventsNow();
}

// Settles which file the port will read. On success fileName is either unchanged or names the
// finished copy; on failure *error says why and nothing may be started.
bool XmodemSendWindow::prepareFile(QString& fileName, const platform::ProgramText* source, QString* error) {
    const int handshaking = machineKey(QStringLiteral("Handshaking"), QStringLiteral("1")).toInt();
    const bool fadal = handshaking == 6;
    const char pad = char(xmodemPadCode(machineKey(QStringLiteral("XModemPad"), QStringLiteral("32"))));
    const QFileInfo info(fileName);
    if (!info.isFile() || !info.isReadable()) {
        *error = QStringLiteral("Cannot read ") + fileName;
        return false;
    }
    xmodemFileSize_ = info.size();
    const QByteArray trailer = xmodemCodes(machineKey(QStringLiteral("TrailerSend")));
    // For a Fadal the header stays out of the copy, since it is sent on its own further down,
    // ahead of the protocol. The trailer goes into the copy in both cases.
    const QByteArray header = fadal ? QByteArray() : xmodemCodes(machineKey(QStringLiteral("HeaderSend")));
    const bool copied = xmodemNeedsCopy(xmodemFileSize_, header.size(), trailer.size());
    if (copied) {
        msg(0)->setText(QStringLiteral("Formatting File..."));
        platform::yieldEventsNow();
        const QString copy = GetTempName(QStringLiteral("dnc")).trimmed();
        // A result here means failure. The callback yields, so events are handled during a long
        // copy; the timer is started only after the preparation, so no tick takes this stage for a
        // transfer.
        if (const auto failure = writeXmodemCopy(fileName, copy, header, trailer, pad, [this](int percent) {
                msg(0)->setText(QStringLiteral("Formatting File ") + QString::number(percent) + QStringLiteral("%.."));
                platform::yieldEvents();
            })) {
            *error = *failure;
            return false;
        }
        // Name and size change together, so the panel shows the size of what is really sent. The
        // copy has to outlive this function, because the port reads it during the transfer.
        fileName = copy;
        xmodemFileSize_ = QFileInfo(copy).size();
    }
    msg(4)->setText(QString::number(xmodemFileSize_));
    msg(4)->repaint();
    if (fadal) {
        if (!machineKey(QStringLiteral("HeaderSend")).isEmpty()) {
            engine_.sendHeaderTrailer(QStringLiteral("HeaderSend"), fileName, source);
            // The control needs the pause between its header and the first block.
            const auto started = platform::clock().monotonic();
            // Waits a little over two seconds in steps of 50 ms, handling events so that the
            // window stays alive. A count of 1250 is shown as 1.25. Stop requests are not looked
            // at here; the first tick checks them.
            for (;;) {
                const auto elapsed = platform::clock().monotonic() - started;
                if (elapsed > std::chrono::seconds(2))
                    break;
                terminal_.statusbar(QStringLiteral("Waiting ") + QString::number(elapsed.count() / 1000.0, 'f', 2));
                platform::sleepWithEvents(50);
            }
        }
        terminal_.statusbar(QStringLiteral("Fadal Delay 2 seconds "));
    }
    if (copied)
        platform::yieldEventsNow();
    return true;
}

// Called by the timer and by transferEnded. The checks are in order of precedence: a closed port,
// a stop request, a stall, and only then the protocol's state. A stop request found together with
// a finished transfer therefore still ends the send as stopped or cancelled.
void XmodemSendWindow::timXModem1_Timer() {
    if (inTick_ || ended_)
        return;
    programState().binaryTransfer = false;
    programState().transferMode = 0;
    if (!SaxComm1.isOpen()) {
        // The line went away under the transfer: it has ended, and the run waiting for it goes on.
        engine_.lastOutcome =
            SendOutcome(SendOutcome::failed, QStringLiteral("Send File Terminated : ") + SaxComm1.lastError());
        msg(0)->setText(QStringLiteral("Send File Terminated"));
        // Comes before the message, so that the send is already marked as ended should the message
        // let events through.
        endTransfer(false);
        message(msg(0)->text() + QStringLiteral(" : ") + SaxComm1.lastError(), int(platform::Icon::Critical));
        xmodemEnabledStatusBackOn();
        return;
    }
    // Each way out below has to clear this again, or later ticks, those of the next send included,
    // would return at once.
    inTick_ = true;
    if (programState().stopRequested || programState().toolCancelled || engine_.batchStopRequested) {
        // Has to be decided before endTransfer, which clears the flags that tell a batch stop
        // (cancelled) from the other two requests (stopped).
        engine_.lastOutcome = engine_.batchStopRequested ? SendOutcome::cancelled : SendOutcome::stopped;
        msg(0)->setText(QStringLiteral("Cancelling Transfer..."));
        SaxComm1.cancelTransfer();
        waitForCancel();
        inTick_ = false;
        endTransfer(true);
        return;
    }
    const platform::TransferStatus status = SaxComm1.transferStatus();
    const auto now = platform::clock().monotonic();
    // A new state or a new byte count is a sign of life and restarts the stall clock. A transfer
    // that waits in one state without moving data lets it run on.
    if (status.state != lastState_ || status.done != lastDone_) {
        lastState_ = status.state;
        lastDone_ = status.done;
        lastChangeAt_ = now;
    } else if (status.running && now - lastChangeAt_ > stallLimit) {
        // By the times given at stallLimit the limit is 60 + 10 * 10 + 30 = 190 s. The cast drops
        // fractions, so 190.2 s is reported as 190s.
        const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(now - lastChangeAt_).count();
        engine_.lastOutcome = SendOutcome(SendOutcome::failed, QStringLiteral("The Transfer Stopped Answering For ") +
                                                                   QString::number(seconds) + QStringLiteral("s"));
        msg(0)->setText(QStringLiteral("Send File Aborted."));
        SaxComm1.cancelTransfer();
        waitForCancel();
        inTick_ = false;
        endTransfer(false);
        message(msg(0)->text(), int(platform::Icon::Critical));
        xmodemEnabledStatusBackOn();
        return;
    }
    msg(1)->setText(QString::number(status.done));
    if (xmodemTimingStarted_)
        msg(3)->setText(elapsedText());
    // Without a size the percentage keeps its last value, which is 0 after the reset. 512 of 2048
    // bytes give 25, and the cap holds the bar at 100 should the count exceed the size.
    if (status.size > 0)
        xmodemPercent_ = std::min(100.0, double(status.done) / double(status.size) * 100.0);
    if (xmodemPercent_ > xmodemLastPercent_)
        terminal_.UpdateStatus(*bar_, xmodemPercent_, true);
    xmodemLastPercent_ = xmodemPercent_;

    // What a state means for the send. send defaults to failed, so only the good end has to name
    // completed. icon and send are read only when ends is true, hence the empty icon of the
    // passing states.
    struct Outcome {
        const char* text;
        bool ends;
        platform::Icon icon;
        SendOutcome::End send = SendOutcome::failed;
    };
    std::optional<Outcome> outcome;
    switch (status.state) {
    case platform::xmodem::Failed:
        outcome = Outcome{"Send File Terminated", true, platform::Icon::Critical};
        break;
    // Ticks follow only a transfer that the port accepted, so Idle is read as one that is already
    // over and counts as a good end.
    case platform::xmodem::Idle:
    case platform::xmodem::Finished:
        outcome = Outcome{"Send File OK", true, platform::Icon::Information, SendOutcome::completed};
        break;
    case platform::xmodem::Cancelling:
        outcome = Outcome{"Cancelling Send...", false, {}};
        break;
    case platform::xmodem::Preparing:
        outcome = Outcome{"Send File Preparing Transfer", false, {}};
        break;
    case platform::xmodem::Starting:
        outcome = Outcome{"Send File Transfer Starting", false, {}};
        break;
    // The protocol gave up (time-outs, retries, the line) or the machine cancelled: the program did not arrive.
    case platform::xmodem::Aborted:
        outcome = Outcome{"Send File Aborted.", true, platform::Icon::Critical};
        break;
    case platform::xmodem::CancelledByPeer:
        outcome = Outcome{"CNC Cancelled Transfer", true, platform::Icon::Critical};
        break;
    case platform::xmodem::Transferring:
        // The label was set from status.done above, so "0" means that no data have gone yet. The
        // elapsed time therefore leaves out the wait for the machine's first answer. This case
        // sets its text itself and leaves outcome empty, so the tick returns below.
        if (msg(1)->text() == QLatin1String("0")) {
            msg(0)->setText(QStringLiteral("Initialized, Waiting For CNC Response..."));
        } else {
            startTiming();
            msg(0)->setText(QStringLiteral("File Being Sent..."));
        }
        break;
    default:
        break;
    }
    inTick_ = false;
    if (!outcome)
        return;
    msg(0)->setText(QString::fromLatin1(outcome->text));
    if (!outcome->ends)
        return;
    // A failed send carries the panel's text as its reason; a completed one has none.
    engine_.lastOutcome =
        SendOutcome(outcome->send, outcome->send == SendOutcome::completed ? QString() : msg(0)->text());
    endTransfer(false);
    message(msg(0)->text(), int(outcome->icon));
    // A finished send: the machine acknowledged the EOT and has nothing more to say.
    xmodemEnabledStatusBackOn(outcome->send == SendOutcome::completed ? PortLayer::InputAfter::ended
                                                                      : PortLayer::InputAfter::mayStillCome);
}

// Only the Cancel button acts on the result and goes on following the transfer when this fails.
// The tick ends the send either way.
bool XmodemSendWindow::waitForCancel() {
    if (waitWhileBusy(true))
        return true;
    message(QStringLiteral("Unable To Cancel Transfer"), int(platform::Icon::Exclamation));
    return false;
}

// The common end of a send; engine_.lastOutcome must already hold the result. With true the window
// is given back right here. With false the caller first shows its closing message and then calls
// xmodemEnabledStatusBackOn itself.
void XmodemSendWindow::endTransfer(bool fromStopRequest) {
    SendOutcome& outcome = engine_.lastOutcome;
    outcome.portOpened = portOpened_;
    // A completed send counts as 100 even if the last tick had computed less. Otherwise the
    // fraction is dropped, so 57.9 becomes 57.
    outcome.percent = outcome == SendOutcome::completed ? 100 : int(xmodemPercent_);
    // Must follow the two assignments above, as they are part of what is reported. The exchange
    // empties loggedFile_, so the name is not reported a second time.
    engine_.reportOutcome(std::exchange(loggedFile_, QString()));
    timer_->stop();
    cancel_->setEnabled(false);
    ended_ = true;
    programState().transferMode = -1;
    // The requests are used up here; afterwards only the outcome tells that the send was stopped.
    programState().stopRequested = false;
    programState().toolCancelled = false;
    engine_.batchStopRequested = false;
    engine_.sendInProgress = false;
    panel_->hide();
    if (fromStopRequest)
        xmodemEnabledStatusBackOn();
}

void XmodemSendWindow::cmdXModemSendCancel_Click() {
    if (ended_ || !SaxComm1.isOpen())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cancel_->setEnabled(false);
    SaxComm1.cancelTransfer();
    msg(0)->setText(QStringLiteral("Cancelling Transfer..."));
    // This also silences the transferEnded handler, which checks that the timer is active.
    // Whatever state the transfer ends in during the wait, the result is then reported here and
    // not by a tick.
    timer_->stop();
    inTick_ = true; // no tick while the wait processes events
    const bool cancelled = waitForCancel();
    inTick_ = false;
    QApplication::restoreOverrideCursor();
    if (!cancelled) {
        // The transfer still runs: the tick goes on following it, and the button may be pressed again.
        cancel_->setEnabled(true);
        timer_->start();
        return;
    }
    // Left until the port has quit the transfer, so that the protocol no longer needs what is in
    // the buffers.
    SaxComm1.clearInput();
    SaxComm1.clearOutput();
    engine_.lastOutcome = SendOutcome::cancelled;
    msg(0)->setText(QStringLiteral("Send Cancelled"));
    endTransfer(false);
    message(msg(0)->text(), int(platform::Icon::Information));
    xmodemEnabledStatusBackOn();
}

} // namespace lumvo
