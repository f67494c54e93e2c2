// The blockwise send with a block check: every non-empty line of the file goes out as one frame (see
// BlockCheck.h), the control answers each with ACK or NAK, a frame goes out at most four times, and ETX ends
// the transfer, also after a stop. The control has no reply time-out: a silent one holds the send until the
// operator stops it.

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "transmit/BlockCheck.h"
#include "transmit/SendEngine.h"
#include "transmit/SendFrame.h"
#include "transmit/SendLinks.h"
#include "transmit/TextLineRules.h"

#include <QFile>

namespace lumvo {

namespace {

constexpr int maxSends = 4; // a frame goes out once and again after each of up to three NAKs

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

        QFile file(frame.fileName);
        QByteArray data;
        if (file.open(QIODevice::ReadOnly))
            data = file.readAll();
        if (data.isEmpty()) {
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
            const QList<QByteArray> lines = blockwiseLines(data);
            qint64 charsSoFar = 0;
            int blockNumber = 0;
            for (const QByteArray& line : lines) {
                if (stopped())
                    break;
                ++blockNumber;
                if (status_)
                    status_->showBlock(blockNumber, line);
                charsSoFar += line.size() + 2;
                showProgress(frame, charsSoFar, data.size());
                if (window_)
                    window_->showSentData(line + "\r\n");
                if (line.isEmpty())
                    continue; // counted and shown, not sent
                QByteArray block = line;
                padEmptyBlock(block);
                appendBlockCheck(block);
                // The ACK in front belongs to the file's first line only, in every sending of it.
                if (blockNumber == 1)
                    block.prepend(blockwise::ACK);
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
                    if (!output(block))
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
                        platform::sleepWithEvents(1);
                    }
                }
                if (!outputFailure.isEmpty())
                    break;
            }
            // ETX ends the transfer, also after a stop, and reaches the machine before the port closes.
            if (outputFailure.isEmpty() && output(QByteArray(1, blockwise::ETX))) {
                if (stopped()) {
                    platform::sleepWithEvents(100);
                } else {
                    if (status_)
                        status_->showBlock(blockNumber, QByteArrayLiteral("All Sent"));
                    checkNeedToWait();
                }
            }
        }
    }
    endFrame(frame);
}

} // namespace lumvo
