// The restart, the custom string and the scanner end to end: the real port over a pseudo-terminal against the
// simulated control.
#include "foundation/ProgramState.h"
#include "foundation/RestartChooserLink.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "transmit/CustomStringSend.h"
#include "transmit/SendEngine.h"
#include "transmit/SendRuns.h"
#include "transmit/ui/frmScanCode.h"

#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace std::chrono_literals;
using Control = test::SimulatedControl;

namespace {

// Send To CNC of the restart dialog at a chosen block: the restart file is the safe-start code, a CR LF, and
// the program from the start of that line; the safe-start code goes to the hidden send control.
class RestartAtBlock final : public RestartChooserLink {
public:
    RestartAtBlock(platform::EditControl& txtSendWindow, QString folder, QByteArray safeStart, int block)
        : txtSendWindow_(txtSendWindow), folder_(std::move(folder)), safeStart_(std::move(safeStart)), block_(block) {}

    RestartChoice chooseRestart(const QString& programPath, bool) override {
        QFile in(programPath);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        RestartChoice choice;
        choice.programPath = programPath;
        choice.loadedProgram = in.readAll();
        choice.restartBlock = block_;
        qsizetype start = 0;
        for (int line = 1; line < block_; ++line)
            start = choice.loadedProgram.indexOf('\n', start) + 1;
        choice.restartFile = AddDirSep(QString(folder_)) + programState().machineSection + "-ToolBreak.$$$";
        QFile out(choice.restartFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        out.write(safeStart_ + "\r\n" + choice.loadedProgram.mid(start));
        txtSendWindow_.SetText(safeStart_);
        return choice;
    }

private:
    platform::EditControl& txtSendWindow_;
    QString folder_;
    QByteArray safeStart_;
    int block_;
};

class SendRunsOverPty : public ::testing::Test {
protected:
    SendRunsOverPty() { SaveSettingX("Ports", "COM1", control.devicePath()); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    Control control;
    std::unique_ptr<platform::TermiosSerialPort> port = makeSerialPort();
    PortLayer layer{*port};
    platform::EditControl txtSendWindow;
    SendEngine engine{*port, layer, txtSendWindow};
    EngineSendRun run{engine, layer};
};

QByteArray block(int n) {
    return "N" + QByteArray::number(n * 10) + " G1 X" + QByteArray::number(n) + ".5";
}

} // namespace

TEST_F(SendRunsOverPty, ARestartSendsTheSafeStartLinesThenExactlyTheProgramFromTheChosenBlock) {
    QByteArray program;
    for (int n = 1; n <= 50; ++n)
        program += block(n) + "\n";
    folder.write("part.nc", program);
    const QByteArray safeStart = "G0 G90\nM3 S1200";
    for (const int chosen : {1, 2, 40}) {
        for (const bool open : {true, false}) {
            SCOPED_TRACE(QStringLiteral("block %1 from %2").arg(chosen).arg(open ? "window" : "disk").toStdString());
            platform::EditControl window;
            ASSERT_TRUE(window.LoadFromFile(folder.file("part.nc")));
            window.SetTag(folder.file("part.nc"));
            const CurrentWindow current{&window, open ? folder.file("part.nc") : folder.file("other.nc")};
            RestartAtBlock dialog(txtSendWindow, folder.home(), safeStart, chosen);
            mainWindow.fileDialogAnswers = {folder.file("part.nc")};
            const qint64 before = control.receivedCount();

            safeRestart(run, &dialog, current, "Mill");

            QByteArray expected = "G0 G90\r\nM3 S1200\r\n";
            for (int n = chosen; n <= 50; ++n)
                expected += block(n) + "\r\n";
            ASSERT_TRUE(control.waitForBytes(before + expected.size()));
            EXPECT_EQ(control.received().mid(before), expected);
            EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
        }
    }
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(SendRunsOverPty, APauseInACustomStringHoldsTheLineForItsTime) {
    // The pause counts from when A has left the port, however long the line held it: the machine holds the line
    // with XOFF before the send and lets it go a while into it.
    port->setHandshaking(platform::handshakeXonXoff);
    ASSERT_TRUE(port->setOpen(true));
    control.send("\x13");
    ASSERT_TRUE(control.waitForEvent(Control::Event::OutputStopped));
    CustomStringSend sender(*port);
    qint64 heardWhileHeld = -1;
    std::chrono::steady_clock::time_point released{};
    QTimer::singleShot(200, [&] {
        heardWhileHeld = control.receivedCount();
        released = std::chrono::steady_clock::now();
        control.send("\x11");
    });
    sender.send("65,!300,66", true, 0, false);
    ASSERT_TRUE(control.waitForBytes(2));
    EXPECT_EQ(heardWhileHeld, 0);
    EXPECT_EQ(control.received(), "AB");
    const auto arrivals = control.arrivals();
    ASSERT_EQ(arrivals.size(), 2u);
    // A left the port after the XON and the pause began after that: B comes at least the pause after the XON,
    // however late the control's thread reads either byte on a loaded machine. The program's clock counts whole
    // milliseconds, so the pause may end up to one short of 300 as this finer clock sees it.
    EXPECT_GE(arrivals[1].at - released, 299ms);
    EXPECT_LT(arrivals[1].at - released, 5s);
}

TEST_F(SendRunsOverPty, AScannedNameReachesTheControl) {
    folder.write("O1001.nc", "O1001\nG1 X1\nM30\n");
    SaveSettingX("Machine1", "SendDirectory", folder.home() + "/");
    bool hiddenDuringSend = false;
    frmScanCode* scanner = nullptr;
    frmScanCode window(
        [&](const QString& path) {
            hiddenDuringSend = !scanner->isVisible();
            run.sendFileNoWindow(path);
            scanner->Command1_Click(); // the operator is done after this one
        },
        nullptr);
    scanner = &window;
    QTimer::singleShot(0, &window, [&] { window.Text1->setText("O1001.nc"); });
    window.run();
    EXPECT_TRUE(hiddenDuringSend);
    const QByteArray expected = "O1001\r\nG1 X1\r\nM30\r\n";
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);
    EXPECT_TRUE(prompts.seen().empty());
}
