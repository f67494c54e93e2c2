/*
 * Claims a device by creating a lock file that holds this process's id, and gives it up by
 * deleting that file. An existing file blocks the claim only while the process it names is alive;
 * otherwise it is deleted and creation is tried once more. When no lock file can be made, acquire
 * still returns true with held_ false, so only a live owner makes it fail.
 */
#include "platform/UucpLock.h"

#include "platform/TermiosSerialPort.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lumvo::platform {

namespace {

QString lockFolder() {
    for (const char* folder : {"/run/lock", "/var/lock"}) {
        if (::access(folder, W_OK) == 0)
            return QString::fromLatin1(folder);
    }
    return {};
}

} // namespace

QString lockFilePath(const QString& devicePath) {
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return {};
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    // Keeps the name a single file in the folder: "/dev/pts/3" becomes "LCK..pts_3".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QStringLiteral("/LCK..") + name;
}

bool UucpLock::acquire(const QString& device, QString* error) {
    path_ = lockFilePath(device);
    if (path_.isEmpty())
        return true;
    const QByteArray file = path_.toLocal8Bit();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes the existence test and the creation one step, so two programs cannot both
        // succeed.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char text[16];
            // Pid 1234 gives six spaces, the digits and a newline: 11 bytes, which ownerOf reads
            // back with atoi.
            const int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
            const bool written = ::write(fd, text, n) == n;
            ::close(fd);
            if (!written) {
                ::unlink(file.constData());
                break;
            }
            held_ = true;
            return true;
        }
        if (errno != EEXIST)
            break;
        const pid_t owner = ownerOf(file);
        // Signal 0 only probes; EPERM means the process exists but belongs to another user.
        if (owner > 0 && (::kill(owner, 0) == 0 || errno == EPERM)) {
            *error = QStringLiteral("%1 is in use by another program (process %2)").arg(device).arg(owner);
            return false;
        }
        ::unlink(file.constData()); // stale: its owner is gone
    }
    path_.clear(); // a lock folder we cannot use: rely on the device locks
    return true;
}

void UucpLock::release() {
    // After a refusal path_ still names the other program's file, so held_ decides the deletion.
    if (held_)
        ::unlink(path_.toLocal8Bit().constData());
    held_ = false;
    path_.clear();
}

pid_t UucpLock::ownerOf(const QByteArray& file) {
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    int pid = 0;
    // "123\n" is four bytes too; its newline marks it as text.
    if (n == 4 && std::memchr(text, '\n', 4) == nullptr)
        std::memcpy(&pid, text, 4); // the old binary form
    else
        pid = std::atoi(text);
    return pid;
}

} // namespace lumvo::platform
