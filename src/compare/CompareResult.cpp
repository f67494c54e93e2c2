#include "compare/CompareResult.h"

#include "compare/LineComparer.h"
#include "compare/LineScan.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <cstring>

namespace lumvo::compare {

void CompareGrid::clear() {
    bytes_.clear();
    lineStarts_.clear();
    rows_.assign(1, headerRow);
    colours_.assign(1, colourUnchanged);
}

void CompareGrid::setFile(QByteArray bytes) {
    bytes_ = std::move(bytes);
    lineStarts_.clear();
    lineStarts_.reserve(size_t(bytes_.size() / 24 + 16));
    scanLines(bytes_, [&](QByteArrayView line) { lineStarts_.push_back(line.data() - bytes_.constData()); });
    lineStarts_.push_back(bytes_.size());
}

void CompareGrid::appendLine(qsizetype lineIndex, std::uint8_t colour) {
    rows_.push_back(std::int32_t(lineIndex));
    colours_.push_back(colour);
}

void CompareGrid::reserveRows(qsizetype rows) {
    rows_.reserve(size_t(rows) + 1);
    colours_.reserve(size_t(rows) + 1);
}

QByteArrayView CompareGrid::text(qsizetype row) const {
    const std::int32_t line = rows_[size_t(row)];
    if (line == placeholderRow)
        return placeholder_;
    if (line == headerRow)
        return {};
    return lineBetween(bytes_, lineStarts_[size_t(line)], lineStarts_[size_t(line) + 1]);
}

bool CompareGrid::setColour(qsizetype row, std::uint8_t colour) {
    if (row < 0 || row >= rowCount())
        return false;
    colours_[size_t(row)] = colour;
    return true;
}

namespace {

int codeAt(QByteArrayView text, qsizetype i) {
    return quint8(text[i]);
}
int codeAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}

// The leading decimal number of a text after its leading spaces; 0 when it has none.
template <typename Text> qint64 numericValue(Text text) {
    qsizetype i = 0;
    while (i < text.size() && codeAt(text, i) == ' ')
        ++i;
    qint64 value = 0;
    for (; i < text.size() && codeAt(text, i) >= '0' && codeAt(text, i) <= '9'; ++i) {
        if (value < (qint64(1) << 50))
            value = value * 10 + (codeAt(text, i) - '0');
    }
    return value;
}

qint64 numberBeforeColon(QByteArrayView cell, bool& found) {
    const qsizetype colon = cell.indexOf(':');
    found = colon >= 0;
    return found ? numericValue(cell.first(colon)) : 0;
}

// "first,last" as a difference list entry; last is left out when negative.
QString entryText(qint64 first, qint64 last) {
    char text[48];
    int size = 0;
    const auto put = [&](qint64 value) {
        char digits[24];
        int at = int(sizeof digits);
        do {
            digits[--at] = char('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (at < int(sizeof digits))
            text[size++] = digits[at++];
    };
    put(first);
    text[size++] = ',';
    if (last >= 0)
        put(last);
    return QString::fromLatin1(text, size);
}

// One block of the report into the lists and colours; false when a shown row lies outside its grid.
bool processBlock(const QByteArrayView (&cells)[2][4], CompareResult& result) {
    for (int s = 0; s < 2; ++s) {
        CompareGrid& grid = result.grids[s];
        const QByteArrayView* cell = cells[s];
        if (cell[1] == "..." || cell[2] == "..." || cell[3] == "...") {
            bool firstFound = false;
            bool lastFound = false;
            const qint64 first = numberBeforeColon(cell[1], firstFound);
            const qint64 last = numberBeforeColon(cell[3], lastFound);
            if (!firstFound || !lastFound)
                continue;
            result.differences[s].append(entryText(first, last));
            if (last > first) {
                for (qint64 row = first; row <= last; ++row) {
                    if (!grid.setColour(row, colourDifferent))
                        return false;
                }
            }
            continue;
        }
        int m = 0;
        for (int j = 1; j <= 3; ++j)
            m += cell[j].isEmpty() ? 0 : 1;
        QString entry;
        qint64 firstNumber = -1;
        for (int j = 1; j <= m; ++j) {
            bool found = false;
            const qint64 num = numberBeforeColon(cell[j], found);
            if (!found)
                continue;
            if (j == 1) {
                firstNumber = num;
                entry = entryText(num, m == 1 ? num : -1);
            } else if (j == m) {
                entry = firstNumber >= 0 ? entryText(firstNumber, num) : entry + QString::number(num);
            }
            if (!grid.setColour(num, colourDifferent))
                return false;
        }
        result.differences[s].append(entry);
    }
    return true;
}

// Latin-1 letters fold to small letters, as Qt's case-insensitive byte compare folds them.
quint8 folded(char c) {
    const quint8 u = quint8(c);
    return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) ? quint8(u + 0x20) : u;
}

bool sameIgnoringCase(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    qsizetype k = 0;
    // Eight equal bytes at a time; only where they differ are the letters folded.
    for (; k + 8 <= a.size(); k += 8) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a.data() + k, 8);
        std::memcpy(&y, b.data() + k, 8);
        if (x == y)
            continue;
        for (qsizetype m = k; m < k + 8; ++m) {
            if (folded(a[m]) != folded(b[m]))
                return false;
        }
    }
    for (; k < a.size(); ++k) {
        if (a[k] != b[k] && folded(a[k]) != folded(b[k]))
            return false;
    }
    return true;
}

// The stars of the report, found sixteen bytes at a time across line ends: most lines hold none.
class StarRuns {
public:
    explicit StarRuns(QByteArrayView report)
        : end_(report.data() + report.size()), next_(findEither(report.data(), end_, '*', '*')) {}

    // The longest run of stars in the line; the lines are asked in order.
    qsizetype longestIn(QByteArrayView line) {
        const char* const lineEnd = line.data() + line.size();
        if (next_ && next_ < line.data())
            next_ = findEither(line.data(), end_, '*', '*');
        qsizetype longest = 0;
        while (next_ && next_ < lineEnd) {
            const char* run = next_;
            while (run < lineEnd && *run == '*')
                ++run;
            longest = std::max(longest, qsizetype(run - next_));
            next_ = findEither(run, end_, '*', '*');
        }
        return longest;
    }

private:
    const char* end_;
    const char* next_;
};

} // namespace

ReadOutcome readCompareReport(QByteArrayView report, const std::array<QByteArray, 2>& names, CompareResult& result,
                              bool& stopRequested, const std::function<void()>& letEventsRun) {
    qint64 lineCounter = 0;
    QByteArray marker;
    int side = 0;
    int n = 0;
    QByteArrayView cells[2][4]; // views into the report, which outlives the reading
    StarRuns starRuns(report);
    QByteArray headers[2] = {names[0], names[1]}; // marker + name, rebuilt when the marker changes
    bool aborted = false;
    scanLines(report, [&](QByteArrayView line) {
        if (aborted)
            return;
        // Events run once every few lines; the stop request can only come from them (or from the report's
        // own "Resync Failed" line), so it is still tested at the line after each chance.
        if (letEventsRun && lineCounter % 64 == 0)
            letEventsRun();
        ++lineCounter;
        if (const qsizetype stars = starRuns.longestIn(line); stars >= 5) {
            const QByteArrayView now = stars >= 6 ? "****** " : "***** ";
            if (now != marker) {
                marker = now.toByteArray();
                headers[0] = marker + names[0];
                headers[1] = marker + names[1];
            }
        }
        if (stopRequested) {
            aborted = true;
            return;
        }
        if (lineCounter == 1)
            return;
        // Shown lines start with blanks or digits, headers with a star: most lines fail at the first byte.
        // Most lines differ from a header in their length or their first byte.
        const auto isHeader = [&](const QByteArray& header) {
            return line.size() == header.size() && (header.isEmpty() || header[0] != '*' || line[0] == '*') &&
                   sameIgnoringCase(line, header);
        };
        if (isHeader(headers[0])) {
            side = 0;
            n = 0;
        } else if (isHeader(headers[1])) {
            side = 1;
            n = 0;
        } else if (line == resyncFailedVerdict) {
            platform::prompts().message(QString::fromLatin1(line), platform::Buttons::Ok, platform::Icon::Information,
                                        platform::programTitle());
            stopRequested = true;
        } else if (line.isEmpty()) {
            for (auto& sideCells : cells)
                for (auto& c : sideCells)
                    c = {};
        } else if (!marker.isEmpty() && line == QByteArrayView(marker).chopped(1)) {
            if (!processBlock(cells, result))
                aborted = true;
            n = 0;
        } else {
            ++n;
            if (n > 3) {
                aborted = true;
                return;
            }
            cells[side][n] = line;
        }
    });
    return aborted ? ReadOutcome::Aborted : ReadOutcome::Completed;
}

void secondPass(const QStringList (&differences)[2], AlignmentGrids& grids) {
    qint64 shift[2] = {0, 0};
    qint64 first[2] = {0, 0};
    qint64 last[2] = {0, 0};
    for (qsizetype k = 0; k < differences[0].size(); ++k) {
        for (int s = 0; s < 2; ++s) {
            const QString entry = k < differences[s].size() ? differences[s][k] : QString();
            const qsizetype comma = entry.indexOf(',');
            if (comma < 0)
                continue; // this side keeps the previous block's numbers
            first[s] = numericValue(QStringView(entry).first(comma));
            last[s] = numericValue(QStringView(entry).sliced(comma + 1));
        }
        for (int s = 0; s < 2; ++s) {
            first[s] += shift[s];
            last[s] += shift[s];
        }
        if (first[0] != first[1])
            continue; // the block stays as the reading coloured it
        const auto markEdges = [&] {
            grids.setColour(0, first[0], colourUnchanged);
            grids.setColour(0, last[0], colourUnchanged);
            grids.setColour(1, first[1], colourUnchanged);
            grids.setColour(1, last[1], colourUnchanged);
        };
        if (last[0] == last[1]) {
            markEdges();
            continue;
        }
        // Placeholders go into the grid whose side shows fewer lines.
        const int shorter = last[0] > last[1] ? 1 : 0;
        const qint64 d = last[1 - shorter] - last[shorter];
        shift[shorter] += d;
        markEdges();
        for (qint64 r = first[0] + 1; r <= first[0] + d; ++r) {
            grids.insertPlaceholder(shorter, r);
            grids.setColour(shorter, r, colourInserted);
            grids.setColour(1 - shorter, r, colourInserted);
        }
    }
}

namespace {

// The aligned rows of one grid, built front to back: rows before the latest insertion are final in out,
// the rows after it are still the grid's own rows from copied on. An insertion before rows already built
// (a report whose blocks go backwards) is inserted in place, so the result is always that of the inserts.
class OnePassGrid {
public:
    explicit OnePassGrid(CompareGrid& grid) : rows_(grid.rowsForAlignment()), colours_(grid.coloursForAlignment()) {}

    qsizetype rowCount() const { return qsizetype(out_.size()) + qsizetype(rows_.size()) - copied_; }

    void setColour(qsizetype row, std::uint8_t colour) {
        if (row < 0 || row >= rowCount())
            return;
        if (row < qsizetype(out_.size()))
            outColours_[size_t(row)] = colour;
        else
            colours_[size_t(copied_ + row - qsizetype(out_.size()))] = colour;
    }

    void insertPlaceholder(qsizetype row) {
        if (row < 0 || row > rowCount())
            return;
        if (row < qsizetype(out_.size())) {
            out_.insert(out_.begin() + row, CompareGrid::placeholderRow);
            outColours_.insert(outColours_.begin() + row, colourUnchanged);
            return;
        }
        copyUpTo(row);
        out_.push_back(CompareGrid::placeholderRow);
        outColours_.push_back(colourUnchanged);
    }

    void finish() {
        if (out_.empty())
            return; // nothing inserted: the rows are already aligned
        copyUpTo(rowCount());
        rows_.swap(out_);
        colours_.swap(outColours_);
    }

private:
    void copyUpTo(qsizetype row) {
        if (out_.empty()) {
            out_.reserve(rows_.size() + rows_.size() / 8);
            outColours_.reserve(out_.capacity());
        }
        const qsizetype take = row - qsizetype(out_.size());
        out_.insert(out_.end(), rows_.begin() + copied_, rows_.begin() + copied_ + take);
        outColours_.insert(outColours_.end(), colours_.begin() + copied_, colours_.begin() + copied_ + take);
        copied_ += take;
    }

    std::vector<std::int32_t>& rows_;
    std::vector<std::uint8_t>& colours_;
    std::vector<std::int32_t> out_;
    std::vector<std::uint8_t> outColours_;
    qsizetype copied_ = 0;
};

class OnePassGrids final : public AlignmentGrids {
public:
    explicit OnePassGrids(CompareResult& result) : grids_{OnePassGrid(result.grids[0]), OnePassGrid(result.grids[1])} {}
    void setColour(int grid, qsizetype row, std::uint8_t colour) override { grids_[grid].setColour(row, colour); }
    void insertPlaceholder(int grid, qsizetype row) override { grids_[grid].insertPlaceholder(row); }
    void finish() {
        grids_[0].finish();
        grids_[1].finish();
    }

private:
    OnePassGrid grids_[2];
};

} // namespace

void secondPass(CompareResult& result) {
    OnePassGrids grids(result);
    secondPass(result.differences, grids);
    grids.finish();
}

} // namespace lumvo::compare
