// The main window's XMODEM send and receive panels against a scripted transfer on the fake port (virtual
// clock): what each state code the port reports shows on the panel and how it ends, the first ticks of a
// reception, a cancel the transfer never answers, and a program that could not be cleaned.
#include "app/XmodemReceiveWindow.h"
#include "app/XmodemSendWindow.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "platform/FakeSerialPort.h"
#include "platform/Prompts.h"
#include "platform/Xmodem.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "seriallink/Reception.h"
#include "support/FileSizeLimit.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedTransfer.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace lumvo;
using namespace std::chrono_literals;
using platform::Answer;
using platform::Icon;
namespace xm = platform::xmodem;

namespace {

// Tests drive the two panels by hand instead of waiting for real time. A start helper moves the
// virtual clock on, starts a send or reception and stops the panels' own timers; the starter set
// in the fixture leaves the new script in `transfer`. A tick helper then puts a state into that
// script, advances the clock by 250 ms and calls the panel's timer method, after which labels,
// boxes and program state are read. So a start has to come before a tick, and a table-driven test
// has to end one transfer before its next case begins, because the cases share one fixture.
struct Box {
    const char* text;
    Icon icon;
};

class XmodemPanels : public ::testing::Test {
public:
    // The body runs after the members are built, so a setting read in a member's constructor would
    // not see these keys. The 200 bytes of part.nc are not a whole number of 128-byte blocks,
    // which makes the padding to 256 visible in the size label.
    XmodemPanels() {
        test::storeMachineKeys({{"Handshaking", "4"}, {"KeepAlive", "0"}, {"OpenEdAfterReceive", "0"}});
        prompts.setDefaultAnswer(Answer::Ok);
        folder.write("part.nc", QByteArray(200, 'X'));
        // Each start replaces `transfer` with a fresh script and shares it with the port, so a
        // test can go on steering and reading it while the port uses it. The path is ignored,
        // since the script sends no real data.
        sendWindow.setTransferStarter([this](platform::SerialPort& port, const QString&, QString* error) {
            transfer = std::make_shared<test::ScriptedTransfer>();
            return port.startTransfer(transfer, error);
        });
        // The whole file is on disk before the first tick, even for a reception that later fails.
        // A missing target after a failure therefore shows that the panel did not file what came,
        // not that nothing came.
        receiveWindow.setTransferStarter([this](platform::SerialPort& port, const QString& path, QString* error) {
            // The port writes what it receives into the file it was given.
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(comes);
            transfer = std::make_shared<test::ScriptedTransfer>();
            return port.startTransfer(transfer, error);
        });
    }
    // A test left early by a failed ASSERT may leave its hook on the clock. The hook calls into
    // the panels, which are destroyed before the clock, so it is removed here while they still
    // exist.
    ~XmodemPanels() override { clock.onAdvance({}); }

    // Both panels share this one label array. For the send 0 is the state text, 1 the bytes done,
    // 2 the file name, 3 the elapsed time and 4 the size; for the reception 6 is the time, 7 the
    // file name, 8 the bytes and 9 the state text. An index without a label dereferences null.
    QString label(int index) const {
        return terminal.findChild<QLabel*>(QStringLiteral("lblXmodemSendMSG(%1)").arg(index))->text();
    }
    // Gives null when no child has this name and type; the callers dereference the result without
    // a check.
    QWidget* panel(const char* name) const { return terminal.findChild<QWidget*>(QLatin1String(name)); }
    QPushButton* button(const char* name) const { return terminal.findChild<QPushButton*>(QLatin1String(name)); }
    // The panels' 250 ms timers run on the virtual clock here: each tick is called as its time comes.
    void stopRealTimers() {
        // Starting a transfer also starts its panel's timer. Left running, it could add ticks
        // whenever events are processed, which would upset tests that count ticks or measure time.
        // Both are stopped so that one helper serves either panel.
        terminal.findChild<QTimer*>(QStringLiteral("timXModem1"))->stop();
        terminal.findChild<QTimer*>(QStringLiteral("timXModem2"))->stop();
    }

    // A new transfer starts once the port's last one has left its final state.
    void startSend() {
        clock.advance(1s);
        // `false` marks a file sent from disk rather than from an edit window.
        sendWindow.sendXmodem(folder.file("part.nc"), false, *terminal.controls().txtSendWindow);
        stopRealTimers();
    }
    // Calls the panel directly and bypasses `reception`'s own entry point; the cleaning test goes
    // through receiveFileToDisk instead.
    void startReceive() {
        clock.advance(1s);
        receiveWindow.startXModemReceive(folder.file("in.nc"));
        stopRealTimers();
    }
    // The state is set before the clock moves, so a hook run by the advance already sees it. The
    // default size of 256 is that of the padded part.nc. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void sendTick(int state, qint64 done = 0, qint64 size = 256) {
        ASSERT_NE(transfer, nullptr);
        transfer->set(state, done, size);
        clock.advance(250ms);
        sendWindow.timXModem1_Timer();
    }
    void receiveTick(int state, qint64 done = 0) {
        ASSERT_NE(transfer, nullptr);
        transfer->set(state, done);
        clock.advance(250ms);
        receiveWindow.timXModem2_Timer();
    }
    // Compares everything shown since the last prompts.clear(), in order, so a loop has to clear
    // before each case. The count is checked first because the loop below indexes seen() by the
    // expected size.
    void expectBoxes(const std::vector<Box>& boxes) {
        ASSERT_EQ(prompts.seen().size(), boxes.size()) << qPrintable(prompts.texts().join('|'));
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(prompts.seen()[i].text, QString::fromLatin1(boxes[i].text));
            EXPECT_EQ(prompts.seen()[i].icon, boxes[i].icon);
        }
    }

    // Members are built from top to bottom and destroyed in reverse. The folder, clock and prompts
    // thus outlive the windows, and the terminal and port exist before the layer, engine,
    // reception and panels that are constructed from them. Keep this order when adding a member.
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    frmTerminal terminal;
    test::RecordingMainWindow mainWindow;
    platform::FakeSerialPort port;
    PortLayer layer{port};
    SendEngine engine{port, layer, *terminal.controls().txtSendWindow};
    Reception reception{port, layer};
    XmodemSendWindow sendWindow{terminal, port, layer, engine};
    XmodemReceiveWindow receiveWindow{terminal, port, layer, reception};
    // Null until a start gets as far as the starter; the test of a port that does not open relies
    // on that.
    std::shared_ptr<test::ScriptedTransfer> transfer;
    // Read when a reception starts, so a test has to change it before the start. Its line already
    // ends in CR LF, which is why the filed program is expected to be identical.
    QByteArray comes = "G1 X1\r\n"; // what the port receives into its file
};

// A state that does not end the transfer; any other code ends it with its box.
const std::optional<Box> keepsPolling;

} // namespace

// Each case first ticks with Starting, so the text before the state under test is known; that is
// how code 42 can prove that it changes nothing. A case without a box has to leave the panel open
// and the send running.
TEST_F(XmodemPanels, EachStateOfTheSendShowsItsTextAndEndsAsItSays) {
    const struct {
        int state;
        const char* text;
        std::optional<Box> box;
        SendOutcome outcome;
    } cases[] = {
        {xm::Failed, "Send File Terminated", Box{"Send File Terminated", Icon::Critical}, SendOutcome::failed},
        {xm::Idle, "Send File OK", Box{"Send File OK", Icon::Information}, SendOutcome::completed},
        {xm::Cancelling, "Cancelling Send...", keepsPolling, {}},
        {xm::Preparing, "Send File Preparing Transfer", keepsPolling, {}},
        {xm::Starting, "Send File Transfer Starting", keepsPolling, {}},
        {xm::Aborted, "Send File Aborted.", Box{"Send File Aborted.", Icon::Critical}, SendOutcome::failed},
        {xm::CancelledByPeer, "CNC Cancelled Transfer", Box{"CNC Cancelled Transfer", Icon::Critical},
         SendOutcome::failed},
        {xm::Finished, "Send File OK", Box{"Send File OK", Icon::Information}, SendOutcome::completed},
        {42, "Send File Transfer Starting", keepsPolling, {}}, // an unknown code leaves the text as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        prompts.clear();
        startSend();
        sendTick(xm::Starting);
        sendTick(c.state);
        EXPECT_EQ(label(0), c.text);
        EXPECT_EQ(sendWindow.running(), !c.box);
        EXPECT_EQ(!panel("picXmodemSendContainer")->isHidden(), !c.box);
        if (c.box) {
            expectBoxes({*c.box});
            EXPECT_EQ(engine.lastOutcome.end, c.outcome.end);
            // The mode is -1 when no transfer runs, 0 during a send and 1 during a reception.
            EXPECT_EQ(programState().transferMode, -1);
            EXPECT_FALSE(port.isOpen());
        } else {
            expectBoxes({});
            EXPECT_EQ(programState().transferMode, 0);
            sendTick(xm::Failed); // ends it for the next case
        }
    }
}

TEST_F(XmodemPanels, TheSendShowsBytesAndTimeOnceTheMachineAnswers) {
    startSend();
    // The size stands there before the first tick: 200 bytes fill one block of 128 and part of a
    // second, so 2 x 128 = 256 are sent.
    EXPECT_EQ(label(4), "256"); // the padded copy
    sendTick(xm::Transferring, 0);
    EXPECT_EQ(label(0), "Initialized, Waiting For CNC Response...");
    EXPECT_EQ(label(3), "00:00:00:00");
    sendTick(xm::Transferring, 128);
    EXPECT_EQ(label(0), "File Being Sent...");
    EXPECT_EQ(label(1), "128");
    // Together with the 250 ms of the next tick this makes 3000 ms since the tick that reported
    // the first bytes, hence 03 in the last field, which counts seconds.
    clock.advance(2750ms);
    sendTick(xm::Transferring, 256);
    EXPECT_EQ(label(3), "00:00:00:03");
    sendTick(xm::Finished, 256);
    expectBoxes({{"Send File OK", Icon::Information}});
}

// Works like the table for the send, but also checks the target file. Idle counts as a success
// here as well, and a cancel in progress shows the waiting text rather than a cancelling one.
TEST_F(XmodemPanels, EachStateOfTheReceptionShowsItsTextAndEndsAsItSays) {
    const struct {
        int state;
        const char* text;
        std::optional<Box> box;
        bool filed;
    } cases[] = {
        {xm::Failed, "Receive File Terminated", Box{"Receive File Terminated", Icon::Critical}, false},
        {xm::Idle, "Receive File OK", Box{"Receive File OK", Icon::Information}, true},
        {xm::Cancelling, "Waiting for the next file to be transferred.", keepsPolling, false},
        {xm::Preparing, "Receive File Preparing Transfer", keepsPolling, false},
        {xm::Starting, "Receive File Transfer Starting", keepsPolling, false},
        {xm::Aborted, "Receive File Aborted.", Box{"Receive File Aborted.", Icon::Critical}, false},
        {xm::CancelledByPeer, "CNC Cancelled Transfer", Box{"CNC Cancelled Transfer", Icon::Critical}, false},
        // The port holds 7 before it settles at 0: the file is filed once, the box comes after the settling.
        {xm::Finished, "Receive File OK", Box{"Receive File OK", Icon::Information}, true},
        {42, "Receive File Transfer Starting", keepsPolling, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        prompts.clear();
        // A file left by an earlier successful case would make a later failure look filed.
        QFile::remove(folder.file("in.nc"));
        startReceive();
        receiveTick(xm::Starting);
        receiveTick(c.state);
        EXPECT_EQ(label(9), c.text);
        EXPECT_EQ(receiveWindow.running(), !c.box);
        EXPECT_EQ(!panel("picXmodemReceiveContainer")->isHidden(), !c.box);
        if (c.box) {
            expectBoxes({*c.box});
            EXPECT_EQ(programState().transferMode, -1);
            EXPECT_LE(transfer->status().state, 0); // the box waited for the port to settle
        } else {
            expectBoxes({});
            EXPECT_EQ(programState().transferMode, 1);
            receiveTick(xm::Failed);
        }
        // Checked after both branches, so the cases that kept polling and were then ended with
        // Failed also have to leave no target file behind.
        EXPECT_EQ(QFile::exists(folder.file("in.nc")), c.filed);
        if (c.filed) {
            EXPECT_EQ(folder.read("in.nc"), "G1 X1\r\n");
        }
    }
}

TEST_F(XmodemPanels, AProgramThatCouldNotBeCleanedIsNotFiledAndWhatCameIsKept) {
    int finished = 0;
    ReceptionOutcome outcome;
    // Counts the signals as well as keeping the last outcome, so a failure reported twice would
    // show.
    QObject::connect(&reception, &Reception::finished, [&](const ReceptionOutcome& o) {
        ++finished;
        outcome = o;
    });
    QStringList audited;
    // Would record a target if an audit copy were requested; a program that was not filed must not
    // lead to one.
    reception.setAuditCopy([&](const QString& target) {
        audited << target;
        return AuditCopy::Made;
    });
    // Joins the two halves: receiveFileToDisk hands the target to the panel, and the panel's end
    // comes back through the reception's finished signal.
    reception.setXmodemReceiver([this](const QString& target) { receiveWindow.startXModemReceive(target); });
    folder.write("in.nc", "old\r\n");
    // Four lines of three bytes make 12 bytes. Four added CRs would make 16, which is over the
    // limit of 12 set below, while the received bytes themselves still fit.
    comes = "N1\nN2\nN3\nN4\n"; // cleaning makes it longer: each end of block gains a CR
    clock.advance(1s);
    reception.receiveFileToDisk(false, folder.file("in.nc"));
    stopRealTimers();
    receiveTick(xm::Transferring, comes.size());
    {
        // No file may grow past what came: the cleaned copy cannot be written.
        const test::FileSizeLimit limit(comes.size());
        // The cleaning happens within this tick, so the limit is needed only around it. It ends
        // with the block, before the checks read any files.
        receiveTick(xm::Finished, comes.size());
    }
    EXPECT_FALSE(receiveWindow.running());
    ASSERT_EQ(finished, 1);
    // The wording of a system error depends on the platform, so the expected text is taken from
    // the same source instead of being written out.
    const QString why = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::writeFailed);
    EXPECT_EQ(outcome.reason, why) << qPrintable(outcome.reason);
    EXPECT_EQ(outcome.target, folder.file("in.nc"));
    EXPECT_EQ(outcome.keptIn, folder.file("in.nc.received"));
    EXPECT_EQ(outcome.bytes, comes.size());
    EXPECT_EQ(folder.read("in.nc.received"), comes);
    EXPECT_EQ(folder.read("in.nc"), "old\r\n");
    EXPECT_TRUE(mainWindow.loggedFiles.isEmpty());
    EXPECT_TRUE(audited.isEmpty());
    // The order matters to the operator: first the reason, then where the data are kept, then that
    // the program was not saved. Two of these texts are built at run time, so they are compared
    // one by one instead of through expectBoxes.
    ASSERT_EQ(prompts.seen().size(), 3u) << qPrintable(prompts.texts().join('|'));
    EXPECT_EQ(prompts.seen()[0].text, why);
    EXPECT_EQ(prompts.seen()[0].icon, Icon::Critical);
    EXPECT_EQ(prompts.seen()[1].text, "The Received Data Are Kept In " + folder.file("in.nc.received"));
    EXPECT_EQ(prompts.seen()[2].text, "Receive File Not Saved");
    EXPECT_EQ(prompts.seen()[2].icon, Icon::Critical);
    EXPECT_EQ(mainWindow.statusTexts.last(), "Receive Failed: " + why);
    // Either is accepted, a forgotten name or a name whose file is gone, as long as no temporary
    // file stays behind.
    EXPECT_TRUE(programState().receiveTempFile.isEmpty() || !QFile::exists(programState().receiveTempFile));
    EXPECT_EQ(programState().transferMode, -1);
}

// The first four ticks keep the waiting text and a count of 0 although the script already reports
// up to 384 bytes; the fifth shows the real count at once, 512.
TEST_F(XmodemPanels, TheReceptionCountsBytesFromTheFifthTickAndTimesFromTheFirstBytes) {
    startReceive();
    const struct {
        qint64 done;
        const char* bytes;
        const char* text;
    } ticks[] = {
        {0, "0", "Initialized, Waiting For CNC Response..."},
        {128, "0", "Initialized, Waiting For CNC Response..."}, // data already flowing, not shown yet
        {256, "0", "Initialized, Waiting For CNC Response..."},
        {384, "0", "Initialized, Waiting For CNC Response..."},
        {512, "512", "File Being Received..."},
    };
    for (const auto& t : ticks) {
        receiveTick(xm::Transferring, t.done);
        EXPECT_EQ(label(8), t.bytes) << t.done;
        EXPECT_EQ(label(9), t.text) << t.done;
        EXPECT_EQ(label(6), "00:00:00:00") << t.done;
    }
    // With the next tick this is 3000 ms after the fifth one. Counted from the first tick, which
    // had no bytes, it would be 4000 ms and the label would show 04.
    clock.advance(2750ms);
    receiveTick(xm::Transferring, 1024);
    EXPECT_EQ(label(8), "1024");
    EXPECT_EQ(label(6), "00:00:00:03");
}

TEST_F(XmodemPanels, ACancelTheReceptionNeverAnswersGivesUpAfter15Seconds) {
    startReceive();
    receiveTick(xm::Transferring, 0);
    // With no answer set, the script keeps its state when it is cancelled, so the panel has to
    // wait until its own limit.
    transfer->answerCancelWith(std::nullopt);
    // The panel's ticks go on during the wait.
    auto ticked = std::make_shared<QString>();
    // The click below returns only after the wait, so a tick during it has to come from the clock.
    // The hook keeps the text it saw then, because the label can change before the click returns;
    // once a text is stored, it ticks no more.
    clock.onAdvance([this, ticked](std::chrono::milliseconds) {
        if (ticked->isEmpty()) {
            receiveWindow.timXModem2_Timer();
            *ticked = label(9);
        }
    });
    const auto pressed = clock.monotonic();
    button("cmdXModemReceiveCancel")->click();
    clock.onAdvance({});
    EXPECT_GE(clock.monotonic() - pressed, 15s);
    EXPECT_LT(clock.monotonic() - pressed, 16s);
    EXPECT_EQ(*ticked, "Cancelling Send...");
    expectBoxes({{"Unable To Cancel Transfer", Icon::Exclamation}});
    // The reception still runs: the panel stays with its Cancel offered again.
    EXPECT_TRUE(receiveWindow.running());
    EXPECT_TRUE(button("cmdXModemReceiveCancel")->isEnabled());
    EXPECT_EQ(programState().transferMode, 1);

    prompts.clear();
    // A cancel that failed must not block a later one. This time the script answers, and the same
    // button ends the reception without filing anything.
    transfer->answerCancelWith(xm::Aborted);
    button("cmdXModemReceiveCancel")->click();
    expectBoxes({{"Send Cancelled", Icon::Information}});
    EXPECT_FALSE(receiveWindow.running());
    EXPECT_FALSE(QFile::exists(folder.file("in.nc")));
    EXPECT_EQ(programState().transferMode, -1);
}

// The counterpart for the send, without ticks during the wait. Giving up must leave the send
// running and its Cancel button usable, so that the operator can try again.
TEST_F(XmodemPanels, ACancelTheSendNeverAnswersGivesUpAfter15Seconds) {
    startSend();
    sendTick(xm::Transferring, 0);
    transfer->answerCancelWith(std::nullopt);
    const auto pressed = clock.monotonic();
    button("cmdXModemSendCancel")->click();
    EXPECT_GE(clock.monotonic() - pressed, 15s);
    EXPECT_LT(clock.monotonic() - pressed, 16s);
    expectBoxes({{"Unable To Cancel Transfer", Icon::Exclamation}});
    EXPECT_TRUE(sendWindow.running());
    EXPECT_TRUE(button("cmdXModemSendCancel")->isEnabled());
    EXPECT_TRUE(terminal.findChild<QTimer*>(QStringLiteral("timXModem1"))->isActive()); // polling again
    // The failed cancel started the real timer again; it is stopped so that the remaining steps
    // stay on the virtual clock.
    stopRealTimers();

    prompts.clear();
    transfer->answerCancelWith(xm::Aborted);
    button("cmdXModemSendCancel")->click();
    expectBoxes({{"Send Cancelled", Icon::Information}});
    EXPECT_FALSE(sendWindow.running());
    EXPECT_EQ(engine.lastOutcome, SendOutcome::cancelled);
}

TEST_F(XmodemPanels, ATransferThatStopsAnsweringEndsTheSendAsFailed) {
    // The protocol's own time-outs end any transfer within 60 s + 10 x 10 s; one that shows no change for longer
    // is given up, and the send returns.
    startSend();
    sendTick(xm::Transferring, 128);
    // Giving up cancels the transfer first. An answer keeps that wait short; without one, the 15 s
    // of an unanswered cancel would push the total past the 192 s allowed below.
    transfer->answerCancelWith(xm::Aborted);
    const auto stalled = clock.monotonic();
    // Repeats the same byte count, so no tick shows progress. The bound of 200 s ends the loop
    // even if the panel never gives up, and the checks after it then fail.
    while (sendWindow.running() && clock.monotonic() - stalled < 200s)
        sendTick(xm::Transferring, 128);
    EXPECT_GT(clock.monotonic() - stalled, 190s);
    EXPECT_LT(clock.monotonic() - stalled, 192s); // the tick that sees it, and the cancel's wait
    EXPECT_FALSE(sendWindow.running());
    EXPECT_GE(transfer->cancels(), 1);
    expectBoxes({{"Send File Aborted.", Icon::Critical}});
    EXPECT_EQ(engine.lastOutcome, SendOutcome::failed);
    // The prefix leaves the last digit open, so any whole number of seconds from 190 to 199 fits.
    EXPECT_TRUE(engine.lastOutcome.reason.startsWith("The Transfer Stopped Answering For 19"))
        << engine.lastOutcome.reason.toStdString();
    EXPECT_EQ(mainWindow.statusTexts.last(), engine.lastOutcome.text());
}

// Unlike the Cancel button, a stop request ends the send even if the transfer never reacts: the
// box then says that it could not be cancelled, but the panel no longer runs and the outcome is
// `stopped`.
TEST_F(XmodemPanels, AStopRequestCancelsTheSendWithoutAClosingBox) {
    const struct {
        const char* what;
        std::optional<int> answer;
        std::vector<Box> boxes;
        bool waitedOut;
    } cases[] = {
        {"the transfer stops", xm::Aborted, {}, false},
        {"the transfer never stops", std::nullopt, {{"Unable To Cancel Transfer", Icon::Exclamation}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        startSend();
        sendTick(xm::Transferring, 128);
        transfer->answerCancelWith(c.answer);
        programState().stopRequested = true; // Esc
        const auto stopped = clock.monotonic();
        // The request is noticed in this tick, and any wait for the transfer happens inside it.
        // The tick itself takes 250 ms, so 15 s or more can only mean that the wait ran out.
        sendTick(xm::Transferring, 128);
        EXPECT_GE(transfer->cancels(), 1);
        EXPECT_EQ(clock.monotonic() - stopped >= 15s, c.waitedOut);
        expectBoxes(c.boxes);
        EXPECT_FALSE(sendWindow.running());
        EXPECT_EQ(engine.lastOutcome, SendOutcome::stopped);
        EXPECT_EQ(programState().transferMode, -1);
    }
}

// Ending a transfer can wait on the clock, and a tick during that wait enters the panel again. If
// the end were not guarded against this, the box could appear twice or the program be filed and
// logged twice.
TEST_F(XmodemPanels, ATransferEndsOnceWhateverTicksOrButtonsComeDuringItsEnd) {
    const struct {
        const char* what;
        bool sending;
        bool cancel; // the operator presses Cancel, the transfer answering with `answer`
        int state;   // the state the transfer reports (and the answer to a cancel)
        std::vector<Box> boxes;
        // The expected number of log entries, and also whether the target exists: 1 for filed, 0
        // for not. A reception that finishes while Cancel waits counts as received, so it is filed
        // and reported as OK.
        int filed;
    } cases[] = {
        {"reception finishing while the ticks go on",
         false,
         false,
         xm::Finished,
         {{"Receive File OK", Icon::Information}},
         1},
        {"reception finishing while Cancel waits",
         false,
         true,
         xm::Finished,
         {{"Receive File OK", Icon::Information}},
         1},
        {"reception cancelled while the ticks go on",
         false,
         true,
         xm::Aborted,
         {{"Send Cancelled", Icon::Information}},
         0},
        {"send cancelled while the ticks go on", true, true, xm::Aborted, {{"Send Cancelled", Icon::Information}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        mainWindow.loggedFiles.clear();
        QFile::remove(folder.file("in.nc"));
        if (c.sending) {
            startSend();
            sendTick(xm::Transferring, 128);
        } else {
            startReceive();
            receiveTick(xm::Transferring, 128);
        }
        mainWindow.loggedFiles.clear(); // the send's own log line is written at its start
        // A tick on every step of the clock while the end or the cancel waits.
        clock.onAdvance([this, &c](std::chrono::milliseconds) {
            if (c.sending)
                sendWindow.timXModem1_Timer();
            else
                receiveWindow.timXModem2_Timer();
        });
        if (c.cancel) {
            transfer->answerCancelWith(c.state);
            button(c.sending ? "cmdXModemSendCancel" : "cmdXModemReceiveCancel")->click();
        } else {
            receiveTick(c.state, 256);
        }
        // Removed before the next case, whose start advances the clock and would otherwise tick
        // with this case's `c`.
        clock.onAdvance({});
        expectBoxes(c.boxes);
        EXPECT_EQ(mainWindow.loggedFiles.size(), c.filed);
        EXPECT_EQ(QFile::exists(folder.file("in.nc")), c.filed == 1);
        EXPECT_FALSE(c.sending ? sendWindow.running() : receiveWindow.running());
        EXPECT_EQ(programState().transferMode, -1);
    }
}

// The window's name replaces the name of the file sent only when that file is a temporary copy.
// The last case sends disk.nc from the same editor, tagged window.nc, and still shows disk.nc.
TEST_F(XmodemPanels, TheSendPanelNamesTheFileTheOperatorKnows) {
    folder.write("disk.nc", QByteArray(128, 'X'));
    folder.write("dnc1.tmp", QByteArray(128, 'X'));
    platform::EditControl editor;
    editor.SetTag(folder.file("window.nc"));
    const struct {
        const char* what;
        const char* file;
        bool fromWindow;
        const char* shown;
        QColor stripe;
    } cases[] = {
        {"from disk", "disk.nc", false, "disk.nc", QColor(0, 255, 0)},
        {"a changed window's temporary copy", "dnc1.tmp", true, "window.nc", QColor(255, 255, 0)},
        {"a window's own file", "disk.nc", true, "disk.nc", QColor(255, 255, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.advance(1s);
        sendWindow.sendXmodem(folder.file(c.file), c.fromWindow, editor);
        stopRealTimers();
        EXPECT_EQ(label(2), c.shown);
        EXPECT_EQ(label(4), "128"); // a whole block goes as it is
        // The panel shows a friendly name, but sentFile() still gives the path really sent, here
        // dnc1.tmp for the changed window.
        EXPECT_EQ(sendWindow.sentFile(), folder.file(c.file));
        // The stripe tells the sources apart: green for a file from disk, yellow for one from a
        // window.
        auto* stripe = panel("picXmodemSendContainer")->findChild<QWidget*>(QStringLiteral("lblXmodemHeader"));
        EXPECT_EQ(stripe->palette().color(QPalette::Window), c.stripe);
        sendTick(xm::Failed);
    }
}

TEST_F(XmodemPanels, APortThatDoesNotOpenStartsNoTransfer) {
    port.failOpening(QStringLiteral("Device or resource busy"));
    // A name left by an earlier reception; a start that fails must not overwrite or clear it.
    programState().receiveTempFile = folder.file("earlier.tmp");
    const struct {
        const char* what;
        std::function<void(XmodemPanels&)> start;
    } cases[] = {
        {"send", [](XmodemPanels& t) { t.startSend(); }},
        {"receive", [](XmodemPanels& t) { t.startReceive(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        c.start(*this);
        // Guards the back() calls below, which need at least one box. Only the last box is
        // checked, so others may come before it.
        ASSERT_FALSE(prompts.seen().empty());
        EXPECT_EQ(prompts.seen().back().text, "Can't Open COM1");
        EXPECT_EQ(prompts.seen().back().icon, Icon::Critical);
        EXPECT_FALSE(transfer);
        EXPECT_FALSE(sendWindow.running() || receiveWindow.running());
        EXPECT_EQ(programState().transferMode, -1);
        // The tabs must be usable after the failed start, or the operator could not go on working.
        EXPECT_TRUE(terminal.controls().SSTab2->isEnabled());
    }
    EXPECT_EQ(programState().receiveTempFile, folder.file("earlier.tmp"));
    EXPECT_FALSE(QFile::exists(folder.file("in.nc")));
}

// A name of 30 characters is shown whole, with or without an extension. The third has 27 + 4 = 31:
// its first 30 characters stay, ending in ".nc", and the dots come on top, so 33 are shown.
TEST_F(XmodemPanels, TheReceivePanelCutsALongTargetNameAt30Characters) {
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {QString(30, 'a') + "", QString(30, 'a')},
        {QString(26, 'b') + ".nc1", QString(26, 'b') + ".nc1"},
        {QString(27, 'c') + ".nc1", QString(27, 'c') + ".nc" + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        clock.advance(1s);
        receiveWindow.startXModemReceive(folder.file(c.name));
        stopRealTimers();
        EXPECT_EQ(label(7), c.shown);
        // Ends this reception so that the next case can start one.
        receiveTick(xm::Failed);
    }
}
