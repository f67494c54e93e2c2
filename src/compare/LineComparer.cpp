#include "compare/LineComparer.h"

#include "foundation/FileLines.h"

#include <QHash>

#include <vector>

namespace lumvo::compare {

namespace {

// Runs of spaces and tabs become one space; line endings stay, so line numbers do not move.
QByteArray collapseSpaces(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    bool inRun = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            if (!inRun)
                out.append(' ');
            inRun = true;
        } else {
            out.append(c);
            inRun = false;
        }
    }
    return out;
}

// Every distinct line of both texts gets a number, so the search compares integers. An open-addressing
// table of line numbers keeps this to a few bytes per line (a node per line would outweigh the files).
struct LineKeys {
    std::vector<int> a;
    std::vector<int> b;
    int distinct = 0;
};

LineKeys keyLines(QByteArrayView textA, const LineIndex& linesA, QByteArrayView textB, const LineIndex& linesB) {
    const qsizetype na = linesA.count();
    const qsizetype total = na + linesB.count();
    size_t slotCount = 16;
    while (slotCount < size_t(total + total / 2))
        slotCount *= 2;
    const size_t mask = slotCount - 1;
    std::vector<int> table(slotCount, 0); // id + 1 of the line held there, 0 for a free slot
    std::vector<int> representative;      // per id: a line holding it, numbered across both texts
    const auto lineAt = [&](qsizetype global) {
        return global < na ? linesA.line(textA, global) : linesB.line(textB, global - na);
    };
    LineKeys keys;
    keys.a.reserve(size_t(na));
    keys.b.reserve(size_t(total - na));
    for (qsizetype global = 0; global < total; ++global) {
        const QByteArrayView line = lineAt(global);
        size_t slot = qHash(line) & mask;
        int id;
        for (;;) {
            if (table[slot] == 0) {
                id = int(representative.size());
                representative.push_back(int(global));
                table[slot] = id + 1;
                break;
            }
            id = table[slot] - 1;
            if (lineAt(representative[size_t(id)]) == line)
                break;
            slot = (slot + 1) & mask;
        }
        (global < na ? keys.a : keys.b).push_back(id);
    }
    keys.distinct = int(representative.size());
    return keys;
}

// The shown text never carries what the report's reader takes for structure: five stars in a row would
// change its block marker and a verdict text would end the compare. "*" is written as "+", and a verdict
// is broken by one character.
void appendShownText(QByteArray& out, QByteArrayView text) {
    QByteArray shown = text.toByteArray();
    shown.replace('*', '+');
    shown.replace("FC: no differences encountered", "FC; no differences encountered");
    shown.replace("Resync Failed.  Files are too different", "Resync Failed,  Files are too different");
    out.append(shown);
}

void appendShownLine(QByteArray& out, qsizetype number, QByteArrayView text) {
    QByteArray digits = QByteArray::number(number);
    if (digits.size() < 5)
        out.append(QByteArray(5 - digits.size(), ' '));
    out.append(digits);
    out.append(":  ");
    appendShownText(out, text);
    out.append("\r\n");
}

// Lines from..to (0-based, inclusive) of one side; an empty range shows nothing.
void appendSide(QByteArray& out, QByteArrayView bytes, const LineIndex& lines, qsizetype from, qsizetype to) {
    if (to < from)
        return;
    appendShownLine(out, from + 1, lines.line(bytes, from));
    if (to - from >= 2)
        out.append("...\r\n");
    if (to > from)
        appendShownLine(out, to + 1, lines.line(bytes, to));
}

} // namespace

ComparerReport compareCopies(const ComparerInput& input, const std::atomic<bool>* stop) {
    ComparerReport report;
    QByteArray& out = report.text;
    out = "Comparing files " + input.firstName + " and " + input.secondName + "\r\n";

    // Keys come from the compared form of the text, the shown lines from the copies themselves.
    QByteArray collapsed[2];
    QByteArrayView compared[2] = {input.first, input.second};
    if (input.ignoreSpaces) {
        collapsed[0] = collapseSpaces(input.first);
        collapsed[1] = collapseSpaces(input.second);
        compared[0] = collapsed[0];
        compared[1] = collapsed[1];
    }
    const LineIndex linesA(input.first);
    const LineIndex linesB(input.second);
    LineKeys keys;
    if (input.ignoreSpaces)
        keys = keyLines(compared[0], LineIndex(compared[0]), compared[1], LineIndex(compared[1]));
    else
        keys = keyLines(input.first, linesA, input.second, linesB);
    const std::vector<int>& a = keys.a;
    const std::vector<int>& b = keys.b;
    const qsizetype na = qsizetype(a.size());
    const qsizetype nb = qsizetype(b.size());

    // Nearest position (0..resyncWindow) of each key in the second file's window, stamped per search.
    std::vector<int> nearestB(size_t(keys.distinct), 0);
    std::vector<int> stamp(size_t(keys.distinct), -1);

    bool anyBlock = false;
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype searches = 0;
    for (;;) {
        while (i < na && j < nb && a[size_t(i)] == b[size_t(j)]) {
            ++i;
            ++j;
        }
        if (i == na && j == nb)
            break;
        if (stop && (++searches & 0xff) == 0 && stop->load(std::memory_order_relaxed)) {
            report.outcome = ComparerOutcome::Stopped;
            return report;
        }
        // Resynchronise on the nearest matching pair within the window: the smallest sum of the distances
        // from the two differing lines, and among equal sums the smaller distance in the original.
        qsizetype bestA = -1;
        qsizetype bestB = -1;
        if (i < na && j < nb) {
            const qsizetype limitB = std::min<qsizetype>(resyncWindow, nb - 1 - j);
            for (qsizetype d = limitB; d >= 0; --d) {
                const int k = b[size_t(j + d)];
                nearestB[size_t(k)] = int(d);
                stamp[size_t(k)] = int(j); // j grows from search to search, so it tells this search apart
            }
            const qsizetype limitA = std::min<qsizetype>(resyncWindow, na - 1 - i);
            for (qsizetype d = 0; d <= limitA; ++d) {
                const int k = a[size_t(i + d)];
                if (stamp[size_t(k)] != j)
                    continue;
                const qsizetype sum = d + nearestB[size_t(k)];
                if (bestA < 0 || sum < bestA + bestB) {
                    bestA = d;
                    bestB = nearestB[size_t(k)];
                }
            }
        }
        qsizetype endA;
        qsizetype endB;
        if (bestA >= 0) {
            endA = i + bestA;
            endB = j + bestB;
        } else if (i == na || j == nb || (na - i <= resyncWindow && nb - j <= resyncWindow)) {
            // One file has ended, or both end within the window without meeting again: the rest differs.
            endA = na - 1;
            endB = nb - 1;
        } else {
            out.append(resyncFailedVerdict);
            out.append("\r\n");
            report.outcome = ComparerOutcome::ResyncFailed;
            return report;
        }
        out.append("***** " + input.firstName + "\r\n");
        appendSide(out, input.first, linesA, i > 0 ? i - 1 : i, endA);
        out.append("***** " + input.secondName + "\r\n");
        appendSide(out, input.second, linesB, j > 0 ? j - 1 : j, endB);
        out.append("*****\r\n\r\n");
        anyBlock = true;
        if (bestA < 0)
            break;
        i = endA;
        j = endB;
    }
    if (!anyBlock) {
        out.append(noDifferencesVerdict);
        out.append("\r\n");
        report.outcome = ComparerOutcome::NoDifferences;
    } else {
        report.outcome = ComparerOutcome::Differences;
    }
    return report;
}

} // namespace lumvo::compare
