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
// BM_LumvoBlockSend: the same file by the blockwise transfer (Handshaking 5), the machine answering every frame
// with ACK at once; its bytes are checked against the frames the file makes. socat writes those frames.
#include "SimulatedMachineProcess.h"
#include "foundation/modIniStorage.h"
#include "transmit/BlockCheck.h"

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

// The blockwise transfer's frames of a file of CR LF ended lines: ACK before the first, ETX after the last.
QByteArray framesOf(const QByteArray& file) {
    QByteArray wire;
    wire.reserve(file.size() + file.size() / 8);
    wire += blockwise::ACK;
    for (qsizetype at = 0; at < file.size();) {
        const qsizetype end = file.indexOf("\r\n", at);
        QByteArray block = file.mid(at, end - at);
        padEmptyBlock(block);
        appendBlockCheck(block);
        wire += block;
        at = end + 2;
    }
    return wire + blockwise::ETX;
}

using Keys = std::vector<std::pair<const char*, const char*>>;

// One send of megabytes through the real program with machine 1 set by keys; the wire bytes checked against
// the file, or against what wireOf makes of it.
Result lumvoSend(qint64 megabytes, const Keys& keys, const QStringList& machineOptions = {},
                 QByteArray (*wireOf)(const QByteArray&) = nullptr) {
    bench::MachineProcess machine(machineOptions);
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
    const QByteArray file = writeProgram(path, megabytes);
    const QByteArray wire = wireOf ? wireOf(file) : file;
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
Result socatSend(qint64 megabytes, QByteArray (*wireOf)(const QByteArray&) = nullptr) {
    bench::MachineProcess machine;
    QByteArray wire = writeProgram(machine.folder.file("part.nc"), megabytes);
    if (wireOf) {
        wire = wireOf(wire);
        QFile out(machine.folder.file("part.nc"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(wire) != wire.size())
            return {{}, 0, QStringLiteral("cannot write the frames for socat")};
    }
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

// Records ours beside the peer; false, with the run skipped and the reason, when one of the runs failed.
bool recorded(benchmark::State& state, const Result& ours, const Result& peer, const Result* other = nullptr) {
    for (const Result* r : {&ours, &peer, other}) {
        if (r && !r->failure.isEmpty()) {
            state.SkipWithError(r->failure.toStdString().c_str());
            return false;
        }
    }
    state.counters["cpu_s_per_MB"] = perMegabyte(ours);
    state.counters["socat_cpu_s_per_MB"] = perMegabyte(peer);
    state.counters["wall_s"] = ours.run.wallSeconds;
    state.counters["peak_rss_MB"] = ours.run.peakResidentMb;
    return true;
}

void BM_LumvoLineSend(benchmark::State& state) {
    for (auto _ : state) {
        const Result small = lumvoSend(1, {});
        const Result large = lumvoSend(state.range(0), {});
        const Result peer = socatSend(state.range(0));
        if (!recorded(state, large, peer, &small))
            return;
        state.counters["peak_rss_1MB_MB"] = small.run.peakResidentMb;
        state.counters["peak_rss_growth_MB"] = large.run.peakResidentMb - small.run.peakResidentMb;
    }
}
BENCHMARK(BM_LumvoLineSend)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_LumvoDripFeed(benchmark::State& state) {
    for (auto _ : state) {
        const Result ours = lumvoSend(state.range(0), {{"DripFeedPacketSize", "2"}});
        const Result peer = socatSend(state.range(0));
        recorded(state, ours, peer);
    }
}
BENCHMARK(BM_LumvoDripFeed)->Arg(5)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_LumvoBlockSend(benchmark::State& state) {
    for (auto _ : state) {
        const Result ours = lumvoSend(state.range(0), {{"Handshaking", "5"}}, {"--acknowledge-frames"}, framesOf);
        // Per MB of frames on the wire, the same frames for both.
        const Result peer = socatSend(state.range(0), framesOf);
        recorded(state, ours, peer);
    }
}
BENCHMARK(BM_LumvoBlockSend)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The reception as the operator starts it, `lumvo "?1?R?<target>"`: the program sends DC1 and the machine punches
// the file as fast as the line takes it; the reception ends after 5 s without data (WaitAfterReceive 0), a wait
// that costs no CPU. The target must hold the file. socat receives the same punch into a file, sending the DC1
// the same way, and ends after 2 s without data.
void BM_LumvoReception(benchmark::State& state) {
    for (auto _ : state) {
        test::TempProgramFolder source;
        const QString program = source.file("punched.nc");
        const QByteArray file = writeProgram(program, state.range(0));
        if (file.isEmpty()) {
            state.SkipWithError("cannot write the program to punch");
            return;
        }
        Result ours;
        {
            bench::MachineProcess machine({"--punch-on-dc1", program});
            SaveSettingX("Settings", "RunBefore", "Yes");
            SaveSettingX("Settings", "UpdateDataSendMode", "2026-01-01 00:00:00");
            for (const auto& [key, value] : Keys{{"iBaudrate", "12"},
                                                 {"Handshaking", "0"},
                                                 {"KeepAlive", "0"},
                                                 {"WaitAfterReceive", "0"},
                                                 {"OpenEdAfterReceive", "0"},
                                                 {"ReceiveHeaderSend", "17"}})
                SaveSettingX("Machine1", QLatin1String(key), QLatin1String(value));
            const QString target = machine.folder.file("O1.nc");
            const QString lumvo = QCoreApplication::applicationDirPath() + QStringLiteral("/lumvo");
            ours.wireBytes = file.size();
            ours.run = bench::runPeer({lumvo.toStdString(), ("?1?R?" + target).toStdString()});
            QFile received(target);
            if (ours.run.exitCode != 0)
                ours.failure = QStringLiteral("lumvo ended with %1").arg(ours.run.exitCode);
            else if (!received.open(QIODevice::ReadOnly) || received.readAll() != file)
                ours.failure = QStringLiteral("the received program differs from the punched one");
        }
        Result peer;
        {
            bench::MachineProcess machine({"--punch-on-dc1", program});
            const QString out = machine.folder.file("socat.nc");
            // socat's address syntax takes no quotes: the shell's part is a script of its own.
            const QString script = machine.folder.file("receive.sh");
            QFile shell(script);
            if (!shell.open(QIODevice::WriteOnly) ||
                shell.write("printf '\\021'; exec cat >'" + out.toLocal8Bit() + "'\n") < 0)
                peer.failure = QStringLiteral("cannot write socat's script");
            shell.close();
            peer.wireBytes = file.size();
            peer.run = bench::runPeer({"socat", "-T2", "FILE:" + machine.device.toStdString() + ",raw,echo=0",
                                       "EXEC:sh " + script.toStdString()});
            QFile received(out);
            if (peer.failure.isEmpty() &&
                (peer.run.exitCode != 0 || !received.open(QIODevice::ReadOnly) || received.readAll() != file))
                peer.failure = QStringLiteral("socat did not receive the punched program");
        }
        recorded(state, ours, peer);
    }
}
BENCHMARK(BM_LumvoReception)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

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
