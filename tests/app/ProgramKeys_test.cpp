// The program's keys with the caret in an editor holding a part program, as an operator presses them: every
// shortcut of the menus reaches its own item instead of the editing control, and no key rearranges or recases
// the program behind the operator's back.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/IniFile.h"
#include "platform/ui/EditControl.h"
#include "seriallink/Reception.h"
#include "support/MachineKeys.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>

using namespace lumvo;

namespace {

const QByteArray partProgram = "%\nO1000\nN10 G01 X1. F100\nN20 M30\n%\n";
const QByteArray cutProgram = "%\nO1000\n G01 X1. F100\nN20 M30\n%\n"; // without the "N10" selected

// Holds back the shortcut events that reach the menu items and records which item each one reached, so that a
// key's arrival at its item is seen without running commands that open windows, send or end the program.
class ShortcutCatcher : public QObject {
public:
    QObject* reached = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut)
            return false;
        reached = watched;
        return true;
    }
};

class ProgramKeysTest : public ::testing::Test {
protected:
    ProgramKeysTest() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        test::storeMachineKeys({{"KeepAlive", "0"}});
        folder.write("quillon", ""); // the shop database program is installed: its item is offered
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        program->start(QString());
        window().show();
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        // The program opened as the operator opens it, so the window's commands know it holds one.
        folder.write("O1000.nc", partProgram);
        prompts.answerFiles({folder.file("O1000.nc")});
        window().controls().menuItems.value("mnuOpen")->trigger();
        EXPECT_EQ(editor().Text(), partProgram);
        prompts.clear();
        prompts.fileRequests.clear();
        editor().widget()->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), editor().widget());
    }
    frmTerminal& window() { return program->terminal(); }
    platform::EditControl& editor() { return *program->editorWindows().currentControl(); }
    // The key as a keyboard gives it: Ctrl and a letter type its control character, function keys nothing.
    void press(const QKeySequence& key) {
        const QKeyCombination combination = key[0];
        const int code = int(combination.key());
        QString text;
        if (code >= Qt::Key_A && code <= Qt::Key_Z)
            text = combination.keyboardModifiers() & Qt::ControlModifier ? QChar(code - Qt::Key_A + 1)
                                                                         : QChar(code).toLower();
        else if (code == Qt::Key_Backspace)
            text = "\b";
        else if (code == Qt::Key_Delete)
            text = "\x7f";
        QTest::sendKeyEvent(QTest::Click, editor().widget(), combination.key(), text, combination.keyboardModifiers());
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    std::unique_ptr<Program> program;
};

TEST_F(ProgramKeysTest, EveryMenuShortcutReachesItsItemAndLeavesTheProgramAsItWas) {
    const struct {
        const char* key;
        const char* item;
    } shortcuts[] = {
        {"Ctrl+N", "mnuNew"},         {"F9", "mnuOpen"},
        {"Ctrl+S", "mnuSave"},        {"Ctrl+P", "mnuPrint(0)"},
        {"F8", "mnuQuitProgram"},     {"Ctrl+X", "mnuCut"},
        {"Ctrl+C", "mnuCopy"},        {"Ctrl+V", "mnuPaste"},
        {"Ctrl+Z", "mnuUndo"},        {"Ctrl+F", "mnuFind(0)"},
        {"Ctrl+H", "mnuFind(1)"},     {"Ctrl+W", "mnuWildcard"},
        {"Ctrl+A", "mnuSelectall"},   {"F2", "mnuSendAFile1"},
        {"F3", "mnuSendWindow1"},     {"Ctrl+F3", "mnuSendWindow2"},
        {"Ctrl+R", "mnuSendRepeat"},  {"Ctrl+T", "mnuRestart"},
        {"Ctrl+Q", "mnuScheduler"},   {"Shift+F2", "mnuFTPSub(0)"},
        {"Shift+F3", "mnuFTPSub(1)"}, {"Shift+F5", "mnuFileScan"},
        {"F5", "mnuSwapCNC1"},        {"F6", "mnuCNCProperties1"},
        {"F4", "mnuReceive1"},        {"Shift+F4", "mnuFTPReceive"},
        {"F7", "mnuOpenDebug"},       {"Shift+F12", "mnuDatabse"},
    };

    // The table holds every shortcut of the menu bar.
    std::set<QString> listed;
    for (const auto& s : shortcuts)
        listed.insert(QString::fromLatin1(s.item));
    for (const MenuBarItem& entry : window().menuBarItems()) {
        if (!entry.item->shortcut().isEmpty()) {
            EXPECT_TRUE(listed.count(entry.item->objectName())) << qPrintable(entry.item->objectName());
        }
    }

    // The FTP program lies beside the installed executable (not beside the test's).
    for (const char* item : {"mnuFTP", "mnuFTPReceive"})
        window().controls().menuItems.value(item)->setEnabled(true);
    ShortcutCatcher catcher;
    for (const MenuBarItem& entry : window().menuBarItems())
        entry.item->installEventFilter(&catcher);
    // Something to undo and text on the clipboard: the undo and paste items take their keys.
    QApplication::clipboard()->setText("N10");
    editor().ReplaceWholeText(partProgram);
    for (const auto& s : shortcuts) {
        SCOPED_TRACE(s.key);
        editor().SetSelection(3, 0, 3, 3); // "N10"
        catcher.reached = nullptr;
        press(QKeySequence(QString::fromLatin1(s.key)));
        EXPECT_EQ(catcher.reached, window().controls().menuItems.value(QString::fromLatin1(s.item)));
        // Cut is also the editor's own on the key's release; the command was held back here.
        EXPECT_EQ(editor().Text(), QByteArray(s.key) == "Ctrl+X" ? cutProgram : partProgram);
        EXPECT_EQ(QApplication::focusWidget(), editor().widget());
        editor().ReplaceWholeText(partProgram);
    }
}

TEST_F(ProgramKeysTest, TheClipboardAndUndoKeysRunTheirCommandsOnce) {
    editor().SetSelection(3, 0, 3, 4); // "N10 "
    press(QKeySequence("Ctrl+X"));
    EXPECT_EQ(editor().Text(), "%\nO1000\nG01 X1. F100\nN20 M30\n%\n");
    EXPECT_EQ(QApplication::clipboard()->text(), "N10 ");
    EXPECT_TRUE(program->editorWindows().isModified(program->editorWindows().currentWindow()));

    editor().SetSelection(4, 0, 4, 0);
    press(QKeySequence("Ctrl+V"));
    EXPECT_EQ(editor().Text(), "%\nO1000\nG01 X1. F100\nN10 N20 M30\n%\n");

    press(QKeySequence("Ctrl+Z"));
    EXPECT_EQ(editor().Text(), "%\nO1000\nG01 X1. F100\nN20 M30\n%\n");

    press(QKeySequence("Ctrl+A"));
    editor().GetSelection();
    EXPECT_EQ(editor().SelLength(), editor().TextLength());
    press(QKeySequence("Ctrl+C"));
    EXPECT_EQ(QApplication::clipboard()->text().toLatin1(), editor().Text());
}

TEST_F(ProgramKeysTest, CtrlTOffersTheLastFileSentForTheRestartAndLeavesTheProgramAlone) {
    folder.write("O1000.nc", partProgram);
    SaveSettingX(programState().machineSection, "lastfilesent", folder.file("O1000.nc"));
    prompts.answerFiles({}); // the operator looks, then cancels
    press(QKeySequence("Ctrl+T"));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_TRUE(prompts.fileRequests[0].title.startsWith("Send After Toolbreak To "));
    EXPECT_EQ(prompts.fileRequests[0].fileName, folder.file("O1000.nc"));
    EXPECT_EQ(editor().Text(), partProgram);
}

TEST_F(ProgramKeysTest, F4StopsARunningReceptionAsItsButtonDoes) {
    window().controls().menuItems.value("mnuReceiveAll")->trigger();
    ASSERT_TRUE(program->reception().receiving());
    ASSERT_FALSE(window().controls().menuItems.value("mnuReceiveHeader")->isEnabled());
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window();
    QTest::keyClick(focus, Qt::Key_F4);
    EXPECT_FALSE(program->reception().receiving());
    EXPECT_EQ(window().controls().btnToolBar.value(2)->text(), "Receive");
}

TEST_F(ProgramKeysTest, KeysThatWouldReorderOrRecaseLinesChangeNothing) {
    // The editing engine's own line and case keys: swap with the line above, double, cut or delete the line,
    // delete to either end of it, lower and upper case, move the selected lines.
    for (const char* key : {"Ctrl+T", "Ctrl+D", "Ctrl+L", "Ctrl+Shift+L", "Ctrl+Shift+Backspace", "Ctrl+Shift+Del",
                            "Ctrl+U", "Ctrl+Shift+U"}) {
        SCOPED_TRACE(key);
        // The restart command would take Ctrl+T: with its item switched off, only the editor could act on it.
        window().controls().menuItems.value("mnuRestart")->setEnabled(false);
        editor().SetText("%\nO1000\nn10 g01 x1.\n%\n");
        editor().SetSelection(3, 0, 3, 3);
        press(QKeySequence(QString::fromLatin1(key)));
        EXPECT_EQ(editor().Text(), "%\nO1000\nn10 g01 x1.\n%\n");
    }
}

TEST_F(ProgramKeysTest, TheClipboardAndUndoKeysWorkAfterAnyMenuWasOpenedAndClosed) {
    // Each menu of the menu bar opened with nothing selected, nothing to undo and no text on the clipboard, left
    // with Esc; then the operator goes on editing with the keys.
    int menus = 0;
    for (const MenuBarItem& entry : window().menuBarItems()) {
        QMenu* menu = entry.item->menu();
        if (!entry.topLevel || !menu || !entry.item->isEnabled())
            continue;
        ++menus;
        SCOPED_TRACE(entry.item->objectName().toStdString());
        editor().SetText(partProgram);
        editor().SetSelection(3, 0, 3, 0);
        QApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32));

        QMenuBar* bar = window().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry.item).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000));
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 10000));
        // Esc leaves the menu bar's title highlighted; a second Esc gives the keys back to the editor.
        if (QApplication::focusWidget() != editor().widget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), editor().widget());

        for (int i = 0; i < 3; ++i)
            QTest::keyClick(editor().widget(), Qt::Key_Right, Qt::ShiftModifier); // "N10"
        press(QKeySequence("Ctrl+C"));
        EXPECT_EQ(QApplication::clipboard()->text(), "N10");
        press(QKeySequence("Ctrl+X"));
        EXPECT_EQ(editor().Text(), cutProgram);
        press(QKeySequence("Ctrl+V"));
        EXPECT_EQ(editor().Text(), partProgram);
        press(QKeySequence("Ctrl+Z"));
        EXPECT_EQ(editor().Text(), cutProgram);
        press(QKeySequence("Ctrl+Z"));
        EXPECT_EQ(editor().Text(), partProgram);
    }
    EXPECT_GE(menus, 2);
}

TEST_F(ProgramKeysTest, TheMachineDialogsFoldersBoxSaysWhereTheFileDialogsOpen) {
    const QString section = programState().machineSection;
    folder.write("nc/send/O1.nc", "O1\n");
    folder.write("nc/recv/O2.nc", "O2\n");
    SaveSettingX(section, "SendDirectory", folder.file("nc/send"));
    SaveSettingX(section, "ReceiveDirectory", folder.file("nc/recv"));
    // A profile without the key first (as every profile the dialog never saved), then each stored value.
    for (const char* stored : {"", "0", "1"}) {
        SCOPED_TRACE(*stored ? stored : "no key");
        if (*stored)
            SaveSettingX(section, "DefaultToDirectories", stored);
        else
            ASSERT_TRUE(platform::IniFile::read(currentSettingsFile(), section, "DefaultToDirectories") ==
                        std::nullopt);

        test::ModalDriver driver;
        bool ticked = false;
        driver.then([&](QWidget* dialog) {
            ASSERT_EQ(dialog->objectName(), "frmProperties");
            ticked = dialog->findChild<QCheckBox*>("chkDefaultDirectories")->isChecked();
            dialog->findChild<QPushButton*>("cmdCancel")->click();
        });
        press(QKeySequence("F6"));
        ASSERT_TRUE(driver.allStepsDone());

        prompts.fileRequests.clear();
        for (const char* key : {"F2", "F4", "F9"}) {
            prompts.answerFiles({}); // the operator looks and cancels
            press(QKeySequence(QString::fromLatin1(key)));
        }
        ASSERT_EQ(prompts.fileRequests.size(), 3u);
        EXPECT_EQ(prompts.fileRequests[0].folder, ticked ? folder.file("nc/send") : "");
        EXPECT_EQ(prompts.fileRequests[1].folder, ticked ? folder.file("nc/recv") : "");
        EXPECT_EQ(prompts.fileRequests[2].folder, ticked ? folder.file("nc/send") : "");
        EXPECT_EQ(ticked, QByteArray(stored) != "0");
    }
}

} // namespace
