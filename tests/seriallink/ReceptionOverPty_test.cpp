// The reception end to end: the real port over a pseudo-terminal, the simulated control punching at full
// speed, the timers running on the event loop.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/Reception.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

// A window with the two timers; the silence timer ticks every 250 ms, so the five ticks of silence pass in
// little over a second.
class TimedWindow final : public ReceptionWindow {
public:
    explicit TimedWindow(Reception& reception) {
        QObject::connect(&polling, &QTimer::timeout, &reception, &Reception::timReceiveFile_Timer);
        QObject::connect(&silence, &QTimer::timeout, &reception, &Reception::Timer1_Timer);
    }
    bool chkCanWIni() override { return true; }
    void setReceiveButton(const QString&, const QString&) override {}
    void showReceiveLayout(bool) override { shown.clear(); }
    void setToolBarForReceiving(bool) override {}
    void formatDebugText(const QByteArray& data, bool) override { shown = QString::fromLatin1(data.right(100)); }
    QString terminalText() const override { return shown; }
    void setReceiveTimers(bool on, int ms, bool end) override {
        on ? polling.start(ms) : polling.stop();
        end ? silence.start(250) : silence.stop();
    }
    QTimer polling, silence;
    QString shown;
};

} // namespace

TEST(ReceptionOverPty, AMegabytePunchedAtFullSpeedArrivesWholeThroughASmallBuffer) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    test::SimulatedControl control;
    control.honourXonXoff(true);
    SaveSettingX("Ports", "COM1", control.devicePath());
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

    QByteArray program = "%\n";
    QByteArray expected = "%\r\n";
    for (int n = 1; expected.size() < 1'000'000; ++n) {
        const QByteArray block = "N" + QByteArray::number(n) + " G01 X" + QByteArray::number(n % 997) + ".25 F1200";
        program += block + "\n";
        expected += block + "\r\n";
    }
    QEventLoop loop;
    QObject::connect(&reception, &Reception::finished, &loop, &QEventLoop::quit);
    reception.receiveFileToDisk(false, folder.file("big.nc"));
    ASSERT_TRUE(port->isOpen());
    control.send(program);
    QTimer::singleShot(120s, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_FALSE(reception.receiving());
    EXPECT_EQ(reception.receivedByteCount(), program.size());
    EXPECT_TRUE(folder.read("big.nc") == expected);
    const QByteArray seen = control.received();
    const qsizetype xoff = seen.indexOf('\x13');
    ASSERT_GE(xoff, 0);
    EXPECT_GT(seen.indexOf('\x11', xoff), xoff);
    EXPECT_TRUE(prompts.seen().empty());
}
