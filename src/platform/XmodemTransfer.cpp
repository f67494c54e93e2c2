/*
 * Adapts a protocol session to the transfer interface that the serial port drives. The port's
 * calls become session calls, and the session's output goes back through the line of the latest
 * call. start must come first, as it supplies the callbacks and the clock; status reads the
 * shared, locked progress object.
 */
#include "platform/XmodemTransfer.h"

#include <QFileInfo>

namespace lumvo::platform {

XmodemTransfer::XmodemTransfer(XmodemSession::Direction direction, const QString& path)
    : direction_(direction), path_(path) {
    // The size of a send is known from the moment it is asked for.
    status_.prepare(direction == XmodemSession::Direction::Send ? QFileInfo(path).size() : 0);
}

void XmodemTransfer::start(LineAccess& line) {
    line_ = &line;
    // Set before begin, which may already work out its first deadline from this clock.
    status_.useClock(line.lineClock());
    session_.begin(
        direction_, path_, [this](const QByteArray& bytes) { return line_->send(bytes); },
        [this] { line_->discardInput(); });
}

void XmodemTransfer::received(LineAccess& line, const QByteArray& bytes) {
    // The callbacks reach the line through line_, so it is renewed before the session can send.
    line_ = &line;
    session_.feed(bytes);
}

void XmodemTransfer::tick(LineAccess& line, std::chrono::milliseconds now) {
    line_ = &line;
    // now must come from the clock given in start, since the deadlines were computed on it.
    session_.wake(now);
}

void XmodemTransfer::cancel(LineAccess& line) {
    line_ = &line;
    session_.cancel();
}

void XmodemTransfer::lineLost(LineAccess& line) {
    line_ = &line;
    session_.lineLost();
}

TransferStatus XmodemTransfer::status() const {
    // One snapshot, so the copied fields belong to the same moment.
    const XmodemStatus::Snapshot now = status_.snapshot();
    TransferStatus s;
    s.size = now.size;
    s.done = now.done;
    s.state = now.state;
    s.running = now.busy;
    s.reason = now.reason;
    return s;
}

namespace {

bool startOn(SerialPort& port, XmodemSession::Direction direction, const QString& path, QString* error) {
    return port.startTransfer(std::make_shared<XmodemTransfer>(direction, path), error);
}

} // namespace

bool startXmodemSend(SerialPort& port, const QString& path, QString* error) {
    return startOn(port, XmodemSession::Direction::Send, path, error);
}

bool startXmodemReceive(SerialPort& port, const QString& path, QString* error) {
    return startOn(port, XmodemSession::Direction::Receive, path, error);
}

} // namespace lumvo::platform
