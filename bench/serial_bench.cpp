// The real serial port over a pseudo-terminal: throughput with the simulated control reading as fast as it
// can, against socat copying the same file over the same kind of pair; and the CPU an open, idle port uses.
#include "ProcessMeasure.h"
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "support/PtyPair.h"
#include "support/SimulatedControl.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace lumvo;

namespace {

constexpr qsizetype fileSize = 4 * 1024 * 1024;

QByteArray programBytes() {
    QByteArray bytes;
    bytes.reserve(fileSize);
    for (int n = 0; bytes.size() < fileSize; ++n)
        bytes += "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 500) + ".125 Y-12.5 F800\r\n";
    bytes.truncate(fileSize);
    return bytes;
}

// Members are destroyed in reverse order, so the port goes before the control at its other end and
// before the folder holding the settings.
struct PortOnControl {
    QTemporaryDir dir;
    test::SimulatedControl control;
    std::unique_ptr<platform::TermiosSerialPort> port;
    PortOnControl() {
        const QString settings = dir.path() + "/lumvo-settings.ini";
        platform::IniFile::write(settings, "Ports", "COM1", control.devicePath());
        // The lookup holds its own copy of the path, because the port keeps it after the
        // constructor's local is gone.
        port = std::make_unique<platform::TermiosSerialPort>([settings](const QString& name, QString* error) {
            return platform::PortMap(settings).devicePath(name, error);
        });
        port->setPortName("COM1");
        port->setSettings("115200,N,8,1");
        port->setOpen(true);
    }
};

void BM_PortToSimulatedControl(benchmark::State& state) {
    const QByteArray bytes = programBytes();
    PortOnControl setup;
    if (!setup.port->isOpen()) {
        state.SkipWithError("port did not open");
        return;
    }
    // A running total over all iterations, as the control is not cleared between them: the first
    // waits for 4194304 bytes, the second for 8388608.
    qint64 expected = 0;
    for (auto _ : state) {
        setup.port->write(bytes);
        expected += bytes.size();
        if (!setup.control.waitForBytes(expected, std::chrono::seconds(60))) {
            state.SkipWithError("the control did not receive everything");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
// Wall time, because the benchmark thread mostly waits while the bytes move elsewhere.
BENCHMARK(BM_PortToSimulatedControl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SocatOverPseudoTerminal(benchmark::State& state) {
    const QByteArray bytes = programBytes();
    QTemporaryDir dir;
    const QString file = dir.path() + "/program.nc";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing flushes QFile's buffer, so socat finds the whole file on disk.
    f.close();
    for (auto _ : state) {
        test::PtyPair pty;
        std::atomic<qint64> got{0};
        // The reader must run before socat starts: a pseudo-terminal buffers little, and socat
        // would block once it filled. Ten seconds without data end the loop, so the join below
        // returns even when socat fails.
        std::thread reader([&] {
            char buffer[65536];
            while (got < bytes.size()) {
                pollfd p{pty.master(), POLLIN, 0};
                if (::poll(&p, 1, 10000) <= 0)
                    break;
                const ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
                if (n <= 0)
                    break;
                got += n;
            }
        });
        QProcess socat;
        // With rawer the terminal leaves line ends alone; output processing could otherwise turn
        // LF into CR LF and upset the count.
        socat.start("socat", {"-u", "OPEN:" + file + ",rdonly", "OPEN:" + pty.slavePath() + ",rawer"});
        socat.waitForFinished(60000);
        reader.join();
        if (got != bytes.size()) {
            state.SkipWithError("socat did not copy everything");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SocatOverPseudoTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();

using bench::processCpuSeconds;

// An open port with nothing on the line for 10 s: the I/O thread must sleep, not poll.
void BM_IdleOpenPortCpu(benchmark::State& state) {
    PortOnControl setup;
    for (auto _ : state) {
        // Read after the port is set up, so opening it is not counted. A difference of 0.002 s is
        // reported as 2 ms.
        const double before = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        state.counters["cpu_ms_per_10s"] = (processCpuSeconds() - before) * 1000;
    }
}
BENCHMARK(BM_IdleOpenPortCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
