#include "platform/Xmodem.h"

#include <QFile>

#include <algorithm>

namespace lumvo::platform {

using namespace xmodem;

quint16 xmodem::crc16(const char* data, qsizetype length) {
    quint16 crc = 0;
    for (qsizetype i = 0; i < length; ++i) {
        crc ^= quint16(quint8(data[i])) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// ---- status -------------------------------------------------------------------------------------------

void XmodemStatus::prepare(qint64 size) {
    std::lock_guard lock(mutex_);
    state_ = Preparing;
    size_ = size;
    done_ = 0;
    cancel_ = false;
}

void XmodemStatus::setState(int state) {
    std::lock_guard lock(mutex_);
    state_ = state;
}

void XmodemStatus::setSize(qint64 size) {
    std::lock_guard lock(mutex_);
    size_ = size;
}

void XmodemStatus::addDone(qint64 bytes) {
    std::lock_guard lock(mutex_);
    done_ += bytes;
}

void XmodemStatus::finish(int finalState) {
    std::lock_guard lock(mutex_);
    state_ = finalState;
    finishedAt_ = clock().monotonic();
}

int XmodemStatus::stateCode() const {
    std::lock_guard lock(mutex_);
    const bool final = state_ == Finished || state_ == Aborted || state_ == CancelledByPeer;
    if (final && clock().monotonic() - finishedAt_ >= finalStateHold)
        return state_ == Finished ? Idle : Failed;
    return state_;
}

qint64 XmodemStatus::size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

qint64 XmodemStatus::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

bool XmodemStatus::busy() const {
    std::lock_guard lock(mutex_);
    return state_ >= Cancelling && state_ <= Transferring;
}

void XmodemStatus::requestCancel() {
    std::lock_guard lock(mutex_);
    cancel_ = true;
}

bool XmodemStatus::cancelRequested() const {
    std::lock_guard lock(mutex_);
    return cancel_;
}

// ---- shared steps -------------------------------------------------------------------------------------

namespace {

constexpr int cancelledHere = -3; // a wait ended by the operator's cancel

// Waits up to timeout for a byte, in short slices so that a cancel request is seen quickly.
int waitByte(XmodemLine& line, XmodemStatus& status, Clock::Ms timeout) {
    const Deadline deadline(timeout);
    for (;;) {
        if (status.cancelRequested())
            return cancelledHere;
        const int byte = line.receive(std::min(deadline.remaining(), pollSlice));
        if (byte != XmodemLine::lineTimedOut)
            return byte;
        if (deadline.expired())
            return XmodemLine::lineTimedOut;
    }
}

void sendCancel(XmodemLine& line) { line.send(QByteArray(8, CAN) + QByteArray(8, BS)); }

// The operator's cancel: CAN x 8 then BS x 8, state 1 while it goes out, then 5.
void cancelByOperator(XmodemLine& line, XmodemStatus& status) {
    status.setState(Cancelling);
    sendCancel(line);
    status.finish(Aborted);
}

// A CAN has arrived: a second one within a second means the peer cancelled.
bool peerCancelled(XmodemLine& line, XmodemStatus& status) {
    return waitByte(line, status, byteGap) == CAN;
}

// Reads what is still coming until the line is quiet for a second (after a bad block), so the NAK that
// follows is not taken for an answer to bytes already on their way. Bounded so a babbling line ends too.
void purge(XmodemLine& line, XmodemStatus& status) {
    const Deadline limit(replyTimeout);
    while (!limit.expired()) {
        const int byte = waitByte(line, status, byteGap);
        if (byte < 0)
            return;
    }
}

} // namespace

// ---- sender -------------------------------------------------------------------------------------------

void xmodemSend(XmodemLine& line, const QString& path, XmodemStatus& status) {
    status.setState(Starting);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        status.finish(Aborted);
        return;
    }
    const QByteArray data = file.readAll();
    file.close();
    status.setSize(data.size());
    status.setState(Transferring);

    // The receiver chooses the check: "C" asks for CRC-16, NAK for the 8-bit sum.
    bool crc = false;
    for (;;) {
        const int byte = waitByte(line, status, startTimeout);
        if (byte == cancelledHere)
            return cancelByOperator(line, status);
        if (byte == XmodemLine::lineTimedOut || byte == XmodemLine::lineFailed) {
            sendCancel(line);
            return status.finish(Aborted);
        }
        if (byte == CAN && peerCancelled(line, status))
            return status.finish(CancelledByPeer);
        if (byte == CRC_REQUEST || byte == NAK) {
            crc = byte == CRC_REQUEST;
            break;
        }
    }

    quint8 number = 1;
    for (qsizetype offset = 0; offset < data.size(); offset += 128, ++number) {
        const qsizetype real = std::min<qsizetype>(128, data.size() - offset);
        QByteArray payload = data.mid(offset, real);
        payload.append(QByteArray(128 - real, SUB));
        QByteArray block;
        block.reserve(133);
        block.append(SOH).append(char(number)).append(char(255 - number)).append(payload);
        if (crc) {
            const quint16 sum = crc16(payload.constData(), payload.size());
            block.append(char(sum >> 8)).append(char(sum & 0xFF));
        } else {
            quint8 sum = 0;
            for (char c : payload)
                sum = quint8(sum + quint8(c));
            block.append(char(sum));
        }

        bool acknowledged = false;
        for (int tries = 0; tries < maxTries && !acknowledged; ++tries) {
            if (!line.send(block))
                return status.finish(Aborted);
            // Wait for the answer; other bytes (line noise, a late "C") are passed over.
            for (;;) {
                const int byte = waitByte(line, status, replyTimeout);
                if (byte == cancelledHere)
                    return cancelByOperator(line, status);
                if (byte == XmodemLine::lineFailed)
                    return status.finish(Aborted);
                if (byte == ACK) {
                    acknowledged = true;
                    break;
                }
                if (byte == CAN && peerCancelled(line, status))
                    return status.finish(CancelledByPeer);
                if (byte == NAK || byte == XmodemLine::lineTimedOut)
                    break; // send the block again
            }
        }
        if (!acknowledged) {
            sendCancel(line);
            return status.finish(Aborted);
        }
        status.addDone(real);
    }

    for (int tries = 0; tries < maxTries; ++tries) {
        if (!line.send(QByteArray(1, EOT)))
            return status.finish(Aborted);
        for (;;) {
            const int byte = waitByte(line, status, replyTimeout);
            if (byte == cancelledHere)
                return cancelByOperator(line, status);
            if (byte == XmodemLine::lineFailed)
                return status.finish(Aborted);
            if (byte == ACK)
                return status.finish(Finished);
            if (byte == CAN && peerCancelled(line, status))
                return status.finish(CancelledByPeer);
            if (byte == NAK || byte == XmodemLine::lineTimedOut)
                break;
        }
    }
    status.finish(Aborted);
}

// ---- receiver -----------------------------------------------------------------------------------------

namespace {

enum class BlockResult { Good, Bad, TimedOut, Cancelled, LineFailed };

// Reads the rest of a block after its header byte; a gap of more than a second inside it makes it bad.
BlockResult readBlockBody(XmodemLine& line, XmodemStatus& status, qsizetype length, QByteArray* body) {
    body->clear();
    body->reserve(length);
    while (body->size() < length) {
        const int byte = waitByte(line, status, byteGap);
        if (byte == cancelledHere)
            return BlockResult::Cancelled;
        if (byte == XmodemLine::lineFailed)
            return BlockResult::LineFailed;
        if (byte == XmodemLine::lineTimedOut)
            return BlockResult::TimedOut;
        body->append(char(byte));
    }
    return BlockResult::Good;
}

bool checkOk(const QByteArray& body, qsizetype size, bool crc) {
    const char* payload = body.constData() + 2;
    if (crc) {
        const quint16 sum = crc16(payload, size);
        return quint8(body[2 + size]) == (sum >> 8) && quint8(body[3 + size]) == (sum & 0xFF);
    }
    quint8 sum = 0;
    for (qsizetype i = 0; i < size; ++i)
        sum = quint8(sum + quint8(payload[i]));
    return quint8(body[2 + size]) == sum;
}

} // namespace

void xmodemReceive(XmodemLine& line, const QString& path, XmodemStatus& status) {
    status.setState(Starting);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        status.finish(Aborted);
        return;
    }
    status.setState(Transferring);
    line.discardInput();

    // Invite the sender: "C" (CRC-16) a few times, then NAK (checksum) until a block comes or the operator
    // cancels; machines are often started long after the receiver.
    bool crc = true;
    int invitations = 0;
    int header = XmodemLine::lineTimedOut;
    while (header != SOH && header != STX && header != EOT) {
        crc = invitations < crcInvitations;
        if (!line.send(QByteArray(1, crc ? CRC_REQUEST : NAK)))
            return status.finish(Aborted);
        ++invitations;
        const Clock::Ms gap = crc ? crcInvitationGap : nakInvitationGap;
        const Deadline deadline(gap);
        while (!deadline.expired()) {
            header = waitByte(line, status, deadline.remaining());
            if (header == cancelledHere)
                return cancelByOperator(line, status);
            if (header == XmodemLine::lineFailed)
                return status.finish(Aborted);
            if (header == CAN && peerCancelled(line, status))
                return status.finish(CancelledByPeer);
            if (header == SOH || header == STX || header == EOT)
                break;
        }
    }

    quint8 expected = 1;
    int errors = 0;
    QByteArray body;
    for (;;) {
        if (header == EOT) {
            line.send(QByteArray(1, ACK));
            file.close();
            return status.finish(file.error() == QFile::NoError ? Finished : Aborted);
        }
        bool bad = false;
        if (header == SOH || header == STX) {
            const qsizetype size = header == SOH ? 128 : 1024;
            const BlockResult read = readBlockBody(line, status, 2 + size + (crc ? 2 : 1), &body);
            if (read == BlockResult::Cancelled)
                return cancelByOperator(line, status);
            if (read == BlockResult::LineFailed)
                return status.finish(Aborted);
            const quint8 number = read == BlockResult::Good ? quint8(body[0]) : 0;
            if (read != BlockResult::Good || quint8(body[1]) != quint8(255 - number) || !checkOk(body, size, crc)) {
                bad = true;
                if (read == BlockResult::Good)
                    purge(line, status);
            } else if (number == expected) {
                if (file.write(body.constData() + 2, size) != size || !file.flush()) {
                    sendCancel(line);
                    return status.finish(Aborted);
                }
                status.addDone(size);
                ++expected;
                errors = 0;
                line.send(QByteArray(1, ACK));
            } else if (number == quint8(expected - 1)) {
                errors = 0;
                line.send(QByteArray(1, ACK)); // our ACK was lost: the sender repeats, we drop the copy
            } else {
                sendCancel(line); // a block from elsewhere in the file: the two sides have lost step
                return status.finish(Aborted);
            }
        } else {
            bad = true; // no block header within the reply time
        }
        if (bad) {
            if (++errors >= maxErrors) {
                sendCancel(line);
                return status.finish(Aborted);
            }
            line.send(QByteArray(1, NAK));
        }

        // The next block header, EOT or CAN; noise in between is passed over.
        for (;;) {
            header = waitByte(line, status, replyTimeout);
            if (header == cancelledHere)
                return cancelByOperator(line, status);
            if (header == XmodemLine::lineFailed)
                return status.finish(Aborted);
            if (header == CAN && peerCancelled(line, status))
                return status.finish(CancelledByPeer);
            if (header == SOH || header == STX || header == EOT || header == XmodemLine::lineTimedOut)
                break;
        }
    }
}

} // namespace lumvo::platform
