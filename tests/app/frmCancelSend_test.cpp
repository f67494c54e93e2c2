// The send status window offscreen: its layouts, buttons, the USB countdown and the minimise rules.
#include "app/frmCancelSend.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/ProgressBox.h"
#include "platform/FakeSerialPort.h"
#include "platform/SerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// The member order matters: engine is built on port, layer and hidden, and window on engine, so
// each must be declared after what it refers to. They are destroyed in the reverse order, window
// first.
class CancelSendTest : public ::testing::Test {
public:
    // Gives a request that is valid for each layout number. A test that needs something else
    // changes single fields of the result before it passes it to prepare().
    SendStatusLink::Start start(int layout) {
        SendStatusLink::Start s;
        s.caption = "Sending File To Lathe";
        s.fileName = "part.nc";
        s.totalBlocks = 12;
        s.layout = layout;
        s.continueText = ">> Continue";
        return s;
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    platform::FakeSerialPort port;
    PortLayer layer{port};
    platform::EditControl hidden;
    SendEngine engine{port, layer, hidden};
    frmCancelSend window{engine};
};

} // namespace

// Layouts 0 to 3 each have the frame of the same index. Layout 4 has none, and there even show()
// must leave the window hidden.
TEST_F(CancelSendTest, EachLayoutShowsItsOwnFrameAndNoneShowsNothing) {
    const struct {
        int layout;
        // These are object names, looked up with findChild. The index in brackets is part of the
        // name, so a renamed control fails the lookup instead of being skipped.
        std::vector<const char*> visible; // controls shown besides the frame
    } cases[] = {
        {0, {"Label2(1)", "Label2(2)", "Label2(3)", "Label2(6)", "Label2(5)", "Label2(4)", "picture1(0)"}},
        {1, {"picture1(1)"}},
        {2, {"picture1(2)", "Label2(0)"}},
        {3, {"picture1(3)", "Text1", "Label2(7)"}},
        {4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        window.prepare(start(c.layout));
        window.show();
        EXPECT_EQ(window.isVisible(), c.layout < 4);
        // For layout 4 no i matches, so the same comparison demands that all four frames are
        // hidden.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window.Frame1(i)->isVisible(), i == c.layout) << i;
        for (const char* name : c.visible) {
            auto* control = window.findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(control->isVisible()) << name;
        }
        // The buttons sit below the frame shown.
        if (c.layout < 4) {
            // mapTo turns the button's own origin into window coordinates, so its top edge can be
            // compared with the frame's bottom edge even if the button sits inside another
            // container.
            EXPECT_GT(window.Command1()->mapTo(&window, QPoint()).y(), window.Frame1(c.layout)->geometry().bottom());
        }
        window.unload();
    }
    window.prepare(start(0));
    EXPECT_EQ(window.Label2(1)->text(), "part.nc");
    EXPECT_EQ(window.Label2(6)->text(), "12");
    auto fromDisk = start(3);
    // A total of -1 stands for a count that is not known. The label must then be empty, neither
    // "-1" nor the 12 left by the prepare() before.
    fromDisk.totalBlocks = -1;
    window.prepare(fromDisk);
    EXPECT_EQ(window.Label2(6)->text(), "");
}

TEST_F(CancelSendTest, ProgressBlocksAndTheIndicatorGoToTheLayoutShown) {
    window.prepare(start(3));
    window.updateProgress(42);
    EXPECT_EQ(window.picture1(3)->text(), "42%");
    // Layout 3 is on show, so the percentage belongs to picture1(3) and the bar of layout 0 must
    // stay untouched.
    EXPECT_FALSE(window.picture1(0)->hasBar());
    // The byte E9 is a complete character in Latin-1 but broken UTF-8 on its own, so a wrong
    // decoding of the block shows up in the comparisons below.
    window.showBlock(7, "G01 X\xe9");
    // Label2(3) and Label2(5) are shown with layout 0, yet they are filled while layout 3 is up:
    // block number and text go to the labels as well as to the data pane.
    EXPECT_EQ(window.Label2(3)->text(), "7");
    EXPECT_EQ(window.Label2(5)->text(), QString::fromLatin1("G01 X\xe9"));
    EXPECT_EQ(window.Text1()->toPlainText(), QString::fromLatin1("G01 X\xe9"));
    // The data pane keeps the latest blocks only.
    for (int i = 0; i < 5000; ++i)
        window.showBlock(i, "N" + QByteArray::number(i) + " G01 X10.");
    // The 5000 blocks come to 68,890 characters even without line breaks, so the bound of 16,100
    // holds only if old text is dropped while new blocks arrive.
    EXPECT_LT(window.Text1()->document()->characterCount(), 16000 + 100);
    // The last block must still end the text, which shows that the trimming takes from the front.
    EXPECT_TRUE(window.Text1()->toPlainText().endsWith("N4999 G01 X10."));

    window.updateIndicator(false, "Error - Check Your CNC Property Settings");
    EXPECT_EQ(window.Label2(4)->text(), "Error - Check Your CNC Property Settings");
    EXPECT_EQ(window.windowTitle(), "Error - Check Your CNC Property Settings");
    EXPECT_EQ(window.Label2(4)->palette().color(QPalette::Window), QColor(255, 0, 0));
    window.updateIndicator(true, "Sending File");
    EXPECT_EQ(window.Label2(4)->palette().color(QPalette::Window), QColor(0, 255, 0));
}

TEST_F(CancelSendTest, ContinueReleasesTheWaitAndAnXonWait) {
    // Handshaking mode 1 is the one case where the click also ends the XON wait (1 becomes 0) and
    // announces the sending. Mode 2 empties the indicator and leaves the wait, and mode 0 changes
    // neither.
    const struct {
        short handshaking;
        const char* indicator;
        int waitForXonAfter;
    } cases[] = {{1, "Sending File", 0}, {2, "", 1}, {0, "before", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handshaking);
        programState().handshakingMode = c.handshaking;
        // The three cases share one engine, so both flags are set back here. Otherwise
        // continuePressed would still be true from the case before and its check would prove
        // nothing.
        engine.continuePressed = false;
        engine.waitForXon = 1;
        auto s = start(0);
        s.continueText = ">> Get CNC Ready Then Click";
        s.continueEnabled = true;
        window.prepare(s);
        // The text "before" is a marker: it tells an indicator that the click left alone (mode 0)
        // from one that it emptied (mode 2).
        window.updateIndicator(true, "before");
        window.cmdOverride()->click();
        EXPECT_TRUE(engine.continuePressed);
        EXPECT_FALSE(window.cmdOverride()->isEnabled());
        // The special prompt serves for one click. Afterwards the button is disabled and carries
        // its usual text again.
        EXPECT_EQ(window.cmdOverride()->text(), ">> Continue");
        EXPECT_EQ(window.Label2(4)->text(), QLatin1String(c.indicator));
        EXPECT_EQ(engine.waitForXon, c.waitForXonAfter);
    }
}

TEST_F(CancelSendTest, CancelStopsTheSendAndTheRun) {
    window.prepare(start(2));
    // No real send runs here. The flag is set by hand so that the click has something to clear.
    engine.sendInProgress = true;
    window.Command1()->click();
    EXPECT_TRUE(programState().stopRequested);
    EXPECT_TRUE(engine.batchStopRequested);
    EXPECT_FALSE(engine.sendInProgress);
}

TEST_F(CancelSendTest, CancelOnAUsbPortStopsAtOnceThenCountsDown) {
    // The answer is injected, so the fake port takes the USB path without a device.
    window.setPortIsUsb([] { return true; });
    window.prepare(start(2));
    engine.sendInProgress = true;
    QStringList seen;
    bool stoppedBeforeCountdown = false;
    // The click further down does not return while the modal countdown is up, so this has to be
    // queued first. The dialog's own event loop then runs it.
    QTimer::singleShot(0, [&] {
        auto* wait = qobject_cast<frmWaitCancel*>(QApplication::activeModalWidget());
        ASSERT_NE(wait, nullptr);
        // The flags are sampled while the dialog is still open. After the click has returned they
        // would no longer show that the stop came before the countdown.
        stoppedBeforeCountdown = programState().stopRequested && engine.batchStopRequested;
        seen << wait->windowTitle() << wait->Label1()->text() << wait->Command1()->text();
        // Ticks are called directly, so no real seconds pass. Ticks 1, 2 and 3 give "3secs",
        // "2secs" and "OK"; after ticks 4 and 5 the dialog is still visible, and tick 6 closes it.
        for (int tick = 1; tick <= 3; ++tick) {
            wait->tick();
            seen << wait->Command1()->text();
        }
        seen << wait->Label1()->text() << QString::number(wait->Command1()->isEnabled());
        wait->tick();
        wait->tick();
        seen << QString::number(wait->isVisible());
        wait->tick(); // the sixth second closes it
    });
    window.Command1()->click();
    // This also fails if the queued step never found the dialog, because the variable then keeps
    // its initial false.
    EXPECT_TRUE(stoppedBeforeCountdown);
    EXPECT_EQ(seen, (QStringList{"Cancelling Transfer [USB Port]", "Cancelling CNC Transfer : Please Wait A Moment",
                                 "Cancelling...", "Cancelling (3secs)...", "Cancelling (2secs)...", "OK",
                                 "CNC Transfer Cancelled", "1", "1"}));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CancelSendTest, LosingTheFocusHidesItWhileTheMainWindowIsMinimisedUnlessAStopIsComing) {
    QWidget mainWindow;
    window.followMainWindow(&mainWindow);
    const struct {
        const char* what;
        bool minimised;
        bool stopRequested;
        bool shownAfter;
    } cases[] = {
        {"main window minimised", true, false, false},
        {"a stop is on its way", true, true, true},
        {"main window shown", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        programState().stopRequested = c.stopRequested;
        window.prepare(start(2));
        window.show();
        mainWindow.setWindowState(c.minimised ? Qt::WindowMinimized : Qt::WindowNoState);
        window.show(); // minimised outside a send: the window stayed
        // The event is sent by hand, so the test needs no real change of focus. sendEvent returns
        // after delivery, and the visibility can be read at once.
        QEvent deactivated(QEvent::ActivationChange);
        QApplication::sendEvent(&window, &deactivated);
        EXPECT_EQ(window.isVisible(), c.shownAfter);
        window.unload();
    }
    programState().stopRequested = false;
    // The window is a fixture member and outlives the local mainWindow, so the pointer is
    // withdrawn before that widget is destroyed.
    window.followMainWindow(nullptr);
}

// Rows differ from the first in as little as possible, so each shows one condition. Layout 3
// appears with both DNCStatus values: with "2" the window follows, with "3" it does not, so the
// layout alone does not decide.
TEST_F(CancelSendTest, TheWindowFollowsTheMainWindowsMinimisingOnlyWhileASendRuns) {
    const struct {
        const char* what;
        int layout;
        const char* dncStatus;
        const char* handshaking;
        bool sending;
        bool follows;
    } cases[] = {
        {"large", 2, "2", "1", true, true},
        {"data pane of a send from disk", 3, "2", "1", true, true},
        {"None of a text send", 3, "3", "1", true, false},
        {"None of a send from disk", 4, "3", "1", true, false},
        {"XMODEM has its own display", 2, "2", "4", true, false},
        {"no send", 2, "2", "1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveSettingX("Settings", "DNCStatus", c.dncStatus);
        SaveSettingX("Machine1", "Handshaking", c.handshaking);
        window.prepare(start(c.layout));
        // Starting hidden means that a visible window can only come from the call with false.
        window.hide();
        engine.sendInProgress = c.sending;
        window.setFocusToTransferBox(false);
        EXPECT_EQ(window.isVisible(), c.follows);
        window.show();
        window.setFocusToTransferBox(true);
        // The call with true hides a window that follows. One that does not follow keeps the state
        // show() gave it, and for layout 4 that is hidden in either case.
        EXPECT_EQ(window.isVisible(), !c.follows && c.layout < 4);
        window.unload();
    }
}
