// The blockwise send with a block check: every non-empty line of the file goes out as one frame (see
// BlockCheck.h), the control answers each with ACK or NAK, a frame goes out at most four times, and ETX ends
// the transfer, also after a stop. The control has no reply time-out: a silent one holds the send until the
// operator stops it. The file is read a line at a time, a long line in pieces, so memory stays flat in it.

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "transmit/BlockCheck.h"
#include "transmit/ProgramFileReader.h"
#include "transmit/SendEngine.h"
#include "transmit/SendFrame.h"
#include "transmit/SendLinks.h"
#include "transmit/TextLineRules.h"

namespace lumvo {

namespace {

constexpr int maxSends = 4;                  // a frame goes out once and again after each of up to three NAKs
constexpr qsizetype blockPiece = 64 * 1024;  // the most of a line held at once
constexpr platform::Clock::Ms replyLook{50}; // the longest wait for the reply to a frame between looks

using sending::statusLine;
using sending::stopped;

} // namespace

void SendEngine::sendBlockwise(QString sendFilename, bool fromWindow, platform::ProgramText& txtWin) {
    lastOutcome = SendOutcome::refused;
    Frame frame;
    frame.sendFilename = sendFilename;
    frame.fileName = sendFilename.isEmpty() || fromWindow ? txtWin.Tag() : sendFilename;
    programState().transferMode = 0;
    // Logged before the port opens: a send that cannot open it is logged too.
    logStart(frame, sendFilename);
    if (openFrame(frame)) {
        programState().stopRequested = false;
        frame.stopCleared = true;
        sendInProgress = true;
        if (fromWindow && window_)
            window_->offerToSaveBeforeSend(frame.fileName,
                                           QStringLiteral("The Data Has Changed - Save Changes Before Sending ?"));
        dncStatusStyle = int(
            leadingInteger(GetSettingX(QStringLiteral("Settings"), QStringLiteral("DNCStatus"), QStringLiteral("2"))));
        if (status_) {
            SendStatusLink::Start start;
            start.caption = QStringLiteral("BlockWise Sending To ") + (window_ ? window_->machineName() : QString());
            start.fileName = getFileNameFromPath(frame.fileName);
            start.totalBlocks = fromWindow ? txtWin.LineCount() : -1;
            start.layout = dncStatusStyle;
            start.continueText = QStringLiteral(">> Continue");
            start.continueEnabled = false;
            status_->prepare(start);
            if (dncStatusStyle < 3 && !(minimizeOnSend > 0))
                status_->show();
        }
        if (minimizeOnSend > 0 && window_)
            window_->setMinimized(true);
        indicator(true, QStringLiteral("Blockwise"));
        statusLine(QStringLiteral("Waiting For CNC..."));
        platform::yieldEventsNow();

        ProgramFileReader file;
        if (!file.open(frame.fileName, false) || file.size() == 0) {
            statusLine(QStringLiteral("Zero Length File..."));
        } else {
            if (const auto wait = wholeTextNumber(senderKey("WaitForXON")))
                waitForXon = int(*wait);
            if (waitForXon != 0) {
                continuePressed = false;
                indicator(true, QString());
                wait4XON(waitForXon, QStringLiteral("Waiting For CNC"));
                if (status_)
                    status_->setCaption(QStringLiteral("BlockWise Sending To ") +
                                        (window_ ? window_->machineName() : QString()));
            }
            frame.dataStarted = true;
            statusLine(QStringLiteral("Sending File 0% [Esc=Cancel]"));
            if (status_)
                status_->startSendProgress(QString(), 1000);
            // A line longer than a piece is never held whole: its frame goes out from the file piece by piece
            // (read again from its start for each sending), its pad and check from a look through it first.
            const auto streamFrame = [&](const QByteArray& start, qint64 lineStart, const QByteArray& end, bool shown) {
                if (!file.seek(lineStart)) {
                    failOutput(QStringLiteral("The File Could Not Be Read Again"));
                    return false;
                }
                QByteArray bytes = start;
                QByteArray lineEnd; // the debug window shows the line once, by its end
                for (bool ended = false; !ended;) {
                    const QByteArray piece = file.readLinePiece(blockPiece, ended);
                    bytes += piece;
                    if (!output(bytes))
                        return false;
                    bytes.clear();
                    lineEnd = (lineEnd + piece).right(sentDataShown);
                    if (window_ && !shown && ended)
                        window_->showSentData(lineEnd + "\r\n");
                    // The next piece once the port has room for it.
                    while (!stopped() && SaxComm1.isOpen() && SaxComm1.outputCount() > blockPiece)
                        platform::waitForEvents(platform::Clock::Ms::max());
                    if (stopped())
                        return true;
                }
                return output(end);
            };
            int blockNumber = 0;
            while (!stopped() && !file.atEnd()) {
                const qint64 lineStart = file.consumed();
                bool lineEnded = false;
                const QByteArray line = file.readLinePiece(blockPiece, lineEnded);
                ++blockNumber;
                if (status_)
                    status_->showBlock(blockNumber, line);
                if (window_ && lineEnded)
                    window_->showSentData(line + "\r\n");
                if (line.isEmpty()) {
                    showProgress(frame, file.consumed(), file.size());
                    continue; // counted and shown, not sent
                }
                // The ACK in front belongs to the file's first line only, in every sending of it.
                const QByteArray ack = blockNumber == 1 ? QByteArray(1, blockwise::ACK) : QByteArray();
                QByteArray block = line;
                QByteArray frameEnd;
                if (lineEnded) {
                    padEmptyBlock(block);
                    appendBlockCheck(block);
                    block.prepend(ack);
                } else {
                    BlockCheckOf check;
                    check.add(line);
                    file.scanRestOfLine([&](const QByteArray& rest) {
                        check.add(rest);
                        return true;
                    });
                    frameEnd = check.frameEnd();
                }
                bool acknowledged = false;
                for (int sends = 1; !acknowledged && !stopped(); ++sends) {
                    if (sends > maxSends) {
                        frame.failure = QStringLiteral("Checksum Failed After 3 Retries");
                        if (status_)
                            status_->hide();
                        platform::prompts().message(
                            QStringLiteral("Unable To Send File - Checksum Failed After 3 Retries"),
                            platform::Buttons::Ok, platform::Icon::Information, platform::programTitle());
                        programState().stopRequested = true;
                        break;
                    }
                    const bool sent =
                        lineEnded ? output(block)
                                  : streamFrame(ack + QByteArray(1, blockwise::STX), lineStart, frameEnd, sends > 1);
                    if (!sent)
                        break;
                    QByteArray reply;
                    // A reply holding NAK asks again, even with an ACK beside it.
                    while (!stopped() && !reply.contains(blockwise::NAK)) {
                        if (SaxComm1.inputCount() > 0)
                            reply += SaxComm1.readAll();
                        if (reply.contains(blockwise::NAK))
                            break;
                        if (reply.contains(blockwise::ACK)) {
                            acknowledged = true;
                            break;
                        }
                        // The port's note of the reply wakes this wait; the bound keeps a look at a stop.
                        platform::waitForEvents(replyLook);
                    }
                }
                if (!outputFailure.isEmpty())
                    break;
                // The progress counts what the control acknowledged.
                if (acknowledged)
                    showProgress(frame, file.consumed(), file.size());
            }
            // ETX ends the transfer, also after a stop, and reaches the machine before the port closes.
            if (outputFailure.isEmpty() && output(QByteArray(1, blockwise::ETX))) {
                if (stopped()) {
                    platform::sleepWithEvents(100);
                } else {
                    if (status_)
                        status_->showBlock(blockNumber, QByteArrayLiteral("All Sent"));
                    // The control acknowledged every block: the send is complete, whatever the wait after sending
                    // brings (the port's close still lets ETX out).
                    frame.delivered = true;
                    checkNeedToWait();
                }
            }
        }
    }
    endFrame(frame);
}

} // namespace lumvo
