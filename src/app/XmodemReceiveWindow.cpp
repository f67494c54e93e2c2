#include "app/XmodemReceiveWindow.h"

#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modText.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "platform/Xmodem.h"
#include "platform/XmodemTransfer.h"
#include "seriallink/PortLayer.h"
#include "seriallink/Reception.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace lumvo {

namespace {

constexpr int shownNameLength = 30;

} // namespace

XmodemReceiveWindow::XmodemReceiveWindow(frmTerminal& terminal, platform::SerialPort& port, PortLayer& layer,
                                         Reception& reception)
    : XmodemPanel(terminal, port, layer, QStringLiteral("picXmodemReceiveContainer"),
                  QStringLiteral("cmdXModemReceiveCancel"), QStringLiteral("timXModem2"),
                  &platform::startXmodemReceive),
      reception_(reception) {
    connect(timer_, &QTimer::timeout, this, &XmodemReceiveWindow::timXModem2_Timer);
    connect(cancel_, &QPushButton::clicked, this, &XmodemReceiveWindow::cmdXModemReceiveCancel_Click);
}

void XmodemReceiveWindow::startXModemReceive(const QString& targetFile) {
    if (!ended_)
        return;
    ended_ = false;
    target_ = targetFile;
    terminal_.controls().SSTab1->show();
    terminal_.lockForSend(true);
    xmodemTimingStarted_ = false;
    xmodemTickCount_ = 0;
    programState().transferMode = 1;
    msg(9)->setText(QStringLiteral("Initializing..."));
    msg(8)->setText(QStringLiteral("0"));
    msg(7)->clear();
    msg(6)->setText(QStringLiteral("00:00:00:00"));

    layer_.openPort();
    platform::yieldEventsNow();
    if (!SaxComm1.isOpen()) {
        message(QStringLiteral("Can't Open ") + SaxComm1.portName(), int(platform::Icon::Critical));
        ended_ = true;
        xmodemEnabledStatusBackOn();
        reception_.xmodemReceptionEnded(ReceptionOutcome::Kind::notStarted,
                                        QStringLiteral("Can't Open ") + SaxComm1.portName());
        return;
    }
    received_ = GetTempName(QStringLiteral("dnc")).trimmed();
    programState().receiveTempFile = received_;
    QFile::remove(received_);

    QString name = getFileNameFromPath(targetFile);
    if (name.size() > shownNameLength)
        name = name.left(shownNameLength) + QStringLiteral("...");
    msg(7)->setText(name);
    panel_->show();
    panel_->raise();

    QString error;
    if (!startTransfer_(SaxComm1, received_, &error)) {
        panel_->hide();
        message(error, int(platform::Icon::Critical));
        ended_ = true;
        xmodemEnabledStatusBackOn();
        reception_.xmodemReceptionEnded(ReceptionOutcome::Kind::notStarted, error);
        return;
    }
    mark_ = std::make_unique<ReceptionMark>(received_);
    timer_->start();
    cancel_->setEnabled(true);
    cancel_->setFocus();
}

void XmodemReceiveWindow::timXModem2_Timer() {
    if (inTick_ || ended_)
        return;
    // The port closes itself when the line hangs up; the transfer ends with it at once. No more data can come:
    // the reception ends as soon as the transfer shows its end, unless the whole file had come before.
    const bool lineGone = !SaxComm1.isOpen();
    const platform::TransferStatus status = SaxComm1.transferStatus();
    if (lineGone && status.running)
        return;
    if (++xmodemTickCount_ > 100000)
        xmodemTickCount_ = 5;
    // The count shows from about a second in; until then the machine is taken as not yet answering.
    if (xmodemTickCount_ > 4)
        msg(8)->setText(QString::number(status.done));
    if (xmodemTimingStarted_)
        msg(6)->setText(elapsedText());

    struct Outcome {
        const char* text;
        platform::Icon icon;
        bool save;
    };
    std::optional<Outcome> end;
    switch (status.state) {
    case platform::xmodem::Failed:
        end = Outcome{"Receive File Terminated", platform::Icon::Critical, false};
        break;
    case platform::xmodem::Idle:
    case platform::xmodem::Finished:
        end = Outcome{"Receive File OK", platform::Icon::Information, true};
        break;
    case platform::xmodem::Cancelling:
        msg(9)->setText(QStringLiteral("Waiting for the next file to be transferred."));
        break;
    case platform::xmodem::Preparing:
        msg(9)->setText(QStringLiteral("Receive File Preparing Transfer"));
        break;
    case platform::xmodem::Starting:
        msg(9)->setText(QStringLiteral("Receive File Transfer Starting"));
        break;
    case platform::xmodem::Transferring:
        if (msg(8)->text() == QLatin1String("0")) {
            msg(9)->setText(cancel_->isEnabled() ? QStringLiteral("Initialized, Waiting For CNC Response...")
                                                 : QStringLiteral("Cancelling Send..."));
        } else {
            startTiming();
            if (cancel_->isEnabled())
                msg(9)->setText(QStringLiteral("File Being Received..."));
        }
        break;
    case platform::xmodem::Aborted:
        end = Outcome{"Receive File Aborted.", platform::Icon::Critical, false};
        break;
    case platform::xmodem::CancelledByPeer:
        end = Outcome{"CNC Cancelled Transfer", platform::Icon::Critical, false};
        break;
    default:
        break;
    }
    if (!end)
        return;
    // A cancel under way ends its own reception, unless the whole file came first.
    if (cancelling_ && !end->save)
        return;
    ended_ = true;
    if (!end->save) {
        if (lineGone) {
            const QString why = SaxComm1.lastError();
            endWithoutProgram(QStringLiteral("Receive File Terminated"), ReceptionOutcome::Kind::lineLost,
                              why.isEmpty() ? status.reason : why);
        } else {
            endWithoutProgram(QString::fromLatin1(end->text), ReceptionOutcome::Kind::failed,
                              status.reason.isEmpty() ? QString::fromLatin1(end->text) : status.reason);
        }
        return;
    }
    msg(9)->setText(QString::fromLatin1(end->text));
    inTick_ = true;
    QString whyNotSaved;
    QString keptIn;
    const bool saved = end->save && save(&whyNotSaved, &keptIn);
    if (end->save && !saved) {
        // The data came but are not where the operator wanted them: no success is announced.
        msg(9)->setText(QStringLiteral("Receive File Not Saved"));
        end->icon = platform::Icon::Critical;
    }
    mark_.reset(); // the data are filed, or kept where the message said
    endTransfer(msg(9)->text(), int(end->icon));
    inTick_ = false;
    if (!saved)
        reception_.xmodemReceptionEnded(ReceptionOutcome::Kind::writeFailed, whyNotSaved, keptIn);
    else
        reception_.xmodemReceptionEnded(ReceptionOutcome::Kind::received);
}

bool XmodemReceiveWindow::save(QString* whyNot, QString* keptIn) {
    // Data that could not replace the target stay where they are (or where the reception moved them), and the
    // exit's clean-up leaves them.
    if (reception_.fileXmodemReception(received_, target_, whyNot, keptIn))
        return true;
    forgetTempFile(received_);
    if (programState().receiveTempFile == received_)
        programState().receiveTempFile.clear();
    return false;
}

void XmodemReceiveWindow::endTransfer(const QString& text, int icon) {
    timer_->stop();
    cancel_->setEnabled(false);
    panel_->hide();
    // Bounded: an end that the port never settles from must still give the window (or the program's end) back.
    waitWhileBusy(true);
    message(text, icon);
    xmodemEnabledStatusBackOn();
}

void XmodemReceiveWindow::endWithoutProgram(const QString& text, ReceptionOutcome::Kind kind, const QString& reason) {
    msg(9)->setText(text);
    inTick_ = true;
    // The wait for the port to leave the transfer also lets the protocol close its file before it is moved.
    endTransfer(text, int(platform::Icon::Critical));
    inTick_ = false;
    reception_.xmodemReceptionFailed(kind, reason, received_);
    mark_.reset(); // what came is kept where the message said
    // Data that could not be moved stay where they are, and the exit's clean-up leaves them.
    if (reception_.lastOutcome().keptIn == received_) {
        forgetTempFile(received_);
        if (programState().receiveTempFile == received_)
            programState().receiveTempFile.clear();
    }
}

void XmodemReceiveWindow::endOnRequest() {
    if (ended_ || cancelling_)
        return;
    cancelling_ = true;
    cancel_->setEnabled(false);
    SaxComm1.cancelTransfer();
    msg(9)->setText(QStringLiteral("Cancelling Transfer..."));
    // The ticks go on meanwhile: one that finds the whole file files it.
    waitWhileBusy(true);
    cancelling_ = false;
    if (ended_)
        return;
    // A line that hung up meanwhile ended the reception before the request did.
    if (!SaxComm1.isOpen()) {
        timXModem2_Timer();
        if (ended_)
            return;
    }
    ended_ = true;
    endWithoutProgram(QStringLiteral("Receive File Stopped"), ReceptionOutcome::Kind::failed,
                      QStringLiteral("the program was asked to end"));
}

void XmodemReceiveWindow::cmdXModemReceiveCancel_Click() {
    if (ended_ || !SaxComm1.isOpen())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cancel_->setEnabled(false);
    cancelling_ = true;
    SaxComm1.cancelTransfer();
    msg(9)->setText(QStringLiteral("Cancelling Transfer..."));
    // The ticks go on while this waits; one that finds the file complete files it and ends the reception,
    // and then this has no more to do.
    const bool settled = waitWhileBusy(true);
    cancelling_ = false;
    QApplication::restoreOverrideCursor();
    if (ended_)
        return;
    if (!settled) {
        message(QStringLiteral("Unable To Cancel Transfer"), int(platform::Icon::Exclamation));
        cancel_->setEnabled(true);
        return;
    }
    ended_ = true;
    mark_.reset();
    SaxComm1.clearInput();
    SaxComm1.clearOutput();
    msg(9)->setText(QStringLiteral("Send Cancelled"));
    timer_->stop();
    panel_->hide();
    message(msg(9)->text(), int(platform::Icon::Information));
    xmodemEnabledStatusBackOn();
    reception_.xmodemReceptionEnded(ReceptionOutcome::Kind::stoppedNotSaved);
}

} // namespace lumvo
