/*
 * Carries XMODEM bytes over a descriptor and turns the results of poll, read and write into a
 * byte, a timeout or a failure. The descriptor is neither opened nor closed here, so its owner
 * must keep it open meanwhile.
 */
#include "support/FdXmodemLine.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace lumvo::test {

bool FdXmodemLine::send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        // A signal or a full buffer is no failure: wait up to 100 ms for room, then send the rest.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int FdXmodemLine::receive(platform::Clock::Ms timeout) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, int(timeout.count()));
    if (ready == 0)
        return lineTimedOut;
    if (ready < 0)
        return errno == EINTR ? lineTimedOut : lineFailed;
    if (!(p.revents & POLLIN))
        return lineFailed; // hung up
    // Unsigned, so that 0xFF is returned as 255 and not as a negative number.
    unsigned char byte = 0;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1)
        return byte;
    return n < 0 && errno == EINTR ? lineTimedOut : lineFailed;
}

void FdXmodemLine::discardInput() {
    unsigned char buffer[256];
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            return;
        if (::read(fd_, buffer, sizeof buffer) <= 0)
            return;
    }
}

} // namespace lumvo::test
