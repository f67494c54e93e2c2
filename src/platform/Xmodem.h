#pragma once
// The XMODEM protocol as the serial control runs it: the sender and the receiver work synchronously on the
// port's I/O thread over an XmodemLine, and publish their progress through an XmodemStatus that the
// user-interface thread polls (every 250 ms).
//
// Transfer state codes, as the polling windows read them:
//   0 idle (and, after a transfer that finished OK, idle again)
//   2 preparing (set at once when a transfer is asked for)     3 starting (opening the file)
//   4 transferring (also while waiting for the receiver's first "C" or NAK)
//   1 cancelling         7 finished OK         5 aborted here (cancel, error limit, time-out, line failure)
//   6 cancelled by the peer (CAN CAN)         -1 after a failure
// 7 is held for finalStateHold, then reads 0; 5 and 6 are held likewise, then read -1. A failed transfer
// therefore never reads 0, so a poll cannot take it for a finished one.

#include "platform/Clock.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace lumvo::platform {

namespace xmodem {
constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char BS = 0x08;
constexpr char NAK = 0x15;
constexpr char CAN = 0x18;
constexpr char SUB = 0x1A;
constexpr char CRC_REQUEST = 'C';

enum State {
    Failed = -1,
    Idle = 0,
    Cancelling = 1,
    Preparing = 2,
    Starting = 3,
    Transferring = 4,
    Aborted = 5,
    CancelledByPeer = 6,
    Finished = 7
};

// A time-out runs from what the answer belongs to (the start, a block, the EOT), not from the last byte of any
// kind: a receiver that repeats "C" or a noisy line must not put it off for ever.
constexpr Clock::Ms startTimeout{60'000};     // the sender waits this long for the receiver's first "C" or NAK
constexpr Clock::Ms replyTimeout{10'000};     // wait for ACK or NAK after a block or EOT, or for the next block
constexpr int maxTries = 10;                  // sends of one block or of EOT
constexpr int maxErrors = 10;                 // receiver: bad or missing blocks in a row
constexpr int crcInvitations = 3;             // receiver: "C" this many times ...
constexpr Clock::Ms crcInvitationGap{3'000};  // ... this far apart, then NAK
constexpr Clock::Ms nakInvitationGap{10'000}; // NAK invitations go on until the operator cancels
constexpr Clock::Ms byteGap{1'000};           // silence inside a block that makes it bad
constexpr Clock::Ms finalStateHold{600};      // at least two 250 ms polls see the final state
constexpr Clock::Ms pollSlice{100};           // how often a wait looks at the cancel request

// CRC-16 of XMODEM: polynomial 0x1021, initial value 0.
quint16 crc16(const char* data, qsizetype length);
} // namespace xmodem

// Progress of one transfer, written by the protocol and read by the user-interface thread.
class XmodemStatus {
public:
    // Read together, so that no field is from before and another from after a change.
    struct Snapshot {
        int state = xmodem::Idle; // with the hold of the final state applied
        qint64 size = 0;
        qint64 done = 0;
        bool busy = false;
        QString reason; // why a transfer ended without the whole file, in the protocol's words
    };

    // The transfer's time (its time-outs, the hold of its final state) runs on the clock of the side that
    // drives it; the program clock until told otherwise.
    void useClock(const Clock& clock);
    Clock::Ms now() const;

    // A new transfer: state 2 at once, counts cleared, cancel request cleared.
    void prepare(qint64 size = 0);
    void setState(int state);
    void setSize(qint64 size);
    void addDone(qint64 bytes);
    void finish(int finalState, const QString& reason = {}); // 7, or 5 or 6 with why

    Snapshot snapshot() const;
    int stateCode() const; // with the hold of the final state applied
    qint64 size() const;
    qint64 done() const;
    bool busy() const; // a transfer is under way (state 1 to 4)

    void requestCancel();
    bool cancelRequested() const;

private:
    Clock::Ms nowLocked() const;

    mutable std::mutex mutex_;
    const Clock* clock_ = nullptr; // nullptr: the program clock
    int state_ = xmodem::Idle;
    qint64 size_ = 0;
    qint64 done_ = 0;
    QString reason_;
    bool cancel_ = false;
    Clock::Ms finishedAt_{0};
};

// How a transfer reaches the line and the clock. The protocol is written as straight-line code (a coroutine)
// that waits for bytes; a driver feeds it what arrives and wakes it at its deadline. Two drivers exist: the
// serial port's I/O thread (XmodemTransfer, below) and a blocking one over an XmodemLine.
class XmodemSession {
public:
    explicit XmodemSession(XmodemStatus& status);
    ~XmodemSession();
    XmodemSession(const XmodemSession&) = delete;
    XmodemSession& operator=(const XmodemSession&) = delete;

    enum class Direction { Send, Receive };

    // Starts the protocol; it runs until its first wait. send writes bytes in order (false when the line failed);
    // discardInput drops what the line holds unread.
    void begin(Direction direction, const QString& path, std::function<bool(const QByteArray&)> send,
               std::function<void()> discardInput);
    void feed(const QByteArray& bytes); // bytes arrived
    void wake(Clock::Ms now);           // the clock moved on: a wait whose deadline passed ends
    void cancel();                      // the operator's cancel (also before begin)
    void lineLost();                    // the line is gone: the transfer aborts (also before begin)
    bool finished() const;
    std::optional<Clock::Ms> deadline() const; // of the current wait, when waiting

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The byte line of the blocking driver.
class XmodemLine {
public:
    virtual ~XmodemLine() = default;
    // Writes the bytes in order; false when the line failed.
    virtual bool send(const QByteArray& bytes) = 0;
    // One byte (0-255) arriving within the time-out, lineTimedOut when none came, lineFailed when the line is
    // gone.
    virtual int receive(Clock::Ms timeout) = 0;
    // Drops what has arrived and not been read.
    virtual void discardInput() = 0;

    static constexpr int lineTimedOut = -1;
    static constexpr int lineFailed = -2;
};

// Blocking drivers: run the whole transfer over the line and return when it has ended (status then holds 7, 5
// or 6). A cancel request on the status is honoured within pollSlice. Time is the status's clock.
void xmodemSend(XmodemLine& line, const QString& path, XmodemStatus& status);
// Receives into the file (created or truncated); accepted blocks are written as they arrive, padding kept. A
// transfer that the sender ends before its first block has brought no program: it ends as aborted, not finished.
void xmodemReceive(XmodemLine& line, const QString& path, XmodemStatus& status);

} // namespace lumvo::platform
