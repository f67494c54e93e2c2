// The line-by-line text send over a pseudo-terminal to the simulated control reading at full speed: lines per
// second, CPU seconds per MB (the whole process, the control's reader thread included) and the mean gap
// between lines; and the CPU the send uses while the control holds it with XOFF for 10 s.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/EditControl.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray program(qint64 size, int* lines) {
    QByteArray bytes;
    bytes.reserve(size + 64);
    int n = 0;
    while (bytes.size() < size) {
        ++n;
        bytes += "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 500) + ".125 Y-12.5 F800\n";
    }
    *lines = n;
    return bytes;
}

struct SendSetup {
    test::TempProgramFolder folder;
    test::SimulatedControl control;
    std::unique_ptr<platform::TermiosSerialPort> port;
    std::unique_ptr<PortLayer> layer;
    platform::EditControl hidden;
    std::unique_ptr<SendEngine> engine;
    SendSetup() {
        SaveSettingX("Ports", "COM1", control.devicePath());
        SaveSettingX("Machine1", "iBaudrate", "12"); // the fastest rate of the list
        SaveSettingX("Machine1", "WaitAfterSending", "31");
        port = makeSerialPort();
        layer = std::make_unique<PortLayer>(*port);
        engine = std::make_unique<SendEngine>(*port, *layer, hidden);
    }
    void send(const QByteArray& bytes) {
        folder.write("part.nc", bytes);
        QString path = folder.file("part.nc");
        int blocks = 0;
        engine->sendTextBlock(path, false, hidden, blocks);
    }
};

void BM_TextSend(benchmark::State& state) {
    int lines = 0;
    const QByteArray bytes = program(state.range(0) * 1024 * 1024, &lines);
    double wall = 0;
    double cpu = 0;
    double gap = 0;
    for (auto _ : state) {
        SendSetup setup;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        setup.send(bytes);
        if (!setup.control.waitForBytes(bytes.size() + lines, 60s)) {
            state.SkipWithError("the control did not receive everything");
            return;
        }
        cpu += processCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto arrivals = setup.control.arrivals();
        gap += std::chrono::duration<double, std::milli>(arrivals.back().at - arrivals.front().at).count() /
               std::max(1, lines - 1);
    }
    const double runs = double(state.iterations());
    state.counters["lines_per_s"] = lines * runs / wall;
    state.counters["cpu_s_per_MB"] = cpu / runs / (double(bytes.size()) / (1024 * 1024));
    state.counters["gap_ms"] = gap / runs;
}
BENCHMARK(BM_TextSend)->Arg(1)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// range(0): FlowMethod (0 the program polls, 1 the driver holds the line).
void BM_XoffHold(benchmark::State& state) {
    for (auto _ : state) {
        SendSetup setup;
        SaveSettingX("Machine1", "Handshaking", "1");
        SaveSettingX("Machine1", "FlowMethod", QString::number(state.range(0)));
        int lines = 0;
        const QByteArray bytes = program(4096, &lines);
        setup.control.replyAfterBytes(20, "\x13");
        double holdCpu = -1;
        double cpuAtXoff = 0;
        std::chrono::steady_clock::time_point xoffAt{};
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (xoffAt == decltype(xoffAt){} && setup.control.receivedCount() >= 20) {
                xoffAt = std::chrono::steady_clock::now();
                cpuAtXoff = processCpuSeconds();
            } else if (holdCpu < 0 && xoffAt != decltype(xoffAt){} &&
                       std::chrono::steady_clock::now() - xoffAt >= 10s) {
                holdCpu = processCpuSeconds() - cpuAtXoff;
                setup.control.send("\x11");
            }
        });
        watch.start(50);
        setup.send(bytes);
        state.counters["hold_cpu_s"] = holdCpu;
    }
}
BENCHMARK(BM_XoffHold)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
