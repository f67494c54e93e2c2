#pragma once
// The lines of a program file as a send from disk gives them out, with the machine's strip, ignore and
// blank-line rules applied, read in pieces of at most a bounded size: a file of any line length, one without a
// single line end included, costs no more memory than one of short lines. A line longer than the bound comes in
// several pieces, byte for byte, and only the last of them is followed by the end of block.
//
// The rules that are about the whole line still see it whole: the ignore text drops the whole line wherever it
// stands in it (the rest of a long line is looked through ahead, before any of it goes out), and a line that the
// rules leave empty is a blank line for StripBlankLines however many pieces it came in. The ignore text always
// drops the line here; cutting the line at it and the double spacing are rules of the send from a window.

#include "transmit/TextLineRules.h"

#include <QByteArray>

namespace lumvo {

class ProgramFileReader;

class ProgramLinePieces {
public:
    struct Piece {
        QByteArray read;         // the bytes of the piece as they stand in the file
        QByteArray bytes;        // what the rules leave of them; ignoredBlockMarker for a dropped line
        bool startsLine = false; // the first piece of its line
        bool endsLine = false;   // the last piece of its line
        bool dropped = false;    // the ignore text drops the whole line: it comes as one piece, nothing goes out
        bool endOfBlock = false; // the machine's end of block follows the piece: its line ends and is sent
    };

    ProgramLinePieces(ProgramFileReader& file, const TextLineRules& rules, qsizetype pieceLimit);

    bool atEnd() const;
    // The next piece; an empty piece with nothing to send at the end of the file.
    Piece next();

private:
    // Whether the ignore text stands in the line whose first piece (after the rules) this is.
    bool lineIgnored(const QByteArray& firstPiece, bool lineEnded);

    ProgramFileReader& file_;
    TextLineRules rules_;
    qsizetype limit_;
    bool inLine_ = false;       // more pieces of the current line are to come
    bool lineHasBytes_ = false; // the rules left something of the current line so far
};

} // namespace lumvo
