#pragma once
// Cleaning a received program by the machine's receive profile: its end-of-block sequence becomes CR LF,
// everything before the header character and after the trailer character goes, control characters are
// discarded and the unwanted strings removed. The file is rewritten through a temporary file beside it that
// is renamed over it, so a full disk or a failed write leaves the received data as they came.
//
// One pipeline serves both ways through the work (ReceiveChunk): the whole file, or pieces of 2048 bytes with
// their progress on the status line. Every stage carries over what a piece boundary could split, so both
// ways give the same bytes; the whole file also goes through in large pieces, which holds memory and time
// to a few passes over a megabyte however long the reception was.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace lumvo {

// The receive keys of a machine as the post-processing reads them.
struct ReceiveRules {
    int eobReceive = 0;         // 0 automatic, 1 CR LF, 2 LF CR CR, 3 LF, 4 CR, 5 LF CR, 6 custom; others: no change
    QByteArray customEob;       // the sequence of 6
    int headerReceive = 0;      // 0 none; n names the character with code n - 1 (above 256: none)
    int trailerReceive = 0;     // the same for the trailer
    bool headerInc = false;     // the header character is put back in front of the kept text
    bool trailerInc = false;    // the trailer character is put back after it
    int discard = 1;            // 0 NULs, 1 codes 0 to 31 except CR and LF, others nothing
    QList<QByteArray> unwanted; // removed in order, each everywhere
    bool chunked = false;

    // The current machine's keys; a bad custom sequence is reported and reads as CR LF.
    static ReceiveRules current();
};

// The end-of-block sequence of a sample of received text as a code list: "10,13,13", "13,10", "10,13", "13"
// or "10".
QByteArray getEOB(const QByteArray& sample);

// The sequence that becomes CR LF for these rules and this detection sample (the first 1024 bytes); empty
// when nothing is to change.
QByteArray eobToNormalise(const ReceiveRules& rules, const QByteArray& sample);

// The cleaned text of a whole reception.
QByteArray processReceivedText(const QByteArray& text, const ReceiveRules& rules);

// Progress after each piece: the percentage of pieces done.
using ProcessingProgress = std::function<void(double percent)>;

// Rewrites the received file at path with its cleaned text. False, with why, when the file could not be
// read or the cleaned text could not be put in its place; the file then holds what was received.
bool processReceivedFile(const QString& path, const ReceiveRules& rules, QString* why = nullptr,
                         const ProcessingProgress& progress = {});

// Piece size of the piecewise path.
constexpr qsizetype receiveChunkSize = 2048;

} // namespace lumvo
