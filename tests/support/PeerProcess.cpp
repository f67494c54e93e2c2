/*
 * Forks a child that takes a terminal line as its standard input and output and then executes
 * another program. The parent keeps the process id, through which wait() or the destructor kills
 * or reaps the child. Both constructors go through spawn(), which opens the slave by its path when
 * the descriptor is negative.
 */
#include "support/PeerProcess.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumvo::test {

PeerProcess::PeerProcess(const QString& slavePath, const QString& program, const QStringList& arguments,
                         const QString& workingFolder) {
    spawn(QFile::encodeName(slavePath), -1, program, arguments, workingFolder);
}

PeerProcess::PeerProcess(int descriptor, const QString& program, const QStringList& arguments,
                         const QString& workingFolder) {
    spawn({}, descriptor, program, arguments, workingFolder);
}

void PeerProcess::spawn(const QByteArray& slave, int descriptor, const QString& program, const QStringList& arguments,
                        const QString& workingFolder) {
    // Every string is built before the fork, so the child needs no allocation, which could
    // deadlock on a heap lock held by another thread at that moment.
    const QByteArray folder = QFile::encodeName(workingFolder);
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    // argv points into the buffers of args, so args must not change once this is filled.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    // The parent leaves here, and so does a failed fork: pid_ is then -1, started() is false and
    // wait() returns -1.
    if (pid_ != 0)
        return;
    ::setsid();
    // The child's exit codes tell its failures apart: 125 for the folder, 126 for the line, 127
    // for the program. _exit skips the exit handlers and buffered output copied from the parent.
    if (!folder.isEmpty() && ::chdir(folder.constData()) != 0)
        ::_exit(125);
    const int fd = descriptor >= 0 ? descriptor : ::open(slave.constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        ::_exit(126);
    if (descriptor < 0) {
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

PeerProcess::~PeerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

int PeerProcess::wait(int timeoutMs) {
    if (pid_ <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A reaped id can be given to another process, so it is forgotten before the
            // destructor could kill it.
            pid_ = -1;
            // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

} // namespace lumvo::test
