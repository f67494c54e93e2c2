// The simulated machine of scripts/run: the tests' simulated control on a pseudo-terminal as a program of its
// own. It records every byte it receives into a file, honours XON/XOFF for its own output, and prints a
// summary when it is stopped (SIGTERM or SIGINT).
//
// Usage: lumvo-simulated-machine [--acknowledge-frames] [--punch-on-dc1 PROGRAM] DEVICE_LINK RECEIVED_FILE
// A link to the pseudo-terminal's device is put at DEVICE_LINK (map a port to it through the port map).
// --acknowledge-frames answers every frame of the blockwise transfer with ACK; --punch-on-dc1 punches the bytes
// of the file PROGRAM, as fast as the line takes them, once DC1 comes (a reception asking the machine to start).
#include "support/SimulatedControl.h"

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv) {
    lumvo::test::SimulatedControl control;
    control.honourXonXoff(true);
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        const QByteArray option = argv[arg];
        if (option == "--acknowledge-frames") {
            control.acknowledgeFrames(true);
        } else if (option == "--punch-on-dc1" && arg + 1 < argc) {
            QFile program(QString::fromLocal8Bit(argv[++arg]));
            if (!program.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "simulated machine: cannot read %s\n", argv[arg]);
                return 1;
            }
            control.replyAfterPattern("\x11", program.readAll());
        } else {
            break;
        }
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: %s [--acknowledge-frames] [--punch-on-dc1 PROGRAM] DEVICE_LINK RECEIVED_FILE\n",
                     argv[0]);
        return 2;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    QFile out(QString::fromLocal8Bit(argv[arg + 1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "simulated machine: cannot write %s\n", argv[arg + 1]);
        return 1;
    }
    const QByteArray link = argv[arg];
    ::unlink(link.constData());
    if (::symlink(control.devicePath().toLocal8Bit().constData(), link.constData()) != 0) {
        std::perror("simulated machine: link");
        return 1;
    }
    qint64 written = 0;
    const auto flush = [&] {
        // Only what is new: copying the whole record each time would grow with the square of a long send.
        const QByteArray fresh = control.receivedFrom(written);
        if (!fresh.isEmpty()) {
            out.write(fresh);
            out.flush();
            written += fresh.size();
        }
    };
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        flush();
    }
    flush();
    ::unlink(link.constData());

    const QByteArray all = control.received();
    const auto arrivals = control.arrivals();
    const double seconds =
        arrivals.size() > 1 ? std::chrono::duration<double>(arrivals.back().at - arrivals.front().at).count() : 0;
    std::printf("simulated machine: received %lld bytes, %lld blocks ending CR LF, %lld ending LF alone; "
                "%.3f s from first to last byte (the last read took %lld); port opened %d times\n",
                static_cast<long long>(all.size()), static_cast<long long>(all.count("\r\n")),
                static_cast<long long>(all.count('\n') - all.count("\r\n")), seconds,
                static_cast<long long>(arrivals.empty() ? 0 : arrivals.back().bytes.size()),
                control.count(lumvo::test::SimulatedControl::Event::PortOpened));
    std::fflush(stdout);
    return 0;
}
