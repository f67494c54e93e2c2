#pragma once
// Frames of the blockwise transfer with a block check: each text line goes out as STX, its bytes, a pad space
// when the codes of STX, line and ETB add up to less than 32, ETB and the exclusive OR of STX to ETB (0 sent
// as 128).

#include <QByteArray>

namespace lumvo {

namespace blockwise {
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char STX = 0x02;
constexpr char NAK = 0x15;
constexpr char ETB = 0x17;
} // namespace blockwise

// Adds the pad space to a block too light for the control to take.
void padEmptyBlock(QByteArray& block);
// Replaces the block by its frame: STX, block, ETB, block check.
void appendBlockCheck(QByteArray& block);

// The pad and the block check of a block that comes in pieces (a line too long to hold whole): fed the block's
// bytes in order, it gives what follows them in the frame, the same as appendBlockCheck would.
class BlockCheckOf {
public:
    void add(const QByteArray& bytes);
    QByteArray frameEnd() const; // the pad space when due, ETB and the check

private:
    unsigned char check_ = static_cast<unsigned char>(blockwise::STX);
    int sum_ = blockwise::STX + blockwise::ETB; // of the first bytes only: enough to tell whether a pad is due
};

} // namespace lumvo
