// The pop-up menus of the running program: the right click in an editor window, and the items that route to
// the editor windows, the compare and the debug terminal's text.
#include "app/Program.h"
#include "app/frmMenus.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Declare the temporary folder and the prompts before this object in a test: its constructor
// already writes settings and starts the program, and objects declared earlier also outlive it.
struct RunningProgram {
    RunningProgram() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        test::storeMachineKeys({{"KeepAlive", "0"}, {"Alias", "Lathe"}});
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        EXPECT_EQ(program->start(""), std::nullopt);
    }
    EditorWindows& editors() { return program->editorWindows(); }
    frmMenus& menus() { return program->popupMenus(); }
    // Sends the press straight to the viewport, which is where a scroll area takes its mouse
    // events. sendEvent delivers it before returning, so a test can look at the menu on the next
    // line. A failed ASSERT leaves only this helper, not the test that called it.
    void rightClickInEditor() {
        auto* view = qobject_cast<QAbstractScrollArea*>(editors().currentControl()->widget());
        ASSERT_NE(view, nullptr);
        const QPointF at(20, 20);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
    }
    // Fires the item without opening its menu. A disabled item does nothing when triggered.
    void trigger(const char* item) { menus().item(QString::fromLatin1(item))->trigger(); }

    std::unique_ptr<Program> program;
};

} // namespace

TEST(PopupMenus, ARightClickInAnEditorOpensTheEditorMenuWithItsStatesForTheWindow) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    RunningProgram p;
    const struct {
        const char* text;
        bool needTextEnabled;
    } cases[] = {{"", false}, {"N10 G01 X1.\n", true}};
    // Both cases use the same window, first empty and then with text, so the second passes only if
    // the states are worked out anew when the menu opens.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        p.editors().currentControl()->SetText(QByteArray(c.text));
        p.rightClickInEditor();
        QMenu* menu = p.menus().popupMenu(0);
        ASSERT_TRUE(menu->isVisible());
        EXPECT_TRUE(p.menus().item("mnuSendToCNC")->text().startsWith("Send To "));
        for (const char* item : {"mnuSendToCNC", "mnuReload", "mnuClose", "mnuCompare", "mnuSave"})
            EXPECT_EQ(p.menus().item(item)->isEnabled(), c.needTextEnabled) << item;
        // These stay enabled in both cases, even with nothing in the window.
        for (const char* item : {"mnuCut", "mnuCopy", "mnuPaste", "mnuSelectAll", "mnuUndo", "mnuOpenFile"})
            EXPECT_TRUE(p.menus().item(item)->isEnabled()) << item;
        // Hidden again so that the visibility check of the next case sees a new opening and not
        // this one.
        menu->hide();
    }
}

TEST(PopupMenus, CompareOpensNothingForIdenticalFilesAndReloadDropsTheWindowsChanges) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    RunningProgram p;
    folder.write("a.nc", "G01 X1.\r\n");
    folder.write("b.nc", "G01 X1.\r\n");
    ASSERT_TRUE(p.editors().openFileInNewWindow(folder.file("a.nc")));

    // The answers are queued before the trigger, as the command asks while it runs: first for the
    // file to compare with, then for the message to be acknowledged.
    prompts.answerFiles({folder.file("b.nc")});
    prompts.answer(platform::Answer::Ok);
    p.trigger("mnuCompare");
    EXPECT_EQ(prompts.lastText(), "Files Are Identical");

    // The window now differs from a.nc on disk. Reload has to bring back the file's bytes,
    // including the CR LF, and clear the modified state.
    p.editors().currentControl()->SetText("changed\n");
    p.trigger("mnuReload");
    EXPECT_EQ(p.editors().currentControl()->Text(), "G01 X1.\r\n");
    EXPECT_FALSE(p.editors().isModified(p.editors().currentWindow()));
}

TEST(PopupMenus, SaveWindowToDiskWritesTheTerminalTextAndReloadsAnOpenWindowOfThatFile) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    RunningProgram p;
    folder.write("log.txt", "old\r\n");
    ASSERT_TRUE(p.editors().openFileInNewWindow(folder.file("log.txt")));
    const int window = p.editors().currentWindow();

    // With the terminal empty the command must stop at its message, so only an Ok is queued and no
    // file name.
    p.program->terminal().controls().textboxTerm->clear();
    prompts.answer(platform::Answer::Ok);
    p.trigger("mnuSaveWindow");
    EXPECT_EQ(prompts.lastText(), "Nothing To Save");

    // B0 is one character outside ASCII. It has to reach the file as that single Latin-1 byte;
    // UTF-8 would write two, C2 B0.
    p.program->terminal().controls().textboxTerm->setPlainText(QString::fromLatin1("N1 G00\nM30 \xB0"));
    prompts.answerFiles({folder.file("log.txt")});
    prompts.answer(platform::Answer::Yes); // replace the file that is there
    p.trigger("mnuSaveWindow");
    // Each line end is written as CR LF, and the last line gets one too although the terminal text
    // had none there.
    EXPECT_EQ(folder.read("log.txt"), QByteArray("N1 G00\r\nM30 \xB0\r\n"));
    // The window held "old" from before the save, so this text can only have come from the reload.
    EXPECT_EQ(p.editors().txtTerm(window)->Text(), QByteArray("N1 G00\r\nM30 \xB0\r\n"));
}

TEST(PopupMenus, EveryItemOfTheEditorMenuHasItsCommandInTheProgram) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    RunningProgram p;
    // The text goes in before the right click because the menu sets its states on opening, and
    // items such as mnuSendToCNC stay disabled for an empty window.
    p.editors().currentControl()->SetText("N10 G01 X1.\n");
    p.rightClickInEditor();
    QMenu* menu = p.menus().popupMenu(0);
    ASSERT_TRUE(menu->isVisible());
    QList<QAction*> items = menu->actions();
    // The list grows while it is walked, so the loop goes by index and reads the size again on
    // each pass. Iterators could become invalid when entries are appended.
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        // A hidden item ("Change Offsets") has no command by design.
        if (item->isSeparator() || !item->isVisible())
            continue;
        // A submenu's own entry is not checked. Its actions join the end of the list instead, so
        // submenus inside submenus are reached as well.
        if (item->menu()) {
            items += item->menu()->actions();
            continue;
        }
        EXPECT_TRUE(item->isEnabled()) << qPrintable(item->objectName()) << " has no command";
    }
    menu->hide();
}

TEST(PopupMenus, AxisTransformationOpensTheAxisWindowOnlyOnAnUnlockedWindowWithText) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    RunningProgram p;
    frmTerminal& window = p.program->terminal();
    // Looks the window up at each call, since it may not exist until it is first opened. Missing
    // and hidden both count as not shown.
    auto axisWindowShown = [&] {
        auto* axis = window.findChild<QWidget*>("frmSpeedFeeds");
        return axis && axis->isVisible();
    };
    const struct {
        const char* name;
        QByteArray text;
        bool locked;
        bool opens;
    } cases[] = {
        {"empty window", "", false, false},
        {"locked editors", "N10 G01 X1.\n", true, false},
        {"a program to work on", "N10 G01 X1.\n", false, true},
    };
    for (const char* opener : {"pop-up", "main menu"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(opener) + ": " + c.name);
            // The last pop-up case leaves the axis window open. Unless it is hidden here, the
            // empty window case of the main menu would find it still visible and fail.
            if (auto* axis = window.findChild<QWidget*>("frmSpeedFeeds"))
                axis->hide();
            p.editors().currentControl()->SetText(c.text);
            window.controls().txtTerm.value(0)->SetReadOnly(c.locked);
            if (std::string(opener) == "pop-up") {
                // The right click comes first so that the item's state is set for this text and
                // lock. The pop-up is then closed before the item is triggered.
                p.rightClickInEditor();
                p.menus().popupMenu(0)->hide();
                p.trigger("mnuTransform");
            } else {
                window.controls().menuItems.value("mnuTransform")->trigger();
            }
            EXPECT_EQ(axisWindowShown(), c.opens);
            // Unlocked again so that the next case puts its text into an editor that can be
            // written to.
            window.controls().txtTerm.value(0)->SetReadOnly(false);
        }
    }
}
