// The transfer log viewer on fixture logs, and the repeat of a logged transfer against a recording main window.
#include "app/frmLogFile.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace lumvo;
using platform::Answer;

namespace {

// Opens the transfer log viewer on small logs and checks the rows shown, the buttons and what a
// repeated entry asks of the main window. A log line holds machine, action, file and time, joined
// by " - ". RecordingReplay plays the main window: it answers queries from fields that a test sets
// and logs each command as text. LogFileTest holds the folder, prompts and replay that the viewers
// of one test share. The log has to be written before open(), and answers to prompts queued before
// the click that raises them.
class RecordingReplay final : public LogReplayLink {
public:
    QStringList visibleMachines() const override { return machines; }
    int visibleMachine() const override { return current; }
    void selectVisibleMachine(int place) override {
        current = place;
        calls << QStringLiteral("select %1").arg(place);
    }
    // Leaves current as it is, so a repeat after an unknown machine goes on with the place already
    // set.
    void chooseMachine() override { calls << "choose"; }
    QString currentWindowFile() const override { return windowFile; }
    void sendCurrentWindow(const QString& file) override { calls << "send window " + file; }
    void sendFileNoWindow(const QString& file) override { calls << "send " + file; }
    void receiveFileToDisk(const QString& file) override { calls << "receive " + file; }
    void startFtp(const QString& direction, const QString& file) override { calls << "ftp " + direction + " " + file; }

    // The position is the machine's place. "grinder" at place 3 differs in case from the log's
    // "Grinder", and the machine of the log's row 3 is not in this list.
    QStringList machines{"Mill 1", "Lathe 2", "Router", "grinder"};
    int current = 0;
    QString windowFile;
    QStringList calls;
};

class LogFileTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the temporary folder already exists
    // when TheIni() is asked for the path.
    void SetUp() override {
        programState().settingsFile = TheIni();
        platform::setProgramTitle(QStringLiteral("Lumvo"));
    }
    void useFixtureLog() { folder.write("lumvo.log", test::fixture("frmLogFile/lumvo.log")); }
    // The size stands for the main window's, in units of which 15 make a pixel. Each call builds a
    // new viewer, but all of them refer to the one replay.
    std::unique_ptr<frmLogFile> open() { return std::make_unique<frmLogFile>(replay, QSize(12000, 9000)); }
    // The row must exist, as the item is dereferenced unchecked; callers assert the item count
    // first.
    static QStringList row(const frmLogFile& viewer, int i) {
        QStringList texts;
        for (int c = 0; c < 4; ++c)
            texts << viewer.lvDragDrop->topLevelItem(i)->text(c);
        return texts;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    RecordingReplay replay;
};

} // namespace

TEST_F(LogFileTest, ShowsTheFourFieldLinesNewestSelected) {
    useFixtureLog();
    auto viewer = open();
    // The count is of the entries shown, not of the lines in the file: skipped lines are left out.
    EXPECT_EQ(viewer->windowTitle(), "Log File 6 Entries...");
    EXPECT_EQ(viewer->logPath(), folder.file("lumvo.log"));
    ASSERT_EQ(viewer->lvDragDrop->topLevelItemCount(), 6);
    EXPECT_EQ(row(*viewer, 0), (QStringList{"Mill 1", "Send File To CNC", "/nc/O1000.nc", "2026-12-01 08:15:00"}));
    // The file keeps its "- ": the repeat must name the very file that was received.
    EXPECT_EQ(row(*viewer, 1),
              (QStringList{"Lathe 2", "File Received From CNC", "/nc/op- 2.nc", "2026-12-01 09:00:10"}));
    EXPECT_EQ(row(*viewer, 2),
              (QStringList{"Mill 1", "FTP Upload to /progsnew", "/nc/O1001.nc", "2026-12-02 10:00:00"}));
    // Skipped: a line without fields, a path holding " - " (five fields), a line with an empty last field.
    EXPECT_EQ(row(*viewer, 3).value(0), "Haas VF 2");
    EXPECT_EQ(row(*viewer, 4).value(1), "Engrave");
    EXPECT_EQ(row(*viewer, 5).value(0), "Grinder") << "the machine's name is trimmed";
    // Entries keep the order of the file, so the newest is the last one, row 5 of 0 to 5.
    EXPECT_EQ(viewer->lvDragDrop->currentItem(), viewer->lvDragDrop->topLevelItem(5));
    EXPECT_EQ(viewer->lvDragDrop->headerItem()->text(2), "Filename");
    EXPECT_EQ(viewer->Command1[0]->text(), "Clear Logfile");
    EXPECT_EQ(viewer->Command1[1]->text(), "Repeat Action");
    EXPECT_EQ(viewer->Command1[2]->text(), "Cancel");
}

TEST_F(LogFileTest, SizeComesFromTheSettingsOrTheMainWindowAndIsKept) {
    useFixtureLog();
    auto viewer = open();
    // No size is stored yet, so the width comes from the main window: 12000 less 200 is 11800, and
    // divided by 15 in whole numbers that gives 786 pixels.
    EXPECT_EQ(viewer->width(), (12000 - 200) / 15);
    viewer->resize(700, 400);
    // Closing the dialog is what stores the size, converted back from pixels: 700 * 15 = 10500 and
    // 400 * 15 = 6000.
    viewer->reject();
    EXPECT_EQ(GetSettingX("Settings", "LFormW", ""), "10500");
    EXPECT_EQ(GetSettingX("Settings", "LFormH", ""), "6000");
    // This viewer is handed the same 12000 by 9000 as the first, so 700 by 400 can only come from
    // the settings.
    EXPECT_EQ(open()->size(), QSize(700, 400));
}

TEST_F(LogFileTest, ClearLogfileAsksAndSaysWhenThereIsNone) {
    {
        auto viewer = open();
        EXPECT_EQ(viewer->windowTitle(), "0 Items In Logfile");
        prompts.answer(Answer::Ok);
        viewer->Command1_Click(0);
        EXPECT_EQ(prompts.lastText(), "Log File Does Not Exist");
    }
    useFixtureLog();
    auto viewer = open();
    // After a No, both the file and the rows must stay as they were.
    prompts.answer(Answer::No);
    viewer->Command1_Click(0);
    EXPECT_EQ(prompts.lastText(), "Ok To Delete Logfile");
    EXPECT_TRUE(QFile::exists(folder.file("lumvo.log")));
    EXPECT_EQ(viewer->lvDragDrop->topLevelItemCount(), 6);

    prompts.answer(Answer::Yes);
    viewer->Command1_Click(0);
    EXPECT_FALSE(QFile::exists(folder.file("lumvo.log")));
    EXPECT_EQ(viewer->lvDragDrop->topLevelItemCount(), 0);
    // The title depends on how the log went away: a viewer that has just deleted it says this,
    // while one opened without a log says "0 Items In Logfile".
    EXPECT_EQ(viewer->windowTitle(), "No Log File");
    EXPECT_EQ(open()->windowTitle(), "0 Items In Logfile");

    prompts.answer(Answer::Ok);
    // With no rows there is no current item to read, so the repeat has to stop at a message before
    // it reaches the main window.
    viewer->repeatAction();
    EXPECT_EQ(prompts.lastText(), "No Items In Log File");
    EXPECT_TRUE(replay.calls.isEmpty());
}

TEST_F(LogFileTest, TheLineThatSaysHowASendEndedRepeatsThatSend) {
    folder.write("lumvo.log", "Mill 1 - Send File To CNC - /nc/O1000.nc - 2026-12-01 08:15:00\r\n"
                              "Mill 1 - Send File To CNC : Cancelled At 31 % - /nc/O1000.nc - 2026-12-01 08:16:00\r\n");
    auto viewer = open();
    ASSERT_EQ(viewer->lvDragDrop->topLevelItemCount(), 2);
    // The ending is part of the action field, so an exact comparison with "Send File To CNC" would
    // fail and the repeat would end in "Unable To Do This".
    EXPECT_EQ(row(*viewer, 1).value(1), "Send File To CNC : Cancelled At 31 %");
    viewer->show();
    viewer->lvDragDrop->setCurrentItem(viewer->lvDragDrop->topLevelItem(1));
    viewer->Command1_Click(1);
    // "Mill 1" is place 0, already current, so no select comes first; windowFile is empty, so the
    // file is sent without a window.
    EXPECT_EQ(replay.calls, QStringList{"send /nc/O1000.nc"});
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join('|').toStdString();
}

TEST_F(LogFileTest, RepeatActsOnTheLoggedFileOnItsMachine) {
    useFixtureLog();
    struct Case {
        const char* what;
        // Index of the entry in the fixture log, counted after the skipped lines are left out.
        int row;
        QString windowFile;
        QStringList calls;
        QString message; // empty: none
    };
    // Current is 0 at the start of each row, so an entry of "Mill 1" logs no select, while one of
    // "Lathe 2" logs "select 1" before its action. The unknown action still logs "select 2": the
    // machine is settled before the action is looked at.
    const Case cases[] = {
        {"a send of the file in the current window sends the window",
         0,
         "/nc/O1000.nc",
         {"send window /nc/O1000.nc"},
         ""},
        {"a window of a name differing in case is another file", 0, "/nc/o1000.NC", {"send /nc/O1000.nc"}, ""},
        {"a reception again into the logged file, on its machine", 1, "", {"select 1", "receive /nc/op- 2.nc"}, ""},
        {"an FTP upload", 2, "", {"ftp U /nc/O1001.nc"}, ""},
        {"an unknown machine goes to the one chosen",
         3,
         "",
         {"choose", "ftp D /nc/O2000.nc"},
         "Cant Find That CNC In The List"},
        {"an unknown action", 4, "", {"select 2"}, "Unable To Do This"},
        {"machine names compare in any case", 5, "", {"select 3", "send /nc/g.nc"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The replay and prompts live as long as the test, so each row clears them; a place left
        // at 1 by the reception row would otherwise add or hide selects in later rows.
        replay.calls.clear();
        replay.current = 0;
        replay.windowFile = c.windowFile;
        prompts.clear();
        prompts.setDefaultAnswer(Answer::Ok);
        auto viewer = open();
        // Shown first, so that the check for invisibility below proves that the repeat closed the
        // dialog.
        viewer->show();
        viewer->lvDragDrop->setCurrentItem(viewer->lvDragDrop->topLevelItem(c.row));
        viewer->Command1_Click(1);
        EXPECT_EQ(replay.calls, c.calls);
        EXPECT_EQ(prompts.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_FALSE(viewer->isVisible());
        // The dialog ends as accepted in every row, even when the action could not be done.
        EXPECT_EQ(viewer->result(), QDialog::Accepted);
    }
}
