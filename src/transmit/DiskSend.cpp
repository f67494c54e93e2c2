// The send of a file from disk without an editor window: the file is read one line at a time inside the send
// frame, so a program of any size goes out with memory flat in its size.

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/ControlCodeList.h"
#include "platform/EventYield.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "transmit/CustomerOutput.h"
#include "transmit/ProgramFileReader.h"
#include "transmit/SendEngine.h"
#include "transmit/SendFrame.h"
#include "transmit/SendLinks.h"

namespace lumvo {

namespace {

using sending::statusLine;
using sending::stopped;

} // namespace

SendOutcome SendEngine::sendFileNoWindow(QString& sendFilename) {
    lastOutcome = SendOutcome::refused;
    if (programState().findWindowShown) {
        if (auto* link = mainWindowLink())
            link->hideFindWindow();
    }
    // The customer rewrite: the rewritten copy goes out in the machine's mode like any file.
    if (senderKey("Quenbury") == QLatin1String("1")) {
        QString loadError;
        if (!txtSendWindow.LoadFromFile(sendFilename, &loadError)) {
            platform::prompts().message(loadError, platform::Buttons::Ok, platform::Icon::Exclamation,
                                        platform::programTitle());
            lastOutcome = SendOutcome(SendOutcome::refused, loadError);
            return lastOutcome;
        }
        const QString rewritten = quenbury(sendFilename, txtSendWindow);
        if (rewritten.isEmpty())
            return lastOutcome;
        sendFilename = rewritten;
    }
    // The sender of the mode leaves its own outcome.
    if (handOverByMode(sendFilename, false, txtSendWindow, SendStart::afterBlockCount, false))
        return lastOutcome;

    Frame frame;
    frame.sendFilename = sendFilename;
    frame.fileName = sendFilename;
    frame.fromDisk = true;
    frame.eob = lineEob();

    ProgramFileReader file;
    bool accepted = false;
    if (openFrame(frame)) {
        // A file that cannot be opened (missing, or locked by a program writing it) reads as empty.
        if (!file.open(sendFilename, programState().lockFiles != 0) || file.size() == 0) {
            frame.refusal = QStringLiteral("Zero Length File or File Is In Use By Another User");
            platform::prompts().message(frame.refusal, platform::Buttons::Ok, platform::Icon::Information,
                                        platform::programTitle());
        } else {
            accepted = true;
        }
    }
    if (accepted && waitsAndHeader(frame)) {
        if (status_) {
            status_->setCaption(QStringLiteral("Sending File"));
            status_->setFrameCaption(QStringLiteral("Sending File [Block Mode]"));
        }
        statusLine(QStringLiteral("Sending File"));
        indicator(true, QStringLiteral("Sending File"));
        platform::yieldEventsNow();

        // The ignore text drops the whole line here, and no double spacing is applied.
        TextLineRules rules = frame.rules;
        rules.cutAtIgnoreBlock = false;
        rules.doubleSpaceN = false;
        int lineCount = 0;
        startQueueing(frame);
        int shownCount = 0;
        QByteArray shownLine;
        qint64 shownBytes = 0;
        const auto showLine = [&](int count, const QByteArray& line, qint64 bytesRead) {
            if (status_) {
                status_->setCaption(QStringLiteral("Sending File ") + QString::number(bytesRead) +
                                    QStringLiteral(" Bytes..."));
                status_->showBlock(count, line);
            }
            shownCount = count;
        };
        while (!stopped() && !file.atEnd()) {
            if (lineCount % 4 == 0 && window_) {
                window_->setCaption(window_->isMinimized()
                                        ? frame.captionTail + QString::number(frame.lastPercent) + " %"
                                        : frame.savedCaption);
            }
            ++lineCount;
            frame.lastLine = file.readLine();
            const qint64 bytesRead = file.consumed();
            const QByteArray line = prepareLine(frame.lastLine, rules);
            showProgress(frame, bytesRead, file.size());
            shownLine = line;
            shownBytes = bytesRead;
            if (status_)
                status_->noteBlock(line);
            if (!frame.queueLines || showDue(frame, file.atEnd()))
                showLine(lineCount, line, bytesRead);
            if (frame.queueLines) {
                if (lineIsSent(line, rules)) {
                    queueLine(line, frame);
                    // What goes out is kept in the hidden debug window, one block a line.
                    if (outputFailure.isEmpty() && !stopped() && window_)
                        window_->showSentData(line + "\r\n");
                }
                if (!outputFailure.isEmpty())
                    break;
            } else {
                // A stop that came while the line was being prepared does not hold it back.
                if (lineIsSent(line, rules)) {
                    putLine(line, frame);
                    // What went out is kept in the hidden debug window, one block a line (a stop may have held it).
                    if (outputFailure.isEmpty() && !stopped() && window_)
                        window_->showSentData(line + "\r\n");
                }
                if (!outputFailure.isEmpty())
                    break;
                // After every line read, sent or not: the line delay follows each line of the file.
                waitForDrain(frame);
            }
            if (!frame.abortAfter.isEmpty() && line.contains(frame.abortAfter)) {
                if (status_)
                    status_->updateProgress(100);
                break;
            }
        }
        // Queued lines are shown a few times a second; the last one read is shown whatever ended the loop.
        if (frame.queueLines && shownCount != lineCount)
            showLine(lineCount, shownLine, shownBytes);
        finishData(frame);
    }
    file.close();
    keepLastLine(frame);
    endFrame(frame);
    if (frame.layoutShifted)
        dncStatusStyle = frame.layoutChosen;
    return lastOutcome;
}

} // namespace lumvo
