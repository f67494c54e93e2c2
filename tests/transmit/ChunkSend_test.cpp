// The chunk sender, headless: fake port on the virtual clock, recording windows.
#include "foundation/ProgramState.h"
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

#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace lumvo;
using namespace lumvo::platform;

namespace {

// Status window that acts once the indicator shows a given text (a chunk reported as drained).
class ActingStatus final : public SendStatusLink {
public:
    // The overrides with empty bodies satisfy the interface; these tests need only the indicator
    // text from the status link.
    void prepare(const Start&) override {}
    void show() override {}
    void hide() override {}
    void unload() override {}
    void setCaption(const QString&) override {}
    void setContinueCaption(const QString&) override {}
    void setContinueEnabled(bool) override {}
    // The match is on the whole text, so a different byte count does not trigger it. The action is
    // swapped for null before it runs, so it fires at most once, even if it causes another
    // indicator update or the same text comes again.
    void updateIndicator(bool, const QString& text) override {
        if (text == when && action)
            std::exchange(action, nullptr)();
    }
    void startSendProgress(const QString&, int) override {}
    void updateProgress(int) override {}
    void showBlock(int, const QByteArray&) override {}

    // Set both fields before the send starts; with no action set, a matching text does nothing.
    QString when;
    std::function<void()> action;
};

// Each test gets a fresh fixture. The order of the members matters: steps exists before the two
// recorders that take it, and port, layer and txtSendWindow before the engine built on them.
class ChunkSendTest : public ::testing::Test {
public:
    // The stop flag lives in program-wide state that outlives a fixture, so it is cleared here
    // lest a stop left by one test end the next test's send.
    ChunkSendTest() {
        engine.setWindowLink(&window);
        engine.setStatusLink(&status);
        programState().stopRequested = false;
    }
    // Sends the program; returns what reached the machine.
    QByteArray send(const QByteArray& program, int chunkSize, bool executive, const QString& prefix = {}) {
        // The wire is cumulative over a test, so its length is noted first and only the bytes
        // added by this send are returned. The prefix goes in front of the whole path, not of the
        // bare file name.
        folder.write("part.nc", program);
        const qsizetype before = port.wire().size();
        engine.sendBinary(prefix + folder.file("part.nc"), chunkSize, executive);
        return port.wire().mid(before);
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    // Both recorders append to this one list, so the order of events between the send window and
    // the status window can be compared.
    QStringList steps;
    test::RecordingSendWindow window{steps};
    test::RecordingSendStatus status{steps};
    FakeSerialPort port;
    PortLayer layer{port};
    EditControl txtSendWindow;
    SendEngine engine{port, layer, txtSendWindow};
};

} // namespace

TEST_F(ChunkSendTest, WholeChunksThenTheRemainderEachInOneWrite) {
    // Each row gives the program size, the chunk size and the expected size of every write: 25
    // bytes in chunks of 10 go out as 10, 10 and 5, and an empty program causes no write at all.
    const struct {
        int programSize;
        int chunkSize;
        std::vector<qsizetype> writes;
    } cases[] = {
        {25, 10, {10, 10, 5}}, {20, 10, {10, 10}}, // exactly k chunks: no empty last one
        {5, 10, {5}},          {0, 10, {}},        {7, 1, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programSize);
        test::TempProgramFolder own;
        test::storeMachineKeys({});
        port.clearOutput();
        // The port serves every row, so the log's length is taken here and the count below starts
        // from that entry.
        const qsizetype logged = qsizetype(port.log().size());
        QByteArray program(c.programSize, 'X');
        // Running letters instead of one repeated byte make a swapped or repeated chunk visible in
        // the comparison of the contents.
        for (int i = 0; i < c.programSize; ++i)
            program[i] = char('A' + i % 26);
        EXPECT_EQ(send(program, c.chunkSize, false), program);
        std::vector<qsizetype> writes;
        // The log holds other kinds of entries too; only the writes count, each by the size of its
        // bytes.
        for (auto i = size_t(logged); i < port.log().size(); ++i)
            if (port.log()[i].what == QLatin1String("write"))
                writes.push_back(port.log()[i].value.toByteArray().size());
        EXPECT_EQ(writes, c.writes);
        EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
    }
}

TEST_F(ChunkSendTest, ExecutiveTapeSendsTheBytesAsStoredTheOtherModesThePreparedCopy) {
    // Header and trailer are given as character codes: 65 is A and 90 is Z, the letters that frame
    // the prepared copy below.
    test::storeMachineKeys({{"HeaderSend", "65"}, {"TrailerSend", "90"}, {"StripSpaces", "1"}, {"LineDelay", "50"}});
    const QByteArray program = "G1 X5\nM30\n";
    EXPECT_EQ(send(program, 4, true), program);
    EXPECT_FALSE(steps.join('|').contains("offer:")) << "executive tape never asks to save";
    EXPECT_FALSE(steps.contains("indicator:Sending Any Trailer"));
    EXPECT_TRUE(steps.contains("frame:Sending File  [Executive Tape Mode]"));

    steps.clear();
    // The prepared copy has A in front, the space in "G1 X5" gone, each LF turned into CR LF, and
    // Z at the end. Chunks of 4 cut across these line ends without changing them.
    EXPECT_EQ(send(program, 4, false), QByteArray("AG1X5\r\nM30\r\nZ"));
    EXPECT_TRUE(steps.contains("offer:part.nc"));
    EXPECT_TRUE(steps.contains("frame:Sending File  [Drip Feed Mode]"));
    EXPECT_LT(steps.indexOf("log"), steps.indexOf("indicator:Sending Header"));
    EXPECT_EQ(window.logged.last(), folder.file("part.nc"));

    steps.clear();
    // The prefix changes the caption of the frame but not the bytes: the wire matches that of the
    // drip feed send.
    EXPECT_EQ(send(program, 4, false, QStringLiteral("BINARY")), QByteArray("AG1X5\r\nM30\r\nZ"));
    EXPECT_TRUE(steps.contains("frame:Sending File  [Binary Send Mode]"));
    EXPECT_EQ(window.logged.last(), folder.file("part.nc")) << "the prefix is not part of the name";
}

TEST_F(ChunkSendTest, RefusesBeforeAnythingHappens) {
    const struct {
        const char* handshaking;
        int chunkSize;
        const char* box;
    } cases[] = {
        {"1", 8183, "Binary Chunk Size Larger Than Comm Buffer Size"},
        {"4", 64, "Can't Send Binary - You Have XModem Handshaking Setup"},
        {"6", 64, "Can't Send Binary - You Have XModem Handshaking Setup"},
        {"5", 64, "Can't Send Binary - You Have Heidenhain Blockwise Handshaking Setup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        test::storeMachineKeys({{"Handshaking", c.handshaking}});
        // The answer is queued before the send, because the box comes up inside the call.
        prompts.answer(Answer::Ok);
        steps.clear();
        EXPECT_EQ(send("G1\n", c.chunkSize, false), QByteArray());
        EXPECT_EQ(prompts.lastText(), QString::fromLatin1(c.box));
        // An empty list shows that the refusal came before either window was touched.
        EXPECT_TRUE(steps.isEmpty()) << steps.join('|').toStdString();
    }
    // The buffer less 10 is the largest chunk accepted.
    test::storeMachineKeys({{"Handshaking", "1"}});
    EXPECT_EQ(send("G1\n", port.outBufferSize() - 10, false), QByteArray("G1\n"));
}

TEST_F(ChunkSendTest, AProgramThatCannotBeCopiedIsRefusedAndNothingReachesTheMachine) {
    for (const bool executive : {false, true}) {
        SCOPED_TRACE(executive);
        test::storeMachineKeys({{"HeaderSend", "65"}, {"TrailerSend", "90"}});
        const qsizetype before = port.wire().size();
        // The engine is called directly because the fixture's send() would first write the file,
        // and this test needs one that does not exist.
        engine.sendBinary(folder.file("gone.nc"), 64, executive);
        EXPECT_EQ(port.wire().mid(before), QByteArray());
        EXPECT_EQ(engine.lastOutcome, SendOutcome::refused);
        EXPECT_EQ(engine.lastOutcome.reason, QStringLiteral("Cannot Create/Copy Temporary File"));
    }
}

TEST_F(ChunkSendTest, StopEndsTheSendAfterTheCurrentChunkWithoutTrailer) {
    ActingStatus acting;
    engine.setStatusLink(&acting);
    test::storeMachineKeys({{"TrailerSend", "90"}});
    // With chunks of 4, this text appears at the second chunk, so the cancel falls in the middle
    // of the send and not before it.
    acting.when = QStringLiteral("Data Being Sent : 8 Bytes...");
    acting.action = [this] { engine.cancel(); };
    const QByteArray wire = send("ABCDEFGHIJKLMNOP", 4, false);
    EXPECT_TRUE(wire.startsWith("ABCD"));
    // The wire must be a prefix of the first two chunks. That rules out the third chunk, and also
    // the trailer Z, which would break the prefix.
    EXPECT_TRUE(QByteArray("ABCDEFGH").startsWith(wire)) << wire.toStdString();
    EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
}

TEST_F(ChunkSendTest, ALostLineIsReportedAsAFailedSendNeverAsSent) {
    ActingStatus acting;
    engine.setStatusLink(&acting);
    test::storeMachineKeys({{"TrailerSend", "90"}});
    // The line is lost once the first chunk is reported, with three chunks and the trailer still
    // to go.
    acting.when = QStringLiteral("Data Being Sent : 4 Bytes...");
    acting.action = [this] { port.unplug(); };
    prompts.answer(Answer::Ok);
    const QByteArray wire = send("ABCDEFGHIJKLMNOP", 4, false);
    // IJ opens the third chunk and Z is the trailer; neither may appear after the loss.
    EXPECT_FALSE(wire.contains("IJ"));
    EXPECT_FALSE(wire.contains('Z'));
    EXPECT_FALSE(engine.outputFailure.isEmpty());
    EXPECT_TRUE(prompts.lastText().startsWith("Transfer Failed")) << prompts.lastText().toStdString();
}
