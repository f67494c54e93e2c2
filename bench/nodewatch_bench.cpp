// The node monitor's pass over five silent nodes (real ICMP to loopback addresses in a private network
// namespace that ignores echo requests; needs root). The pass waits for each echo with the event loop
// running: this measures the longest time the window went without handling events during the pass.
#include "nodewatch/Form1.h"
#include "nodewatch/Tray.h"
#include "platform/IniFile.h"
#include "platform/Ping.h"
#include "platform/TitledWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

class QuietTray final : public lumvo::nodewatch::Tray {
public:
    bool available() const override { return false; }
    void add(const QIcon&, const QString&) override {}
    void remove() override {}
};

// This thread into a network of its own: loopback up, echo requests ignored. False when not allowed.
bool silentPrivateNetwork() {
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    ::ioctl(s, SIOCGIFFLAGS, &request);
    request.ifr_flags |= IFF_UP;
    const bool up = ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
    ::close(s);
    QFile ignore("/proc/sys/net/ipv4/icmp_echo_ignore_all");
    return up && ignore.open(QIODevice::WriteOnly) && ignore.write("1\n") == 2;
}

void PassOverFiveSilentNodes(benchmark::State& state) {
    if (::geteuid() != 0 || !silentPrivateNetwork()) {
        state.SkipWithError("needs root and a private network namespace");
        return;
    }
    QTemporaryDir home;
    qputenv("LUMVO_HOME", QFile::encodeName(home.path()));
    const QString settings = home.path() + "/lumvo-settings.ini";
    for (int n = 1; n <= 5; ++n) {
        const QString section = QStringLiteral("Machine%1").arg(n);
        lumvo::platform::IniFile::write(settings, section, "Alias", QStringLiteral("Node %1").arg(n));
        lumvo::platform::IniFile::write(settings, section, "Visible", "-1");
        lumvo::platform::IniFile::write(settings, section, "IP", QStringLiteral("127.0.0.%1").arg(n));
    }
    lumvo::platform::IcmpPinger pinger;
    const auto windows = lumvo::platform::makeX11TitledWindows(":999999");
    QuietTray tray;
    lumvo::nodewatch::Form1 form({&pinger, windows.get(), nullptr, &tray});
    form.load();
    form.Timer1->stop();

    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer gap;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
        heartbeat.start(1);
        gap.start();
        form.pollWirelessNodes();
        longest = std::max(longest, gap.elapsed());
    }
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["nodes"] = 5;
}
BENCHMARK(PassOverFiveSilentNodes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
