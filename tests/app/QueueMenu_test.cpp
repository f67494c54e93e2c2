// "&Queue Files" of the main window: the queue window over the find window, and its DNC running the queue
// through the main window's run.
#include "app/TerminalQueueCommands.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "transmit/QueueRun.h"
#include "transmit/SendQueue.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Stands in for the real sending side so that the run touches no serial port. Every send answers
// completed, a stop is never requested, and the two public members keep what the test compares
// afterwards.
class RecordingQueueSend final : public QueueSendLink {
public:
    SendOutcome sendFileNoWindow(const QString& path) override {
        // Only the part after the last slash is kept, so a path ending in "/A.nc" is recorded as
        // "A.nc" and the expectation does not depend on the temporary folder.
        sent << path.section('/', -1);
        return SendOutcome::completed;
    }
    bool batchStopRequested() const override { return false; }
    void clearBatchStop() override {}
    bool closeComPort() override {
        ++closed;
        return true;
    }
    QStringList sent;
    int closed = 0;
};

} // namespace

TEST(QueueMenu, QueueFilesHidesTheFindWindowAndItsDncRunsTheQueue) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    programState().settingsFile = TheIni();
    folder.write("A.nc", "G1\n");
    programState().queueFormActive = true;
    storeMachineQueue("Machine1", {{folder.file("A.nc"), "2"}}, 0);
    programState().queueFormActive = false;

    frmTerminal window;
    RecordingQueueSend sender;
    TerminalQueueCommands commands(window, sender);
    QStringList order;
    // The hider and the dialog step below append to the same list, so one comparison proves both
    // that each happened and which came first.
    window.setFindWindowHider([&order] { order << "find window hidden"; });
    QAction* item = window.controls().menuItems.value("mnuScheduler");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_TRUE(item->isEnabled());

    test::ModalDriver driver;
    // The step has to be registered before the trigger, because the expectations directly after it
    // need the dialog to have been handled already.
    driver.then([&order](QWidget* dialog) {
        order << dialog->objectName();
        dialog->findChild<QPushButton*>("Command1(3)")->click(); // DNC
    });
    programState().findWindowShown = true;
    item->trigger();
    EXPECT_EQ(order, (QStringList{"find window hidden", "frmQueue"}));
    // The single stored entry carries the count "2", so the file goes out twice, while the port is
    // closed once for the whole run.
    EXPECT_EQ(sender.sent, (QStringList{"A.nc", "A.nc"}));
    EXPECT_EQ(sender.closed, 1);
    EXPECT_TRUE(readMachineQueue("Machine1").isEmpty()) << "the run's clean-up stands";
    EXPECT_TRUE(driver.allStepsDone());
}
