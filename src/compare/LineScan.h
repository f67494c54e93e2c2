#pragma once
// The compare's line splitting, the same as forEachLine's (CR LF, a lone CR and a lone LF each end a line; a
// last line without an ending still counts) but looking for the endings sixteen bytes at a time: the copies,
// the comparer, the report and the grids each split megabytes of short lines.

#include <QByteArrayView>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumvo::compare {

// The first byte of [from, end) that is c1 or c2, or null; sixteen bytes at a time where SSE2 is there.
inline const char* findEither(const char* from, const char* end, char c1, char c2) {
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(c1);
    const __m128i second = _mm_set1_epi8(c2);
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)));
        if (hits != 0)
            return from + __builtin_ctz(unsigned(hits));
    }
#endif
    for (; from < end; ++from) {
        if (*from == c1 || *from == c2)
            return from;
    }
    return nullptr;
}

// Calls f(QByteArrayView line) for every line of bytes, in order.
template <typename F> void scanLines(QByteArrayView bytes, F&& f) {
    const char* start = bytes.data();
    const char* const end = start + bytes.size();
    while (const char* ending = findEither(start, end, '\r', '\n')) {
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
