// Paper-tape punching in the text send, headless: the tape as it reaches the fake port.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ProgramFolders.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/RecordingSendLinks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace lumvo::platform;

namespace {

// Glyphs small enough to read in a test: A is 1,2 and B is 3; "C" has a part that is no number, "D" one out
// of range, and "E" a trailing comma.
const QByteArray smallGlyphs = "[Settings]\r\ngap=0,0\r\nA=1,2\r\nB=3\r\nC=7,x,9\r\nD=300\r\nE=5,6,\r\n";

// Built by length, because a NUL in a string literal would end the text when it is converted to a
// byte array.
QByteArray nuls(int n) {
    return QByteArray(n, '\0');
}

class TapePunchTest : public ::testing::Test {
public:
    TapePunchTest() {
        engine.setWindowLink(&window);
        engine.setStatusLink(&status);
        // The program state is shared by the whole test process, and the stopped-send test leaves
        // this flag set.
        programState().stopRequested = false;
        programState().characterSet = 0;
        programFolder(); // seeded now, so a fixture written later replaces the shipped file
    }
    // The clock's callback captures the fixture and reads the port, so it is dropped before the
    // members are destroyed. The character set is put back here too, in case a test ended early.
    ~TapePunchTest() override {
        clock.onAdvance({});
        programState().characterSet = 0;
    }
    // The port's record of the wire keeps growing, so only what this send added is returned and a
    // test can send more than once.
    QByteArray send(const QByteArray& program) {
        folder.write("part.nc", program);
        QString path = folder.file("part.nc");
        int blocks = 0;
        const qsizetype before = port.wire().size();
        engine.sendTextBlock(path, false, txtSendWindow, blocks);
        return port.wire().mid(before);
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    // Declared ahead of the window and status recorders, which are both built with it.
    QStringList steps;
    test::RecordingSendWindow window{steps};
    test::RecordingSendStatus status{steps};
    FakeSerialPort port;
    PortLayer layer{port};
    EditControl txtSendWindow;
    SendEngine engine{port, layer, txtSendWindow};
};

} // namespace

// In the first case H is the header (72), followed by 2 blanks before the title, A as 1,2 and B as
// 3 with a gap of 2 after each, 3 blanks after the title, the lines themselves, Z as the trailer
// (90) and 4 blanks at the end.
TEST_F(TapePunchTest, TheTapeIsLeaderTitleDataTrailerAndBlankTape) {
    const test::MachineKeys punching = {{"PunchToTape", "1"}, {"BeforeMan", "2"},   {"AfterMan", "3"},
                                        {"AfterTape", "4"},   {"HeaderSend", "72"}, {"TrailerSend", "90"}};
    const struct {
        const char* name;
        test::MachineKeys keys;
        QByteArray program;
        // The blank tape at the end depends on a marker being set: without one the 4 blanks are
        // missing, although AfterTape is still stored.
        QByteArray tape;
    } cases[] = {
        {"title lines until the marker, sent in capitals",
         {{"IgnoreUntil", "%"}},
         "ab\n%\nG1\n",
         "H" + nuls(2) + "\x01\x02" + nuls(2) + "\x03" + nuls(2) + nuls(3) + "AB\r\n%\r\nG1\r\nZ" + nuls(4)},
        {"the marker on the first line ends the title at once",
         {{"IgnoreUntil", "%"}},
         "%\nG1\n",
         "H%\r\nG1\r\nZ" + nuls(4)},
        {"glyph values: a part that is no number or out of range is skipped, a trailing comma adds nothing",
         {{"IgnoreUntil", "%"}},
         "CDE\n%\n",
         "H" + nuls(2) + "\x07\x09" + nuls(2) + nuls(2) + "\x05\x06" + nuls(2) + nuls(3) + "CDE\r\n%\r\nZ" + nuls(4)},
        {"a character without a glyph gets no gap",
         {{"IgnoreUntil", "%"}},
         "A?B\n%\n",
         "H" + nuls(2) + "\x01\x02" + nuls(2) + "\x03" + nuls(2) + nuls(3) + "A?B\r\n%\r\nZ" + nuls(4)},
        {"a question mark: a blank leader only",
         {{"IgnoreUntil", "?"}},
         "G1\nG2\n",
         "H" + nuls(2) + "G1\r\nG2\r\nZ" + nuls(4)},
        {"a question mark on the first line: no leader",
         {{"IgnoreUntil", "?"}},
         "(?)\nG2\n",
         "H(?)\r\nG2\r\nZ" + nuls(4)},
        {"punching on without a marker punches nothing", {{"IgnoreUntil", ""}}, "ab\n", "Hab\r\nZ"},
        {"punching off", {{"PunchToTape", "0"}, {"IgnoreUntil", "%"}}, "ab\n", "Hab\r\nZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The common keys are written again for each case, because a case may override them, as
        // the last one does with PunchToTape.
        test::storeMachineKeys(punching);
        test::storeMachineKeys(c.keys);
        folder.write("punch.man", smallGlyphs);
        // Compared as hex, so that a failure shows the blanks and glyph bytes readably.
        EXPECT_EQ(send(c.program).toHex(' '), c.tape.toHex(' '));
    }
}

TEST_F(TapePunchTest, OnAnEiaTapeTitleLinesArePunchedAsLettersOnly) {
    // The character set is given both as a machine key and, below, in the program state.
    test::storeMachineKeys({{"PunchToTape", "1"}, {"IgnoreUntil", "%"}, {"CharacterSet", "1"}});
    folder.write("punch.man", smallGlyphs);
    programState().characterSet = 1;
    const QByteArray tape = send("AB\n%\n");
    // Put back before the checks, so the shared state is right whatever they find.
    programState().characterSet = 0;
    // The length is passed explicitly because the expected bytes contain NULs. No header or leader
    // is set, so the tape opens with the first glyph.
    EXPECT_TRUE(tape.startsWith(QByteArray("\x01\x02\x00\x00\x03\x00\x00", 7))) << tape.toHex(' ').toStdString();
    EXPECT_EQ(tape.count('\x03'), 1) << "the title line's data is held back: " << tape.toHex(' ').toStdString();
}

TEST_F(TapePunchTest, WithoutTheGlyphFileOnlyTheLeaderIsPunched) {
    test::storeMachineKeys({{"PunchToTape", "1"}, {"BeforeMan", "2"}, {"AfterTape", "4"}, {"IgnoreUntil", "%"}});
    // The constructor has already seeded the program folder, so this removes the shipped glyph
    // file.
    QFile::remove(folder.file("punch.man"));
    // The title still goes out in capitals, but neither the 2 blanks before it nor the 4 at the
    // end are punched.
    EXPECT_EQ(send("ab\n%\n"), QByteArray("AB\r\n%\r\n"));
    // Only the marker changes; BeforeMan is still 2 from above, which gives the two blanks
    // expected next.
    test::storeMachineKeys({{"IgnoreUntil", "?"}});
    EXPECT_EQ(send("G1\n"), nuls(2) + "G1\r\n");
}

TEST_F(TapePunchTest, TheShippedGlyphsSpellTheTitle) {
    test::storeMachineKeys({{"PunchToTape", "1"}, {"IgnoreUntil", "%"}});
    const QString shipped = readIniFileValue("Settings", "A", folder.file("punch.man"));
    ASSERT_FALSE(shipped.isEmpty()) << "punch.man is shipped with the program";
    // The byte array keeps the literal's closing NUL out of the loop. Each glyph must have five
    // comma-separated values, one for each row of tape.
    for (const char c : QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%().-+/:,*"))
        EXPECT_EQ(readIniFileValue("Settings", QString(QLatin1Char(c)), folder.file("punch.man")).split(',').size(), 5)
            << c;
    const QByteArray tape = send("O1\n%\n");
    // O and 1, five rows each, a gap of two after each, then the line itself.
    EXPECT_EQ(tape.size(), 5 + 2 + 5 + 2 + 4 + 3);
    EXPECT_TRUE(tape.endsWith("O1\r\n%\r\n"));
}

TEST_F(TapePunchTest, AStoppedSendPunchesNoTapeEnd) {
    test::storeMachineKeys({{"PunchToTape", "1"}, {"IgnoreUntil", "%"}, {"AfterTape", "4"}});
    folder.write("punch.man", smallGlyphs);
    // The stop is raised from inside the send, at the first clock step after G1 has gone out
    // completely, so the test does not depend on real time.
    clock.onAdvance([this](std::chrono::milliseconds) {
        if (port.wire().endsWith("G1\r\n"))
            programState().stopRequested = true;
    });
    const QByteArray tape = send("%\nG1\nG2\n");
    // G2 is not sent, and the 4 blanks of AfterTape are left out too. There is no leader because
    // the marker is on the first line.
    EXPECT_EQ(tape, QByteArray("%\r\nG1\r\n"));
}
