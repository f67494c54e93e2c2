#include "foundation/NumberText.h"

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Every pattern the tools use, with the values where the decimal rounding, the missing whole digit and the
// sign of a zero show.
TEST(NumberText, FormatNumberByPattern) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        // Elapsed seconds of a tool run.
        {1.5, "####.##", "1.5"},
        {12.25, "####.##", "12.25"},
        {0.5, "####.##", ".5"},
        {2, "####.##", "2."},
        {0, "####.##", "."},
        {0.004, "####.##", "."},
        {1234.567, "####.##", "1234.57"},
        {123456.5, "####.##", "123456.5"},
        // "." and d zeros: exact decimals, no whole digit for 0.
        {1.5, ".000", "1.500"},
        {0.5, ".000", ".500"},
        {-0.25, ".000", "-.250"},
        {12, ".000", "12.000"},
        {0, ".00", ".00"},
        {-1, ".00", "-1.00"},
        {-0.001, ".00", ".00"}, // rounds to zero: no sign
        {-0.005, ".00", "-.01"},
        // Halves away from zero in the decimal form, where binary rounding goes down.
        {1.005, ".00", "1.01"},
        {2.675, ".00", "2.68"},
        {-2.675, ".00", "-2.68"},
        {1.005, "0.00", "1.01"},
        {0.125, "0.00", "0.13"},
        {0.5, "0.00", "0.50"},
        {9.995, "0.00", "10.00"},
        {0.9999, "0.000", "1.000"},
        // Leading zeros of block numbers, with and without a fraction.
        {10, "000", "010"},
        {1000, "000", "1000"},
        {12.5, "000", "013"},
        {7, "00.000", "07.000"},
        {123456789012.345, ".0", "123456789012.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << c.value << " " << c.pattern;
}

TEST(NumberText, ValNumberReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"10", 10},     {"12.5", 12.5},   {" 7", 7},    {"1 2", 12},  {"-4.5x", -4.5}, {"+3", 3},
        {"1.2.3", 1.2}, {".5", 0.5},      {"abc", 0},   {"", 0},      {"-", 0},        {"1e2", 100},
        {"1e", 1},      {"2.5E-1", 0.25}, {"10,5", 10}, {"\t\t8", 8}, {"0010", 10},    {"1e999", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(valNumber(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(NumberText, PlainNumberHasNoBlankAndNoTrailingZeros) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {{10, "10"},     {20, "20"},         {12.5, "12.5"},       {-3, "-3"},          {0, "0"},
                          {0.25, "0.25"}, {0.1 + 0.2, "0.3"}, {1000000, "1000000"}, {2.5e-5, "0.000025"}};
    for (const Case& c : cases)
        EXPECT_EQ(plainNumber(c.value), QString::fromLatin1(c.expected)) << c.value;
}

} // namespace
