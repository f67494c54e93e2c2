#include "nctools/ProgramNumberSwap.h"

#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace lumvo;

TEST(SwapProgramLetter, ChangesTheWholeProgramLinesOnly) {
    struct Case {
        int swapO;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {1, "%\r\nO1234 (MOLD)\r\nG90\r\nM30\r\n", "%\r\n:1234 (M:LD)\r\nG90\r\nM30\r\n"},
        {2, ":0100\nN10 G1\n", "O0100\nN10 G1\n"},
        // A repeated header line changes too; the same text inside a longer line does not.
        {1, "O1\rGOTO1\rO1\rO12\r", ":1\rGOTO1\r:1\rO12\r"},
        // A program line starting with a space or a lower-case letter is no program line.
        {1, " O1\no2\n", " O1\no2\n"},
        {3, "O1\n", "O1\n"},
        {0, "O1\n", "O1\n"},
        // No line end at the end and none added.
        {1, "O7", ":7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(swapProgramLetter(c.in, c.swapO), c.out);
    }
}

TEST(SwapProgramLetter, LooksAtTheFirst101LinesOnly) {
    const QByteArray filler = QByteArray("G1\n").repeated(100);
    EXPECT_EQ(swapProgramLetter(filler + "O5\n", 1), filler + ":5\n");
    EXPECT_EQ(swapProgramLetter(filler + "G1\nO5\n", 1), filler + "G1\nO5\n");
}

TEST(SwapFanucProgs, RewritesTheFileAsTheMachineAsks) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::storeMachineKeys({{"SwapO", "1"}});
    folder.write("r.nc", "%\nO1 (A)\nM30\n");
    swapFanucProgs(folder.file("r.nc"));
    EXPECT_EQ(folder.read("r.nc"), "%\n:1 (A)\nM30\n");

    // A missing file is left alone, silently.
    swapFanucProgs(folder.file("none.nc"));
    EXPECT_TRUE(prompts.seen().empty());
}

TEST(SwapFanucProgs, AFileThatCannotBeReplacedStaysAsItWas) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    prompts.setDefaultAnswer(platform::Answer::Ok);
    test::storeMachineKeys({{"SwapO", "1"}});
    // A name so long that no temporary file beside it can be named: read, but never replaced.
    const QString name = QString(250, 'r') + ".nc";
    folder.write(name, "O1\n");
    swapFanucProgs(folder.file(name));
    EXPECT_EQ(prompts.lastText(), "Can't Kill Temp File - Swap Not Worked");
    EXPECT_EQ(folder.read(name), "O1\n");
}
