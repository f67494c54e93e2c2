/*
 * Checks the trimmed copies that a comparison works on, through one table of inputs run against
 * trimSequenceNumbers(). Each input line must give exactly one output line, so line numbers in the
 * copy still fit the original file.
 */
#include "compare/CompareCopies.h"

#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

TEST(TrimSequenceNumbers, CopiesOneLineForEveryLine) {
    const struct {
        const char* name;
        QByteArray original;
        TrimOptions options;
        QByteArray copy;
        // Stays without a value for an empty file, which has no first line.
        std::optional<QByteArray> first;
        std::optional<QByteArray> last;
    } cases[] = {
        {"number alone becomes ?", "N0010\nN20 X1\nN30", {true, false}, "?\r\n X1\r\n?\r\n", "N0010", "N30"},
        {"space after the number stays", "N10 G01 X5", {true, false}, " G01 X5\r\n", " G01 X5", " G01 X5"},
        {"small n untouched", "n10 G01\nN\n%", {true, false}, "n10 G01\r\n?\r\n%\r\n", "n10 G01", "%"},
        {"numbers kept when off", "N10 G01\n", {false, false}, "N10 G01\r\n", "N10 G01", "N10 G01"},
        {"blank with ignore spaces", "  G1  \n   \n\tX\n", {false, true}, "G1\r\n?\r\n\tX\r\n", "G1", "\tX"},
        {"blank kept without it", "A\n  \nB", {false, false}, "A\r\n  \r\nB\r\n", "A", "B"},
        {"trimmed before the cut", "  N5 X1 \nN6", {true, true}, " X1\r\n?\r\n", " X1", "N6"},
        {"endings become CR LF", "A\rB\r\nC\n", {false, false}, "A\r\nB\r\nC\r\n", "A", "C"},
        {"empty file", "", {true, true}, "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const TrimmedCopy copy = trimSequenceNumbers(c.original, c.options);
        EXPECT_EQ(copy.text, c.copy) << c.name;
        EXPECT_EQ(copy.firstLine, c.first) << c.name;
        EXPECT_EQ(copy.lastLine, c.last) << c.name;
    }
}

} // namespace
} // namespace lumvo::compare
