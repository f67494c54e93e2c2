// The send of a file from disk, headless: fake port on the virtual clock, recording windows.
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

#include <QFile>
#include <gtest/gtest.h>
#include <sys/file.h>

using namespace lumvo;
using namespace lumvo::platform;
using namespace std::chrono_literals;

namespace {

// Drives the send engine from disk files over a fake port and checks the wire bytes, the order of
// window and status events, the prompts and the machine keys left behind. ModeCalls stands behind
// the engine as the sender of the other transfer modes and notes which one was asked for. The
// fixture joins engine, port and recorders, and its send helpers return the bytes of one send.
// Timing comes from the virtual clock, whose callbacks let a test stop the send, unplug the port
// or answer as the machine at a chosen point. Since the fixture is reused within loops, fresh()
// must run before each further case.
class ModeCalls final : public SendDispatchLink {
public:
    SendOutcome sendFileNoWindow(const QString&) override {
        calls << "sendFileNoWindow";
        return {};
    }
    void sendXmodem(const QString& file, bool fromWindow, ProgramText&) override {
        // The folder is cut from the path so the expected text does not depend on where the
        // temporary folder lies; the bool prints as 0 or 1.
        calls << QStringLiteral("sendXmodem %1 %2").arg(file.section('/', -1)).arg(fromWindow);
    }
    void sendXBCC(const QString&, bool, ProgramText&) override { calls << "sendXBCC"; }
    void sendBinary(const QString&, int chunkSize, bool isExecutive, bool) override {
        calls << QStringLiteral("sendBinary %1 %2").arg(chunkSize).arg(isExecutive);
    }
    void sendBinaryTurbo(const QString&, int chunkSize) override {
        calls << QStringLiteral("sendBinaryTurbo %1").arg(chunkSize);
    }
    QStringList calls;
};

class DiskSendTest : public ::testing::Test {
public:
    DiskSendTest() {
        engine.setWindowLink(&window);
        engine.setStatusLink(&status);
        // The constructor sets all three links, so a test that wants the engine without a sender
        // for other modes has to take this one away again.
        engine.setDispatchLink(&modes);
    }
    void store(const test::MachineKeys& keys) { test::storeMachineKeys(keys); }
    QString machineKey(const char* key) { return GetSettingX("Machine1", QLatin1String(key), QString()); }
    // Sends the program from disk; returns what reached the machine during this send.
    QByteArray send(const QByteArray& program, const QString& name = QStringLiteral("part.nc")) {
        folder.write(name, program);
        return sendPath(folder.file(name));
    }
    // Takes the path by value because the engine may write another name into the string it is
    // given, as the customer rewrite does; the caller's string stays as it was.
    QByteArray sendPath(QString path) {
        // The wire keeps the bytes of earlier sends. If "G1\r\n" went out before, the size is 4
        // and mid(4) returns what this send added.
        const qsizetype before = port.wire().size();
        engine.sendFileNoWindow(path);
        return port.wire().mid(before);
    }
    // Empties the records and withdraws a stop left by the case before. It does not touch stored
    // keys, callbacks, a refused opening or status.blocks, so a loop that changes those has to
    // reset them itself.
    void fresh() {
        steps.clear();
        window.logged.clear();
        status.progress.clear();
        prompts.clear();
        modes.calls.clear();
        programState().stopRequested = false;
    }
    bool stepsInOrder(const QStringList& expected) const { return test::stepsInOrder(steps, expected); }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    // Stands before window and status, which are both given this one list when they are built.
    // Sharing it is what lets a test check the order of events across the two.
    QStringList steps;
    test::RecordingSendWindow window{steps};
    test::RecordingSendStatus status{steps};
    ModeCalls modes;
    FakeSerialPort port;
    PortLayer layer{port};
    EditControl txtSendWindow;
    // Comes last because it is built from the port, the layer and the edit control, and so it is
    // also destroyed before them.
    SendEngine engine{port, layer, txtSendWindow};
};

} // namespace

TEST_F(DiskSendTest, EveryKindOfLineEndGivesTheMachinesEndOfBlock) {
    // Keys hold what differs from the defaults. LF, CR and CR LF each count as one line end, even
    // mixed in one file, and a last line without one still gets the machine's end of block.
    // AbortAfter sends the line that matches and drops the rest, so "G00" is missing, while the
    // trailer still goes out: code 90 is "Z". The row with a NUL gives its lengths, 7 and 8,
    // because a plain literal would end at the NUL.
    const struct {
        test::MachineKeys keys;
        QByteArray program;
        QByteArray wire;
    } cases[] = {
        {{}, "G01 X5\r\nM30\r\n", "G01 X5\r\nM30\r\n"},
        {{}, "G01 X5\rM30\r", "G01 X5\r\nM30\r\n"},
        // A Linux file goes out line by line too, never as one block.
        {{}, "G01 X5\nM30\n", "G01 X5\r\nM30\r\n"},
        {{}, "%\nG1\r\nG2\rM30", "%\r\nG1\r\nG2\r\nM30\r\n"},
        {{}, "G1\n\nM30\n", "G1\r\n\r\nM30\r\n"},
        {{{"EOBSend", "1"}}, "G1\nM30\n", "G1\n\r\rM30\n\r\r"},
        {{{"EOBSend", "2"}}, "G1\r\nM30\r\n", "G1\nM30\n"},
        {{{"EOBSend", "3"}}, "G1\nM30\n", "G1\rM30\r"},
        {{{"EOBSend", "4"}}, "G1\nM30\n", "G1\n\rM30\n\r"},
        {{{"EOBSend", "5"}, {"CustomEOBSend", "59,13,10"}}, "G1\nM30\n", "G1;\r\nM30;\r\n"},
        // The ignore text drops the whole line, whatever the ignore type; no double spacing from disk.
        {{{"IgnoreBlock", "("}, {"IgnoreBlockType", "1"}}, "G01 X5 (CUT)\nM30\n", "M30\r\n"},
        {{{"DoubleSpaceN", "1"}}, "N10G01\n", "N10G01\r\n"},
        {{{"StripSpaces", "1"}, {"StripBlankLines", "1"}}, "G01 X5\n   \n\nM30\n", "G01X5\r\nM30\r\n"},
        {{{"AbortAfter", "M30"}, {"TrailerSend", "90"}}, "G01\nM30\nG00\n", "G01\r\nM30\r\nZ"},
        // Bytes above 127 and NUL go out as they are.
        {{}, QByteArray("G1 \xe9\0X\n", 7), QByteArray("G1 \xe9\0X\r\n", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // No row may inherit keys from the one before: after the custom end of block the next row
        // expects CR LF again, and fresh() leaves stored keys alone.
        test::TempProgramFolder own;
        fresh();
        store(c.keys);
        EXPECT_EQ(send(c.program), c.wire);
        EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
    }
}

TEST_F(DiskSendTest, LogsBeforeTheHeaderAndCountsBytes) {
    // The codes 65 and 90 go out as "A" and "Z", with no end of block added to either.
    store({{"HeaderSend", "65"}, {"TrailerSend", "90"}});
    const QByteArray program = "G1\nG2\nG3\nM30\n"; // 13 bytes
    EXPECT_EQ(send(program), QByteArray("AG1\r\nG2\r\nG3\r\nM30\r\nZ"));
    // The captions count bytes of the file, not of the wire: the first says 3 for "G1\n", though
    // "G1\r\n" is 4 bytes on the line, and the last says 13, which is 3 + 3 + 3 + 4.
    EXPECT_TRUE(stepsInOrder({"lock", "status:prepare", "status:show", "log", "indicator:Sending Any Header",
                              "caption:Sending File", "frame:Sending File [Block Mode]", "indicator:Sending File",
                              "caption:Sending File 3 Bytes...", "caption:Sending File 13 Bytes...",
                              "indicator:Sending Any Trailer", "status:unload", "unlock"}));
    // The progress counts the bytes of the file that have left the port: the four lines go to it together.
    EXPECT_EQ(status.progress, (QList<int>{100}));
    // Lines that go out several at a time are shown at most 25 times a second (no time passes here between
    // them): the first and, whatever ends the send, the last.
    EXPECT_EQ(status.blocks, (QList<int>{1, 4}));
    EXPECT_EQ(status.start.totalBlocks, -1);
    EXPECT_EQ(window.logged, QStringList{folder.file("part.nc")});
    EXPECT_EQ(machineKey("lastfilesent"), folder.file("part.nc"));
    // The line is stored without its line end, and it is the last one sent.
    EXPECT_EQ(machineKey("lastline"), QStringLiteral("M30"));
    EXPECT_EQ(programState().transferMode, -1);
}

// The stored option and the layout the window starts with are different numbers for two of the
// options: option 2 runs as layout 3. After the send dncStatusStyle must read 2 again, whichever
// way the send ended, or the next send would start from the wrong number.
TEST_F(DiskSendTest, TheStatusLayoutMovesForTheSendAndComesBackOnEveryPath) {
    // DNCStatus -> the layout used; None shows no window.
    const struct {
        const char* option;
        int layout;
        bool shown;
    } layouts[] = {{"0", 0, true}, {"1", 1, true}, {"2", 3, true}, {"3", 4, false}};
    const struct {
        const char* path;
        std::function<void(DiskSendTest&)> arrange;
        QByteArray program;
    } paths[] = {
        {"sent", [](DiskSendTest&) {}, "G1\n"},
        {"empty file", [](DiskSendTest& t) { t.prompts.answer(Answer::Ok); }, ""},
        {"stopped in the header",
         [](DiskSendTest& t) {
             t.store({{"HeaderSend", "65,!500,66"}});
             // The stop is raised from inside the engine's own announcement of the header, so it
             // is already pending before the first program line is due.
             t.status.onIndicator = [](const QString& text) {
                 if (text == QLatin1String("Sending Any Header"))
                     programState().stopRequested = true;
             };
         },
         "G1\n"},
        {"port refused",
         [](DiskSendTest& t) {
             t.port.failOpening("busy");
             t.prompts.answer(Answer::Ok);
         },
         "G1\n"},
    };
    for (const auto& l : layouts) {
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(l.option) + " " + p.path);
            test::TempProgramFolder own;
            fresh();
            // fresh() does not remove this callback. Left in place, the one from the header path
            // would stop the "port refused" send as well.
            status.onIndicator = {};
            SaveSettingX("Settings", "DNCStatus", l.option);
            // The engine was built before this option was stored, so its field is set by hand too;
            // '2' - '0' gives 2.
            engine.dncStatusStyle = l.option[0] - '0';
            p.arrange(*this);
            send(p.program);
            // Withdraws the refusal set by the last path, so that the next layout's sends can open
            // the port.
            port.failOpening({});
            EXPECT_EQ(engine.dncStatusStyle, l.option[0] - '0');
            // The layout can be compared only if the send got as far as preparing its status
            // window; a send that ended sooner still has to pass the check of the style above.
            if (steps.contains("status:prepare")) {
                EXPECT_EQ(status.start.layout, l.layout);
                EXPECT_EQ(steps.contains("status:show"), l.shown);
            }
        }
    }
}

TEST_F(DiskSendTest, AStopDuringTheHeaderIsAlreadyOnRecord) {
    store({{"HeaderSend", "65,!500,66"}, {"TrailerSend", "90"}});
    status.onIndicator = [](const QString& text) {
        if (text == QLatin1String("Sending Any Header"))
            programState().stopRequested = true;
    };
    const QByteArray wire = send("G1\n");
    EXPECT_FALSE(wire.contains("G1"));
    // One log entry and the stored name are there although no program line went out, because the
    // engine records the file before it starts the header.
    EXPECT_EQ(window.logged.size(), 1);
    EXPECT_EQ(machineKey("lastfilesent"), folder.file("part.nc"));
}

TEST_F(DiskSendTest, EmptyMissingOrLockedFilesSendNothingAndLeaveNoRecord) {
    folder.write("locked.nc", "G1\n");
    QFile writer(folder.file("locked.nc"));
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    // The lock belongs to this open file, so the engine's own opening of the same file conflicts
    // with it even within one process. LOCK_NB makes the call fail at once instead of waiting. The
    // writer has to stay open to the end of the test, because closing it would release the lock.
    ASSERT_EQ(::flock(writer.handle(), LOCK_EX | LOCK_NB), 0); // another program is writing it
    const struct {
        const char* name;
        bool create;
    } cases[] = {{"empty.nc", true}, {"missing.nc", false}, {"locked.nc", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The locked file must not be written again here and the missing one must not come into
        // being, so only the empty file is made.
        if (c.create)
            folder.write(c.name, "");
        prompts.answer(Answer::Ok);
        EXPECT_TRUE(sendPath(folder.file(c.name)).isEmpty());
        EXPECT_EQ(prompts.texts(), QStringList{"Zero Length File or File Is In Use By Another User"});
        EXPECT_TRUE(window.logged.isEmpty());
        EXPECT_TRUE(machineKey("lastfilesent").isEmpty());
        // Even a send that never starts has to give back the lock it took on the window.
        EXPECT_TRUE(stepsInOrder({"lock", "unlock"}));
        EXPECT_EQ(machineKey("lastline"), QString());
    }
    // Without file locking the same file goes out.
    fresh();
    // The writer still holds its lock at this point, so the send can only succeed because the
    // engine no longer minds it.
    programState().lockFiles = 0;
    EXPECT_EQ(sendPath(folder.file("locked.nc")), QByteArray("G1\r\n"));
}

TEST_F(DiskSendTest, TemporaryNamesAreNotStoredAsTheLastFileSent) {
    // The log and the stored name follow different rules: a ".tmp" name, in either case, appears
    // in neither, while a ".$$$" name is logged but not stored.
    const struct {
        const char* name;
        bool logged;
        bool stored;
    } cases[] = {{"part.TMP", false, false}, {"part.tmp", false, false}, {"restart.$$$", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempProgramFolder own;
        fresh();
        send("G1\n", QLatin1String(c.name));
        EXPECT_EQ(window.logged.size(), c.logged ? 1 : 0);
        EXPECT_EQ(machineKey("lastfilesent").isEmpty(), !c.stored);
    }
}

TEST_F(DiskSendTest, AnOutputFailureStopsTheSendWithoutTrailerOrSentNotice) {
    store({{"TrailerSend", "90"}, {"WaitAfterSending", "30"}}); // "{Prompt Me}" would say it has been sent
    // Unplugs the port once the first line is on the wire, so the failure falls in the middle of
    // the file at the same point on every run.
    clock.onAdvance([this](std::chrono::milliseconds) {
        if (port.isOpen() && port.wire().startsWith("G1\r\n"))
            port.unplug();
    });
    prompts.answer(Answer::Ok);
    const QByteArray wire = send("G1\nG2\nG3\n");
    // The callback uses the port, which is destroyed before the clock, so it is taken out as soon
    // as the send is over.
    clock.onAdvance({});
    // The check leaves open whether G2 still got out; what matters is that nothing after it does
    // and that the trailer is missing.
    EXPECT_FALSE(wire.contains("G3"));
    EXPECT_FALSE(wire.endsWith("Z"));
    // Exactly one box may appear. A second one would be the notice that the file has been sent.
    ASSERT_EQ(prompts.seen().size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_TRUE(prompts.lastText().startsWith("Transfer Failed : ")) << prompts.lastText().toStdString();
    EXPECT_TRUE(steps.contains("error:Error - Check Your CNC Property Settings"));
}

TEST_F(DiskSendTest, EscStopsBeforeTheNextLineAndSkipsTheTrailer) {
    store({{"TrailerSend", "90"}});
    // Waits until G2 has left with its end of block, which makes the expected wire exact: two
    // whole lines, no G3 and no "Z".
    clock.onAdvance([this](std::chrono::milliseconds) {
        if (port.wire().endsWith("G2\r\n"))
            programState().stopRequested = true;
    });
    const QByteArray wire = send("G1\nG2\nG3\n");
    clock.onAdvance({});
    EXPECT_EQ(wire, QByteArray("G1\r\nG2\r\n"));
    // Esc ends this send alone; a batch would go on to its next file.
    EXPECT_FALSE(engine.batchStopRequested);
    EXPECT_EQ(machineKey("lastline"), QStringLiteral("G2"));
}

TEST_F(DiskSendTest, ALongLineGoesOutInPiecesWithItsEndOfBlockOnlyAtItsEnd) {
    // At 9 600 baud a hand-over is 96 bytes: a line of 1 000 never goes to the port whole, whether lines are
    // gathered or each is drained before the next, and the line delay follows the line, never a piece of it.
    QByteArray line;
    for (int i = 0; i < 1000; ++i)
        line += char('A' + i % 26);
    const QByteArray program = "G1\n" + line + "\nM30\n";
    const struct {
        const char* what;
        test::MachineKeys keys;
        // Three lines give 2 gaps, since no write follows the last delay. A delay after each piece
        // would give more, because the long line needs at least six writes of 194 bytes or less.
        int delays; // gaps of a second or more between two writes
    } cases[] = {
        {"gathered into hand-overs", {}, 0},
        {"each piece drained, and a line delay", {{"LineDelay", "1000"}}, 2},
        {"polled XON/XOFF", {{"Handshaking", "1"}, {"FlowMethod", "0"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder own;
        fresh();
        store({{"iBaudrate", "6"}}); // 9 600
        store(c.keys);
        // The port's log also holds the writes of earlier cases, so the scan starts where this
        // send's entries begin.
        const std::size_t firstWrite = port.log().size();
        EXPECT_EQ(send(program), "G1\r\n" + line + "\r\nM30\r\n");
        std::vector<std::chrono::milliseconds> writtenAt;
        for (std::size_t i = firstWrite; i < port.log().size(); ++i) {
            if (port.log()[i].what != QLatin1String("write"))
                continue;
            // The limit is 194 bytes: two hand-overs of 96 and the two bytes of CR LF.
            EXPECT_LE(port.log()[i].value.toByteArray().size(), 2 * 96 + 2);
            writtenAt.push_back(port.log()[i].at);
        }
        int delays = 0;
        for (std::size_t i = 1; i < writtenAt.size(); ++i)
            delays += writtenAt[i] - writtenAt[i - 1] >= 1s ? 1 : 0;
        EXPECT_EQ(delays, c.delays);
        EXPECT_EQ(machineKey("lastline"), QStringLiteral("M30"));
    }
}

TEST_F(DiskSendTest, AStopSaysHowMuchOfTheFileLeftThePort) {
    // A file of 10 000 bytes without a single line end, stopped once 3 000 of them have reached the machine: the
    // send tells that share, not the whole line it had begun.
    clock.onAdvance([this](std::chrono::milliseconds) {
        if (port.wire().size() >= 3000)
            programState().stopRequested = true;
    });
    const QByteArray wire = send(QByteArray(10000, 'X'));
    clock.onAdvance({});
    // Bytes already handed over may follow the 3 000th, so a little more is allowed, but fewer
    // than 200. A send that finished its line first would put out 10 002.
    EXPECT_LT(wire.size(), 3200);
    EXPECT_EQ(engine.lastOutcome, SendOutcome::stopped);
    // 3 000 of 10 000 bytes is 30 percent; one point either way covers the bytes that were still
    // under way.
    EXPECT_NEAR(engine.lastOutcome.percent, 30, 1);
    EXPECT_EQ(engine.lastOutcome.text(), QStringLiteral("Transfer Cancelled At %1 %").arg(engine.lastOutcome.percent));
    EXPECT_LE(status.progress.last(), 31);
}

TEST_F(DiskSendTest, OtherModesGoToTheirSendersAndNothingGoesOutHere) {
    // Handshaking decides first: 4 and 6 go to XMODEM and 5 to XBCC, and with 6 the packet size of
    // 5 no longer matters. Otherwise DripFeedPacketSize picks the sender. The chunk is 4096 in the
    // rows without OutBufferSize, 1024 when that is 1, and 2 for packet size 5. The last digit of
    // a sendBinary call is its isExecutive flag, set for packet size 1 alone.
    const struct {
        test::MachineKeys keys;
        const char* call;
    } cases[] = {
        {{{"Handshaking", "4"}}, "sendXmodem part.nc 0"},
        {{{"Handshaking", "6"}, {"DripFeedPacketSize", "5"}}, "sendXmodem part.nc 0"},
        {{{"Handshaking", "5"}}, "sendXBCC"},
        {{{"DripFeedPacketSize", "1"}}, "sendBinary 4096 1"},
        {{{"DripFeedPacketSize", "2"}, {"OutBufferSize", "1"}}, "sendBinary 1024 0"},
        {{{"DripFeedPacketSize", "3"}}, "sendBinaryTurbo 4096"},
        {{{"DripFeedPacketSize", "5"}}, "sendBinary 2 0"},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder own;
        fresh();
        store(c.keys);
        EXPECT_TRUE(send("G1\n").isEmpty());
        EXPECT_EQ(modes.calls, QStringList{c.call});
        // The engine writes no log entry of its own for a file it passes on.
        EXPECT_TRUE(window.logged.isEmpty());
    }
}

TEST_F(DiskSendTest, WithoutASenderForTheModeNothingIsSentAndItSaysSo) {
    engine.setDispatchLink(nullptr);
    store({{"Handshaking", "4"}});
    prompts.answer(Answer::Ok);
    EXPECT_TRUE(send("G1\n").isEmpty());
    EXPECT_EQ(prompts.texts(), QStringList{"The XMODEM Transfer Is Not Available\nNothing Has Been Sent"});
}

TEST_F(DiskSendTest, PolledXonXoffHoldsTheNextLine) {
    store({{"Handshaking", "1"}, {"FlowMethod", "0"}});
    std::chrono::milliseconds heldAt{0};
    int step = 0;
    clock.onAdvance([&](std::chrono::milliseconds now) {
        // Step 0 waits for the first line and sends XOFF (0x13), step 1 sends XON (0x11) two
        // seconds later, and step 2 does nothing more. Without the steps XOFF would be repeated at
        // every advance of the clock.
        if (step == 0 && port.wire() == "G1\r\n") {
            port.receive("\x13");
            heldAt = now;
            step = 1;
        } else if (step == 1 && now - heldAt >= 2s) {
            port.receive("\x11");
            step = 2;
        }
    });
    EXPECT_EQ(send("G1\nG2\n"), QByteArray("G1\r\nG2\r\n"));
    clock.onAdvance({});
    // Stays 0 if no write holds exactly the second line, and then the check below fails, as it
    // should.
    std::chrono::milliseconds secondAt{0};
    for (const auto& w : port.log())
        if (w.what == QLatin1String("write") && w.value.toByteArray() == "G2\r\n")
            secondAt = w.at;
    EXPECT_GE(secondAt - heldAt, 2s);
}

TEST_F(DiskSendTest, TheCustomerRewriteSendsItsCopy) {
    store({{"Quenbury", "1"}});
    folder.write("part.nc", "G1\nM30\n");
    QString path = folder.file("part.nc");
    // Calls the engine directly because the test needs the path it hands back; sendPath would
    // change its own copy and hide it.
    engine.sendFileNoWindow(path);
    EXPECT_TRUE(path.endsWith(QLatin1String(".tmp")));
    EXPECT_FALSE(port.wire().isEmpty());
    EXPECT_TRUE(window.logged.isEmpty()); // a ".tmp" copy is never logged
}
