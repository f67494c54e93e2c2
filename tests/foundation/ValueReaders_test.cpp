/*
 * Puts two ways of reading a stored text next to each other. The leading readers take the number a
 * text begins with and fall back to 0 or false; the whole-text readers give no value unless the
 * complete text can be read.
 */
#include "foundation/ValueReaders.h"

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

constexpr auto none = std::nullopt;

// One stored text read by every reader, side by side: where the two rules part is the point of the table.
TEST(ValueReaders, TheLeadingAndTheWholeTextRulesSideBySide) {
    struct Case {
        const char* text;
        qint64 leadingInteger;
        bool leadingTruth;
        std::optional<double> wholeTextNumber;
        std::optional<long long> wholeTextRounded;
        std::optional<bool> wholeTextTruth;
    };
    // 3.5 is cut to 3 by one rule and rounded to 4 by the other. 0.5 is false by its leading
    // integer 0 but true as a number other than zero. 1e3 stops at the letter for the leading
    // reader, and a number too large for it ends at the largest qint64.
    const Case cases[] = {
        {"12abc", 12, true, none, none, none},
        {"abc", 0, false, none, none, none},
        {"3.5", 3, true, 3.5, 4, true},
        {"2.5", 2, true, 2.5, 2, true}, // halves to the even neighbour
        {"0.5", 0, false, 0.5, 0, true},
        {" 7 ", 7, true, 7.0, 7, true},
        {"\t-4", -4, true, -4.0, -4, true},
        {"+4", 4, true, 4.0, 4, true},
        {"", 0, false, none, none, none},
        {"0", 0, false, 0.0, 0, false},
        {"-1", -1, true, -1.0, -1, true},
        {"True", 0, true, none, none, true},
        {"false", 0, false, none, none, false},
        {"1e3", 1, true, 1000.0, 1000, true},
        {"4294967296", 4294967296LL, true, 4294967296.0, none, true},
        {"99999999999999999999999", std::numeric_limits<qint64>::max(), true, 1e23, none, true},
        {"- 5", 0, false, none, none, none},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(leadingInteger(text), c.leadingInteger) << c.text;
        EXPECT_EQ(leadingTruth(text), c.leadingTruth) << c.text;
        EXPECT_EQ(wholeTextNumber(text), c.wholeTextNumber) << c.text;
        EXPECT_EQ(wholeTextRounded(text), c.wholeTextRounded) << c.text;
        EXPECT_EQ(wholeTextTruth(text), c.wholeTextTruth) << c.text;
    }
}

} // namespace
