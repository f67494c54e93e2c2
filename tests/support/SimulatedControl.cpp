#include "support/SimulatedControl.h"

#include "support/PtyPair.h"

#include <algorithm>
#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace lumvo::test {

struct SimulatedControl::State {
    PtyPair pty;
    int wake = -1;
    int opens = -1; // inotify: the slave side was opened
    std::thread thread;
    mutable std::mutex mutex;
    bool stopping = false;
    bool reading = true;
    bool open = false;
    bool hungUp = false;
    bool honourXonXoff = false;
    bool heldByXoff = false; // the program sent XOFF: the control holds its output until XON
    bool acknowledging = false;
    bool checkNext = false; // ETB came: the next byte is the block check, after which the frame is answered
    qint64 wakeUps = 0;
    std::chrono::microseconds stormHold{0};
    qint64 stormEvery = 0;     // 0: after every LF
    qsizetype stormNextAt = 0; // received.size() at which the next XOFF goes out when stormEvery is set
    bool stormHolding = false;
    bool stormStopped = false; // the line has stopped since the storm's XOFF went out
    bool stormDrained = false; // and a read since found nothing: what the line took before it stopped is in
    qsizetype stormMark = 0;   // received.size() when the storm's XOFF went out
    Time stormXonAt{};
    std::vector<int> bytesAfterXoff;
    QByteArray punchProgram;
    std::chrono::microseconds punchEvery{0}; // 0: not punching
    Time punchStart{};
    qint64 punchDue = 0; // characters of the punch that have fallen due so far
    QByteArray punched;
    QByteArray received;
    std::vector<Arrival> arrivals;
    std::vector<Event> events;
    std::vector<qint64> takenAtStops;
    QByteArray outgoing;
    struct Cue {
        qint64 afterBytes = -1;
        QByteArray pattern;
        QByteArray reply;
    };
    std::vector<Cue> cues;
    qint64 stopReadingAfter = -1; // bytes after which the control stops reading by itself
    qint64 hangUpAfter = -1;      // bytes after which the control hangs up by itself, hangUpDelay later
    std::chrono::milliseconds hangUpDelay{0};
    std::optional<Time> hangUpAt;

    void wakeUp() {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
    }

    void fireCues() {
        for (auto it = cues.begin(); it != cues.end();) {
            const bool due = it->afterBytes >= 0 ? received.size() >= it->afterBytes : received.contains(it->pattern);
            if (due) {
                outgoing.append(it->reply);
                it = cues.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Forgets the opens seen so far, then looks at the master: an open after this wakes the inotify watch.
    bool hungUpWithNothingToRead() {
        char events[4096];
        while (opens >= 0 && ::read(opens, events, sizeof events) > 0) {
        }
        pollfd probe{pty.master(), POLLIN, 0};
        ::poll(&probe, 1, 0);
        return opens >= 0 && (probe.revents & POLLHUP) && !(probe.revents & POLLIN);
    }

    // Whether the kernel stops the program's output on our XOFF (IXON on the port); else the program itself
    // looks for it.
    bool kernelHoldsOnXoff() const {
        termios2 t{};
        return ::ioctl(pty.master(), TCGETS2, &t) == 0 && (t.c_iflag & IXON);
    }

    // The storm's XON once its hold is over and, where the kernel acts on the XOFF, the line has stopped and all
    // it took before is read (or at once when `now`); false while it still holds. Waiting for both makes the
    // count exact however late the kernel acted: nothing comes after the stop, and the stop is reported ahead of
    // bytes the line took just before it, which a read that finds nothing waiting has the kernel hand over.
    bool endStormHold(bool now = false) {
        if (!now && (std::chrono::steady_clock::now() < stormXonAt || (!stormDrained && kernelHoldsOnXoff())))
            return false;
        bytesAfterXoff.push_back(int(received.size() - stormMark));
        const char xon = 17;
        [[maybe_unused]] ssize_t w = ::write(pty.master(), &xon, 1);
        stormHolding = false;
        stormNextAt = received.size() + stormEvery;
        return true;
    }

    // Queues the characters of the punch that have fallen due by now; the time to the next one, or -1.
    int punchOn() {
        if (punchEvery.count() == 0 || punchProgram.isEmpty())
            return -1;
        const auto now = std::chrono::steady_clock::now();
        const qint64 due = (now - punchStart) / punchEvery + 1;
        for (; punchDue < due; ++punchDue) {
            if (!open)
                continue;
            const char c = punchProgram[punchDue % punchProgram.size()];
            outgoing.append(c);
            punched.append(c);
        }
        const auto left = punchStart + punchEvery * due - now;
        return std::max<int>(1, int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }

    // Closes the master, which hangs up the line for every user of the slave side; the pair's own close later
    // hits /dev/null. Called with the mutex held or with the thread gone.
    void closeMaster() {
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(null, pty.master());
        ::close(null);
    }

    // The hang-up a while after the last byte: -1 while it is not due yet (or not asked for), 0 when it is due
    // now, else the milliseconds to it. Called with the mutex held.
    int hangUpDue() {
        if (hangUpAfter < 0 || received.size() < hangUpAfter)
            return -1;
        const auto now = std::chrono::steady_clock::now();
        if (!hangUpAt)
            hangUpAt = now + hangUpDelay;
        if (now >= *hangUpAt)
            return 0;
        return std::max<int>(1, int(std::chrono::ceil<std::chrono::milliseconds>(*hangUpAt - now).count()));
    }

    void packetStatus(unsigned char status) {
        if (status & TIOCPKT_FLUSHREAD)
            events.push_back(Event::FlushedRead);
        if (status & TIOCPKT_FLUSHWRITE)
            events.push_back(Event::FlushedWrite);
        if (status & TIOCPKT_STOP) {
            events.push_back(Event::OutputStopped);
            stormStopped = true;
            int waiting = 0;
            ::ioctl(pty.master(), FIONREAD, &waiting);
            takenAtStops.push_back(received.size() + waiting);
        }
        if (status & TIOCPKT_START)
            events.push_back(Event::OutputStarted);
        if (status & TIOCPKT_NOSTOP)
            events.push_back(Event::FlowControlOff);
        if (status & TIOCPKT_DOSTOP)
            events.push_back(Event::FlowControlOn);
    }

    void run() {
        const int master = pty.master();
        char buffer[65536];
        while (true) {
            bool wantRead, wantWrite, closed, drain;
            int timeout = -1;
            {
                std::lock_guard lock(mutex);
                if (stopping || hungUp)
                    return;
                if (const int due = hangUpDue(); due == 0) {
                    hungUp = true;
                    closeMaster();
                    return;
                } else if (due > 0) {
                    timeout = due;
                }
                if (const int next = punchOn(); next >= 0)
                    timeout = timeout < 0 ? next : std::min(timeout, next);
                wantRead = reading;
                wantWrite = !outgoing.isEmpty() && open && !heldByXoff;
                closed = !open;
                // Past its time, a hold ends on the line's stop and the read after it: nothing to wake for before.
                if (stormHolding && !endStormHold() && std::chrono::steady_clock::now() < stormXonAt) {
                    const auto left = stormXonAt - std::chrono::steady_clock::now();
                    const int hold = std::max<int>(1, int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
                    timeout = timeout < 0 ? hold : std::min(timeout, hold);
                }
                drain = stormHolding && stormStopped && !stormDrained;
                if (drain)
                    timeout = 0;
            }
            // While the port is closed the master reports a hang-up at once, for ever: with nothing left to
            // read, wait for the next open of the slave side instead of looking again and again.
            const bool rest = closed && hungUpWithNothingToRead();
            pollfd fds[2] = {{wake, POLLIN, 0}, {rest ? opens : master, 0, 0}};
            if (rest) {
                fds[1].events = POLLIN;
            } else {
                if (wantRead || closed)
                    fds[1].events |= POLLIN;
                if (wantWrite)
                    fds[1].events |= POLLOUT;
            }
            ::poll(fds, 2, rest ? -1 : closed ? (opens >= 0 ? 0 : 2) : timeout);
            if (fds[0].revents & POLLIN) {
                uint64_t n = 0;
                [[maybe_unused]] ssize_t r = ::read(wake, &n, sizeof n);
            }
            const short ev = rest ? 0 : fds[1].revents;
            std::lock_guard lock(mutex);
            ++wakeUps;
            if (stopping || hungUp)
                return;
            if (rest)
                continue;
            const bool hangUpNow = ev & POLLHUP;
            if (!open && !hangUpNow) {
                open = true;
                events.push_back(Event::PortOpened);
            }
            if (((ev & POLLIN) || drain) && (reading || hangUpNow)) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n < 0 && errno == EAGAIN && drain)
                    stormDrained = true;
                if (n > 0) {
                    if (buffer[0] == TIOCPKT_DATA && n > 1) {
                        const QByteArray data(buffer + 1, n - 1);
                        received.append(data);
                        for (const char c : data) {
                            if (!honourXonXoff)
                                break;
                            if (c == 17)
                                heldByXoff = false;
                            else if (c == 19)
                                heldByXoff = true;
                        }
                        arrivals.push_back({std::chrono::steady_clock::now(), data});
                        for (const char c : data) {
                            if (!acknowledging)
                                break;
                            if (checkNext)
                                outgoing.append('\x06');
                            checkNext = !checkNext && c == '\x17';
                        }
                        fireCues();
                        if (stopReadingAfter >= 0 && received.size() >= stopReadingAfter)
                            reading = false;
                        const bool stormDue = stormEvery > 0 ? received.size() >= stormNextAt : data.contains('\n');
                        if (stormHold.count() > 0 && !stormHolding && stormDue) {
                            // At once, not through the queue: the time to the XOFF is the machine's, not ours.
                            const char xoff = 19;
                            [[maybe_unused]] ssize_t w = ::write(master, &xoff, 1);
                            stormHolding = true;
                            stormStopped = false;
                            stormDrained = false;
                            stormMark = received.size();
                            stormXonAt = std::chrono::steady_clock::now() + stormHold;
                        }
                    } else if (buffer[0] != TIOCPKT_DATA) {
                        packetStatus(static_cast<unsigned char>(buffer[0]));
                    }
                    continue; // read everything before deciding that the port closed
                }
            }
            if (open && hangUpNow) {
                open = false;
                events.push_back(Event::PortClosed);
            }
            if ((ev & POLLOUT) && !outgoing.isEmpty() && !heldByXoff) {
                const ssize_t n = ::write(master, outgoing.constData(), outgoing.size());
                if (n > 0)
                    outgoing.remove(0, n);
            }
        }
    }
};

SimulatedControl::SimulatedControl() : d_(std::make_unique<State>()) {
    const int master = d_->pty.master();
    int on = 1;
    ::ioctl(master, TIOCPKT, &on);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The program's port is the only slave user, so the control sees every close and reopen.
    d_->pty.closeSlaveKeeper();
    d_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    d_->opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d_->opens >= 0 && ::inotify_add_watch(d_->opens, d_->pty.slavePath().toLocal8Bit().constData(), IN_OPEN) < 0) {
        ::close(d_->opens);
        d_->opens = -1; // without the watch the control looks again every 2 ms while the port is closed
    }
    d_->thread = std::thread([s = d_.get()] { s->run(); });
}

SimulatedControl::~SimulatedControl() {
    {
        std::lock_guard lock(d_->mutex);
        d_->stopping = true;
    }
    d_->wakeUp();
    d_->thread.join();
    ::close(d_->wake);
    if (d_->opens >= 0)
        ::close(d_->opens);
}

QString SimulatedControl::devicePath() const {
    return d_->pty.slavePath();
}

QByteArray SimulatedControl::received() const {
    std::lock_guard lock(d_->mutex);
    return d_->received;
}

QByteArray SimulatedControl::receivedFrom(qint64 offset) const {
    std::lock_guard lock(d_->mutex);
    // A deep copy of the new part only: handing out the whole buffer would make the next arrival copy it all.
    return QByteArray(d_->received.constData() + std::min<qint64>(offset, d_->received.size()),
                      std::max<qint64>(0, d_->received.size() - offset));
}

qint64 SimulatedControl::receivedCount() const {
    std::lock_guard lock(d_->mutex);
    return d_->received.size();
}

std::vector<SimulatedControl::Arrival> SimulatedControl::arrivals() const {
    std::lock_guard lock(d_->mutex);
    return d_->arrivals;
}

std::vector<SimulatedControl::Event> SimulatedControl::events() const {
    std::lock_guard lock(d_->mutex);
    return d_->events;
}

std::vector<qint64> SimulatedControl::takenAtStops() const {
    std::lock_guard lock(d_->mutex);
    return d_->takenAtStops;
}

qint64 SimulatedControl::unread() const {
    std::lock_guard lock(d_->mutex);
    int waiting = 0;
    return d_->hungUp || ::ioctl(d_->pty.master(), FIONREAD, &waiting) != 0 ? 0 : waiting;
}

int SimulatedControl::count(Event event) const {
    std::lock_guard lock(d_->mutex);
    return static_cast<int>(std::count(d_->events.begin(), d_->events.end(), event));
}

qint64 SimulatedControl::wakeUps() const {
    std::lock_guard lock(d_->mutex);
    return d_->wakeUps;
}

bool SimulatedControl::portOpen() const {
    std::lock_guard lock(d_->mutex);
    return d_->open;
}

SimulatedControl::LineState SimulatedControl::lineState() const {
    termios2 t{};
    LineState s;
    if (::ioctl(d_->pty.master(), TCGETS2, &t) != 0)
        return s;
    s.baud = static_cast<int>(t.c_ospeed);
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    if (!(t.c_cflag & PARENB))
        s.parity = 'N';
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    else
        s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    s.ixon = t.c_iflag & IXON;
    s.ixoff = t.c_iflag & IXOFF;
    s.ixany = t.c_iflag & IXANY;
    s.crtscts = t.c_cflag & CRTSCTS;
    s.vstart = t.c_cc[VSTART];
    s.vstop = t.c_cc[VSTOP];
    s.raw = !(t.c_iflag & (ISTRIP | INLCR | IGNCR | ICRNL | IUCLC)) && !(t.c_oflag & OPOST) &&
            !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    return s;
}

void SimulatedControl::send(const QByteArray& bytes) {
    {
        std::lock_guard lock(d_->mutex);
        d_->outgoing.append(bytes);
    }
    d_->wakeUp();
}

void SimulatedControl::replyAfterBytes(qint64 total, const QByteArray& reply) {
    {
        std::lock_guard lock(d_->mutex);
        d_->cues.push_back({total, {}, reply});
        d_->fireCues();
    }
    d_->wakeUp();
}

void SimulatedControl::acknowledgeFrames(bool on) {
    std::lock_guard lock(d_->mutex);
    d_->acknowledging = on;
    d_->checkNext = false;
}

void SimulatedControl::replyAfterPattern(const QByteArray& pattern, const QByteArray& reply) {
    {
        std::lock_guard lock(d_->mutex);
        d_->cues.push_back({-1, pattern, reply});
        d_->fireCues();
    }
    d_->wakeUp();
}

void SimulatedControl::honourXonXoff(bool on) {
    {
        std::lock_guard lock(d_->mutex);
        d_->honourXonXoff = on;
        d_->heldByXoff = false;
    }
    d_->wakeUp();
}

void SimulatedControl::xoffStorm(std::chrono::microseconds hold, qint64 everyBytes) {
    {
        std::lock_guard lock(d_->mutex);
        d_->stormHold = hold;
        d_->stormEvery = everyBytes;
        d_->stormNextAt = d_->received.size() + everyBytes;
        if (hold.count() == 0 && d_->stormHolding)
            d_->endStormHold(true);
    }
    d_->wakeUp();
}

std::vector<int> SimulatedControl::bytesAfterEachXoff() const {
    std::lock_guard lock(d_->mutex);
    return d_->bytesAfterXoff;
}

void SimulatedControl::punch(const QByteArray& program, std::chrono::microseconds perCharacter) {
    {
        std::lock_guard lock(d_->mutex);
        d_->punchProgram = program;
        d_->punchEvery = std::max(perCharacter, std::chrono::microseconds(1));
        d_->punchStart = std::chrono::steady_clock::now();
        d_->punchDue = 0;
    }
    d_->wakeUp();
}

void SimulatedControl::stopPunching() {
    std::lock_guard lock(d_->mutex);
    d_->punchEvery = std::chrono::microseconds(0);
}

QByteArray SimulatedControl::punched() const {
    std::lock_guard lock(d_->mutex);
    return d_->punched;
}

void SimulatedControl::setReading(bool reading) {
    {
        std::lock_guard lock(d_->mutex);
        d_->reading = reading;
    }
    d_->wakeUp();
}

void SimulatedControl::hangUp() {
    {
        std::lock_guard lock(d_->mutex);
        d_->hungUp = true;
    }
    d_->wakeUp();
    d_->thread.join();
    d_->thread = std::thread([] {});
    d_->closeMaster();
}

void SimulatedControl::stopReadingAfterBytes(qint64 total) {
    {
        std::lock_guard lock(d_->mutex);
        d_->stopReadingAfter = total;
    }
    d_->wakeUp();
}

void SimulatedControl::hangUpAfterBytes(qint64 total, std::chrono::milliseconds after) {
    {
        std::lock_guard lock(d_->mutex);
        d_->hangUpAfter = total;
        d_->hangUpDelay = after;
        d_->hangUpAt.reset();
    }
    d_->wakeUp();
}

void SimulatedControl::clear() {
    std::lock_guard lock(d_->mutex);
    d_->received.clear();
    d_->arrivals.clear();
    d_->events.clear();
    d_->takenAtStops.clear();
}

bool SimulatedControl::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool SimulatedControl::waitForBytes(qint64 total, std::chrono::milliseconds limit) const {
    return waitFor([&] { return receivedCount() >= total; }, limit);
}

bool SimulatedControl::waitForEvent(Event event, int times, std::chrono::milliseconds limit) const {
    return waitFor([&] { return count(event) >= times; }, limit);
}

} // namespace lumvo::test
