// A 1 MB XMODEM send over a pseudo-terminal pair to lrzsz's "rx -b -q -c", as the operator runs it: the real
// program, `lumvo "?1?S?<file>"` with machine 1 set to XMODEM, against lrzsz's own "sx -b -q <file>". Both
// senders are timed alike, from the start of their process to its end, and both hold the pair's slave side
// themselves (sx as its standard input and output, no relay between). The receiver is started the same way
// for both, once the sender holds the port in raw mode (an invitation before that is lost with the port's
// flush). The receiver's file must hold the program's bytes exactly, or the run is void.
//   build/bin/xmodem_bench
#include "support/PeerProcess.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace lumvo::test;
using Wall = std::chrono::steady_clock;

namespace {

// 1 MB, every byte value (NUL, XON, XOFF, EOT, ACK, NAK and CAN among them), whole 128-byte blocks so that no
// sender pads it.
QByteArray program() {
    QByteArray data(1 << 20, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 31 + 7) & 0xFF);
    return data;
}

// Starts the receiver once the sender has put the slave side in raw mode (or has ended), waits for the sender
// and the receiver, and checks what arrived. The sender's seconds from its start to its end, or -1.
template <typename Sender>
double run(benchmark::State& state, const TempProgramFolder& folder, PtyPair& pty, Sender&& sender) {
    QFile::remove(folder.file("in.nc"));
    const auto start = Wall::now();
    auto finished = sender.start();
    const auto limit = start + std::chrono::seconds(60);
    while (!pty.slaveRaw() && Wall::now() < limit && !finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    PeerProcess rx(pty.master(), "socat", {"-", "EXEC:rx -b -q -c in.nc"}, folder.home());
    const int code = sender.wait();
    const double took = std::chrono::duration<double>(Wall::now() - start).count();
    if (code != 0 || rx.wait(30'000) != 0 || folder.read("in.nc") != program()) {
        state.SkipWithError("the send failed or the receiver's file differs from the program");
        return -1;
    }
    return took;
}

struct Lumvo {
    explicit Lumvo(const TempProgramFolder& folder) : folder(folder) {}
    const TempProgramFolder& folder;
    QProcess process;
    std::function<bool()> start() {
        process.setProcessEnvironment(folder.headlessProgramEnvironment());
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/lumvo"),
                      {"?1?S?" + folder.file("program.nc")});
        return [this] { return process.state() == QProcess::NotRunning; };
    }
    int wait() {
        return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                                                               : -1;
    }
};

void LumvoXmodemSend1MB(benchmark::State& state) {
    TempProgramFolder folder;
    folder.write("program.nc", program());
    for (auto _ : state) {
        PtyPair pty;
        folder.write("lumvo-settings.ini",
                     "[Settings]\nRunBefore=Yes\nUpdateDataSendMode=" +
                         QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toUtf8() +
                         "\n[Ports]\nCOM1=" + pty.slavePath().toUtf8() +
                         "\n[Machine1]\nAlias=Simulated CNC\nCommPort=0\niBaudrate=12\nVisible=-1\nKeepAlive=0\n"
                         "Handshaking=4\n");
        Lumvo lumvo(folder);
        state.SetIterationTime(std::max(0.0, run(state, folder, pty, lumvo)));
    }
}
BENCHMARK(LumvoXmodemSend1MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

struct Sx {
    Sx(const TempProgramFolder& folder, PtyPair& pty) : folder(folder), pty(pty) {}
    const TempProgramFolder& folder;
    PtyPair& pty;
    std::unique_ptr<PeerProcess> process;
    std::function<bool()> start() {
        process =
            std::make_unique<PeerProcess>(pty.slavePath(), "sx", QStringList{"-b", "-q", folder.file("program.nc")});
        return [] { return false; };
    }
    int wait() { return process->wait(300'000); }
};

void SxXmodemSend1MB(benchmark::State& state) {
    TempProgramFolder folder;
    folder.write("program.nc", program());
    for (auto _ : state) {
        PtyPair pty;
        Sx sx(folder, pty);
        state.SetIterationTime(std::max(0.0, run(state, folder, pty, sx)));
    }
}
BENCHMARK(SxXmodemSend1MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
