/*
 * Checks how a comparer's report becomes two grids whose rows stand side by side. The first test
 * passes hand-written reports to readCompareReport(), which fills the difference lists and
 * colours, and then to secondPass(), which puts in placeholder rows so that equal lines meet
 * again. The second test runs secondPass() on generated block lists and compares the grids with a
 * plain reference that inserts rows one at a time. In both, the grids must be filled before the
 * report or the lists are applied.
 */
#include "compare/CompareResult.h"

#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <random>

namespace lumvo::compare {
namespace {

void fill(CompareGrid& grid, const QByteArray& lines) {
    grid.clear();
    grid.setFile(lines);
    // Row 0 is the header, so file line i, counted from 0, lands in row i + 1, the same number the
    // report gives it.
    for (qsizetype i = 0; i < grid.fileLineCount(); ++i)
        grid.appendLine(i);
}

// Rows after the header as "text colour" words: "B0 >>2 X1".
QByteArray shown(const CompareGrid& grid) {
    QByteArrayList words;
    // Text and colour are joined without a gap: "82" is the line "8" in colour 2, and ">>2" or
    // "<<2" is a placeholder in the left or right grid.
    for (qsizetype r = 1; r < grid.rowCount(); ++r)
        words << grid.text(r).toByteArray() + QByteArray::number(grid.colour(r));
    return words.join(' ');
}

QByteArray crlf(QByteArray text) {
    // The text must come in with bare LF; a CR LF already there would gain a second CR.
    return text.replace("\n", "\r\n");
}

TEST(ReadCompareReport, ReadsBlocksAndAlignsRuleForRule) {
    const struct {
        const char* name;
        QByteArray report; // LF here, CR LF in the report
        QByteArray original;
        QByteArray modified;
        bool completed;
        // One "first,last" entry for each block, in the file's own line numbers; a side with a
        // single line repeats its number, as in "7,7". Placeholders from earlier blocks do not
        // change later entries: the second block stays "4,5" although its D has moved to row 6.
        QStringList list0;
        QStringList list1;
        QByteArray grid0;
        QByteArray grid1;
        // The message boxes expected. The resync line brings one either way, but only as the
        // report's last line does reading still complete.
        QStringList boxes;
    } cases[] = {
        {"worked example",
         "Comparing files X and Y\n***** X\n    2:  B\n    3:  C\n***** Y\n    2:  B\n...\n    5:  C\n*****\n\n",
         "A\nB\nC\nD",
         "A\nB\nX\nY\nC\nD",
         true,
         {"2,3"},
         {"2,5"},
         "A0 B0 >>2 >>2 C0 D0",
         "A0 B0 X2 Y2 C0 D0",
         {}},
        {"one-line side reads 7,7",
         "h\n***** X\n    7:  7\n    8:  8\n***** Y\n    7:  7\n*****\n\n",
         "1\n2\n3\n4\n5\n6\n7\n8",
         "1\n2\n3\n4\n5\n6\n7",
         true,
         {"7,8"},
         {"7,7"},
         "10 20 30 40 50 60 70 82",
         "10 20 30 40 50 60 70 <<2",
         {}},
        {"second block shifted, entries not",
         "h\n***** X\n    2:  B\n    3:  C\n***** Y\n    2:  B\n...\n    5:  C\n*****\n\n"
         "***** X\n    4:  D\n    5:  E\n***** Y\n    6:  D\n...\n    8:  E\n*****\n\n",
         "A\nB\nC\nD\nE\nF",
         "A\nB\nX\nY\nC\nD\nZ\nE\nF",
         true,
         {"2,3", "4,5"},
         {"2,5", "6,8"},
         "A0 B0 >>2 >>2 C0 D0 >>2 E0 F0",
         "A0 B0 X2 Y2 C0 D0 Z2 E0 F0",
         {}},
        {"dots with equal numbers colour nothing",
         "h\n***** X\n    3:  C\n...\n    3:  C\n***** Y\n    4:  Q\n*****\n\n",
         "A\nB\nC\nD",
         "A\nB\nC\nQ",
         true,
         {"3,3"},
         {"4,4"},
         "A0 B0 C0 D0",
         "A0 B0 C0 Q1",
         {}},
        {"six stars in a shown line",
         "h\n***** X\n    2:  (******)\n    3:  C\n***** Y\n    2:  B\n    3:  C\n*****\n\n",
         "A\n(******)\nC",
         "A\nB\nC",
         true,
         {"2,3"},
         {"2,3"},
         "A0 (******)0 C0",
         "A0 B0 C0",
         {}},
        {"six-star markers throughout",
         "h\n****** X\n    2:  B\n    3:  C\n****** Y\n    2:  B\n    3:  D\n******\n\n",
         "A\nB\nC",
         "A\nB\nD",
         true,
         {"2,3"},
         {"2,3"},
         "A0 B0 C0",
         "A0 B0 D0",
         {}},
        {"headers in another letter case",
         "h\n***** x\n    2:  B\n    3:  C\n***** y\n    2:  B\n    3:  D\n*****\n\n",
         "A\nB\nC",
         "A\nB\nD",
         true,
         {"2,3"},
         {"2,3"},
         "A0 B0 C0",
         "A0 B0 D0",
         {}},
        {"only the heading", "Comparing files X and Y\n", "A\nB", "A\nB", true, {}, {}, "A0 B0", "A0 B0", {}},
        {"a fourth line aborts",
         "h\n***** X\n    1:  A\n    2:  B\n    3:  C\n    4:  D\n***** Y\n*****\n\n",
         "A\nB\nC\nD",
         "A",
         false,
         {},
         {},
         "A0 B0 C0 D0",
         "A0",
         {}},
        {"resync line last goes on to the alignment",
         "h\n***** X\n    1:  A\n    2:  B\n***** Y\n    1:  A\n    2:  C\n*****\n\nResync Failed.  Files are too "
         "different.",
         "A\nB",
         "A\nC",
         true,
         {"1,2"},
         {"1,2"},
         "A0 B0",
         "A0 C0",
         {"Resync Failed.  Files are too different."}},
        {"resync line before another aborts",
         "h\nResync Failed.  Files are too different.\n\n",
         "A",
         "A",
         false,
         {},
         {},
         "A0",
         "A0",
         {"Resync Failed.  Files are too different."}},
        {"a shown row outside the grid aborts",
         "h\n***** X\n    9:  A\n***** Y\n    1:  A\n*****\n\n",
         "A",
         "A",
         false,
         {},
         {},
         "A0",
         "A0",
         {}},
    };
    for (const auto& c : cases) {
        test::ScriptedPrompts prompts;
        prompts.setDefaultAnswer(platform::Answer::Ok);
        CompareResult result;
        fill(result.grids[0], c.original);
        fill(result.grids[1], c.modified);
        bool stop = false;
        const ReadOutcome outcome = readCompareReport(crlf(c.report), {"X", "Y"}, result, stop);
        ASSERT_EQ(outcome == ReadOutcome::Completed, c.completed) << c.name;
        // An aborted report is not aligned, so the grids must still look as fill() left them.
        if (outcome == ReadOutcome::Completed)
            secondPass(result);
        EXPECT_EQ(result.differences[0], c.list0) << c.name;
        EXPECT_EQ(result.differences[1], c.list1) << c.name;
        EXPECT_EQ(shown(result.grids[0]), c.grid0) << c.name;
        EXPECT_EQ(shown(result.grids[1]), c.grid1) << c.name;
        EXPECT_EQ(prompts.texts(), c.boxes) << c.name;
    }
}

// The alignment as row-by-row inserts into plain row lists: the form the one-pass build must equal.
class RowInsertGrids final : public AlignmentGrids {
public:
    // Row 0 is the header as in CompareGrid; each pair holds a file line counted from 0, or a
    // marker value for header or placeholder, and the colour.
    std::vector<std::pair<std::int32_t, std::uint8_t>> rows[2];
    // Rows outside the list are ignored, so a block list pointing past the end does no harm to the
    // reference.
    void setColour(int grid, qsizetype row, std::uint8_t colour) override {
        if (row >= 0 && row < qsizetype(rows[grid].size()))
            rows[grid][size_t(row)].second = colour;
    }
    // A row equal to the size is allowed and appends at the end; anything beyond is ignored.
    void insertPlaceholder(int grid, qsizetype row) override {
        if (row >= 0 && row <= qsizetype(rows[grid].size()))
            rows[grid].insert(rows[grid].begin() + row, {CompareGrid::placeholderRow, colourUnchanged});
    }
};

TEST(SecondPass, OnePassEqualsRowInsertsOnGeneratedBlockLists) {
    // The fixed seed gives the same 300 rounds on every run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(34);
    for (int round = 0; round < 300; ++round) {
        CompareResult result;
        RowInsertGrids reference;
        for (int g = 0; g < 2; ++g) {
            const int lines = 1 + int(random() % 60);
            QByteArray text;
            // Each line's text is its own number, so the text of a row later tells which file line
            // ended up there.
            for (int i = 0; i < lines; ++i)
                text += QByteArray::number(i) + '\n';
            fill(result.grids[g], text);
            reference.rows[g].push_back({CompareGrid::headerRow, colourUnchanged});
            for (int i = 0; i < lines; ++i) {
                const std::uint8_t colour = random() % 3 == 0 ? colourDifferent : colourUnchanged;
                // Colours set before the alignment must move along with their lines when
                // placeholders push them down.
                result.grids[g].setColour(i + 1, colour);
                reference.rows[g].push_back({i, colour});
            }
        }
        // Blocks as a comparer writes them: ascending, both sides at the same aligned row (the numbers in each
        // file's own numbering); now and then one going backwards, one misaligned, or a side without a comma.
        const int blocks = int(random() % 8);
        // Both at and the shifts count aligned rows: at is where the next block starts, and shift
        // is how many placeholders a side is expected to have received so far.
        int at = 1;
        int shift[2] = {0, 0};
        for (int k = 0; k < blocks; ++k) {
            at += int(random() % 6);
            if (random() % 6 == 0)
                at = 1 + int(random() % 20);
            int first[2];
            int last[2];
            for (int g = 0; g < 2; ++g) {
                // Taking off the shift turns the aligned row back into the file's own number;
                // max() keeps it from going below 0 when a block jumps back.
                first[g] = std::max(0, at - shift[g] + (random() % 6 == 0 ? int(random() % 3) : 0));
                last[g] = first[g] + int(random() % 6);
                // An entry without a comma has no line range and tests how both forms deal with
                // it.
                result.differences[g] << (random() % 15 == 0 ? QStringLiteral("x")
                                                             : QStringLiteral("%1,%2").arg(first[g]).arg(last[g]));
            }
            // Only blocks that start level move the shift. With ranges 2,3 and 2,5 and no shift
            // yet, the left side is 2 rows shorter, so shift[0] becomes 2; a block at row 10 is
            // then written as starting at 8 on the left and 10 on the right.
            if (first[0] + shift[0] == first[1] + shift[1]) {
                const int shorter = last[0] + shift[0] > last[1] + shift[1] ? 1 : 0;
                shift[shorter] += std::abs((last[0] + shift[0]) - (last[1] + shift[1]));
            }
            at += 3;
        }
        // The same lists drive both forms: this call changes the reference rows, the next one the
        // real grids.
        secondPass(result.differences, reference);
        secondPass(result);
        for (int g = 0; g < 2; ++g) {
            const CompareGrid& grid = result.grids[g];
            ASSERT_EQ(grid.rowCount(), qsizetype(reference.rows[g].size())) << "round " << round;
            for (qsizetype r = 1; r < grid.rowCount(); ++r) {
                const auto& [line, colour] = reference.rows[g][size_t(r)];
                ASSERT_EQ(grid.isPlaceholder(r), line == CompareGrid::placeholderRow) << "round " << round;
                // Placeholders hold no file line, so only rows with one have a text to compare.
                if (line >= 0) {
                    ASSERT_EQ(grid.text(r), QByteArray::number(line)) << "round " << round;
                }
                ASSERT_EQ(grid.colour(r), colour) << "round " << round << " grid " << g << " row " << r;
            }
        }
    }
}

} // namespace
} // namespace lumvo::compare
