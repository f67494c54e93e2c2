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
    const QString why = QStringLiteral("The ") + mode +
                        QStringLiteral(" Transfer Of This Machine Cannot Start Part Way Through A Program");
    inform(why + QStringLiteral("\nNothing Has Been Sent"), platform::Icon::Exclamation);
    lastOutcome = SendOutcome(SendOutcome::refused, why);
    return true;
}

SendOutcome SendEngine::sendTextBlock(QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin,
                                      int& blockCount, SendStart start) {
    lastOutcome = SendOutcome::refused;
    if (programState().findWindowShown) {
        if (auto* link = mainWindowLink())
            link->hideFindWindow();
    }
    // A restart or a send from the caret needs the program in the window it starts in; anything else would
    // send the program from its first line without the safe-start code.
    if (start != SendStart::afterBlockCount && (!fromWindow || &txtWin == &txtSendWindow)) {
        refuseRestart(start, QStringLiteral("Restart"));
        return lastOutcome;
    }

    // A window with unsaved changes goes out from a copy of what the operator sees, not from its file.
    if (fromWindow && txtWin.Modified()) {
        const QString copy = changedWindowCopy();
        QString error;
        if (!platform::writeFileAtomically(copy, txtWin.Text(), &error, 0644)) {
            inform(error, platform::Icon::None);
            lastOutcome = SendOutcome(SendOutcome::refused, error);
            return lastOutcome;
        }
        sendFilename = copy;
    }

    if (handOverByMode(sendFilename, fromWindow, txtWin, start, true))
        return lastOutcome;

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
            frame.refusal = loadError;
        } else {
            highlighted = txtWin.Highlight();
            txtWin.SetHighlight(false);
            if (txtWin.TextLength() == 0) {
                frame.refusal = QStringLiteral("Zero Length File");
                inform(frame.refusal);
            } else {
                accepted = true;
            }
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
            startQueueing(frame);
            int shownBlock = blockCount;
            QByteArray shownLine;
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
                    shownBlock = blockCount;
                };
                shownLine = prepared;
                if (frame.dncScroll == 0 && (!frame.queueLines || showDue(frame, blockCount == frame.total)))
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
            // Queued lines are shown a few times a second; the last one read is shown whatever ended the loop.
            if (frame.queueLines && shownBlock != blockCount) {
                if (status_)
                    status_->showBlock(blockCount, shownLine);
                txtWin.SetFirstVisibleLine(blockCount);
            }
            finishData(frame);
        }
    }
    keepLastLine(frame);
    txtWin.SetHighlight(highlighted);
    txtWin.SetEnabled(true);
    endFrame(frame);
    return lastOutcome;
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
            const QString why = QStringLiteral("The ") + mode + QStringLiteral(" Transfer Is Not Available");
            inform(why + QStringLiteral("\nNothing Has Been Sent"), platform::Icon::Exclamation);
            lastOutcome = SendOutcome(SendOutcome::refused, why);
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
    const auto log = [&] { logStart(frame, frame.fileName); };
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

void SendEngine::keepLastLine(const Frame& frame) {
    // Its one reader, the restart dialog's Find Last Block, gets back a settings read: the value without the
    // blanks in front, cut to settingsReadLimit characters. Only that much is stored, so a program whose last
    // line is megabytes long does not swell the settings file that every key is read from.
    qsizetype blanks = 0;
    while (blanks < frame.lastLine.size() && blanks < lastLineHead - settingsReadLimit &&
           (frame.lastLine[blanks] == ' ' || frame.lastLine[blanks] == '\t'))
        ++blanks;
    SaveSettingX(programState().machineSection, QStringLiteral("lastline"),
                 QString::fromLatin1(frame.lastLine.left(blanks + settingsReadLimit)));
}

void SendEngine::finishData(Frame& frame) {
    endQueueing(frame);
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
        // The drain waits confirm the line after the port emptied: a send not stopped by now is out whole.
        frame.delivered = !stopped() && outputFailure.isEmpty();
    }
    if (frame.delivered) {
        checkNeedToWait();
        return;
    }
    if (programState().keepAlive) {
        // Whatever the port still holds must not reach the machine after a stop.
        SaxComm1.clearInput();
        SaxComm1.clearOutput();
        SaxComm1.setOpen(false);
        SaxComm1.setOpen(true);
    }
}

void SendEngine::logStart(Frame& frame, const QString& file) {
    if (!window_ || file.toUpper().endsWith(QLatin1String(".TMP")))
        return;
    window_->writeLogFile(file);
    frame.loggedFile = file;
}

SendOutcome SendEngine::outcomeOf(const Frame& frame) const {
    SendOutcome outcome(SendOutcome::completed, {}, frame.lastPercent);
    outcome.portOpened = frame.portOpened;
    if (frame.delivered) {
        // Whatever happened in the wait after sending (Esc, Cancel, the machine hanging up) came after the end.
        outcome.percent = 100;
    } else if (!frame.portOpened) {
        const QString why = SaxComm1.lastError();
        outcome.end = SendOutcome::failed;
        outcome.reason = QStringLiteral("Can't Open ") + SaxComm1.portName() +
                         (why.isEmpty() ? QString() : QStringLiteral(" : ") + why);
    } else if (!outputFailure.isEmpty() || !frame.failure.isEmpty()) {
        outcome.end = SendOutcome::failed;
        outcome.reason = outputFailure.isEmpty() ? frame.failure : outputFailure;
    } else if (inactivityStart < 0) {
        outcome.end = SendOutcome::timedOut;
        outcome.reason = QStringLiteral("Timed Out After ") + QString::number(sendTimeOutSeconds) +
                         QStringLiteral("s of Inactivity");
    } else if (cancelledThisSend_) {
        // Cancel and Esc count before the data too: at ">> Get CNC Ready Then Click" the operator ended the send.
        outcome.end = SendOutcome::cancelled;
    } else if (frame.stopCleared && programState().stopRequested) {
        outcome.end = SendOutcome::stopped;
    } else if (!frame.dataStarted) {
        outcome.end = SendOutcome::refused;
        outcome.reason = frame.refusal;
    } else {
        outcome.percent = 100;
    }
    return outcome;
}

void SendEngine::reportOutcome(const QString& loggedFile) {
    if (auto* link = mainWindowLink())
        link->statusbarFor(lastOutcome.text(), outcomeShownSeconds);
    if (window_ && !loggedFile.isEmpty())
        window_->writeLogFileEnd(loggedFile, lastOutcome.logAction());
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
        const bool portOpened = lastOutcome.portOpened;
        lastOutcome = SendOutcome(SendOutcome::timedOut, {}, 100);
        lastOutcome.portOpened = portOpened;
    }
    reportOutcome(frame.loggedFile);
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

int SendEngine::percentOf(qint64 done, qint64 total) {
    // 100 % only for the whole: a send that ends short of it never says it got there.
    return std::min(done < total ? 99 : 100, int(double(done) / double(total) * 100.0 + 0.5));
}

void SendEngine::showProgress(Frame& frame, qint64 done, qint64 total) {
    const int percent = percentOf(done, total);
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
    if (frame.queueLines)
        return queueLine(line, frame);
    const bool sent = putLine(line, frame);
    if (sent)
        waitForDrain(frame);
    return sent;
}

QByteArray SendEngine::lineBytes(const QByteArray& line, const Frame& frame, bool endOfBlock) {
    const QByteArray bytes = endOfBlock ? line + frame.eob : line;
    if (programState().characterSet == 0)
        return bytes;
    if (programState().characterSet == 1)
        return returnEIA(codeTable_, bytes);
    return {};
}

bool SendEngine::putLine(const QByteArray& line, Frame& frame, bool endOfBlock) {
    if (programState().flowMethod == 0) {
        if (programState().handshakingMode == platform::handshakeXonXoff)
            check4XONXOFF();
        else if (programState().handshakingMode == platform::handshakeRtsCts)
            wait4CTS();
        // A stop while the machine held the line must not let one more block through.
        if (stopped())
            return true;
    }
    const QByteArray bytes = lineBytes(line, frame, endOfBlock);
    if (programState().characterSet == 0)
        return outputPaced(bytes);
    return bytes.isEmpty() || outputPaced(bytes);
}

void SendEngine::startQueueing(Frame& frame) {
    const ProgramState& state = programState();
    const bool polledFlow = state.flowMethod == 0 && (state.handshakingMode == platform::handshakeXonXoff ||
                                                      state.handshakingMode == platform::handshakeRtsCts);
    frame.queueLines = frame.lineDelay <= 0 && state.characterDelay <= 0 && !polledFlow && frame.dncScroll == 0 &&
                       !frame.turbo && !frame.punchTape;
    // About 100 ms of the line per piece: time enough to hand over the next one on a busy machine, and what a
    // stop leaves in the port is gone in a moment.
    const platform::LineSettings line = SaxComm1.lineSettings();
    frame.handOverBytes = std::clamp(line.baud / line.bitsPerCharacter() / 10, 64, 8192);
    if (frame.queueLines)
        SaxComm1.setOutputLowWater(frame.handOverBytes);
}

bool SendEngine::queueLine(const QByteArray& line, Frame& frame, bool endOfBlock) {
    const QByteArray bytes = lineBytes(line, frame, endOfBlock);
    frame.linesInPort.push_back({frame.queuedTotal, frame.queuedTotal + bytes.size(), frame.lastLine, frame.fileRead});
    frame.queuedTotal += bytes.size();
    frame.queued += bytes;
    if (frame.queued.size() < frame.handOverBytes)
        return true;
    return handOverQueued(frame);
}

void SendEngine::forgetLinesOut(Frame& frame) {
    // After a lost line, what its driver's queue held cannot be told from what went out: it counts as out, here
    // as in the record of the last line.
    const qint64 out = frame.handedTotal - SaxComm1.outputCount();
    while (!frame.linesInPort.empty() && frame.linesInPort.front().end <= out) {
        frame.lastLineOut = frame.linesInPort.front().read;
        frame.fileDelivered = std::max(frame.fileDelivered, frame.linesInPort.front().fileEnd);
        frame.linesInPort.pop_front();
    }
    if (frame.fileSize > 0)
        showProgress(frame, frame.fileDelivered, frame.fileSize);
}

bool SendEngine::handOverQueued(Frame& frame) {
    if (frame.queued.isEmpty())
        return true;
    // The next piece goes once the port holds no more than one: the line never runs dry, and a stop leaves
    // little behind.
    waitForOutputAtMost(frame.handOverBytes, frame);
    confirmLineStillThere();
    platform::yieldEvents();
    QByteArray bytes;
    bytes.swap(frame.queued);
    if (stopped())
        return true; // lines gathered when the send stopped never go out
    forgetLinesOut(frame);
    if (!output(bytes))
        return false;
    frame.handedTotal += bytes.size();
    return true;
}

void SendEngine::endQueueing(Frame& frame) {
    if (frame.queueLines) {
        // The data drain before anything follows them, as when each line waits for the line.
        if (handOverQueued(frame) && !stopped())
            waitForOutputAtMost(0, frame);
        confirmLineStillThere();
        if (!stopped() && outputFailure.isEmpty())
            forgetLinesOut(frame); // all of it is out
        // A send that ended early records the line the machine was getting when it ended (the first one not
        // wholly out), or the last one out: as when each line waits for the line, not one read ahead.
        if (stopped() || !outputFailure.isEmpty()) {
            forgetLinesOut(frame);
            const qint64 out = frame.handedTotal - SaxComm1.outputCount();
            const bool oneUnderWay = !frame.linesInPort.empty() && frame.linesInPort.front().start < out;
            if (oneUnderWay || (!frame.linesInPort.empty() && !frame.lastLineOut))
                frame.lastLine = frame.linesInPort.front().read;
            else if (frame.lastLineOut)
                frame.lastLine = *frame.lastLineOut;
            // A stop ends the send before the next line, as when each line waits for the line: the lines queued
            // behind the one under way never reach the machine.
            if (stopped())
                SaxComm1.trimOutput(oneUnderWay ? int(frame.linesInPort.front().end - out) : 0);
        }
    }
    SaxComm1.setOutputLowWater(0);
}

bool SendEngine::showDue(Frame& frame, bool last) {
    const qint64 now = platform::clock().monotonic().count();
    if (!last && now - frame.shownAtMs < 40)
        return false;
    frame.shownAtMs = now;
    return true;
}

void SendEngine::waitForDrain(Frame& frame, bool lineEnded) {
    waitForOutputAtMost(0, frame);
    confirmLineStillThere();
    if (frame.lineDelay > 0 && lineEnded)
        platform::sleepWithEvents(frame.lineDelay);
}

void SendEngine::waitForOutputAtMost(int bytes, Frame& frame) {
    inactivityStart = monotonicSeconds();
    // The port says when its output count falls to the low-water mark and when it reaches 0; the time-out is
    // the only other thing to wake for.
    const auto timeOutLeft = [this] {
        const double left = inactivityStart + sendTimeOutSeconds + 1 - monotonicSeconds();
        return platform::Clock::Ms(qint64(std::max(left, 0.0) * 1000.0) + 1);
    };
    while (!stopped() && SaxComm1.outputCount() > bytes) {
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
}

} // namespace lumvo
