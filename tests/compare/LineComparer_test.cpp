/*
 * Checks the comparison of two texts at three points: the outcome, the exact bytes of the report,
 * and the line ranges that readCompareReport gets back out of it. Line lists are joined into bytes
 * by lines(), passed through run() to compareCopies, and the report is then read into a
 * CompareResult whose grids were loaded with the same lines. Further tests cover the resync limit,
 * copies trimmed of their sequence numbers, and a stop flag that is set before the compare begins.
 */
#include "compare/CompareCopies.h"
#include "compare/CompareResult.h"
#include "compare/LineComparer.h"

#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

// An empty list gives empty text, not one empty line, which is how the empty cases below get a
// file of no lines.
QByteArray lines(const QStringList& list) {
    QByteArray text;
    for (const QString& line : list)
        text += line.toLatin1() + "\r\n";
    return text;
}

// Counts from 1, so prefix a and count 3 give a1, a2, a3; two different letters as prefixes give
// lists with no line in common.
QStringList numbered(const QString& prefix, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << prefix + QString::number(i);
    return list;
}

ComparerReport run(const QByteArray& first, const QByteArray& second, bool ignoreSpaces = false) {
    return compareCopies({first, second, "X", "Y", ignoreSpaces});
}

TEST(CompareCopies, InsertionReportIsByteExact) {
    const ComparerReport report = run("A\r\nB\r\nC\r\nD\r\n", "A\r\nB\r\nX\r\nY\r\nC\r\nD\r\n");
    EXPECT_EQ(report.outcome, ComparerOutcome::Differences);
    EXPECT_EQ(report.text, QByteArray("Comparing files X and Y\r\n"
                                      "***** X\r\n    2:  B\r\n    3:  C\r\n"
                                      "***** Y\r\n    2:  B\r\n...\r\n    5:  C\r\n"
                                      "*****\r\n\r\n"));
}

// The report read back gives the blocks; each block is one hunk of diff on the same pair, with the matching
// line on either side.
TEST(CompareCopies, BlocksOfSmallPairsReadBack) {
    QStringList hundredOne = numbered("a", 101) + QStringList{"S1", "S2", "S3"};
    QStringList hundredOneOther = numbered("b", 101) + QStringList{"S1", "S2", "S3"};
    QStringList hundred = numbered("a", 100) + QStringList{"S1", "S2"};
    QStringList hundredOther = numbered("b", 100) + QStringList{"S1", "S2"};
    const struct {
        const char* name;
        QStringList first;
        QStringList second;
        bool ignoreSpaces;
        ComparerOutcome outcome;
        QStringList list0;
        QStringList list1;
    } cases[] = {
        {"insertion",
         {"A", "B", "C", "D"},
         {"A", "B", "X", "Y", "C", "D"},
         false,
         ComparerOutcome::Differences,
         {"2,3"},
         {"2,5"}},
        {"deletion", {"A", "B", "X", "C"}, {"A", "B", "C"}, false, ComparerOutcome::Differences, {"2,4"}, {"2,3"}},
        {"change", {"A", "B", "C"}, {"A", "Q", "C"}, false, ComparerOutcome::Differences, {"1,3"}, {"1,3"}},
        {"first line", {"X", "B", "C"}, {"Y", "B", "C"}, false, ComparerOutcome::Differences, {"1,2"}, {"1,2"}},
        {"last line", {"A", "B", "X"}, {"A", "B", "Y"}, false, ComparerOutcome::Differences, {"2,3"}, {"2,3"}},
        {"lines appended", {"A", "B"}, {"A", "B", "C", "D"}, false, ComparerOutcome::Differences, {"2,2"}, {"2,4"}},
        {"one line apart: two blocks sharing it",
         {"A", "X", "C", "Y", "E"},
         {"A", "P", "C", "Q", "E"},
         false,
         ComparerOutcome::Differences,
         {"1,3", "3,5"},
         {"1,3", "3,5"}},
        {"nearest pair, then the smaller in the original",
         {"A", "P", "Q", "B"},
         {"A", "Q", "P", "B"},
         false,
         ComparerOutcome::Differences,
         {"1,2", "2,4"},
         {"1,3", "3,4"}},
        {"far pair, equal sums: the smaller distance in the original",
         {"A", "a1", "a2", "a3", "a4", "P", "a5", "a6", "a7", "Q", "Z"},
         {"A", "b1", "b2", "b3", "b4", "Q", "b5", "b6", "b7", "P", "Z"},
         false,
         ComparerOutcome::Differences,
         {"1,6", "6,11"},
         {"1,10", "10,11"}},
        {"far pair with spaces ignored",
         {"A", "a1", "a2", "a3", "a4", "a5", "a6", "G01  X5", "Z"},
         {"A", "b1", "b2", "b3", "b4", "b5", "b6", "G01\tX5", "Z"},
         true,
         ComparerOutcome::Differences,
         {"1,8"},
         {"1,8"}},
        {"101 differing lines", hundredOne, hundredOneOther, false, ComparerOutcome::ResyncFailed, {}, {}},
        {"100 differing lines", hundred, hundredOther, false, ComparerOutcome::Differences, {"1,101"}, {"1,101"}},
        {"equal", {"A", "B"}, {"A", "B"}, false, ComparerOutcome::NoDifferences, {}, {}},
        {"case counts", {"g01"}, {"G01"}, false, ComparerOutcome::Differences, {"1,1"}, {"1,1"}},
        {"spaces count", {"G01  X5"}, {"G01\tX5"}, false, ComparerOutcome::Differences, {"1,1"}, {"1,1"}},
        {"ignore spaces", {"G01  X5", "Y"}, {"G01\tX5", "Y"}, true, ComparerOutcome::NoDifferences, {}, {}},
        {"empty original", {}, {"A", "B"}, false, ComparerOutcome::Differences, {""}, {"1,2"}},
        {"both empty", {}, {}, false, ComparerOutcome::NoDifferences, {}, {}},
        {"star banner and quoted verdict",
         {"A", "(*****************)", "(FC: no differences encountered)", "B"},
         {"A", "(=================)", "(Resync Failed.  Files are too different.)", "B"},
         false,
         ComparerOutcome::Differences,
         {"1,4"},
         {"1,4"}},
    };
    for (const auto& c : cases) {
        const ComparerReport report = run(lines(c.first), lines(c.second), c.ignoreSpaces);
        EXPECT_EQ(report.outcome, c.outcome) << c.name << "\n" << report.text.constData();
        if (c.outcome != ComparerOutcome::Differences)
            continue;
        // The verdict check looks for these anywhere in the report.
        EXPECT_FALSE(report.text.contains("FC: no differences encountered")) << c.name;
        EXPECT_FALSE(report.text.contains("Resync Failed.  Files are too different")) << c.name;
        test::ScriptedPrompts prompts;
        CompareResult result;
        // Both grids hold their file and its lines before the report is read. appendLine() takes
        // indexes from 0, while the report numbers lines from 1.
        for (int g = 0; g < 2; ++g) {
            const QStringList& side = g == 0 ? c.first : c.second;
            result.grids[g].setFile(lines(side));
            for (int i = 0; i < side.size(); ++i)
                result.grids[g].appendLine(i);
        }
        bool stop = false;
        // The names must be the X and Y that run() put into the report's banners. A failure here
        // leaves the whole test, so later cases do not run.
        ASSERT_EQ(readCompareReport(report.text, {"X", "Y"}, result, stop), ReadOutcome::Completed)
            << c.name << "\n"
            << report.text.constData();
        EXPECT_EQ(result.differences[0], c.list0) << c.name << "\n" << report.text.constData();
        EXPECT_EQ(result.differences[1], c.list1) << c.name << "\n" << report.text.constData();
    }
}

TEST(CompareCopies, ResyncFailureEndsTheReport) {
    const ComparerReport report =
        run(lines(numbered("a", 101) + QStringList{"S"}), lines(numbered("b", 101) + QStringList{"S"}));
    EXPECT_TRUE(report.text.endsWith("Resync Failed.  Files are too different.\r\n"));
}

TEST(CompareCopies, CopiesEqualAfterTheBlockNumbersAreCut) {
    const TrimOptions strip{true, false};
    // The cut must not depend on the width of the number: N10 and N100 both go, and lines holding
    // nothing else, N20 and N110, still compare equal.
    const TrimmedCopy a = trimSequenceNumbers("N10 G01 X5\nN20\nN30 M30\n", strip);
    const TrimmedCopy b = trimSequenceNumbers("N100 G01 X5\nN110\nN120 M30\n", strip);
    EXPECT_EQ(run(a.text, b.text).outcome, ComparerOutcome::NoDifferences);
}

TEST(CompareCopies, StopEndsTheCompare) {
    QStringList first;
    QStringList second;
    for (int i = 0; i < 20000; ++i) {
        first << QString::number(i);
        // Odd lines get an x, so the texts differ at every second line and there is plenty of
        // comparing left to cut short.
        second << QString::number(i) + (i % 2 ? "x" : "");
    }
    const std::atomic<bool> stop = true;
    const QByteArray a = lines(first);
    const QByteArray b = lines(second);
    EXPECT_EQ(compareCopies({a, b, "X", "Y", false}, &stop).outcome, ComparerOutcome::Stopped);
}

} // namespace
} // namespace lumvo::compare
