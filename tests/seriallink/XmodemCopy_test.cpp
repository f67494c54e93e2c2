// The copy an XMODEM send hands to the port: header, program, trailer and the machine's pad character, a
// whole number of 128-byte blocks.
#include "seriallink/XmodemCopy.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::TempProgramFolder;

namespace {

// The bytes run 3, 10, 17 and so on. As 7 has no factor in common with 256, no value repeats
// within 256 bytes, and neighbouring 128-byte blocks differ, so a lost or swapped block shows in
// the comparison.
QByteArray program(int size) {
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char((i * 7 + 3) & 0xFF));
    return data;
}

} // namespace

TEST(XmodemCopy, IsPaddedToWholeBlocksWithTheMachinesCharacter) {
    struct Case {
        const char* what;
        int size;
        QString header; // as parsed for the machine: the Fadal header goes on the bare line, not in the copy
        QString trailer;
        bool copied;
        int pad;
    };
    // The pad is what header, program and trailer lack to the next multiple of 128: 200 + 3 + 1 =
    // 204 gives 256 - 204 = 52. In the last row 127 + 1 = 128 needs no padding, yet the trailer
    // still calls for a copy, so a pad of 0 does not by itself mean that none is made.
    const Case cases[] = {
        {"short program", 100, "", "", true, 28},
        {"header, program, trailer", 200, "37,13,10", "37", true, 52},
        {"trailer only (header on the line)", 200, "", "37", true, 55},
        {"one byte over a block", 129, "", "", true, 127},
        {"exactly one block", 128, "", "", false, 0},
        {"trailer that fills the block", 127, "", "37", true, 0},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        const QByteArray data = program(c.size);
        folder.write("part.nc", data);
        const QByteArray header = xmodemCodes(c.header);
        const QByteArray trailer = xmodemCodes(c.trailer);
        EXPECT_EQ(xmodemNeedsCopy(data.size(), header.size(), trailer.size()), c.copied) << c.what;
        EXPECT_EQ(xmodemPadCount(data.size(), header.size(), trailer.size()), c.pad) << c.what;
        if (!c.copied)
            continue;
        int lastPercent = -1;
        EXPECT_EQ(writeXmodemCopy(folder.file("part.nc"), folder.file("copy.tmp"), header, trailer, '\0',
                                  [&](int percent) { lastPercent = percent; }),
                  std::nullopt)
            << c.what;
        const QByteArray copy = folder.read("copy.tmp");
        EXPECT_EQ(copy, header + data + trailer + QByteArray(c.pad, '\0')) << c.what;
        EXPECT_EQ(copy.size() % 128, 0) << c.what;
        // Progress has to end on 100 once the program holds a full block; for a shorter one the
        // callback is not expected, so the starting -1 must survive.
        EXPECT_EQ(lastPercent, c.size >= 128 ? 100 : -1) << c.what;
    }
}

TEST(XmodemCopy, PausesAreDroppedFromHeaderAndTrailerCodes) {
    EXPECT_EQ(xmodemCodes("37,!500,13,10"), QByteArray("%\r\n"));
    EXPECT_EQ(xmodemCodes("!1000"), QByteArray());
    EXPECT_EQ(xmodemCodes(""), QByteArray());
}

TEST(XmodemCopy, PadCharacterSettingFallsBackToSpace) {
    // The setting is a decimal code, not the character itself: "65" is taken, "Z" is not. Values
    // that cannot be a byte, such as -1 and 70000, give 32 as well.
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"26", 26}, {"32", 32}, {"65", 65},
                                                 {"", 32}, {"Z", 32},  {"-1", 32}, {"70000", 32}};
    for (const auto& [stored, code] : cases)
        EXPECT_EQ(xmodemPadCode(QString::fromLatin1(stored)), code) << stored;
}

TEST(XmodemCopy, AnUnreadableProgramOrUnwritableCopyIsAnErrorAndLeavesNoCopy) {
    TempProgramFolder folder;
    EXPECT_NE(writeXmodemCopy(folder.file("missing.nc"), folder.file("copy.tmp"), {}, {}, ' '), std::nullopt);
    EXPECT_FALSE(QFile::exists(folder.file("copy.tmp")));
    // With the program now in place, the second failure can only come from the folder missing on
    // the copy's path.
    folder.write("part.nc", "G01\n");
    EXPECT_NE(writeXmodemCopy(folder.file("part.nc"), folder.file("no-folder/copy.tmp"), {}, {}, ' '), std::nullopt);
}
