// Drip feed and turbo drip feed over a pseudo-terminal against the simulated control, through the real send
// engine and port:
//  1. a large program with the control reading as fast as it can: CPU seconds per MB and peak memory (the
//     working copy is read a chunk at a time, so memory must not grow with the program);
//  2. a 100 KB program with the control reading at 960 characters a second, the rate of a 9600 baud line:
//     the achieved rate as a ratio of the line rate (a sender that idles between chunks falls below 1);
//  3. CPU spent while the control holds the line with XOFF for 10 s (the drain must sleep, not spin).
// Usage: drip_feed_bench [MB for run 1, default 20]
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/EditControl.h"
#include "platform/TermiosSerialPort.h"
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
#include <sys/resource.h>
#include <thread>

using namespace lumvo;
using Wall = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
    double wallSeconds = 0;
    double cpu = 0;
    bool exact = false;
};

// One send of the program; `during` runs on a thread of its own while the send goes on.
Run send(bool turbo, const QByteArray& text, test::SimulatedControl& control,
         const std::function<void(SendEngine&)>& during = {}) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    SaveSettingX("Ports", "COM1", control.devicePath());
    test::storeMachineKeys({{"iBaudrate", "12"}, {"Handshaking", "1"}, {"FlowMethod", "1"}});
    auto port = makeSerialPort();
    PortLayer layer(*port);
    platform::EditControl hidden;
    SendEngine engine(*port, layer, hidden);
    folder.write("part.nc", text);
    control.clear();
    std::thread helper;
    if (during)
        helper = std::thread([&] { during(engine); });
    const auto start = Wall::now();
    const double cpuBefore = cpuSeconds();
    if (turbo)
        engine.sendBinaryTurbo(folder.file("part.nc"), 2048);
    else
        engine.sendBinary(folder.file("part.nc"), 2048, false);
    control.waitForBytes(text.size(), std::chrono::minutes(10));
    Run run;
    run.cpu = cpuSeconds() - cpuBefore;
    run.wallSeconds = std::chrono::duration<double>(Wall::now() - start).count();
    run.exact = control.received() == text;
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

    std::printf("1. %lld MB, the control reading at full speed\n", megabytes);
    {
        const QByteArray small = program(1'000'000);
        const QByteArray large = program(megabytes * 1'000'000);
        for (const bool turbo : {false, true}) {
            test::SimulatedControl control;
            const long before = peakKilobytes();
            const Run one = send(turbo, small, control);
            const long afterSmall = peakKilobytes();
            const Run run = send(turbo, large, control);
            std::printf("   %-16s %s  %.1f MB/s  %.3f CPU s per MB  peak memory +%ld KB after 1 MB, +%ld KB more after "
                        "%lld MB\n",
                        name(turbo), run.exact && one.exact ? "exact" : "CHANGED", double(megabytes) / run.wallSeconds,
                        run.cpu / double(megabytes), afterSmall - before, peakKilobytes() - afterSmall, megabytes);
        }
    }

    std::printf("2. 100 KB, the control reading at 960 characters a second (a 9600 baud line)\n");
    for (const bool turbo : {false, true}) {
        const QByteArray text = program(100'000);
        test::SimulatedControl control;
        control.readAtRate(960);
        const Run run = send(turbo, text, control);
        const double rate = double(text.size()) / run.wallSeconds;
        std::printf("   %-16s %s  %.1f characters/s, %.4f of the line rate\n", name(turbo),
                    run.exact ? "exact" : "CHANGED", rate, rate / 960.0);
    }

    std::printf("3. CPU while the control holds the line with XOFF for 10 s\n");
    for (const bool turbo : {false, true}) {
        const QByteArray text = program(200'000);
        test::SimulatedControl control;
        double heldCpu = 0;
        const Run run = send(turbo, text, control, [&](SendEngine&) {
            control.waitFor([&] { return control.receivedCount() > 50'000; }, std::chrono::seconds(30));
            control.xoffStorm(std::chrono::seconds(10), 1); // one XOFF now, XON after 10 s
            const double before = cpuSeconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(9500));
            heldCpu = cpuSeconds() - before;
            control.xoffStorm({});
        });
        std::printf("   %-16s %s  %.3f CPU s in 9.5 s held (%.3f%% of a core)\n", name(turbo),
                    run.exact ? "exact" : "CHANGED", heldCpu, heldCpu / 9.5 * 100.0);
    }
    return 0;
}
