#include "compare/CompareCopies.h"

#include "foundation/FileLines.h"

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
    copy.text.reserve(original.size() + original.size() / 16 + 16);
    const LineIndex lines(original);
    const qsizetype count = lines.count();
    for (qsizetype i = 0; i < count; ++i) {
        QByteArrayView line = lines.line(original, i);
        if (options.ignoreWhite) {
            line = trimSpaces(line);
            if (line.isEmpty())
                line = "?";
        }
        const bool first = i == 0;
        const bool last = i == count - 1;
        if (first)
            copy.firstLine = line.toByteArray();
        if (last)
            copy.lastLine = line.toByteArray();
        if (options.stripN && line.startsWith('N')) {
            qsizetype rest = 1;
            while (rest < line.size() && line[rest] >= '0' && line[rest] <= '9')
                ++rest;
            if (rest < line.size()) {
                line = line.sliced(rest);
                if (first)
                    copy.firstLine = line.toByteArray();
                if (last)
                    copy.lastLine = line.toByteArray();
            } else {
                // A block number alone keeps its line, so both copies keep their originals' line counts.
                line = "?";
            }
        }
        copy.text.append(line);
        copy.text.append("\r\n");
    }
    return copy;
}

} // namespace lumvo::compare
