// The editor windows in the program put together: the File and Edit menu commands with their keys, the
// Edit menu's item states, the command line's files and the shutdown's save prompts.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace lumvo;
using platform::Answer;

namespace {

class EditorCommandsTest : public ::testing::Test {
protected:
    EditorCommandsTest() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
    }
    frmTerminal& window() { return program->terminal(); }
    EditorWindows& editors() { return program->editorWindows(); }
    QAction* item(const char* name) { return window().controls().menuItems.value(QString::fromLatin1(name)); }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    std::unique_ptr<Program> program;
};

TEST_F(EditorCommandsTest, FileAndEditCommandsAreWiredWithTheirKeys) {
    program->start(QString());
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {{"mnuNew", "Ctrl+N"},  {"mnuOpen", "F9"},    {"mnuSave", "Ctrl+S"}, {"mnuSaveAs", ""},
                 {"mnuClose", ""},      {"mnuCut", "Ctrl+X"}, {"mnuCopy", "Ctrl+C"}, {"mnuPaste", "Ctrl+V"},
                 {"mnuUndo", "Ctrl+Z"}, {"mnuRedo", ""},      {"mnuCapitalise2", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(item(c.name)->shortcut(), QKeySequence(QString::fromLatin1(c.key))) << c.name;
    for (const char* name : {"mnuNew", "mnuOpen", "mnuSave", "mnuSaveAs", "mnuClose", "mnuCapitalise2"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;

    item("mnuNew")->trigger();
    item("mnuNew")->trigger();
    QTabWidget* tabs = window().controls().SSTab1;
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), "Untitled3");
    EXPECT_EQ(window().currentWindow(), 2);
    EXPECT_EQ(window().controls().txtTerm.value(2)->widget()->objectName(), "txtTerm(2)");
    EXPECT_TRUE(window().controls().txtTerm.value(2)->widget()->isVisible());

    item("mnuClose")->trigger();
    EXPECT_FALSE(tabs->isTabVisible(2));
    EXPECT_EQ(window().controls().txtTerm.value(2), nullptr);

    item("mnuCapitalise2")->trigger();
    EXPECT_EQ(GetSettingX("Settings", "Capitalise", ""), "True");
    item("mnuCapitalise2")->trigger();
    EXPECT_EQ(GetSettingX("Settings", "Capitalise", ""), "False");
}

TEST_F(EditorCommandsTest, ClipboardAndUndoItemsFollowTheCurrentWindowAndTheClipboardWithoutAMenuOpened) {
    program->start(QString());
    const auto states = [this] {
        QString on;
        for (const char* name : {"mnuUndo", "mnuRedo", "mnuCut", "mnuCopy", "mnuPaste"})
            on += item(name)->isEnabled() ? '1' : '0';
        return on.toStdString();
    };
    platform::EditControl* editor = window().controls().txtTerm.value(0);
    QApplication::clipboard()->setText("G01");
    EXPECT_EQ(states(), "00001"); // undo, redo, cut, copy, paste

    item("mnuPaste")->trigger();
    EXPECT_EQ(editor->Text(), "G01");
    EXPECT_EQ(states(), "10001");
    editor->SelectAll();
    EXPECT_EQ(states(), "10111");
    item("mnuUndo")->trigger();
    EXPECT_EQ(states(), "01001");
    QApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_EQ(states(), "01000");
    item("mnuRedo")->trigger();
    EXPECT_EQ(editor->Text(), "G01");
    EXPECT_EQ(states(), "10000");

    // Another window made current brings its own states.
    item("mnuNew")->trigger();
    EXPECT_EQ(states(), "00000");
    item("mnuClose")->trigger();
    EXPECT_EQ(editors().currentWindow(), 0);
    EXPECT_EQ(states(), "10000");
}

TEST_F(EditorCommandsTest, OpenedFilesAreListedNewestFirstUnderRecentlyOpenedFiles) {
    program->start(QString());
    folder.write("O1000.nc", "O1000\nM30\n");
    folder.write("O2000.nc", "O2000\nM30\n");
    for (const char* name : {"O1000.nc", "O2000.nc"}) {
        prompts.answerFiles({folder.file(name)});
        item("mnuOpen")->trigger();
    }
    EXPECT_EQ(item("mnuRecentFile(1)")->data().toString(), folder.file("O2000.nc"));
    EXPECT_EQ(item("mnuRecentFile(2)")->data().toString(), folder.file("O1000.nc"));
    EXPECT_TRUE(item("mnuRecentFile(1)")->isEnabled());
    EXPECT_TRUE(item("mnuRecentFile(2)")->isVisible());
    EXPECT_TRUE(item("mnuClear")->isEnabled());
}

TEST_F(EditorCommandsTest, CommandLineFilesOpenInEditorWindows) {
    folder.write("part.nc", "G01\n");
    const QString file = folder.file("part.nc");
    EXPECT_EQ(program->start("?2?O?" + file), std::nullopt);
    EXPECT_EQ(window().controls().SSTab1->tabText(1), "part.nc");
    EXPECT_FALSE(window().controls().SSTab1->isTabVisible(0));
    EXPECT_EQ(window().controls().txtTerm.value(1)->Text(), "G01\n");
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(EditorCommandsTest, ShutdownAsksAboutEveryChangedWindowAndCancelKeepsTheProgram) {
    folder.write("a.nc", "A\n");
    folder.write("b.nc", "B\n");
    program->start(QString());
    editors().openFileInNewWindow(folder.file("a.nc"));
    editors().txtTerm(1)->ReplaceWholeText("A2\n");
    editors().openFileInNewWindow(folder.file("b.nc"));
    editors().txtTerm(2)->ReplaceWholeText("B2\n");

    prompts.answer(Answer::Yes);
    prompts.answer(Answer::Cancel);
    EXPECT_FALSE(window().close());
    EXPECT_EQ(folder.read("a.nc"), "A2\n");
    EXPECT_EQ(prompts.lastText(),
              "The text in [" + folder.file("b.nc") + "] has changed.\nDo you want to save the changes?");
    EXPECT_TRUE(window().isVisible());

    prompts.answer(Answer::No);
    EXPECT_TRUE(window().close());
    EXPECT_EQ(folder.read("b.nc"), "B\n");
}

} // namespace
