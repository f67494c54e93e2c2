/*
 * Marks a file being received with a small locked file in the working folder, and finds the marks
 * whose holder is gone. The constructor takes the lock and writes the received file's path into
 * the mark; the destructor removes it. The lock ends with the process, even a killed one, so a
 * mark that can be locked and holds a name was left behind. The collecting function reads those
 * marks, and the text function words the result for the operator.
 */
#include "foundation/ReceptionMark.h"

#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumvo {

namespace {

const QString markPrefix = QStringLiteral("reception-");

} // namespace

ReceptionMark::ReceptionMark(const QString& receivedFile) {
    // mkostemp replaces the six X characters in this buffer, so afterwards name holds the mark's
    // real path, which the removal needs.
    QByteArray name = QFile::encodeName(platform::workFolder() + QLatin1Char('/') + markPrefix + "XXXXXX");
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    // Locked before it names anything: a start that finds a mark without a name leaves it alone.
    const QByteArray path = QFile::encodeName(receivedFile);
    // A short write counts as a failure too, since a cut-off path would name a different file.
    if (::flock(fd, LOCK_EX) != 0 || ::write(fd, path.constData(), size_t(path.size())) != path.size()) {
        ::unlink(name.constData());
        ::close(fd);
        // fd_ is still -1 here, which tells the destructor that there is nothing to remove or
        // close.
        return;
    }
    fd_ = fd;
    path_ = QFile::decodeName(name);
}

ReceptionMark::~ReceptionMark() {
    if (fd_ < 0)
        return;
    // Removed while still locked, so that no start reads it as left behind in between.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
}

QList<LeftReception> takeLeftReceptions() {
    struct Found {
        LeftReception left;
        qint64 markedAt = 0;
    };
    QList<Found> found;
    const QDir folder(platform::workFolder());
    for (const QString& mark : folder.entryList({markPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QByteArray markPath = QFile::encodeName(folder.filePath(mark));
        // The file is opened anew even for a mark of this same process: flock locks belong to the
        // open file, so the process's own running receptions also refuse the second lock. A
        // symbolic link under a mark's name is not followed.
        const int fd = ::open(markPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A mark someone holds belongs to a reception under way, in this program or another.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QByteArray named;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            named.append(buffer, n);
        struct stat markInfo {};
        ::fstat(fd, &markInfo);
        // A mark whose file is gone or empty is removed without being reported, as it has no data
        // to show.
        if (!named.isEmpty()) {
            const QFileInfo file(QFile::decodeName(named));
            if (file.isFile() && file.size() > 0)
                found.append({{file.absoluteFilePath(), file.size()}, qint64(markInfo.st_mtime)});
            ::unlink(markPath.constData());
        }
        ::close(fd);
    }
    // The times are whole seconds; marks of the same second keep the order of the folder listing.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.markedAt < b.markedAt; });
    QList<LeftReception> left;
    for (const Found& f : found)
        left.append(f.left);
    return left;
}

QString leftReceptionsText(const QList<LeftReception>& left) {
    if (left.isEmpty())
        return {};
    QStringList lines;
    for (const LeftReception& r : left)
        lines << QStringLiteral("%1 (%2 bytes)").arg(r.file).arg(r.size);
    return (left.size() == 1 ? QStringLiteral("A reception was cut off when the program last ended. What came is "
                                              "kept in:\n")
                             : QStringLiteral("Receptions were cut off when the program last ended. What came is "
                                              "kept in:\n")) +
           lines.join(QLatin1Char('\n')) +
           QStringLiteral("\nNothing was deleted: open it to see whether it holds a program.");
}

} // namespace lumvo
