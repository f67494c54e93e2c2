#pragma once
// The simulated machine (lumvo-simulated-machine) as a process of its own at the far end of a pseudo-terminal,
// so that neither its work nor its memory counts in the bench's process; and a peer program run beside it,
// timed by the wall clock with its CPU from the kernel's account of the child.
#include "ProcessMeasure.h"
#include "foundation/modIniStorage.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace lumvo::bench {

using namespace std::chrono_literals;

struct MachineProcess {
    test::TempProgramFolder folder;
    QProcess process;
    QString received;
    QString device; // the pseudo-terminal's slave

    // The machine maps to COM1 of the bench's program folder; options as lumvo-simulated-machine takes them.
    explicit MachineProcess(const QStringList& options = {}) {
        received = folder.file("received.nc");
        const QString link = folder.file("machine");
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/lumvo-simulated-machine"),
                      options + QStringList{link, received});
        for (int i = 0; i < 400 && !QFileInfo::exists(link); ++i)
            std::this_thread::sleep_for(25ms);
        device = QFileInfo(link).symLinkTarget();
        SaveSettingX("Ports", "COM1", device);
        SaveSettingX("Machine1", "WaitAfterSending", "31");
    }
    ~MachineProcess() { stop(); }
    // Stops the machine; the seconds from the first byte it received to the last, by its own clock (its
    // summary), or -1 when it gave none.
    double stop() {
        if (process.state() == QProcess::NotRunning)
            return lineSeconds_;
        process.terminate();
        process.waitForFinished(30000);
        const QString summary = QString::fromLocal8Bit(process.readAllStandardOutput());
        const auto match =
            QRegularExpression(QStringLiteral("([0-9.]+) s from first to last byte \\(the last read took ([0-9]+)\\)"))
                .match(summary);
        lineSeconds_ = match.hasMatch() ? match.captured(1).toDouble() : -1;
        lastRead_ = match.hasMatch() ? match.captured(2).toLongLong() : 0;
        return lineSeconds_;
    }
    // The bytes of the machine's last read: they arrived at the end of the stretch stop() measures, so they took
    // none of it.
    qint64 lastRead() const { return lastRead_; }
    bool waitForBytes(qint64 total, std::chrono::seconds limit) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (QFileInfo(received).size() < total) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    // True when the machine received exactly these bytes.
    bool receivedExactly(const QByteArray& expected) const {
        QFile file(received);
        return file.open(QIODevice::ReadOnly) && file.readAll() == expected;
    }

private:
    double lineSeconds_ = -1;
    qint64 lastRead_ = 0;
};

struct PeerRun {
    double wallSeconds = -1;
    double cpuSeconds = -1;     // user and system time of the child
    double peakResidentMb = -1; // the child's peak resident memory
    int exitCode = -1;
};

// Runs a program to its end.
inline PeerRun runPeer(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    PeerRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            run.peakResidentMb = double(usage.ru_maxrss) / 1024.0;
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return run;
}

} // namespace lumvo::bench
