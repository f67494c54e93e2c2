// Drip feed and turbo drip feed over a pseudo-terminal against the simulated control, through the real send
// engine and port:
//  1. a large program with the simulated machine (a process of its own) reading as fast as it can: CPU seconds
//     per MB and resident memory (the working copy is read a chunk at a time, so memory must not grow with the
//     program); beside socat copying the same bytes onto the same kind of line (wall time, the child's CPU);
//  2. a 100 KB program on a 9600 baud line (the port paces a pseudo-terminal at its line rate, 960 characters
//     a second at 8N1): the achieved rate as a ratio of the line rate (a sender that idles between chunks falls
//     below 1);
//  3. CPU spent while the control holds the line with XOFF for 10 s (the drain must sleep, not spin).
// Usage: drip_feed_bench [MB for run 1, default 20] [run 1, 2 or 3 only]
#include "ProcessMeasure.h"
#include "SimulatedMachineProcess.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace lumvo;
using Wall = std::chrono::steady_clock;

namespace {

using bench::processCpuSeconds;

// The resident size now, in KB.
long residentKilobytes() {
    return long(bench::statusMegabytes("VmRSS:") * 1024.0);
}

QByteArray program(qint64 bytes) {
    QByteArray text;
    text.reserve(bytes + 64);
    for (int n = 1; text.size() < bytes; ++n)
        text += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 997) + ".125 Y-" +
                QByteArray::number(n % 313) + ".5 F200\r\n";
    return text;
}

struct Run {
    double lineRate = 0; // characters a second the port's settings carry
    double wallSeconds = 0;
    double cpu = 0;
    bool exact = false;
};

// One send of the program to the device; `arrived` waits for the whole program at the far end and says whether
// it came byte for byte; `during` runs on a thread of its own while the send goes on.
Run send(bool turbo, const QByteArray& text, const QString& device, const std::function<bool()>& arrived,
         const std::function<void(SendEngine&)>& during = {}, const char* baudIndex = "12",
         const char* handshaking = "1") {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    SaveSettingX("Ports", "COM1", device);
    test::storeMachineKeys({{"iBaudrate", baudIndex}, {"Handshaking", handshaking}, {"FlowMethod", "1"}});
    auto port = makeSerialPort();
    PortLayer layer(*port);
    platform::EditControl hidden;
    SendEngine engine(*port, layer, hidden);
    folder.write("part.nc", text);
    std::thread helper;
    if (during)
        helper = std::thread([&] { during(engine); });
    const auto start = Wall::now();
    const double cpuBefore = processCpuSeconds();
    if (turbo)
        engine.sendBinaryTurbo(folder.file("part.nc"), 2048);
    else
        engine.sendBinary(folder.file("part.nc"), 2048, false);
    Run run;
    run.cpu = processCpuSeconds() - cpuBefore;
    run.wallSeconds = std::chrono::duration<double>(Wall::now() - start).count();
    // The check of what arrived is not the send's work: it runs after the figures are taken.
    run.exact = arrived();
    const platform::LineSettings line = port->lineSettings();
    run.lineRate = double(line.baud) / line.bitsPerCharacter();
    if (helper.joinable())
        helper.join();
    return run;
}

const char* name(bool turbo) {
    return turbo ? "turbo drip feed" : "drip feed";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoi(argv[1]) : 20;
    const int only = argc > 2 ? std::atoi(argv[2]) : 0;

    if (only == 0 || only == 1) {
        std::printf("1. %lld MB, the control reading at full speed\n", megabytes);
        const QByteArray small = program(1'000'000);
        const QByteArray large = program(megabytes * 1'000'000);
        // The machine runs in a process of its own: neither its reading nor what it keeps counts here.
        const auto toMachine = [](bool turbo, const QByteArray& text) {
            bench::MachineProcess machine;
            Run run = send(
                turbo, text, machine.device,
                [&] {
                    return machine.waitForBytes(text.size(), std::chrono::seconds(600)) &&
                           machine.receivedExactly(text);
                },
                {}, "12", "0");
            // The time on the line by the machine's clock, first to last byte received, as the line send bench
            // takes it.
            run.wallSeconds = machine.stop();
            return run;
        };
        for (const bool turbo : {false, true}) {
            const Run one = toMachine(turbo, small);
            const long afterSmall = residentKilobytes();
            const Run run = toMachine(turbo, large);
            const long afterLarge = residentKilobytes();
            std::printf("   %-16s %s  %.1f MB/s  %.3f CPU s per MB  resident %ld KB after 1 MB, %ld KB after %lld MB\n",
                        name(turbo), run.exact && one.exact ? "exact" : "CHANGED", double(megabytes) / run.wallSeconds,
                        run.cpu / double(megabytes), afterSmall, afterLarge, megabytes);
        }
        // The peer: socat copying the same bytes onto the same kind of line, timed by the wall clock, its CPU
        // from the kernel's account of the child.
        bench::MachineProcess machine;
        machine.folder.write("peer.nc", large);
        const bench::PeerRun peer =
            bench::runPeer({"socat", "-u", "FILE:" + machine.folder.file("peer.nc").toStdString(),
                            "FILE:" + machine.device.toStdString() + ",raw,echo=0"});
        const bool exact = peer.exitCode == 0 && machine.waitForBytes(large.size(), std::chrono::seconds(600)) &&
                           machine.receivedExactly(large);
        std::printf("   %-16s %s  %.1f MB/s  %.3f CPU s per MB\n", "socat (peer)", exact ? "exact" : "CHANGED",
                    double(megabytes) / peer.wallSeconds, peer.cpuSeconds / double(megabytes));
    }

    if (only == 0 || only == 2)
        std::printf("2. 100 KB on a 9600 baud line\n");
    for (const bool turbo : {false, true}) {
        if (only != 0 && only != 2)
            break;
        const QByteArray text = program(megabytes < 0 ? -megabytes * 1000 : 100'000);
        test::SimulatedControl control;
        const Run run = send(
            turbo, text, control.devicePath(),
            [&] { return control.waitForBytes(text.size(), std::chrono::minutes(10)) && control.received() == text; },
            {}, "6");
        // The port hands the line a piece at once and then waits the line time of its bytes: from the first
        // arrival to the last lie the line times of everything but the last arrival, plus whatever the sender
        // idled.
        const auto arrivals = control.arrivals();
        const qint64 lastChunk = arrivals.back().bytes.size();
        const double measured = std::chrono::duration<double>(arrivals.back().at - arrivals.front().at).count();
        const double expected = double(text.size() - lastChunk) / run.lineRate;
        std::printf("   %-16s %s  line of %.1f characters/s: %.1f s for %.1f s of line time, %.4f of the line rate\n",
                    name(turbo), run.exact ? "exact" : "CHANGED", run.lineRate, measured, expected,
                    expected / measured);
    }

    if (only == 0 || only == 3)
        std::printf("3. CPU while the control holds the line with XOFF for 10 s\n");
    for (const bool turbo : {false, true}) {
        if (only != 0 && only != 3)
            break;
        const QByteArray text = program(200'000);
        test::SimulatedControl control;
        double heldCpu = 0;
        const auto arrived = [&] {
            return control.waitForBytes(text.size(), std::chrono::minutes(10)) && control.received() == text;
        };
        const Run run = send(turbo, text, control.devicePath(), arrived, [&](SendEngine&) {
            control.waitFor([&] { return control.receivedCount() > 50'000; }, std::chrono::seconds(30));
            control.xoffStorm(std::chrono::seconds(10), 1); // one XOFF now, XON after 10 s
            const double before = processCpuSeconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(9500));
            heldCpu = processCpuSeconds() - before;
            control.xoffStorm({});
        });
        std::printf("   %-16s %s  %.3f CPU s in 9.5 s held (%.3f%% of a core)\n", name(turbo),
                    run.exact ? "exact" : "CHANGED", heldCpu, heldCpu / 9.5 * 100.0);
    }
    return 0;
}
