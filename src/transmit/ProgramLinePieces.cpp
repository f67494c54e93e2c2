#include "transmit/ProgramLinePieces.h"

#include "transmit/ProgramFileReader.h"

namespace lumvo {

namespace {

QByteArray withoutSpaces(QByteArray bytes) {
    return bytes.replace(' ', QByteArray());
}

} // namespace

ProgramLinePieces::ProgramLinePieces(ProgramFileReader& file, const TextLineRules& rules, qsizetype pieceLimit)
    : file_(file), rules_(rules), limit_(std::max<qsizetype>(pieceLimit, 1)) {}

bool ProgramLinePieces::atEnd() const {
    return !inLine_ && file_.atEnd();
}

ProgramLinePieces::Piece ProgramLinePieces::next() {
    Piece piece;
    if (atEnd())
        return piece;
    piece.startsLine = !inLine_;
    bool lineEnded = false;
    piece.read = file_.readLinePiece(limit_, lineEnded);
    piece.bytes = rules_.stripSpaces ? withoutSpaces(piece.read) : piece.read;
    if (piece.startsLine) {
        lineHasBytes_ = false;
        if (lineIgnored(piece.bytes, lineEnded)) {
            // The whole line goes: the rest of it is read past unsent.
            while (!lineEnded)
                file_.readLinePiece(limit_, lineEnded);
            piece.bytes = ignoredBlockMarker;
            piece.dropped = true;
            piece.endsLine = true;
            inLine_ = false;
            return piece;
        }
    }
    lineHasBytes_ = lineHasBytes_ || !piece.bytes.isEmpty();
    piece.endsLine = lineEnded;
    piece.endOfBlock = lineEnded && (lineHasBytes_ || !rules_.stripBlankLines);
    inLine_ = !lineEnded;
    return piece;
}

bool ProgramLinePieces::lineIgnored(const QByteArray& firstPiece, bool lineEnded) {
    const QByteArray& ignore = rules_.ignoreBlock;
    if (ignore.isEmpty())
        return false;
    if (firstPiece.contains(ignore))
        return true;
    if (lineEnded)
        return false;
    // The ignore text may stand further on in a long line, or straddle two of its pieces: the tail of what was
    // seen is kept in front of the next piece looked at.
    const qsizetype tail = ignore.size() - 1;
    QByteArray seen = firstPiece.right(tail);
    bool found = false;
    file_.scanRestOfLine([&](const QByteArray& ahead) {
        seen += rules_.stripSpaces ? withoutSpaces(ahead) : ahead;
        found = seen.contains(ignore);
        seen = seen.right(tail);
        return !found;
    });
    return found;
}

} // namespace lumvo
