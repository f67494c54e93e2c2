// The pop-up menus: the editor menu's captions and states as its opener sets them, and the debug terminal's
// menu on the main window's port.
#include "app/DebugTerminal.h"
#include "app/Program.h"
#include "app/TerminalReceiveCommands.h"
#include "app/frmMenus.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/Reception.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Works the pop-up menus inside a whole Program on a fake serial port: items are triggered by
// name, then captions, states, bytes on the wire and prompts are checked. MenuProgram stores the
// settings and starts the Program in its constructor, so a test sets up its folder, clock and
// prompts before it. The clock moves only when a test advances it, which lets bytes be held
// waiting in the port or sent on demand.
struct MenuProgram {
    MenuProgram() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        test::storeMachineKeys({{"KeepAlive", "0"}});
        Program::Options options;
        auto owned = std::make_unique<platform::FakeSerialPort>();
        // Taken before the move hands the port to the Program; the pointer is good only as long as
        // the Program lives.
        port = owned.get();
        options.port = std::move(owned);
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        // An EXPECT, because a fatal assertion returns from its function and cannot be used in a
        // constructor.
        EXPECT_EQ(program->start(""), std::nullopt);
    }
    frmMenus& menus() { return program->popupMenus(); }
    QAction& item(const char* name) { return *menus().item(name); }

    platform::FakeSerialPort* port = nullptr;
    std::unique_ptr<Program> program;
};

} // namespace

TEST(frmMenus, TheEditorMenuTakesTheMainMenusCaptionsAndItsOpenersStates) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    MenuProgram p;
    frmTerminal& window = p.program->terminal();
    // Changed after the start, so the pop-up passes only if it takes the captions when it is
    // prepared, not once when it is built.
    window.controls().menuItems.value("mnuCut")->setText("Schneiden");
    window.controls().menuItems.value("mnuFind(1)")->setText("Ersetzen");
    window.controls().menuItems.value("mnuTools(2)")->setText("Leerzeichen");
    // Items whose commands the editor windows attach.
    for (const char* name : {"mnuCut", "mnuReload", "mnuSave", "mnuSendToCNC"})
        p.menus().setAction(name, [] {});

    p.menus().prepareEditorMenu(false, "Lathe 2");
    EXPECT_EQ(p.item("mnuCut").text(), "Schneiden");
    EXPECT_EQ(p.item("mnuFind(1)").text(), "Ersetzen");
    // The numbers differ by one between the menus: mnuTools(2) of the main menu is mnuSubTools(3)
    // here.
    EXPECT_EQ(p.item("mnuSubTools(3)").text(), "Leerzeichen");
    EXPECT_EQ(p.item("mnuReload").text(), "Re&load File");
    EXPECT_EQ(p.item("mnuScan").text(), "Scan For Control Codes");
    EXPECT_EQ(p.item("mnuSendToCNC").text(), "Send To Lathe 2");
    EXPECT_TRUE(p.item("mnuCut").isEnabled());
    for (const char* name : {"mnuReload", "mnuSave", "mnuSendToCNC", "mnuTools"})
        EXPECT_FALSE(p.item(name).isEnabled()) << name;
    EXPECT_FALSE(p.item("mnuOffsets").isVisible());

    // Prepares the same menu again, which shows that the items switched off above are switched
    // back on.
    p.menus().prepareEditorMenu(true, "Lathe 2");
    for (const char* name : {"mnuReload", "mnuSave", "mnuSendToCNC", "mnuTools"})
        EXPECT_TRUE(p.item(name).isEnabled()) << name;

    p.item("mnuCancel").trigger();
    // Cancel puts back the pop-up's own captions, not the changed ones of the main menu.
    EXPECT_EQ(p.item("mnuCut").text(), "Cut");
    EXPECT_EQ(p.item("mnuFind(1)").text(), "Replace");
}

TEST(frmMenus, TheTerminalMenuSendsTheControlCharactersAndOpensByTheRightButton) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    MenuProgram p;
    // This button opens the port for the debug terminal; the control characters need it open.
    p.program->terminal().controls().btnToolBar.value(5)->click();
    ASSERT_TRUE(p.port->isOpen());
    for (int i = 0; i <= 5; ++i)
        p.item(QStringLiteral("mnuCharSend(%1)").arg(i).toLatin1()).trigger();
    clock.advance(std::chrono::seconds(1));
    // The items do not follow the order of the codes: item 1 sends 13 hex and item 2 sends 12 hex.
    EXPECT_EQ(p.port->wire(), QByteArray("\x11\x13\x12\x14\x06\x15"));

    // The right button opens the terminal's menu; Get End Of Block only where data show as they are.
    QPlainTextEdit* box = p.program->terminal().controls().textboxTerm;
    for (int mode : {1, 0}) {
        programState().debugDisplayMode = mode;
        // Sent to the viewport, since that is the widget of a text box that receives the mouse.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->viewport()->mapToGlobal(QPointF(5, 5)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &press);
        EXPECT_TRUE(p.menus().popupMenu(1)->isVisible());
        EXPECT_EQ(p.item("mnuGetEOB").isVisible(), mode == 1);
        // Hidden again, so that the next round's visible menu is the work of its own press.
        p.menus().popupMenu(1)->hide();
    }
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST(frmMenus, TransmitHighlightedTextSendsWhatFitsTheFreeRoomOfTheOutputBuffer) {
    // Free room: the buffer, less the bytes waiting, less 2.
    const struct {
        int selected;
        QByteArray sent;
        QStringList messages;
    } cases[] = {
        {52, QByteArray(52, 'x'), {}},
        {53, {}, {"Insufficient Space In Transmit Buffer"}},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder folder;
        test::VirtualClock clock;
        test::ScriptedPrompts prompts;
        prompts.setDefaultAnswer(platform::Answer::Ok);
        MenuProgram p;
        p.program->terminal().controls().btnToolBar.value(5)->click();
        ASSERT_TRUE(p.port->isOpen());
        p.port->setOutBufferSize(64);
        ASSERT_TRUE(p.port->write(QByteArray(10, 'w'))); // waiting: the clock stands still
        // The limits in the table hold only while exactly these 10 bytes are waiting.
        ASSERT_EQ(p.port->outputCount(), 10);
        QPlainTextEdit* box = p.program->terminal().controls().textboxTerm;
        // Longer than either selection, so sending the whole text instead of the selected part
        // would show.
        box->setPlainText(QString(60, 'x'));
        QTextCursor selection(box->document());
        // A new cursor stands at 0, and KeepAnchor leaves its anchor there, so this selects the
        // first 52 or 53 characters.
        selection.setPosition(c.selected, QTextCursor::KeepAnchor);
        // The cursor is separate from the box's own; without this call the box would have no
        // selection.
        box->setTextCursor(selection);

        p.item("mnuTransmit").trigger();
        clock.advance(std::chrono::seconds(5));
        // A text that does not fit is refused whole: only the 10 waiting bytes go out, with no
        // part of the selection.
        EXPECT_EQ(p.port->wire(), QByteArray(10, 'w') + c.sent) << c.selected;
        EXPECT_EQ(prompts.texts(), c.messages);
    }
}

TEST(frmMenus, CancelReceivingOnTheReceptionsMenuEndsTheReception) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    prompts.setDefaultAnswer(platform::Answer::Ok);
    MenuProgram p;
    p.program->receiveCommands().receiveFileToDisk(false, folder.file("in.nc"));
    // Without this the last check would also pass if the reception had never started.
    ASSERT_TRUE(p.program->reception().receiving());
    p.item("mnuHere").trigger();
    EXPECT_FALSE(p.program->reception().receiving());
}
