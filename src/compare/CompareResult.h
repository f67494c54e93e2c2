#pragma once
// The compare result the compare window shows and prints: two grids (original and modified), the two
// difference lists, the current and last difference. The grids may hold up to ten million rows, so a grid
// keeps its file's bytes once with the line offsets, one colour byte per row (an index into the three
// compare colours) and marks for the placeholder rows; a row's text is looked up when it is shown.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace lumvo::compare {

enum CompareColour : std::uint8_t { colourUnchanged = 0, colourDifferent = 1, colourInserted = 2 };

class CompareGrid {
public:
    static constexpr std::int32_t headerRow = -2;
    static constexpr std::int32_t placeholderRow = -1;

    explicit CompareGrid(QByteArray placeholder = {}) : placeholder_(std::move(placeholder)) { clear(); }

    // Only the fixed header row stays; the file is forgotten.
    void clear();
    // The file whose lines the rows show; rows are added with appendLine.
    void setFile(QByteArray bytes);
    qsizetype fileLineCount() const { return lineStarts_.empty() ? 0 : qsizetype(lineStarts_.size()) - 1; }
    void appendLine(qsizetype lineIndex, std::uint8_t colour = colourUnchanged);
    void reserveRows(qsizetype rows);

    qsizetype rowCount() const { return qsizetype(rows_.size()); } // the header row included
    // The row's text: the file line, the placeholder ("<<" or ">>"), or empty for the header row.
    QByteArrayView text(qsizetype row) const;
    bool isPlaceholder(qsizetype row) const { return rows_[size_t(row)] == placeholderRow; }
    std::uint8_t colour(qsizetype row) const { return colours_[size_t(row)]; }
    bool setColour(qsizetype row, std::uint8_t colour); // false when the row is outside the grid
    const QByteArray& placeholder() const { return placeholder_; }

    // Rows and colours replaced at once by the alignment.
    std::vector<std::int32_t>& rowsForAlignment() { return rows_; }
    std::vector<std::uint8_t>& coloursForAlignment() { return colours_; }

private:
    QByteArray placeholder_;
    QByteArray bytes_;
    std::vector<qsizetype> lineStarts_;
    std::vector<std::int32_t> rows_;    // per row: line index, placeholderRow or headerRow
    std::vector<std::uint8_t> colours_; // per row
};

struct CompareResult {
    CompareGrid grids[2] = {CompareGrid(">>"), CompareGrid("<<")};
    QStringList differences[2]; // "first,last" per block, in each file's own numbering
    int currentDifference = 0;
    int lastDifference = -1;
    std::array<std::uint32_t, 3> colours = {16777215u, 255u, 65280u}; // unchanged, different, inserted
};

// Reads the comparer's report into the difference lists and colours the shown rows. names are the two
// copies' names as the report's block headers carry them. letEventsRun is called every few lines and may set
// stopRequested (the Stop button is among the events it lets run); stopRequested is tested after it and set
// by the "Resync Failed" line.
enum class ReadOutcome { Completed, Aborted };
ReadOutcome readCompareReport(QByteArrayView report, const std::array<QByteArray, 2>& names, CompareResult& result,
                              bool& stopRequested, const std::function<void()>& letEventsRun = {});

// The grid operations the alignment uses; a failed operation is skipped by the alignment.
class AlignmentGrids {
public:
    virtual ~AlignmentGrids() = default;
    virtual void setColour(int grid, qsizetype row, std::uint8_t colour) = 0;
    virtual void insertPlaceholder(int grid, qsizetype row) = 0;
};

// The alignment: placeholder rows right after the first shown line of each block, on the side with fewer
// lines, as the row-by-row inserts of the difference lists say.
void secondPass(const QStringList (&differences)[2], AlignmentGrids& grids);
// The same on the result's grids, building each grid's aligned rows in one pass.
void secondPass(CompareResult& result);

} // namespace lumvo::compare
