#include "platform/TermiosSerialPort.h"

#include "platform/Clock.h"
#include "platform/TermiosLine.h"
#include "platform/UucpLock.h"

#include <QFileInfo>

#include <algorithm>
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
#include <utility>

namespace lumvo::platform {

namespace {

constexpr std::chrono::milliseconds modemPollInterval{50};
// While the driver holds bytes that do not move (the line held by flow control), how long at most between looks.
constexpr std::chrono::microseconds heldLineLook{10000};
// How late the port may hand a paced pseudo-terminal its next piece and still count the line as busy all along.
constexpr std::chrono::milliseconds lineCatchUp{50};
constexpr int readChunk = 65536;

QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// A descriptor, closed when its owner lets go of it.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    void forget() { fd_ = -1; } // the number is no longer ours: never close it

private:
    int fd_ = -1;
};

struct Counters {
    int brk = 0, frame = 0, parity = 0, overrun = 0, bufOverrun = 0;
};

} // namespace

struct TermiosSerialPort::Io : LineAccess {
    TermiosSerialPort* port = nullptr;
    mutable std::mutex mutex; // guards everything below that both threads touch
    Descriptor fd;
    Descriptor wake; // set before the thread starts and reset after it ended: read without the lock
    QString device;
    UucpLock lock;
    termios2 found{}; // the device's termios before the open, given back at the close
    bool pseudoTerminal = false;
    std::chrono::steady_clock::time_point lineFreeAt{};   // see serve()
    std::chrono::steady_clock::time_point waitingSince{}; // when the oldest unsent byte of `output` came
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
        if (wake) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(wake.get(), &one, sizeof one);
        }
    }

    int driverQueue() const {
        int queued = 0;
        if (fd && ::ioctl(fd.get(), TIOCOUTQ, &queued) == 0 && queued > 0)
            return queued;
        return 0;
    }

    // Appends to the unsent output; the caller holds `mutex`. The wait is timed from the oldest unsent byte.
    void queueOutput(const QByteArray& bytes) {
        if (output.size() == outputSent)
            waitingSince = std::chrono::steady_clock::now();
        output.append(bytes);
    }

    // LineAccess, used by a transfer on the I/O thread.
    bool send(const QByteArray& bytes) override {
        std::lock_guard guard(mutex);
        if (!fd)
            return false;
        queueOutput(bytes);
        return true;
    }
    int unsentCount() const override {
        std::lock_guard guard(mutex);
        return static_cast<int>(output.size() - outputSent) + driverQueue();
    }
    void discardInput() override {
        std::lock_guard guard(mutex);
        input.clear();
        if (fd)
            ::ioctl(fd.get(), TCFLSH, TCIFLUSH);
    }
    Clock& lineClock() const override { return realClock(); }

    // Where the driver can tell (a UART), whether its transmitter still shifts bytes out; true where it cannot.
    bool transmitterEmpty() const {
        unsigned int lsr = 0;
        if (!fd || ::ioctl(fd.get(), TIOCSERGETLSR, &lsr) != 0)
            return true;
        return (lsr & TIOCSER_TEMT) != 0;
    }

    // Bytes written and not yet gone: ours, the driver's queue and a transmitter still busy. Called with the
    // mutex held.
    qint64 stillToGo() const {
        const qint64 ours = output.size() - outputSent;
        const int queued = driverQueue();
        return ours + queued + (ours == 0 && queued == 0 && !transmitterEmpty() ? 1 : 0);
    }

    // Waits, while the thread goes on writing (so the machine's XOFF still holds the line), until everything
    // written has gone or the limit runs out. The driver tells nobody when its queue empties: look every few ms.
    bool drain(std::chrono::milliseconds limit) {
        using Steady = std::chrono::steady_clock;
        const auto until = Steady::now() + limit;
        constexpr auto look = std::chrono::milliseconds(5);
        while (true) {
            {
                std::lock_guard guard(mutex);
                if (!fd || stillToGo() == 0)
                    return true;
            }
            const auto now = Steady::now();
            if (now >= until)
                return false;
            std::this_thread::sleep_for(std::min<Steady::duration>(look, until - now));
        }
    }

    // Gives the device back as it was found and closes it: input discarded; output discarded only when asked
    // (a pseudo-terminal's flush also throws away what the far end has not read yet); the termios of before
    // the open, and no longer exclusive, or the next open by anyone but root fails. Called with the mutex held.
    void release(bool discardOutput) {
        if (fd) {
            ::ioctl(fd.get(), TCFLSH, discardOutput ? TCIOFLUSH : TCIFLUSH);
            ::ioctl(fd.get(), TCSETS2, &found);
            ::ioctl(fd.get(), TIOCNXCL);
            fd.reset();
        }
        open = false;
        lock.release();
        port->noteActivity();
    }

    // The line is gone (hang-up, device unplugged, the descriptor failed): close it, say why, and end a running
    // transfer. Unsent output stays counted so that nobody takes it for sent.
    void lose(int code) {
        {
            std::lock_guard guard(mutex);
            if (!fd)
                return;
            port->setLastError(QStringLiteral("The line of %1 (%2) was lost: %3")
                                   .arg(port->portName(), device, code ? errnoText(code) : QStringLiteral("hang-up")));
            if (code == EBADF)
                fd.forget(); // closed behind our back: its number may already be another file's
            release(true);
        }
        startPending = false;
        if (const auto transfer = port->currentTransfer(); transfer && transfer->status().running)
            transfer->lineLost(*this);
        port->noteTransferEnd();
    }

    void run();
    int serve();
    void checkLines();
    bool apply(const termios2& asked, QString* error);
};

void TermiosSerialPort::Io::checkLines() {
    if (modemLines) {
        int bits = 0;
        if (::ioctl(fd.get(), TIOCMGET, &bits) == 0) {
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
        if (::ioctl(fd.get(), TIOCGICOUNT, &now) == 0) {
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

// Every way out of the loop but a close is a lost line, so the port never reads open with no thread behind it.
void TermiosSerialPort::Io::run() {
    const int code = serve();
    if (!stopping)
        lose(code);
}

// Drives the line until the port closes (the result is then unused) or the line fails: the errno of the
// failure, 0 for a hang-up.
int TermiosSerialPort::Io::serve() {
    std::vector<char> buffer(readChunk);
    // This thread's own clock: the program's may be a test's, moved on another thread.
    auto nextTick = realClock().monotonic();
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
        if (transfer && startPending.exchange(false)) {
            transfer->start(*this);
            // What the port read before the transfer began (a receiver's first "C") is the transfer's.
            QByteArray early;
            {
                std::lock_guard guard(mutex);
                early.swap(input);
            }
            if (!early.isEmpty())
                transfer->received(*this, early);
        }
        if (transfer && cancelPending.exchange(false))
            transfer->cancel(*this);
        if (transfer && !transfer->status().running) {
            port->noteTransferEnd();
            transfer.reset();
        }
        pollfd fds[2] = {{wake.get(), POLLIN, 0}, {-1, 0, 0}};
        int timeout = -1;
        std::chrono::microseconds lineBusyExactly{0};
        {
            std::lock_guard guard(mutex);
            if (!fd)
                return 0;
            fds[1].fd = fd.get();
            // With handshaking, a full input buffer stops reading, so the driver's own buffer fills and it
            // holds the sender off. Without handshaking nothing would hold it off: keep reading, lose nothing.
            const bool full = port->handshaking() != handshakeNone && input.size() >= port->inBufferSize();
            if (!full)
                fds[1].events |= POLLIN;
            int lineBusy = 0; // ms until the pseudo-terminal's line would be free
            if (outputSent < output.size()) {
                const auto left = lineFreeAt - std::chrono::steady_clock::now();
                if (left.count() > 0) {
                    lineBusy = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
                    lineBusyExactly = std::chrono::ceil<std::chrono::microseconds>(left);
                } else {
                    fds[1].events |= POLLOUT;
                }
            }
            if (modemLines || counters)
                timeout = static_cast<int>(modemPollInterval.count());
            if (transfer)
                timeout = static_cast<int>(LineTransfer::tickInterval.count());
            if (lineBusy > 0 && (timeout < 0 || lineBusy < timeout))
                timeout = lineBusy;
        }
        if (watchingDriver) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(driverLookAt - Steady::now());
            const int look = static_cast<int>(std::max<qint64>(left.count(), 0));
            timeout = timeout < 0 ? look : std::min(timeout, look);
        }
        // The next block goes out when the line is free to the microsecond, not to the next whole
        // millisecond: a line paced block by block would otherwise idle up to a millisecond after each block.
        const bool toLine = lineBusyExactly.count() > 0 &&
                            timeout == int(std::chrono::ceil<std::chrono::milliseconds>(lineBusyExactly).count());
        const timespec exact{time_t(lineBusyExactly.count() / 1'000'000),
                             long(lineBusyExactly.count() % 1'000'000) * 1000};
        if ((toLine ? ::ppoll(fds, 2, &exact, nullptr) : ::poll(fds, 2, timeout)) < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(wake.get(), &count, sizeof count);
        }
        if (stopping)
            break;
        const short ev = fds[1].revents;
        if (ev & POLLNVAL)
            return EBADF;
        bool answered = false; // the transfer was handed what came, and may have answered it
        if (ev & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(fds[1].fd, buffer.data(), buffer.size());
            if (n > 0) {
                const QByteArray data(buffer.data(), n);
                port->trace('R', data);
                if (transfer) {
                    transfer->received(*this, data);
                    answered = true;
                } else {
                    {
                        std::lock_guard guard(mutex);
                        input.append(data);
                    }
                    port->noteActivity();
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                return n == 0 ? 0 : errno;
            }
        }
        // While a transfer owns the line nobody else waits for its output to leave: the transfer asks for the
        // count itself and its end is raised as transferEnded. A window woken per block would only cost time.
        const bool transferOwnsLine = transfer && transfer->status().running;
        if (transferOwnsLine)
            watchingDriver = false;
        bool lookAtDriver = watchingDriver && Steady::now() >= driverLookAt;
        bool writable = ev & POLLOUT;
        if (!writable && answered) {
            // The transfer's answer (the next block after an ACK) goes to the driver at once, not after one more
            // round through poll: a transfer waits for every block's answer, so each round is the line's idle time.
            std::lock_guard guard(mutex);
            writable = outputSent < output.size() && std::chrono::steady_clock::now() >= lineFreeAt;
        }
        if (writable) {
            std::unique_lock guard(mutex);
            const qsizetype waiting = output.size() - outputSent;
            // A pseudo-terminal has no wire: what it is handed is at the far end at once, and the next bytes
            // would follow before a machine could answer the last ones with XOFF, so the kernel's stop would come
            // late. Under XON/XOFF, hand it a small piece at a time and nothing more until the line rate would
            // have carried it, as a real line takes its time; an XOFF then finds at most a piece in flight.
            const int hand = port->handshaking();
            const bool paced = pseudoTerminal && (hand == handshakeXonXoff || hand == handshakeBoth);
            const LineSettings line = paced ? port->lineSettings() : LineSettings{};
            const auto now = std::chrono::steady_clock::now();
            // A piece that was waiting for the line follows the last one back to back, as a real port's driver
            // shifts it out: our own wake-up after the line was free (some milliseconds on a busy machine) is no
            // idle time on the line (bytes that came after it was free find it idle). What the line would have
            // carried meanwhile goes with the piece, in the same write, so an XOFF still finds no more than that
            // write in flight.
            const bool backToBack = waitingSince <= lineFreeAt && now >= lineFreeAt && now - lineFreeAt < lineCatchUp;
            qsizetype piece = waiting;
            if (paced) {
                const qint64 perSecond = std::max(line.baud / line.bitsPerCharacter(), 1);
                const qint64 owed =
                    backToBack ? std::chrono::duration_cast<std::chrono::microseconds>(now - lineFreeAt).count() *
                                     perSecond / 1'000'000
                               : 0;
                piece = std::min<qsizetype>(waiting, std::clamp<qint64>(perSecond / 250, 16, 64) + owed);
            }
            const ssize_t n = ::write(fd.get(), output.constData() + outputSent, piece);
            if (n > 0) {
                if (paced) {
                    const auto carried =
                        std::chrono::microseconds(qint64(n) * line.bitsPerCharacter() * 1'000'000 / line.baud);
                    lineFreeAt = (backToBack ? lineFreeAt : now) + carried;
                }
                const QByteArray sent = output.mid(outputSent, n);
                outputSent += n;
                // A sender that keeps the line busy hears when there is room for more before the line runs dry.
                const int lowWater = port->outputLowWater();
                const qsizetype left = output.size() - outputSent;
                const bool roomNow = left > 0 && left <= lowWater && waiting > lowWater;
                if (outputSent == output.size()) {
                    output.clear();
                    outputSent = 0;
                    lookAtDriver = !transferOwnsLine;
                } else if (outputSent > readChunk) {
                    output.remove(0, outputSent);
                    outputSent = 0;
                }
                guard.unlock();
                port->trace('T', sent);
                if (roomNow && !transferOwnsLine)
                    port->noteActivity();
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return errno;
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
                if (queued <= port->outputLowWater())
                    port->noteActivity();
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
            if (fd)
                checkLines();
        }
        if (transfer && realClock().monotonic() >= nextTick) {
            transfer->tick(*this, realClock().monotonic());
            nextTick = realClock().monotonic() + LineTransfer::tickInterval;
        }
        if (transfer)
            port->noteTransferEnd();
    }
    return 0;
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
    if (openResolved(name, *resolved, error))
        return true;
    if (!why.isEmpty())
        *error += QStringLiteral("\n") + why;
    return false;
}

bool TermiosSerialPort::openResolved(const QString& name, const QString& resolved, QString* error) {
    QString why;
    QString device = QFileInfo(resolved).canonicalFilePath();
    if (device.isEmpty()) {
        *error = QStringLiteral("%1: the device %2 does not exist").arg(name, resolved);
        return false;
    }
    UucpLock lock;
    if (!lock.acquire(device, &why)) {
        *error = QStringLiteral("%1: %2").arg(name, why);
        return false;
    }
    Descriptor fd(::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        const int code = errno;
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
    termios2 found{};
    if (::ioctl(fd.get(), TCGETS2, &found) != 0) {
        *error = QStringLiteral("%1: %2 is not a serial device").arg(name, device);
        return false;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        *error = QStringLiteral("%1: %2 is in use by another program").arg(name, device);
        return false;
    }
    Descriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) {
        *error = QStringLiteral("%1: cannot open %2: %3").arg(name, device, errnoText(errno));
        return false;
    }
    ::ioctl(fd.get(), TIOCEXCL);
    {
        std::lock_guard guard(io_->mutex);
        io_->pseudoTerminal = isPseudoTerminal(fd.get());
        io_->modemLines = ::ioctl(fd.get(), TIOCMGET, &io_->lastModem) == 0;
        serial_icounter_struct counts{};
        io_->counters = ::ioctl(fd.get(), TIOCGICOUNT, &counts) == 0;
        io_->lastCounters = {counts.brk, counts.frame, counts.parity, counts.overrun, counts.buf_overrun};
        io_->fd = std::move(fd);
        io_->wake = std::move(wake);
        io_->lock = std::move(lock);
        io_->found = found;
        io_->device = device;
        io_->input.clear();
        io_->output.clear();
        io_->outputSent = 0;
    }
    if (!applyLine(&why)) {
        *error = QStringLiteral("%1: %2").arg(name, why);
        closeDevice();
        return false;
    }
    ::ioctl(io_->fd.get(), TCFLSH, TCIOFLUSH);
    io_->stopping = false;
    io_->open = true;
    io_->thread = std::thread([io = io_.get()] { io->run(); });
    return true;
}

void TermiosSerialPort::closeDevice() {
    // What was written leaves first, while the thread still runs; what the limit did not let go is discarded.
    const bool drained = !io_->thread.joinable() || io_->drain(closeDrainLimit());
    qint64 discarded = 0;
    {
        std::lock_guard guard(io_->mutex);
        discarded = io_->stillToGo(); // also what a lost line left unsent
    }
    io_->stopping = true;
    io_->wakeUp();
    if (io_->thread.joinable())
        io_->thread.join();
    // A transfer cancelled by the close hears it here: the line's thread is gone, so nothing races it.
    if (io_->cancelPending.exchange(false)) {
        if (const auto transfer = currentTransfer())
            transfer->cancel(*io_);
        noteTransferEnd();
    }
    io_->startPending = false;
    std::lock_guard guard(io_->mutex);
    io_->release(!drained);
    noteDiscardedAtClose(discarded);
    io_->wake.reset();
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

bool TermiosSerialPort::applyLine(QString* error) {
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
    const int fd = io_->fd.get();
    if (fd < 0)
        return true;
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) {
        if (error)
            *error = QStringLiteral("cannot read the settings of %1: %2").arg(io_->device, errnoText(errno));
        return false;
    }
    t = rawLineTermios(t, line, hand);
    const bool applied = io_->apply(t, error);
    if (io_->modemLines) {
        int dtrBit = TIOCM_DTR, rtsBit = TIOCM_RTS;
        ::ioctl(fd, dtrOn ? TIOCMBIS : TIOCMBIC, &dtrBit);
        if (!(t.c_cflag & CRTSCTS))
            ::ioctl(fd, rtsOn ? TIOCMBIS : TIOCMBIC, &rtsBit);
    }
    io_->wakeUp(); // a changed input limit or handshaking may let the thread read again
    return applied;
}

// Sets the termios and reads them back: drivers refuse some rates and framings by failing the call, others by
// quietly keeping what they can do. Called with the mutex held.
bool TermiosSerialPort::Io::apply(const termios2& asked, QString* error) {
    const QString where = QStringLiteral("%1 (%2)").arg(port->portName(), device);
    termios2 got{};
    if (::ioctl(fd.get(), TCSETS2, &asked) != 0) {
        if (error)
            *error = QStringLiteral("%1 refused %2 baud and its framing: %3")
                         .arg(where)
                         .arg(asked.c_ospeed)
                         .arg(errnoText(errno));
        return false;
    }
    if (::ioctl(fd.get(), TCGETS2, &got) != 0) {
        if (error)
            *error = QStringLiteral("%1: cannot read its settings back: %2").arg(where, errnoText(errno));
        return false;
    }
    const QString why = lineRefusal(asked, got, pseudoTerminal);
    if (!why.isEmpty() && error)
        *error = QStringLiteral("%1: %2").arg(where, why);
    return why.isEmpty();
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
    if (io_->fd)
        ::ioctl(io_->fd.get(), TCFLSH, TCOFLUSH);
}

void TermiosSerialPort::trimOutput(int keep) {
    std::lock_guard guard(io_->mutex);
    const qsizetype ours = std::max<qsizetype>(0, keep - io_->driverQueue());
    if (io_->output.size() - io_->outputSent > ours)
        io_->output.truncate(io_->outputSent + ours);
}

bool TermiosSerialPort::cts() const {
    std::lock_guard guard(io_->mutex);
    int bits = 0;
    return io_->fd && io_->modemLines && ::ioctl(io_->fd.get(), TIOCMGET, &bits) == 0 && (bits & TIOCM_CTS);
}

bool TermiosSerialPort::dsr() const {
    std::lock_guard guard(io_->mutex);
    int bits = 0;
    return io_->fd && io_->modemLines && ::ioctl(io_->fd.get(), TIOCMGET, &bits) == 0 && (bits & TIOCM_DSR);
}

bool TermiosSerialPort::write(const QByteArray& bytes, QString* error) {
    {
        std::lock_guard guard(io_->mutex);
        QString why;
        if (!io_->fd)
            why = lastError().isEmpty() ? QStringLiteral("The port %1 is not open").arg(portName()) : lastError();
        else if (const auto t = currentTransfer(); t && (io_->startPending || t->status().running))
            why = QStringLiteral("A transfer is running on %1").arg(portName());
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
        io_->queueOutput(bytes);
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
