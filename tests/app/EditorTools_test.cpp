// The editor's find window, pattern replace, IntelliCode and printing as the running program opens them: from
// the menus, the pop-up menu and the toolbar, with the printer that Printer Setup sets up being the one that
// prints.
#include "app/EditorTools.h"
#include "app/Program.h"
#include "app/frmMenus.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorFindWindows.h"
#include "editor/ui/EditorWindows.h"
#include "editor/ui/frmFind.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ProgramFolders.h"
#include "platform/ui/EditControl.h"
#include "support/MachineKeys.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

using namespace lumvo;

namespace {

// Works the editor's tools in a started program, reaching them by menu item, pop-up item, toolbar
// button and key, and checks the edited text, the shared program state or the printed file.
// Opening a modal dialog blocks the trigger that opens it, so the tests give a ModalDriver its
// step beforehand, and that step works and closes the dialog from within. The constructor starts
// the program, so the tests begin with its first editor as the current one.
class EditorToolsTest : public ::testing::Test {
protected:
    EditorToolsTest() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        test::storeMachineKeys({{"KeepAlive", "0"}});
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        // An EXPECT, because googletest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(program->start(""), std::nullopt);
    }
    frmTerminal& window() { return program->terminal(); }
    platform::EditControl& editor() { return *program->editorWindows().currentControl(); }
    frmFind* findWindow() { return program->editorTools().findWindows().window(); }
    void trigger(const char* item) {
        QAction* action = window().controls().menuItems.value(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        // Triggering a disabled action does nothing and reports nothing, so it is made a failure
        // here. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }

    // Declared before program so that the folder and the prompts exist when it is built and are
    // still there when it is destroyed.
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    std::unique_ptr<Program> program;
};

TEST_F(EditorToolsTest, FindItemsOpenTheFindWindowWithTheSelectionsFirstLine) {
    editor().SetText("G01 X1. F100\nM30\n");
    // The selection runs from the F at offset 8 of the first line into the second line. Only the
    // part on the first line, "F100", may reach the find box.
    editor().SetSelection(1, 8, 2, 2);
    trigger("mnuFind(1)");
    ASSERT_NE(findWindow(), nullptr);
    EXPECT_TRUE(findWindow()->isVisible());
    EXPECT_EQ(findWindow()->txtFind->text(), "F100");
    EXPECT_EQ(findWindow()->windowTitle(), "find and replace...");
    EXPECT_TRUE(programState().findWindowShown);

    // The pop-up's Find and the toolbar's Find button give the find face.
    program->popupMenus().item("mnuFind(0)")->trigger();
    EXPECT_EQ(findWindow()->windowTitle(), "find...");
    findWindow()->prepare("X", 1);
    window().controls().btnToolBar2.value(4)->click();
    EXPECT_EQ(findWindow()->windowTitle(), "find...");

    // Modal dialogs hide it first.
    window().hideFindWindow();
    EXPECT_FALSE(findWindow()->isVisible());
}

TEST_F(EditorToolsTest, PatternMatchHidesTheFindWindowAndOpensModally) {
    editor().SetText("X1 Z120.500\n");
    trigger("mnuFind(0)");
    // Makes sure there is a visible window to hide; without it the check inside the dialog would
    // prove nothing.
    ASSERT_TRUE(findWindow()->isVisible());
    test::ModalDriver driver;
    bool seen = false;
    // Registered before the trigger, which does not return until the dialog has closed.
    driver.then([&](QWidget* dialog) {
        // Set inside the step, so a dialog that never opens leaves it false and fails the check
        // after the trigger.
        seen = dialog->objectName() == "frmWildcards";
        EXPECT_FALSE(findWindow()->isVisible());
        // Each question mark stands for one character, so the pattern fits "Z120.500" and leaves
        // "X1" alone.
        dialog->findChild<QLineEdit*>("Text1")->setText("Z???.???");
        dialog->findChild<QLineEdit*>("Text2")->setText("Z1.000");
        prompts.answer(platform::Answer::Ok);
        dialog->findChild<QPushButton*>("Command1")->click();
        EXPECT_EQ(prompts.lastText(), "1 Matched Entries Changed");
        // Ends the modal dialog, which lets the trigger below return.
        static_cast<QDialog*>(dialog)->reject();
    });
    trigger("mnuWildcard");
    EXPECT_TRUE(seen);
    EXPECT_EQ(editor().Text(), "X1 Z1.000\n");
}

TEST_F(EditorToolsTest, IntelliCodeItemOpensTheListChooserAndTheListFollowsItsChoice) {
    // Written before the chooser opens, so that its list can offer the file.
    folder.write("mill.itc", "G?\nG?G54:Work offset\n!\n");
    test::ModalDriver driver;
    driver.then([](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), "frmIntelli");
        auto* list = dialog->findChild<QListWidget*>("List1");
        // Searched by exact name, since the chooser may list other files as well.
        const auto found = list->findItems("mill.itc", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.first());
        dialog->findChild<QPushButton*>("Command1(0)")->click();
    });
    trigger("mnuIntelli");
    EXPECT_EQ(programState().intelliCodeFileName, "mill.itc");

    // The trigger key in an editor now opens the chosen list's group beside the caret.
    window().show();
    editor().SetText("");
    editor().widget()->setFocus();
    for (const auto& [key, text, mods] : {std::tuple{Qt::Key_G, QString("G"), Qt::ShiftModifier},
                                          std::tuple{Qt::Key_Question, QString("?"), Qt::ShiftModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        // sendEvent() delivers at once, so the panel can be checked right after the loop without
        // waiting for events.
        QApplication::sendEvent(editor().widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(editor().widget(), &release);
    }
    auto* panel = window().findChild<QWidget*>("picIntellisense");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto* list = panel->findChild<QListWidget*>("lstIntellisense");
    ASSERT_EQ(list->count(), 1);
    // The row shows the entry without the "G?" that marks its group in the file.
    EXPECT_EQ(list->item(0)->text(), "G54:Work offset");
    // The panel must lie wholly inside the client area, or part of the list would be cut off.
    EXPECT_TRUE(window().controls().client->rect().contains(panel->geometry()));
}

TEST_F(EditorToolsTest, TheShippedListCompletesWithTheEntryShownCurrentAndEscChoosesNothing) {
    // QFile::copy() refuses to overwrite, so a file already there would make the copy fail. The
    // result is ignored because there may be nothing to remove.
    QFile::remove(folder.file("fanuc.itc"));
    ASSERT_TRUE(QFile::copy(platform::shippedDataFolder() + "/fanuc.itc", folder.file("fanuc.itc")));
    programState().intelliCodeFileName = "fanuc.itc";
    window().show();
    const struct {
        const char* what;
        std::vector<Qt::Key> keys; // to the list, once it is open
        QByteArray line;
    } cases[] = {
        {"Enter on the list as it opens", {Qt::Key_Return}, "N10 G00"},
        {"Down, then Enter", {Qt::Key_Down, Qt::Key_Return}, "N10 G01"},
        {"Esc", {Qt::Key_Escape}, "n10 g?"},
        {"Down, then Esc", {Qt::Key_Down, Qt::Key_Escape}, "n10 g?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor().SetText("");
        editor().widget()->setFocus();
        for (const char typed : QByteArray("n10 g?")) {
            // Qt's key codes of letters, digits, the blank and "?" are their capitals' character codes.
            test::typeKey(editor().widget(), QChar::fromLatin1(typed).toUpper().unicode(),
                          typed == '?' ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar::fromLatin1(typed)));
        }
        auto* list = window().findChild<QListWidget*>("lstIntellisense");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        // Fixes which entry is on top, because the expected lines count rows from it.
        ASSERT_EQ(list->item(0)->text(), "G00:Rapid positioning");
        for (const Qt::Key key : c.keys)
            QTest::keyClick(list, key);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(editor().GetLine(1), c.line);
    }
}

TEST_F(EditorToolsTest, PrinterSetupSetsUpThePrinterThatPrints) {
    test::ModalDriver driver;
    bool samePrinter = false;
    driver.then([&](QWidget* dialog) {
        auto* setup = qobject_cast<QPrintDialog*>(dialog);
        ASSERT_NE(setup, nullptr);
        // Compares addresses: the dialog must hold the very printer object the editor prints with,
        // not one with equal settings.
        samePrinter = setup->printer() == &window().controls().txtSendWindow->Printer();
        setup->reject();
    });
    trigger("mnuPrinterSetup");
    EXPECT_TRUE(samePrinter);

    // Both print items and the pop-up's Print print the current window through that printer.
    const QString pdf = folder.file("print.pdf");
    // PDF output needs no real printer and leaves a file whose existence shows that printing took
    // place.
    window().controls().txtSendWindow->Printer().setOutputFormat(QPrinter::PdfFormat);
    window().controls().txtSendWindow->Printer().setOutputFileName(pdf);
    editor().SetText("G01 X1.\n");
    for (const char* item : {"mnuPrint(0)", "mnuPrint(1)"}) {
        // Removed before each print, so the file found afterwards can only come from the item just
        // triggered.
        QFile::remove(pdf);
        trigger(item);
        EXPECT_TRUE(QFile::exists(pdf)) << item;
    }
    QFile::remove(pdf);
    program->popupMenus().item("mnuPrint")->trigger();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(prompts.seen().empty());
}

} // namespace
