// The reception end to end: the real port over a pseudo-terminal, the simulated control punching at full
// speed, the timers running on the event loop.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/Reception.h"
#include "support/FileSizeLimit.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

// A window with the two timers; the silence timer ticks every 250 ms, so the five ticks of silence pass in
// little over a second.
class TimedWindow final : public ReceptionWindow {
public:
    // Each timeout runs the matching method of the reception on the event loop. Nothing ticks
    // until the reception itself asks for it through setReceiveTimers.
    explicit TimedWindow(Reception& reception) {
        QObject::connect(&polling, &QTimer::timeout, &reception, &Reception::timReceiveFile_Timer);
        QObject::connect(&silence, &QTimer::timeout, &reception, &Reception::Timer1_Timer);
    }
    bool chkCanWIni() override { return true; }
    void setReceiveButton(const QString&, const QString&) override {}
    void showReceiveLayout(bool) override { shown.clear(); }
    void setToolBarForReceiving(bool) override {}
    // Keeps the last 100 bytes of the piece and drops what was shown before, so the text does not
    // grow with a long reception.
    void formatDebugText(const QByteArray& data, bool) override { shown = QString::fromLatin1(data.right(100)); }
    QString terminalText() const override { return shown; }
    void setReceiveTimers(bool on, int ms, bool end) override {
        on ? polling.start(ms) : polling.stop();
        end ? silence.start(250) : silence.stop();
    }
    QTimer polling, silence;
    QString shown;
};

// A reception into O1.nc over the pseudo-terminal, which holds an older program.
class ReceptionEnding : public ::testing::Test {
protected:
    // The port must exist before the layer, and both before the reception, which is built on them;
    // the window comes last because it connects its timers to the reception. The members are
    // declared in the same order, so they are destroyed the other way round.
    ReceptionEnding() {
        SaveSettingX("Ports", "COM1", control.devicePath());
        test::storeMachineKeys({{"WaitAfterReceive", "0"}});
        folder.write("O1.nc", "%\r\nO1\r\nM30\r\n%\r\n");
        port = makeSerialPort();
        layer = std::make_unique<PortLayer>(*port);
        receptionOwner = std::make_unique<Reception>(*port, *layer);
        reception = receptionOwner.get();
        window = std::make_unique<TimedWindow>(*reception);
        reception->setWindow(window.get());
        QObject::connect(reception, &Reception::finished, [this](const ReceptionOutcome& o) { outcome = o; });
    }
    // Waits (running the event loop) until the condition holds; false when the time is up.
    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 60s) {
        QDeadlineTimer deadline(limit);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // The condition is asked once more after the loop, so one that became true during the last
        // round still counts when the time is up.
        return condition();
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    test::SimulatedControl control;
    std::unique_ptr<platform::SerialPort> port;
    std::unique_ptr<PortLayer> layer;
    std::unique_ptr<Reception> receptionOwner;
    Reception* reception = nullptr;
    std::unique_ptr<TimedWindow> window;
    std::optional<ReceptionOutcome> outcome;
};

} // namespace

TEST_F(ReceptionEnding, AHangUpEndsTheReceptionAtOnceKeepsWhatCameAndLeavesTheTargetAlone) {
    const QByteArray part = "%\nO2\nN1 G00 X10.\nN2 G01 Y5. F300\n";
    reception->receiveFileToDisk(false, folder.file("O1.nc"));
    ASSERT_TRUE(port->isOpen());
    control.send(part);
    ASSERT_TRUE(waitUntil([&] { return reception->receivedByteCount() == part.size(); }));
    control.hangUp();
    // At once: long before the five seconds of silence would have ended it.
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 4s));

    // The kind tells an end by the lost line from an end by silence, which would have filed the
    // program over O1.nc.
    EXPECT_EQ(outcome->kind, ReceptionOutcome::Kind::lineLost);
    EXPECT_TRUE(outcome->reason.contains("lost")) << qPrintable(outcome->reason);
    EXPECT_EQ(folder.read("O1.nc"), "%\r\nO1\r\nM30\r\n%\r\n");
    EXPECT_EQ(outcome->keptIn, folder.file("O1.nc.received"));
    EXPECT_EQ(folder.read("O1.nc.received"), part); // as it came, nothing cleaned
    EXPECT_TRUE(mainWindow.loggedFiles.isEmpty());
    EXPECT_TRUE(prompts.lastText().contains("The Last Data May Be Missing")) << qPrintable(prompts.lastText());
    EXPECT_TRUE(prompts.lastText().contains(folder.file("O1.nc.received")));
    EXPECT_EQ(mainWindow.statusTexts.last(), "Receive Failed: " + outcome->reason);
    EXPECT_FALSE(reception->receiving());
    EXPECT_EQ(programState().transferMode, -1);
}

TEST_F(ReceptionEnding, AWriteThatFailsEndsTheReceptionWithTheSystemsReasonAndNeverReplacesTheTarget) {
    // With at least 200,000 bytes against a limit of 65,536 the write fails in the middle of the
    // program.
    QByteArray program = "%\n";
    for (int n = 1; program.size() < 200'000; ++n)
        program += "N" + QByteArray::number(n) + " G01 X" + QByteArray::number(n % 997) + ".25 F1200\n";
    // Retry meets the same wall; Cancel gives up.
    prompts.answer(platform::Answer::Retry);
    prompts.answer(platform::Answer::Cancel);
    {
        // The limit holds for this block alone: it covers the whole reception, the keeping of the
        // data included, and is gone when the results are read.
        test::FileSizeLimit limit(64 * 1024);
        reception->receiveFileToDisk(false, folder.file("O1.nc"));
        ASSERT_TRUE(port->isOpen());
        control.send(program);
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    }

    EXPECT_EQ(outcome->kind, ReceptionOutcome::Kind::writeFailed);
    EXPECT_EQ(outcome->reason, "File too large");
    ASSERT_GE(prompts.seen().size(), 3u);
    EXPECT_EQ(prompts.seen()[0].text, "File too large");
    EXPECT_EQ(prompts.seen()[0].buttons, platform::Buttons::RetryCancel);
    EXPECT_EQ(prompts.seen()[1].text, "File too large");
    EXPECT_EQ(folder.read("O1.nc"), "%\r\nO1\r\nM30\r\n%\r\n");
    // Everything up to the limit is kept, in order, under a name the last message gives.
    EXPECT_EQ(outcome->keptIn, folder.file("O1.nc.received"));
    // The kept lines still end with LF alone: these are the first 65,536 bytes as sent, before the
    // cleaning that would add a CR to each line.
    EXPECT_EQ(folder.read("O1.nc.received"), program.left(64 * 1024));
    EXPECT_TRUE(prompts.lastText().contains(outcome->keptIn)) << qPrintable(prompts.lastText());
    EXPECT_TRUE(mainWindow.loggedFiles.isEmpty());
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(reception->receiving());
}

TEST(ReceptionOverPty, AMegabytePunchedAtFullSpeedArrivesWholeThroughASmallBuffer) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    test::SimulatedControl control;
    control.honourXonXoff(true);
    SaveSettingX("Ports", "COM1", control.devicePath());
    // Handshaking 1 with FlowMethod 0 makes the program itself send XOFF and XON, and the control
    // was told above to honour them. Both sides are needed, since the small input buffer relies on
    // this exchange.
    test::storeMachineKeys({{"Handshaking", "1"},
                            {"FlowMethod", "0"},
                            {"InBufferSize", "0"},
                            {"WaitAfterReceive", "0"},
                            {"RefreshRate", "9"}});
    auto port = makeSerialPort();
    PortLayer layer(*port);
    Reception reception(*port, layer);
    TimedWindow window(reception);
    reception.setWindow(&window);

    // Both texts are built together: the control sends lines ended by LF, the filed program has CR
    // LF. The running block number makes each line different, so a lost or repeated piece shows in
    // the comparison.
    QByteArray program = "%\n";
    QByteArray expected = "%\r\n";
    for (int n = 1; expected.size() < 1'000'000; ++n) {
        const QByteArray block = "N" + QByteArray::number(n) + " G01 X" + QByteArray::number(n % 997) + ".25 F1200";
        program += block + "\n";
        expected += block + "\r\n";
    }
    QEventLoop loop;
    // Connected before the reception starts, so its end cannot be missed. The timer below is a
    // backstop: if it ends the loop, the reception is still under way and the first check after
    // the loop fails.
    QObject::connect(&reception, &Reception::finished, &loop, &QEventLoop::quit);
    reception.receiveFileToDisk(false, folder.file("big.nc"));
    ASSERT_TRUE(port->isOpen());
    control.send(program);
    QTimer::singleShot(120s, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_FALSE(reception.receiving());
    // The count is of bytes from the line, so it equals the size sent, without the CRs added by
    // cleaning.
    EXPECT_EQ(reception.receivedByteCount(), program.size());
    // Compared as a truth value, since a failed EXPECT_EQ would print both megabyte texts.
    EXPECT_TRUE(folder.read("big.nc") == expected);
    const QByteArray seen = control.received();
    // 0x13 is XOFF and 0x11 is XON. The XOFF shows that the buffer came close to full, and the XON
    // behind it that the control was let go again.
    const qsizetype xoff = seen.indexOf('\x13');
    ASSERT_GE(xoff, 0);
    EXPECT_GT(seen.indexOf('\x11', xoff), xoff);
    EXPECT_TRUE(prompts.seen().empty());
}
