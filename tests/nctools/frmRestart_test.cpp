/*
 * Checks the dialog that restarts a program in the middle. It shows the program, lets the operator
 * choose a block and a safe-start code, and writes both into a restart file for the sender. Each
 * test hands choose a step that runs while the dialog is open and must end by clicking a toolbar
 * button: 0 sends, 1 cancels. The returned choice is then compared with the files, the machine's
 * keys and the program state. One test also runs the real send engine on a fake port to get the
 * stored last line.
 */
#include "nctools/ui/frmRestart.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Four blocks, numbered from 1, so block 3 is G2. The line end after M30 opens an empty fifth
// line, which is why the captions say of 5.
const QByteArray program = "O1\r\nG1\r\nG2\r\nM30\r\n";

class RestartTest : public ::testing::Test {
protected:
    RestartTest() {
        folder.write("prog.nc", program);
        // Known text in the send window shows later whether the dialog wrote to it.
        sendWindow.SetText("previous");
    }
    QString key(const char* name) const {
        return GetSettingX(QStringLiteral("Machine1"), QLatin1String(name), QStringLiteral("<unset>"));
    }
    // The dialog on prog.nc; step runs while it is shown.
    RestartChoice choose(const std::function<void(frmRestart&)>& step, bool findLastBlock = false) {
        // The step gets the fixture's own dialog, not the widget the driver passes, so it can
        // reach the members directly. The call below returns once the step has closed the dialog.
        driver.then([this, step](QWidget*) { step(dialog); });
        return dialog.chooseRestart(folder.file("prog.nc"), findLastBlock);
    }
    // Moving the caret alone is not relied on: setMyBookMark is called after it, as the dialog
    // takes the restart block from there.
    static void caretTo(frmRestart& d, int line) {
        d.txtTerm->SetSelection(line, 0, line, 0);
        d.setMyBookMark();
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
    test::ModalDriver driver;
    QWidget owner;
    platform::EditControl& sendWindow = *new platform::EditControl(&owner); // the owner's to delete
    // Declared last, so it is destroyed before the send window it was built on. Tests that call
    // choose more than once reuse this one dialog, which must load its contents afresh each time.
    frmRestart dialog{sendWindow, [] { return QStringLiteral("Mill 3"); }};
};

} // namespace

TEST_F(RestartTest, SendToCncWritesTheRestartFileFromTheChosenBlock) {
    // The restart file is the safe-start code, a line end, then the program from the chosen block.
    // A code that already ends in a line end therefore leaves an empty line before O1, and an
    // empty code adds no line end at all: block 3 then starts straight with G2.
    struct Case {
        int block;
        QByteArray safeStart;
        QByteArray restartFile;
    } cases[] = {
        {1, "G28 G91 Z0\r\n", "G28 G91 Z0\r\n\r\n" + program},
        {1, "G28", "G28\r\n" + program},
        {3, "G28\r\nT1 M6", "G28\r\nT1 M6\r\nG2\r\nM30\r\n"},
        {3, "", "G2\r\nM30\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restartFile.toStdString());
        // Put back for each case, so that the empty code has an old file to remove and the others
        // have one to replace.
        folder.write("Machine1-ToolBreak.brk", "old code");
        const RestartChoice choice = choose([&](frmRestart& d) {
            caretTo(d, c.block);
            d.txtSafeStart->SetText(c.safeStart);
            d.btnToolBar[0]->click();
        });
        EXPECT_EQ(choice.restartFile, folder.file("Machine1-ToolBreak.$$$"));
        EXPECT_EQ(programState().dialogResult, choice.restartFile);
        EXPECT_EQ(folder.read("Machine1-ToolBreak.$$$"), c.restartFile);
        EXPECT_EQ(choice.restartBlock, c.block);
        EXPECT_EQ(programState().restartBlock, c.block);
        EXPECT_EQ(key("startLine"), QString::number(c.block));
        EXPECT_EQ(key("lastfilesent"), folder.file("prog.nc"));
        EXPECT_EQ(choice.programPath, folder.file("prog.nc"));
        EXPECT_EQ(choice.loadedProgram, program);
        EXPECT_FALSE(choice.programEdited);
        // On sending, the safe-start code also replaces the text of the send window.
        EXPECT_EQ(sendWindow.Text(), c.safeStart);
        // The code is kept for the machine; an empty one is not stored at all.
        if (c.safeStart.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(folder.file("Machine1-ToolBreak.brk")));
        else
            EXPECT_EQ(folder.read("Machine1-ToolBreak.brk"), c.safeStart);
        // The program file itself is never changed.
        EXPECT_EQ(folder.read("prog.nc"), program);
    }
}

TEST_F(RestartTest, CancelSendChangesNothing) {
    folder.write("Machine1-ToolBreak.brk", "G28");
    // 7 differs from the block chosen below and from the first block, so a change by the dialog
    // would show.
    programState().restartBlock = 7;
    const RestartChoice choice = choose([](frmRestart& d) {
        caretTo(d, 3);
        d.txtSafeStart->SetText("changed");
        d.btnToolBar[1]->click();
    });
    EXPECT_TRUE(choice.restartFile.isEmpty());
    EXPECT_TRUE(programState().dialogResult.isEmpty());
    EXPECT_EQ(programState().restartBlock, 7);
    EXPECT_EQ(key("startLine"), "<unset>");
    EXPECT_EQ(key("lastfilesent"), "<unset>");
    EXPECT_EQ(folder.read("Machine1-ToolBreak.brk"), "G28");
    EXPECT_EQ(sendWindow.Text(), "previous");
    EXPECT_FALSE(QFileInfo::exists(folder.file("Machine1-ToolBreak.$$$")));
}

TEST_F(RestartTest, OpensOnTheFirstBlockWithTheMachinesSafeStartCode) {
    folder.write("Machine1-ToolBreak.brk", "G28 G91 Z0");
    QString caption;
    QByteArray safeStart;
    choose([&](frmRestart& d) {
        caption = d.windowTitle();
        safeStart = d.txtSafeStart->Text();
        EXPECT_TRUE(d.txtTerm->HasBookmark(1));
        d.btnToolBar[1]->click();
    });
    // Nothing moved the caret, so this is the block the dialog opens on, the same one that has the
    // bookmark.
    EXPECT_EQ(caption, "Tool Restart - Block 1 of 5");
    EXPECT_EQ(safeStart, "G28 G91 Z0");

    // A machine without a safe-start file opens with an empty code.
    QFile::remove(folder.file("Machine1-ToolBreak.brk"));
    // The same dialog still holds G28 G91 Z0 from the first opening, so an empty code here proves
    // that the old one was cleared.
    choose([&](frmRestart& d) {
        safeStart = d.txtSafeStart->Text();
        d.btnToolBar[1]->click();
    });
    EXPECT_TRUE(safeStart.isEmpty());
}

TEST_F(RestartTest, FindLastBlockLooksForTheLastLineSent) {
    prompts.setDefaultAnswer(platform::Answer::Ok);
    // With no stored line the search stays on block 1 without a message. G2 is found as block 3.
    // G9 is not in the program, so the dialog stays on block 1 and says so.
    struct Case {
        const char* lastline;
        QString caption; // after Find Last Block
        QString message; // the last box shown, if any
    } cases[] = {
        {"", "Tool Restart - Block 1 of 5", ""},
        {"G2", "Tool Restart - Block 3 of 5", ""},
        {"G9", "Tool Restart - Block 1 of 5", "Can't Find That Text..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastline);
        test::storeMachineKeys({{"lastline", c.lastline}});
        // Without this, a message from an earlier case could be taken for one of this case.
        prompts.clear();
        QString caption;
        // Starts with the opposite of what is expected, so a step that did not run fails the test;
        // the check after the loop does the same with true.
        bool enabled = false;
        choose(
            [&](frmRestart& d) {
                enabled = d.Command1->isEnabled();
                d.Command1->click();
                caption = d.windowTitle();
                d.btnToolBar[1]->click();
            },
            true);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(prompts.lastText(), c.message);
    }
    // Not the machine's last file sent: Find Last Block is off.
    bool enabled = true;
    choose([&](frmRestart& d) {
        enabled = d.Command1->isEnabled();
        d.btnToolBar[1]->click();
    });
    EXPECT_FALSE(enabled);
}

TEST_F(RestartTest, FindLastBlockFindsAVeryLongLastBlockThatTheSenderStoredShort) {
    test::VirtualClock clock;
    platform::FakeSerialPort port;
    PortLayer layer{port};
    platform::EditControl hidden;
    SendEngine engine{port, layer, hidden};
    QByteArray words;
    // Each round adds four characters, such as a blank and X7 with its point, so the block is
    // 400,003 characters long.
    for (int i = 0; i < 100000; ++i)
        words += " X" + QByteArray::number(i % 10) + ".";
    // Run once without and once with leading blanks, since the sender stores the line trimmed
    // while the program keeps the blanks.
    for (const QByteArray& blanks : {QByteArray(), QByteArray(" \t ")}) {
        SCOPED_TRACE(blanks.size());
        const QByteArray longBlock = blanks + "G01" + words;
        // Block 2 is also the beginning of the long block, so the search must not stop there when
        // it looks for the shortened text.
        folder.write("prog.nc", "O1\r\nG01 X0.\r\n" + longBlock + "\r\n");
        QString sent = folder.file("prog.nc");
        // The fake port keeps what earlier rounds sent, so the comparison starts at this offset.
        const qsizetype before = port.wire().size();
        const qint64 settingsBefore = QFileInfo(folder.file("lumvo-settings.ini")).size();
        ASSERT_EQ(engine.sendFileNoWindow(sent), SendOutcome::completed);
        EXPECT_EQ(port.wire().mid(before), "O1\r\nG01 X0.\r\n" + longBlock + "\r\n");
        // The settings file stays small, and a read gives what a read of the whole line gave.
        EXPECT_LT(QFileInfo(folder.file("lumvo-settings.ini")).size() - settingsBefore, 4096);
        // The blanks are trimmed before the cut, so both rounds store the same text,
        // settingsReadLimit characters at most.
        EXPECT_EQ(key("lastline"), QString::fromLatin1(longBlock.trimmed().left(settingsReadLimit)));

        QString caption;
        choose(
            [&](frmRestart& d) {
                d.Command1->click();
                caption = d.windowTitle();
                d.btnToolBar[1]->click();
            },
            true);
        // Three line ends make four lines, and the long block is the third.
        EXPECT_EQ(caption, "Tool Restart - Block 3 of 4");
        EXPECT_TRUE(prompts.seen().empty()) << qPrintable(prompts.lastText());
    }
}

TEST_F(RestartTest, LoadAnotherFileReplacesTheProgramAndRereadsTheSafeStartCode) {
    folder.write("other.nc", "O2\nG3\n");
    folder.write("Machine1-ToolBreak.brk", "G28");
    main.fileDialogAnswers = {folder.file("other.nc")};
    QByteArray safeStart;
    const RestartChoice choice = choose([&](frmRestart& d) {
        // Loading another program must throw this text away and read the code from the machine's
        // file again.
        d.txtSafeStart->SetText("unsaved");
        d.cmdLoadFile->click();
        safeStart = d.txtSafeStart->Text();
        caretTo(d, 2);
        d.btnToolBar[0]->click();
    });
    ASSERT_EQ(main.fileDialogs.size(), 1);
    EXPECT_EQ(main.fileDialogs[0].purpose, "SendDirectory");
    // The machine name in the title comes from the callback given to the dialog's constructor.
    EXPECT_EQ(main.fileDialogs[0].title, "Send CNC File To Mill 3");
    EXPECT_EQ(safeStart, "G28");
    EXPECT_EQ(choice.programPath, folder.file("other.nc"));
    EXPECT_EQ(choice.loadedProgram, "O2\nG3\n");
    // The line end added after G28 is carriage return and line feed, while the loaded program
    // keeps its plain line feeds. Block 2 of the new file is G3.
    EXPECT_EQ(folder.read("Machine1-ToolBreak.$$$"), "G28\r\nG3\n");
    EXPECT_EQ(key("lastfilesent"), folder.file("other.nc"));
}

TEST_F(RestartTest, AProgramEditedInTheDialogIsReported) {
    const RestartChoice choice = choose([](frmRestart& d) {
        d.txtTerm->ReplaceLine(2, "G1 X5");
        caretTo(d, 2);
        d.btnToolBar[0]->click();
    });
    EXPECT_TRUE(choice.programEdited);
    // The restart file is cut from the edited text, so it starts with G1 X5, while the file on
    // disk keeps G1. There is no safe-start file here, so nothing comes before the block.
    EXPECT_EQ(folder.read("Machine1-ToolBreak.$$$"), "G1 X5\r\nG2\r\nM30\r\n");
    EXPECT_EQ(folder.read("prog.nc"), program);
}

TEST_F(RestartTest, ARestartFileThatCannotBeWrittenSendsNothing) {
    prompts.setDefaultAnswer(platform::Answer::Ok);
    // A folder where the restart file belongs can be neither deleted nor replaced.
    QDir().mkpath(folder.file("Machine1-ToolBreak.$$$/x"));
    const RestartChoice choice = choose([](frmRestart& d) { d.btnToolBar[0]->click(); });
    // An empty path is how the caller learns that there is nothing to send; the program state must
    // agree with it.
    EXPECT_TRUE(choice.restartFile.isEmpty());
    EXPECT_TRUE(programState().dialogResult.isEmpty());
    EXPECT_TRUE(prompts.lastText().startsWith("The Restart File Could Not Be Written - Nothing Was Sent"));
}
