// The turbo drip feed. Like the chunk sender it sends a working copy in chunks, each only once the port's
// output has drained, but it spends nothing per byte or per line: one read, at most one EIA translation and one
// write per chunk, and the status window is refreshed by its own once-a-minute clock. The drain waits for the
// port's event rather than spinning, so a feed that runs for hours does not hold a core.

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modText.h"
#include "machines/EiaCodeTable.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "transmit/ProgramFileReader.h"
#include "transmit/SendEngine.h"
#include "transmit/SendFrame.h"
#include "transmit/SendLinks.h"
#include "transmit/SendPreprocess.h"

#include <optional>

namespace lumvo {

namespace {

using sending::statusLine;
using sending::stopped;

} // namespace

void SendEngine::sendBinaryTurbo(QString sendFilename, int dripSize) {
    lastOutcome = SendOutcome::refused;
    if (refuseChunks(dripSize))
        return;
    dripSize = std::max(dripSize, 1);
    const QDateTime started = platform::clock().wallNow();
    turboRunning = true;

    Frame frame;
    frame.sendFilename = sendFilename;
    frame.fileName = sendFilename;
    frame.chunked = true;
    frame.turbo = true;
    std::optional<WorkingCopy> copy;
    ProgramFileReader file;
    if (openFrame(frame) && waitsAndHeader(frame)) {
        frame.lineDelay = 0;
        if (status_) {
            status_->setFrameCaption(QString());
            if (dncStatusStyle == 3)
                status_->showChunk(0, QByteArrayLiteral("Data Will Not Be Shown\r\n"
                                                        "Time And Status Updated Every Minute\r\n"
                                                        "This Will Improve Transfer Speed..."));
            status_->setContinueCaption(QStringLiteral(">> Continue"));
        }
        copy.emplace(sendFilename);
        bool ready = workingCopyMade(frame, *copy, QStringLiteral("Cannot Create Temporary File"));
        if (ready) {
            showPreprocessing();
            logStart(frame, sendFilename);
            const PreprocessRules rules = PreprocessRules::current();
            ready = !rules.needed() || preprocessCopy(frame, *copy, rules);
        }
        ready = ready && openCopy(frame, *copy, file, false);
        if (ready) {
            frame.dataStarted = true;
            const qint64 length = file.size();
            const qint64 remainder = length % dripSize;
            const qint64 wholeChunks = (length - remainder) / dripSize;
            if (status_) {
                status_->updateProgress(0);
                status_->startSendProgress(QString(), 60000);
            }
            statusLine(QStringLiteral("Sending File"));
            indicator(true, QStringLiteral("Sending Header"));
            sendHeaderTrailer(QStringLiteral("HeaderSend"), copy->path(), nullptr);
            if (status_)
                status_->setFrameCaption(QStringLiteral("Sending File [Turbo Drip Feed Mode]"));
            waitsBeforeChunks();
            indicator(true, QStringLiteral("Sending File"));

            qint64 counter = 1;
            const auto one = [&](qint64 size) {
                const QByteArray chunk = file.readBytes(size);
                // A short read is a read error: the machine must not get a program with a hole in it.
                if (chunk.size() != size) {
                    failOutput(QStringLiteral("The Working Copy Could Not Be Read"));
                    return;
                }
                if (!waitForPolledFlow())
                    return;
                const QByteArray bytes = programState().characterSet == 0 ? chunk : returnEIA(codeTable_, chunk);
                if (!bytes.isEmpty() && !output(bytes))
                    return;
                if (wholeChunks > 0)
                    turboPercent = int(double(counter) / double(wholeChunks) * 100.0);
                waitForDrain(frame);
                // How far the send got counts what left the port: the chunks that drained and what of the last
                // one left before the end (in bytes of the file; the tape code may be shorter on the wire).
                const qint64 notOut = std::clamp<qint64>(SaxComm1.outputCount(), 0, bytes.size());
                const qint64 out =
                    bytes.isEmpty() ? chunk.size() : chunk.size() * (bytes.size() - notOut) / bytes.size();
                frame.lastPercent =
                    std::max(frame.lastPercent, percentOf(file.consumed() - chunk.size() + out, length));
            };
            while (!stopped() && counter <= wholeChunks) {
                ++counter;
                one(dripSize);
            }
            if (remainder > 0 && !stopped())
                one(remainder);
        }
        if (ready) {
            if (!stopped()) {
                indicator(true, QStringLiteral("Sending Any Trailer"));
                sendHeaderTrailer(QStringLiteral("TrailerSend"), sendFilename, nullptr);
                waitForDrain(frame);
            }
            frame.trailer = false; // gone out above, before the time is shown
            if (status_)
                status_->showElapsed(elapsedTimeText(started, platform::clock().wallNow()));
            platform::yieldEventsNow();
            finishData(frame);
        }
    }
    endChunkFrame(frame, copy, file);
    turboRunning = false;
}

} // namespace lumvo
