#pragma once
// A serial port for tests, on the program clock (the virtual clock in tests): written bytes drain to the
// "wire" at the line rate of the settings string; XOFF from the machine (handshaking 1 and 3) and CTS low
// (handshaking 2 and 3) hold the drain. CTS, DSR and line errors are scripted and raise the port's events.
// Every write and every change of a setting is logged with the time it happened. The machine's actions
// (bytes, modem lines, unplugging) raise lineActivity; output draining does not: on the virtual clock the
// waits step through time themselves.

#include "platform/SerialPort.h"

#include <vector>

namespace lumvo::platform {

class FakeSerialPort final : public SerialPort {
    Q_OBJECT
public:
    struct LogEntry {
        std::chrono::milliseconds at;
        QString what;   // "write" or the name of the setting
        QVariant value; // the bytes written or the new value
    };

    explicit FakeSerialPort(QObject* parent = nullptr);
    ~FakeSerialPort() override;

    int inputCount() const override;
    void clearInput() override;
    int outputCount() const override;
    void clearOutput() override;
    void trimOutput(int keep) override;
    bool cts() const override;
    bool dsr() const override;
    bool write(const QByteArray& bytes, QString* error = nullptr) override;
    QByteArray readAll() override;

    // The machine's side.
    void setCts(bool on);
    void setDsr(bool on);
    void injectLineError(int code);
    void receive(const QByteArray& bytes); // XON and XOFF are taken by the port under XON/XOFF handshaking
    void failOpening(const QString& why);  // every open fails with this text until cleared with {}
    void unplug(); // the device disappears: the port closes, what it still held is gone, writes fail

    QByteArray wire() const; // what reached the machine so far
    bool heldByXoff() const;
    const std::vector<LogEntry>& log() const { return log_; }
    int openCount() const { return openCount_; }
    // Catches up with the clock: drains output, runs a transfer's timer.
    void settle() const;

protected:
    bool openDevice(QString* error) override;
    void closeDevice() override;
    bool applyLine(QString*) override { return true; }
    bool deviceOpen() const override { return open_; }
    void beginTransfer() override;
    void stopTransfer() override;
    void noteChange(const QString& what, const QVariant& value) override;

private:
    struct Line;
    std::unique_ptr<Line> lineAccess_;
    bool held() const;

    bool open_ = false;
    bool cts_ = true;
    bool dsr_ = true;
    bool xoff_ = false;
    QString openFailure_;
    QString lostReason_;
    int openCount_ = 0;
    mutable QByteArray pending_;
    mutable QByteArray wire_;
    mutable double credit_ = 0; // characters' worth of line time not yet used
    mutable std::chrono::milliseconds settledAt_{0};
    mutable std::chrono::milliseconds nextTick_{0};
    QByteArray input_;
    std::vector<LogEntry> log_;
};

} // namespace lumvo::platform
