// The Send and Window commands of the main window: what is chosen and how it goes out.
#include "app/TerminalEditorCommands.h"
#include "app/TerminalHotKeys.h"
#include "app/TerminalSendCommands.h"
#include "app/TerminalSendWindow.h"
#include "app/frmTerminal.h"
#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/RecordingMainWindow.h"
#include "support/RecordingSendLinks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <optional>

using namespace lumvo;

namespace {

// The editor windows with one current window.
class OneEditor final : public EditorWindowsLink {
public:
    // Window number 1 is current throughout, so the send commands always find an editor to compare
    // with or send from.
    int currentWindow() const override { return 1; }
    platform::ProgramText* currentEditor() override { return &editor; }
    // The editor's Tag holds its file path, so a test ties the window to a file with SetTag.
    QString currentFilePath() const override { return editor.Tag(); }
    bool openFileInNewWindow(const QString&) override { return false; }
    void fileAlreadyOpen(const QString&) override {}
    void fileAlreadyOpen2(const QString&) override {}
    void loadCurrentFromFile(const QString&) override {}
    void hideAllTextBoxes(bool, bool) override {}
    platform::EditControl editor;
};

// Members are built in the order declared and some take earlier ones: steps must stand before
// status, port before layer, and window, port and layer before engine. Moving one up would hand
// over an object not yet built.
class SendFromTest : public ::testing::Test {
public:
    // The program state is shared by the whole process, so each test points it at its own settings
    // file first. The commands are built last, once the engine has its window and status links.
    SendFromTest() {
        programState().settingsFile = TheIni();
        engine.setWindowLink(&sendWindow);
        engine.setStatusLink(&status);
        commands.emplace(window, engine, &editors);
    }
    // Mimics a multiple choice in the file dialog: the folder, then the bare names, parted by NUL
    // characters. For a.nc and b.nc it gives home, NUL, a.nc, NUL, b.nc.
    QString chooseSeveral(const QStringList& names) { return (QStringList{folder.home()} + names).join(QChar(0)); }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    frmTerminal window;
    TerminalSendWindow sendWindow{window};
    TerminalEditorCommands editorCommands{window};
    TerminalHotKeys hotKeys{window, editorCommands, nullptr}; // Esc
    test::RecordingMainWindow mainWindow;                     // the program file dialog
    QStringList steps;
    test::RecordingSendStatus status{steps};
    platform::FakeSerialPort port;
    PortLayer layer{port};
    SendEngine engine{port, layer, *window.controls().txtSendWindow};
    OneEditor editors;
    std::optional<TerminalSendCommands> commands;
};

} // namespace

// The missing A2 shows that the first file was cut short in both cases. Only the bytes after it
// differ: none for Cancel, B1 and C1 for Esc.
TEST_F(SendFromTest, CancelEndsARunOfSeveralFilesAndEscOnlyTheFileBeingSent) {
    // Each stops the first file after its first line.
    const struct {
        const char* how;
        std::function<void(SendFromTest&)> stop;
        QByteArray wire;
    } cases[] = {
        {"Cancel", [](SendFromTest& t) { t.engine.cancel(); }, "A1\r\n"},
        {"Esc",
         [](SendFromTest& t) {
             // Esc goes in as a key press on the window, so the key handling is tested too, not
             // just the engine's stop.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&t.window, &esc);
         },
         "A1\r\nB1\r\nC1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        test::TempProgramFolder own;
        // A line delay gives the operator a moment between the lines, which otherwise go out together.
        SaveSettingX("Machine1", "LineDelay", "5");
        folder.write("a.nc", "A1\nA2\n");
        folder.write("b.nc", "B1\n");
        folder.write("c.nc", "C1\n");
        // The fake port keeps the bytes of earlier cases, so each case compares only what was
        // added after this position.
        const qsizetype before = port.wire().size();
        mainWindow.fileDialogAnswers = {chooseSeveral({"a.nc", "b.nc", "c.nc"})};
        bool stopped = false;
        // sendFromDisk returns only after the run, so the stop has to come from inside its waits,
        // when the virtual clock advances. The flag is set before the stop, so a further advance
        // during it cannot stop twice.
        clock.onAdvance([&](std::chrono::milliseconds) {
            if (!stopped && port.wire().mid(before) == "A1\r\n") {
                stopped = true;
                c.stop(*this);
            }
        });
        commands->sendFromDisk();
        // The hook refers to locals of this pass and must be gone before they are.
        clock.onAdvance({});
        EXPECT_EQ(port.wire().mid(before), c.wire);
        ASSERT_EQ(mainWindow.fileDialogs.size(), 1);
        EXPECT_EQ(mainWindow.fileDialogs[0].purpose, QStringLiteral("SendDirectory"));
        // Emptied so that the next case again counts exactly one dialog for its run.
        mainWindow.fileDialogs.clear();
        EXPECT_EQ(programState().transferMode, -1);
    }
}

TEST_F(SendFromTest, TheCurrentWindowsFileGoesOutAsTheWindowShowsIt) {
    folder.write("part.nc", "G1 SAVED\n");
    // Needs a file system that tells letter case apart; otherwise this write would replace
    // part.nc.
    folder.write("PART.nc", "G1 OTHER\n");
    editors.editor.SetText("G1 SAVED\n");
    editors.editor.SetTag(folder.file("part.nc"));
    // Lines count from 1. Disk and window now differ, so the wire shows which of them was sent.
    editors.editor.ReplaceLine(1, "G1 EDITED"); // not saved
    ASSERT_TRUE(editors.editor.Modified());
    // The second path spells the same file with an extra "/./", so comparing the path texts alone
    // would miss the open window and send the saved text.
    const struct {
        QString chosen;
        QByteArray wire;
    } cases[] = {
        {folder.file("part.nc"), "G1 EDITED\r\n"},
        {folder.home() + "/./part.nc", "G1 EDITED\r\n"},
        // Another file whose name differs only in letter case goes out from disk.
        {folder.file("PART.nc"), "G1 OTHER\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        const qsizetype before = port.wire().size();
        mainWindow.fileDialogAnswers = {c.chosen};
        commands->sendFromDisk();
        EXPECT_EQ(port.wire().mid(before), c.wire);
    }
}

TEST_F(SendFromTest, TheWindowCommandsSendTheWholeWindowOrFromTheCaret) {
    editors.editor.SetText("G1\nG2\nG3\n");
    editors.editor.SetTag(folder.file("part.nc"));
    editors.editor.SetSelection(2, 0, 2, 0);
    qsizetype before = port.wire().size();
    programState().sendFromInsertionPoint = true;
    commands->sendFromWindow();
    EXPECT_EQ(port.wire().mid(before), QByteArray("G2\r\nG3\r\n"));
    // The flag was used up: the toolbar's Window button sends everything.
    before = port.wire().size();
    commands->sendFromWindow();
    EXPECT_EQ(port.wire().mid(before), QByteArray("G1\r\nG2\r\nG3\r\n"));
}

TEST_F(SendFromTest, TheSendMenuItemsAreWiredWithTheirKeys) {
    const struct {
        const char* item;
        const char* key;
    } items[] = {{"mnuSendAFile1", "F2"}, {"mnuSendWindow1", "F3"}, {"mnuSendWindow2", "Ctrl+F3"}};
    for (const auto& i : items) {
        QAction* action = window.controls().menuItems.value(QLatin1String(i.item));
        ASSERT_NE(action, nullptr) << i.item;
        EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(i.key))) << i.item;
    }
    // Qt ignores trigger() on a disabled action, so the item is enabled first.
    window.controls().menuItems.value("mnuSendAFile1")->setEnabled(true);
    // No dialog answer is queued, so the dialog's opening proves the wiring and nothing is sent.
    window.controls().menuItems.value("mnuSendAFile1")->trigger();
    ASSERT_EQ(mainWindow.fileDialogs.size(), 1); // cancelled: nothing happens
    EXPECT_TRUE(port.wire().isEmpty());
}
