#pragma once
// Frames of the blockwise transfer with a block check: each text line goes out as STX, its bytes, a pad space
// when the codes of STX, line and ETB add up to less than 32, ETB and the exclusive OR of STX to ETB (0 sent
// as 128).

#include <QByteArray>
#include <QList>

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

// The file's lines, each without its end: CR LF, a lone CR and a lone LF all end a line (an LF-only file is
// otherwise one block). A last line without an end counts; nothing after the last end does.
QList<QByteArray> blockwiseLines(const QByteArray& data);

} // namespace lumvo
