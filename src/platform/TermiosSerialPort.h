#pragma once
// The real serial port: a Linux tty in raw mode, driven by an I/O thread that owns the file descriptor.
//
// Exclusive: a UUCP lock file in the system's lock folder (the kind other serial programs honour), an flock
// and TIOCEXCL. The close leaves the device as the open found it: its termios restored and TIOCEXCL cleared
// (the flag outlives the descriptor and would refuse the next open by anyone but root). Before that it lets the
// written bytes leave (our queue, the driver's queue and, where the driver tells, the UART's transmitter) within
// the close's drain limit, and flushes only input: a flush of output would also throw away what the far end of
// a pseudo-terminal has not read yet. The settings are read
// back after each change, so a rate or framing the driver refuses is reported, not run with.
//
// Writes are queued and written by the thread; the output count includes what still sits in the driver's
// queue, so an output count of 0 means the bytes are on the wire (a pseudo-terminal counts no driver queue:
// there it means the other side's buffer holds them). Line events come from the driver's error counters, CTS
// and DSR changes from the modem lines (only devices that have them). However the thread's loop ends, short of
// a close, the line counts as lost: the port never reads open with no thread behind it.
//
// The thread raises lineActivity when input arrives, a modem line changes, the line is lost and the output
// count reaches 0 (not while a transfer owns the line: its end is raised as transferEnded). The driver's queue
// empties without telling anybody, so once ours is empty the thread looks at it when its bytes should be out at
// the line rate, and every 10 ms at most while flow control holds them.

#include "platform/SerialPort.h"

#include <memory>

namespace lumvo::platform {

class TermiosSerialPort final : public SerialPort {
    Q_OBJECT
public:
    explicit TermiosSerialPort(PortResolver resolver, QObject* parent = nullptr);
    ~TermiosSerialPort() override;

    int inputCount() const override;
    void clearInput() override;
    int outputCount() const override;
    void clearOutput() override;
    void trimOutput(int keep) override;
    bool cts() const override;
    bool dsr() const override;
    bool write(const QByteArray& bytes, QString* error = nullptr) override;
    QByteArray readAll() override;

    // The device the port is open on; empty when closed.
    QString devicePath() const;

protected:
    bool openDevice(QString* error) override;
    void closeDevice() override;
    bool applyLine(QString* error) override;
    bool deviceOpen() const override;
    void beginTransfer() override;
    void stopTransfer() override;

private:
    bool openResolved(const QString& name, const QString& resolved, QString* error);

    struct Io;
    PortResolver resolver_;
    std::unique_ptr<Io> io_;
};

// The UUCP lock file that guards a device ("/dev/ttyUSB0" -> "<lock folder>/LCK..ttyUSB0").
QString lockFilePath(const QString& devicePath);

} // namespace lumvo::platform
