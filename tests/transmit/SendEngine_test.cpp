/*
 * Runs whole program sends against a fake serial port on a virtual clock and checks which bytes
 * reach the machine, when they were written, and what the user and the log are told. A test stores
 * the machine's keys, may set a clock hook that plays the machine or the operator while the send
 * runs, and then sends from disk or from an editor. The port gives two views: wire() is what
 * arrived, and the log's writes are what was handed over, so the two differ once a stop discards
 * queued bytes. Both views grow over successive sends on one port, so a table case either cuts off
 * the earlier bytes or builds a port and engine of its own.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/MemoryProgramText.h"
#include "support/RecordingMainWindow.h"
#include "support/RecordingSendLinks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/CustomerOutput.h"
#include "transmit/SendEngine.h"
#include "transmit/TextLineRules.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace lumvo::platform;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

namespace {

// Stands in for the other ways of sending: each handover is noted as text and no byte goes to a
// port, so a test can compare the list of calls with the mode it expects.
class RecordingDispatch final : public SendDispatchLink {
public:
    SendOutcome sendFileNoWindow(const QString&) override {
        calls << "sendFileNoWindow";
        return {};
    }
    void sendXmodem(const QString&, bool, ProgramText&) override { calls << "sendXmodem"; }
    void sendXBCC(const QString&, bool, ProgramText&) override { calls << "sendXBCC"; }
    void sendBinary(const QString&, int chunkSize, bool isExecutive, bool) override {
        // The chunk size comes first, then isExecutive as 1 or 0, so "sendBinary 4096 1" is an
        // executive send in chunks of 4096. The last flag is not recorded.
        calls << QStringLiteral("sendBinary %1 %2").arg(chunkSize).arg(isExecutive);
    }
    void sendBinaryTurbo(const QString&, int chunkSize) override {
        calls << QStringLiteral("sendBinaryTurbo %1").arg(chunkSize);
    }
    QStringList calls;
};

// One case of a table: a program folder, a port and an engine of its own.
struct FreshSend {
    // The control is held by reference and stays the caller's, so it must outlive this object.
    // Cases may share one control or bring a new one.
    explicit FreshSend(EditControl& sendControl) : hidden(sendControl) {}
    // Sends a program from disk; returns what reached the machine.
    QByteArray send(const QByteArray& program) {
        folder.write("part.nc", program);
        QString path = folder.file("part.nc");
        // The engine takes the count by reference: it is the number of blocks to skip on the way
        // in and is changed by the send, so it has to be a variable.
        int blocks = 0;
        engine.sendTextBlock(path, false, hidden, blocks);
        return port.wire();
    }
    // Joins what was handed to the port, including bytes that were still queued when a stop or a
    // closed port dropped them. Use it where wire() could come up short, as after a cancelled
    // header.
    QByteArray written() const {
        QByteArray all;
        for (const auto& e : port.log())
            if (e.what == QLatin1String("write"))
                all += e.value.toByteArray();
        return all;
    }

    test::TempProgramFolder folder;
    FakeSerialPort port;
    PortLayer layer{port};
    EditControl& hidden;
    // Has to stay last: members are built in the order of declaration, and the engine is given the
    // port, the layer and the control, which must exist before it and go after it.
    SendEngine engine{port, layer, hidden};
};

// One write to the port with the virtual time at which it was made. Gaps between these times are
// how the tests measure pauses and delays.
struct Write {
    Ms at;
    QByteArray bytes;
};

class SendEngineTest : public ::testing::Test {
protected:
    // The links are plain pointers to members declared before the engine, so they are still there
    // when it is destroyed. The engine inside a FreshSend gets no links here; a test that wants
    // its steps has to set them itself.
    SendEngineTest() {
        engine.setWindowLink(&window);
        engine.setStatusLink(&status);
        engine.setDispatchLink(&dispatch);
    }

public:
    // These helpers are public because the lambdas in the tables reach the fixture through a
    // SendEngineTest&, and C++ does not let a derived test class use protected members through a
    // reference to its base.
    void store(const test::MachineKeys& keys) { test::storeMachineKeys(keys); }
    // Reads back what a send stored for the machine. A missing key gives an empty string, which is
    // how the tests show that no record was made.
    QString machineKey(const char* key) { return GetSettingX("Machine1", QLatin1String(key), QString()); }

    // Sends a program from disk through the hidden send control; returns what reached the machine.
    QByteArray sendFile(const QByteArray& program, const QString& name = QStringLiteral("part.nc")) {
        folder.write(name, program);
        QString path = folder.file(name);
        int blocks = 0;
        engine.sendTextBlock(path, false, txtSendWindow, blocks);
        // This is the port's whole history, not just this send. A second send on the same port has
        // to be compared with mid() from the earlier size.
        return port.wire();
    }
    // Sends the editor window.
    QByteArray sendWindow(int blocks = 0, SendEngine::SendStart start = SendEngine::SendStart::afterBlockCount) {
        // The editor's tag is the path of its program, so it must be set before the send if the
        // test looks at records or work files.
        QString path = editor.Tag();
        engine.sendTextBlock(path, true, editor, blocks, start);
        return port.wire();
    }
    std::vector<Write> writes() const {
        std::vector<Write> out;
        for (const auto& e : port.log())
            if (e.what == QLatin1String("write"))
                out.push_back({e.at, e.value.toByteArray()});
        // Entries keep the order of the log, on which writtenAt() and the checks of gaps between
        // neighbours rely.
        return out;
    }
    QByteArray written() const {
        QByteArray all;
        for (const auto& w : writes())
            all += w.bytes;
        return all;
    }
    // When the machine got the first byte of text (writes are in order).
    Ms writtenAt(const QByteArray& text) const {
        // The writes are joined before the search, so a text split over several of them is still
        // found; the time returned is that of the write that completed it. The search starts at
        // the oldest write, so the text should not occur earlier in the log.
        QByteArray all;
        for (const auto& w : writes()) {
            all += w.bytes;
            if (all.contains(text))
                return w.at;
        }
        // The failure is recorded but the test goes on with time 0, so later time checks of the
        // same test may fail as a result of this one.
        ADD_FAILURE() << "never written: " << text.toStdString();
        return Ms(0);
    }
    // Runs action once, the first time the condition holds as time moves on. (The clock calls a copy of its
    // hook, so the state lives outside it.)
    void whenever(std::function<bool()> condition, std::function<void()> action) {
        // The hook keeps copies of condition and action, but what those capture by reference must
        // live as long as the hook. Tests that loop therefore clear it with clock.onAdvance({})
        // before the locals of a case go away.
        auto done = std::make_shared<bool>(false);
        clock.onAdvance([condition, action, done](Ms) {
            if (!*done && condition()) {
                *done = true;
                // The flag is already set at this point, so an action that itself lets time pass
                // cannot set itself off again.
                action();
            }
        });
    }
    bool stepsInOrder(const QStringList& expected) const { return test::stepsInOrder(steps, expected); }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    // Shared by the window and the status recorder below, so one list shows the order of steps
    // across both. It is declared before them because they are built from it.
    QStringList steps;
    test::RecordingSendWindow window{steps};
    test::RecordingSendStatus status{steps};
    RecordingDispatch dispatch;
    FakeSerialPort port;
    PortLayer layer{port};
    // The hidden control for files sent from disk. In a restart it holds the safe start that goes
    // out ahead of the program.
    EditControl txtSendWindow;
    EditControl editor;
    // Declared last for the same reason as in FreshSend: it is built from the port, the layer and
    // the hidden control, and is destroyed before them.
    SendEngine engine{port, layer, txtSendWindow};
};

} // namespace

// Only a capital N in the first column counts. The digits after it are passed over and exactly two
// spaces follow, so "N100X5." becomes "N100  X5." and the one space in "N10 G01" grows to two.
// Without digits the spaces come right after the N, as in "N  AME"; a leading blank or a small n
// leaves the block as it is.
TEST(DoubleSpaceN, TwoSpacesFollowTheBlockNumber) {
    const struct {
        const char* block;
        const char* expected;
    } cases[] = {
        {"N100X5.", "N100  X5."}, {"N10G01", "N10  G01"}, {"N10 G01", "N10  G01"}, {"N10", "N10  "}, {"N", "N  "},
        {"NAME", "N  AME"},       {" N10G01", " N10G01"}, {"n10G01", "n10G01"},    {"G01", "G01"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoubleSpaceN(c.block), QByteArray(c.expected)) << c.block;
}

TEST_F(SendEngineTest, LinesGoOutAsTheMachineRulesSay) {
    const struct {
        // StripSpaces turns a line of blanks into an empty line, which still goes out unless
        // StripBlankLines is set too; StripBlankLines alone keeps a line of two spaces.
        // IgnoreBlockType 1 cuts the line at the mark and loses the blank before it, while 0 drops
        // the whole line. AbortAfter still sends the line that matches, so M30 goes out and G00
        // does not.
        test::MachineKeys keys;
        const char* program;
        // The end-of-block defaults to CR LF. CustomEOBSend is a list of decimal character codes:
        // 59,13,10 gives a semicolon, CR and LF after each line.
        QByteArray wire;
    } cases[] = {
        // Every kind of line end in the file gives the machine's end-of-block; the final one adds no block.
        {{}, "G01 X5\r\nG02\nG03\rM30\n", "G01 X5\r\nG02\r\nG03\r\nM30\r\n"},
        {{}, "G01\nM30", "G01\r\nM30\r\n"},
        {{{"EOBSend", "1"}}, "G1\nM30\n", "G1\n\r\rM30\n\r\r"},
        {{{"EOBSend", "2"}}, "G1\r\nM30\r\n", "G1\nM30\n"},
        {{{"EOBSend", "3"}}, "G1\nM30\n", "G1\rM30\r"},
        {{{"EOBSend", "4"}}, "G1\nM30\n", "G1\n\rM30\n\r"},
        {{{"EOBSend", "5"}, {"CustomEOBSend", "59,13,10"}}, "G1\nM30\n", "G1;\r\nM30;\r\n"},
        {{{"StripSpaces", "1"}}, "G01 X5\n   \nM30\n", "G01X5\r\n\r\nM30\r\n"},
        {{{"StripSpaces", "1"}, {"StripBlankLines", "1"}}, "G01 X5\n   \n\nM30\n", "G01X5\r\nM30\r\n"},
        {{{"StripBlankLines", "1"}}, "G1\n\n  \nM30\n", "G1\r\n  \r\nM30\r\n"},
        {{{"IgnoreBlock", "("}, {"IgnoreBlockType", "1"}}, "G01 X5 (CUT)\nM30\n", "G01 X5\r\nM30\r\n"},
        {{{"IgnoreBlock", "("}, {"IgnoreBlockType", "0"}}, "G01 X5 (CUT)\nM30\n", "M30\r\n"},
        {{{"AbortAfter", "M30"}}, "G01\nM30\nG00\n", "G01\r\nM30\r\n"},
        {{{"DoubleSpaceN", "1"}}, "N100X5.\nN10 G01\n G1\n", "N100  X5.\r\nN10  G01\r\n G1\r\n"},
        // EIA tape code: "%" 11, LF 128, "G" 103, "1" 1; CR has no code and is dropped.
        {{{"CharacterSet", "1"}}, "%\nG1\n", QByteArray("\x0b\x80g\x01\x80", 5)},
        {{{"CharacterSet", "1"}, {"EOBSend", "2"}}, "G1\n", QByteArray("g\x01\x80", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EditControl hidden;
        // A case must not inherit keys: the StripSpaces cases expect the default CR LF although
        // the case before them used a custom end-of-block. The new folder inside FreshSend is
        // therefore set up before store() runs.
        FreshSend fresh(hidden);
        store(c.keys);
        EXPECT_EQ(fresh.send(c.program), c.wire);
        EXPECT_TRUE(prompts.seen().empty()) << prompts.lastText().toStdString();
    }
}

TEST_F(SendEngineTest, AWindowAndItsFileSendTheSameBytes) {
    // The empty fourth line is there on purpose: it has to survive both routes as a bare CR LF.
    const QByteArray program = "%\nO1000\nG01 X5\n\nM30\n%\n";
    const QByteArray fromDisk = sendFile(program);
    editor.SetText(program);
    editor.SetTag(folder.file("part.nc"));
    // Both sends use the fixture's port, so the window's bytes start where those of the file
    // ended.
    EXPECT_EQ(sendWindow().mid(fromDisk.size()), fromDisk);
    EXPECT_EQ(fromDisk, QByteArray("%\r\nO1000\r\nG01 X5\r\n\r\nM30\r\n%\r\n"));
}

TEST_F(SendEngineTest, TheFrameRunsItsStepsInOrder) {
    // Codes 65 and 90 are "A" and "Z", single letters that do not occur in the program and so mark
    // where header and trailer went.
    store({{"HeaderSend", "65"}, {"TrailerSend", "90"}});
    EXPECT_EQ(sendFile("G1\nM30\n"), QByteArray("AG1\r\nM30\r\nZ"));
    // The start of the send is logged after the header and before the trailer. The status window
    // is unloaded before the user interface is unlocked, and the file joins the recent list last.
    EXPECT_TRUE(stepsInOrder({"lock", "status:prepare", "status:show", "indicator:Sending Any Header",
                              "indicator:Sending File", "log", "indicator:Sending Any Trailer",
                              "indicator:Closing the port in 1 s", "status:unload", "unlock", "recent:send"}));
    EXPECT_EQ(status.start.caption, QStringLiteral("Sending File To Lathe"));
    EXPECT_EQ(status.start.fileName, QStringLiteral("part.nc"));
    EXPECT_EQ(status.start.totalBlocks, 2);
    // One entry per line sent: 1 of 2 lines is 50, 2 of 2 is 100.
    EXPECT_EQ(status.progress, (QList<int>{50, 100}));
    EXPECT_EQ(window.logged, QStringList{folder.file("part.nc")});
    EXPECT_EQ(machineKey("lastfilesent"), folder.file("part.nc"));
    EXPECT_EQ(machineKey("lastline"), QStringLiteral("M30"));
    // How it ended, in the status line for a while and in the log line that follows the send's own.
    EXPECT_EQ(mainWindow.statusTexts.last(), QStringLiteral("Transfer Completed"));
    EXPECT_EQ(mainWindow.shownFor, QList<int>{SendEngine::outcomeShownSeconds});
    EXPECT_EQ(window.endings, QStringList{folder.file("part.nc") + " : Send File To CNC : Completed"});
    EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
    EXPECT_EQ(engine.lastOutcome.percent, 100);
    // A finished send puts the shared state back: port closed, transfer mode at -1 and the engine
    // no longer busy. A later send starts from these values.
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(programState().transferMode, -1);
    EXPECT_FALSE(engine.sendInProgress);
}

TEST_F(SendEngineTest, ASendThatNeverStartsLeavesNoRecord) {
    const struct {
        const char* what;
        // Runs after the common setup of a case, so it can add a key, make the port refuse to open
        // or set a hook.
        std::function<void(SendEngineTest&)> arrange;
        const char* message;
        const char* status; // the status line's start after the send
    } cases[] = {
        {"port", [](SendEngineTest& t) { t.port.failOpening("busy"); }, nullptr, "Transfer Failed : Can't Open "},
        {"empty", [](SendEngineTest&) {}, "Zero Length File", "Nothing Sent : Zero Length File"},
        {"operator stops",
         [](SendEngineTest& t) {
             t.store({{"RemoteDeviceOnline", "1"}});
             // sendInProgress turns true before the operator's wait ends, so the cancel falls into
             // that wait, ahead of the first byte.
             t.whenever([&t] { return t.engine.sendInProgress; }, [&t] { t.engine.cancel(); });
         },
         nullptr, "Transfer Cancelled At 0 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder fresh;
        // The program state is global and the last case of the table cancels a send, so each case
        // begins by resetting it, along with the lists the fixture shares.
        resetProgramState();
        steps.clear();
        window.logged.clear();
        window.endings.clear();
        prompts.clear();
        store({{"WaitAfterSending", "30"}}); // "{Prompt Me}": nothing may be announced as sent
        c.arrange(*this);
        // A port that fails to open shows a message as well, but the table carries no text for it,
        // so this case is named here to have an answer ready.
        if (c.message || QLatin1String(c.what) == QLatin1String("port"))
            prompts.answer(Answer::Ok);
        const QByteArray wire = sendFile(QLatin1String(c.what) == QLatin1String("empty") ? "" : "G1\n");
        clock.onAdvance({});
        // Lets the port open again; the setting would otherwise last into the next case.
        port.failOpening({});
        EXPECT_TRUE(wire.isEmpty());
        EXPECT_TRUE(window.logged.isEmpty());
        EXPECT_TRUE(machineKey("lastfilesent").isEmpty());
        // The lock must be released on each of these early ends too, or the window would stay
        // blocked after a send that never ran.
        EXPECT_TRUE(stepsInOrder({"lock", "unlock"}));
        EXPECT_TRUE(window.endings.isEmpty());
        EXPECT_TRUE(mainWindow.statusTexts.last().startsWith(QLatin1String(c.status)))
            << mainWindow.statusTexts.last().toStdString();
        if (c.message) {
            EXPECT_EQ(prompts.lastText(), QLatin1String(c.message));
        }
        // One message at most: a second one would be the box that announces a finished send, which
        // the stored WaitAfterSending asks for.
        EXPECT_LE(prompts.seen().size(), 1u) << prompts.texts().join(" | ").toStdString();
    }
}

TEST_F(SendEngineTest, ACompleteSendAndOneStoppedByEscAreToldApart) {
    // 100 lines of the same length: the 31st line read is 31 % of the file. A line delay makes the lines go out
    // one at a time, so the stop lands right after the 31st.
    store({{"LineDelay", "5"}});
    QByteArray program;
    for (int n = 1; n <= 100; ++n)
        program += "N" + QByteArray::number(n).rightJustified(4, '0') + "\n";
    const QString file = folder.file("part.nc");
    const struct {
        const char* how;
        bool esc;
        const char* status;
        const char* logEnd;
    } cases[] = {
        {"whole", false, "Transfer Completed", "Send File To CNC : Completed"},
        {"Esc after line 31", true, "Transfer Cancelled At 31 %", "Send File To CNC : Cancelled At 31 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        window.logged.clear();
        window.endings.clear();
        if (c.esc)
            whenever([&] { return port.wire().endsWith("N0031\r\n"); }, [] { programState().stopRequested = true; });
        const QByteArray wire = sendFile(program);
        clock.onAdvance({});
        // Both cases use one port, so the wire also holds the bytes of the first send. Looking
        // only at its end makes the check right for each of them.
        EXPECT_EQ(wire.endsWith("N0100\r\n"), !c.esc);
        EXPECT_EQ(window.logged, QStringList{file}); // the start is on record either way
        EXPECT_EQ(window.endings, QStringList{file + " : " + c.logEnd});
        EXPECT_EQ(mainWindow.statusTexts.last(), QLatin1String(c.status));
        // The outcome object and the status line must give the same text, percentage included.
        EXPECT_EQ(engine.lastOutcome.text(), QLatin1String(c.status));
    }
}

TEST_F(SendEngineTest, ContinueEndsTheOperatorsWait) {
    // RemoteDeviceOnline makes the engine hold the data until the operator says that the machine
    // is ready.
    store({{"RemoteDeviceOnline", "1"}});
    const auto start = clock.monotonic();
    whenever([&] { return clock.monotonic() - start > 3s; }, [&] { engine.pressContinue(); });
    EXPECT_EQ(sendFile("G1\n"), QByteArray("G1\r\n"));
    EXPECT_EQ(status.start.continueText, QStringLiteral(">> Get CNC Ready Then Click"));
    // The hook fires only when more than 3 s have passed, so a first write before that would mean
    // the engine did not wait for the button.
    EXPECT_GE(writtenAt("G1") - start, 3s);
}

TEST_F(SendEngineTest, AStopWhileWaitingForXonStillSendsTheHeaderAndLogs) {
    // The wait for XON comes after the header and the log entry. A stop in it therefore finds both
    // done, but neither the program nor the trailer follows.
    store({{"WaitForXON", "1"}, {"HeaderSend", "65"}, {"TrailerSend", "90"}});
    const auto start = clock.monotonic();
    whenever([&] { return clock.monotonic() - start > 500ms; }, [&] { engine.cancel(); });
    // The header went to the port; the stopped end discards what the port still held.
    sendFile("G1\n");
    // Asserted because the next check reads the first entry. The writes are counted here since
    // wire() may lack the header that the stopped end discarded.
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].bytes, QByteArray("A"));
    EXPECT_EQ(window.logged.size(), 1);
    EXPECT_TRUE(steps.contains("caption:Waiting For XON From CNC To Start Transfer..."));
    // Cancelling also asks a batch to stop, so that the files after this one would not be started.
    EXPECT_TRUE(engine.batchStopRequested);
}

TEST_F(SendEngineTest, TheWaitsBeforeTheDataEndOnTheirSignal) {
    const struct {
        test::MachineKeys keys;
        std::function<void(FakeSerialPort&)> signal;
        const char* shown;
    } cases[] = {
        {{{"WaitForXON", "1"}},
         [](FakeSerialPort& p) {
             // The literal is split because "\x11c" would be read as one longer hex escape. The
             // XON sits between other characters to show that it is found among them.
             p.receive("ab\x11"
                       "c");
         },
         "caption:Waiting For XON From CNC To Start Transfer..."},
        {{{"WaitForXON", "2"}},
         [](FakeSerialPort& p) { p.receive("?"); },
         "caption:Waiting For Output From CNC To Start Transfer..."},
        {{{"Handshaking", "2"}}, [](FakeSerialPort& p) { p.setCts(true); }, "indicator:Waiting For CTS from CNC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        FreshSend fresh(txtSendWindow);
        FakeSerialPort& p = fresh.port;
        // CTS starts low so that the third case has something to wait for; the first two send in
        // spite of it, as their keys do not ask for that handshake.
        p.setCts(false);
        fresh.engine.setStatusLink(&status);
        steps.clear();
        store(c.keys);
        const auto start = clock.monotonic();
        // The signal is given only to an open port. The 700 ms also leave time for the engine to
        // get into its wait before the signal comes.
        whenever([&] { return clock.monotonic() - start > 700ms && p.isOpen(); }, [&] { c.signal(p); });
        EXPECT_EQ(fresh.send("G1\n"), QByteArray("G1\r\n"));
        clock.onAdvance({});
        EXPECT_TRUE(steps.contains(c.shown)) << steps.join("|").toStdString();
        // Without this check an empty log would let the loop below pass without having looked at a
        // single write.
        ASSERT_FALSE(p.log().empty());
        for (const auto& w : p.log())
            if (w.what == QLatin1String("write")) {
                EXPECT_GE(w.at - start, 700ms);
            }
    }
}

TEST_F(SendEngineTest, PolledFlowControlHoldsTheNextLineTillXon) {
    // What the machine sends after the first line: the last XON or XOFF of it decides.
    const struct {
        // For example, XOFF then XON leaves the line free, while "x", XOFF, "y" still holds it:
        // ordinary characters after an XOFF do not lift it.
        QByteArray reply;
        bool holds;
    } cases[] = {
        {"\x13", true}, {"\x13\x11", false}, {"\x11\x13", true}, {"x\x13y", true}, {"xyz", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toHex().toStdString());
        FreshSend fresh(txtSendWindow);
        FakeSerialPort& p = fresh.port;
        // With FlowMethod 0 the program itself looks at the received characters before each line,
        // so the reply to the first line decides when the second may go.
        store({{"Handshaking", "1"}, {"FlowMethod", "0"}});
        Ms heldAt{0};
        int step = 0;
        clock.onAdvance([&](Ms now) {
            // Comparing the whole wire catches the moment when the first line is complete and the
            // second has not begun. The step counter keeps the reply from being given twice.
            if (step == 0 && p.wire() == "G1\r\n") {
                p.receive(c.reply);
                heldAt = now;
                step = 1;
            } else if (step == 1 && now - heldAt >= 500ms) {
                // The late XON is sent in each case. It frees a held line; where nothing was held,
                // the second line has long gone and it changes nothing.
                p.receive("\x11");
                step = 2;
            }
        });
        EXPECT_EQ(fresh.send("G1\nG2\n"), QByteArray("G1\r\nG2\r\n"));
        clock.onAdvance({});
        Ms secondAt{0};
        // Lines are written singly under polled flow control, so the second one can be found as a
        // write of its own.
        for (const auto& w : p.log())
            if (w.what == QLatin1String("write") && w.value.toByteArray() == "G2\r\n")
                secondAt = w.at;
        if (c.holds) {
            EXPECT_GE(secondAt - heldAt, 500ms);
        } else {
            EXPECT_LT(secondAt - heldAt, 100ms);
        }
    }
}

TEST_F(SendEngineTest, CancelEndsAnXoffHoldWithoutSendingMore) {
    // The trailer is set only so that its absence can be seen: a cancelled send must not end with
    // "Z".
    store({{"Handshaking", "1"}, {"FlowMethod", "0"}, {"TrailerSend", "90"}});
    Ms heldAt{0};
    int step = 0;
    clock.onAdvance([&](Ms now) {
        // Steps the machine and the operator through three moments: XOFF after the first line,
        // Continue after 2 s, cancel after 4 s. Had Continue freed the line, G2 would be on the
        // wire by the time of the cancel.
        if (step == 0 && port.wire() == "G1\r\n") {
            port.receive("\x13");
            heldAt = now;
            step = 1;
        } else if (step == 1 && now - heldAt > 2s) {
            engine.pressContinue(); // does nothing to an XOFF hold
            step = 2;
        } else if (step == 2 && now - heldAt > 4s) {
            engine.cancel();
            step = 3;
        }
    });
    EXPECT_EQ(sendFile("G1\nG2\nG3\n"), QByteArray("G1\r\n"));
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(SendEngineTest, AMachineHoldingXoffTimesTheSendOut) {
    store({{"Handshaking", "1"}, {"SendTimeOut", "5"}, {"TrailerSend", "90"}});
    Ms heldAt{0};
    // The test is for the start of the wire, not for equality, since several lines may be under
    // way and the wire can be past the first one when the hook looks.
    whenever([&] { return port.wire().startsWith("G1\r\n") && port.isOpen(); },
             [&] {
                 port.receive("\x13");
                 heldAt = clock.monotonic();
             });
    prompts.answer(Answer::Ok);
    // The long second line gives the port plenty to hold when XOFF arrives, so G3 is still behind
    // it when the 5 s without progress run out.
    const QByteArray wire = sendFile("G1\n" + QByteArray(200, 'X') + "\nG3\n");
    EXPECT_FALSE(wire.contains("G3"));
    EXPECT_FALSE(wire.endsWith("Z"));
    EXPECT_EQ(prompts.texts(), QStringList{"Transfer Automatically Timed Out After 5s of Inactivity"});
    // The start of the inactivity count has to be back at 0, or the next send of this engine would
    // count the old idle time as its own.
    EXPECT_EQ(engine.inactivityStart, 0);
    // The next send starts afresh and says nothing.
    clock.onAdvance({});
    prompts.clear();
    FreshSend again(txtSendWindow);
    store({{"TrailerSend", "90"}});
    EXPECT_EQ(again.send("G1\n"), QByteArray("G1\r\nZ"));
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(SendEngineTest, ALostPortEndsTheSendAsFailed) {
    // "{Prompt Me}" would announce a finished send; the machine goes away at different points of it, each before
    // the whole program had left the port.
    const struct {
        const char* when;
        const char* trailer;
        const char* waitAfterSending;
        // Picks the moment of the loss by looking at what is on the wire, what was written and
        // what is still queued.
        std::function<bool(SendEngineTest&)> unplugWhen;
    } cases[] = {
        {"between lines: the next write is refused", "90", "30",
         [](SendEngineTest& t) { return t.port.wire().startsWith("G1\r\n"); }},
        // The driver's queue goes with the line, so the output count reads 0 as if the line had gone out.
        {"with the last line in the driver's queue, no trailer", "", "30",
         [](SendEngineTest& t) {
             // True only while G2 has arrived and G3 was handed over but has not fully left: the
             // engine has nothing more to write, so no refused write can tell it of the loss.
             return t.port.wire().endsWith("G2\r\n") && t.written().endsWith("G3\r\n") && t.port.outputCount() > 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        test::TempProgramFolder fresh;
        steps.clear();
        window.logged.clear();
        window.endings.clear();
        prompts.clear();
        port.setOpen(false);
        store({{"TrailerSend", c.trailer}, {"WaitAfterSending", c.waitAfterSending}});
        // The port must be open first, because the wire still holds bytes of the case before and
        // could satisfy the condition too early.
        whenever([&] { return port.isOpen() && c.unplugWhen(*this); }, [&] { port.unplug(); });
        prompts.answer(Answer::Ok);
        const qsizetype before = port.wire().size();
        const QByteArray wire = sendFile("G1\nG2\nG3\n").mid(before);
        clock.onAdvance({});
        EXPECT_TRUE(wire.startsWith("G1\r\n")) << wire.toStdString();
        // Exactly one message, the failure. A second would be the box that calls the file sent,
        // which must not appear after a lost line.
        ASSERT_EQ(prompts.seen().size(), 1u) << prompts.texts().join(" | ").toStdString();
        EXPECT_TRUE(prompts.lastText().startsWith("Transfer Failed : The line of COM1 was lost"))
            << prompts.lastText().toStdString();
        EXPECT_TRUE(steps.contains("error:Error - Check Your CNC Property Settings"));
        EXPECT_EQ(window.logged.size(), 1); // the start of the send is on record
    }
}

TEST_F(SendEngineTest, HeaderAndTrailer) {
    const struct {
        // A "%" in the header or trailer is left out if the program is found to carry its own; the
        // other codes still go, so 37,13,10 before a program with "%" gives just CR LF. A leading
        // 240 is not sent, an entry such as !10 is a pause in milliseconds and puts no byte on the
        // wire, and a list with an empty entry sends nothing of the header.
        const char* what;
        test::MachineKeys keys;
        const char* program;
        // In the EIA case code 71 is "G" and goes out as 103, after the pause. The "1" of the
        // program follows as 1 and its LF as 128, three bytes in total.
        QByteArray wire;
    } cases[] = {
        {"program carries %", {{"HeaderSend", "37,13,10"}}, "%\nG1\n%\n", "\r\n%\r\nG1\r\n%\r\n"},
        {"program without %", {{"HeaderSend", "37,13,10"}}, "G1\n", "%\r\nG1\r\n"},
        {"trailer % only", {{"TrailerSend", "37"}, {"DelayBeforeHeader", "3000"}}, "G1\n%", "G1\r\n%\r\n"},
        // 9 bytes: a sample of 4 (4.5 to even), which misses the "%" in the fifth.
        {"sample of 4", {{"HeaderSend", "37"}}, "G01\n%\nM30", "%G01\r\n%\r\nM30\r\n"},
        // 11 bytes: a sample of 6 (5.5 to even), which holds the "%" in the sixth.
        {"sample of 6", {{"HeaderSend", "37,65"}}, "G0001%\nM30\n", "AG0001%\r\nM30\r\n"},
        {"lone 240", {{"HeaderSend", "240,65,66"}}, "G1\n", "ABG1\r\n"},
        {"pause only", {{"TrailerSend", "!10"}}, "G1\n", "G1\r\n"},
        {"bad list", {{"HeaderSend", "13,,10"}}, "G1\n", "G1\r\n"},
        {"EIA pause", {{"CharacterSet", "1"}, {"HeaderSend", "!500,71"}}, "1\n", QByteArray("g\x01\x80", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshSend fresh(txtSendWindow);
        store(c.keys);
        const auto start = clock.monotonic();
        EXPECT_EQ(fresh.send(c.program), c.wire);
        if (QLatin1String(c.what) == QLatin1String("EIA pause")) {
            EXPECT_GE(fresh.port.log().back().at - start, 500ms);
        }
        if (QLatin1String(c.what) == QLatin1String("trailer % only")) {
            EXPECT_LT(clock.monotonic() - start, 3s); // nothing to send: no delay either
        }
    }
}

TEST_F(SendEngineTest, HeaderPausesAndDelaysAreCarriedOut) {
    // DelayBeforeHeader is waited once ahead of the header and once ahead of the trailer, while
    // !2000 is a pause inside the header between "A" and "B". The trailer codes 77,51,48 spell
    // M30.
    store({{"HeaderSend", "65,!2000,66"}, {"TrailerSend", "77,51,48"}, {"DelayBeforeHeader", "3000"}});
    const auto start = clock.monotonic();
    EXPECT_EQ(sendFile("G1\n"), QByteArray("ABG1\r\nM30"));
    EXPECT_GE(writtenAt("A") - start, 3000ms);
    EXPECT_GE(writtenAt("B") - writtenAt("A"), 2000ms);
    // The upper bound shows that the pause is carried out once and that the 3 s delay is not added
    // between two characters of the header.
    EXPECT_LT(writtenAt("B") - writtenAt("A"), 2100ms);
    EXPECT_GE(writtenAt("M") - writtenAt("G1"), 3000ms); // the delay holds the trailer too
    // Twice for the delay, for header and trailer, and once below for the single pause inside the
    // header.
    EXPECT_EQ(mainWindow.statusTexts.count("Waiting Before Sending Header..."), 2);
    EXPECT_EQ(mainWindow.statusTexts.count("Waiting Whilst Sending Header..."), 1);
}

TEST_F(SendEngineTest, TheXmodemControlsLoseOnlyTheStandardPause) {
    const struct {
        const char* handshaking;
        const char* header;
        // Only the pair of Handshaking 6 and a pause of exactly 2000 ms skips the wait. The same
        // pause under another handshake is kept, and so is 1500 ms under 6.
        Ms pause;
    } cases[] = {{"6", "!2000,13,10", 0ms}, {"1", "!2000,13,10", 2000ms}, {"6", "!1500,13,10", 1500ms}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        FreshSend fresh(txtSendWindow);
        store({{"Handshaking", c.handshaking}, {"HeaderSend", c.header}});
        // sendHeaderTrailer is called on its own here, so the test opens the port, a step that is
        // otherwise part of a full send.
        ASSERT_TRUE(fresh.port.setOpen(true));
        const auto start = clock.monotonic();
        fresh.engine.sendHeaderTrailer("HeaderSend", QString(), nullptr);
        // Checks the bytes handed over, as the call may return before they have left the port.
        EXPECT_EQ(fresh.written(), QByteArray("\r\n"));
        EXPECT_GE(fresh.port.log().back().at - start, c.pause);
        EXPECT_LT(fresh.port.log().back().at - start, c.pause + 50ms);
    }
}

TEST_F(SendEngineTest, CancelDuringAPauseStillSendsTheRestOfTheHeader) {
    // The pause is a whole minute, so the cancel surely falls into it. The stop cuts the pause
    // short but the header is still finished; after "B" neither the program nor the trailer is
    // written.
    store({{"HeaderSend", "65,!60000,66"}, {"TrailerSend", "90"}});
    whenever([&] { return port.wire() == "A"; }, [&] { engine.cancel(); });
    sendFile("G1\n");
    EXPECT_EQ(written(), QByteArray("AB"));
}

TEST_F(SendEngineTest, TheCharacterDelayPacesEveryCharacter) {
    store({{"CharacterDelay", "20"}, {"HeaderSend", "65,66"}});
    sendFile("G1\n");
    const auto w = writes();
    // Header "AB", then "G", "1", CR and LF make six writes of one byte. The loop compares each
    // with its predecessor, so the gap between the header and the first character of the program
    // is held to the delay as well.
    ASSERT_EQ(w.size(), 6u);
    for (size_t i = 1; i < w.size(); ++i) {
        EXPECT_EQ(w[i].bytes.size(), 1);
        EXPECT_GE(w[i].at - w[i - 1].at, 20ms);
    }
}

TEST_F(SendEngineTest, LinesShareAWriteOnlyWhenNothingIsDueBetweenThem) {
    // A wait of the line's own (its delay, its characters' delay, the program's look at XON/XOFF or CTS before
    // it, the display after it is out) keeps every line a write of its own; without one, lines go to the port
    // several at a time. Either way the machine gets the same bytes, from a window's text and from disk.
    QByteArray program, expected;
    for (int n = 1; n <= 60; ++n) {
        const QByteArray line = "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 7) + ".5";
        program += line + "\n";
        expected += line + "\r\n";
    }
    const struct {
        const char* what;
        // Handshaking 1 appears twice on purpose: with FlowMethod 1 the driver does the holding
        // and lines may share a write, with 0 the program has to look before each line.
        test::MachineKeys keys;
        const char* dncScroll;
        bool lineByLine;
    } cases[] = {
        {"nothing between lines", {}, "0", false},
        {"the driver holds XON/XOFF", {{"Handshaking", "1"}, {"FlowMethod", "1"}}, "0", false},
        {"a line delay", {{"LineDelay", "1"}}, "0", true},
        {"a character delay", {{"CharacterDelay", "1"}}, "0", true},
        {"the program looks at XON/XOFF", {{"Handshaking", "1"}, {"FlowMethod", "0"}}, "0", true},
        {"the program looks at CTS", {{"Handshaking", "2"}, {"FlowMethod", "0"}}, "0", true},
        {"the display after each line", {}, "1", true},
    };
    for (const bool fromDisk : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromDisk ? ", from disk" : ", through the send control"));
            EditControl hidden;
            FreshSend fresh(hidden);
            store(c.keys);
            // Kept under "Settings" and not among the machine's keys, so it is written in each
            // case and does not carry over from the one before.
            SaveSettingX("Settings", "DNCScroll", c.dncScroll);
            if (fromDisk) {
                fresh.folder.write("part.nc", program);
                QString path = fresh.folder.file("part.nc");
                // This route reads the file without a control, while the other one goes through
                // the hidden control. Both must send the same bytes and group them by the same
                // rule.
                fresh.engine.sendFileNoWindow(path);
            } else {
                fresh.send(program);
            }
            EXPECT_EQ(fresh.port.wire(), expected);
            qsizetype mostLinesInAWrite = 0;
            // The count of CR LF pairs is the number of line ends in a write. Under a character
            // delay it is 0, as CR and LF go out singly, which is why the limit below is "at most
            // 1".
            for (const auto& e : fresh.port.log())
                if (e.what == QLatin1String("write"))
                    mostLinesInAWrite = std::max(mostLinesInAWrite, e.value.toByteArray().count("\r\n"));
            if (c.lineByLine)
                EXPECT_LE(mostLinesInAWrite, 1);
            else
                EXPECT_GT(mostLinesInAWrite, 1);
        }
    }
}

TEST_F(SendEngineTest, AStopHandsThePortNothingMoreWhenLinesGoSeveralAtATime) {
    store({{"TrailerSend", "90"}});
    QByteArray program, expected;
    for (int n = 1; n <= 2000; ++n) {
        program += "G1 X" + QByteArray::number(n) + "\n";
        expected += "G1 X" + QByteArray::number(n) + "\r\n";
    }
    // Starts at -1 so that the assertion after the send can tell a hook that never ran from a stop
    // with nothing written.
    qsizetype writtenAtStop = -1;
    // The 2000 lines make 18,893 bytes, so at just over 100 bytes on the wire the send is still
    // near its beginning and the stop lands well inside it.
    whenever([&] { return port.wire().size() > 100; },
             [&] {
                 // Taken just before the cancel. What was written at that moment is the most the
                 // port may ever get, even if a batch of lines was already being put together.
                 writtenAtStop = written().size();
                 engine.cancel();
             });
    const QByteArray wire = sendFile(program);
    ASSERT_GE(writtenAtStop, 0);
    EXPECT_EQ(written().size(), writtenAtStop);
    EXPECT_LT(wire.size(), expected.size());
    // What did arrive must be an unbroken beginning of the program: the stop may cut it off but
    // must not leave a gap.
    EXPECT_TRUE(expected.startsWith(wire));
    EXPECT_FALSE(wire.contains('Z'));
}

TEST_F(SendEngineTest, AChangedWindowGoesOutFromACopyWithoutARecord) {
    editor.SetText("G1\nG2\n");
    editor.SetTag(folder.file("part.nc"));
    // The file on disk gets a different text, so the bytes on the wire show that the window's text
    // was sent and not the old file.
    folder.write("part.nc", "OLD\n");
    editor.ReplaceLine(2, "G3");
    ASSERT_TRUE(editor.Modified());
    EXPECT_EQ(sendWindow(), QByteArray("G1\r\nG3\r\n"));
    // The changed text is written to the machine's work file and sent from there. As that text is
    // not what the named file holds, neither the log nor the last file sent may mention it.
    EXPECT_EQ(folder.read("temp/Machine1.tmp"), QByteArray("G1\nG3\n"));
    EXPECT_TRUE(window.logged.isEmpty());
    EXPECT_TRUE(machineKey("lastfilesent").isEmpty());

    // Saved again: it can still undo, but it is the file on disk and is logged as such.
    editor.SetSavePoint();
    ASSERT_TRUE(editor.CanUndo());
    port.setOpen(false);
    sendWindow();
    EXPECT_EQ(window.logged, QStringList{folder.file("part.nc")});
    EXPECT_EQ(machineKey("lastfilesent"), folder.file("part.nc"));
}

TEST_F(SendEngineTest, ARestartSendsTheSafeStartThenTheProgramFromItsBlock) {
    const struct {
        // The number of blocks of the program to skip. The safe start is sent in full each time
        // and is not counted: with 1 the program begins at N2, right after T1M6.
        int blocks;
        QByteArray wire;
    } cases[] = {
        {0, "G28\r\nT1M6\r\nN1\r\nN2\r\nN3\r\n"},
        {1, "G28\r\nT1M6\r\nN2\r\nN3\r\n"},
        {2, "G28\r\nT1M6\r\nN3\r\n"},
    };
    for (const auto& c : cases) {
        FreshSend fresh(txtSendWindow);
        // Filled again for each case, since the control is shared with the sends before and must
        // hold the safe start when the restart begins.
        txtSendWindow.SetText("G28\nT1M6\n");
        editor.SetText("N1\nN2\nN3\n");
        QString path = fresh.folder.file("part.nc");
        int blocks = c.blocks;
        fresh.engine.sendTextBlock(path, true, editor, blocks, SendEngine::SendStart::restart);
        EXPECT_EQ(fresh.port.wire(), c.wire) << c.blocks;
        // The count comes back as the 3 lines of the program, wherever the send began and without
        // the two lines of the safe start.
        EXPECT_EQ(blocks, 3);
    }
}

TEST_F(SendEngineTest, TheSentTextScrollsWithTheLinesAndGetsItsColouringBack) {
    // Lines that wait for the line scroll the text one by one; lines that go out several at a time scroll it at
    // most 25 times a second (no time passes here between them), always to the last line sent in the end.
    for (const bool coloured : {true, false}) {
        for (const char* delay : {"50", "0"}) {
            SCOPED_TRACE(std::string(coloured ? "coloured window" : "window without colouring") + ", line delay " +
                         delay);
            store({{"LineDelay", delay}});
            const qsizetype before = port.wire().size();
            test::MemoryProgramText text("G1\nG2\nM30\n", folder.file("part.nc"));
            text.SetHighlight(coloured);
            // Drops the calls made while setting up, so the list below begins with what the send
            // does.
            text.calls.clear();
            QString path = text.Tag();
            int blocks = 0;
            engine.sendTextBlock(path, true, text, blocks);
            EXPECT_EQ(port.wire().mid(before), QByteArray("G1\r\nG2\r\nM30\r\n"));
            // With no delay the second line falls inside the minimum gap of 40 ms after the first
            // and is skipped. The last line is shown regardless, so the view ends where the send
            // ended.
            const QStringList scrolled = QString(delay) == "0"
                                             ? QStringList{"first line 1", "first line 3"}
                                             : QStringList{"first line 1", "first line 2", "first line 3"};
            // Colouring is off while lines scroll and then goes back to what it was, so a window
            // without it ends on "highlight 0" again. The text is enabled last.
            const QStringList expected = QStringList{QStringLiteral("highlight 0")} + scrolled +
                                         QStringList{QStringLiteral("highlight %1").arg(int(coloured)), "enabled 1"};
            EXPECT_EQ(text.calls, expected);
        }
    }
}

TEST_F(SendEngineTest, ModesThatCannotStartPartWayRefuse) {
    // This mode is handed over as a whole, with no way to say where to begin. A restart or a start
    // at the caret is therefore refused with a message before the port or the dispatcher is
    // touched.
    store({{"DripFeedPacketSize", "2"}});
    editor.SetText("N1\nN2\n");
    // One answer is queued for each refusal; the count of two below shows that each attempt was
    // reported.
    prompts.answer(Answer::Ok);
    sendWindow(1, SendEngine::SendStart::restart);
    prompts.answer(Answer::Ok);
    sendWindow(0, SendEngine::SendStart::caretLine);
    EXPECT_TRUE(dispatch.calls.isEmpty());
    EXPECT_EQ(prompts.seen().size(), 2u);
    EXPECT_TRUE(port.wire().isEmpty());
}

TEST_F(SendEngineTest, SendingFromTheCaretStartsAtItsLine) {
    QByteArray program;
    for (int i = 1; i <= 40; ++i)
        program += "N" + QByteArray::number(i) + "\n";
    editor.SetText(program);
    editor.SetSelection(10, 0, 10, 0);
    const QByteArray wire = sendWindow(0, SendEngine::SendStart::caretLine);
    EXPECT_TRUE(wire.startsWith("N10\r\nN11\r\n"));
    EXPECT_TRUE(wire.endsWith("N40\r\n"));
    // The first line sent is the 10th of 40, so progress begins at 25 and not near 0: the lines
    // skipped before the caret count as done.
    EXPECT_EQ(status.progress.first(), 25);

    // The caret belonged to that send only: the next one, from disk, goes out whole and is not taken for a
    // restart.
    EXPECT_EQ(sendFile("N1\nN2\n").mid(wire.size()), QByteArray("N1\r\nN2\r\n"));
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(SendEngineTest, OtherModesAreHandedOver) {
    const struct {
        // The order of precedence shows where two keys are set: Quenbury goes ahead of Handshaking
        // 4, and Handshaking 6 ahead of the drip feed size. For binary sends the keys also choose
        // the chunk: size 5 gives chunks of 2 and size 1 gives 4096 with the executive flag, while
        // OutBufferSize 1 gives 1024.
        test::MachineKeys keys;
        const char* call;
    } cases[] = {
        {{{"Quenbury", "1"}, {"Handshaking", "4"}}, "sendFileNoWindow"},
        {{{"Handshaking", "6"}, {"DripFeedPacketSize", "5"}}, "sendXmodem"},
        {{{"Handshaking", "5"}}, "sendXBCC"},
        {{{"DripFeedPacketSize", "5"}}, "sendBinary 2 0"},
        {{{"DripFeedPacketSize", "1"}}, "sendBinary 4096 1"},
        {{{"DripFeedPacketSize", "2"}, {"OutBufferSize", "1"}}, "sendBinary 1024 0"},
        {{{"DripFeedPacketSize", "3"}}, "sendBinaryTurbo 4096"},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder fresh;
        dispatch.calls.clear();
        store(c.keys);
        sendFile("G1\n");
        EXPECT_EQ(dispatch.calls, QStringList{c.call});
    }
    // The engine must leave the port alone once it hands a send over, as the other sender has to
    // have it to itself.
    EXPECT_TRUE(port.wire().isEmpty());
}

TEST_F(SendEngineTest, ThePortStaysOpenForTheTimeAfterSending) {
    const struct {
        // The key is an index, not a time: 0 to 29 mean one second more than the number, so 4
        // waits 5 s. 30 asks for a box instead and 31 does not wait. Text that is not a number
        // counts as 0.
        const char* index;
        Ms atLeast;
        bool box;
    } cases[] = {{"0", 1s, false}, {"4", 5s, false},  {"29", 30s, false},
                 {"30", 0s, true}, {"31", 0s, false}, {"x", 1s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        test::TempProgramFolder fresh;
        prompts.clear();
        store({{"WaitAfterSending", c.index}});
        if (c.box)
            prompts.answer(Answer::Ok);
        const auto start = clock.monotonic();
        port.setOpen(false);
        sendFile("G1\n");
        EXPECT_GE(clock.monotonic() - start, c.atLeast);
        // The bound from above matters as much as the one from below: it shows that index 31 does
        // not wait and that the box brings no timed wait with it.
        EXPECT_LT(clock.monotonic() - start, c.atLeast + 1s);
        if (c.box) {
            EXPECT_EQ(prompts.lastText(), "The File \"" + folder.file("part.nc") +
                                              "\" Has Been Sent\nThe Com Port Is Still Open\n"
                                              "Press OK To End Transmission");
        } else {
            EXPECT_TRUE(prompts.seen().empty());
        }
    }
}

TEST_F(SendEngineTest, MinimisedSendsShowTheirProgressInTheCaption) {
    SaveSettingX("Settings", "MinimizeOnSend", "2");
    sendFile("G1\nG2\nG3\nG4\nG5\n");
    // The status window is still shown first and then hidden once the main window is minimised, so
    // the progress has to appear in the caption.
    EXPECT_TRUE(stepsInOrder({"status:show", "minimise", "status:hide", "unlock"}));
    EXPECT_EQ(window.caption(), QStringLiteral("Lathe : 100 %"));
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(SendEngineTest, EveryHeaderLeavesACopyOfTheProgramAtTheFixedPath) {
    QDir(folder.root()).mkpath("out");
    // The copy is made with each header step, even though no header is set here. It replaces an
    // older file at the target.
    const QString target = folder.root() + "/out/last.nc";
    folder.write("../out/last.nc", "OLDER\n");
    SaveSettingX("Settings", "TarnholtFile", target);
    sendFile("G1\nM30\n");
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy has the plain LF of the file and not the CR LF that went to the machine.
    EXPECT_EQ(copy.readAll(), QByteArray("G1\nM30\n"));
    EXPECT_TRUE(prompts.seen().empty());

    // A folder that does not exist is reported; the program still goes out.
    SaveSettingX("Settings", "TarnholtFile", folder.root() + "/nosuch/last.nc");
    prompts.answer(Answer::Ok);
    const qsizetype before = port.wire().size();
    EXPECT_EQ(sendFile("G1\nM30\n").mid(before), QByteArray("G1\r\nM30\r\n"));
    EXPECT_EQ(prompts.seen().size(), 1u);
}

// A block with M201( or M200 is kept as a comment by a leading semicolon, and nothing else in it
// is touched, so the M80 after "M201(" stays. Otherwise M80 is replaced by HOME. The match is
// plain text and case matters: M800 turns into HOME0 and m80 stays. A ;$PATH= line gets a fixed
// folder in place of its own.
TEST(quenbury, RewritesTheBlocksTheControlCannotTake) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"N10 M201(RAPID)", ";N10 M201(RAPID)"},
        {"N20 M200", ";N20 M200"},
        {"N30 M80", "N30 HOME"},
        {";$PATH=/_N_WKS_DIR/_N_PART1_WPD", ";$PATH=/_N_MPF_DIR"},
        {"N40 M2000", ";N40 M2000"},
        {"N50 M800", "N50 HOME0"},
        {"N60 m80", "N60 m80"},
        {"N70 M201( M80", ";N70 M201( M80"},
        {"G01 X5", "G01 X5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quenburyLine(c.line), QByteArray(c.expected)) << c.line;
}

TEST(quenbury, WritesTheWorkFileOrSaysThereIsNoData) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::MemoryProgramText program("N20 M200\nN30 M80\n");
    // The result is the path of a work file in the temp folder beside the program, written with CR
    // LF. The program itself is not changed.
    const QString work = quenbury(folder.file("part.nc"), program);
    EXPECT_EQ(work, folder.file("temp/Machine1.tmp"));
    EXPECT_EQ(folder.read("temp/Machine1.tmp"), QByteArray(";N20 M200\r\nN30 HOME\r\n"));

    program.setText("");
    prompts.answer(Answer::Ok);
    // An empty program gives a message and an empty path, so a caller can tell from the path alone
    // that there is no file to send.
    EXPECT_TRUE(quenbury(folder.file("part.nc"), program).isEmpty());
    EXPECT_EQ(prompts.lastText(), QStringLiteral("No Data"));
}

TEST_F(SendEngineTest, WithoutAStatusWindowNobodyIsAskedToGetReady) {
    SaveSettingX("Settings", "DNCStatus", "3");
    // The request to get ready lives in the status window, so without that window the wait is
    // skipped. No hook presses Continue here: the bytes can only arrive if nobody is waited for.
    store({{"RemoteDeviceOnline", "1"}});
    EXPECT_EQ(sendFile("G1\n"), QByteArray("G1\r\n"));
    EXPECT_FALSE(steps.contains("status:show"));
}

TEST_F(SendEngineTest, AStoppedSendOnAKeptPortDropsWhatThePortHolds) {
    // A kept port would normally stay open from one send to the next, so a stop cannot rely on the
    // final close to get rid of queued bytes.
    programState().keepAlive = 1;
    store({{"TrailerSend", "90"}});
    whenever([&] { return port.wire().startsWith("G1\r\n"); }, [&] { engine.cancel(); });
    sendFile("G1\nG2\nG3\n");
    EXPECT_FALSE(port.wire().contains('Z'));
    // The second opening is the way the queue is emptied; afterwards the port is open again, as
    // keepAlive asks.
    EXPECT_EQ(port.openCount(), 2); // closed and opened again
    EXPECT_TRUE(port.isOpen());
}

TEST_F(SendEngineTest, TheWaitAfterSendingCountsDownAndNothingInItUndoesTheSend) {
    // The port is kept open 30 s after the program: each of these ends that wait early, and the send stays
    // complete, as the machine got every byte of it.
    const struct {
        const char* what;
        // What ends the wait. By then the trailer has gone out, so even an unplugged port or a
        // cancel must not turn the result into a failure or a stop, as either would earlier in the
        // send.
        std::function<void(SendEngineTest&)> act;
    } cases[] = {
        {"the status window's button", [](SendEngineTest& t) { t.engine.endWaitAfterSending(); }},
        {"Esc", [](SendEngineTest&) { programState().stopRequested = true; }},
        {"a cancel of the send", [](SendEngineTest& t) { t.engine.cancel(); }},
        {"the machine hangs up", [](SendEngineTest& t) { t.port.unplug(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder fresh;
        steps.clear();
        window.endings.clear();
        // Cleared because the last status text and the countdown are checked below, and the case
        // before left the same ones.
        mainWindow.statusTexts.clear();
        port.setOpen(false);
        store({{"WaitAfterSending", "29"}, {"TrailerSend", "90"}});
        // Index 29 gives 30 s, shown as 30, 29, 28. Acting at 28 proves that the countdown is
        // running and leaves most of it to be cut short.
        whenever([&] { return steps.contains("indicator:Closing the port in 28 s"); }, [&] { c.act(*this); });
        const qsizetype before = port.wire().size();
        EXPECT_EQ(sendFile("G1\nM30\n").mid(before), QByteArray("G1\r\nM30\r\nZ"));
        clock.onAdvance({});
        EXPECT_TRUE(stepsInOrder({"indicator:Sending Any Trailer", "indicator:Closing the port in 30 s",
                                  "indicator:Closing the port in 29 s", "indicator:Closing the port in 28 s",
                                  "status:unload"}));
        EXPECT_FALSE(steps.contains("indicator:Closing the port in 27 s")); // it ended there
        EXPECT_TRUE(mainWindow.statusTexts.contains("Closing the port in 30 s"));
        EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
        EXPECT_EQ(engine.lastOutcome.percent, 100);
        EXPECT_EQ(mainWindow.statusTexts.last(), QStringLiteral("Transfer Completed"));
        EXPECT_EQ(window.endings, QStringList{folder.file("part.nc") + " : Send File To CNC : Completed"});
        EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join(" | ").toStdString();
        // Ending the wait early must still close the port, just as running out of time does.
        EXPECT_FALSE(port.isOpen());
    }
}
