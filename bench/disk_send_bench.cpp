// The send of a file from disk over a pseudo-terminal to the simulated machine (lumvo-simulated-machine, a
// process of its own, so that what it records does not count in this process's memory).
//
// BM_DiskSendFullSpeed: range(0) MB of 36-byte lines (34 characters and CR LF on the wire), no handshaking, so
// the machine takes the bytes as fast as the port hands them over. Lines per second, CPU seconds of this
// process per MB sent, and the peak resident memory of this process during the send: the file is read a line
// at a time, so the peak stays flat whatever the file size (compare 2 and 20).
// BM_DiskSendOneLine: range(0) MB of NUL bytes and not one line end: the line is read and sent in pieces, so
// the peak resident memory stays as flat as for short lines (compare 20 and 200, and with BM_DiskSendFullSpeed).
// BM_DiskSendAt9600: a 100 KB program on a 9600 baud 8N1 line with XON/XOFF (the port hands the pseudo-terminal
// no more than the line rate would carry, 960 characters per second): achieved characters per second and its
// ratio to the line rate.
#include "ProcessMeasure.h"
#include "SimulatedMachineProcess.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

constexpr int lineText = 34; // and CR LF on the wire

using bench::processCpuSeconds;

// The peak resident set of this process since the last reset, in MB.
// Writes lines LF-ended straight to the file, never holding the program in memory; returns the line count.
qint64 writeProgram(const QString& path, qint64 bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    qint64 lines = 0;
    for (qint64 written = 0; written < bytes; written += lineText + 1) {
        ++lines;
        const QByteArray line = QString::asprintf("N%06lld G1 X%07.3f Y%07.3f F1200", lines % 1000000,
                                                  (lines % 500) * 0.125, (lines % 77) * 1.5)
                                    .toLatin1()
                                    .leftJustified(lineText, ' ', true);
        file.write(line + '\n');
    }
    return lines;
}

// The file as the send puts it on the wire: each LF-ended line goes out ended with CR LF.
QByteArray onTheWireText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll().replace("\n", "\r\n");
}

using Machine = bench::MachineProcess;

void BM_DiskSendFullSpeed(benchmark::State& state) {
    for (auto _ : state) {
        Machine machine;
        SaveSettingX("Machine1", "iBaudrate", "12");
        SaveSettingX("Machine1", "Handshaking", "0");
        QString path = machine.folder.file("part.nc");
        const qint64 lines = writeProgram(path, state.range(0) * 1024 * 1024);
        const qint64 onTheWire = lines * (lineText + 2);
        auto port = makeSerialPort();
        PortLayer layer(*port);
        platform::EditControl hidden;
        SendEngine engine(*port, layer, hidden);
        if (!bench::resetPeakMemory()) {
            state.SkipWithError("the peak memory cannot be reset here");
            return;
        }
        const double baseMb = bench::statusMegabytes("VmHWM:");
        const double cpuStart = processCpuSeconds();
        engine.sendFileNoWindow(path);
        const double cpu = processCpuSeconds() - cpuStart;
        if (!machine.waitForBytes(onTheWire, 300s)) {
            state.SkipWithError(("the machine received " + std::to_string(QFileInfo(machine.received).size()) + " of " +
                                 std::to_string(onTheWire) + " bytes; " + engine.outputFailure.toStdString())
                                    .c_str());
            return;
        }
        // The line time by the machine's clock, from the first byte it received to the last.
        const double lineSeconds = machine.stop();
        state.counters["lines_per_s"] = double(lines) / lineSeconds;
        state.counters["cpu_s_per_MB"] = cpu / (double(onTheWire) / (1024 * 1024));
        state.counters["peak_rss_MB"] = bench::statusMegabytes("VmHWM:");
        state.counters["peak_rss_growth_MB"] = bench::statusMegabytes("VmHWM:") - baseMb;
        // After the peak is read: the check holds both texts in memory.
        if (!machine.receivedExactly(onTheWireText(path))) {
            state.SkipWithError("the machine received other bytes than sent");
            return;
        }
    }
}
BENCHMARK(BM_DiskSendFullSpeed)->Arg(2)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_DiskSendOneLine(benchmark::State& state) {
    for (auto _ : state) {
        Machine machine;
        SaveSettingX("Machine1", "iBaudrate", "12");
        SaveSettingX("Machine1", "Handshaking", "0");
        QString path = machine.folder.file("part.nc");
        const qint64 size = state.range(0) * 1024 * 1024;
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            const QByteArray megabyte(1024 * 1024, '\0');
            for (qint64 written = 0; written < size; written += megabyte.size())
                file.write(megabyte);
        }
        auto port = makeSerialPort();
        PortLayer layer(*port);
        platform::EditControl hidden;
        SendEngine engine(*port, layer, hidden);
        if (!bench::resetPeakMemory()) {
            state.SkipWithError("the peak memory cannot be reset here");
            return;
        }
        const double baseMb = bench::statusMegabytes("VmHWM:");
        const double cpuStart = processCpuSeconds();
        engine.sendFileNoWindow(path);
        const double cpu = processCpuSeconds() - cpuStart;
        if (!machine.waitForBytes(size + 2, 300s)) {
            state.SkipWithError("the machine did not receive everything");
            return;
        }
        machine.stop();
        state.counters["cpu_s_per_MB"] = cpu / double(state.range(0));
        state.counters["peak_rss_MB"] = bench::statusMegabytes("VmHWM:");
        state.counters["peak_rss_growth_MB"] = bench::statusMegabytes("VmHWM:") - baseMb;
        if (!machine.receivedExactly(QByteArray(size, '\0') + "\r\n")) {
            state.SkipWithError("the machine received other bytes than sent");
            return;
        }
    }
}
BENCHMARK(BM_DiskSendOneLine)->Arg(20)->Arg(200)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_DiskSendAt9600(benchmark::State& state) {
    for (auto _ : state) {
        Machine machine;
        for (const auto& [key, value] : {std::pair{"iBaudrate", "6"},
                                         {"iDataLength", "3"},
                                         {"iParity", "0"},
                                         {"iStopBits", "0"},
                                         {"Handshaking", "1"}})
            SaveSettingX("Machine1", QLatin1String(key), QLatin1String(value));
        QString path = machine.folder.file("part.nc");
        const qint64 lines = writeProgram(path, 100 * 1024);
        const qint64 onTheWire = lines * (lineText + 2);
        auto port = makeSerialPort();
        PortLayer layer(*port);
        platform::EditControl hidden;
        SendEngine engine(*port, layer, hidden);
        engine.sendFileNoWindow(path);
        if (!machine.waitForBytes(onTheWire, 300s)) {
            state.SkipWithError("the machine did not receive everything");
            return;
        }
        const double seconds = machine.stop();
        if (!machine.receivedExactly(onTheWireText(path))) {
            state.SkipWithError("the machine received other bytes than sent");
            return;
        }
        // From the machine's first read to its last: the bytes of the last read take no time of that stretch.
        const double carried = double(onTheWire - machine.lastRead());
        state.counters["chars_per_s"] = carried / seconds;
        state.counters["ratio_of_line_rate"] = carried / seconds / 960.0;
    }
}
BENCHMARK(BM_DiskSendAt9600)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
