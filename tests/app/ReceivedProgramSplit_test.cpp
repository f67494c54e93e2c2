/*
 * Runs whole receptions through a fake serial port and checks the files, dialogs, log entries and
 * outcome they leave. The fixture joins port, layer, reception and split tool; receive() feeds in
 * the bytes, then moves a virtual clock and calls the timer handlers by hand until the finished
 * signal has been seen. Settings and scripted answers must be in place before receive(), because
 * they are used while it runs.
 */
#include "app/SplitMergeCommands.h"

#include "foundation/ProgramState.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/Reception.h"
#include "support/MachineKeys.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

// Receptions through the fake port, handed to the real split and swap.
class ReceiveAllTest : public ::testing::Test {
protected:
    ReceiveAllTest() {
        QDir().mkpath(out());
        reception.setTools(&tools);
        QObject::connect(&reception, &Reception::finished, [this](const ReceptionOutcome& o) {
            // Counting the signals, instead of setting a flag, lets receive() fail when one
            // reception reports its end twice.
            ++finished;
            outcome = o;
        });
        // Defaults for the tests here; a test stores its own keys afterwards to change single
        // values.
        test::storeMachineKeys({{"WaitAfterReceive", "0"},
                                {"OpenEdAfterReceive", "0"},
                                {"FanucBefore", "1"},
                                {"FanucLaunch", "1"},
                                {"ReceiveDirectory", out().toUtf8().constData()}});
    }
    QString out() const { return folder.file(QStringLiteral("received")); }
    // The machine punches bytes, then falls silent until the reception ends (bounded).
    void receive(const QByteArray& bytes, bool receiveAll, const QString& target = {}) {
        // Reset on each call, so that one test can run several receptions.
        finished = 0;
        // The reception has to be started before the bytes arrive, and the timer handler is then
        // called directly to collect them.
        reception.receiveFileToDisk(receiveAll, target);
        port.receive(bytes);
        reception.timReceiveFile_Timer();
        // At most 60 virtual seconds pass, so a reception that never ends fails the assertion
        // below instead of hanging the test.
        for (int n = 0; n < 60 && !finished; ++n) {
            clock.advance(1s);
            reception.Timer1_Timer();
        }
        ASSERT_EQ(finished, 1);
    }
    // Hidden files are included so that a stray leftover also breaks a comparison; sorting by name
    // keeps the order fixed.
    QStringList received() const { return QDir(out()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
    platform::FakeSerialPort port;
    PortLayer layer{port};
    Reception reception{port, layer};
    ReceivedProgramSplit tools{nullptr, nullptr};
    int finished = 0;
    ReceptionOutcome outcome;
};

} // namespace

TEST_F(ReceiveAllTest, EachProgramIsFiledOnItsOwnAndListed) {
    test::storeMachineKeys({{"FanucAfter", "1"}, {"FanucLaunch", "0"}});
    test::ModalDriver driver;
    QString caption;
    int listed = 0;
    // Queued before receive() because the list window opens during that call; what it showed is
    // kept in locals and checked afterwards.
    driver.then([&](QWidget* list) {
        caption = list->windowTitle();
        listed = list->findChild<QListWidget*>("List1")->count();
        list->findChild<QPushButton*>("Command1")->click();
    });
    receive("%\r\nO1000(FLANGE)\r\nN10 G90\r\n\r\nM30\r\n%\r\nO2000\r\nM30\r\n%\r\n", true);
    EXPECT_EQ(received(), QStringList({"1000.TXT", "2000.TXT"}));
    // The percent lines and the blank line are left out of the filed programs.
    EXPECT_EQ(folder.read("received/1000.TXT"), "O1000(FLANGE)\r\nN10 G90\r\nM30\r\n");
    EXPECT_EQ(folder.read("received/2000.TXT"), "O2000\r\nM30\r\n");
    EXPECT_EQ(caption, "Following Files Have Been Received [2 items]");
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(main.loggedFiles, QStringList({out() + "/1000.TXT", out() + "/2000.TXT"}));
    EXPECT_TRUE(main.fileDialogs.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programState().receiveTempFile));
    EXPECT_FALSE(programState().fanucSplitMode);
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received);
    // The count covers everything that came in: 29 and 12 bytes reach the two files, and the three
    // percent lines (9) and the blank line (2) make up the 52.
    EXPECT_EQ(main.statusTexts.last(), "File Received...[52 Bytes]");
}

TEST_F(ReceiveAllTest, AReceptionWhoseProgramsCollideIsKeptUnderANameTheOperatorGives) {
    prompts.setDefaultAnswer(platform::Answer::Ok);
    main.fileDialogAnswers = {folder.file("all.nc")};
    receive("OAB\nG1\nOCD\nG2\n", true);
    ASSERT_EQ(main.fileDialogs.size(), 1);
    EXPECT_EQ(main.fileDialogs[0].title, "Name The Received CNC File");
    // The text is kept whole in one file, with each bare line feed written as CR LF.
    EXPECT_EQ(folder.read("all.nc"), "OAB\r\nG1\r\nOCD\r\nG2\r\n");
    EXPECT_EQ(main.loggedFiles.last(), folder.file("all.nc"));
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received);
    EXPECT_EQ(outcome.target, folder.file("all.nc"));

    // No program start at all: the same question.
    main.fileDialogs.clear();
    main.fileDialogAnswers = {folder.file("none.nc")};
    receive("G1\r\nM30\r\n", true);
    EXPECT_TRUE(prompts.texts().contains("Error - No Filename Detected\nPlease Give The File A Name"));
    EXPECT_EQ(main.fileDialogs.size(), 1);
    EXPECT_EQ(folder.read("none.nc"), "G1\r\nM30\r\n");
}

TEST_F(ReceiveAllTest, AReceivedProgramGetsTheMachinesProgramLetter) {
    test::storeMachineKeys({{"SwapO", "1"}});
    receive("%\nO1234 (MOLD)\nGOTO1234\nM30\n", false, folder.file("one.nc"));
    // Both letters O on the program number line are swapped, so MOLD in its comment becomes M:LD,
    // while GOTO1234 on the next line stays as it is.
    EXPECT_EQ(folder.read("one.nc"), "%\r\n:1234 (M:LD)\r\nGOTO1234\r\nM30\r\n");
}
