// The line-by-line text send over a pseudo-terminal.
//
// BM_TextSendFullSpeed: 36-byte lines on the wire (34 characters and CR LF), no handshaking, to the simulated
// machine in a process of its own, so the CPU counted is the sender's alone. Lines per second by the machine's
// clock (first to last byte received), CPU seconds of this process per MB, and the same file copied onto the
// same kind of line by socat, a peer that does no line-by-line work: its CPU per MB from the kernel's account
// of the child and its wall time. Both outputs are checked byte for byte.
// BM_TextSendXonXoff: the same lines with XON/XOFF held by the driver at range(0) baud (8N1); the port hands a
// pseudo-terminal no more than the line rate carries, so what arrives per second against the line rate says
// how much of the line the send leaves idle.
// BM_XoffHold: the CPU the whole process uses, in percent of one core, while the control holds the send with
// XOFF for 10 s; range(0) is the FlowMethod (0 the program polls, 1 the driver holds the line).
#include "SimulatedMachineProcess.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/TermiosSerialPort.h"
#include "platform/ui/EditControl.h"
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

using bench::processCpuSeconds;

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

QByteArray onTheWire(const QByteArray& program) {
    QByteArray wire = program;
    return wire.replace("\n", "\r\n");
}

// Sends the program from disk through the hidden control to COM1 of the current folder; false when the port
// failed.
bool sendToMachine(const QString& path, QString* failure) {
    auto port = makeSerialPort();
    PortLayer layer(*port);
    platform::EditControl hidden;
    SendEngine engine(*port, layer, hidden);
    QString file = path;
    int blocks = 0;
    engine.sendTextBlock(file, false, hidden, blocks);
    *failure = engine.outputFailure;
    return failure->isEmpty();
}

// range(0): lines in the program.
void BM_TextSendFullSpeed(benchmark::State& state) {
    const int lines = int(state.range(0));
    const QByteArray bytes = program(lines);
    const QByteArray wire = onTheWire(bytes);
    const double megabytes = double(wire.size()) / (1024 * 1024);
    for (auto _ : state) {
        double cpu = 0, lineSeconds = 0;
        {
            bench::MachineProcess machine;
            SaveSettingX("Machine1", "iBaudrate", "12");
            SaveSettingX("Machine1", "Handshaking", "0");
            machine.folder.write("part.nc", bytes);
            QString failure;
            const double cpuStart = processCpuSeconds();
            const bool completed = sendToMachine(machine.folder.file("part.nc"), &failure);
            cpu = processCpuSeconds() - cpuStart;
            if (!completed || !machine.waitForBytes(wire.size(), 120s)) {
                state.SkipWithError(("the send did not complete: " + failure.toStdString()).c_str());
                return;
            }
            lineSeconds = machine.stop();
            if (!machine.receivedExactly(wire)) {
                state.SkipWithError("the machine received other bytes than sent");
                return;
            }
        }
        bench::MachineProcess machine;
        machine.folder.write("wire.nc", wire);
        const bench::PeerRun peer =
            bench::runPeer({"socat", "-u", "FILE:" + machine.folder.file("wire.nc").toStdString(),
                            "FILE:" + machine.device.toStdString() + ",raw,echo=0"});
        const bool delivered = peer.exitCode == 0 && machine.waitForBytes(wire.size(), 120s);
        machine.stop();
        if (!delivered || !machine.receivedExactly(wire)) {
            state.SkipWithError("socat did not deliver the same bytes");
            return;
        }
        state.counters["lines_per_s"] = lines / lineSeconds;
        state.counters["cpu_s_per_MB"] = cpu / megabytes;
        state.counters["socat_cpu_s_per_MB"] = peer.cpuSeconds / megabytes;
        state.counters["socat_wall_s"] = peer.wallSeconds;
    }
}
BENCHMARK(BM_TextSendFullSpeed)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// range(0): the rate in baud; about 8 s of line at each.
void BM_TextSendXonXoff(benchmark::State& state) {
    const int baud = int(state.range(0));
    const int index = int(baudRates().indexOf(baud));
    const int lines = std::max(100, baud / 10 * 8 / (lineText + 2));
    const QByteArray bytes = program(lines);
    const QByteArray wire = onTheWire(bytes);
    for (auto _ : state) {
        bench::MachineProcess machine;
        for (const auto& [key, value] : {std::pair{"iDataLength", "3"},
                                         {"iParity", "0"},
                                         {"iStopBits", "0"},
                                         {"Handshaking", "1"},
                                         {"FlowMethod", "1"}})
            SaveSettingX("Machine1", QLatin1String(key), QLatin1String(value));
        SaveSettingX("Machine1", "iBaudrate", QString::number(index));
        machine.folder.write("part.nc", bytes);
        QString failure;
        if (!sendToMachine(machine.folder.file("part.nc"), &failure) || !machine.waitForBytes(wire.size(), 120s)) {
            state.SkipWithError(("the send did not complete: " + failure.toStdString()).c_str());
            return;
        }
        const double seconds = machine.stop();
        if (!machine.receivedExactly(wire)) {
            state.SkipWithError("the machine received other bytes than sent");
            return;
        }
        // From the machine's first read to its last: the bytes of the last read take no time of that stretch.
        const double carried = double(wire.size() - machine.lastRead());
        state.counters["chars_per_s"] = carried / seconds;
        state.counters["ratio_of_line_rate"] = carried / seconds / (baud / 10.0);
    }
}
BENCHMARK(BM_TextSendXonXoff)
    ->Arg(9600)
    ->Arg(115200)
    ->Arg(460800)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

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
