// The editor windows in the program put together: the File and Edit menu commands with their keys, the
// Edit menu's item states, the command line's files and the shutdown's save prompts.
#include "app/EditorTools.h"
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorFindWindows.h"
#include "editor/ui/EditorWindows.h"
#include "editor/ui/frmFind.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace lumvo;
using platform::Answer;

namespace {

// Drives the whole program through menu actions, keys, tab clicks and close requests, then checks
// the editor windows, stored settings, files and save questions that result. Both fixtures build a
// Program on a fake serial port inside a temporary folder. Answers to questions are queued in
// prompts before the step that asks, and the texts shown are read back afterwards.
// EditorCommandsTest leaves start() to its tests, so they can prepare files or a command line
// first. QuitTest instead builds a fresh Program for each layout of windows, because one test runs
// through them all.
class EditorCommandsTest : public ::testing::Test {
protected:
    EditorCommandsTest() {
        // Stored before the Program exists, so that whatever reads it during construction or
        // start() finds it.
        SaveSettingX("Settings", "RunBefore", "Yes");
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
    }
    frmTerminal& window() { return program->terminal(); }
    EditorWindows& editors() { return program->editorWindows(); }
    // The name must be a key of menuItems, index included where there is one, as in
    // "mnuRecentFile(1)". value() gives a null pointer for an unknown name, and the tests use the
    // result directly.
    QAction* item(const char* name) { return window().controls().menuItems.value(QString::fromLatin1(name)); }

    // Members are built from the top down and destroyed from the bottom up. The folder, clock and
    // prompts are therefore in place before the constructor body makes the Program, and they
    // outlive it.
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
    // Cut, copy, paste, undo and redo are left out here because their state depends on the window
    // and the clipboard; the next test covers them.
    for (const char* name : {"mnuNew", "mnuOpen", "mnuSave", "mnuSaveAs", "mnuClose", "mnuCapitalise2"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;

    item("mnuNew")->trigger();
    item("mnuNew")->trigger();
    QTabWidget* tabs = window().controls().SSTab1;
    ASSERT_EQ(tabs->count(), 3);
    // The number counts unnamed windows, not slots: the first window is Untitled1, so the second
    // New makes Untitled3. In the quit cases a new window made after opening a file is still
    // Untitled2.
    EXPECT_EQ(tabs->tabText(2), "Untitled3");
    EXPECT_EQ(window().currentWindow(), 2);
    EXPECT_EQ(window().controls().txtTerm.value(2)->widget()->objectName(), "txtTerm(2)");
    EXPECT_TRUE(window().controls().txtTerm.value(2)->widget()->isVisible());

    item("mnuClose")->trigger();
    // Close hides the tab instead of removing it, so the tab indexes of the other windows stay
    // equal to their slot numbers. The control itself is gone, and txtTerm gives null for the
    // slot.
    EXPECT_FALSE(tabs->isTabVisible(2));
    EXPECT_EQ(window().controls().txtTerm.value(2), nullptr);

    // The item is a toggle that writes the setting at once: the first trigger stores True, the
    // second False. QuitTest relies on this when it triggers the item in pairs.
    item("mnuCapitalise2")->trigger();
    EXPECT_EQ(GetSettingX("Settings", "Capitalise", ""), "True");
    item("mnuCapitalise2")->trigger();
    EXPECT_EQ(GetSettingX("Settings", "Capitalise", ""), "False");
}

TEST_F(EditorCommandsTest, ClipboardAndUndoItemsFollowTheCurrentWindowAndTheClipboardWithoutAMenuOpened) {
    program->start(QString());
    // Gives one digit per item in the order of the loop, so "10111" means that everything but redo
    // is enabled. Reading the actions directly opens no menu, which proves that the states are
    // kept current by the changes themselves.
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
    // A selection is what enables cut and copy, the third and fourth digits.
    editor->SelectAll();
    EXPECT_EQ(states(), "10111");
    // Undo takes the pasted text away and the selection with it, leaving redo and paste.
    item("mnuUndo")->trigger();
    EXPECT_EQ(states(), "01001");
    // An image carries no text, so paste goes off while redo stays on.
    QApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_EQ(states(), "01000");
    // The text is back but not selected, and the clipboard still holds the image, so undo alone is
    // enabled.
    item("mnuRedo")->trigger();
    EXPECT_EQ(editor->Text(), "G01");
    EXPECT_EQ(states(), "10000");

    // Another window made current brings its own states.
    item("mnuNew")->trigger();
    EXPECT_EQ(states(), "00000");
    // Slot 0 becomes current again with its undo history intact, hence the same digits as before
    // the new window.
    item("mnuClose")->trigger();
    EXPECT_EQ(editors().currentWindow(), 0);
    EXPECT_EQ(states(), "10000");
}

TEST_F(EditorCommandsTest, OpenedFilesAreListedNewestFirstUnderRecentlyOpenedFiles) {
    program->start(QString());
    folder.write("O1000.nc", "O1000\nM30\n");
    folder.write("O2000.nc", "O2000\nM30\n");
    for (const char* name : {"O1000.nc", "O2000.nc"}) {
        // Queued before the trigger, because the open command asks for its file while trigger() is
        // still running.
        prompts.answerFiles({folder.file(name)});
        item("mnuOpen")->trigger();
    }
    // The item's data holds the full path. O2000.nc was opened last and so takes index 1, pushing
    // O1000.nc to 2.
    EXPECT_EQ(item("mnuRecentFile(1)")->data().toString(), folder.file("O2000.nc"));
    EXPECT_EQ(item("mnuRecentFile(2)")->data().toString(), folder.file("O1000.nc"));
    EXPECT_TRUE(item("mnuRecentFile(1)")->isEnabled());
    EXPECT_TRUE(item("mnuRecentFile(2)")->isVisible());
    EXPECT_TRUE(item("mnuClear")->isEnabled());
}

TEST_F(EditorCommandsTest, CommandLineFilesOpenInEditorWindows) {
    folder.write("part.nc", "G01\n");
    const QString file = folder.file("part.nc");
    // The file has to exist by now, since start() itself opens it. An empty result is also what a
    // start without files returns.
    EXPECT_EQ(program->start("?2?O?" + file), std::nullopt);
    EXPECT_EQ(window().controls().SSTab1->tabText(1), "part.nc");
    // The file goes into slot 1, and the untouched first window keeps slot 0 behind a hidden tab.
    EXPECT_FALSE(window().controls().SSTab1->isTabVisible(0));
    EXPECT_EQ(window().controls().txtTerm.value(1)->Text(), "G01\n");
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(EditorCommandsTest, ShutdownAsksAboutEveryChangedWindowAndCancelKeepsTheProgram) {
    folder.write("a.nc", "A\n");
    folder.write("b.nc", "B\n");
    program->start(QString());
    // The first window holds slot 0, so a.nc takes slot 1 and b.nc slot 2.
    editors().openFileInNewWindow(folder.file("a.nc"));
    editors().txtTerm(1)->ReplaceWholeText("A2\n");
    editors().openFileInNewWindow(folder.file("b.nc"));
    editors().txtTerm(2)->ReplaceWholeText("B2\n");

    // Answers are used in the order they were queued: Yes saves a.nc, then Cancel on b.nc stops
    // the close. The save already made is not undone, so a.nc reads "A2" although the program
    // stays.
    prompts.answer(Answer::Yes);
    prompts.answer(Answer::Cancel);
    EXPECT_FALSE(window().close());
    EXPECT_EQ(folder.read("a.nc"), "A2\n");
    EXPECT_EQ(prompts.lastText(),
              "The text in [" + folder.file("b.nc") + "] has changed.\nDo you want to save the changes?");
    EXPECT_TRUE(window().isVisible());

    // One answer is enough this time, because a.nc was saved and no longer counts as changed. No
    // leaves b.nc on disk as it was.
    prompts.answer(Answer::No);
    EXPECT_TRUE(window().close());
    EXPECT_EQ(folder.read("b.nc"), "B\n");
}

// ---- the Quit over every layout of windows ----

class QuitTest : public ::testing::Test {
protected:
    // The files are written once and shared by all the cases. That works because the cases answer
    // every save question with No or Cancel, so the contents stay the same.
    QuitTest() {
        folder.write("R1.NC", "%\nO0001\nN10 G00 X0\n%\n");
        folder.write("axis.nc", "%\nO0002\nN10 G01 Z-1.\n%\n");
        // Holds a single group, "G?", with a single entry, G01. It is the code that
        // chooseIntelliCode() ends up inserting.
        folder.write("lists.itc", "G?\nG?G01:Linear\n!\n");
    }
    // The program as the operator starts it, with nothing open but the first window.
    void startProgram() {
        // The old Program must be gone before the shared state is reset and a new one is built on
        // it. On the first call there is none, and reset() does nothing.
        program.reset();
        resetProgramState();
        SaveSettingX("Settings", "RunBefore", "Yes");
        // pasteWithCapitals() toggles this setting on and off again, so it has to begin as False.
        SaveSettingX("Settings", "Capitalise", "False");
        test::storeMachineKeys({{"KeepAlive", "0"}});
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        ASSERT_EQ(program->start(QString()), std::nullopt);
        programState().intelliCodeFileName = "lists.itc";
        window().show();
        window().activateWindow();
        // Qt runs shortcuts such as F9 and Ctrl+N in the active window, so the key clicks of the
        // helpers depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    frmTerminal& window() { return program->terminal(); }
    EditorWindows& editors() { return program->editorWindows(); }
    // Looked up anew on each call, because opening, closing and tab clicks change which control is
    // current.
    QWidget* editor() { return editors().currentControl()->widget(); }
    QAction* item(const char* name) { return window().controls().menuItems.value(QString::fromLatin1(name)); }
    QTabBar* tabs() { return window().controls().SSTab1->tabBar(); }

    void open(const char* name) {
        prompts.answerFiles({folder.file(name)});
        QTest::keyClick(editor(), Qt::Key_F9);
    }
    void newWindow() { QTest::keyClick(editor(), Qt::Key_N, Qt::ControlModifier); }
    void type(const char* text) { QTest::keyClicks(editor(), QString::fromLatin1(text)); }
    // Skips hidden tabs, since a closed or hidden window leaves its tab in the bar. A failure here
    // ends this helper but not the calling test.
    void clickTab(const QString& caption) {
        for (int i = 0; i < tabs()->count(); ++i) {
            if (tabs()->isTabVisible(i) && tabs()->tabText(i) == caption) {
                QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(i).center());
                ASSERT_EQ(tabs()->currentIndex(), i);
                return;
            }
        }
        FAIL() << "no tab " << caption.toStdString();
    }
    // File > Close, answering No when asked to save.
    void closeDiscarding(bool asked) {
        // asked must match whether the window has changes. An answer queued for a question that
        // never comes is caught by the allAnswersUsed() check after the layout is built.
        if (asked)
            prompts.answer(Answer::No);
        item("mnuClose")->trigger();
    }
    void replaceAll(const char* find, const char* replace) {
        QTest::keyClick(editor(), Qt::Key_H, Qt::ControlModifier);
        frmFind* box = program->editorTools().findWindows().window();
        ASSERT_NE(box, nullptr);
        box->txtFind->setText(QString::fromLatin1(find));
        box->txtReplace->setText(QString::fromLatin1(replace));
        box->optDirection[2]->click(); // the whole file
        // Answers the message that reports the count, which appears during the click below.
        prompts.answer(Answer::Ok);
        QTest::mouseClick(box->Command1[2], Qt::LeftButton);
        // The count is fixed in the text, so find must occur exactly once in the searched text.
        EXPECT_EQ(prompts.lastText(), "1 occurrence replaced...");
        QTest::mouseClick(box->Command1[4], Qt::LeftButton);
    }
    void pasteWithCapitals(const char* text) {
        // Moves the caret to the end of the line, so the paste is appended to what was typed.
        QTest::keyClick(editor(), Qt::Key_End);
        item("mnuCapitalise2")->trigger();
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
        // Second half of the pair: capitals are on for the paste alone, and later typing keeps its
        // case.
        item("mnuCapitalise2")->trigger();
    }
    void chooseIntelliCode() {
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClick(editor(), Qt::Key_G);
        // Completes "g?", which opens the list. Return then replaces these two characters with the
        // entry's code, so the line ends in "G01".
        QTest::keyClick(editor(), Qt::Key_Question, Qt::ShiftModifier);
        auto* list = window().findChild<QListWidget*>("lstIntellisense");
        ASSERT_TRUE(list->isVisible());
        QTest::keyClick(list, Qt::Key_Return);
    }
    static QString question(const QString& name) {
        return "The text in [" + name + "] has changed.\nDo you want to save the changes?";
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    std::unique_ptr<Program> program;
};

TEST_F(QuitTest, EveryChangedWindowIsAskedAboutWhateverItsSlotTabAndHistory) {
    // A window opened from a file is named by its full path in the question, an unnamed one by its
    // caption.
    const QString r1 = folder.file("R1.NC"), axis = folder.file("axis.nc");
    const struct {
        const char* what;
        std::function<void()> build;
        QStringList asked; // in slot order
        QString typed;     // the text of the first window asked about
    } cases[] = {
        {"the first window closed before; typing, Replace All, a paste in capitals and a code in the second",
         [&] {
             // The change keeps the first window's tab visible when the file opens, and makes its
             // Close ask.
             type("%");
             open("R1.NC");
             clickTab("Untitled1");
             closeDiscarding(true);
             newWindow();
             // The line grows step by step: "N10 X1. " becomes "N10 X2. " by the replace, "N10 X2.
             // M30 " by the paste and "N10 X2. M30 G01" by the chosen code.
             type("N10 X1. ");
             replaceAll("X1.", "X2.");
             pasteWithCapitals("m30 ");
             chooseIntelliCode();
             open("axis.nc");
         },
         {"Untitled2"},
         "N10 X2. M30 G01"},
        {"the first window hidden by the first file",
         [&] {
             open("R1.NC");
             newWindow();
             type("N20");
             open("axis.nc");
         },
         {"Untitled2"},
         "N20"},
        {"a changed first window behind two files, the middle one current",
         [&] {
             type("%");
             open("R1.NC");
             open("axis.nc");
             type("N5");
             // R1.NC is current but unchanged. The questions still follow slot order and skip it:
             // slot 0 first, then axis.nc.
             clickTab("R1.NC");
         },
         {"Untitled1", axis},
         "%"},
        {"a closed window between two changed ones, the first current",
         [&] {
             open("R1.NC");
             type("N1");
             newWindow();
             open("axis.nc");
             type("N2");
             clickTab("Untitled2");
             closeDiscarding(false);
             clickTab("R1.NC");
         },
         {r1, axis},
         "N1"},
        {"changes behind the first window's hidden tab",
         [&] {
             open("R1.NC");
             newWindow();
             // No key reaches the first window while its tab is hidden; a program step may still write to it.
             window().controls().txtTerm.value(0)->ReplaceWholeText("N99\n");
             open("axis.nc");
         },
         {"Untitled1"},
         "N99"},
        {"the first window back after every file was closed",
         [&] {
             open("R1.NC");
             // Closing the only open file brings the first window back, so the typing that follows
             // lands in Untitled1.
             closeDiscarding(false);
             type("N7");
             open("axis.nc");
         },
         {"Untitled1"},
         "N7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startProgram();
        c.build();
        // A leftover answer would be taken by the quit below and hide a wrong question. Clearing
        // then drops the texts seen while building, so texts() holds the quit's questions alone.
        ASSERT_TRUE(prompts.allAnswersUsed());
        prompts.clear();

        // Cancel on the first question: the program stays, showing the window asked about with its text.
        prompts.answer(Answer::Cancel);
        item("mnuQuitProgram")->trigger();
        EXPECT_EQ(prompts.texts().join('|').toStdString(), question(c.asked.first()).toStdString());
        ASSERT_TRUE(window().isVisible());
        const int shown = editors().currentWindow();
        // Matters most for the layout whose changed window sat behind a hidden tab: the quit has
        // to show that tab again.
        EXPECT_TRUE(tabs()->isTabVisible(shown));
        EXPECT_EQ(tabs()->currentIndex(), shown);
        EXPECT_TRUE(editor()->isVisible());
        // Compares the start only, because typing goes in ahead of a file's own text: "N1" in
        // R1.NC gives "N1%" followed by the rest.
        EXPECT_TRUE(editors().currentControl()->Text().startsWith(c.typed.toLatin1()))
            << editors().currentControl()->Text().toStdString();

        // No to every question: the program ends after asking about each changed window once.
        prompts.clear();
        // One No per expected window. The cancelled quit settled nothing, so the questions begin
        // again at the first; a window left out would leave an answer unused.
        for (qsizetype i = 0; i < c.asked.size(); ++i)
            prompts.answer(Answer::No);
        item("mnuQuitProgram")->trigger();
        QStringList expected;
        for (const QString& name : c.asked)
            expected << question(name);
        EXPECT_EQ(prompts.texts().join('|').toStdString(), expected.join('|').toStdString());
        EXPECT_FALSE(window().isVisible());
        EXPECT_TRUE(prompts.allAnswersUsed());
    }
}

} // namespace
