// Header and trailer sending.

#include "transmit/SendEngine.h"
#include "transmit/TextLineRules.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/ControlCodeList.h"
#include "machines/MachineProfile.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/ProgramText.h"
#include "platform/SerialPort.h"
#include "transmit/CustomerOutput.h"
#include "transmit/SendCommon.h"

#include <QFile>
#include <cmath>

namespace lumvo {

namespace {

constexpr qsizetype percentSampleLimit = 512;

using sending::statusLine;

// Half the program, rounded half to even, at most 512 characters, from its start (header) or end (trailer).
QByteArray percentSample(bool header, const QString& sendFilename, const platform::ProgramText* source) {
    const auto sampleSize = [](qint64 length) {
        return std::min<qint64>(qint64(std::nearbyint(double(length) / 2.0)), percentSampleLimit);
    };
    if (source) {
        const QByteArray program = source->Text();
        const qsizetype n = sampleSize(program.size());
        return header ? program.left(n) : program.right(n);
    }
    QFile file(sendFilename);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 n = sampleSize(file.size());
    if (!header)
        file.seek(file.size() - n);
    return file.read(n);
}

// A parsed list cut into what goes out and the pauses between: a pause is 240, its digits, 240; a 240 that
// is never closed is dropped.
struct Piece {
    bool pause = false;
    QByteArray bytes;
    qint64 milliseconds = 0;
};

std::vector<Piece> splitPauses(const QByteArray& text) {
    std::vector<Piece> pieces;
    QByteArray plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != pauseTokenMark) {
            plain += text[i];
            continue;
        }
        const qsizetype close = text.indexOf(pauseTokenMark, i + 1);
        if (close < 0)
            continue;
        if (!plain.isEmpty())
            pieces.push_back({false, std::exchange(plain, {}), 0});
        const QString digits = QString::fromLatin1(text.mid(i + 1, close - i - 1));
        pieces.push_back({true, {}, std::max<qint64>(leadingInteger(digits), 0)});
        i = close;
    }
    if (!plain.isEmpty())
        pieces.push_back({false, plain, 0});
    return pieces;
}

} // namespace

bool SendEngine::waitWithStop(qint64 milliseconds) {
    // The clock counts whole milliseconds, so a deadline of n can come up to one millisecond early: one more
    // keeps a pause from ever being shorter than asked.
    const platform::Deadline deadline{platform::Clock::Ms(milliseconds + 1)};
    while (!deadline.expired() && !programState().stopRequested)
        platform::waitForEvents(deadline.remaining());
    return !programState().stopRequested;
}

void SendEngine::sendHeaderTrailer(const QString& theRegEntry, const QString& sendFilename,
                                   const platform::ProgramText* source) {
    const bool header = theRegEntry == QLatin1String("HeaderSend");
    if (header)
        writeTarnholt(sendFilename);
    pauseMilliseconds = 0;
    QByteArray text = ParseIntoString(senderKey(theRegEntry));

    // The XMODEM controls start by themselves; their standard two-second pause would only delay them.
    if (leadingInteger(senderKey("Handshaking")) == 6)
        text.replace(QByteArray(1, pauseTokenMark) + "2000" + QByteArray(1, pauseTokenMark), QByteArray());

    std::vector<Piece> pieces = splitPauses(text);
    // A program that carries its own "%" must not get a second one from the header or trailer.
    const auto hasPercent = [&] {
        return std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.bytes.contains('%'); });
    };
    if (!pieces.empty() && hasPercent() && percentSample(header, sendFilename, source).contains('%')) {
        for (auto& piece : pieces)
            piece.bytes.replace('%', QByteArray());
    }
    // Only characters go through the tape code; a pause is never translated.
    if (programState().characterSet == 1) {
        for (auto& piece : pieces)
            piece.bytes = returnEIA(codeTable_, piece.bytes);
    }
    std::erase_if(pieces, [](const Piece& p) { return !p.pause && p.bytes.isEmpty(); });
    if (pieces.empty())
        return;

    const qint64 delay = leadingInteger(senderKey("DelayBeforeHeader"));
    if (delay > 0) {
        statusLine(QStringLiteral("Waiting Before Sending Header..."));
        waitWithStop(delay);
    }
    pauseMilliseconds = 0;
    for (const Piece& piece : pieces) {
        if (!outputFailure.isEmpty())
            return;
        if (piece.pause) {
            pauseMilliseconds = piece.milliseconds;
            if (pauseMilliseconds > 0) {
                // The pause is silence on the line: what is queued goes out first.
                while (SaxComm1.isOpen() && SaxComm1.outputCount() > 0 && !programState().stopRequested)
                    platform::waitForEvents(platform::Clock::Ms::max());
                statusLine(header ? QStringLiteral("Waiting Whilst Sending Header...")
                                  : QStringLiteral("Waiting Whilst Sending Trailer..."));
                waitWithStop(pauseMilliseconds);
            }
            continue;
        }
        // One character per write, so the character delay falls between single characters.
        for (const char c : piece.bytes) {
            if (!output(QByteArray(1, c)))
                return;
            if (programState().characterDelay > 0)
                platform::sleepWithEvents(programState().characterDelay);
        }
    }
}

} // namespace lumvo
