// The axis word transformation as text in, text out, and the small helpers of its run.
#include "nctools/AxisTransform.h"

#include <gtest/gtest.h>

using namespace lumvo::nctools;

namespace {

// Builds settings for output with a decimal point. The counts are the digits before and after it,
// and -1 means that none was chosen. Only the first word of each letter is changed unless multi is
// set.
AxisSettings decimal(QByteArray letters, AxisOperator op, const char* amount, int leading, int trailing,
                     bool trim = false, bool multi = false) {
    AxisSettings s;
    s.letters = std::move(letters);
    s.op = op;
    s.amount = QString::fromLatin1(amount);
    s.leading = leading;
    s.trailing = trailing;
    s.trim = trim;
    s.multipleWords = multi;
    return s;
}

// Builds settings for whole-number output; the digit counts keep their defaults.
AxisSettings integer(QByteArray letters, AxisOperator op, const char* amount) {
    AxisSettings s;
    s.letters = std::move(letters);
    s.op = op;
    s.amount = QString::fromLatin1(amount);
    s.integerOutput = true;
    return s;
}

struct LineCase {
    const char* what;
    AxisSettings settings;
    const char* in;
    const char* out; // nullptr: the calculation fails
};

// Each case is one line through transformAxisLine. The percent operators work on the word's own
// value, so 10 percent off S1000 leaves S900. Mirror turns the sign and ignores the amount, and a
// zero divisor adds 0 instead of dividing.
TEST(AxisTransform, LinesComeOutAsTheOperatorExpects) {
    using Op = AxisOperator;
    // When a number grows, a line that contains spaces gets one after it, unless a space or a
    // letter follows already: "X1 X2" ends as "X01.00 X02.00 " with a space at its end, while
    // "G01X1.5Y2" has no spaces and gains none. A comma in a changed word turns the points of the
    // whole line into commas, so Y2.0 becomes Y2,0 although Y was not chosen.
    const LineCase cases[] = {
        {"feed times 1.1, whole numbers", integer("F", Op::Multiply, "1.1"), "G01 X10 F1500", "G01 X10 F1650"},
        {"the comment keeps its F word", integer("F", Op::Multiply, "1.1"), "F1500 (FEED F2000)", "F1650 (FEED F2000)"},
        {"longer numbers keep a space after them", decimal("XY", Op::Add, "0", 2, 2), "G01 X1.5 Y2",
         "G01 X01.50 Y02.00 "},
        {"a line without spaces stays without", decimal("XY", Op::Add, "0", 2, 2), "G01X1.5Y2", "G01X01.50Y02.00"},
        {"a longer number followed by a letter", decimal("X", Op::Add, "0", 2, 2), "X1.5Y2 Z3", "X01.50Y2 Z3"},
        {"only the chosen letter", decimal("X", Op::Add, "0", 2, 2), "N10 G01X1.5Y2", "N10 G01X01.50Y2"},
        {"first word only", decimal("X", Op::Add, "0", 2, 2), "X1 X2", "X01.00 X2"},
        {"every word", decimal("X", Op::Add, "0", 2, 2, false, true), "X1 X2", "X01.00 X02.00 "},
        {"every word, later ones moved by earlier ones", decimal("X", Op::Add, "1", 1, 3, false, true), "X1X22X3",
         "X2.000X23.000X4.000"},
        {"mirror ignores the typed amount", decimal("X", Op::Mirror, "5", 1, 3), "X12.5", "X-12.500"},
        {"mirror trimmed", decimal("X", Op::Mirror, "5", 1, 3, true), "X12.5", "X-12.5"},
        {"ten percent down", integer("S", Op::PercentDown, "10"), "S1000", "S900"},
        {"ten percent up", integer("S", Op::PercentUp, "10"), "S1000", "S1100"},
        {"millimetre to inch", decimal("X", Op::MmToInch, "25.4", 1, 4), "X25.4", "X1.0000"},
        {"millimetre to inch trimmed", decimal("X", Op::MmToInch, "25.4", 1, 4, true), "X25.4", "X1.0"},
        {"inch to millimetre", decimal("X", Op::InchToMm, "25.4", 1, 1), "X2", "X50.8"},
        {"a comma makes every point a comma", decimal("X", Op::Multiply, "2", 1, 2), "X1,5 Y2.0", "X3,00 Y2,0"},
        {"a line in parentheses stays", decimal("X", Op::Add, "1", 1, 1), "(X1.0)", "(X1.0)"},
        {"a closing parenthesis alone keeps the line", decimal("X", Op::Add, "1", 1, 1), "X1 )", "X1 )"},
        {"spaces around the line go", decimal("X", Op::Add, "0", 1, 1), "   G01 X1.5   ", "G01 X1.5"},
        {"no letter ticked: only trimmed", decimal("", Op::Add, "1", 1, 1), "  X1 Y2 ", "X1 Y2"},
        {"lower-case letters are no words", decimal("X", Op::Add, "1", 1, 1), "x1", "x1"},
        {"a letter with a space after it has no number", decimal("X", Op::Add, "1", 1, 1), "X 1", "X 1"},
        {"half up in integers", integer("X", Op::Add, "0"), "X2.5 ", "X3"},
        {"negative half goes up too", integer("X", Op::Add, "0"), "X-2.5", "X-2"},
        {"negative result near zero has no sign", integer("X", Op::Add, "0"), "X-0.4", "X0"},
        {"divide by zero becomes add", decimal("X", Op::Divide, "0", 1, 1), "X2", "X2.0"},
        {"no format chosen: general form", decimal("X", Op::Multiply, "2", -1, -1), "X1.25", "X2.5"},
        {"a point without digits on one side", decimal("XY", Op::Add, "0", 1, 2), "X.5Y5.", "X0.50Y5.00"},
        {"a plus sign and a comma amount", decimal("X", Op::Add, "0,5", 1, 1), "X+1", "X1.5"},
        {"a negative whole number", integer("X", Op::Multiply, "1000"), "X-12.3456", "X-12346"},
        {"a whole number beyond 64 bits", integer("X", Op::Multiply, "10"), "X100000000000000000000",
         "X1000000000000000000000"},
        {"sign alone", decimal("X", Op::Add, "1", 1, 1), "X-", nullptr},
        {"sign inside", decimal("X", Op::Add, "1", 1, 1), "X1-2", nullptr},
        {"two points", decimal("X", Op::Add, "1", 1, 1), "X1.2.3", nullptr},
        {"point and comma", decimal("X", Op::Add, "1", 1, 1), "X1.2,3", nullptr},
        {"amount that is no number", decimal("X", Op::Add, "1a", 1, 1), "X1", nullptr},
        {"an exponent is no number", integer("X", Op::Multiply, "1e3"), "X1", nullptr},
        {"a failing word after a good one fails the line", decimal("XY", Op::Add, "1", 1, 1), "X1 Y-", nullptr},
    };
    // Whole numbers round half up, towards the larger value: 2.5 gives 3 but -2.5 gives -2, and
    // -0.4 gives 0 without a sign. X-12.3456 times 1000 is -12345.6 and so becomes X-12346.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional means that the calculation failed. That differs from a line with
        // nothing to change, which comes back as text.
        const std::optional<QByteArray> out = transformAxisLine(c.in, c.settings);
        if (!c.out) {
            // On a failure the message shows the line that should not have been produced.
            EXPECT_FALSE(out.has_value()) << out.value_or("").constData();
        } else {
            // Must be an ASSERT, because the next check dereferences the optional.
            ASSERT_TRUE(out.has_value());
            EXPECT_EQ(*out, QByteArray(c.out));
        }
    }
}

TEST(AxisTransform, AResultThatIsNotFiniteFailsOnlyWhereAWordIsFound) {
    AxisSettings s = integer("X", AxisOperator::Multiply, "");
    // Amount and word are each just under 1e300 and fit a double, but their product of about 1e600
    // exceeds its limit of about 1.8e308 and becomes infinite.
    s.amount = QString(300, u'9');
    EXPECT_FALSE(transformAxisLine("X" + QByteArray(300, '9'), s).has_value());
    // With the same amount but no X word nothing is multiplied, so the line passes unchanged.
    EXPECT_EQ(transformAxisLine("G01 Y10", s), QByteArray("G01 Y10"));
}

TEST(AxisTransform, DecimalFormatAndTrim) {
    // Zero digits before the point drop the leading 0, so 0.5 becomes .500. Zero digits after it
    // keep the bare point: 2.5 becomes "3.", or "3.0" with trim, which always leaves one digit
    // after the point in these cases. Leading digits are padded behind the sign, as in -01.50.
    // With two decimals -2.345 gives -2.35, whereas whole-number output takes -2.5 to -2.
    struct Case {
        int leading, trailing;
        bool trim;
        const char* in;
        const char* out;
    } const cases[] = {
        {2, 2, false, "X150", "X150.00"}, {2, 2, false, "X-1.5", "X-01.50"}, {0, 3, false, "X0.5", "X.500"},
        {1, 0, false, "X2.5", "X3."},     {1, 0, true, "X2.5", "X3.0"},      {0, 3, true, "X0", "X.0"},
        {2, 3, true, "X12.5", "X12.5"},   {2, 3, true, "X12", "X12.0"},      {1, 2, false, "X-2.345", "X-2.35"},
        {-1, 2, false, "X1.5", "X1.5"},   {2, -1, false, "X1.5", "X1.5"}, // one count not chosen: the general form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Adding 0 keeps the value, so a difference comes from the format alone.
        EXPECT_EQ(transformAxisLine(c.in, decimal("X", AxisOperator::Add, "0", c.leading, c.trailing, c.trim)),
                  QByteArray(c.out));
    }
}

TEST(AxisTransform, ZeroAmountQuestion) {
    EXPECT_TRUE(amountIsZero("0"));
    EXPECT_TRUE(amountIsZero(" 0.0 "));
    // Text that is no number counts as zero here and so raises the question, although the
    // transformation itself fails on an amount such as "1a".
    EXPECT_TRUE(amountIsZero("abc"));
    EXPECT_TRUE(amountIsZero(""));
    EXPECT_FALSE(amountIsZero("0.01"));
    EXPECT_FALSE(amountIsZero("-3"));
}

TEST(AxisTransform, RoundUpGoesHalfUp) {
    EXPECT_EQ(roundUp(2.5, 0), 3);
    // The results match adding a half and rounding down: -2.5 + 0.5 is -2, while -2.6 + 0.5 is
    // -2.1 and goes down to -3.
    EXPECT_EQ(roundUp(-2.5, 0), -2);
    EXPECT_EQ(roundUp(-2.6, 0), -3);
    // 1.3 has no exact binary form, so the comparison allows for a difference in the last bits.
    EXPECT_DOUBLE_EQ(roundUp(1.25, 1), 1.3);
}

TEST(AxisTransform, ProgressIntervalByLineCount) {
    // The upper bound of each range belongs to it: 100 lines still report at every line, 101 at
    // every tenth. A count of 0 falls through to the largest interval.
    const std::pair<int, int> cases[] = {{1, 1},       {100, 1},     {101, 10},    {1000, 10},   {1001, 100},
                                         {10000, 100}, {10001, 500}, {50000, 500}, {50001, 750}, {0, 750}};
    for (const auto& [lines, interval] : cases)
        EXPECT_EQ(axisProgressInterval(lines), interval) << lines;
}

} // namespace
