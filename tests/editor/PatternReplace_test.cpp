// The wildcard matcher and the line-by-line pattern replace, on bytes.
#include "editor/PatternReplace.h"

#include <QList>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

struct MatchCase {
    const char* pattern;
    const char* word;
    bool matches;
};

TEST(WildcardMatch, PatternLanguageAndItsOddCorners) {
    // A "*" may take no byte at all, so it matches the empty word, while "#" needs one digit for
    // itself: "##" fails on "7". In "a*b*c" on "aXbYbZc" the last "*" can run over the second b to
    // reach the c.
    const MatchCase cases[] = {
        {"Z???.???", "Z120.500", true},
        {"Z???.???", "Z12.5", false},    // too short
        {"Z???.???", "z120.500", false}, // case matters
        {"Z???.???", "Z120.5000", false},
        {"*", "", true},
        {"*", "G01X10.5", true},
        {"#", "7", true},
        {"#", "x", false},
        {"##", "7", false},
        {"[A-Z]", "Q", true},
        {"[A-Z]", "q", false},
        {"[!0-9]", "A", true},
        {"[!0-9]", "5", false},
        {"[XYZ]1", "Y1", true},
        {"Z*0", "Z120.500", true}, // the "*" gives back bytes until the last 0 lines up
        {"Z*0", "Z120.505", false},
        {"*.*", "10.5", true},
        {"G*1*", "G01", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        // A "[" without "]" stands for itself.
        {"Z[1", "Z[1", true},
        {"Z[1", "Z11", false},
        // "-" first or last in a list is itself.
        {"[-+]5", "-5", true},
        {"[+-]5", "-5", true},
        {"[!-]", "-", false},
        {"[!-]", "+", true},
        // An empty or reversed list matches nothing.
        {"[]", "", false},
        {"X[]", "X", false},
        {"X[]", "X]", false},
        {"[!]", "A", false},
        {"[Z-A]", "M", false},
        {"[!Z-A]", "M", false},
        // Bytes above 127 are compared as bytes.
        {"?", "\xE9", true},
        {"[\xE0-\xEF]", "\xE9", true},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.word), c.matches) << c.pattern << " on " << c.word;
}

struct LineCase {
    const char* name;
    QByteArray text;
    // The first byte is searched for as it stands, even "?" or "*"; only from there on is the word
    // held against the pattern.
    const char* pattern;
    int direction;
    int caretLine;
    QByteArray expected;
    // Counts lines, not words: a line changes at most one word, so two matches on one line give 1.
    int changed;
};

TEST(PatternReplace, LinesAsTheOperatorExpectsThem) {
    // A line gets one try, at the first place its first pattern byte occurs. In "Z12.5 Z222.222"
    // that is "Z12.5", which fails, so the later match stays. In "A*5 B" the "*" is found at 1,
    // the word runs to the blank as "*5", and "**" matches it, leaving "AZ1.000 B".
    const LineCase cases[] = {
        {"word in the middle", "X10. Z120.500 F100\r\n", "Z???.???", 2, 1, "X10. Z1.000 F100\r\n", 1},
        {"word too short", "Z12.5\r\n", "Z???.???", 2, 1, "Z12.5\r\n", 0},
        {"word at the end", "G01 Z120.500\r\n", "Z???.???", 2, 1, "G01 Z1.000\r\n", 1},
        {"two matches, first only", "Z111.111 Z222.222\r\n", "Z???.???", 2, 1, "Z1.000 Z222.222\r\n", 1},
        {"first Z fails, later one kept", "Z12.5 Z222.222\r\n", "Z???.???", 2, 1, "Z12.5 Z222.222\r\n", 0},
        {"lower case not matched", "z120.500\r\n", "Z???.???", 2, 1, "z120.500\r\n", 0},
        {"leading ? looks for a ?", "G01 X10. ?12\r\nX99\r\n", "?12", 2, 1, "G01 X10. Z1.000\r\nX99\r\n", 1},
        {"leading * looks for a *", "A*5 B\r\n", "**", 2, 1, "AZ1.000 B\r\n", 1},
        {"up: lines 1 to the caret line", "Z111.111\r\nZ222.222\r\nZ333.333\r\n", "Z???.???", 0, 2,
         "Z1.000\r\nZ1.000\r\nZ333.333\r\n", 2},
        {"down: the caret line to the end", "Z111.111\r\nZ222.222\r\nZ333.333\r\n", "Z???.???", 1, 2,
         "Z111.111\r\nZ1.000\r\nZ1.000\r\n", 2},
        {"LF lines keep LF", "Z111.111\nX1\n", "Z???.???", 2, 1, "Z1.000\nX1\n", 1},
        {"CR lines keep CR", "Z111.111\rX1\r", "Z???.???", 2, 1, "Z1.000\rX1\r", 1},
        {"mixed ends kept each", "Z111.111\r\nX1\nY2\r", "Z???.???", 2, 1, "Z1.000\r\nX1\nY2\r", 1},
        {"last line gains the end before it", "X1\nZ111.111", "Z???.???", 2, 1, "X1\nZ1.000\n", 1},
        {"single line gains CR LF", "Z111.111", "Z???.???", 2, 1, "Z1.000\r\n", 1},
        {"empty lines kept", "\r\n\r\nZ111.111\r\n", "Z???.???", 2, 1, "\r\n\r\nZ1.000\r\n", 1},
    };
    for (const LineCase& c : cases) {
        // No question function is passed here, so a run can't be cancelled and the flag must stay
        // false.
        const PatternReplaceResult r = replacePatternInText(c.text, c.pattern, "Z1.000", c.direction, c.caretLine);
        EXPECT_EQ(r.text, c.expected) << c.name;
        EXPECT_EQ(r.changedLines, c.changed) << c.name;
        EXPECT_FALSE(r.cancelled) << c.name;
    }
}

TEST(PatternReplace, CancelIsAskedBeforeEachLineAndStopsTheRun) {
    QList<int> asked;
    const PatternReplaceResult r =
        replacePatternInText("Z111.111\nZ222.222\nZ333.333\n", "Z???.???", "Z1.000", 2, 1, [&](int line) {
            asked << line;
            return line < 3;
        });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(asked, (QList<int>{1, 2, 3}));
    EXPECT_EQ(r.changedLines, 2); // the lines done before the cancel
}

} // namespace
