/*
 * Keeps the state of a serial port and passes its events on, while the device itself is reached
 * through calls such as openDevice, applyLine and beginTransfer. Setters store a value under
 * configMutex_, release it, note the change and, for line settings, apply it if the device is
 * open. Events go to the thread the port belongs to, whichever thread noticed them. A transfer is
 * handed over by startTransfer, and its end is announced once through noteTransferEnd. The trace
 * has a mutex of its own, taken only after configMutex_ has been released.
 */
#include "platform/SerialPort.h"

#include "platform/Clock.h"
#include "platform/ProgramFolders.h"

#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <utility>

namespace lumvo::platform {

namespace {
constexpr qint64 traceLimit = 1024 * 1024; // one full file is kept as the ".old" one: 2 MB at most
}

// Writes the form that parse reads, for example "9600,E,7,2".
QString LineSettings::text() const {
    return QStringLiteral("%1,%2,%3,%4").arg(baud).arg(QChar::fromLatin1(parity)).arg(dataBits).arg(stopBits);
}

// Spaces around a field and a lower-case parity are accepted: "9600, e,7,2" gives rate 9600,
// parity E, 7 data bits and 2 stop bits. The first bad field ends the parse, so a partly filled
// result never gets out.
std::optional<LineSettings> LineSettings::parse(const QString& text, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<LineSettings> {
        if (error)
            *error = QStringLiteral("Invalid line settings \"%1\": %2").arg(text, why);
        return std::nullopt;
    };
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return fail(QStringLiteral("expected rate,parity,data bits,stop bits"));
    LineSettings s;
    bool ok = false;
    s.baud = fields[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return fail(QStringLiteral("the rate is not a positive number"));
    const QString parity = fields[1].trimmed().toUpper();
    // The length is tested as well because contains looks for a substring: "NE" or an empty field
    // would otherwise pass.
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        return fail(QStringLiteral("the parity is not one of N, E, O, M, S"));
    s.parity = parity[0].toLatin1();
    s.dataBits = fields[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return fail(QStringLiteral("the data bits are not 5 to 8"));
    s.stopBits = fields[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return fail(QStringLiteral("the stop bits are not 1 or 2"));
    return s;
}

// Made at the first start and kept until the port goes, so that a thread that has just read the pointer never
// writes through a dangling one; a stop only clears `running`.
struct SerialPort::Trace {
    // Guards file and running. The path is set once, before the other functions can see the
    // object, and does not change afterwards.
    std::mutex mutex;
    QString path;
    QFile file;
    bool running = false;
};

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

SerialPort::~SerialPort() = default;

bool SerialPort::setSettings(const QString& settings, QString* error) {
    // Parsed before anything is touched, so a malformed text leaves both the stored settings and
    // the line as they were.
    const auto parsed = LineSettings::parse(settings, error);
    if (!parsed)
        return false;
    LineSettings old;
    {
        std::lock_guard lock(configMutex_);
        // Old and new settings are swapped under one lock, so the value kept for going back is
        // exactly the one replaced.
        old = std::exchange(line_, *parsed);
    }
    noteChange(QStringLiteral("settings"), parsed->text());
    QString why;
    if (deviceOpen() && !applyLine(&why)) {
        {
            std::lock_guard lock(configMutex_);
            // applyLine is not handed any settings, so the old ones must be stored again before it
            // is called.
            line_ = old;
        }
        applyLine(nullptr); // back to what the line ran with
        if (error)
            *error = why;
        return false;
    }
    return true;
}

QString SerialPort::settings() const {
    return lineSettings().text();
}

LineSettings SerialPort::lineSettings() const {
    std::lock_guard lock(configMutex_);
    return line_;
}

bool SerialPort::setPortName(const QString& name) {
    // The name can change only while the port is closed; otherwise it would no longer match the
    // open device.
    if (deviceOpen())
        return false;
    {
        std::lock_guard lock(configMutex_);
        portName_ = name;
    }
    noteChange(QStringLiteral("portName"), name);
    return true;
}

QString SerialPort::portName() const {
    std::lock_guard lock(configMutex_);
    return portName_;
}

bool SerialPort::setOpen(bool open, QString* error) {
    noteChange(QStringLiteral("open"), open);
    if (!open) {
        // The transfer is stopped before the device is closed, so that it does not lose the line
        // while still running.
        cancelTransfer();
        if (deviceOpen()) {
            // Reset first, so that a count reported through noteDiscardedAtClose belongs to this
            // close and not to an earlier one.
            discardedAtClose_ = 0;
            closeDevice();
        }
        return true;
    }
    // Opening an open port succeeds without effect, and lastError_ keeps its text.
    if (deviceOpen())
        return true;
    QString why;
    const bool ok = openDevice(&why);
    setLastError(ok ? QString() : why);
    if (!ok && error)
        *error = why;
    return ok;
}

bool SerialPort::isOpen() const {
    return deviceOpen();
}

QString SerialPort::lastError() const {
    std::lock_guard lock(configMutex_);
    return lastError_;
}

void SerialPort::setCloseDrainLimit(std::chrono::milliseconds limit) {
    // A negative limit counts as 0.
    closeDrainLimitMs_ = std::max<qint64>(limit.count(), 0);
}

std::chrono::milliseconds SerialPort::closeDrainLimit() const {
    return std::chrono::milliseconds(closeDrainLimitMs_.load());
}

qint64 SerialPort::discardedAtClose() const {
    return discardedAtClose_.load();
}

void SerialPort::noteDiscardedAtClose(qint64 bytes) {
    discardedAtClose_ = bytes;
}

void SerialPort::setLastError(const QString& text) {
    std::lock_guard lock(configMutex_);
    lastError_ = text;
}

void SerialPort::setInBufferSize(int bytes) {
    {
        std::lock_guard lock(configMutex_);
        inBufferSize_ = bytes;
    }
    noteChange(QStringLiteral("inBufferSize"), bytes);
}

void SerialPort::setOutBufferSize(int bytes) {
    {
        std::lock_guard lock(configMutex_);
        outBufferSize_ = bytes;
    }
    noteChange(QStringLiteral("outBufferSize"), bytes);
}

int SerialPort::inBufferSize() const {
    std::lock_guard lock(configMutex_);
    return inBufferSize_;
}

int SerialPort::outBufferSize() const {
    std::lock_guard lock(configMutex_);
    return outBufferSize_;
}

// Takes the field by reference and writes it only under the lock. Unlike setSettings, it does not
// go back when applyLine fails: the new value stays stored and no error is returned.
template <typename T> void SerialPort::changeLine(T& member, T value, const QString& name) {
    {
        std::lock_guard lock(configMutex_);
        member = value;
    }
    noteChange(name, value);
    if (deviceOpen())
        applyLine(nullptr);
}

void SerialPort::setHandshaking(int mode) {
    // A mode outside handshakeNone to handshakeBoth is stored as handshakeNone.
    changeLine(handshaking_, (mode >= handshakeNone && mode <= handshakeBoth) ? mode : int(handshakeNone),
               QStringLiteral("handshaking"));
}

int SerialPort::handshaking() const {
    std::lock_guard lock(configMutex_);
    return handshaking_;
}

void SerialPort::setRts(bool on) {
    changeLine(rts_, on, QStringLiteral("rts"));
}

bool SerialPort::rts() const {
    std::lock_guard lock(configMutex_);
    return rts_;
}

void SerialPort::setDtr(bool on) {
    changeLine(dtr_, on, QStringLiteral("dtr"));
}

bool SerialPort::dtr() const {
    std::lock_guard lock(configMutex_);
    return dtr_;
}

int SerialPort::commEventCode() const {
    return commEventCode_.load();
}

// Only stores and notes the value; the line is not set again as it is in changeLine. A name that
// was never set reads back as an invalid QVariant.
void SerialPort::setFixedOption(const QString& name, const QVariant& value) {
    {
        std::lock_guard lock(configMutex_);
        fixedOptions_.insert(name, value);
    }
    noteChange(name, value);
}

QVariant SerialPort::fixedOption(const QString& name) const {
    std::lock_guard lock(configMutex_);
    return fixedOptions_.value(name);
}

// Events reach their handlers on the thread the port belongs to (the window's), whoever noticed them.
void SerialPort::raise(const std::function<void()>& emitter) {
    // On the port's own thread the handlers have run when this returns; from another thread they
    // run later, from the event loop.
    if (QThread::currentThread() == thread())
        emitter();
    else
        QMetaObject::invokeMethod(this, emitter, Qt::QueuedConnection);
}

void SerialPort::raiseCommEvent(int code) {
    // Stored at once, while the signal may still be queued. After two quick events a handler of
    // the first can already read the second code here, so the signal carries its own.
    commEventCode_ = code;
    raise([this, code] { emit commEvent(code); });
}

void SerialPort::raiseCts(bool on) {
    raise([this, on] { emit ctsChanged(on); });
}

void SerialPort::raiseDsr(bool on) {
    raise([this, on] { emit dsrChanged(on); });
}

void SerialPort::noteActivity() {
    // exchange returns the previous value, so a burst of activity posts one event until that event
    // has run.
    if (activityQueued_.exchange(true))
        return;
    // Always queued, also on the port's own thread: the event is what wakes a wait blocked in the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal: activity noted while the handlers run then queues another
            // event instead of being lost.
            activityQueued_ = false;
            emit lineActivity();
        },
        Qt::QueuedConnection);
}

void SerialPort::startTrace() {
    Trace* t = nullptr;
    {
        std::lock_guard lock(configMutex_);
        if (!trace_) {
            trace_ = std::make_unique<Trace>();
            // programFolder() makes the folder if needed, so the file can be created there.
            // traceFile() uses programFolderPath() instead, because merely asking for the name
            // should create nothing.
            trace_->path = programFolder() + QStringLiteral("/CommTrace.txt");
        }
        t = trace_.get();
    }
    std::lock_guard lock(t->mutex);
    // The file is not opened here but by trace(), with the first bytes.
    t->running = true;
}

void SerialPort::stopTrace() {
    Trace* t = nullptr;
    {
        std::lock_guard lock(configMutex_);
        t = trace_.get();
    }
    if (!t)
        return;
    std::lock_guard lock(t->mutex);
    // Under the trace mutex, so a line being written on another thread is finished before the file
    // closes.
    t->running = false;
    t->file.close();
}

bool SerialPort::traceRunning() const {
    Trace* t = nullptr;
    {
        std::lock_guard lock(configMutex_);
        t = trace_.get();
    }
    if (!t)
        return false;
    std::lock_guard lock(t->mutex);
    return t->running;
}

QString SerialPort::traceFile() const {
    std::lock_guard lock(configMutex_);
    return trace_ ? trace_->path : programFolderPath() + QStringLiteral("/CommTrace.txt");
}

void SerialPort::trace(char direction, const QByteArray& bytes) {
    Trace* t = nullptr;
    {
        std::lock_guard lock(configMutex_);
        t = trace_.get();
    }
    if (!t || bytes.isEmpty())
        return;
    std::lock_guard lock(t->mutex);
    if (!t->running)
        return;
    // The size is checked before writing, so a file can pass the limit by its last line.
    if (t->file.isOpen() && t->file.size() >= traceLimit) {
        t->file.close();
        const QString old = t->path + QStringLiteral(".old");
        // QFile::rename does not replace an existing file, so the older copy has to go first.
        QFile::remove(old);
        QFile::rename(t->path, old);
    }
    if (!t->file.isOpen()) {
        t->file.setFileName(t->path);
        // When the file cannot be opened, this line is dropped and the next call tries again.
        if (!t->file.open(QIODevice::Append | QIODevice::WriteOnly))
            return;
    }
    // Both threads trace: the real clock, never one a test replaced on its own thread.
    const QByteArray line = QByteArray::number(static_cast<qlonglong>(realClock().monotonic().count())) + ' ' +
                            direction + ' ' + bytes.toHex(' ') + '\n';
    t->file.write(line);
    // Flushed line by line, so the trace is complete up to the last bytes even if the program ends
    // abruptly.
    t->file.flush();
}

bool SerialPort::startTransfer(std::shared_ptr<LineTransfer> transfer, QString* error) {
    if (!deviceOpen()) {
        if (error)
            *error = QStringLiteral("The port %1 is not open").arg(portName());
        return false;
    }
    {
        std::lock_guard lock(configMutex_);
        // Check and replacement share one lock, so two callers cannot both start a transfer. A
        // finished one is simply replaced.
        if (transfer_ && transfer_->status().running) {
            if (error)
                *error = QStringLiteral("A transfer is already running on %1").arg(portName_);
            return false;
        }
        transfer_ = std::move(transfer);
        // Reset together with the new transfer, so that its end is announced too.
        transferEndRaised_ = false;
    }
    beginTransfer();
    return true;
}

void SerialPort::noteTransferEnd() {
    {
        std::lock_guard lock(configMutex_);
        // May be called repeatedly: nothing happens before the end, and the flag limits the signal
        // to one for each transfer. transfer_ stays set, so transferStatus() can still report the
        // result.
        if (!transfer_ || transferEndRaised_ || transfer_->status().running)
            return;
        transferEndRaised_ = true;
    }
    // Always queued, also on the port's own thread: the event is what wakes a wait blocked in the event loop.
    QMetaObject::invokeMethod(
        this, [this] { emit transferEnded(); }, Qt::QueuedConnection);
}

TransferStatus SerialPort::transferStatus() const {
    // The shared pointer copied here keeps the transfer alive while its status is read, even if
    // startTransfer replaces it meanwhile.
    const auto transfer = currentTransfer();
    return transfer ? transfer->status() : TransferStatus{};
}

void SerialPort::cancelTransfer() {
    if (currentTransfer())
        stopTransfer();
}

std::shared_ptr<LineTransfer> SerialPort::currentTransfer() const {
    std::lock_guard lock(configMutex_);
    return transfer_;
}

} // namespace lumvo::platform
