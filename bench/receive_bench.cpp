// The polled reception over a pseudo-terminal: a 20 MB program punched by the simulated control as fast as
// the line takes it, received into the reception file with the debug text box showing it; against socat
// copying the same bytes from a pseudo-terminal into a file, both files checked byte for byte against what was
// punched. Reports the rate of both (and their ratio), the
// CPU seconds per MB of the reception, and the longest stall of the event loop while it ran. Then the
// post-processing of the received file on the whole-file and the piecewise path. BENCH_ECHO_OFF=1 receives
// without showing the data (the machine's EchoReceive off).
#include "ProcessMeasure.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/ProgramFolders.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/ReceivedFileProcessing.h"
#include "seriallink/Reception.h"
#include "seriallink/ui/TransferDisplay.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace lumvo;

namespace {

constexpr qsizetype punchSize = 20 * 1024 * 1024;

QByteArray programBytes() {
    QByteArray bytes;
    bytes.reserve(punchSize);
    for (int n = 0; bytes.size() < punchSize; ++n)
        bytes += "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 500) + ".125 Y-12.5 F800\n";
    bytes.truncate(punchSize);
    return bytes;
}

using bench::processCpuSeconds;

// The main window's part: the timers and a real debug text box.
class BenchWindow final : public ReceptionWindow {
public:
    explicit BenchWindow(Reception& reception) {
        QObject::connect(&polling, &QTimer::timeout, &reception, &Reception::timReceiveFile_Timer);
        QObject::connect(&silence, &QTimer::timeout, &reception, &Reception::Timer1_Timer);
    }
    bool chkCanWIni() override { return true; }
    void setReceiveButton(const QString&, const QString&) override {}
    void showReceiveLayout(bool) override { box.clear(); }
    void setToolBarForReceiving(bool) override {}
    void formatDebugText(const QByteArray& data, bool binary) override { lumvo::formatDebugText(box, data, binary); }
    QString terminalText() const override { return box.toPlainText(); }
    void setReceiveTimers(bool on, int ms, bool end) override {
        on ? polling.start(ms) : polling.stop();
        end ? silence.start(1000) : silence.stop();
    }
    QTimer polling, silence;
    QPlainTextEdit box;
};

void BM_ReceiveFromControl(benchmark::State& state) {
    const QByteArray program = programBytes();
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    prompts.setDefaultAnswer(platform::Answer::No);
    test::SimulatedControl control;
    SaveSettingX("Ports", "COM1", control.devicePath());
    SaveSettingX("Machine1", "iBaudrate", "12");
    if (qEnvironmentVariableIsSet("BENCH_ECHO_OFF"))
        SaveSettingX("Machine1", "EchoReceive", "0");
    auto port = makeSerialPort();
    PortLayer layer(*port);
    Reception reception(*port, layer);
    BenchWindow window(reception);
    reception.setWindow(&window);

    for (auto _ : state) {
        reception.receiveFileToDisk(false, folder.file("big.nc"));
        if (!port->isOpen()) {
            state.SkipWithError("port did not open");
            return;
        }
        // The event loop's pulse: a 5 ms timer whose longest gap is the longest stall.
        QElapsedTimer since;
        qint64 longestGap = 0;
        QTimer pulse;
        QObject::connect(&pulse, &QTimer::timeout, [&] { longestGap = std::max(longestGap, since.restart()); });
        QEventLoop loop;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (reception.receivedByteCount() >= program.size())
                loop.quit();
        });
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer elapsed;
        elapsed.start();
        since.start();
        pulse.start(5);
        watch.start(20);
        control.send(program);
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpuBefore;
        pulse.stop();
        watch.stop();
        if (reception.receivedByteCount() != program.size()) {
            state.SkipWithError("not everything arrived");
            return;
        }
        // What the reception wrote, not only how much: the working file holds every byte as it came.
        QFile working(programState().receiveTempFile);
        if (!working.open(QIODevice::ReadOnly) || working.readAll() != program) {
            state.SkipWithError("the reception's file differs from what the control punched");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["MB_per_s"] = double(program.size()) / 1e6 / seconds;
        state.counters["cpu_s_per_MB"] = cpu / (double(program.size()) / 1e6);
        state.counters["longest_stall_ms"] = double(longestGap - 5);
        reception.receiveFileToDisk(false); // Stop; the data are not kept (answered No)
        control.clear();
    }
}
BENCHMARK(BM_ReceiveFromControl)->Iterations(2)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SocatFromPseudoTerminalToFile(benchmark::State& state) {
    const QByteArray program = programBytes();
    QTemporaryDir dir;
    const QString file = dir.path() + "/received.nc";
    for (auto _ : state) {
        test::PtyPair pty;
        QProcess socat;
        socat.start("socat", {"-u", "OPEN:" + pty.slavePath() + ",rawer", "CREATE:" + file});
        if (!socat.waitForStarted(10000)) {
            state.SkipWithError("socat did not start");
            return;
        }
        QElapsedTimer elapsed;
        elapsed.start();
        qsizetype sent = 0;
        while (sent < program.size()) {
            pollfd p{pty.master(), POLLOUT, 0};
            if (::poll(&p, 1, 10000) <= 0)
                break;
            const ssize_t n = ::write(pty.master(), program.constData() + sent, size_t(program.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        while (QFileInfo(file).size() < program.size() && elapsed.elapsed() < 60000)
            QThread::msleep(1);
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        state.counters["MB_per_s"] = double(program.size()) / 1e6 / (double(elapsed.nsecsElapsed()) / 1e9);
        socat.kill();
        socat.waitForFinished();
        QFile copy(file);
        if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != program) {
            state.SkipWithError("socat's file differs from what was written");
            return;
        }
        QFile::remove(file);
    }
}
BENCHMARK(BM_SocatFromPseudoTerminalToFile)->Iterations(2)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PostProcessing(benchmark::State& state) {
    const bool piecewise = state.range(0) != 0;
    QByteArray received = programBytes();
    test::TempProgramFolder folder;
    ReceiveRules rules;
    rules.eobReceive = 0;
    rules.headerReceive = 'N' + 1;
    rules.unwanted = {"F800", "Y-12.5 "};
    rules.chunked = piecewise;
    for (auto _ : state) {
        state.PauseTiming();
        folder.write("received.tmp", received);
        state.ResumeTiming();
        processReceivedFile(folder.file("received.tmp"), rules);
    }
    state.SetBytesProcessed(state.iterations() * received.size());
    state.SetLabel(piecewise ? "piecewise" : "whole file");
}
BENCHMARK(BM_PostProcessing)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
