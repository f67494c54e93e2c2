#include "compare/CompareCopies.h"

#include "compare/ByteAppender.h"

#include "compare/LineScan.h"

namespace lumvo::compare {

namespace {

QByteArrayView trimSpaces(QByteArrayView line) {
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && line[from] == ' ')
        ++from;
    while (to > from && line[to - 1] == ' ')
        --to;
    return line.sliced(from, to - from);
}

} // namespace

TrimmedCopy trimSequenceNumbers(QByteArrayView original, const TrimOptions& options) {
    TrimmedCopy copy;
    ByteAppender text(copy.text, original.size() + original.size() / 16 + 16);
    // The line remembered as the first or the last: after the trimming, and after the cut unless the cut
    // leaves nothing.
    QByteArrayView remembered;
    bool any = false;
    scanLines(original, [&](QByteArrayView line) {
        if (options.ignoreWhite) {
            line = trimSpaces(line);
            if (line.isEmpty())
                line = "?";
        }
        remembered = line;
        if (options.stripN && line.startsWith('N')) {
            qsizetype rest = 1;
            while (rest < line.size() && line[rest] >= '0' && line[rest] <= '9')
                ++rest;
            if (rest < line.size()) {
                line = line.sliced(rest);
                remembered = line;
            } else {
                // A block number alone keeps its line, so both copies keep their originals' line counts.
                line = "?";
            }
        }
        if (!any)
            copy.firstLine = remembered.toByteArray();
        any = true;
        text.append(line);
        text.append("\r\n", 2);
    });
    text.finish();
    if (any)
        copy.lastLine = remembered.toByteArray();
    return copy;
}

} // namespace lumvo::compare
