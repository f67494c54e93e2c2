#pragma once
// The trimmed copies the comparer reads: exactly one line for every line of the chosen file, in the same
// order, each ended by CR LF, so that line n of a copy is line n of its original and the comparer's line
// numbers are the grids' rows.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace lumvo::compare {

struct TrimOptions {
    bool stripN = false;      // "Ignore Block Numbers": a leading capital "N" and its digits are cut
    bool ignoreWhite = false; // "Ignore Spaces": leading and trailing spaces go, a blank line becomes "?"
};

struct TrimmedCopy {
    QByteArray text; // the copy's bytes
    // The first and last line after the trimming; a line that is nothing but a block number is kept whole
    // here while the copy holds "?". Unset when the file has no line.
    std::optional<QByteArray> firstLine;
    std::optional<QByteArray> lastLine;
};

TrimmedCopy trimSequenceNumbers(QByteArrayView original, const TrimOptions& options);

} // namespace lumvo::compare
