// The send of a file from disk without an editor window: the file is read one line at a time inside the send
// frame, a long line in pieces, so a program of any size and any line length goes out with memory flat in it.

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/ControlCodeList.h"
#include "platform/EventYield.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "transmit/CustomerOutput.h"
#include "transmit/ProgramFileReader.h"
#include "transmit/ProgramLinePieces.h"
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
        startQueueing(frame);
        // A line longer than a hand-over goes out in pieces of that size, so memory stays flat in the length of
        // the lines too; the progress counts the bytes of the file that have left the port.
        ProgramLinePieces pieces(file, rules, frame.handOverBytes);
        frame.fileSize = file.size();
        int lineCount = 0;
        int shownCount = 0;
        QByteArray shownLine;
        qint64 shownBytes = 0;
        bool abortAtLineEnd = false;
        QByteArray abortSeen; // the end of the line so far, where the abort text may begin
        // What goes out is kept in the hidden debug window, one block a line: a long line by its end, once.
        QByteArray lineSent;
        const auto keepSent = [&](const ProgramLinePieces::Piece& piece) {
            if (!window_ || !outputFailure.isEmpty() || stopped())
                return;
            lineSent += piece.bytes;
            if (lineSent.size() > sentDataShown)
                lineSent.remove(0, lineSent.size() - sentDataShown);
            if (piece.endOfBlock) {
                lineSent += "\r\n";
                window_->showSentData(lineSent);
                lineSent.resize(0); // keeps its room for the next line
            }
        };
        const auto showLine = [&](int count, const QByteArray& line, qint64 bytesRead) {
            if (status_) {
                status_->setCaption(QStringLiteral("Sending File ") + QString::number(bytesRead) +
                                    QStringLiteral(" Bytes..."));
                status_->showBlock(count, line);
            }
            shownCount = count;
        };
        while (!stopped() && !pieces.atEnd()) {
            const ProgramLinePieces::Piece piece = pieces.next();
            if (piece.startsLine) {
                if (lineCount % 4 == 0 && window_) {
                    window_->setCaption(window_->isMinimized()
                                            ? frame.captionTail + QString::number(frame.lastPercent) + " %"
                                            : frame.savedCaption);
                }
                ++lineCount;
                frame.lastLine.clear();
                abortAtLineEnd = false;
                abortSeen.clear();
                lineSent.resize(0);
            }
            if (frame.lastLine.size() < lastLineHead)
                frame.lastLine += piece.read.left(lastLineHead - frame.lastLine.size());
            frame.fileRead = file.consumed();
            shownLine = piece.bytes;
            shownBytes = frame.fileRead;
            // The status window's pane lists every block, one line each, however the line is cut into pieces.
            if (status_ && piece.startsLine)
                status_->noteBlock(piece.bytes.left(lastLineHead));
            if (!frame.queueLines || showDue(frame, pieces.atEnd()))
                showLine(lineCount, piece.bytes, shownBytes);
            const bool goesOut = !piece.dropped && (!piece.bytes.isEmpty() || piece.endOfBlock);
            if (frame.queueLines) {
                if (goesOut) {
                    queueLine(piece.bytes, frame, piece.endOfBlock);
                    keepSent(piece);
                }
                if (!outputFailure.isEmpty())
                    break;
            } else {
                // A stop that came while the line was being prepared does not hold it back.
                if (goesOut) {
                    putLine(piece.bytes, frame, piece.endOfBlock);
                    keepSent(piece); // a stop may have held it
                }
                if (!outputFailure.isEmpty())
                    break;
                // After every line read, sent or not: the line delay follows each line of the file.
                waitForDrain(frame, piece.endsLine);
                if (!stopped() && outputFailure.isEmpty()) {
                    frame.fileDelivered = frame.fileRead;
                    showProgress(frame, frame.fileDelivered, frame.fileSize);
                }
            }
            if (!frame.abortAfter.isEmpty()) {
                abortSeen += piece.bytes;
                abortAtLineEnd = abortAtLineEnd || abortSeen.contains(frame.abortAfter);
                abortSeen = abortSeen.right(frame.abortAfter.size() - 1);
            }
            if (abortAtLineEnd && piece.endsLine) {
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
