#include "machines/EiaCodeTable.h"
#include "support/TempProgramFolder.h"

#include "support/ByteCodes.h"

#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::bytes;
using lumvo::test::fixturePath;
using lumvo::test::TempProgramFolder;

namespace {

// Known codes of the eight-track EIA tape code: digits, letters of each group, punctuation, end of block.
TEST(EiaCodeTable, ShippedCodeSetTranslatesBothWays) {
    TempProgramFolder folder;
    struct Case {
        char ascii;
        int eia;
    };
    const Case cases[] = {
        {'0', 0x20}, {'1', 0x01}, {'3', 0x13}, {'9', 0x19}, {'A', 0x61}, {'I', 0x79},  {'J', 0x51},
        {'R', 0x49}, {'S', 0x32}, {'Z', 0x29}, {'X', 0x37}, {'.', 0x6B}, {'-', 0x40},  {'+', 0x70},
        {'/', 0x31}, {' ', 0x10}, {'%', 0x0B}, {'(', 0x1A}, {')', 0x4A}, {'\n', 0x80},
    };
    EiaCodeTable out;
    ASSERT_TRUE(DimConversions(out, "Ascii2Eia"));
    EiaCodeTable in;
    ASSERT_TRUE(DimConversions(in, "Eia2Ascii", codeSetPath()));
    for (const Case& c : cases) {
        EXPECT_EQ(returnEIA(out, QByteArray(1, c.ascii)), bytes({c.eia})) << c.ascii;
        EXPECT_EQ(returnEIA(in, bytes({c.eia})), QByteArray(1, c.ascii)) << c.ascii;
    }
    // Lower-case letters punch as their capitals; a block's CR LF becomes the one end-of-block code;
    // characters without a code are left out.
    EXPECT_EQ(returnEIA(out, "g1x-2.5\r\n"), bytes({0x67, 0x01, 0x37, 0x40, 0x02, 0x6B, 0x15, 0x80}));
    EXPECT_EQ(returnEIA(out, "@;=\r"), QByteArray());
    // Every shipped EIA code has odd parity across its eight channels.
    for (int code = 1; code < 256; ++code) {
        const QByteArray e = returnEIA(out, QByteArray(1, char(code)));
        if (!e.isEmpty()) {
            EXPECT_EQ(__builtin_popcount(static_cast<unsigned char>(e[0])) % 2, 1) << code;
        }
    }
}

TEST(EiaCodeTable, SectionEdges) {
    const QString path = fixturePath("EiaCodeTable/edges.eia");
    struct Case {
        const char* section;
        QByteArray input;
        QByteArray expected;
    };
    const Case cases[] = {
        {"CrOnly", "A\r\n", bytes({97, 128})}, // no key 10: LF is dropped
        {"Empty", "G01 X1\r\n", ""},           // a section without keys drops everything
        {"Missing", "G01", ""},                // so does a missing section
        {"Odd", "A", ""},                      // "Not Used" drops like a missing key
        {"Odd", "B", bytes({0})},              // a value without a number maps to NUL
        {"Odd", "C", ""},                      // no single character for 300
        {"Odd", "D", ""},                      // negative values drop
        {"Odd", "E", ""},                      // empty value
        {"Odd", "F", "G"},                     // spaces before the number are allowed
    };
    for (const Case& c : cases) {
        EiaCodeTable table;
        ASSERT_TRUE(DimConversions(table, c.section, path)) << c.section;
        EXPECT_EQ(returnEIA(table, c.input), c.expected) << c.section << " " << c.input.constData();
    }
}

TEST(EiaCodeTable, AFailedLoadKeepsTheSectionLoadedBefore) {
    TempProgramFolder folder;
    EiaCodeTable table;
    EXPECT_EQ(returnEIA(table, "A"), QByteArray()); // never loaded: nothing goes out
    ASSERT_TRUE(DimConversions(table, "Eia2Ascii"));
    EXPECT_FALSE(DimConversions(table, "Ascii2Eia", folder.file("nowhere.eia")));
    EXPECT_EQ(returnEIA(table, bytes({0x61})), "A");
    // The next send loads its own section again before translating.
    ASSERT_TRUE(DimConversions(table, "Ascii2Eia"));
    EXPECT_EQ(returnEIA(table, "A"), bytes({0x61}));
}

} // namespace
