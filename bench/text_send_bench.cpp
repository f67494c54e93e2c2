// The line-by-line text send over a pseudo-terminal to the simulated control reading at full speed.
//
// BM_TextSend: 36-byte lines on the wire (34 characters and CR LF); lines per second, CPU seconds per MB (the
// whole process, the control's reader thread included) and the gap between lines at the control. A
// pseudo-terminal takes no time per character, so the mean gap is the time from one line to the next; the
// median and 99th percentile are those of the gaps between the control's reads (a read may take more than one
// line when the control falls behind: arrivals_per_line below 1).
// BM_XoffHold: the CPU the whole process uses, in percent of one core, while the control holds the send with
// XOFF for 10 s; range(0) is the FlowMethod (0 the program polls, 1 the driver holds the line).
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/EditControl.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <thread>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

constexpr int lineText = 34; // and CR LF on the wire

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray program(int lines) {
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * (lineText + 1));
    for (int n = 1; n <= lines; ++n) {
        QByteArray line = QString::asprintf("N%06d G1 X%07.3f Y%07.3f F1200", n, (n % 500) * 0.125, (n % 77) * 1.5)
                              .toLatin1()
                              .leftJustified(lineText, ' ', true);
        bytes += line + '\n';
    }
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

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size())));
    std::nth_element(values.begin(), values.begin() + qsizetype(at), values.end());
    return values[at];
}

// range(0): lines in the program.
void BM_TextSend(benchmark::State& state) {
    const int lines = int(state.range(0));
    const QByteArray bytes = program(lines);
    const qint64 onTheWire = bytes.size() + lines; // LF becomes CR LF
    for (auto _ : state) {
        SendSetup setup;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        setup.send(bytes);
        if (!setup.control.waitForBytes(onTheWire, 60s)) {
            state.SkipWithError("the control did not receive everything");
            return;
        }
        const double cpu = processCpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto arrivals = setup.control.arrivals();
        std::vector<double> gaps;
        for (size_t i = 1; i < arrivals.size(); ++i)
            gaps.push_back(std::chrono::duration<double, std::milli>(arrivals[i].at - arrivals[i - 1].at).count());
        state.counters["lines_per_s"] = lines / wall;
        state.counters["cpu_s_per_MB"] = cpu / (double(onTheWire) / (1024 * 1024));
        state.counters["gap_mean_ms"] =
            std::chrono::duration<double, std::milli>(arrivals.back().at - arrivals.front().at).count() /
            std::max(1, lines - 1);
        state.counters["gap_p50_ms"] = percentile(gaps, 0.5);
        state.counters["gap_p99_ms"] = percentile(gaps, 0.99);
        state.counters["arrivals_per_line"] = double(arrivals.size()) / lines;
    }
}
BENCHMARK(BM_TextSend)->Arg(30000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_XoffHold(benchmark::State& state) {
    for (auto _ : state) {
        SendSetup setup;
        SaveSettingX("Machine1", "Handshaking", "1");
        SaveSettingX("Machine1", "FlowMethod", QString::number(state.range(0)));
        const QByteArray bytes = program(100);
        setup.control.replyAfterBytes(20, "\x13");
        double holdCpu = -1;
        // The watcher sleeps through the hold, so it adds nothing to what is measured.
        std::thread watcher([&] {
            if (!setup.control.waitForBytes(20, 30s))
                return;
            std::this_thread::sleep_for(100ms); // the line in flight settles
            const double cpuAtHold = processCpuSeconds();
            std::this_thread::sleep_for(10s);
            holdCpu = processCpuSeconds() - cpuAtHold;
            setup.control.send("\x11");
        });
        setup.send(bytes);
        watcher.join();
        state.counters["hold_cpu_pct_of_core"] = holdCpu < 0 ? -1 : holdCpu / 10.0 * 100.0;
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
