#pragma once
// The serial control: one port of the program, by role. The real port drives a Linux tty with termios on an
// I/O thread of its own; the fake port runs on the program clock for tests. Input is polled (readAll); the
// port raises three events: CTS changed, DSR changed and a line event (break, framing, parity, overruns).
// Besides, it raises lineActivity whenever something a wait may be waiting for has happened on the line, so
// that waits block on the event loop (platform::waitForEvents) instead of looking again and again.
//
// A transfer that the port runs by itself (XMODEM) plugs in as a LineTransfer: while it runs it owns the line,
// it is driven on the port's I/O side, and the window polls its progress through transferStatus(). Its end is
// raised as transferEnded, so that the window need not wait for its next poll to see it.

#include "platform/Clock.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace lumvo::platform {

// Line-event codes, in the numbering the windows react to.
enum CommEventCode {
    commEventBreak = 1001,
    commEventFraming = 1004,
    commEventOverrun = 1006, // the UART lost characters
    commEventRxOver = 1008,  // the driver's input buffer overflowed
    commEventParity = 1009,
};

// Flow control that the port applies by itself.
enum Handshaking { handshakeNone = 0, handshakeXonXoff = 1, handshakeRtsCts = 2, handshakeBoth = 3 };

constexpr char xonByte = 17;
constexpr char xoffByte = 19;

// The line framing of a settings string such as "19200,E,7,2".
struct LineSettings {
    int baud = 9600;
    char parity = 'N'; // N, E, O, M, S
    int dataBits = 8;  // 5 to 8
    int stopBits = 1;  // 1 or 2

    // Bits on the wire per character: start bit, data, parity and stop bits.
    int bitsPerCharacter() const { return 1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits; }
    QString text() const;
    // nullopt (and a reason) for a string the port cannot apply; letters may come in either case.
    static std::optional<LineSettings> parse(const QString& text, QString* error = nullptr);
};

// What the line offers a transfer while it owns it. All calls come from the side that drives the transfer.
class LineAccess {
public:
    virtual ~LineAccess() = default;
    virtual bool send(const QByteArray& bytes) = 0; // queued for the wire, in order
    virtual int unsentCount() const = 0;            // bytes not yet on the wire
    virtual void discardInput() = 0;
    virtual Clock& lineClock() const = 0; // the clock of the side that drives the transfer (ticks, time-outs)
};

// Progress of a transfer, read by the window's timers.
struct TransferStatus {
    qint64 size = 0; // bytes in the whole transfer (0 when unknown)
    qint64 done = 0; // bytes done so far
    int state = 0;   // the transfer's own state code
    bool running = false;
    QString reason; // why the transfer ended without its whole file, in the transfer's own words
};

class LineTransfer {
public:
    virtual ~LineTransfer() = default;
    virtual void start(LineAccess& line) = 0;
    virtual void received(LineAccess& line, const QByteArray& bytes) = 0;
    // Called at least every tickInterval while the transfer runs, for its time-outs.
    virtual void tick(LineAccess& line, std::chrono::milliseconds now) = 0;
    virtual void cancel(LineAccess& line) = 0;
    virtual void lineLost(LineAccess& line) = 0; // the line is gone (also before start): the transfer ends
    virtual TransferStatus status() const = 0;   // must be safe to call from any thread
    static constexpr std::chrono::milliseconds tickInterval{100};
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // Settings string "baud,parity,data,stop". Applied at once while open, and read back from the driver.
    // False (and the old settings kept) for a string the port cannot apply or a rate or framing the driver
    // refuses.
    bool setSettings(const QString& settings, QString* error = nullptr);
    QString settings() const;
    LineSettings lineSettings() const;

    // "COM" + number; changed only while closed.
    bool setPortName(const QString& name);
    QString portName() const;

    // True opens, False closes. Opening fails with a text that says why; isOpen() then reads false.
    // A close first lets what was written leave (the machine's XOFF still holds it meanwhile), for at most the
    // close's drain limit, then discards only input; output still held when the limit runs out is discarded
    // and counted in discardedAtClose(). A caller that wants the output gone calls clearOutput() first.
    bool setOpen(bool open, QString* error = nullptr);
    bool isOpen() const;
    // Why the last open failed or why an open port was lost (device gone, hang-up); empty when all is well.
    QString lastError() const;
    // How long a close waits at most for written bytes to leave; 2 s unless set.
    void setCloseDrainLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds closeDrainLimit() const;
    // Bytes the last close threw away because they had not left within its drain limit; 0 when everything
    // written went out (or was cleared by the caller before).
    qint64 discardedAtClose() const;

    // Logical buffer sizes in bytes (the numbers senders compute with).
    void setInBufferSize(int bytes);
    void setOutBufferSize(int bytes);
    int inBufferSize() const;
    int outBufferSize() const;

    // Received bytes waiting to be read; clearInput() discards them (input count set to 0).
    virtual int inputCount() const = 0;
    virtual void clearInput() = 0;
    // Bytes written and not yet on the wire, the driver's queue included; clearOutput() discards them.
    virtual int outputCount() const = 0;
    virtual void clearOutput() = 0;
    // Discards the unsent output but its first `keep` bytes (what the driver's queue holds already stays).
    virtual void trimOutput(int keep) {
        if (keep <= 0)
            clearOutput();
    }
    // lineActivity is raised also when the output count falls to this many bytes or fewer, so that a sender
    // can queue more before the line runs dry; 0 (the default): only when it reaches 0.
    void setOutputLowWater(int bytes) { outputLowWater_ = std::max(bytes, 0); }
    int outputLowWater() const { return outputLowWater_; }

    void setHandshaking(int mode); // Handshaking values; others count as none
    int handshaking() const;

    void setRts(bool on);
    bool rts() const;
    void setDtr(bool on);
    bool dtr() const;
    virtual bool cts() const = 0;
    virtual bool dsr() const = 0;

    // Each byte goes out as it is, in order. False (with a reason) when the port is closed or the line is lost.
    virtual bool write(const QByteArray& bytes, QString* error = nullptr) = 0;
    // The waiting input, removed from the buffer.
    virtual QByteArray readAll() = 0;

    // The code of the last line event.
    int commEventCode() const;

    // Options that callers set but the port does not act on; kept so they can be read back.
    void setFixedOption(const QString& name, const QVariant& value);
    QVariant fixedOption(const QString& name) const;

    // A trace of the line (time, direction, bytes in hex) appended to CommTrace.txt in the program folder while it
    // runs; bounded in size (the full file is kept as CommTrace.txt.old). Stopping closes the file.
    void startTrace();
    void stopTrace();
    bool traceRunning() const;
    // The file the trace writes, also before it has run.
    QString traceFile() const;

    // A transfer the port runs by itself. Refused while one runs or the port is closed.
    bool startTransfer(std::shared_ptr<LineTransfer> transfer, QString* error = nullptr);
    TransferStatus transferStatus() const;
    void cancelTransfer();

signals:
    void ctsChanged(bool on);
    void dsrChanged(bool on);
    void commEvent(int code);
    // The line changed: the output count reached 0 (ours and the driver's queue), input arrived, a modem line
    // changed or the line was lost. Raised on the port's own thread; several changes in a row may come as one.
    void lineActivity();
    // The transfer last started has ended (finished, aborted, cancelled or its line lost); once per transfer,
    // always queued to the port's own thread.
    void transferEnded();

protected:
    // Hooks of the implementations. Called with no lock of the base held.
    virtual bool openDevice(QString* error) = 0;
    virtual void closeDevice() = 0;
    // Settings, handshaking, RTS and DTR changed while open. False (and why) when the driver refused them.
    virtual bool applyLine(QString* error) = 0;
    virtual bool deviceOpen() const = 0;
    virtual void beginTransfer() = 0; // the current transfer was set; the implementation starts driving it
    virtual void stopTransfer() = 0;  // cancel asked for
    // Every setting changed by a caller, open or not (the fake port logs them).
    virtual void noteChange(const QString& /*what*/, const QVariant& /*value*/) {}

    // Records a line event and raises it (queued to the port's own thread when called from elsewhere).
    void raiseCommEvent(int code);
    void raiseCts(bool on);
    void raiseDsr(bool on);
    // Raises lineActivity; safe from any thread. At most one is queued at a time, so a busy line cannot flood
    // the window's event queue.
    void noteActivity();
    // Called by the implementations after each call into the current transfer; raises transferEnded once when it
    // has ended. Safe from any thread.
    void noteTransferEnd();
    void setLastError(const QString& text);
    void noteDiscardedAtClose(qint64 bytes);
    void trace(char direction, const QByteArray& bytes);
    // The transfer last started; kept after it ended so its final status can be read.
    std::shared_ptr<LineTransfer> currentTransfer() const;

    mutable std::mutex configMutex_; // guards the configuration below
    LineSettings line_;
    int handshaking_ = handshakeNone;
    bool rts_ = true;
    bool dtr_ = true;
    int inBufferSize_ = 8192;
    int outBufferSize_ = 8192;
    std::atomic<int> outputLowWater_{0};

private:
    template <typename T> void changeLine(T& member, T value, const QString& name);
    void raise(const std::function<void()>& emitter);

    QString portName_ = QStringLiteral("COM1");
    QString lastError_;
    std::atomic<int> commEventCode_{0};
    std::atomic<qint64> closeDrainLimitMs_{2000};
    std::atomic<qint64> discardedAtClose_{0};
    std::atomic<bool> activityQueued_{false};
    QHash<QString, QVariant> fixedOptions_;
    std::shared_ptr<LineTransfer> transfer_;
    bool transferEndRaised_ = true; // guarded by configMutex_, as transfer_
    struct Trace;
    std::unique_ptr<Trace> trace_;
};

// The device path of a port name ("COM3" -> "/dev/ttyUSB0"); nullopt with a reason when it has none. When it
// resolves, the text may carry a note for the operator (which device a new entry took): a failed open of that
// device adds it to its reason.
using PortResolver = std::function<std::optional<QString>(const QString& portName, QString* error)>;

} // namespace lumvo::platform
