/*
 * Forms one line per transfer and appends it to the log. The fields are cleaned of line ends
 * before they are joined, so the joined text stays a single line; the append step adds the line
 * end itself and opens the file afresh for each call, keeping no state between calls.
 */
#include "foundation/TransferLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/ProgramFolders.h"

#include <QFile>

namespace lumvo {

namespace {

QString withoutLineEnds(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QString transferLogMachineName(const QString& alias) {
    QString name = alias;
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    return name;
}

QString transferLogLine(const QString& alias, const QString& action, const QString& file, const QDateTime& when) {
    const QString separator = QStringLiteral(" - ");
    return withoutLineEnds(transferLogMachineName(alias)) + separator + withoutLineEnds(action) + separator +
           withoutLineEnds(file) + separator + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool appendTransferLogLine(const QString& logPath, const QString& line, QString* error) {
    const QByteArray path = QFile::encodeName(logPath);
    const auto fail = [error](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    // The mode counts only when this call creates the file; an existing log keeps its permissions.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno);
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // One write call: O_APPEND puts the whole line at the end even when another program appends too.
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    // Saved before close, which may overwrite errno.
    const int writeError = written < 0 ? errno : ENOSPC; // a short write: the disk filled up
    // Some file systems report a failed write only at close, so its result decides as well. The
    // file is closed before either error is returned, so no path leaks the descriptor.
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (written != bytes.size())
        return fail(writeError);
    if (!closed)
        return fail(closeError);
    return true;
}

QString transferLogPath() {
    return platform::programFolder() + QStringLiteral("/lumvo.log");
}

} // namespace lumvo
