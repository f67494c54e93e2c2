#pragma once
// A CNC control at the far end of a pseudo-terminal, for end-to-end tests of the serial port. It owns the
// master side on a thread of its own and behaves like a machine's serial interface:
// - records every byte it receives with the time it arrived, and the line events the pseudo-terminal
//   reports (output stopped and started by flow control, flushes, the port closed and reopened);
// - reads the port's line settings (rate, framing, flow control) as the program set them;
// - when told to honour XON/XOFF, holds its own output after the program's XOFF until its XON (both bytes
//   stay in received());
// - answers on cue: bytes now, XON/XOFF or any reply after N bytes or after a pattern, a burst to be
//   received, or nothing at all (the default); it can stop reading (a busy machine) and hang up, at once or a
//   while after the last byte of a program;
// - can hold the program off with XOFF after every block (an XOFF storm) and count what still came;
// - can acknowledge every frame of the blockwise transfer;
// - can punch a program round and round at a pace of its own until told to stop.
//
// Map a port name to devicePath() through the port map, open it, then wait for what the control should see
// with the wait functions (they poll with a generous upper bound, never a fixed sleep).

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace lumvo::test {

class SimulatedControl {
public:
    using Time = std::chrono::steady_clock::time_point;
    enum class Event {
        OutputStopped,
        OutputStarted,
        FlushedRead,
        FlushedWrite,
        FlowControlOff,
        FlowControlOn,
        PortOpened,
        PortClosed
    };
    struct Arrival {
        Time at;
        QByteArray bytes;
    };
    // The port's line settings as the program left them on the device.
    struct LineState {
        int baud = 0;
        int dataBits = 0;
        char parity = 'N';
        int stopBits = 1;
        bool ixon = false, ixoff = false, ixany = false, crtscts = false;
        int vstart = 0, vstop = 0;
        bool raw = false; // no translation of any byte in either direction, no echo
        bool operator==(const LineState&) const = default;
    };

    SimulatedControl();
    ~SimulatedControl();
    SimulatedControl(const SimulatedControl&) = delete;
    SimulatedControl& operator=(const SimulatedControl&) = delete;

    QString devicePath() const;

    // What the control has seen.
    QByteArray received() const;
    QByteArray receivedFrom(qint64 offset) const; // what arrived after the first `offset` bytes
    qint64 receivedCount() const;
    std::vector<Arrival> arrivals() const;
    std::vector<Event> events() const;
    // For each time the line stopped (OutputStopped): the bytes the pseudo-terminal had taken from the port by
    // then, received or still waiting to be read. A stopped line takes no more, so that is all that may arrive
    // before the line starts again.
    std::vector<qint64> takenAtStops() const;
    // Bytes the port has written that the control has not read yet (they sit in the kernel's queue).
    qint64 unread() const;
    int count(Event event) const;
    bool portOpen() const;
    LineState lineState() const;
    qint64 wakeUps() const; // how often the control's thread woke up

    // What the control does.
    void send(const QByteArray& bytes);                                         // now
    void replyAfterBytes(qint64 total, const QByteArray& reply);                // once that many bytes arrived
    void replyAfterPattern(const QByteArray& pattern, const QByteArray& reply); // once, after the pattern
    void honourXonXoff(bool on); // off by default: 17 and 19 are data like any byte
    // Answers every frame of the blockwise transfer with ACK as soon as its block check (the byte after ETB) is
    // in, as a control that takes every block does.
    void acknowledgeFrames(bool on);
    // An XOFF storm: after every end of block (LF) the control sends XOFF at once, holds for `hold` and until
    // the line has stopped (the kernel acts on an XOFF a moment later), then sends XON, and counts the bytes that
    // arrived between the two. A zero hold ends the storm.
    // With everyBytes above 0 the XOFF comes instead once that many bytes have arrived since the last XON.
    void xoffStorm(std::chrono::microseconds hold, qint64 everyBytes = 0);
    std::vector<int> bytesAfterEachXoff() const;
    // Punches the program round and round, a character every perCharacter from now on, until stopPunching().
    // Characters that fall due while the port is closed are lost, as on a real line; those that fall due while
    // the control is held by XOFF wait for the XON.
    void punch(const QByteArray& program, std::chrono::microseconds perCharacter);
    void stopPunching();
    QByteArray punched() const;    // every character punched while the port was open, in order
    void setReading(bool reading); // false: a busy control takes nothing off the line
    void hangUp();                 // the control goes away: the port sees the line lost
    void clear();                  // forgets what was received and seen
    // A control that gets busy part way: it stops reading once `total` bytes have arrived (with the rest of the
    // read that brought them).
    void stopReadingAfterBytes(qint64 total);
    // A machine that closes its line a moment after the program: it hangs up `after` once `total` bytes have
    // arrived.
    void hangUpAfterBytes(qint64 total, std::chrono::milliseconds after);

    // Waits until the condition holds (true) or the time is up (false).
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForBytes(qint64 total, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForEvent(Event event, int times = 1, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace lumvo::test
