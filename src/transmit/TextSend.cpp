// The send frame and the line-by-line text send.

#include "transmit/SendEngine.h"
#include "transmit/SendFrame.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "machines/ControlCodeList.h"
#include "machines/MachineProfile.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/SerialSettings.h"
#include "transmit/CustomerOutput.h"
#include "transmit/SendLinks.h"
#include "transmit/TextLineRules.h"

namespace lumvo {

namespace {

int settingNumber(const QString& key, const QString& defaultValue) {
    return int(leadingInteger(GetSettingX(QStringLiteral("Settings"), key, defaultValue)));
}

bool stopped() {
    return programState().stopRequested;
}

void statusLine(const QString& text) {
    if (auto* link = mainWindowLink())
        link->statusbar(text);
}

void inform(const QString& text, platform::Icon icon = platform::Icon::Information) {
    platform::prompts().message(text, platform::Buttons::Ok, icon, platform::programTitle());
}

double monotonicSeconds() {
    return double(platform::clock().monotonic().count()) / 1000.0;
}

} // namespace

SendEngine::SendEngine(platform::SerialPort& port, PortLayer& ports, platform::ProgramText& sendWindow)
    : SaxComm1(port), ports_(ports), txtSendWindow(sendWindow) {}

bool SendEngine::refuseRestart(SendStart start, const QString& mode) {
    if (start == SendStart::afterBlockCount)
        return false;
    inform(QStringLiteral("The ") + mode +
               QStringLiteral(" Transfer Of This Machine Cannot Start Part Way Through A Program\n"
                              "Nothing Has Been Sent"),
           platform::Icon::Exclamation);
    return true;
}

void SendEngine::sendTextBlock(QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin, int& blockCount,
                               SendStart start) {
    lastOutcome = SendOutcome::refused;
    lastPortOpened = false;
    if (programState().findWindowShown) {
        if (auto* link = mainWindowLink())
            link->hideFindWindow();
    }
    // A restart or a send from the caret needs the program in the window it starts in; anything else would
    // send the program from its first line without the safe-start code.
    if (start != SendStart::afterBlockCount && (!fromWindow || &txtWin == &txtSendWindow)) {
        refuseRestart(start, QStringLiteral("Restart"));
        return;
    }

    // A window with unsaved changes goes out from a copy of what the operator sees, not from its file.
    if (fromWindow && txtWin.Modified()) {
        const QString copy = changedWindowCopy();
        QString error;
        if (!platform::writeFileAtomically(copy, txtWin.Text(), &error, 0644)) {
            inform(error, platform::Icon::None);
            return;
        }
        sendFilename = copy;
    }

    if (handOverByMode(sendFilename, fromWindow, txtWin, start, true))
        return;

    Frame frame;
    frame.sendFilename = sendFilename;
    frame.fileName = sendFilename.isEmpty() && fromWindow ? txtWin.Tag() : sendFilename;
    frame.txtWin = &txtWin;
    frame.windowSource = fromWindow ? &txtWin : nullptr;
    frame.eob = lineEob();

    bool accepted = false;
    bool highlighted = txtWin.Highlight(); // a window the machine settings keep uncoloured stays so
    if (openFrame(frame)) {
        QString loadError;
        if (!fromWindow && !txtWin.LoadFromFile(sendFilename, &loadError)) {
            inform(loadError, platform::Icon::Exclamation);
        } else {
            highlighted = txtWin.Highlight();
            txtWin.SetHighlight(false);
            if (txtWin.TextLength() == 0)
                inform(QStringLiteral("Zero Length File"));
            else
                accepted = true;
        }
    }
    if (accepted) {
        frame.total = sendableLineCount(txtWin);
        if (waitsAndHeader(frame)) {
            if (start == SendStart::restart) {
                indicator(true, QStringLiteral("Sending Restart Info"));
                const int restartLines = sendableLineCount(txtSendWindow);
                for (int line = 1; line <= restartLines && !stopped(); ++line) {
                    frame.lastLine = txtSendWindow.GetLine(line);
                    sendOneLine(frame.lastLine, frame);
                }
            }
            indicator(true, QStringLiteral("Sending File"));
            platform::yieldEventsNow();
            punchTitleDone = needToPunch() ? -1 : 0;
            frame.punchTape = punchTitleDone == 0;
            if (start == SendStart::caretLine) {
                blockCount = txtWin.CaretLine() - 1;
            }
            while (blockCount < frame.total && !stopped()) {
                if (blockCount % 4 == 0 && window_) {
                    window_->setCaption(window_->isMinimized()
                                            ? frame.captionTail + QString::number(frame.lastPercent) + " %"
                                            : frame.savedCaption);
                }
                ++blockCount;
                frame.lastLine = txtWin.GetLine(blockCount);
                // A title line is punched in block letters; on an EIA tape it is punched as letters only.
                bool titleOnly = false;
                if (punchTitleDone == 0) {
                    if (frame.lastLine.contains(ignoreUntilChar.toLatin1())) {
                        punchTitleDone = -1;
                    } else if (ignoreUntilChar == QLatin1String("?")) {
                        punchLeader();
                        punchTitleDone = -1;
                    } else {
                        punchManreadable(frame.lastLine);
                        titleOnly = programState().characterSet == 1;
                    }
                }
                const QByteArray prepared = prepareLine(frame.lastLine, frame.rules);
                showProgress(frame, blockCount, frame.total);
                const auto showCurrentBlock = [&] {
                    if (status_)
                        status_->showBlock(blockCount, prepared);
                    txtWin.SetFirstVisibleLine(blockCount);
                };
                if (frame.dncScroll == 0)
                    showCurrentBlock();
                if (titleOnly) {
                    if (programState().characterDelay > 0)
                        platform::sleepWithEvents(programState().characterDelay * int(prepared.size()));
                } else {
                    sendOneLine(prepared, frame);
                }
                if (frame.dncScroll != 0)
                    showCurrentBlock();
                if (!outputFailure.isEmpty())
                    break;
                if (!frame.abortAfter.isEmpty() && prepared.contains(frame.abortAfter)) {
                    if (status_)
                        status_->updateProgress(100);
                    break;
                }
            }
            finishData(frame);
        }
    }
    SaveSettingX(programState().machineSection, QStringLiteral("lastline"), QString::fromLatin1(frame.lastLine));
    txtWin.SetHighlight(highlighted);
    txtWin.SetEnabled(true);
    endFrame(frame);
}

bool SendEngine::handOverByMode(QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin, SendStart start,
                                bool rewriteToo) {
    const int dripFeedPacketSize = int(leadingInteger(senderKey("DripFeedPacketSize")));
    const int chunkSize = int(getBufferSize(QStringLiteral("OutBufferSize")) * 0.5);
    const int handshaking = int(leadingInteger(senderKey("Handshaking")));
    const auto handOver = [&](const QString& mode, const std::function<void(SendDispatchLink&)>& send) {
        if (refuseRestart(start, mode))
            return true;
        if (!dispatch_) {
            inform(QStringLiteral("The ") + mode + QStringLiteral(" Transfer Is Not Available\nNothing Has Been Sent"),
                   platform::Icon::Exclamation);
            return true;
        }
        send(*dispatch_);
        return true;
    };
    if (rewriteToo && senderKey("Quenbury") == QLatin1String("1"))
        return handOver(QStringLiteral("Rewritten File"), [&](auto& d) { d.sendFileNoWindow(sendFilename); });
    if (handshaking == 4 || handshaking == 6)
        return handOver(QStringLiteral("XMODEM"), [&](auto& d) { d.sendXmodem(sendFilename, fromWindow, txtWin); });
    if (handshaking == 5)
        return handOver(QStringLiteral("Blockwise"), [&](auto& d) { d.sendXBCC(sendFilename, fromWindow, txtWin); });
    if (dripFeedPacketSize == 1 || dripFeedPacketSize == 2) {
        const bool executive = dripFeedPacketSize == 1;
        return handOver(executive ? QStringLiteral("Executive Tape") : QStringLiteral("Drip Feed"),
                        [&](auto& d) { d.sendBinary(sendFilename, chunkSize, executive, false); });
    }
    if (dripFeedPacketSize == 3)
        return handOver(QStringLiteral("Turbo Drip Feed"),
                        [&](auto& d) { d.sendBinaryTurbo(sendFilename, chunkSize); });
    if (dripFeedPacketSize > 3)
        return handOver(QStringLiteral("Packet"),
                        [&](auto& d) { d.sendBinary(sendFilename, dripFeedPacketSize - 3, false, false); });
    return false;
}

bool SendEngine::openFrame(Frame& frame) {
    outputFailure.clear();
    cancelledThisSend_ = false;
    lastOutcome = SendOutcome::refused;
    continuePressed = true;
    programState().transferMode = 0;
    if (window_) {
        window_->lockForSend(true);
        frame.captionTail = window_->machineName() + QStringLiteral(" : ");
        frame.savedCaption = window_->caption();
    }
    minimizeOnSend = settingNumber(QStringLiteral("MinimizeOnSend"), QStringLiteral("0"));
    frame.lineDelay = int(leadingInteger(senderKey("LineDelay")));
    platform::yieldEventsNow();
    ports_.openPort();
    programState().showBestEob = false;
    frame.dncScroll = settingNumber(QStringLiteral("DNCScroll"), QStringLiteral("0"));
    frame.portOpened = SaxComm1.isOpen();
    lastPortOpened = frame.portOpened;
    return frame.portOpened;
}

bool SendEngine::waitsAndHeader(Frame& frame) {
    if (programState().characterSet == 1 &&
        !DimConversions(codeTable_, QStringLiteral("Ascii2Eia"),
                        AddDirSep(platform::programFolder()) + QStringLiteral("codeset.eia")))
        return false;
    programState().stopRequested = false;
    frame.stopCleared = true;

    const bool remoteDeviceOnline = leadingInteger(senderKey("RemoteDeviceOnline")) != 0;
    dncStatusStyle = settingNumber(QStringLiteral("DNCStatus"), QStringLiteral("2"));
    frame.layoutChosen = dncStatusStyle;
    if (frame.fromDisk || frame.chunked) {
        if (dncStatusStyle == 3)
            dncStatusStyle = 4;
        if (dncStatusStyle == 2)
            dncStatusStyle = 3;
        frame.layoutShifted = true;
    }
    const int shownBelow = frame.fromDisk || frame.chunked ? 4 : 3;
    if (remoteDeviceOnline)
        continuePressed = false;
    if (status_) {
        SendStatusLink::Start start;
        start.caption = QStringLiteral("Sending File To ") + (window_ ? window_->machineName() : QString());
        start.fileName = getFileNameFromPath(frame.fileName);
        start.totalBlocks = frame.fromDisk || frame.chunked ? -1 : frame.total;
        start.layout = dncStatusStyle;
        start.continueText =
            remoteDeviceOnline ? QStringLiteral(">> Get CNC Ready Then Click") : QStringLiteral(">> Continue");
        start.continueEnabled = remoteDeviceOnline;
        status_->prepare(start);
    }
    sendInProgress = true;
    if (dncStatusStyle < shownBelow) {
        if (status_)
            status_->show();
        if (remoteDeviceOnline) {
            while (!continuePressed && !stopped())
                platform::waitForEvents(platform::Clock::Ms::max());
            if (stopped())
                return false;
        }
    }
    if (minimizeOnSend > 0 && window_) {
        window_->setMinimized(true);
        if (dncStatusStyle < shownBelow && status_)
            status_->hide();
    }

    // A stored mode that is not a number leaves the cached one as it was.
    if (const auto xonMode = wholeTextRounded(senderKey("WaitForXON")))
        waitForXon = int(*xonMode);
    sendTimeOutSeconds = int(leadingInteger(senderKey("SendTimeOut")));
    frame.rules = TextLineRules::current();
    frame.abortAfter = senderKey("AbortAfter").toLatin1();
    if (frame.chunked)
        return true;

    if (waitForXon != 0) {
        continuePressed = false;
        indicator(true, QString());
        if (status_)
            status_->setContinueEnabled(true);
        wait4XON(waitForXon, QString());
    }
    if (programState().handshakingMode == platform::handshakeRtsCts)
        wait4CTS();
    if (status_) {
        status_->setContinueCaption(QStringLiteral(">> Continue"));
    }
    const QString upper = frame.sendFilename.toUpper();
    const auto keepLastFileSent = [&] {
        if (!upper.endsWith(QLatin1String(".TMP")) && !upper.endsWith(QLatin1String(".$$$")))
            SaveSettingX(programState().machineSection, QStringLiteral("lastfilesent"), frame.fileName);
    };
    const auto log = [&] {
        if (window_ && !frame.fileName.toUpper().endsWith(QLatin1String(".TMP")))
            window_->writeLogFile(frame.fileName);
    };
    if (frame.fromDisk) {
        // On record before anything goes out, so a send stopped during the header is logged too.
        keepLastFileSent();
        log();
        frame.dataStarted = true;
        indicator(true, QStringLiteral("Sending Any Header"));
        sendHeaderTrailer(QStringLiteral("HeaderSend"), frame.fileName, nullptr);
        if (status_)
            status_->startSendProgress(QString(), 1000);
        return true;
    }
    indicator(true, QStringLiteral("Sending Any Header"));
    if (status_)
        status_->startSendProgress(QString(), 1000);
    sendHeaderTrailer(QStringLiteral("HeaderSend"), frame.fileName, frame.windowSource);
    statusLine(QStringLiteral("Sending File"));
    indicator(true, QStringLiteral("Sending File"));
    keepLastFileSent();
    // Logged when the data start, so a send stopped later is on record too.
    log();
    frame.dataStarted = true;
    return true;
}

void SendEngine::finishData(Frame& frame) {
    if (!stopped()) {
        if (frame.trailer) {
            indicator(true, QStringLiteral("Sending Any Trailer"));
            sendHeaderTrailer(QStringLiteral("TrailerSend"), frame.fileName, frame.windowSource);
        }
        waitForDrain(frame);
        if (frame.punchTape && !stopped()) {
            punchTitleDone = needToPunch() ? -1 : 0;
            if (punchTitleDone == 0) {
                punchAfterEndOfTape();
                waitForDrain(frame);
            }
        }
    }
    if (stopped() && programState().keepAlive) {
        // Whatever the port still holds must not reach the machine after a stop.
        SaxComm1.clearInput();
        SaxComm1.clearOutput();
        SaxComm1.setOpen(false);
        SaxComm1.setOpen(true);
    }
    checkNeedToWait();
    confirmLineStillThere(); // the line may have gone while the port was kept open
}

SendOutcome SendEngine::outcomeOf(const Frame& frame) const {
    if (!frame.portOpened || !outputFailure.isEmpty())
        return SendOutcome::failed;
    if (inactivityStart < 0)
        return SendOutcome::timedOut;
    // Cancel and Esc count before the data too: at ">> Get CNC Ready Then Click" the operator ended the send.
    if (cancelledThisSend_)
        return SendOutcome::cancelled;
    if (frame.stopCleared && programState().stopRequested)
        return SendOutcome::stopped;
    if (!frame.dataStarted)
        return SendOutcome::refused;
    return SendOutcome::completed;
}

void SendEngine::endFrame(Frame& frame) {
    lastOutcome = outcomeOf(frame);
    if (status_)
        status_->unload();
    platform::yieldEventsNow();
    if (!frame.dataStarted)
        programState().stopRequested = true; // nothing was sent, so nothing is announced as sent
    checkNeedToWarnAfterSend(frame.fileName);
    programState().stopRequested = true;
    // The end of a send that went as it should still reaches the machine; a stopped or failed one's does not.
    const bool deliver = lastOutcome == SendOutcome::completed;
    ports_.closeComPort(deliver ? PortLayer::PendingOutput::deliver : PortLayer::PendingOutput::discard);
    if (deliver && !ports_.lastCloseDeliveredAll()) {
        // The machine held the last bytes until the send time-out ran out: they were thrown away at the close.
        inactivityStart = -1;
        lastOutcome = SendOutcome::timedOut;
    }
    statusLine(QStringLiteral("Ready"));
    sendInProgress = false;
    if (window_) {
        window_->lockForSend(false);
        switch (minimizeOnSend) {
        case 0:
            window_->setCaption(frame.savedCaption);
            break;
        case 1:
            window_->setCaption(frame.savedCaption);
            window_->setMinimized(false);
            break;
        case 2:
            window_->setCaption(frame.captionTail + QStringLiteral("100 %"));
            break;
        default:
            break;
        }
    }
    notifyAfterSend();
}

void SendEngine::showProgress(Frame& frame, int blockCount, int total) {
    const int percent = std::min(100, int(double(blockCount) / double(total) * 100.0 + 0.5));
    if (percent <= frame.lastPercent)
        return;
    if (status_)
        status_->updateProgress(percent);
    statusLine(QStringLiteral("Sending File ") + QString::number(percent) + QStringLiteral("% [Esc=Cancel]"));
    frame.lastPercent = percent;
}

bool SendEngine::output(const QByteArray& bytes) {
    QString error;
    if (!SaxComm1.isOpen() || !SaxComm1.write(bytes, &error)) {
        failOutput(error.isEmpty() ? SaxComm1.lastError() : error);
        return false;
    }
    return true;
}

bool SendEngine::outputPaced(const QByteArray& bytes) {
    const int delay = programState().characterDelay;
    if (delay <= 0)
        return output(bytes);
    for (const char c : bytes) {
        if (!output(QByteArray(1, c)))
            return false;
        platform::sleepWithEvents(delay);
    }
    return true;
}

bool SendEngine::sendOneLine(const QByteArray& line, Frame& frame) {
    if (!lineIsSent(line, frame.rules) || stopped())
        return true;
    const bool sent = putLine(line, frame);
    if (sent)
        waitForDrain(frame);
    return sent;
}

bool SendEngine::putLine(const QByteArray& line, Frame& frame) {
    if (programState().flowMethod == 0) {
        if (programState().handshakingMode == platform::handshakeXonXoff)
            check4XONXOFF();
        else if (programState().handshakingMode == platform::handshakeRtsCts)
            wait4CTS();
        // A stop while the machine held the line must not let one more block through.
        if (stopped())
            return true;
    }
    if (programState().characterSet == 0)
        return outputPaced(line + frame.eob);
    if (programState().characterSet == 1) {
        const QByteArray tape = returnEIA(codeTable_, line + frame.eob);
        if (!tape.isEmpty())
            return outputPaced(tape);
    }
    return true;
}

void SendEngine::waitForDrain(Frame& frame) {
    inactivityStart = monotonicSeconds();
    // The port says when its output count reaches 0; the time-out is the only other thing to wake for.
    const auto timeOutLeft = [this] {
        const double left = inactivityStart + sendTimeOutSeconds + 1 - monotonicSeconds();
        return platform::Clock::Ms(qint64(std::max(left, 0.0) * 1000.0) + 1);
    };
    while (!stopped() && SaxComm1.outputCount() > 0) {
        platform::waitForEvents(frame.turbo ? platform::Clock::Ms::max() : timeOutLeft());
        inactivityNow = monotonicSeconds();
        if (!SaxComm1.isOpen()) {
            failOutput(SaxComm1.lastError());
            break;
        }
        if (!frame.turbo && inactivityNow - inactivityStart > sendTimeOutSeconds + 1) {
            programState().stopRequested = true;
            inactivityStart = -1;
            platform::yieldEventsNow();
            break;
        }
    }
    if (frame.turbo)
        inactivityStart = 0;
    confirmLineStillThere();
    if (frame.lineDelay > 0)
        platform::sleepWithEvents(frame.lineDelay);
}

} // namespace lumvo
