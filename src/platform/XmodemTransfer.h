#pragma once
// XMODEM as a transfer the serial port runs by itself: the protocol works on the port's I/O thread, so it goes
// on while the window sits in a modal box, and the window polls transferStatus() (size, bytes done, state
// code; see Xmodem.h for the codes). The state reads 2 from the moment the transfer is asked for.

#include "platform/SerialPort.h"
#include "platform/Xmodem.h"

namespace lumvo::platform {

class XmodemTransfer final : public LineTransfer {
public:
    XmodemTransfer(XmodemSession::Direction direction, const QString& path);

    void start(LineAccess& line) override;
    void received(LineAccess& line, const QByteArray& bytes) override;
    void tick(LineAccess& line, std::chrono::milliseconds now) override;
    void cancel(LineAccess& line) override;
    void lineLost(LineAccess& line) override;
    TransferStatus status() const override;

private:
    XmodemSession::Direction direction_;
    QString path_;
    XmodemStatus status_;
    XmodemSession session_{status_};
    LineAccess* line_ = nullptr; // the line of the latest call; all calls come from the port's I/O side
};

// Starts sending or receiving the file on an open port; false with the port's reason when it cannot start.
bool startXmodemSend(SerialPort& port, const QString& path, QString* error = nullptr);
bool startXmodemReceive(SerialPort& port, const QString& path, QString* error = nullptr);

} // namespace lumvo::platform
