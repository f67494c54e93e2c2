/*
 * Keeps one file descriptor and a buffer that fill() tops up by up to 64 KiB, and cuts whole
 * lines, bounded pieces or raw bytes out of it. pos_ is the next unread byte in the buffer and
 * consumed_ the same place in the file, so every read moves both by the same amount. The
 * descriptor stands further on, past the bytes still buffered. Once a read brings nothing, eof_
 * stays set until seek() or close().
 */
#include "transmit/ProgramFileReader.h"

#include <algorithm>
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
    // errno comes in by value, so the close() in here cannot change the code that is reported.
    // After a failure the reader is as if never opened: size 0 and atEnd() true.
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
    // A pipe or a device is turned away like a directory, with the same error text.
    if (!S_ISREG(st.st_mode))
        return fail(EISDIR);
    // LOCK_NB makes a file that is locked exclusively elsewhere fail at once instead of holding up
    // the caller.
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

// True only when new bytes arrived. The reads call it with the buffer used up, so nothing is kept
// and the buffer stays within one chunk.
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
    // A read error counts as the end too, so the loops that wait for more bytes stop.
    if (got <= 0)
        eof_ = true;
    return got > 0;
}

// May read a chunk to find out, but the reading position stays where it is.
bool ProgramFileReader::atEnd() {
    if (fd_ < 0)
        return true;
    if (pos_ < buffer_.size())
        return false;
    return !fill();
}

// "AB", CR LF, "C" gives "AB" with consumed_ at 4, then "C". At the end of the file the result is
// empty, just like a blank line, so callers ask atEnd() first.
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

QByteArray ProgramFileReader::readLinePiece(qsizetype limit, bool& lineEnded) {
    // A limit of 0 would return empty pieces without moving on, and a caller looping until
    // lineEnded would never finish.
    limit = std::max<qsizetype>(limit, 1);
    QByteArray piece;
    lineEnded = false;
    // With a limit of 4, "ABCDEFGH" and its line end come as "ABCD", not ended, then "EFGH",
    // ended.
    while (piece.size() < limit) {
        if (pos_ >= buffer_.size() && !fill()) {
            lineEnded = true; // the file ends the line
            return piece;
        }
        const char* begin = buffer_.constData() + pos_;
        const qsizetype left = std::min<qsizetype>(buffer_.size() - pos_, limit - piece.size());
        qsizetype at = 0;
        while (at < left && begin[at] != '\r' && begin[at] != '\n')
            ++at;
        piece.append(begin, at);
        pos_ += at;
        consumed_ += at;
        if (at < left)
            break; // a line end follows
    }
    // The line end that follows a full piece belongs to it, so a line as long as the limit is one piece.
    if (pos_ >= buffer_.size() && !fill()) {
        lineEnded = true;
        return piece;
    }
    const char end = buffer_[pos_];
    if (end != '\r' && end != '\n')
        return piece;
    ++pos_;
    ++consumed_;
    // The LF of a CR LF pair may start the next piece of the file.
    if (end == '\r' && (pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n') {
        ++pos_;
        ++consumed_;
    }
    lineEnded = true;
    return piece;
}

void ProgramFileReader::scanRestOfLine(const std::function<bool(const QByteArray& piece)>& look) {
    const auto lookUpToEnd = [&](const char* bytes, qsizetype size, bool& ended) {
        qsizetype at = 0;
        while (at < size && bytes[at] != '\r' && bytes[at] != '\n')
            ++at;
        ended = at < size;
        // An empty run is not handed over and counts as a wish to go on.
        return at == 0 || look(QByteArray(bytes, at));
    };
    // What the buffer holds first, then the file behind it, read past the reader's own position.
    bool ended = false;
    if (!lookUpToEnd(buffer_.constData() + pos_, buffer_.size() - pos_, ended) || ended || eof_ || fd_ < 0)
        return;
    QByteArray ahead(chunk, Qt::Uninitialized);
    // With consumed_ at 100 and 20 bytes still buffered, the look ahead starts at 120. pread
    // leaves the descriptor's own position alone, so the next fill() carries on as if nothing had
    // been read.
    qint64 offset = consumed_ + (buffer_.size() - pos_);
    for (;;) {
        ssize_t got;
        do {
            got = ::pread(fd_, ahead.data(), size_t(chunk), off_t(offset));
        } while (got < 0 && errno == EINTR);
        if (got <= 0 || !lookUpToEnd(ahead.constData(), got, ended) || ended)
            return;
        offset += got;
    }
}

bool ProgramFileReader::seek(qint64 offset) {
    if (fd_ < 0 || ::lseek(fd_, off_t(offset), SEEK_SET) < 0)
        return false;
    // The buffered bytes belong to the old place. A refused seek returns before this and leaves
    // buffer and position untouched.
    buffer_.clear();
    pos_ = 0;
    consumed_ = offset;
    eof_ = false;
    return true;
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
