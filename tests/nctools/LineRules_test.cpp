// The line rules alone: program lines in, program lines out, one table per rule.
#include "nctools/LineRules.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace lumvo::nctools;

namespace {

// A run of the rule over the lines from a fresh state; a dropped line is missing from the result.
QByteArrayList run(LineMode mode, const SequenceOptions& options, const QByteArrayList& lines) {
    // One state serves the whole list, because the running number and the separator carry over
    // from line to line. A second call of run starts again at the first number.
    SequenceState state;
    QByteArrayList out;
    for (const QByteArray& line : lines) {
        // No value means the rule drops the line, so out can be shorter than lines. An empty array
        // is a value and stays as an empty line: with blankLines 2 a "" disappears, with 1 it
        // comes back as "".
        if (const auto next = transformLine(mode, options, state, line))
            out << *next;
    }
    return out;
}

// The tables below fix the meaning of blankLines: 0 and -1 number a blank line, 1 keeps it empty
// and uncounted, 2 drops it. Start and increment keep their defaults, which give 10, 20, 30.
SequenceOptions withN(int zeroes = 0, int blankLines = 1) {
    SequenceOptions o;
    o.zeroes = zeroes;
    o.blankLines = blankLines;
    return o;
}

struct SequenceCase {
    const char* what;
    LineMode mode;
    SequenceOptions options;
    QByteArrayList in;
    QByteArrayList out;
};

// Each character of ignore counts on its own as the first character of a line: "%(" leaves both
// "%" and "(PART 7)" alone. A line that begins with a restart character also stays, and the next
// number is the start value again.
SequenceOptions ignoring(const char* ignore, const char* restart = "") {
    SequenceOptions o;
    o.ignore = ignore;
    o.restart = restart;
    return o;
}

// An increment of 0 is allowed and puts the same number on each line: bare(20, 0) writes 20 four
// times in the table below.
SequenceOptions bare(double start, double increment) {
    SequenceOptions o;
    o.useN = false;
    o.start = start;
    o.increment = increment;
    return o;
}

SequenceOptions from(double start, double increment) {
    SequenceOptions o;
    o.start = start;
    o.increment = increment;
    return o;
}

// The separator is remembered, not chosen per line. It is empty until a line with a space has been
// seen, so "G00X0" gives "N10G00X0", but after "G01 X2" the line "G00X3" gives "N40 G00X3". Lines
// that take no number count for this too: after the ignored "N5 G0", "G1" becomes "N10 G1".
TEST(LineRules, ResequenceAndDesequence) {
    const auto R = LineMode::Resequence;
    const auto D = LineMode::Desequence;
    const SequenceCase cases[] = {
        {"the separator follows the number even when nothing else does",
         R,
         withN(),
         {"G00 X0", "N5 G01 X1", "N7"},
         {"N10 G00 X0", "N20 G01 X1", "N30 "}},
        {"two leading zeros", R, withN(2), {"G00 X0", "N5 G01 X1", "N7"}, {"N010 G00 X0", "N020 G01 X1", "N030 "}},
        {"zeros never cut a longer number",
         R,
         [] {
             // The zeros act as a least width, not as a fixed prefix: with 2, the number 10 is
             // written 010, 990 already has three digits and stays, and 1000 is not shortened.
             auto o = from(990, 10);
             o.zeroes = 2;
             return o;
         }(),
         {"G0", "G1"},
         {"N990G0", "N1000G1"}},
        {"a bare N word is dropped when blank lines are deleted",
         R,
         withN(0, 2),
         {"G0 X1", "N7", "G1"},
         {"N10 G0 X1", "N20 G1"}},
        {"a bare N word is renumbered otherwise", R, withN(0, 1), {"G0 X1", "N7"}, {"N10 G0 X1", "N20 "}},
        {"blank lines dropped", R, withN(0, 2), {"G0 X1", "", "G1"}, {"N10 G0 X1", "N20 G1"}},
        {"blank lines kept empty", R, withN(0, 1), {"G0 X1", "", "G1"}, {"N10 G0 X1", "", "N20 G1"}},
        {"blank lines numbered", R, withN(0, 0), {"G0 X1", "", "G1"}, {"N10 G0 X1", "N20 ", "N30 G1"}},
        {"a list index of -1 numbers blank lines too", R, withN(-1, -1), {"G0", ""}, {"N10G0", "N20"}},
        {"a restart line stays and the count starts again",
         R,
         ignoring("", "O"),
         {"G0 X1", "G1", "O1000", "G2"},
         {"N10 G0 X1", "N20 G1", "O1000", "N10 G2"}},
        {"ignored lines stay and are not counted",
         R,
         ignoring("%("),
         {"%", "(PART 7)", "G0 X1", "G1"},
         {"%", "(PART 7)", "N10 G0 X1", "N20 G1"}},
        {"ignore N: resequencing leaves N lines", R, ignoring("N"), {"N5 G0", "G1"}, {"N5 G0", "N10 G1"}},
        {"ignore N: desequencing still removes the numbers", D, ignoring("N"), {"N5 G0", "G1"}, {"G0", "G1"}},
        {"the separator stays a space once a line held one",
         R,
         withN(),
         {"G00X0", "G01X1", "G01 X2", "G00X3"},
         {"N10G00X0", "N20G01X1", "N30 G01 X2", "N40 G00X3"}},
        {"a marker line stays and takes no number",
         R,
         withN(),
         {"N5 @@@@@@@@@@@@@", "G0", "@@@@@@@@@@@@@ X"},
         {"N5 @@@@@@@@@@@@@", "N10 G0", "@@@@@@@@@@@@@ X"}},
        {"twelve at-signs are no marker", R, withN(), {"N5 @@@@@@@@@@@@"}, {"N10 @@@@@@@@@@@@"}},
        {"N followed by a letter is no block number", R, withN(), {"NX1", "G0"}, {"NX1", "N10G0"}},
        {"a bare number already in front stays", R, from(20, 10), {"10 G00"}, {"N20 10 G00"}},
        {"a fraction is written plainly", R, from(12.5, 0.25), {"G0", "G1"}, {"N12.5G0", "N12.75G1"}},
        {"bare numbers replace the N word or the leading number",
         R,
         bare(20, 0),
         {"N10 G00", "10G00", "G00 X5", "NX1"},
         {"20 G00", "20 G00", "20 G00 X5", "20 NX1"}},
        {"bare numbers leave a marker line's text after its number",
         R,
         bare(20, 10),
         {"N10 @@@@@@@@@@@@@", "G0"},
         {" @@@@@@@@@@@@@", "20 G0"}},
        {"desequence",
         D,
         withN(),
         {"N10 G00", "10 G00", " N10 G00", "N10", "  G00  ", "NX1", "N10 (N20)"},
         {"G00", "G00", "N10 G00", "", "G00", "NX1", "(N20)"}},
    };
    for (const SequenceCase& c : cases)
        EXPECT_EQ(run(c.mode, c.options, c.in), c.out) << c.what;
}

// The space rules treat comments in brackets apart. InsertSpaces lays the spaces out anew, so "G0
// X1" gets no second space and the one before "(START)" goes. RemoveSpaces keeps those inside
// "(TOOL 1)" and removes those around it. RemoveBlankLines drops an empty line but keeps one of
// three spaces, and TrimLines leaves a leading tab.
TEST(LineRules, SpacesBlankLinesAndTrim) {
    struct Case {
        LineMode mode;
        QByteArray in;
        // std::nullopt stands for a dropped line, which must not compare equal to a line that
        // became empty.
        std::optional<QByteArray> out;
    };
    const auto I = LineMode::InsertSpaces;
    const auto S = LineMode::RemoveSpaces;
    const Case cases[] = {
        {I, "G01X10.5Y-2F100", "G01 X10.5 Y-2 F100"},
        {I, "N10G00", "N10 G00"},
        {I, "G0X1 (START)", "G0 X1(START)"},
        {I, "X1)Y2", "X1)Y2"}, // a ")" without "(" before it: all code, and ")" ends no word
        {I, "g0x1", "g0x1"},   // small letters start no word
        {I, "G0 X1", "G0 X1"},
        {I, "X1$Y,Z@A+B", "X1 $Y, Z@ A+ B"},
        {I, "(A)G0X1", "(A)G0X1"},
        {I, "  G0X1  ", "G0 X1"},
        {S, "G0 X1 (TOOL 1) M8", "G0X1(TOOL 1)M8"},
        {S, "(TOOL 1)", "(TOOL 1)"},
        {S, ") A B (", ")AB("},
        {S, " G0 X1 ", "G0X1"},
        {S, "G0\tX1", "G0\tX1"},
        {LineMode::RemoveBlankLines, "", std::nullopt},
        {LineMode::RemoveBlankLines, "   ", "   "},
        {LineMode::TrimLines, "  G0 X1  ", "G0 X1"},
        {LineMode::TrimLines, "\tG0 ", "\tG0"},
    };
    for (const Case& c : cases) {
        // A new state per row keeps the rows independent of their order.
        SequenceState state;
        EXPECT_EQ(transformLine(c.mode, SequenceOptions{}, state, c.in), c.out) << c.in.constData();
    }
}

TEST(LineRules, ReformatWords) {
    // Format keys for X, Y, Z, A, B, C, F.
    const WordFormats x3f0{4, 0, 0, 0, 0, 0, 1};
    const WordFormats x2{3, 0, 0, 0, 0, 0, 0};
    // With all keys 0 the line is still trimmed and put into capitals, the comment included.
    const WordFormats none{};
    struct Case {
        WordFormats formats;
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {x3f0, "g01 x1.5 y2 f100.4", "G01 X1.500 Y2 F100"},
        {x3f0, "G01 X0.5Y2", "G01 X.500Y2"},
        {x3f0, "G01 X1.5Y2", "G01 X1.500Y2"},
        {x3f0, "(FIX PART) X1", "(FIX PART) X1"}, // the first X, in the comment, has no number
        {x3f0, "X1 X2", "X1.000 X2"},
        {x3f0, "X1,5", "X15.000"},
        {x3f0, "X-", "X-"},
        {x3f0, "X1.2.3", "X1.2.3"},
        {x3f0, "XY1", "XY1"},
        {x3f0, "X-0.25", "X-.250"},
        {x3f0, "X12", "X12.000"},
        {x3f0, "X+1", "X1.000"},
        {x3f0, "X1.0005", "X1.001"},
        {x3f0, "   G0 X1   ", "G0 X1.000"},
        {x3f0, "F99.5", "F100"},
        {x3f0, "F-0.5", "F0"},
        {x3f0, "F2.5", "F3"},
        {x3f0, "F-2.5", "F-2"},
        {x2, "X0", "X.00"},
        {x2, "X-1", "X-1.00"},
        {x2, "X-0.001", "X.00"},
        {none, "  g0 x1.5 (cut \xE9)  ", "G0 X1.5 (CUT \xC9)"},
        {WordFormats{0, 0, 0, 0, 0, 0, 7}, "F1 X2", "F1.000000 X2"},
        {WordFormats{2, 2, 2, 2, 2, 2, 2}, "X1Y2Z3A4B5C6F7", "X1.0Y2.0Z3.0A4.0B5.0C6.0F7.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reformatLine(c.formats, c.in), c.out) << c.in.constData();
}

// The two functions differ above 127: capitalize turns \xE9 into \xC9, while reverseCaps changes
// only the plain letters A to Z and a to z. The row with a NUL gives its length of 5, since the
// literal would otherwise end at that byte.
TEST(LineRules, CapitalsOnLatin1Bytes) {
    struct Case {
        QByteArray in;
        QByteArray capitals;
        QByteArray reversed;
    };
    const Case cases[] = {
        {"G01 x1.5 (Tool 2)", "G01 X1.5 (TOOL 2)", "g01 X1.5 (tOOL 2)"},
        {"\xE9", "\xC9", "\xE9"},                                     // é
        {"\xC9", "\xC9", "\xC9"},                                     // É
        {"\xDF\xFF\xB5\xF7", "\xDF\xFF\xB5\xF7", "\xDF\xFF\xB5\xF7"}, // ß ÿ µ ÷ have no one-byte capital
        {"\xE0\xFE", "\xC0\xDE", "\xE0\xFE"},
        {QByteArray("a\0b\r\n", 5), QByteArray("A\0B\r\n", 5), QByteArray("A\0B\r\n", 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capitalize(c.in), c.capitals) << c.in.toHex().constData();
        EXPECT_EQ(reverseCaps(c.in), c.reversed) << c.in.toHex().constData();
    }
    // All 256 byte values in one array catch a byte that no row names. Reversing twice must give
    // the start again, which fails if two bytes are mapped to the same one.
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    EXPECT_EQ(reverseCaps(reverseCaps(every)), every);
    // Each byte stays one byte; a capital written with two letters, as for \xDF, would make the
    // array longer.
    EXPECT_EQ(capitalize(every).size(), 256);
}

// The descriptions follow the code value, not the place in the line: in "G0\tX1\x07\t" the first
// tab comes before the BEL, yet 7 is listed before both 9s. A repeated code is listed each time.
// CR and LF count as line ends and stay.
TEST(LineRules, StripControlCodesListsCodesInRisingOrder) {
    struct Case {
        QByteArray in;
        QByteArray out;
        const char* descriptions;
    };
    const Case cases[] = {
        {"G0\tX1\x07\t", "G0X1", "<7=BEL><9=HT><9=HT>"},
        {QByteArray("\0G1", 3), "G1", "<0=NUL>"},
        {"G1\r\nX2", "G1\r\nX2", ""},
        {"G1\x7F", "G1\x7F", ""}, // DEL is scanned on its own
        {"\x1B\x1F\x0B\x0C", "", "<11=VT><12=FF><27=ESC><31=US>"},
    };
    for (const Case& c : cases) {
        // The old text shows that the function replaces the string instead of adding to it, even
        // when it finds no code.
        QString descriptions = QStringLiteral("left from before");
        EXPECT_EQ(stripControlCodes(c.in, descriptions), c.out) << c.in.toHex().constData();
        EXPECT_EQ(descriptions, QString::fromLatin1(c.descriptions));
        // hasControlCodes must be true exactly when stripping would change the line.
        EXPECT_EQ(hasControlCodes(c.in), c.out != c.in);
    }
}

} // namespace
