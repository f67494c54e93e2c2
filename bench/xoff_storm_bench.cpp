// An XOFF storm over a pseudo-terminal with the driver holding the line (kernel XON/XOFF): after every block
// the simulated control says XOFF, holds, says XON, and counts the bytes that still came after its XOFF. Our
// port (one block at a time, the next once the output count reads 0, as the sender writes) against a plain
// writer that sets the same termios and writes the blocks with blocking writes. Both send the same blocks,
// paced alike (at least 1 ms after each, longer while the output count reads bytes), so the XOFF counts and
// the times compare equal work.
// Usage: xoff_storm_bench [blocks per run, default 3000] [hold in microseconds, default 2000]
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "support/SimulatedControl.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <asm/termbits.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

using namespace lumvo;
using Wall = std::chrono::steady_clock;

namespace {

QByteArray block(int n) {
    return "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 997) + ".125 Y-" +
           QByteArray::number(n % 313) + ".5 Z0.75 F1200.\r\n";
}

struct Storm {
    std::vector<int> after; // bytes after each XOFF
    double seconds = 0;
};

void report(const char* who, const Storm& storm) {
    const std::vector<int>& after = storm.after;
    std::map<int, int> counts;
    for (int n : after)
        ++counts[n];
    const int over = int(std::count_if(after.begin(), after.end(), [](int n) { return n > 10; }));
    std::printf("%-14s %.2f s, %6zu XOFFs, %4d with more than 10 bytes after, most %d; bytes after: ", who,
                storm.seconds, after.size(), over, after.empty() ? 0 : *std::max_element(after.begin(), after.end()));
    for (const auto& [bytes, times] : counts)
        std::printf("%d x%d  ", bytes, times);
    std::printf("\n");
}

Storm ours(int blocks, std::chrono::microseconds hold) {
    QTemporaryDir dir;
    test::SimulatedControl control;
    const QString settings = dir.path() + "/lumvo-settings.ini";
    platform::IniFile::write(settings, "Ports", "COM1", control.devicePath());
    platform::TermiosSerialPort port([settings](const QString& name, QString* error) {
        return platform::PortMap(settings).devicePath(name, error);
    });
    port.setPortName("COM1");
    port.setSettings("115200,E,7,2");
    port.setHandshaking(platform::handshakeXonXoff);
    if (!port.setOpen(true)) {
        std::printf("cannot open the port: %s\n", qPrintable(port.lastError()));
        return {};
    }
    control.xoffStorm(hold);
    const auto start = Wall::now();
    for (int n = 1; n <= blocks; ++n) {
        port.write(block(n));
        // Paced as the plain writer below is: at least one 1 ms look per block, more while bytes are queued.
        do
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (port.outputCount() > 0);
    }
    const double seconds = std::chrono::duration<double>(Wall::now() - start).count();
    control.xoffStorm({});
    return {control.bytesAfterEachXoff(), seconds};
}

Storm plain(int blocks, std::chrono::microseconds hold) {
    test::SimulatedControl control;
    const int fd = ::open(control.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios2 t{};
    ::ioctl(fd, TCGETS2, &t);
    t.c_iflag = IGNBRK | IXON | IXOFF;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag = CS7 | PARENB | CSTOPB | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = t.c_ospeed = 115200;
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::ioctl(fd, TCSETS2, &t);
    control.waitFor([&] { return control.portOpen(); });
    control.xoffStorm(hold);
    const auto start = Wall::now();
    for (int n = 1; n <= blocks; ++n) {
        const QByteArray b = block(n);
        [[maybe_unused]] ssize_t w = ::write(fd, b.constData(), b.size());
        // A pseudo-terminal's output count reads 0 at once: every block gets at least one 1 ms look, as ours does.
        int queued = 0;
        do
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0);
    }
    const double seconds = std::chrono::duration<double>(Wall::now() - start).count();
    control.xoffStorm({});
    ::close(fd);
    return {control.bytesAfterEachXoff(), seconds};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::PortMap::setDiscovery([] { return QStringList(); });
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 3000;
    const std::chrono::microseconds hold(argc > 2 ? std::atoi(argv[2]) : 2000);
    report("ours", ours(blocks, hold));
    report("plain writer", plain(blocks, hold));
    return 0;
}
