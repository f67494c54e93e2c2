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

// The axis transformation's fixed form writes what formatNumber writes for L zeros "." T zeros: the examples of
// the transformation, then every digit count on values where rounding, carries, tiny and huge values, halves
// and the sign of a zero show.
TEST(NumberText, FormatFixedIsFormatNumberWithZeroPattern) {
    EXPECT_EQ(formatFixed(1.5, 2, 2), "01.50");
    EXPECT_EQ(formatFixed(150, 2, 2), "150.00");
    EXPECT_EQ(formatFixed(-1.5, 2, 2), "-01.50");
    EXPECT_EQ(formatFixed(0.5, 0, 3), ".500");
    EXPECT_EQ(formatFixed(2.5, 1, 0), "3.");
    EXPECT_EQ(formatFixed(-0.0004, 1, 3), "0.000");
    const double values[] = {0,         -0.0,      0.5,        -0.5,        2.5,   -2.5,   9.9995, -9.9995,
                             99.99951,  0.00049,   0.0005,     -0.0005,     1e-7,  -1e-7,  1.005,  2.675,
                             101.702,   -102.616,  123456.789, 1e15,        -1e15, 1.5e20, 1e-300, 12345678901234.5,
                             0.1 + 0.2, 1.0 / 3.0, -2.0 / 3.0, 25.4 * 4.004};
    for (const double value : values) {
        for (int leading = 0; leading <= 5; ++leading) {
            for (int trailing = 0; trailing <= 5; ++trailing) {
                const QString pattern = QString(leading, u'0') + u'.' + QString(trailing, u'0');
                EXPECT_EQ(QString::fromLatin1(formatFixed(value, leading, trailing)), formatNumber(value, pattern))
                    << value << " " << pattern.toStdString();
            }
        }
    }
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
