#pragma once
// The compare's line splitting, the same as forEachLine's (CR LF, a lone CR and a lone LF each end a line; a
// last line without an ending still counts) but finding the endings with memchr: the copies, the comparer,
// the report and the grids each split megabytes of short lines.

#include <QByteArrayView>

#include <cstring>
#include <vector>

namespace lumvo::compare {

// Calls f(QByteArrayView line) for every line of bytes, in order.
template <typename F> void scanLines(QByteArrayView bytes, F&& f) {
    if (bytes.isEmpty())
        return;
    const char* start = bytes.data();
    const char* const end = start + bytes.size();
    const auto find = [end](const char* from, char c) {
        return static_cast<const char*>(std::memchr(from, c, size_t(end - from)));
    };
    // The next CR and LF at or after start; null once there is none left.
    const char* cr = find(start, '\r');
    const char* lf = find(start, '\n');
    for (;;) {
        if (cr && cr < start)
            cr = start < end ? find(start, '\r') : nullptr;
        if (lf && lf < start)
            lf = start < end ? find(start, '\n') : nullptr;
        const char* ending = !cr ? lf : !lf ? cr : (cr < lf ? cr : lf);
        if (!ending)
            break;
        f(QByteArrayView(start, ending - start));
        start = ending + 1;
        if (*ending == '\r' && start < end && *start == '\n')
            ++start;
    }
    if (start < end)
        f(QByteArrayView(start, end - start));
}

// Where each line starts, and the end of the bytes last: a line's text is found as LineIndex finds it.
inline QByteArrayView lineBetween(QByteArrayView bytes, qsizetype start, qsizetype next) {
    // The text never holds CR or LF, so at most one ending (CR LF, CR or LF) sits before the next start.
    if (next > start && bytes[next - 1] == '\n')
        --next;
    if (next > start && bytes[next - 1] == '\r')
        --next;
    return bytes.sliced(start, next - start);
}

} // namespace lumvo::compare
