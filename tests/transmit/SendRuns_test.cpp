// The repeat send, the recent resend and the restart after a tool break, with a scripted sender: which sends
// are asked for, in which order, and what the run leaves behind.
#include "foundation/ProgramState.h"
#include "foundation/RestartChooserLink.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"
#include "transmit/SendRuns.h"

#include <QFile>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace lumvo;

namespace {

// Answers each send with the next outcome of its script (completed when the script has run out); a scripted
// Cancel sets the run's stop request as the status window's button does. The machine's mode is read by a real
// engine, so the mode keys decide as they do in the program.
class ScriptedSender final : public SendRunLink {
public:
    // The engine is kept by reference, so it has to outlive this sender.
    explicit ScriptedSender(SendEngine& modes) : modes_(modes) {}

    // Only the part after the last slash is logged, so the expected strings do not depend on where
    // the temporary folder lies.
    SendOutcome sendFileNoWindow(const QString& file) override {
        sends << QStringLiteral("disk ") + file.section('/', -1);
        return next();
    }
    // The program text has no parameter name because it is not looked at: the log shows which send
    // was asked for and its arguments, not what would go out. A restart at block 3 reads "window
    // part.nc after 2 restart".
    SendOutcome sendFromWindow(const QString& file, platform::ProgramText&, int blockCount, bool restart) override {
        sends << QStringLiteral("window %1 after %2%3")
                     .arg(file.section('/', -1))
                     .arg(blockCount)
                     .arg(restart ? " restart" : "");
        return next();
    }
    // Passed on to the real engine, so the drip-feed and XMODEM cases of the restart test are
    // decided by the stored machine keys and not by the script.
    bool windowRestartPossible() const override { return modes_.windowRestartPossible(); }
    bool batchStopRequested() const override { return batchStop; }
    void clearBatchStop() override { batchStop = false; }
    // Nothing is closed here. What counts is the KeepAlive value at the moment of the call, since
    // a run has to put the machine's own value back before it asks for the close.
    void closeComPort() override { keepAliveAtClose << programState().keepAlive; }

    std::deque<SendOutcome> script;
    QStringList sends;
    QList<int> keepAliveDuringSends;
    QList<int> keepAliveAtClose;
    // Starting as true makes a run prove that it clears the old request: otherwise a repeat of
    // five could not reach its five sends.
    bool batchStop = true; // left over from an earlier run

private:
    SendOutcome next() {
        // Recorded before the script is consulted, so sends past the end of the script are counted
        // too.
        keepAliveDuringSends << programState().keepAlive;
        if (script.empty())
            return SendOutcome::completed;
        const SendOutcome outcome = script.front();
        script.pop_front();
        // Only a cancel raises the stop request. A stopped outcome leaves it alone, which is how
        // the repeat test tells Esc, which ends one send, from Cancel, which ends the run.
        if (outcome == SendOutcome::cancelled)
            batchStop = true;
        return outcome;
    }
    SendEngine& modes_;
};

// The order of the members matters: port, layer, engine and sender are each built from the ones
// before them, and are destroyed in reverse.
class SendRunsTest : public ::testing::Test {
public:
    // The body runs after the members are built, so the temporary folder already exists when the
    // path of the settings file is asked for.
    SendRunsTest() { programState().settingsFile = TheIni(); }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    platform::FakeSerialPort port;
    PortLayer layer{port};
    platform::EditControl txtSendWindow;
    SendEngine engine{port, layer, txtSendWindow};
    ScriptedSender sender{engine};
};

} // namespace

// Each case gives the number of repeats asked for, the outcomes of the first sends and the number
// of sends that must result. With a count of 3 and a time-out in the second, the script is then
// used up, the third send completes, and 3 sends are logged. A refused or failed second send ends
// a run of 5 after 2.
TEST_F(SendRunsTest, ARepeatRunSendsUntilItsCountOrAStopThatEndsTheRun) {
    using O = SendOutcome;
    const struct {
        const char* what;
        int count;
        // May be shorter than the run; the sends after its end count as completed.
        std::deque<O> script;
        int sends;
    } cases[] = {
        {"count 1", 1, {}, 1},
        {"all five", 5, {}, 5},
        {"Cancel in the third of five", 5, {O::completed, O::completed, O::cancelled}, 3},
        {"Esc in the third of five", 5, {O::completed, O::completed, O::stopped}, 5},
        {"a time-out in the second", 3, {O::completed, O::timedOut}, 3},
        {"the second refused (file gone)", 5, {O::completed, O::refused}, 2},
        {"the second failed (port not opened)", 5, {O::completed, O::failed}, 2},
    };
    for (const auto& c : cases) {
        // Both values are needed: with 1 alone, a run that forgot to restore KeepAlive would go
        // unnoticed, because the run itself sets it to 1 while sending.
        for (const int machineKeepAlive : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1, KeepAlive %2").arg(c.what).arg(machineKeepAlive).toStdString());
            // One sender serves all the cases, so its logs are emptied and the stale stop request
            // is set again before each run.
            sender.sends.clear();
            sender.keepAliveDuringSends.clear();
            sender.keepAliveAtClose.clear();
            sender.batchStop = true;
            sender.script = c.script;
            mainWindow.calls.clear();
            programState().keepAlive = machineKeepAlive;
            // A value other than -1, so the -1 expected below can only come from the run itself.
            programState().transferMode = 0;

            sendRepeat(c.count, folder.file("part.nc"), sender);

            EXPECT_EQ(sender.sends, QStringList(c.sends, "disk part.nc"));
            // The port stays open between the sends, and the end of the run closes it unless the machine
            // itself keeps it open.
            EXPECT_EQ(sender.keepAliveDuringSends, QList<int>(c.sends, 1));
            // A list of one value checks two things: the close is asked for exactly once, and
            // KeepAlive had been restored by then.
            EXPECT_EQ(sender.keepAliveAtClose, QList<int>{machineKeepAlive});
            EXPECT_EQ(programState().keepAlive, machineKeepAlive);
            EXPECT_EQ(programState().transferMode, -1);
            // The menus must be released after a refused or failed send as well, or the operator
            // would be left with a locked window.
            EXPECT_EQ(mainWindow.calls, (QStringList{"disableMenus(true)", "disableMenus(false)"}));
        }
    }
    // Checked once after all the runs: even those that ended early leave it to the send itself to
    // tell the operator.
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(SendRunsTest, SeveralFilesChosenForARepeatSendNothingAndSayOneFileIsNeeded) {
    // A multiple choice arrives as one string, the folder first and then the bare names, separated
    // by NUL characters.
    const QString several = QStringList{folder.home(), "a.nc", "b.nc"}.join(QChar(0));
    programState().keepAlive = 0;
    sendRepeat(3, several, sender);
    EXPECT_TRUE(sender.sends.isEmpty());
    // The choice is turned down before the run starts, so there is no close at its end either.
    EXPECT_TRUE(sender.keepAliveAtClose.isEmpty());
    // An ASSERT, because the next line reads the last box and needs one to be there.
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_TRUE(prompts.lastText().startsWith("Please Choose One File")) << prompts.lastText().toStdString();
}

TEST_F(SendRunsTest, ARecentFileGoesOutFromTheCurrentWindowOnlyWhenThatHoldsExactlyThatFile) {
    folder.write("part.nc", "G1 X1\n");
    // The two names differ only in case, so the test needs a file system that keeps them apart.
    // The contents differ as well, and the window holds those of part.nc.
    folder.write("PART.nc", "G1 X2\n");
    platform::EditControl window;
    window.SetText("G1 X1\n");
    const CurrentWindow current{&window, folder.file("part.nc")};
    const struct {
        // The second path reaches the same file through "/./", so it must be recognised although
        // the strings differ. The third differs only in case and is another file.
        QString path;
        QString send;
    } cases[] = {
        {folder.file("part.nc"), "window part.nc after 0"},
        {folder.home() + "/./part.nc", "window part.nc after 0"},
        {folder.file("PART.nc"), "disk PART.nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        sender.sends.clear();
        resendRecentFile(c.path, sender, current);
        EXPECT_EQ(sender.sends, QStringList{c.send});
    }
    sender.sends.clear();
    // With no current window the same file that went out from the window above is sent from disk.
    resendRecentFile(folder.file("part.nc"), sender, CurrentWindow{});
    EXPECT_EQ(sender.sends, QStringList{"disk part.nc"});
    EXPECT_TRUE(prompts.seen().empty());
}

// A bare name has no folder to look in and gets the drive message; a full path to a missing file
// gets the other one.
TEST_F(SendRunsTest, ARecentFileThatIsGoneOrOffAnyDriveSendsNothingAndSaysWhy) {
    const struct {
        QString path;
        QString box;
    } cases[] = {
        {"part.nc", "Can't Access The Drive Of File part.nc"},
        {folder.file("gone.nc"), folder.file("gone.nc") + " Does Not Exist"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the count of one box below belongs to this path alone.
        prompts.clear();
        resendRecentFile(c.path, sender, CurrentWindow{});
        ASSERT_EQ(prompts.seen().size(), 1u);
        EXPECT_EQ(prompts.seen()[0].text, c.box);
        EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Critical);
    }
    EXPECT_TRUE(sender.sends.isEmpty());
}

// The resend from the window starts at the first line even after a send from the caret.
TEST_F(SendRunsTest, ARecentResendFromTheWindowStartsAtLineOne) {
    folder.write("part.nc", "N1\nN2\nN3\n");
    platform::EditControl window;
    ASSERT_TRUE(window.LoadFromFile(folder.file("part.nc")));
    window.SetTag(folder.file("part.nc"));
    // Puts the caret on the third line. Were the insertion point still honoured, only N3 would
    // reach the wire.
    window.SetSelection(3, 0, 3, 0);
    ASSERT_EQ(window.CaretLine(), 3);
    // Stands for the state a send from the caret leaves behind.
    programState().sendFromInsertionPoint = true;
    // The real link to the engine instead of the scripted sender, because here the bytes on the
    // wire are what is tested.
    EngineSendRun run(engine, layer);
    resendRecentFile(folder.file("part.nc"), run, CurrentWindow{&window, folder.file("part.nc")});
    port.settle();
    EXPECT_EQ(port.wire(), "N1\r\nN2\r\nN3\r\n");
    EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
}

namespace {

// The restart dialog as a script: the operator picks a block (and may load another file or edit the program),
// and Send To CNC writes the restart file and the safe-start code as the dialog does; 0 is Cancel Send.
class ScriptedRestartDialog final : public RestartChooserLink {
public:
    explicit ScriptedRestartDialog(platform::EditControl& txtSendWindow) : txtSendWindow_(txtSendWindow) {}

    // An early return leaves the restart file empty, because that field is filled in last. The
    // caller can tell from this that there is nothing to send.
    RestartChoice chooseRestart(const QString& programPath, bool findLastBlock) override {
        asked << programPath.section('/', -1);
        // Noted before the cancel check, so a test can cancel with block 0 and still see what was
        // offered.
        findLastBlockEnabled << findLastBlock;
        RestartChoice choice;
        if (block == 0)
            return choice;
        choice.programPath = loadAnother.isEmpty() ? programPath : loadAnother;
        QFile program(choice.programPath);
        if (!program.open(QIODevice::ReadOnly))
            return choice;
        choice.loadedProgram = program.readAll();
        choice.programEdited = edited;
        choice.restartBlock = block;
        QByteArray text = choice.loadedProgram;
        int start = 0;
        // Steps over one line end per turn. For block 3 of "N1\nN2\nN3\n" start goes from 0 to 3
        // to 6, where N3 begins. The block must lie within the program, since a search that finds
        // no line end returns -1 and puts start back at 0.
        for (int line = 1; line < block; ++line)
            start = int(text.indexOf('\n', start)) + 1;
        const QString machine = programState().machineSection;
        const QString restartFile = AddDirSep(QString(folder)) + machine + "-ToolBreak.$$$";
        QFile out(restartFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return choice;
        // With the default safe start and block 3 of four lines the file holds "G0
        // G90\r\nN3\nN4\n". It is flushed and closed when out goes out of scope on return, before
        // the caller can read it.
        out.write(safeStart + (safeStart.isEmpty() ? QByteArray() : QByteArray("\r\n")) + text.mid(start));
        // This is the same control the engine was built with, so the safe-start code is in place
        // for a restart sent from the window.
        txtSendWindow_.SetText(safeStart);
        choice.restartFile = restartFile;
        return choice;
    }

    // Has to be set before the dialog is used, as the restart file is written there.
    QString folder;
    int block = 1;
    QByteArray safeStart = "G0 G90";
    QString loadAnother;
    bool edited = false;
    QStringList asked;
    QList<bool> findLastBlockEnabled;

private:
    platform::EditControl& txtSendWindow_;
};

} // namespace

// The first three cases end before the restart dialog is shown, the last one in it. None of them
// may touch the transfer mode.
TEST_F(SendRunsTest, ARestartThatIsCancelledOrNamesNoSingleProgramSendsNothing) {
    folder.write("part.nc", "N1\nN2\n");
    ScriptedRestartDialog dialog(txtSendWindow);
    dialog.folder = folder.home();
    const struct {
        const char* what;
        QString chosen;
        int block;
        int dialogs;
    } cases[] = {
        {"file dialog cancelled", "", 1, 0},
        {"several files", QStringList{folder.home(), "part.nc", "b.nc"}.join(QChar(0)), 1, 0},
        {"a file that is gone", folder.file("gone.nc"), 1, 0},
        {"Cancel Send", folder.file("part.nc"), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.asked.clear();
        dialog.block = c.block;
        // The recorder keeps its entries from case to case, so it is emptied for the count of one
        // below.
        mainWindow.fileDialogs.clear();
        mainWindow.fileDialogAnswers = {c.chosen};
        // Differs from the -1 that a restart which does send leaves behind, so a reset on the way
        // out would show.
        programState().transferMode = 2;
        safeRestart(sender, &dialog, CurrentWindow{}, "Mill 3");
        ASSERT_EQ(mainWindow.fileDialogs.size(), 1);
        EXPECT_EQ(mainWindow.fileDialogs[0].purpose, "SendDirectory");
        EXPECT_EQ(mainWindow.fileDialogs[0].title, "Send After Toolbreak To Mill 3");
        EXPECT_EQ(mainWindow.fileDialogs[0].use, FileDialogUse::ToolBreak); // it offers the last file sent
        EXPECT_EQ(dialog.asked.size(), c.dialogs);
        EXPECT_TRUE(sender.sends.isEmpty());
        EXPECT_EQ(programState().transferMode, 2); // left as it was
    }
    // Unlike the recent resend, a chosen file that is gone ends the restart without a box.
    EXPECT_TRUE(prompts.seen().empty());
}

// A missing dialog is noticed first, before the operator is asked for a file or a status text is
// shown.
TEST_F(SendRunsTest, WithoutTheRestartDialogTheRestartDoesNothing) {
    safeRestart(sender, nullptr, CurrentWindow{}, "Mill 3");
    EXPECT_TRUE(mainWindow.fileDialogs.isEmpty());
    EXPECT_TRUE(mainWindow.statusTexts.isEmpty());
    EXPECT_TRUE(sender.sends.isEmpty());
}

TEST_F(SendRunsTest, FindLastBlockIsOfferedOnlyForExactlyTheLastFileSent) {
    folder.write("part.nc", "N1\n");
    folder.write("PART.nc", "N1\n");
    SaveSettingX("Machine1", "lastfilesent", folder.file("part.nc"));
    ScriptedRestartDialog dialog(txtSendWindow);
    dialog.folder = folder.home();
    // Cancelling is enough here, as the offer is recorded before the choice is made.
    dialog.block = 0;
    for (const char* name : {"part.nc", "PART.nc"}) {
        mainWindow.fileDialogAnswers = {folder.file(name)};
        safeRestart(sender, &dialog, CurrentWindow{}, "Mill 3");
    }
    EXPECT_EQ(dialog.findLastBlockEnabled, (QList<bool>{true, false}));
}

// Sending from the window is allowed only if its file and text match the program the dialog worked
// on and the machine's mode permits it. Each case after the first breaks one of these conditions
// and must fall back to the restart file on disk.
TEST_F(SendRunsTest, ARestartGoesOutFromTheWindowOnlyWhenItShowsWhatTheDialogChoseIn) {
    const QByteArray program = "N1\nN2\nN3\nN4\n";
    folder.write("part.nc", program);
    folder.write("other.nc", "O1\nO2\nO3\n");
    const QString restart = "disk Machine1-ToolBreak.$$$";
    const struct {
        const char* what;
        test::MachineKeys keys;
        QString windowFile;    // the current window's file
        QByteArray windowText; // and its text
        QString loadAnother;   // Load Another File in the dialog
        bool edited;           // the program edited in the dialog
        QString send;
    } cases[] = {
        {"window unchanged", {}, "part.nc", program, "", false, "window part.nc after 2 restart"},
        {"window modified", {}, "part.nc", "N1\nN2 X5\nN3\nN4\n", "", false, restart},
        {"program edited in the dialog", {}, "part.nc", program, "", true, restart},
        {"another file loaded in the dialog", {}, "part.nc", program, "other.nc", false, restart},
        {"the program in another tab", {}, "other.nc", "O1\nO2\nO3\n", "", false, restart},
        {"a drip-feed machine", {{"DripFeedPacketSize", "2"}}, "part.nc", program, "", false, restart},
        {"an XMODEM machine", {{"Handshaking", "4"}}, "part.nc", program, "", false, restart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain values go in first and the case's own keys over them, so the packet size of
        // the drip-feed case does not carry over into the XMODEM case.
        test::storeMachineKeys({{"DripFeedPacketSize", "0"}, {"Handshaking", "0"}});
        test::storeMachineKeys(c.keys);
        ScriptedRestartDialog dialog(txtSendWindow);
        dialog.folder = folder.home();
        // Block 3 means two blocks are already done, hence "after 2" in the case that uses the
        // window.
        dialog.block = 3;
        dialog.edited = c.edited;
        dialog.loadAnother = c.loadAnother.isEmpty() ? QString() : folder.file(c.loadAnother);
        platform::EditControl window;
        window.SetText(c.windowText);
        sender.sends.clear();
        mainWindow.fileDialogAnswers = {folder.file("part.nc")};
        safeRestart(sender, &dialog, CurrentWindow{&window, folder.file(c.windowFile)}, "Mill 3");
        EXPECT_EQ(sender.sends, QStringList{c.send});
        EXPECT_EQ(programState().transferMode, -1);
    }
}
