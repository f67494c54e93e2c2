#pragma once
// A machine that sends a program by XMODEM from the far end of a pseudo-terminal, for end-to-end tests of the
// program's XMODEM reception. It owns the master side on a thread of its own, waits for the receiver's
// invitation ("C" for CRC-16, NAK for the checksum) and sends the program in 128-byte blocks padded with SUB,
// each once the one before was acknowledged (again on NAK or after 10 s of silence), then ends as the test
// chose:
// - complete: EOT until it is acknowledged;
// - loneEot: EOT at once, before any block, until it is acknowledged;
// - hangUp: once `blocks` blocks were acknowledged it closes its side (the receiver sees the line hang up);
// - dieInBlock: once `blocks` blocks were acknowledged it sends half of the next one and closes its side, as a
//   sender killed in the middle of a block;
// - fallSilent: once `blocks` blocks were acknowledged it sends nothing more and keeps the line;
// - cancel: once `blocks` blocks were acknowledged it sends CAN CAN and keeps the line.
// It records every byte the receiver sent. Map a port name to devicePath() through the port map; wait for
// what it should see with the wait functions (they poll with a generous upper bound, never a fixed sleep).

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace lumvo::test {

class XmodemPeer {
public:
    enum class End { complete, loneEot, hangUp, dieInBlock, fallSilent, cancel };

    XmodemPeer(const QByteArray& program, End end, int blocks = 0);
    ~XmodemPeer();
    XmodemPeer(const XmodemPeer&) = delete;
    XmodemPeer& operator=(const XmodemPeer&) = delete;

    QString devicePath() const;

    QByteArray received() const; // what the receiver sent, in order
    int acknowledgedBlocks() const;
    bool eotAcknowledged() const;
    bool hungUp() const; // its side is closed
    bool done() const;   // it has ended as chosen

    // Waits until the condition holds (true) or the time is up (false).
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace lumvo::test
