/*
 * Plays the sending side of an XMODEM transfer on a worker thread, which runs State::run from the
 * invitation to the chosen end. run sends through sendAcknowledged, which pairs write with
 * readByte and repeats a block until it is answered. The test's thread sees progress only through
 * getters that take the same mutex as the worker, and waitFor polls them. Destroying the peer
 * raises stopping, which the worker's wait loops check, and joins the thread.
 */
#include "support/XmodemPeer.h"

#include "platform/Xmodem.h"
#include "support/PtyPair.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace lumvo::test {

namespace xm = platform::xmodem;
using Steady = std::chrono::steady_clock;

namespace {

constexpr auto replyWait = std::chrono::seconds(10);
constexpr int tries = 10;
// Both are negative so that they cannot be mistaken for a byte, which readByte returns as 0 to
// 255.
constexpr int stopped = -2;
constexpr int silence = -1;

// Blocks count from 1, while the number on the line wraps at 256. Block 3 of a 300-byte program
// takes 44 bytes from offset 256 and 84 of padding; a number past the end gives a block of padding
// alone.
QByteArray makeBlock(int number, const QByteArray& program, bool crc) {
    QByteArray payload = program.mid(qsizetype(number - 1) * 128, 128);
    payload.append(QByteArray(128 - payload.size(), xm::SUB));
    QByteArray block;
    block.append(xm::SOH).append(char(number & 0xFF)).append(char(255 - (number & 0xFF))).append(payload);
    if (crc) {
        const quint16 sum = xm::crc16(payload.constData(), payload.size());
        block.append(char(sum >> 8)).append(char(sum & 0xFF));
    } else {
        quint8 sum = 0;
        for (char c : payload)
            sum = quint8(sum + quint8(c));
        block.append(char(sum));
    }
    return block;
}

} // namespace

struct XmodemPeer::State {
    QByteArray program;
    End end = End::complete;
    int blocks = 0;
    std::optional<PtyPair> pty;
    QString devicePath;
    std::thread thread;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    QByteArray received;
    int acknowledged = 0;
    bool eotAcknowledged = false;
    bool hungUp = false;
    bool done = false;

    // A byte from the receiver before the deadline; silence when none came, stopped when the test ends.
    int readByte(Steady::time_point deadline) {
        while (!stopping) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
            if (left.count() <= 0)
                return silence;
            pollfd p{pty->master(), POLLIN, 0};
            // Waits at most 50 ms at a time, so that stopping is noticed long before a distant
            // deadline.
            const int ready = ::poll(&p, 1, int(std::min<qint64>(left.count(), 50)));
            if (ready <= 0 || !(p.revents & POLLIN))
                continue; // the receiver's side not open yet (a hang-up of the slave reads as nothing to read)
            char byte = 0;
            if (::read(pty->master(), &byte, 1) == 1) {
                std::lock_guard lock(mutex);
                received.append(byte);
                return quint8(byte);
            }
        }
        return stopped;
    }
    bool write(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size() && !stopping) {
            const ssize_t n = ::write(pty->master(), bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n > 0) {
                sent += n;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else {
                pollfd p{pty->master(), POLLOUT, 0};
                ::poll(&p, 1, 50);
            }
        }
        // Falls short when the test ended midway, which callers treat like a failed write.
        return sent == bytes.size();
    }
    // Sends until the receiver acknowledges (true) or gives up.
    bool sendAcknowledged(const QByteArray& bytes) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            if (!write(bytes))
                return false;
            // Set once per sending, so stray bytes do not prolong the wait. A receiver that stays
            // silent uses up ten sendings of 10 s each before this gives up.
            const auto deadline = Steady::now() + replyWait;
            for (;;) {
                const int byte = readByte(deadline);
                if (byte == stopped || byte == xm::CAN)
                    return false;
                if (byte == xm::ACK)
                    return true;
                if (byte == xm::NAK || byte == silence)
                    break; // again
                // a late "C" or noise: not an answer
            }
        }
        return false;
    }
    void hangUp() {
        // The line goes first and the flag after it, so a test that sees hungUp() knows the pty is
        // already released. Once the thread runs, only that thread touches pty.
        pty.reset();
        std::lock_guard lock(mutex);
        hungUp = true;
    }
    void finish() {
        std::lock_guard lock(mutex);
        done = true;
    }

    void run() {
        int invitation = silence;
        while (invitation != 'C' && invitation != xm::NAK) {
            invitation = readByte(Steady::now() + std::chrono::hours(1));
            if (invitation == stopped)
                return;
        }
        const bool crc = invitation == 'C';
        if (end == End::loneEot) {
            const bool acknowledged = sendAcknowledged(QByteArray(1, xm::EOT));
            std::lock_guard lock(mutex);
            eotAcknowledged = acknowledged;
            done = true;
            return;
        }
        // Rounds up: 300 bytes make 3 blocks, and an empty program makes none, so a complete send
        // goes straight to EOT.
        const int total = int((program.size() + 127) / 128);
        const int last = end == End::complete ? total : std::min(blocks, total);
        for (int number = 1; number <= last; ++number) {
            // Giving up here leaves done false; acknowledged still tells how many blocks got
            // through.
            if (!sendAcknowledged(makeBlock(number, program, crc)))
                return;
            std::lock_guard lock(mutex);
            acknowledged = number;
        }
        switch (end) {
        // The braces end the lock before finish() takes the same mutex, which cannot be locked
        // twice by one thread.
        case End::complete: {
            const bool acknowledged = sendAcknowledged(QByteArray(1, xm::EOT));
            std::lock_guard lock(mutex);
            eotAcknowledged = acknowledged;
            break;
        }
        case End::dieInBlock:
            // 66 bytes are the 3 header bytes and 63 of data, so the receiver is left waiting
            // inside the block.
            write(makeBlock(last + 1, program, crc).left(66));
            hangUp();
            break;
        case End::hangUp:
            hangUp();
            break;
        case End::cancel:
            write(QByteArray(2, xm::CAN));
            break;
        case End::loneEot:
        case End::fallSilent:
            break;
        }
        // After a complete send, done is set even if the EOT was never acknowledged;
        // eotAcknowledged tells the two apart.
        finish();
        // A line still up goes on hearing what the receiver sends (its cancel, say).
        while (pty && readByte(Steady::now() + std::chrono::hours(1)) != stopped) {
        }
    }
};

XmodemPeer::XmodemPeer(const QByteArray& program, End end, int blocks) : d_(std::make_unique<State>()) {
    d_->program = program;
    d_->end = end;
    d_->blocks = blocks;
    d_->pty.emplace();
    // Copied before the thread starts, so the path can be read without the lock and outlives a
    // hang-up.
    d_->devicePath = d_->pty->slavePath();
    d_->thread = std::thread([state = d_.get()] { state->run(); });
}

XmodemPeer::~XmodemPeer() {
    d_->stopping = true;
    // The thread holds a bare pointer to the state, so it must have ended before d_ frees it.
    d_->thread.join();
}

QString XmodemPeer::devicePath() const {
    return d_->devicePath;
}

QByteArray XmodemPeer::received() const {
    std::lock_guard lock(d_->mutex);
    return d_->received;
}

int XmodemPeer::acknowledgedBlocks() const {
    std::lock_guard lock(d_->mutex);
    return d_->acknowledged;
}

bool XmodemPeer::eotAcknowledged() const {
    std::lock_guard lock(d_->mutex);
    return d_->eotAcknowledged;
}

bool XmodemPeer::hungUp() const {
    std::lock_guard lock(d_->mutex);
    return d_->hungUp;
}

bool XmodemPeer::done() const {
    std::lock_guard lock(d_->mutex);
    return d_->done;
}

bool XmodemPeer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
    const auto deadline = Steady::now() + limit;
    // The condition runs on the caller's thread without the lock, so it can use the getters. It is
    // checked before the time, so one that already holds succeeds even with a limit of 0.
    while (!condition()) {
        if (Steady::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace lumvo::test
