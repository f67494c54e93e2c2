// The chunk sender: executive tape, drip feed, packets of n bytes and the Send Binary command. The file goes
// out from a working copy in chunks of a fixed size; each chunk is written whole and drained before the next,
// so a machine that reads at its own pace is fed without overrunning the port's buffer. The copy is read a
// chunk at a time, so memory stays flat in the size of the program.

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "machines/EiaCodeTable.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "transmit/ProgramFileReader.h"
#include "transmit/SendEngine.h"
#include "transmit/SendFrame.h"
#include "transmit/SendLinks.h"
#include "transmit/SendPreprocess.h"
#include "transmit/TextLineRules.h"

#include <optional>

namespace lumvo {

namespace {

using sending::statusLine;
using sending::stopped;

void refuse(const QString& text) {
    platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::Critical, platform::programTitle());
}

} // namespace

void SendEngine::sendBinary(QString sendFilename, int dripSize, bool isExecutive) {
    lastOutcome = SendOutcome::refused;
    const bool binaryCommand = sendFilename.startsWith(QLatin1String("BINARY"));
    if (binaryCommand)
        sendFilename.remove(0, 6);
    if (refuseChunks(dripSize))
        return;
    dripSize = std::max(dripSize, 1);
    const QString modeText = isExecutive     ? QStringLiteral(" [Executive Tape Mode]")
                             : binaryCommand ? QStringLiteral(" [Binary Send Mode]")
                                             : QStringLiteral(" [Drip Feed Mode]");

    Frame frame;
    frame.sendFilename = sendFilename;
    frame.fileName = sendFilename;
    frame.chunked = true;
    frame.trailer = !isExecutive;
    std::optional<WorkingCopy> copy;
    ProgramFileReader file;
    if (openFrame(frame) && waitsAndHeader(frame)) {
        if (isExecutive)
            frame.lineDelay = 0;
        else if (window_)
            window_->offerToSaveBeforeSend(sendFilename, QStringLiteral("The Data Has Changed In File\n") +
                                                             sendFilename +
                                                             QStringLiteral("\nSave Changes Before Sending ?"));
        copy.emplace(sendFilename);
        logStart(frame, sendFilename);
        bool ready = workingCopyMade(frame, *copy, QStringLiteral("Cannot Create/Copy Temporary File"));
        const PreprocessRules rules = PreprocessRules::current();
        if (ready && !isExecutive && rules.needed()) {
            showPreprocessing();
            ready = preprocessCopy(frame, *copy, rules);
        }
        ready = ready && openCopy(frame, *copy, file, programState().lockFiles != 0);
        if (ready) {
            // From here on the outcome is told as a send: sent, stopped or failed.
            frame.dataStarted = true;
            const qint64 length = file.size();
            const qint64 remainder = length % dripSize;
            const qint64 wholeChunks = (length - remainder) / dripSize;
            if (status_)
                status_->updateProgress(0);
            frame.lastPercent = 0;
            if (status_)
                status_->startSendProgress(QString(), 1000);
            statusLine(QStringLiteral("Sending File"));
            if (!isExecutive) {
                indicator(true, QStringLiteral("Sending Header"));
                sendHeaderTrailer(QStringLiteral("HeaderSend"), copy->path(), nullptr);
            }
            const QString caption = QStringLiteral("Sending File ") + modeText;
            indicator(true, caption);
            if (status_)
                status_->setFrameCaption(caption);
            waitsBeforeChunks();
            indicator(true, QStringLiteral("Sending File"));

            qint64 sent = 0;
            // Blocks sent: each LF, CR LF or lone CR that has gone out ends one.
            int blocksSent = 0;
            bool afterCr = false;
            const auto one = [&](qint64 size) {
                const QByteArray chunk = file.readBytes(size);
                qint64 handed = -1; // bytes of the chunk handed to the port
                // A short read is a read error: the machine must not get a program with a hole in it.
                if (chunk.size() != size) {
                    failOutput(QStringLiteral("The Working Copy Could Not Be Read"));
                } else {
                    sent += chunk.size();
                    for (const char byte : chunk) {
                        if (byte == '\r' || (byte == '\n' && !afterCr))
                            ++blocksSent;
                        afterCr = byte == '\r';
                    }
                    if (status_)
                        status_->showChunk(blocksSent, chunk);
                    handed = sendOneChunk(chunk, frame);
                }
                // The output failure has already stopped the send and shows its error.
                if (!outputFailure.isEmpty())
                    return;
                indicator(true,
                          QStringLiteral("Data Being Sent : ") + QString::number(sent) + QStringLiteral(" Bytes..."));
                waitForDrain(frame);
                // What has left the port counts, so a send that ends early says how much the machine got: the
                // chunks that drained and what of the last one left before the end.
                const qint64 notOut = std::clamp<qint64>(SaxComm1.outputCount(), 0, std::max<qint64>(handed, 0));
                // In bytes of the file: a chunk in the machine's tape code may be shorter on the wire.
                const qint64 out = handed < 0    ? 0
                                   : handed == 0 ? chunk.size()
                                                 : chunk.size() * (handed - notOut) / handed;
                showProgress(frame, sent - chunk.size() + out, length);
            };
            for (qint64 counter = 1; !stopped() && counter <= wholeChunks;) {
                if (counter % 4 == 0 && window_)
                    window_->setCaption(window_->isMinimized()
                                            ? frame.captionTail + QString::number(frame.lastPercent) + " %"
                                            : frame.savedCaption);
                ++counter;
                one(dripSize);
            }
            if (remainder > 0 && !stopped())
                one(remainder);
            if (wholeChunks == 0 && remainder == 0)
                indicator(true, QStringLiteral("Data Being Sent : 0 Bytes..."));
        }
        if (ready)
            finishData(frame);
    }
    endChunkFrame(frame, copy, file);
}

bool SendEngine::workingCopyMade(Frame& frame, const WorkingCopy& copy, const QString& why) {
    if (copy.ok())
        return true;
    frame.refusal = why;
    if (status_)
        status_->setCaption(QStringLiteral("There Has Been An Error - ") + why);
    waitWithStop(2000);
    return false;
}

void SendEngine::showPreprocessing() {
    const QString caption = QStringLiteral("Pre-Processing File ") + (window_ ? window_->machineName() : QString());
    if (status_) {
        status_->setCaption(caption);
        status_->setFrameCaption(caption);
    }
    platform::yieldEventsNow();
}

bool SendEngine::preprocessCopy(Frame& frame, const WorkingCopy& copy, const PreprocessRules& rules) {
    QString error;
    if (preprocessWorkingCopy(copy.path(), rules, status_, &error))
        return true;
    platform::prompts().message(error, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
    frame.refusal = error;
    return false;
}

bool SendEngine::openCopy(Frame& frame, const WorkingCopy& copy, ProgramFileReader& file, bool lock) {
    if (file.open(copy.path(), lock))
        return true;
    frame.refusal = QStringLiteral("The Working Copy Could Not Be Read");
    platform::prompts().message(frame.refusal, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
    return false;
}

void SendEngine::endChunkFrame(Frame& frame, std::optional<WorkingCopy>& copy, ProgramFileReader& file) {
    file.close();
    endFrame(frame);
    copy.reset();
    if (frame.layoutShifted)
        dncStatusStyle = frame.layoutChosen;
}

bool SendEngine::refuseChunks(int dripSize) {
    // The buffer the port was last opened with: a chunk must fit it whole.
    if (dripSize > SaxComm1.outBufferSize() - 10) {
        refuse(QStringLiteral("Binary Chunk Size Larger Than Comm Buffer Size"));
        return true;
    }
    const int handshaking = int(leadingInteger(senderKey("Handshaking")));
    if (handshaking == 4 || handshaking == 6) {
        refuse(QStringLiteral("Can't Send Binary - You Have XModem Handshaking Setup"));
        return true;
    }
    if (handshaking == 5) {
        refuse(QStringLiteral("Can't Send Binary - You Have Heidenhain Blockwise Handshaking Setup"));
        return true;
    }
    return false;
}

void SendEngine::waitsBeforeChunks() {
    if (waitForXon != 0) {
        continuePressed = false;
        if (status_)
            status_->setContinueEnabled(true);
        wait4XON(waitForXon, QString());
    }
    if (programState().handshakingMode == platform::handshakeRtsCts)
        wait4CTS();
}

bool SendEngine::waitForPolledFlow() {
    if (programState().flowMethod != 0)
        return true;
    if (programState().handshakingMode == platform::handshakeXonXoff)
        check4XONXOFF();
    else if (programState().handshakingMode == platform::handshakeRtsCts)
        wait4CTS();
    // A stop while the machine held the line must not let one more chunk through.
    return !stopped();
}

qint64 SendEngine::sendOneChunk(const QByteArray& chunk, Frame&) {
    if (!waitForPolledFlow())
        return -1;
    const QByteArray bytes = programState().characterSet == 0 ? chunk : returnEIA(codeTable_, chunk);
    if (bytes.isEmpty())
        return 0;
    return outputPaced(bytes) ? bytes.size() : -1;
}

} // namespace lumvo
