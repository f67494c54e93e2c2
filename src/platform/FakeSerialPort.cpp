/*
 * Simulates a serial line in memory, paced by the program's clock: bytes queued in pending_ move
 * to wire_ at the speed of the line settings while the port is open and handshaking does not hold
 * it. No timer drives this; settle() catches up with the time passed, and the methods that queue,
 * count or take bytes go through it first. Incoming bytes enter at receive() and go to the running
 * transfer, or to input_ when none runs. A transfer works on the same queues through Line.
 */
#include "platform/FakeSerialPort.h"

#include "platform/Clock.h"

#include <cmath>

namespace lumvo::platform {

struct FakeSerialPort::Line : LineAccess {
    FakeSerialPort* port = nullptr;
    bool send(const QByteArray& bytes) override {
        if (!port->open_)
            return false;
        // Time that passed before these bytes were queued must be used up first, or it would count
        // towards sending them.
        port->settle();
        port->pending_.append(bytes);
        return true;
    }
    int unsentCount() const override { return port->outputCount(); }
    // Unlike clearInput(), this leaves no entry in log_.
    void discardInput() override { port->input_.clear(); }
    Clock& lineClock() const override { return clock(); }
};

FakeSerialPort::FakeSerialPort(QObject* parent) : SerialPort(parent), lineAccess_(std::make_unique<Line>()) {
    lineAccess_->port = this;
    settledAt_ = clock().monotonic();
}

FakeSerialPort::~FakeSerialPort() = default;

// Each hold counts only under a handshaking mode that uses it, so a low CTS does not stop a line
// set to XON/XOFF alone.
bool FakeSerialPort::held() const {
    const int hand = handshaking();
    const bool byXoff = (hand == handshakeXonXoff || hand == handshakeBoth) && xoff_;
    const bool byCts = (hand == handshakeRtsCts || hand == handshakeBoth) && !cts_;
    return byXoff || byCts;
}

// Const because the counting methods call it too. Time spent closed or held is used up without
// sending anything, so a released line does not burst.
void FakeSerialPort::settle() const {
    const auto now = clock().monotonic();
    const auto elapsed = now - settledAt_;
    settledAt_ = now;
    if (open_ && !held() && !pending_.isEmpty() && elapsed.count() > 0) {
        const LineSettings line = lineSettings();
        // Fractions of a byte carry over. At 9600 baud and 10 bits per character, 5 ms earn 4.8:
        // four bytes go and 0.8 stays; the next 5 ms make 5.6, so five go.
        credit_ += static_cast<double>(elapsed.count()) * line.baud / line.bitsPerCharacter() / 1000.0;
        const qsizetype n = std::min<qsizetype>(pending_.size(), static_cast<qsizetype>(std::floor(credit_)));
        wire_.append(pending_.left(n));
        pending_.remove(0, n);
        credit_ = pending_.isEmpty() ? 0 : credit_ - static_cast<double>(n);
    }
    if (pending_.isEmpty())
        credit_ = 0;
    const auto transfer = currentTransfer();
    if (transfer && transfer->status().running && now >= nextTick_) {
        // Moved on before tick(), since the transfer may call back into settle() through Line and
        // must not be ticked again there. A long gap gives one tick, not one per interval missed.
        nextTick_ = now + LineTransfer::tickInterval;
        transfer->tick(*lineAccess_, now);
        // The clock catches up also from reads; a transfer that timed out meanwhile has ended all the same.
        const_cast<FakeSerialPort*>(this)->noteTransferEnd();
    }
}

bool FakeSerialPort::openDevice(QString* error) {
    if (!openFailure_.isEmpty()) {
        *error = openFailure_;
        return false;
    }
    settle();
    open_ = true;
    xoff_ = false;
    lostReason_.clear();
    ++openCount_;
    return true;
}

void FakeSerialPort::closeDevice() {
    // Has to run while open_ is still true, so that bytes due by now reach wire_ and are not
    // counted as discarded.
    settle();
    open_ = false;
    // The fake does not wait at a close: whatever has not gone out by the program's clock is lost, and said so.
    noteDiscardedAtClose(pending_.size());
    pending_.clear();
    input_.clear();
}

int FakeSerialPort::inputCount() const {
    settle();
    return static_cast<int>(input_.size());
}

void FakeSerialPort::clearInput() {
    noteChange(QStringLiteral("inputCount"), 0);
    input_.clear();
}

int FakeSerialPort::outputCount() const {
    settle();
    return static_cast<int>(pending_.size());
}

void FakeSerialPort::clearOutput() {
    settle();
    noteChange(QStringLiteral("outputCount"), 0);
    pending_.clear();
}

// Keeps the oldest bytes and drops the newest: with 10 pending and keep 4, the first 4 stay. A
// negative keep empties the queue.
void FakeSerialPort::trimOutput(int keep) {
    settle();
    if (keep < pending_.size())
        pending_.truncate(std::max(keep, 0));
}

bool FakeSerialPort::cts() const {
    return cts_;
}
bool FakeSerialPort::dsr() const {
    return dsr_;
}

bool FakeSerialPort::write(const QByteArray& bytes, QString* error) {
    settle();
    // Logged before the open check, so failed writes appear in log_ too.
    log_.push_back({clock().monotonic(), QStringLiteral("write"), bytes});
    if (!open_) {
        if (error)
            *error = lostReason_.isEmpty() ? QStringLiteral("The port %1 is not open").arg(portName()) : lostReason_;
        return false;
    }
    pending_.append(bytes);
    trace('T', bytes);
    return true;
}

QByteArray FakeSerialPort::readAll() {
    settle();
    QByteArray taken;
    taken.swap(input_);
    return taken;
}

void FakeSerialPort::setCts(bool on) {
    // The time up to now is settled under the old CTS state; only later time feels the change.
    settle();
    const bool changed = on != cts_;
    cts_ = on;
    if (changed && open_) {
        raiseCts(on);
        noteActivity();
    }
}

void FakeSerialPort::setDsr(bool on) {
    settle();
    const bool changed = on != dsr_;
    dsr_ = on;
    if (changed && open_) {
        raiseDsr(on);
        noteActivity();
    }
}

void FakeSerialPort::injectLineError(int code) {
    if (open_)
        raiseCommEvent(code);
}

void FakeSerialPort::receive(const QByteArray& bytes) {
    settle();
    if (!open_)
        return;
    trace('R', bytes);
    const int hand = handshaking();
    const bool software = hand == handshakeXonXoff || hand == handshakeBoth;
    QByteArray data;
    for (const char c : bytes) {
        if (software && (c == xonByte || c == xoffByte)) {
            // The last control byte wins, and neither kind reaches the data: XOFF, "A", XON
            // delivers "A" and leaves the line free.
            xoff_ = c == xoffByte;
            continue;
        }
        data.append(c);
    }
    const auto transfer = currentTransfer();
    if (transfer && transfer->status().running) {
        transfer->received(*lineAccess_, data);
        noteTransferEnd();
    } else {
        input_.append(data);
        noteActivity();
    }
}

void FakeSerialPort::failOpening(const QString& why) {
    openFailure_ = why;
}

void FakeSerialPort::unplug() {
    settle();
    lostReason_ = QStringLiteral("The line of %1 was lost: Input/output error").arg(portName());
    setLastError(lostReason_);
    // Cleared before lineLost(), so anything the transfer still tries to send is refused. Bytes
    // already in input_ stay readable.
    open_ = false;
    pending_.clear(); // a lost line takes the driver's queue with it: the output count reads 0
    if (const auto t = currentTransfer(); t && t->status().running)
        t->lineLost(*lineAccess_);
    noteTransferEnd();
    noteActivity();
}

QByteArray FakeSerialPort::wire() const {
    settle();
    return wire_;
}

bool FakeSerialPort::heldByXoff() const {
    return xoff_;
}

void FakeSerialPort::beginTransfer() {
    if (auto t = currentTransfer()) {
        // Set before start(), so a settle() from inside it does not tick the transfer at once.
        nextTick_ = clock().monotonic() + LineTransfer::tickInterval;
        t->start(*lineAccess_);
        // What came before the transfer (a receiver's first "C") is the transfer's.
        QByteArray early;
        early.swap(input_);
        if (!early.isEmpty())
            t->received(*lineAccess_, early);
        noteTransferEnd();
    }
}

void FakeSerialPort::stopTransfer() {
    if (auto t = currentTransfer())
        t->cancel(*lineAccess_);
    noteTransferEnd();
}

void FakeSerialPort::noteChange(const QString& what, const QVariant& value) {
    settle();
    log_.push_back({clock().monotonic(), what, value});
}

} // namespace lumvo::platform
