#pragma once
// What the benchmarks measure of their own process: its CPU time, its resident memory and the peak of it, and
// the event loop's longest stall. Qt Core only, so that any bench can take it without the editor or widgets.

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace lumvo::bench {

// User and system time of all the threads of this process, in seconds.
inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A field of /proc/self/status in megabytes ("VmRSS:" resident now, "VmHWM:" the peak); 0 when it cannot be read.
inline double statusMegabytes(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Starts the peak ("VmHWM:") again from what is resident now; false where the kernel does not allow it.
inline bool resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The longest time the event loop went without handling a timer while the watch was on. A 5 ms timer: the
// longest gap between its shots is the longest stall (a 0 ms timer would keep every time-sliced yield busy for
// its whole slice).
class StallWatch {
public:
    StallWatch() {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(5);
        QObject::connect(&tick_, &QTimer::timeout, [this] { longest_ = std::max(longest_, sinceLast_.restart()); });
        tick_.start();
        sinceLast_.start();
    }
    // The longest stall so far, the time since the last shot included.
    qint64 longestMs() const { return std::max(longest_, sinceLast_.elapsed()); }

private:
    QTimer tick_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

} // namespace lumvo::bench
