// A 1 MB XMODEM send over a pseudo-terminal pair: our sender (the real port, its I/O thread) to lrzsz's
// "rx -c", against lrzsz's own "sx" to "rx -c" over the same kind of pair. Prints both times and their ratio.
// Ours runs twice: started at once, and started after the receiver's first "C" arrived (a machine that asked
// before the operator pressed Send).
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "platform/XmodemTransfer.h"
#include "support/PeerProcess.h"
#include "support/PtyPair.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>

using namespace lumvo::platform;
using namespace lumvo::test;
using Wall = std::chrono::steady_clock;

namespace {

QStringList noDevices() {
    return {};
}

double seconds(Wall::time_point since) {
    return std::chrono::duration<double>(Wall::now() - since).count();
}

double ours(const QString& folder, const QString& file, bool afterInvitation) {
    PtyPair pty;
    const QString settings = folder + "/lumvo-settings.ini";
    IniFile::write(settings, "Ports", "COM1", pty.slavePath());
    TermiosSerialPort port(
        [settings](const QString& name, QString* error) { return PortMap(settings).devicePath(name, error); });
    port.setPortName("COM1");
    port.setSettings("115200,N,8,1");
    if (!port.setOpen(true)) {
        std::printf("cannot open the port: %s\n", qPrintable(port.lastError()));
        return -1;
    }
    PeerProcess rx(pty.master(), "socat", {"-", "EXEC:rx -b -q -c ours.nc"}, folder);
    if (afterInvitation) {
        const auto limit = Wall::now() + std::chrono::seconds(10);
        while (port.inputCount() == 0 && Wall::now() < limit)
            QThread::msleep(1);
    }
    const auto start = Wall::now();
    startXmodemSend(port, file);
    while (port.transferStatus().running)
        QThread::msleep(1);
    const double took = seconds(start);
    if (port.transferStatus().state != xmodem::Finished)
        std::printf("our send did not finish: state %d\n", port.transferStatus().state);
    rx.wait(10'000);
    return took;
}

double theirs(const QString& folder, const QString& file) {
    PtyPair pty;
    PeerProcess rx(pty.master(), "socat", {"-", "EXEC:rx -b -q -c theirs.nc"}, folder);
    const auto start = Wall::now();
    PeerProcess sx(pty.slavePath(), "socat", {"-", "EXEC:sx -b -q " + file});
    const int code = sx.wait(120'000);
    const double took = seconds(start);
    if (code != 0)
        std::printf("sx ended with %d\n", code);
    rx.wait(10'000);
    return took;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PortMap::setDiscovery(&noDevices);
    QTemporaryDir dir;
    const QString file = dir.path() + "/program.nc";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    QByteArray data(1 << 20, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 31 + 7) & 0xFF);
    f.write(data);
    f.close();
    const double a = ours(dir.path(), file, false);
    const double invited = ours(dir.path(), file, true);
    const double b = theirs(dir.path(), file);
    std::printf("1 MB XMODEM over a pseudo-terminal: ours %.2f s, sx %.2f s, ratio %.2f (below 1: ours is faster)\n", a,
                b, a / b);
    std::printf("ours started after the receiver's first \"C\" had arrived: %.2f s\n", invited);
    return 0;
}
