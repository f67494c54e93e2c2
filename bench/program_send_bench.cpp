// The sends as an operator starts them: the real lumvo executable as a child process, `lumvo "?1?S?<file>"`,
// machine 1 on a pseudo-terminal read by the simulated machine (a process of its own). The CPU counted is the
// child's whole run (user and system time from its rusage: start-up, settings, the send and the close), per MB
// of the file on the wire; the machine's bytes are checked exactly. socat writes the same bytes onto the same
// kind of line, read by the same simulated machine, in the same run: its CPU per MB from its rusage too.
//
// BM_LumvoLineSend: 36-byte lines (34 characters and CR LF), the line-by-line send from disk, no
// handshaking. Run for 1 MB and for range(0) MB: CPU per MB of the large run, and the peak resident memory of
// each child (the file is read a line at a time, so it must not grow with the file).
// BM_LumvoDripFeed: the same file by drip feed (DripFeedPacketSize 2), no handshaking.
#include "SimulatedMachineProcess.h"
#include "foundation/modIniStorage.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

constexpr int lineText = 34; // and CR LF on the wire

// Writes megabytes of CR LF ended lines to the file and returns them: the line send ends each line with CR LF
// and the drip feed sends the file as it is, so the machine must receive exactly the file.
QByteArray writeProgram(const QString& path, qint64 megabytes) {
    QByteArray file;
    const qint64 bytes = megabytes * 1024 * 1024;
    file.reserve(bytes + lineText + 1);
    for (qint64 line = 1; file.size() < bytes; ++line) {
        file += QString::asprintf("N%06lld G1 X%07.3f Y%07.3f F1200", line % 1000000, (line % 500) * 0.125,
                                  (line % 77) * 1.5)
                    .toLatin1()
                    .leftJustified(lineText, ' ', true);
        file += "\r\n";
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        return {};
    return file;
}

struct Result {
    bench::PeerRun run;
    qint64 wireBytes = 0;
    QString failure;
};

// One send of megabytes through the real program with machine 1 set by keys; the wire bytes checked.
Result lumvoSend(qint64 megabytes, const std::vector<std::pair<const char*, const char*>>& keys) {
    bench::MachineProcess machine;
    SaveSettingX("Settings", "RunBefore", "Yes");
    // Marked as converted: a first start would otherwise move an old mode number up by 3 (2, the drip feed,
    // would become a packet mode of 2 bytes).
    SaveSettingX("Settings", "UpdateDataSendMode", "2026-01-01 00:00:00");
    SaveSettingX("Machine1", "iBaudrate", "12");
    SaveSettingX("Machine1", "Handshaking", "0");
    SaveSettingX("Machine1", "KeepAlive", "0");
    for (const auto& [key, value] : keys)
        SaveSettingX("Machine1", QLatin1String(key), QLatin1String(value));
    const QString path = machine.folder.file("part.nc");
    const QByteArray wire = writeProgram(path, megabytes);
    Result result;
    result.wireBytes = wire.size();
    const QString lumvo = QCoreApplication::applicationDirPath() + QStringLiteral("/lumvo");
    result.run = bench::runPeer({lumvo.toStdString(), ("?1?S?" + path).toStdString()});
    if (result.run.exitCode != 0)
        result.failure = QStringLiteral("lumvo ended with %1").arg(result.run.exitCode);
    else if (!machine.waitForBytes(wire.size(), 120s) || (machine.stop(), !machine.receivedExactly(wire)))
        result.failure = QStringLiteral("the machine received other bytes than sent");
    return result;
}

// socat writing the same wire bytes to the simulated machine's line.
Result socatSend(qint64 megabytes) {
    bench::MachineProcess machine;
    const QByteArray wire = writeProgram(machine.folder.file("part.nc"), megabytes);
    Result result;
    result.wireBytes = wire.size();
    result.run = bench::runPeer({"socat", "-u", "FILE:" + machine.folder.file("part.nc").toStdString(),
                                 "FILE:" + machine.device.toStdString() + ",raw,echo=0"});
    if (result.run.exitCode != 0 || !machine.waitForBytes(wire.size(), 120s) ||
        (machine.stop(), !machine.receivedExactly(wire)))
        result.failure = QStringLiteral("socat did not deliver the same bytes");
    return result;
}

double perMegabyte(const Result& r) {
    return r.run.cpuSeconds / (double(r.wireBytes) / (1024 * 1024));
}

void BM_LumvoLineSend(benchmark::State& state) {
    for (auto _ : state) {
        const Result small = lumvoSend(1, {});
        const Result large = lumvoSend(state.range(0), {});
        const Result peer = socatSend(state.range(0));
        for (const Result* r : {&small, &large, &peer}) {
            if (!r->failure.isEmpty()) {
                state.SkipWithError(r->failure.toStdString().c_str());
                return;
            }
        }
        state.counters["cpu_s_per_MB"] = perMegabyte(large);
        state.counters["socat_cpu_s_per_MB"] = perMegabyte(peer);
        state.counters["wall_s"] = large.run.wallSeconds;
        state.counters["peak_rss_MB"] = large.run.peakResidentMb;
        state.counters["peak_rss_1MB_MB"] = small.run.peakResidentMb;
        state.counters["peak_rss_growth_MB"] = large.run.peakResidentMb - small.run.peakResidentMb;
    }
}
BENCHMARK(BM_LumvoLineSend)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_LumvoDripFeed(benchmark::State& state) {
    for (auto _ : state) {
        const Result ours = lumvoSend(state.range(0), {{"DripFeedPacketSize", "2"}});
        const Result peer = socatSend(state.range(0));
        for (const Result* r : {&ours, &peer}) {
            if (!r->failure.isEmpty()) {
                state.SkipWithError(r->failure.toStdString().c_str());
                return;
            }
        }
        state.counters["cpu_s_per_MB"] = perMegabyte(ours);
        state.counters["socat_cpu_s_per_MB"] = perMegabyte(peer);
        state.counters["wall_s"] = ours.run.wallSeconds;
        state.counters["peak_rss_MB"] = ours.run.peakResidentMb;
    }
}
BENCHMARK(BM_LumvoDripFeed)->Arg(5)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The child runs with no display, as a shop floor script starts it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
