// The NC program tools as the running program offers them: the Tools menu, the options windows and the
// editor pop-up's tool items, on the real main window and editor windows.
#include "app/Program.h"
#include "app/frmMenus.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "support/MachineKeys.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Runs each command on a whole program with a fake port, one editor window and scripted prompts.
// The tests set the editor's text, trigger a menu or pop-up action and compare the text
// afterwards. Program is declared last, so it is destroyed while its folder and prompts still
// exist.
class ToolCommandsTest : public ::testing::Test {
protected:
    ToolCommandsTest() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        // The machine's keys are stored before Program is made, so they are in place when it
        // starts.
        test::storeMachineKeys({{"KeepAlive", "0"}, {"Alias", "Lathe"}, {"WordFormat0", "3"}});
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        // EXPECT, as a constructor cannot use ASSERT; a failed start is reported, but the test
        // body still runs.
        EXPECT_EQ(program->start(""), std::nullopt);
    }
    frmTerminal& window() { return program->terminal(); }
    // Looks up the current window's control at each call, so after a file is opened in a new
    // window it gives that window's control. A reference kept from before would still mean the old
    // one.
    platform::EditControl& editor() { return *program->editorWindows().currentControl(); }
    bool modified() { return program->editorWindows().isModified(program->editorWindows().currentWindow()); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    std::unique_ptr<Program> program;
};

struct ItemCase {
    const char* item;
    QByteArray before;
    QByteArray after;
};

// The table covers two kinds of output: mnuTools and mnuReformat items write CR LF line ends,
// while capitalise and reverse keep the LF. In the first row G0 has no number and gets N10 put
// directly before it, and the N5 of the second line is replaced by N20, its space kept.
TEST_F(ToolCommandsTest, ToolsMenuItemsRewriteTheWindowAsOneUndoStep) {
    const ItemCase cases[] = {
        {"mnuTools(0)", "G0\nN5 G1\n", "N10G0\r\nN20 G1\r\n"},
        {"mnuTools(1)", "N10 G0\n", "G0\r\n"},
        {"mnuTools(2)", "G0X1\n", "G0 X1\r\n"},
        {"mnuTools(3)", "G0 X1\n", "G0X1\r\n"},
        {"mnuTools(4)", "G0\n\nG1\n", "G0\r\nG1\r\n"},
        {"mnuTools(5)", " G0 \n", "G0\r\n"},
        {"mnuReformat", "g0 x1\n", "G0 X1.00\r\n"},
        {"mnuCapitalise", "g0 x1\n", "G0 X1\n"},
        {"mnuReverse", "G0 x1\n", "g0 X1\n"},
    };
    // A marker text: finding it unchanged after all the items shows that no tool passes its text
    // through the user's clipboard.
    QApplication::clipboard()->setText(QStringLiteral("copied before"));
    for (const ItemCase& c : cases) {
        editor().SetText(c.before);
        QAction* item = window().controls().menuItems.value(QString::fromLatin1(c.item));
        // A name missing from the map gives a null pointer, so the test must stop here before the
        // item is used.
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_TRUE(item->isEnabled()) << c.item;
        item->trigger();
        EXPECT_EQ(editor().Text(), c.after) << c.item;
        EXPECT_TRUE(modified()) << c.item;
        editor().Undo();
        EXPECT_EQ(editor().Text(), c.before) << c.item;
        // One Undo brought the old text back and nothing is left to undo, so the tool made exactly
        // one step and SetText left none of its own.
        EXPECT_FALSE(editor().CanUndo()) << c.item;
        // The run must leave the window as it was: the Tools menu usable again and the progress
        // display hidden.
        EXPECT_TRUE(window().controls().menuItems.value(QStringLiteral("mnuToolsheader"))->isEnabled()) << c.item;
        EXPECT_FALSE(window().controls().xPercent->isVisible()) << c.item;
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied before"));
    EXPECT_TRUE(prompts.seen().empty());
}

// A tool run on an opened program after some typing: the Edit menu's Undo takes back the tool alone, then
// the typing; the window counts as changed exactly while it differs from its file; Redo brings both back.
TEST_F(ToolCommandsTest, UndoAfterAToolKeepsTheTypingBeforeIt) {
    folder.write("part.nc", "G0\nN5 G1\n");
    ASSERT_TRUE(program->editorWindows().openFileInNewWindow(folder.file("part.nc")));
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("M"));
    // Sent straight to the editor's widget, so it does not depend on keyboard focus. The letter
    // lands at the start of the text, turning G0 into MG0.
    QApplication::sendEvent(editor().widget(), &typed);
    ASSERT_EQ(editor().Text(), "MG0\nN5 G1\n");
    const auto menu = [this](const char* name) {
        return window().controls().menuItems.value(QString::fromLatin1(name));
    };
    menu("mnuTools(0)")->trigger();
    EXPECT_EQ(editor().Text(), "N10MG0\r\nN20 G1\r\n");
    // The first Undo removes the numbering but leaves the typed M, so the window still differs
    // from its file. The second removes the M, the text equals part.nc again and the changed state
    // goes off. Each Redo then puts one step back.
    const struct {
        const char* item;
        QByteArray text;
        bool modified;
    } steps[] = {{"mnuUndo", "MG0\nN5 G1\n", true},
                 {"mnuUndo", "G0\nN5 G1\n", false},
                 {"mnuRedo", "MG0\nN5 G1\n", true},
                 {"mnuRedo", "N10MG0\r\nN20 G1\r\n", true}};
    for (const auto& step : steps) {
        menu(step.item)->trigger();
        EXPECT_EQ(editor().Text(), step.text) << step.item;
        EXPECT_EQ(modified(), step.modified) << step.item;
    }
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ToolCommandsTest, EditorPopupToolItemsCallTheSameTools) {
    // The pop-up counts its tools differently from the Tools menu: items 1 to 5 match mnuTools 0
    // to 4, item 6 reformats and item 7 matches mnuTools(5).
    const ItemCase cases[] = {
        {"mnuSubTools(1)", "G0\n", "N10G0\r\n"},
        {"mnuSubTools(2)", "N10 G0\n", "G0\r\n"},
        {"mnuSubTools(3)", "G0X1\n", "G0 X1\r\n"},
        {"mnuSubTools(4)", "G0 X1\n", "G0X1\r\n"},
        {"mnuSubTools(5)", "G0\n\nG1\n", "G0\r\nG1\r\n"},
        {"mnuSubTools(6)", "x1\n", "X1.00\r\n"},
        {"mnuSubTools(7)", " G0 \n", "G0\r\n"},
        {"mnuCapitalize", "g0\n", "G0\n"},
        {"mnuReverse", "g0\n", "G0\n"},
    };
    for (const ItemCase& c : cases) {
        editor().SetText(c.before);
        program->popupMenus().item(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(editor().Text(), c.after) << c.item;
    }
    // Capitalize from the pop-up keeps to the editor lock as well.
    editor().SetText("g0\n");
    // The table above shows that this item turns g0 into G0, so text that stays g0 here can only
    // be due to the lock.
    window().controls().txtTerm.value(0)->SetReadOnly(true);
    program->popupMenus().item(QStringLiteral("mnuCapitalize"))->trigger();
    EXPECT_EQ(editor().Text(), "g0\n");
}

TEST_F(ToolCommandsTest, ScanAndEiaConversionRunFromBothMenus) {
    editor().SetText("G0 X1\n");
    window().controls().menuItems.value(QStringLiteral("mnuScan"))->trigger();
    program->popupMenus().item(QStringLiteral("mnuScan"))->trigger();
    // The text holds no control codes, so each of the two runs reports once, giving the same
    // message twice.
    EXPECT_EQ(prompts.texts(), (QStringList{"No Control Codes Deleted", "No Control Codes Deleted"}));

    prompts.clear();
    folder.write(QStringLiteral("codeset.eia"), "[Eia2Ascii]\n1=49\n");
    // One empty answer for each menu's file chooser, as if no file had been picked.
    prompts.answerFiles({});
    prompts.answerFiles({});
    window().controls().menuItems.value(QStringLiteral("mnuConvEIA"))->trigger();
    program->popupMenus().item(QStringLiteral("mnuConvEIAtoASCII"))->trigger();
    // Asserted before the first request is indexed below.
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[0].title, QStringLiteral("Convert From EIA"));
    // With no file chosen the command must end quietly: only choosers were shown, no message.
    for (const test::RecordedPrompt& seen : prompts.seen())
        EXPECT_EQ(seen.kind, QStringLiteral("files")) << seen.text.toStdString();
}

TEST_F(ToolCommandsTest, OptionItemsShowTheirWindowsModally) {
    QStringList shown;
    test::ModalDriver driver;
    for (int i = 0; i < 2; ++i) {
        // Both handlers are queued before the items are triggered, since a modal window keeps
        // trigger() from returning until something closes it. Each handler notes the window's name
        // and rejects it.
        driver.then([&shown](QWidget* dialog) {
            shown << dialog->objectName();
            static_cast<QDialog*>(dialog)->reject();
        });
    }
    window().controls().menuItems.value(QStringLiteral("mnuReseqOptions"))->trigger();
    window().controls().menuItems.value(QStringLiteral("mnuReformatOptions"))->trigger();
    EXPECT_EQ(shown, (QStringList{"frmSequence", "frmReformat"}));
}

TEST_F(ToolCommandsTest, EscOnTheMainWindowCancelsARunningTool) {
    QByteArray text;
    // Enough lines that the run reaches a progress step, where the timer can fire, before it is
    // done.
    for (int i = 0; i < 3000; ++i)
        text += "G1 X" + QByteArray::number(i) + "\n";
    editor().SetText(text);
    // Esc pressed as soon as the run has started; the run lets events through at its progress steps.
    bool pressed = false;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // Ticks before the run starts and after the key was sent do nothing.
        if (!programState().toolRunning || pressed)
            return;
        // Set before the event is sent, so a tick during its handling cannot press Esc a second
        // time.
        pressed = true;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window(), &esc);
    });
    presser.start();
    window().controls().menuItems.value(QStringLiteral("mnuTools(0)"))->trigger();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(programState().toolCancelled);
    // A cancelled run leaves the text as it was, with no lines numbered halfway.
    EXPECT_EQ(editor().Text(), text);
}

} // namespace
