// The blockwise send with the main window and the send status window around it (fake port, virtual clock): the
// question for a changed editor window, the lines kept in the hidden debug terminal, and Cancel on a USB
// adapter, which shows the cancel wait before the send ends with ETX.
#include "app/TerminalSendWindow.h"
#include "app/frmCancelSend.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace lumvo;
using platform::Answer;

namespace {

constexpr char ACK = 0x06;
constexpr char ETB = 0x17;
constexpr char ETX = 0x03;

// Wires a send engine to a real terminal window, send window and status window, while the port is
// fake and time moves only with the virtual clock. The machine's side is played by a callback on
// that clock: it looks at the wire whenever time advances and may put an answer into the port.
class MainWindowBlockwiseSend : public ::testing::Test {
public:
    MainWindowBlockwiseSend() {
        test::storeMachineKeys({{"Handshaking", "5"}});
        prompts.setDefaultAnswer(Answer::Ok);
        engine.setWindowLink(&sendWindow);
        engine.setStatusLink(&status);
        // The program state is global and outlives a test, so a stop left over from an earlier one
        // would otherwise reach this send.
        programState().stopRequested = false;
    }
    // The callback holds `this` and reads the port, which is destroyed before the clock; it is
    // removed while both still exist.
    ~MainWindowBlockwiseSend() override { clock.onAdvance({}); }

    // The control: each frame (up to its block check) is answered with ACK while acknowledging is on.
    void control(bool acknowledging) {
        // Counting starts at the present end of the wire, so frames of an earlier send are not
        // answered again. The count is shared because it must survive from one call of the
        // callback to the next.
        auto taken = std::make_shared<qsizetype>(port.wire().size());
        clock.onAdvance([this, taken, acknowledging](std::chrono::milliseconds) {
            const QByteArray wire = port.wire();
            // A frame counts only when the byte after its ETB, the block check, is there too. For
            // G1 that is STX, G, 1, ETB, check: ETB is at 3, the search goes on from 5.
            for (qsizetype etb = wire.indexOf(ETB, *taken); etb >= 0 && etb + 1 < wire.size();
                 etb = wire.indexOf(ETB, *taken)) {
                *taken = etb + 2;
                if (acknowledging)
                    port.receive(QByteArray(1, ACK));
            }
        });
    }

    // The lines of the frames on the wire since `from`, in order.
    QByteArrayList sentLines() const {
        QByteArrayList lines;
        const QByteArray wire = port.wire().mid(from);
        // Takes what lies between STX and the next ETB, so the block check is left out and bytes
        // outside the frames do not show.
        for (qsizetype stx = wire.indexOf('\x02'); stx >= 0; stx = wire.indexOf('\x02', stx + 1))
            lines << wire.mid(stx + 1, wire.indexOf(ETB, stx) - stx - 1);
        return lines;
    }

    // The order matters: the send window, the engine and the status window hold on to members
    // declared above them, and so are destroyed before them.
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    frmTerminal window;
    TerminalSendWindow sendWindow{window};
    test::RecordingMainWindow mainWindow;
    platform::FakeSerialPort port;
    PortLayer layer{port};
    SendEngine engine{port, layer, *window.controls().txtSendWindow};
    frmCancelSend status{engine};
    qsizetype from = 0;
};

} // namespace

TEST_F(MainWindowBlockwiseSend, AChangedWindowIsSavedFirstOnlyWhenTheOperatorSaysSo) {
    const QString file = folder.file("part.nc");
    platform::EditControl* editor = window.controls().txtTerm.value(window.currentWindow());
    ASSERT_NE(editor, nullptr);
    TerminalRoutes routes;
    // Plays the save route: it writes the editor's text to the file and sets the save point, after
    // which the editor no longer counts as changed.
    routes.saveWindowToFile = [&] {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(editor->Text());
        out.close();
        editor->SetSavePoint();
    };
    window.setRoutes(routes);
    const struct {
        Answer answer;
        QByteArrayList sent;
        bool changedAfter;
    } cases[] = {
        {Answer::No, {"G1 X1"}, true},
        {Answer::Yes, {"G1 X2"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // File and editor start out equal and only the editor's line is edited, so the line on the
        // wire tells which was sent: X1 is the file as it was, X2 the saved edit.
        folder.write("part.nc", "G1 X1\n");
        editor->SetText("G1 X1\n");
        editor->SetTag(file);
        editor->ReplaceLine(1, "G1 X2");
        // The wire keeps the first case's frames, so the start of this send is marked before it
        // begins.
        from = port.wire().size();
        prompts.clear();
        prompts.answer(c.answer);
        control(true);
        engine.sendBlockwise(file, true, *editor);
        ASSERT_FALSE(prompts.seen().empty());
        EXPECT_EQ(prompts.seen()[0].text, "The Data Has Changed - Save Changes Before Sending ?");
        EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Question);
        EXPECT_EQ(sentLines(), c.sent);
        // CanUndo serves as the changed mark: answering No must leave the edit in place, still
        // unsaved.
        EXPECT_EQ(editor->CanUndo(), c.changedAfter);
        EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
    }
}

TEST_F(MainWindowBlockwiseSend, TheHiddenDebugTerminalKeepsEveryLineRead) {
    window.controls().textboxTerm->setPlainText("left from before");
    folder.write("part.nc", "G1\r\rG2\nM30");
    control(true);
    engine.sendBlockwise(folder.file("part.nc"), false, *window.controls().txtSendWindow);
    // The old text is gone. The two CRs give G1 and an empty line, LF ends G2, and M30 gets a line
    // end although the file has none. The empty line is kept here but not sent, as the next check
    // shows.
    EXPECT_EQ(window.controls().textboxTerm->toPlainText(), "G1\n\nG2\nM30\n");
    EXPECT_EQ(sentLines(), (QByteArrayList{"G1", "G2", "M30"}));
}

TEST_F(MainWindowBlockwiseSend, CancelOnAUsbAdapterShowsTheWaitThenEndsWithEtx) {
    folder.write("part.nc", "G1\nG2\n");
    bool usb = true;
    // The status window asks through this function, so changing `usb` in the loop is enough to
    // switch the kind of adapter.
    status.setPortIsUsb([&usb] { return usb; });
    for (const bool onUsb : {true, false}) {
        SCOPED_TRACE(onUsb);
        usb = onUsb;
        from = port.wire().size();
        control(false); // a control that never answers holds the send until Cancel
        auto pressed = std::make_shared<bool>(false);
        QString waitShown;
        clock.onAdvance([&, pressed](std::chrono::milliseconds) {
            // Acts once, and only after six bytes of this send have gone out, so that Cancel meets
            // a send already under way.
            if (*pressed || port.wire().size() < from + 6)
                return;
            *pressed = true;
            // The click is put off to the event loop, so it does not run inside the clock's
            // callback. The inner timer is set before the click because a modal wait would block
            // the line after it; it then fires in the wait's own event loop.
            QTimer::singleShot(0, &status, [&] {
                // The cancel wait is modal: it is closed here as soon as it shows.
                QTimer::singleShot(0, &status, [&] {
                    if (auto* wait = qobject_cast<frmWaitCancel*>(QApplication::activeModalWidget())) {
                        waitShown = wait->windowTitle();
                        wait->accept();
                    }
                });
                status.Command1()->click();
            });
        });
        engine.sendBlockwise(folder.file("part.nc"), false, *window.controls().txtSendWindow);
        // Without USB no wait window is found, so the title stays empty.
        EXPECT_EQ(waitShown, onUsb ? "Cancelling Transfer [USB Port]" : "");
        // G2 never goes out, because G1 was not acknowledged.
        EXPECT_EQ(sentLines(), QByteArrayList{"G1"});
        EXPECT_EQ(port.wire().mid(from).right(1), QByteArray(1, ETX));
        EXPECT_EQ(engine.lastOutcome, SendOutcome::cancelled);
        EXPECT_EQ(programState().transferMode, -1);
    }
}
