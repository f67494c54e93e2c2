#include "platform/TermiosSerialPort.h"

#include "platform/Clock.h"

#include <QFileInfo>

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace lumvo::platform {

namespace {

constexpr std::chrono::milliseconds modemPollInterval{50};
// While the driver holds bytes that do not move (the line held by flow control), how long at most between looks.
constexpr std::chrono::microseconds heldLineLook{10000};
constexpr int readChunk = 65536;

QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString lockFolder() {
    for (const char* folder : {"/run/lock", "/var/lock"}) {
        if (::access(folder, W_OK) == 0)
            return QString::fromLatin1(folder);
    }
    return {};
}

// Holds the UUCP lock file of one device for as long as it lives.
class UucpLock {
public:
    // Empty error and held() false: no lock folder we may write; the other locks still guard the device.
    bool acquire(const QString& device, QString* error) {
        path_ = lockFilePath(device);
        if (path_.isEmpty())
            return true;
        const QByteArray file = path_.toLocal8Bit();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                char text[16];
                const int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
                const bool written = ::write(fd, text, n) == n;
                ::close(fd);
                if (!written) {
                    ::unlink(file.constData());
                    break;
                }
                held_ = true;
                return true;
            }
            if (errno != EEXIST)
                break;
            const pid_t owner = ownerOf(file);
            if (owner > 0 && (::kill(owner, 0) == 0 || errno == EPERM)) {
                *error = QStringLiteral("%1 is in use by another program (process %2)").arg(device).arg(owner);
                return false;
            }
            ::unlink(file.constData()); // stale: its owner is gone
        }
        path_.clear(); // a lock folder we cannot use: rely on the device locks
        return true;
    }

    void release() {
        if (held_)
            ::unlink(path_.toLocal8Bit().constData());
        held_ = false;
        path_.clear();
    }

    ~UucpLock() { release(); }

private:
    static pid_t ownerOf(const QByteArray& file) {
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        char text[64] = {};
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n <= 0)
            return -1;
        int pid = 0;
        if (n == 4 && std::memchr(text, '\n', 4) == nullptr)
            std::memcpy(&pid, text, 4); // the old binary form
        else
            pid = std::atoi(text);
        return pid;
    }

    QString path_;
    bool held_ = false;
};

speed_t standardSpeed(int baud) {
    switch (baud) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    default:
        return 0;
    }
}

struct Counters {
    int brk = 0, frame = 0, parity = 0, overrun = 0, bufOverrun = 0;
};

} // namespace

QString lockFilePath(const QString& devicePath) {
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return {};
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QStringLiteral("/LCK..") + name;
}

struct TermiosSerialPort::Io : LineAccess {
    TermiosSerialPort* port = nullptr;
    mutable std::mutex mutex; // guards everything below that both threads touch
    int fd = -1;
    int wake = -1;
    QString device;
    UucpLock lock;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> open{false};
    QByteArray input;
    QByteArray output;
    qsizetype outputSent = 0; // bytes of `output` already handed to the driver
    bool modemLines = false;
    bool counters = false;
    int lastModem = 0;
    Counters lastCounters;
    std::atomic<bool> startPending{false};
    std::atomic<bool> cancelPending{false};

    void wakeUp() const {
        if (wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
        }
    }

    int driverQueue() const {
        int queued = 0;
        if (fd >= 0 && ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0)
            return queued;
        return 0;
    }

    // LineAccess, used by a transfer on the I/O thread.
    bool send(const QByteArray& bytes) override {
        std::lock_guard guard(mutex);
        if (fd < 0)
            return false;
        output.append(bytes);
        return true;
    }
    int unsentCount() const override {
        std::lock_guard guard(mutex);
        return static_cast<int>(output.size() - outputSent) + driverQueue();
    }
    void discardInput() override {
        std::lock_guard guard(mutex);
        input.clear();
        if (fd >= 0)
            ::ioctl(fd, TCFLSH, TCIFLUSH);
    }

    // The line is gone (hang-up, device unplugged): close it and say why. Unsent output stays counted so that
    // nobody takes it for sent.
    void lose(int code) {
        std::lock_guard guard(mutex);
        if (fd < 0)
            return;
        port->setLastError(QStringLiteral("The line of %1 (%2) was lost: %3")
                               .arg(port->portName(), device, code ? errnoText(code) : QStringLiteral("hang-up")));
        ::ioctl(fd, TCFLSH, TCIOFLUSH);
        ::close(fd);
        fd = -1;
        open = false;
        lock.release();
        port->noteActivity();
    }

    void run();
    void checkLines();
};

void TermiosSerialPort::Io::checkLines() {
    if (modemLines) {
        int bits = 0;
        if (::ioctl(fd, TIOCMGET, &bits) == 0) {
            const int changed = bits ^ lastModem;
            lastModem = bits;
            if (changed & TIOCM_CTS)
                port->raiseCts(bits & TIOCM_CTS);
            if (changed & TIOCM_DSR)
                port->raiseDsr(bits & TIOCM_DSR);
            if (changed & (TIOCM_CTS | TIOCM_DSR))
                port->noteActivity();
        }
    }
    if (counters) {
        serial_icounter_struct now{};
        if (::ioctl(fd, TIOCGICOUNT, &now) == 0) {
            const Counters c{now.brk, now.frame, now.parity, now.overrun, now.buf_overrun};
            if (c.brk != lastCounters.brk)
                port->raiseCommEvent(commEventBreak);
            if (c.frame != lastCounters.frame)
                port->raiseCommEvent(commEventFraming);
            if (c.parity != lastCounters.parity)
                port->raiseCommEvent(commEventParity);
            if (c.overrun != lastCounters.overrun)
                port->raiseCommEvent(commEventOverrun);
            if (c.bufOverrun != lastCounters.bufOverrun)
                port->raiseCommEvent(commEventRxOver);
            lastCounters = c;
        }
    }
}

void TermiosSerialPort::Io::run() {
    std::vector<char> buffer(readChunk);
    auto nextTick = clock().monotonic();
    // The driver's queue empties at the line rate and tells nobody. Once our own queue is empty, look at it when
    // its bytes should be out, and at growing intervals while they do not move; say so when it is empty.
    using Steady = std::chrono::steady_clock;
    bool watchingDriver = false;
    int driverQueued = 0;
    Steady::time_point driverLookAt{};
    std::chrono::microseconds driverHeldFor{0};
    const auto lineTime = [this](int characters) {
        const LineSettings line = port->lineSettings();
        return std::chrono::microseconds(qint64(characters) * line.bitsPerCharacter() * 1'000'000 /
                                         std::max(line.baud, 1));
    };
    while (!stopping) {
        // A transfer is started and cancelled here, so that all its line work happens on this thread.
        std::shared_ptr<LineTransfer> transfer = port->currentTransfer();
        if (transfer && startPending.exchange(false))
            transfer->start(*this);
        if (transfer && cancelPending.exchange(false))
            transfer->cancel(*this);
        if (transfer && !transfer->status().running)
            transfer.reset();
        pollfd fds[2] = {{wake, POLLIN, 0}, {-1, 0, 0}};
        int timeout = -1;
        {
            std::lock_guard guard(mutex);
            if (fd < 0)
                return;
            fds[1].fd = fd;
            // With handshaking, a full input buffer stops reading, so the driver's own buffer fills and it
            // holds the sender off. Without handshaking nothing would hold it off: keep reading, lose nothing.
            const bool full = port->handshaking() != handshakeNone && input.size() >= port->inBufferSize();
            if (!full)
                fds[1].events |= POLLIN;
            if (outputSent < output.size())
                fds[1].events |= POLLOUT;
            if (modemLines || counters)
                timeout = static_cast<int>(modemPollInterval.count());
        }
        if (transfer)
            timeout = static_cast<int>(LineTransfer::tickInterval.count());
        if (watchingDriver) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(driverLookAt - Steady::now());
            const int look = static_cast<int>(std::max<qint64>(left.count(), 0));
            timeout = timeout < 0 ? look : std::min(timeout, look);
        }
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(wake, &count, sizeof count);
        }
        if (stopping)
            break;
        const short ev = fds[1].revents;
        if (ev & POLLNVAL)
            break;
        if (ev & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(fds[1].fd, buffer.data(), buffer.size());
            if (n > 0) {
                const QByteArray data(buffer.data(), n);
                port->trace('R', data);
                if (transfer) {
                    transfer->received(*this, data);
                } else {
                    {
                        std::lock_guard guard(mutex);
                        input.append(data);
                    }
                    port->noteActivity();
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                lose(n == 0 ? 0 : errno);
                break;
            }
        }
        bool lookAtDriver = watchingDriver && Steady::now() >= driverLookAt;
        if (ev & POLLOUT) {
            std::unique_lock guard(mutex);
            const ssize_t n = ::write(fd, output.constData() + outputSent, output.size() - outputSent);
            if (n > 0) {
                const QByteArray sent = output.mid(outputSent, n);
                outputSent += n;
                if (outputSent == output.size()) {
                    output.clear();
                    outputSent = 0;
                    lookAtDriver = true;
                } else if (outputSent > readChunk) {
                    output.remove(0, outputSent);
                    outputSent = 0;
                }
                guard.unlock();
                port->trace('T', sent);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                const int code = errno;
                guard.unlock();
                lose(code);
                break;
            }
        }
        if (lookAtDriver) {
            std::unique_lock guard(mutex);
            const bool oursEmpty = outputSent == output.size();
            const int queued = oursEmpty ? driverQueue() : 0;
            guard.unlock();
            if (!oursEmpty) {
                watchingDriver = false; // looked at again when our queue empties
            } else if (queued == 0) {
                watchingDriver = false;
                port->noteActivity();
            } else {
                const bool moved = !watchingDriver || queued < driverQueued;
                driverHeldFor =
                    moved ? std::chrono::microseconds(0)
                          : std::min(std::max(driverHeldFor * 2, std::chrono::microseconds(1000)), heldLineLook);
                driverLookAt = Steady::now() + (moved ? lineTime(queued) : driverHeldFor);
                driverQueued = queued;
                watchingDriver = true;
            }
        }
        {
            std::lock_guard guard(mutex);
            if (fd >= 0)
                checkLines();
        }
        if (transfer && clock().monotonic() >= nextTick) {
            transfer->tick(*this, clock().monotonic());
            nextTick = clock().monotonic() + LineTransfer::tickInterval;
        }
    }
}

TermiosSerialPort::TermiosSerialPort(PortResolver resolver, QObject* parent)
    : SerialPort(parent), resolver_(std::move(resolver)), io_(std::make_unique<Io>()) {
    io_->port = this;
}

TermiosSerialPort::~TermiosSerialPort() {
    closeDevice();
}

bool TermiosSerialPort::openDevice(QString* error) {
    closeDevice();
    const QString name = portName();
    QString why;
    const std::optional<QString> resolved = resolver_ ? resolver_(name, &why) : std::nullopt;
    if (!resolved) {
        *error = why.isEmpty() ? QStringLiteral("%1 names no serial device").arg(name) : why;
        return false;
    }
    QString device = QFileInfo(*resolved).canonicalFilePath();
    if (device.isEmpty()) {
        *error = QStringLiteral("%1: the device %2 does not exist").arg(name, *resolved);
        return false;
    }
    if (!io_->lock.acquire(device, &why)) {
        *error = QStringLiteral("%1: %2").arg(name, why);
        return false;
    }
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        io_->lock.release();
        if (code == EACCES || code == EPERM)
            *error = QStringLiteral("%1: no permission to open %2 (the user must be in the group that owns it, "
                                    "usually dialout)")
                         .arg(name, device);
        else if (code == EBUSY)
            *error = QStringLiteral("%1: %2 is in use by another program").arg(name, device);
        else
            *error = QStringLiteral("%1: cannot open %2: %3").arg(name, device, errnoText(code));
        return false;
    }
    termios2 probe{};
    if (::ioctl(fd, TCGETS2, &probe) != 0) {
        ::close(fd);
        io_->lock.release();
        *error = QStringLiteral("%1: %2 is not a serial device").arg(name, device);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        io_->lock.release();
        *error = QStringLiteral("%1: %2 is in use by another program").arg(name, device);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    {
        std::lock_guard guard(io_->mutex);
        io_->fd = fd;
        io_->device = device;
        io_->input.clear();
        io_->output.clear();
        io_->outputSent = 0;
        io_->modemLines = ::ioctl(fd, TIOCMGET, &io_->lastModem) == 0;
        serial_icounter_struct counts{};
        io_->counters = ::ioctl(fd, TIOCGICOUNT, &counts) == 0;
        io_->lastCounters = {counts.brk, counts.frame, counts.parity, counts.overrun, counts.buf_overrun};
    }
    applyLine();
    ::ioctl(fd, TCFLSH, TCIOFLUSH);
    io_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    io_->stopping = false;
    io_->open = true;
    io_->thread = std::thread([io = io_.get()] { io->run(); });
    return true;
}

void TermiosSerialPort::closeDevice() {
    io_->stopping = true;
    io_->wakeUp();
    if (io_->thread.joinable())
        io_->thread.join();
    // A transfer cancelled by the close hears it here: the line's thread is gone, so nothing races it.
    if (io_->cancelPending.exchange(false)) {
        if (const auto transfer = currentTransfer())
            transfer->cancel(*io_);
    }
    io_->startPending = false;
    std::lock_guard guard(io_->mutex);
    if (io_->fd >= 0) {
        // Discard what is left so the driver's close does not wait for a line held off by flow control.
        ::ioctl(io_->fd, TCFLSH, TCIOFLUSH);
        ::close(io_->fd);
        io_->fd = -1;
    }
    if (io_->wake >= 0)
        ::close(io_->wake);
    io_->wake = -1;
    io_->open = false;
    io_->output.clear();
    io_->outputSent = 0;
    io_->input.clear();
    io_->device.clear();
    io_->lock.release();
}

bool TermiosSerialPort::deviceOpen() const {
    return io_->open;
}

void TermiosSerialPort::applyLine() {
    LineSettings line;
    int hand = 0;
    bool rtsOn = true, dtrOn = true;
    {
        std::lock_guard lock(configMutex_);
        line = line_;
        hand = handshaking_;
        rtsOn = rts_;
        dtrOn = dtr_;
    }
    std::lock_guard guard(io_->mutex);
    const int fd = io_->fd;
    if (fd < 0)
        return;
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return;
    // Raw: every byte in and out as it is, no translation, no echo, no signals.
    t.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK | IUCLC | IMAXBEL);
    t.c_iflag |= IGNBRK; // a break is a line event, not a NUL in the data
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CREAD | CLOCAL;
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[line.dataBits - 5];
    switch (line.parity) {
    case 'E':
        t.c_cflag |= PARENB;
        break;
    case 'O':
        t.c_cflag |= PARENB | PARODD;
        break;
    case 'M':
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 'S':
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (line.stopBits == 2)
        t.c_cflag |= CSTOPB;
    // Only XON resumes output held by XOFF (IXANY off): a stray byte from the machine must not restart it.
    if (hand == handshakeXonXoff || hand == handshakeBoth) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = xonByte;
        t.c_cc[VSTOP] = xoffByte;
    }
    if (hand == handshakeRtsCts || hand == handshakeBoth)
        t.c_cflag |= CRTSCTS;
    const speed_t standard = standardSpeed(line.baud);
    if (standard) {
        t.c_cflag |= standard | (standard << IBSHIFT);
    } else {
        t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    }
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(line.baud);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::ioctl(fd, TCSETS2, &t);
    if (io_->modemLines) {
        int dtrBit = TIOCM_DTR, rtsBit = TIOCM_RTS;
        ::ioctl(fd, dtrOn ? TIOCMBIS : TIOCMBIC, &dtrBit);
        if (!(t.c_cflag & CRTSCTS))
            ::ioctl(fd, rtsOn ? TIOCMBIS : TIOCMBIC, &rtsBit);
    }
    io_->wakeUp(); // a changed input limit or handshaking may let the thread read again
}

int TermiosSerialPort::inputCount() const {
    std::lock_guard guard(io_->mutex);
    return static_cast<int>(io_->input.size());
}

void TermiosSerialPort::clearInput() {
    io_->discardInput();
    io_->wakeUp();
}

int TermiosSerialPort::outputCount() const {
    return io_->unsentCount();
}

void TermiosSerialPort::clearOutput() {
    std::lock_guard guard(io_->mutex);
    io_->output.clear();
    io_->outputSent = 0;
    if (io_->fd >= 0)
        ::ioctl(io_->fd, TCFLSH, TCOFLUSH);
}

bool TermiosSerialPort::cts() const {
    std::lock_guard guard(io_->mutex);
    int bits = 0;
    return io_->fd >= 0 && io_->modemLines && ::ioctl(io_->fd, TIOCMGET, &bits) == 0 && (bits & TIOCM_CTS);
}

bool TermiosSerialPort::dsr() const {
    std::lock_guard guard(io_->mutex);
    int bits = 0;
    return io_->fd >= 0 && io_->modemLines && ::ioctl(io_->fd, TIOCMGET, &bits) == 0 && (bits & TIOCM_DSR);
}

bool TermiosSerialPort::write(const QByteArray& bytes, QString* error) {
    {
        std::lock_guard guard(io_->mutex);
        QString why;
        if (io_->fd < 0)
            why = lastError().isEmpty() ? QStringLiteral("The port %1 is not open").arg(portName()) : lastError();
        else if (const auto t = currentTransfer(); t && (io_->startPending || t->status().running))
            why = QStringLiteral("A transfer is running on %1").arg(portName());
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
        io_->output.append(bytes);
    }
    io_->wakeUp();
    return true;
}

QByteArray TermiosSerialPort::readAll() {
    QByteArray taken;
    {
        std::lock_guard guard(io_->mutex);
        taken.swap(io_->input);
    }
    io_->wakeUp();
    return taken;
}

QString TermiosSerialPort::devicePath() const {
    std::lock_guard guard(io_->mutex);
    return io_->device;
}

void TermiosSerialPort::beginTransfer() {
    io_->cancelPending = false;
    io_->startPending = true;
    io_->wakeUp();
}

void TermiosSerialPort::stopTransfer() {
    io_->cancelPending = true;
    io_->wakeUp();
}

} // namespace lumvo::platform
