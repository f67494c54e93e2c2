// The turbo drip feed, headless: fake port on the virtual clock, recording windows.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/RecordingSendLinks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <gtest/gtest.h>

using namespace lumvo;
using namespace lumvo::platform;

namespace {

// Members are built in the order they are declared and destroyed in reverse, and that order
// carries meaning here. steps must exist before the two recorders that hold it by reference, and
// the port, layer and edit control before the engine that is built on them. Moving one of these
// lines below its user would hand out a reference to an object not yet built.
class TurboSendTest : public ::testing::Test {
public:
    // The stop flag sits in the shared program state, so a stop left over from an earlier test is
    // cleared here before the engine sends anything.
    TurboSendTest() {
        engine.setWindowLink(&window);
        engine.setStatusLink(&status);
        programState().stopRequested = false;
    }
    // The clock is declared before the port and the engine, so it outlives both while the fixture
    // is torn down. Dropping the callback first keeps it from running against members that are
    // already gone.
    ~TurboSendTest() override { clock.onAdvance({}); }
    // Returns just the bytes this send added. The fake port keeps its wire across sends, so the
    // length is noted before the call and the rest is cut out after it. The program file goes into
    // the fixture's folder, even when a case has made a folder of its own.
    QByteArray send(const QByteArray& program, int chunkSize) {
        folder.write("part.nc", program);
        const qsizetype before = port.wire().size();
        engine.sendBinaryTurbo(folder.file("part.nc"), chunkSize);
        return port.wire().mid(before);
    }
    // Takes the log length noted before a send and returns the size of each write logged since, in
    // order. Other log entries are skipped, so 25 bytes in chunks of 10 read as 10, 10, 5.
    std::vector<qsizetype> writesSince(size_t logged) const {
        std::vector<qsizetype> writes;
        for (auto i = logged; i < port.log().size(); ++i)
            if (port.log()[i].what == QLatin1String("write"))
                writes.push_back(port.log()[i].value.toByteArray().size());
        return writes;
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    // Both recorders append to this one list, so the order of a window step and a status step can
    // be compared by index.
    QStringList steps;
    test::RecordingSendWindow window{steps};
    test::RecordingSendStatus status{steps};
    FakeSerialPort port;
    PortLayer layer{port};
    EditControl txtSendWindow;
    SendEngine engine{port, layer, txtSendWindow};
};

} // namespace

// The expected percents fit (whole chunks sent + 1) * 100 / whole chunks in the program. For 25
// bytes in tens there are two whole chunks, so the last gives 3 * 100 / 2 = 150; for 40 bytes it
// is 5 * 100 / 4 = 125. A program shorter than one chunk has no whole chunk to count, and the
// value is left alone.
TEST_F(TurboSendTest, WholeChunksThenTheRemainderWithThePercentOneChunkAhead) {
    const struct {
        int programSize;
        int chunkSize;
        std::vector<qsizetype> writes;
        int percent; // -1: not computed, what it held stays
    } cases[] = {
        {25, 10, {10, 10, 5}, 150}, // runs one chunk ahead: past 100 with the last whole chunk
        {40, 10, {10, 10, 10, 10}, 125},
        {5, 10, {5}, -1},
        {0, 10, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programSize);
        test::TempProgramFolder own;
        test::storeMachineKeys({});
        // One engine serves all cases, so the 125 of the second case would still be there in the
        // third. Setting -1 first makes an untouched percent recognisable.
        engine.turboPercent = -1;
        const size_t logged = port.log().size();
        QByteArray program(c.programSize, 'X');
        // Running letters make neighbouring chunks differ (they start with A, K, U, E at chunk
        // size 10), so a swapped or repeated chunk shows up in the comparison. A program of equal
        // bytes would hide it.
        for (int i = 0; i < c.programSize; ++i)
            program[i] = char('A' + i % 26);
        EXPECT_EQ(send(program, c.chunkSize), program);
        EXPECT_EQ(writesSince(logged), c.writes);
        EXPECT_EQ(engine.turboPercent, c.percent);
        EXPECT_FALSE(engine.turboRunning);
        EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
        EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
    }
}

// The header and trailer keys hold character codes: 65 goes out as A and 90 as Z, around the
// program. With EOBSend each CR LF leaves as LF CR CR. The ignored block goes as a whole line, so
// the G2 behind (SKIP) and its line end are missing too.
TEST_F(TurboSendTest, TheWorkingCopyIsRewrittenOnlyWhenTheRulesAskAndIsLoggedBeforeTheHeader) {
    const struct {
        test::MachineKeys keys;
        QByteArray program;
        QByteArray wire;
    } cases[] = {
        {{}, QByteArray("G1 X5\r\n\x01\xff", 9), QByteArray("G1 X5\r\n\x01\xff", 9)}, // no rewrite: the file's bytes
        {{{"EOBSend", "1"}}, "G1\r\nM30\r\n", "G1\n\r\rM30\n\r\r"},
        {{{"IgnoreBlock", "(SKIP"}, {"IgnoreBlockType", "1"}}, "G1\r\n(SKIP) G2\r\nM30\r\n", "G1\r\nM30\r\n"},
        {{{"HeaderSend", "65"}, {"TrailerSend", "90"}}, "G1\r\n", "AG1\r\nZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire.toStdString());
        test::TempProgramFolder own;
        test::storeMachineKeys(c.keys);
        // The step list grows over the cases, so it is emptied for the index comparison below to
        // concern this send alone.
        steps.clear();
        // Three bytes is shorter than the lines, so chunk borders fall inside lines and line ends;
        // the bytes on the wire must not depend on that.
        EXPECT_EQ(send(c.program, 3), c.wire);
        EXPECT_LT(steps.indexOf("log"), steps.indexOf("indicator:Sending Header"));
        EXPECT_TRUE(steps.contains("frame:Sending File [Turbo Drip Feed Mode]"));
    }
}

TEST_F(TurboSendTest, AProgramThatCannotBeCopiedIsRefusedUnloggedAndNothingReachesTheMachine) {
    test::storeMachineKeys({{"HeaderSend", "65"}, {"TrailerSend", "90"}});
    // Calls the engine directly because send() would create the file. The header and trailer are
    // configured so that an empty wire also proves neither of them went out.
    engine.sendBinaryTurbo(folder.file("gone.nc"), 64);
    EXPECT_EQ(port.wire(), QByteArray());
    EXPECT_EQ(engine.lastOutcome, SendOutcome::refused);
    EXPECT_EQ(engine.lastOutcome.reason, QStringLiteral("Cannot Create Temporary File"));
    EXPECT_FALSE(steps.contains("log")) << steps.join('|').toStdString();
}

// The style goes in as 2, the status window is started with layout 3, and the style must read 2
// again afterwards. The eight bytes make two chunks of four, yet a single text is shown: the
// notice, once.
TEST_F(TurboSendTest, TheLargePercentLayoutShowsTheNoticeInPlaceOfTheData) {
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("DNCStatus"), QStringLiteral("2"));
    engine.dncStatusStyle = 2;
    test::storeMachineKeys({});
    send("G1\r\nG2\r\n", 4);
    EXPECT_EQ(status.start.layout, 3);
    EXPECT_TRUE(status.shownBlocks.isEmpty());
    ASSERT_EQ(status.shownChunks.size(), 1);
    EXPECT_EQ(status.shownChunks.first(),
              QByteArray("Data Will Not Be Shown\r\nTime And Status Updated Every Minute\r\n"
                         "This Will Improve Transfer Speed..."));
    EXPECT_EQ(engine.dncStatusStyle, 2) << "the layout index is moved back";
}

TEST_F(TurboSendTest, AHeldLineHoldsTheSendWithoutTimeOutUntilAStopEndsTheDrainAtOnce) {
    test::storeMachineKeys({{"Handshaking", "1"}, {"SendTimeOut", "1"}, {"TrailerSend", "90"}});
    // Minus one means not held yet; zero would not do, as it can be a real time on the clock.
    auto heldSince = std::chrono::milliseconds(-1);
    // Runs as the virtual clock advances. Once the first chunk is out it sends XOFF a single time
    // and notes the moment, then cancels after more than five virtual seconds. The stop flag in
    // the condition keeps it from cancelling again while the send winds down.
    clock.onAdvance([&](std::chrono::milliseconds now) {
        if (port.isOpen() && port.wire().size() >= 4 && !port.heldByXoff() && heldSince.count() < 0) {
            port.receive("\x13");
            heldSince = now;
        }
        // Well past the one-second inactivity time-out of the other senders.
        if (heldSince.count() >= 0 && now - heldSince > std::chrono::seconds(5) && !programState().stopRequested)
            engine.cancel();
    });
    const QByteArray wire = send("ABCDEFGHIJKLMNOP", 4);
    // The callback refers to a local of this test, which is gone before the fixture's destructor
    // runs, so it has to be dropped here.
    clock.onAdvance({});
    // Compared as a prefix, since the second chunk may or may not have left by the time the hold
    // takes effect. The third chunk, starting with I, must not appear.
    EXPECT_TRUE(QByteArray("ABCDEFGH").startsWith(wire)) << wire.toStdString();
    EXPECT_FALSE(wire.contains('Z')) << "a stopped send has no trailer";
    EXPECT_EQ(engine.lastOutcome, SendOutcome::cancelled);
    EXPECT_TRUE(prompts.seen().empty()) << "no time-out box: " << prompts.texts().join(" | ").toStdString();
}

TEST_F(TurboSendTest, ALostLineIsReportedAsAFailedSend) {
    test::storeMachineKeys({{"TrailerSend", "90"}});
    clock.onAdvance([this](std::chrono::milliseconds) {
        if (port.isOpen() && port.wire().size() >= 4)
            port.unplug();
    });
    // The failure box opens inside send(), so its answer has to be queued beforehand.
    prompts.answer(Answer::Ok);
    const QByteArray wire = send("ABCDEFGHIJKLMNOP", 4);
    clock.onAdvance({});
    // IJ opens the third chunk. The line drops once four bytes are out, so EFGH may still be on
    // the wire but nothing after it.
    EXPECT_FALSE(wire.contains("IJ"));
    EXPECT_FALSE(wire.contains('Z'));
    EXPECT_EQ(engine.lastOutcome, SendOutcome::failed);
    EXPECT_TRUE(prompts.lastText().startsWith("Transfer Failed")) << prompts.lastText().toStdString();
}

TEST_F(TurboSendTest, RefusesTheProtocolHandshakingsBeforeAnythingHappens) {
    test::storeMachineKeys({{"Handshaking", "5"}});
    prompts.answer(Answer::Ok);
    EXPECT_EQ(send("G1\n", 64), QByteArray());
    EXPECT_EQ(prompts.lastText(),
              QStringLiteral("Can't Send Binary - You Have Heidenhain Blockwise Handshaking Setup"));
    // An empty step list shows that the refusal comes before the send window or the status window
    // is touched.
    EXPECT_TRUE(steps.isEmpty()) << steps.join('|').toStdString();
    EXPECT_EQ(engine.lastOutcome, SendOutcome::refused);
}
