/*
 * Sends or receives one file by XMODEM over a byte line, each direction being a coroutine that
 * suspends whenever it needs a byte. A session owns the coroutine with its byte queue, deadline
 * and flags for a cancel or a lost line; its driver changes these or lets time pass, then resumes
 * the wait, which turns the outcome into one int. The coroutine answers through the send callback
 * and records progress and end in a mutex-guarded status that another thread may read. A transfer
 * runs only after begin, and the blocking driver at the end repeats these calls until the session
 * is finished.
 */
#include "platform/Xmodem.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <coroutine>
#include <deque>
#include <utility>

namespace lumvo::platform {

using namespace xmodem;

namespace {

// The CRC of each byte value alone, so that a block's check costs a look-up per byte rather than eight shifts.
constexpr std::array<quint16, 256> crcTable = [] {
    // Each value is shifted through the polynomial from the top of a 16-bit register. Value 1
    // starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth drops that bit and
    // leaves 0x1021, so crcTable[1] is 0x1021.
    std::array<quint16, 256> table{};
    for (int value = 0; value < 256; ++value) {
        quint16 crc = quint16(value << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        table[value] = crc;
    }
    return table;
}();

} // namespace

// The top byte of the running CRC, combined with the next data byte, picks the table entry. The
// quint8 cast matters where char is signed: a byte above 0x7F would give a negative index. The
// bytes 0x01 0x10 give 0x1021 and then 0x2100; no bytes give 0.
quint16 xmodem::crc16(const char* data, qsizetype length) {
    quint16 crc = 0;
    for (qsizetype i = 0; i < length; ++i)
        crc = quint16((crc << 8) ^ crcTable[(crc >> 8) ^ quint8(data[i])]);
    return crc;
}

// ---- status -------------------------------------------------------------------------------------------

void XmodemStatus::useClock(const Clock& clock) {
    // Only the address is kept, so the clock must live as long as this status uses it.
    std::lock_guard lock(mutex_);
    clock_ = &clock;
}

Clock::Ms XmodemStatus::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

// For callers that already hold mutex_: a std::mutex must not be locked twice by one thread, so
// finish and snapshot cannot go through now().
Clock::Ms XmodemStatus::nowLocked() const {
    return (clock_ ? *clock_ : clock()).monotonic();
}

void XmodemStatus::prepare(qint64 size) {
    std::lock_guard lock(mutex_);
    state_ = Preparing;
    size_ = size;
    done_ = 0;
    reason_.clear();
    // A request left from an earlier transfer would otherwise cancel the new one.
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

void XmodemStatus::finish(int finalState, const QString& reason) {
    std::lock_guard lock(mutex_);
    state_ = finalState;
    reason_ = reason;
    finishedAt_ = nowLocked();
}

XmodemStatus::Snapshot XmodemStatus::snapshot() const {
    std::lock_guard lock(mutex_);
    Snapshot s;
    s.state = state_;
    // The stored state does not change with time; the hold is worked out at each reading. A
    // transfer finished at 5000 ms reads 7 until 5599 and 0 from 5600, while 5 and 6 turn into -1.
    const bool final = state_ == Finished || state_ == Aborted || state_ == CancelledByPeer;
    if (final && nowLocked() - finishedAt_ >= finalStateHold)
        s.state = state_ == Finished ? Idle : Failed;
    s.size = size_;
    s.done = done_;
    // A test by range on the stored state: the running states must keep the adjoining values 1 to
    // 4.
    s.busy = state_ >= Cancelling && state_ <= Transferring;
    s.reason = reason_;
    return s;
}

int XmodemStatus::stateCode() const {
    // Each getter takes its own snapshot, so two calls in turn may see different moments. Take one
    // snapshot where the fields must agree.
    return snapshot().state;
}

qint64 XmodemStatus::size() const {
    return snapshot().size;
}

qint64 XmodemStatus::done() const {
    return snapshot().done;
}

bool XmodemStatus::busy() const {
    return snapshot().busy;
}

void XmodemStatus::requestCancel() {
    std::lock_guard lock(mutex_);
    cancel_ = true;
}

bool XmodemStatus::cancelRequested() const {
    std::lock_guard lock(mutex_);
    return cancel_;
}

// ---- the protocol as coroutines -----------------------------------------------------------------------

namespace {

// Must differ from lineTimedOut (-1), lineFailed (-2) and the bytes 0 to 255, since one int
// carries them all.
constexpr int cancelledHere = -3; // a wait ended by the operator's cancel

QString lineLostReason() {
    return QStringLiteral("the line was lost");
}

QString peerCancelReason() {
    return QStringLiteral("the machine cancelled the transfer");
}

// The coroutine type of a protocol run: it starts suspended and is resumed by its driver.
struct ProtocolRun {
    struct promise_type {
        ProtocolRun get_return_object() {
            return ProtocolRun{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        // The body does not run before begin has stored the handle and resumes it.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Stopping here keeps the frame alive after the last statement, so done() can still be
        // asked; ProtocolRun destroys the frame.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    explicit ProtocolRun(std::coroutine_handle<promise_type> h = {}) : handle(h) {}
    // The source is left with an empty handle, so that the frame is destroyed once only.
    ProtocolRun(ProtocolRun&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    ProtocolRun& operator=(ProtocolRun&& other) noexcept {
        if (handle)
            handle.destroy();
        handle = std::exchange(other.handle, {});
        return *this;
    }
    ~ProtocolRun() {
        if (handle)
            handle.destroy();
    }
    std::coroutine_handle<promise_type> handle;
};

} // namespace

struct XmodemSession::Impl {
    explicit Impl(XmodemStatus& s) : status(s) {}

    XmodemStatus& status;
    std::function<bool(const QByteArray&)> sendBytes;
    std::function<void()> discardLine;
    std::deque<quint8> input;
    std::coroutine_handle<> waiting;
    Clock::Ms deadline{0};
    bool cancelled = false;
    bool lost = false;
    // Declared last and so destroyed first: the coroutine frame refers to this Impl and must go
    // while the other members still exist.
    ProtocolRun run;

    Clock::Ms now() const { return status.now(); }

    // co_await byteBy(time) or byte(timeout): a byte, lineTimedOut, lineFailed or cancelledHere.
    struct ByteWait {
        Impl& s;
        Clock::Ms at;
        // When the outcome is already known there is no suspension, so several queued bytes are
        // worked off in one resume.
        bool await_ready() const { return s.lost || s.cancelled || !s.input.empty() || s.now() >= at; }
        void await_suspend(std::coroutine_handle<> h) {
            s.waiting = h;
            s.deadline = at;
        }
        // The order decides when several things hold: lost line, cancel, queued byte, and a
        // time-out only with nothing queued, even if the deadline has passed. The two flags are
        // never cleared, so later waits keep ending at once.
        int await_resume() {
            s.waiting = {};
            if (s.lost)
                return XmodemLine::lineFailed;
            if (s.cancelled)
                return cancelledHere;
            if (s.input.empty())
                return XmodemLine::lineTimedOut;
            const int byte = s.input.front();
            s.input.pop_front();
            return byte;
        }
    };
    ByteWait byteBy(Clock::Ms at) { return ByteWait{*this, at}; }
    ByteWait byte(Clock::Ms timeout) { return ByteWait{*this, now() + timeout}; }

    // After a lost line nothing reaches the callback, so callers may send a cancel without testing
    // for that first.
    bool send(const QByteArray& bytes) { return !lost && sendBytes(bytes); }
    void discardInput() {
        // Unread bytes can sit in this queue and in the line itself; both must go, or an old one
        // would pass for the next answer.
        input.clear();
        if (discardLine)
            discardLine();
    }
    void resume() {
        if (waiting) {
            const auto h = waiting;
            // Cleared before the resume, because the coroutine may set it again at its next wait;
            // clearing it afterwards would lose that wait.
            waiting = {};
            h.resume();
        }
    }

    // The operator's cancel: CAN x 8 then BS x 8, state 1 while it goes out, then 5.
    void cancelByOperator() {
        status.setState(Cancelling);
        sendCancel();
        status.finish(Aborted, QStringLiteral("the transfer was cancelled"));
    }
    void sendCancel() { send(QByteArray(8, CAN) + QByteArray(8, BS)); }

    // The operator's cancel or a lost line end the transfer whatever it waited for.
    bool ended(int byte) {
        // When this returns true the final status is set and the caller must co_return. Bytes and
        // time-outs give false and are left to the caller.
        if (byte == cancelledHere)
            cancelByOperator();
        else if (byte == XmodemLine::lineFailed)
            status.finish(Aborted, lineLostReason());
        else
            return false;
        return true;
    }
};

namespace {

using Impl = XmodemSession::Impl;

QByteArray makeBlock(quint8 number, const QByteArray& data, qsizetype offset, bool crc) {
    // offset must lie below the data's size. The last block is filled with SUB: for 300 bytes the
    // third block starts at 256 and holds 44 file bytes and 84 of padding.
    const qsizetype real = std::min<qsizetype>(128, data.size() - offset);
    QByteArray payload = data.mid(offset, real);
    payload.append(QByteArray(128 - real, SUB));
    QByteArray block;
    // The longer form: header, number, complement, 128 bytes and two CRC bytes. With the 8-bit sum
    // the block is 132 bytes.
    block.reserve(133);
    block.append(SOH).append(char(number)).append(char(255 - number)).append(payload);
    if (crc) {
        // The check covers the payload with its padding, not the number; the CRC goes out high
        // byte first.
        const quint16 sum = crc16(payload.constData(), payload.size());
        block.append(char(sum >> 8)).append(char(sum & 0xFF));
    } else {
        quint8 sum = 0;
        for (char c : payload)
            sum = quint8(sum + quint8(c));
        block.append(char(sum));
    }
    return block;
}

// path is taken by value: the coroutine keeps its own copy across suspensions, where a reference
// could outlive the caller's string. The reference to s holds because the Impl owns the frame.
ProtocolRun sendProtocol(Impl& s, QString path) {
    s.status.setState(Starting);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.status.finish(Aborted);
        co_return;
    }
    // Read whole before the first block, so a block can be rebuilt from its offset without the
    // file.
    const QByteArray data = file.readAll();
    file.close();
    s.status.setSize(data.size());
    s.status.setState(Transferring);

    // The receiver chooses the check: "C" asks for CRC-16, NAK for the 8-bit sum.
    bool crc = false;
    const Clock::Ms startBy = s.now() + startTimeout;
    for (;;) {
        const int byte = co_await s.byteBy(startBy);
        if (byte == cancelledHere) {
            s.cancelByOperator();
            co_return;
        }
        if (byte == XmodemLine::lineTimedOut || byte == XmodemLine::lineFailed) {
            s.sendCancel();
            s.status.finish(Aborted);
            co_return;
        }
        // A single CAN may be noise; two within byteGap are the peer's cancel. Another second byte
        // is dropped with the first, while a cancel or lost line met here shows again at the next
        // outer wait.
        if (byte == CAN && co_await s.byte(byteGap) == CAN) {
            s.status.finish(CancelledByPeer);
            co_return;
        }
        if (byte == CRC_REQUEST || byte == NAK) {
            crc = byte == CRC_REQUEST;
            break;
        }
    }

    // Eight bits wrap: block 255 is followed by 0 and then 1. An empty file skips this loop and
    // goes straight to the EOT.
    quint8 number = 1;
    for (qsizetype offset = 0; offset < data.size(); offset += 128, ++number) {
        const QByteArray block = makeBlock(number, data, offset, crc);
        bool acknowledged = false;
        // A NAK and a time-out each use up one of the ten sends, so a silent receiver is given up
        // after about 100 s.
        for (int tries = 0; tries < maxTries && !acknowledged; ++tries) {
            if (!s.send(block)) {
                s.status.finish(Aborted);
                co_return;
            }
            // The answer; other bytes (line noise, a late "C") are passed over.
            const Clock::Ms answerBy = s.now() + replyTimeout;
            for (;;) {
                const int byte = co_await s.byteBy(answerBy);
                if (s.ended(byte))
                    co_return;
                if (byte == ACK) {
                    acknowledged = true;
                    break;
                }
                if (byte == CAN && co_await s.byte(byteGap) == CAN) {
                    s.status.finish(CancelledByPeer);
                    co_return;
                }
                if (byte == NAK || byte == XmodemLine::lineTimedOut)
                    break; // send the block again
            }
        }
        if (!acknowledged) {
            s.sendCancel();
            s.status.finish(Aborted);
            co_return;
        }
        // File bytes without padding: a 300-byte file adds 128, 128 and 44, so done ends equal to
        // size.
        s.status.addDone(std::min<qsizetype>(128, data.size() - offset));
    }

    for (int tries = 0; tries < maxTries; ++tries) {
        // Whatever is still on its way from the blocks (a second ACK or NAK of a repeated block) is no answer
        // to this EOT: taken for its ACK, it would end the send while the receiver still waits for the EOT.
        s.discardInput();
        if (!s.send(QByteArray(1, EOT))) {
            s.status.finish(Aborted);
            co_return;
        }
        const Clock::Ms answerBy = s.now() + replyTimeout;
        for (;;) {
            const int byte = co_await s.byteBy(answerBy);
            if (s.ended(byte))
                co_return;
            if (byte == ACK) {
                s.status.finish(Finished);
                co_return;
            }
            if (byte == CAN && co_await s.byte(byteGap) == CAN) {
                s.status.finish(CancelledByPeer);
                co_return;
            }
            if (byte == NAK || byte == XmodemLine::lineTimedOut)
                break;
        }
    }
    // Ten EOTs brought no ACK. Though the blocks were acknowledged, the transfer is not reported
    // as finished.
    s.status.finish(Aborted);
}

// body begins after the header with number and complement, then size payload bytes and the check,
// and must be complete. For 128 bytes with CRC the check sits at indexes 130 and 131.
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

// header carries the result of one wait into the next round: the loop judges it, answers, and
// waits for the following one.
ProtocolRun receiveProtocol(Impl& s, QString path) {
    s.status.setState(Starting);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        s.status.finish(Aborted, file.errorString());
        co_return;
    }
    s.status.setState(Transferring);
    // An SOH or EOT left on the line from earlier would pass for the answer to the first
    // invitation.
    s.discardInput();

    // Invite the sender: "C" (CRC-16) a few times, then NAK (checksum) until a block comes or the operator
    // cancels; machines are often started long after the receiver.
    bool crc = true;
    int invitations = 0;
    int header = XmodemLine::lineTimedOut;
    while (header != SOH && header != STX && header != EOT) {
        // The last invitation sent settles the check for the whole transfer. On a silent line "C"
        // goes out at 0, 3 and 6 s, then a NAK at 9 s and every 10 s after it; a block that
        // follows a NAK is read with the 8-bit sum.
        crc = invitations < crcInvitations;
        if (!s.send(QByteArray(1, crc ? CRC_REQUEST : NAK))) {
            s.status.finish(Aborted, lineLostReason());
            co_return;
        }
        ++invitations;
        const Clock::Ms nextInvitation = s.now() + (crc ? crcInvitationGap : nakInvitationGap);
        // Noise leads back to the same deadline, so it neither hastens nor delays the next
        // invitation.
        while (s.now() < nextInvitation) {
            header = co_await s.byteBy(nextInvitation);
            if (s.ended(header))
                co_return;
            if (header == CAN && co_await s.byte(byteGap) == CAN) {
                s.status.finish(CancelledByPeer, peerCancelReason());
                co_return;
            }
            if (header == SOH || header == STX || header == EOT)
                break;
        }
    }

    quint8 expected = 1;
    int errors = 0;
    QByteArray body;
    for (;;) {
        if (header == EOT) {
            // The sender's end is acknowledged either way; but an end before the first block brought no program,
            // and an empty file must never pass for the one the machine was to send.
            s.send(QByteArray(1, ACK));
            // Closed before error() is read, so that a failure while closing is reported too.
            file.close();
            if (expected == 1)
                s.status.finish(Aborted, QStringLiteral("the machine ended the transfer without sending any data"));
            else if (file.error() != QFile::NoError)
                s.status.finish(Aborted, file.errorString());
            else
                s.status.finish(Finished);
            co_return;
        }
        bool bad = false;
        if (header == SOH || header == STX) {
            // The block after its header: a gap of more than a second inside it makes it bad.
            const qsizetype size = header == SOH ? 128 : 1024;
            // Number, complement, payload and check: 132 bytes after SOH with CRC, 1027 after STX
            // with the sum.
            const qsizetype length = 2 + size + (crc ? 2 : 1);
            body.clear();
            bool complete = true;
            while (body.size() < length) {
                const int byte = co_await s.byte(byteGap);
                if (s.ended(byte))
                    co_return;
                if (byte == XmodemLine::lineTimedOut) {
                    complete = false;
                    break;
                }
                body.append(char(byte));
            }
            // An incomplete body may be empty and must not be indexed; the condition below stops
            // at !complete for the same reason.
            const quint8 number = complete ? quint8(body[0]) : 0;
            if (!complete || quint8(body[1]) != quint8(255 - number) || !checkOk(body, size, crc)) {
                bad = true;
                // What is still coming belongs to the bad block: wait for a quiet line before the NAK, so the
                // NAK is not taken for an answer to bytes already on their way. Bounded, so noise ends too.
                const Clock::Ms limit = s.now() + replyTimeout;
                // Skipped for an incomplete block: the silence that cut it short was already the
                // quiet line.
                while (complete && s.now() < limit) {
                    const int byte = co_await s.byte(byteGap);
                    if (byte == cancelledHere) {
                        s.cancelByOperator();
                        co_return;
                    }
                    // Quiet ends the wait, and so does a lost line, which the header wait below
                    // then reports.
                    if (byte < 0)
                        break;
                }
            } else if (number == expected) {
                // Written and flushed before the ACK: the sender moves on once it has that, so a
                // failed write must be known first.
                if (file.write(body.constData() + 2, size) != size || !file.flush()) {
                    s.sendCancel();
                    s.status.finish(Aborted, file.errorString());
                    co_return;
                }
                // Whole blocks are counted, padding included: a 300-byte file in 128-byte blocks
                // ends at 384.
                s.status.addDone(size);
                ++expected;
                errors = 0;
                s.send(QByteArray(1, ACK));
            } else if (number == quint8(expected - 1)) {
                // The quint8 cast in the test keeps it right across the wrap: with 0 due, a
                // repeated 255 is recognised. A sound repeat also ends the run of errors.
                errors = 0;
                s.send(QByteArray(1, ACK)); // our ACK was lost: the sender repeats, we drop the copy
            } else {
                s.sendCancel(); // a block from elsewhere in the file: the two sides have lost step
                s.status.finish(
                    Aborted,
                    QStringLiteral("block %1 came where block %2 was due").arg(int(number)).arg(int(expected)));
                co_return;
            }
        } else {
            bad = true; // no block header within the reply time
        }
        if (bad) {
            // Nine bad rounds in a row each get a NAK; the tenth cancels the transfer.
            if (++errors >= maxErrors) {
                s.sendCancel();
                s.status.finish(Aborted, QStringLiteral("%1 blocks in a row were bad or did not come").arg(maxErrors));
                co_return;
            }
            s.send(QByteArray(1, NAK));
        }

        // The next block header, EOT or CAN; noise in between is passed over.
        const Clock::Ms headerBy = s.now() + replyTimeout;
        // A time-out leaves this loop too; the next round finds no block header in it and counts
        // an error.
        for (;;) {
            header = co_await s.byteBy(headerBy);
            if (s.ended(header))
                co_return;
            if (header == CAN && co_await s.byte(byteGap) == CAN) {
                s.status.finish(CancelledByPeer, peerCancelReason());
                co_return;
            }
            if (header == SOH || header == STX || header == EOT || header == XmodemLine::lineTimedOut)
                break;
        }
    }
}

} // namespace

// ---- session ------------------------------------------------------------------------------------------

XmodemSession::XmodemSession(XmodemStatus& status) : impl_(std::make_unique<Impl>(status)) {}

// Defined here because unique_ptr needs the complete Impl to delete it. Destroying a session in
// mid-transfer frees the suspended coroutine but sends no cancel and sets no final state.
XmodemSession::~XmodemSession() = default;

// The callbacks must be in place before the resume, since the receiver sends its first invitation
// before it ever waits. A cancel or lost line noted earlier takes effect at the first wait.
void XmodemSession::begin(Direction direction, const QString& path, std::function<bool(const QByteArray&)> send,
                          std::function<void()> discard) {
    impl_->sendBytes = std::move(send);
    impl_->discardLine = std::move(discard);
    impl_->run = direction == Direction::Send ? sendProtocol(*impl_, path) : receiveProtocol(*impl_, path);
    impl_->run.handle.resume();
}

// The bytes are queued first and the coroutine resumed once; it takes them in order until the
// queue is empty or the transfer ends.
void XmodemSession::feed(const QByteArray& bytes) {
    for (char c : bytes)
        impl_->input.push_back(quint8(c));
    impl_->resume();
}

// Early calls must not resume: with an empty queue the wait would report a time-out before its
// time.
void XmodemSession::wake(Clock::Ms now) {
    if (impl_->waiting && now >= impl_->deadline)
        impl_->resume();
}

// The flag is set before the resume, which is how the waiting coroutine learns of it; the
// coroutine then sends the cancel and sets the final state. After the end nothing waits, so the
// final state stays.
void XmodemSession::cancel() {
    impl_->cancelled = true;
    impl_->status.requestCancel();
    if (!impl_->run.handle)
        impl_->status.finish(Aborted); // it never started: nothing on the line to cancel
    impl_->resume();
}

// As with cancel, the flag comes first; the coroutine then ends without writing to the line again.
void XmodemSession::lineLost() {
    impl_->lost = true;
    if (!impl_->run.handle)
        impl_->status.finish(Aborted, lineLostReason());
    impl_->resume();
}

// Also true before begin, when there is no coroutine yet.
bool XmodemSession::finished() const {
    return !impl_->run.handle || impl_->run.handle.done();
}

std::optional<Clock::Ms> XmodemSession::deadline() const {
    if (!impl_->waiting)
        return std::nullopt;
    return impl_->deadline;
}

// ---- blocking driver ----------------------------------------------------------------------------------

namespace {

// Turns each result of the line into one session call. prepare is left to the caller: a cancel
// request still set on the status would stop the transfer right after its start.
void runBlocking(XmodemLine& line, XmodemSession::Direction direction, const QString& path, XmodemStatus& status) {
    XmodemSession session(status);
    session.begin(
        direction, path, [&line](const QByteArray& bytes) { return line.send(bytes); },
        [&line] { line.discardInput(); });
    while (!session.finished()) {
        // The resumed coroutine runs to its end here, as its waits no longer suspend, so the loop
        // then stops.
        if (status.cancelRequested()) {
            session.cancel();
            continue;
        }
        const Clock::Ms now = status.now();
        const Clock::Ms until = session.deadline().value_or(now);
        // A deadline already passed gives a zero time-out, not a negative one.
        const Clock::Ms left = until > now ? until - now : Clock::Ms(0);
        // A 10 s wait is cut into slices of at most 100 ms so that a cancel is noticed. An empty
        // slice leads to wake, which does nothing until the real deadline.
        const int byte = line.receive(std::min(left, pollSlice));
        if (byte >= 0)
            session.feed(QByteArray(1, char(byte)));
        else if (byte == XmodemLine::lineFailed)
            session.lineLost();
        else
            session.wake(status.now());
    }
}

} // namespace

void xmodemSend(XmodemLine& line, const QString& path, XmodemStatus& status) {
    runBlocking(line, XmodemSession::Direction::Send, path, status);
}

void xmodemReceive(XmodemLine& line, const QString& path, XmodemStatus& status) {
    runBlocking(line, XmodemSession::Direction::Receive, path, status);
}

} // namespace lumvo::platform
