#include "compare/LineComparer.h"

#include "compare/ByteAppender.h"
#include "compare/LineScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <string_view>
#include <vector>

namespace lumvo::compare {

namespace {

constexpr quint64 mixMultiplier = 0x9E3779B97F4A7C15ull;

quint64 mix(quint64 x) {
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 31);
}

// A hash of the line as it is compared, eight bytes at a time. Equal hashes are confirmed on the bytes.
quint64 hashExact(const char* p, qsizetype n) {
    quint64 h = mixMultiplier ^ quint64(n);
    for (; n >= 8; p += 8, n -= 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        h = mix(h ^ v);
    }
    if (n > 0) {
        quint64 v = 0;
        std::memcpy(&v, p, size_t(n));
        h = mix(h ^ v ^ mixMultiplier);
    }
    return h;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The same with runs of spaces and tabs taken as one space.
quint64 hashCollapsed(const char* p, qsizetype n) {
    quint64 h = 0xCBF29CE484222325ull;
    for (qsizetype k = 0; k < n; ++k) {
        char c = p[k];
        if (isBlank(c)) {
            while (k + 1 < n && isBlank(p[k + 1]))
                ++k;
            c = ' ';
        }
        h = (h ^ quint64(quint8(c))) * 0x100000001B3ull;
    }
    return mix(h);
}

bool equalCollapsed(QByteArrayView a, QByteArrayView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool blankA = isBlank(a[i]);
        if (blankA != isBlank(b[j]))
            return false;
        if (blankA) {
            while (i < a.size() && isBlank(a[i]))
                ++i;
            while (j < b.size() && isBlank(b[j]))
                ++j;
            continue;
        }
        if (a[i] != b[j])
            return false;
        ++i;
        ++j;
    }
    return i == a.size() && j == b.size();
}

// The lines of one copy, split as everywhere else (CR LF, a lone CR and a lone LF each end a line), with a
// 32-bit hash of each line's compared form: eight bytes per line for copies under 4 GB.
class CopyLines {
public:
    CopyLines(QByteArrayView text, bool ignoreSpaces) : text_(text), wide_(text.size() > qsizetype(UINT32_MAX)) {
        const size_t expected = size_t(text.size() / 24 + 16);
        hashes_.reserve(expected);
        if (wide_)
            wideStarts_.reserve(expected);
        else
            narrowStarts_.reserve(expected);
        scanLines(text, [&](QByteArrayView line) {
            addStart(line.data() - text.data());
            const quint64 h =
                ignoreSpaces ? hashCollapsed(line.data(), line.size()) : hashExact(line.data(), line.size());
            hashes_.push_back(quint32(h ^ (h >> 32)));
        });
        addStart(text.size());
    }

    qsizetype count() const { return qsizetype(hashes_.size()); }
    quint32 hash(qsizetype i) const { return hashes_[size_t(i)]; }
    QByteArrayView line(qsizetype i) const { return lineBetween(text_, start(i), start(i + 1)); }

private:
    void addStart(qsizetype at) {
        if (wide_)
            wideStarts_.push_back(at);
        else
            narrowStarts_.push_back(quint32(at));
    }
    qsizetype start(qsizetype i) const { return wide_ ? wideStarts_[size_t(i)] : qsizetype(narrowStarts_[size_t(i)]); }

    QByteArrayView text_;
    bool wide_;
    std::vector<quint32> narrowStarts_; // count() + 1 entries: the last is the end of the text
    std::vector<qsizetype> wideStarts_; // the same for a copy of 4 GB or more
    std::vector<quint32> hashes_;
};

class LineMatcher {
public:
    LineMatcher(const CopyLines& a, const CopyLines& b, bool ignoreSpaces)
        : a_(a), b_(b), ignoreSpaces_(ignoreSpaces) {}

    bool same(qsizetype i, qsizetype j) const { return a_.hash(i) == b_.hash(j) && sameText(a_.line(i), b_.line(j)); }
    bool sameInB(qsizetype j, qsizetype k) const {
        return b_.hash(j) == b_.hash(k) && sameText(b_.line(j), b_.line(k));
    }

private:
    bool sameText(QByteArrayView x, QByteArrayView y) const { return ignoreSpaces_ ? equalCollapsed(x, y) : x == y; }

    const CopyLines& a_;
    const CopyLines& b_;
    bool ignoreSpaces_;
};

// The nearest matching pair within the window from the differing lines i and j: the smallest sum of the two
// distances, and among equal sums the smaller distance in the original. Most differences are a few lines long,
// so the pairs are tried by growing sum first; a longer one is looked up through a small table of the second
// file's window.
class Resynchroniser {
public:
    Resynchroniser(const CopyLines& a, const CopyLines& b, const LineMatcher& match) : a_(a), b_(b), match_(match) {}

    // false when no pair matches; otherwise the two distances.
    bool find(qsizetype i, qsizetype j, qsizetype& bestA, qsizetype& bestB) {
        const qsizetype limitA = std::min<qsizetype>(resyncWindow, a_.count() - 1 - i);
        const qsizetype limitB = std::min<qsizetype>(resyncWindow, b_.count() - 1 - j);
        for (qsizetype sum = 0; sum <= nearSums; ++sum) {
            for (qsizetype dA = std::max<qsizetype>(0, sum - limitB); dA <= std::min(sum, limitA); ++dA) {
                if (match_.same(i + dA, j + sum - dA)) {
                    bestA = dA;
                    bestB = sum - dA;
                    return true;
                }
            }
        }
        return findFar(i, j, limitA, limitB, bestA, bestB);
    }

private:
    static constexpr qsizetype nearSums = 6;
    static constexpr size_t slotCount = 512; // a power of two above twice the window
    struct Slot {
        quint32 hash = 0;
        int distance = 0;
        int search = -1;
    };

    bool findFar(qsizetype i, qsizetype j, qsizetype limitA, qsizetype limitB, qsizetype& bestA, qsizetype& bestB) {
        ++search_;
        // The nearest position of each distinct line of the second file's window.
        for (qsizetype dB = 0; dB <= limitB; ++dB) {
            const quint32 h = b_.hash(j + dB);
            for (size_t s = h & (slotCount - 1);; s = (s + 1) & (slotCount - 1)) {
                Slot& slot = slots_[s];
                if (slot.search != search_) {
                    slot = {h, int(dB), search_};
                    break;
                }
                if (slot.hash == h && match_.sameInB(j + slot.distance, j + dB))
                    break; // a nearer copy of the line is held already
            }
        }
        bool found = false;
        for (qsizetype dA = 0; dA <= limitA; ++dA) {
            if (found && dA >= bestA + bestB)
                break; // no later pair can have a smaller sum
            const quint32 h = a_.hash(i + dA);
            for (size_t s = h & (slotCount - 1); slots_[s].search == search_; s = (s + 1) & (slotCount - 1)) {
                const Slot& slot = slots_[s];
                if (slot.hash != h || !match_.same(i + dA, j + slot.distance))
                    continue;
                if (!found || dA + slot.distance < bestA + bestB) {
                    bestA = dA;
                    bestB = slot.distance;
                    found = true;
                }
                break;
            }
        }
        return found;
    }

    const CopyLines& a_;
    const CopyLines& b_;
    const LineMatcher& match_;
    std::array<Slot, slotCount> slots_{};
    int search_ = 0;
};

// The shown text never carries what the report's reader takes for structure: five stars in a row would
// change its block marker and a verdict text would end the compare. "*" is written as "+", and a verdict
// is broken by one character.
void appendShownText(ByteAppender& out, QByteArrayView text) {
    constexpr std::string_view noDifferences = "FC: no differences encountered";
    constexpr std::string_view resyncFailed = "Resync Failed.  Files are too different";
    const std::string_view view(text.data(), size_t(text.size()));
    const bool plain = view.find('*') == view.npos &&
                       (view.size() < noDifferences.size() ||
                        (view.find(noDifferences) == view.npos && view.find(resyncFailed) == view.npos));
    if (plain) {
        out.append(text);
        return;
    }
    QByteArray shown = text.toByteArray();
    shown.replace('*', '+');
    shown.replace("FC: no differences encountered", "FC; no differences encountered");
    shown.replace("Resync Failed.  Files are too different", "Resync Failed,  Files are too different");
    out.append(shown);
}

void appendShownLine(ByteAppender& out, qsizetype number, QByteArrayView text) {
    char digits[24];
    int at = int(sizeof digits);
    do {
        digits[--at] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (int(sizeof digits) - at < 5)
        digits[--at] = ' ';
    out.append(digits + at, qsizetype(sizeof digits) - at);
    out.append(":  ", 3);
    appendShownText(out, text);
    out.append("\r\n", 2);
}

// Lines from..to (0-based, inclusive) of one side; an empty range shows nothing.
void appendSide(ByteAppender& out, const CopyLines& lines, qsizetype from, qsizetype to) {
    if (to < from)
        return;
    appendShownLine(out, from + 1, lines.line(from));
    if (to - from >= 2)
        out.append("...\r\n", 5);
    if (to > from)
        appendShownLine(out, to + 1, lines.line(to));
}

} // namespace

ComparerReport compareCopies(const ComparerInput& input, const std::atomic<bool>* stop) {
    ComparerReport report;
    report.text = "Comparing files " + input.firstName + " and " + input.secondName + "\r\n";
    ByteAppender out(report.text, input.first.size() / 4 + 1024);

    // Large copies are split and hashed side by side.
    std::future<CopyLines> secondLines;
    if (input.second.size() >= (1 << 20))
        secondLines = std::async(std::launch::async, [&input] { return CopyLines(input.second, input.ignoreSpaces); });
    const CopyLines a(input.first, input.ignoreSpaces);
    const CopyLines b = secondLines.valid() ? secondLines.get() : CopyLines(input.second, input.ignoreSpaces);
    const LineMatcher match(a, b, input.ignoreSpaces);
    Resynchroniser resync(a, b, match);
    const qsizetype na = a.count();
    const qsizetype nb = b.count();
    const QByteArray firstHeader = "***** " + input.firstName + "\r\n";
    const QByteArray secondHeader = "***** " + input.secondName + "\r\n";

    bool anyBlock = false;
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype searches = 0;
    for (;;) {
        while (i < na && j < nb && match.same(i, j)) {
            ++i;
            ++j;
        }
        if (i == na && j == nb)
            break;
        if (stop && (++searches & 0xff) == 0 && stop->load(std::memory_order_relaxed)) {
            out.finish();
            report.outcome = ComparerOutcome::Stopped;
            return report;
        }
        qsizetype bestA = -1;
        qsizetype bestB = -1;
        const bool found = i < na && j < nb && resync.find(i, j, bestA, bestB);
        qsizetype endA;
        qsizetype endB;
        if (found) {
            endA = i + bestA;
            endB = j + bestB;
        } else if (i == na || j == nb || (na - i <= resyncWindow && nb - j <= resyncWindow)) {
            // One file has ended, or both end within the window without meeting again: the rest differs.
            endA = na - 1;
            endB = nb - 1;
        } else {
            out.append(resyncFailedVerdict);
            out.append("\r\n");
            out.finish();
            report.outcome = ComparerOutcome::ResyncFailed;
            return report;
        }
        out.append(firstHeader);
        appendSide(out, a, i > 0 ? i - 1 : i, endA);
        out.append(secondHeader);
        appendSide(out, b, j > 0 ? j - 1 : j, endB);
        out.append("*****\r\n\r\n", 9);
        anyBlock = true;
        if (!found)
            break;
        i = endA;
        j = endB;
    }
    if (!anyBlock) {
        out.append(noDifferencesVerdict);
        out.append("\r\n");
        out.finish();
        report.outcome = ComparerOutcome::NoDifferences;
    } else {
        out.finish();
        report.outcome = ComparerOutcome::Differences;
    }
    return report;
}

} // namespace lumvo::compare
