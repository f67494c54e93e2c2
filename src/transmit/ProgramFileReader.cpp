#include "transmit/ProgramFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumvo {

namespace {
constexpr qsizetype chunk = 64 * 1024;
}

ProgramFileReader::~ProgramFileReader() {
    close();
}

bool ProgramFileReader::open(const QString& path, bool lockAgainstWriters, QString* error) {
    close();
    const auto fail = [&](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        close();
        return false;
    };
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return fail(errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return fail(errno);
    if (!S_ISREG(st.st_mode))
        return fail(EISDIR);
    if (lockAgainstWriters && ::flock(fd_, LOCK_SH | LOCK_NB) != 0)
        return fail(errno);
    size_ = st.st_size;
    return true;
}

void ProgramFileReader::close() {
    if (fd_ >= 0)
        ::close(fd_); // the lock goes with the descriptor
    fd_ = -1;
    size_ = 0;
    consumed_ = 0;
    buffer_.clear();
    pos_ = 0;
    eof_ = false;
}

bool ProgramFileReader::fill() {
    if (eof_ || fd_ < 0)
        return false;
    buffer_.remove(0, pos_);
    pos_ = 0;
    const qsizetype kept = buffer_.size();
    buffer_.resize(kept + chunk);
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data() + kept, size_t(chunk));
    } while (got < 0 && errno == EINTR);
    buffer_.resize(kept + std::max<ssize_t>(got, 0));
    if (got <= 0)
        eof_ = true;
    return got > 0;
}

bool ProgramFileReader::atEnd() {
    if (fd_ < 0)
        return true;
    if (pos_ < buffer_.size())
        return false;
    return !fill();
}

QByteArray ProgramFileReader::readLine() {
    QByteArray line;
    for (;;) {
        const char* begin = buffer_.constData() + pos_;
        const qsizetype left = buffer_.size() - pos_;
        qsizetype at = 0;
        while (at < left && begin[at] != '\r' && begin[at] != '\n')
            ++at;
        line.append(begin, at);
        pos_ += at;
        consumed_ += at;
        if (at < left) {
            const char end = buffer_[pos_];
            ++pos_;
            ++consumed_;
            // The LF of a CR LF pair may start the next piece of the file.
            if (end == '\r' && (pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n') {
                ++pos_;
                ++consumed_;
            }
            return line;
        }
        if (!fill())
            return line;
    }
}

QByteArray ProgramFileReader::readBytes(qint64 count) {
    QByteArray bytes;
    while (bytes.size() < count && (pos_ < buffer_.size() || fill())) {
        const qsizetype take = std::min<qsizetype>(buffer_.size() - pos_, count - bytes.size());
        bytes.append(buffer_.constData() + pos_, take);
        pos_ += take;
        consumed_ += take;
    }
    return bytes;
}

} // namespace lumvo
