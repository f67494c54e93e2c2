#pragma once
// The file an XMODEM send hands to the port: a whole number of 128-byte blocks, so that the machine gets
// exactly the header, the program, the trailer and the machine's own pad character, never the protocol's
// SUB fill. Pauses in the header or trailer codes are dropped: the protocol cannot wait inside a block.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace lumvo {

constexpr int xmodemBlock = 128;

// The pad character stored as `XModemPad`: its code as a 16-bit integer, 32 when it does not convert.
int xmodemPadCode(const QString& stored);

// The characters of a header or trailer code list, without its pause items.
QByteArray xmodemCodes(const QString& codeList);

// Whether the file must be copied: it has a header or trailer, or its length is no whole number of blocks.
bool xmodemNeedsCopy(qint64 fileLength, qsizetype headerLength, qsizetype trailerLength);

// Pad characters that make header + data + trailer a whole number of blocks (0 to 127).
int xmodemPadCount(qint64 fileLength, qsizetype headerLength, qsizetype trailerLength);

// Writes header, the file `source`, trailer and padding to `copy` (replacing it). progress is called after
// every whole block of data with the percentage of whole blocks copied. The error's description when the
// source cannot be read or the copy cannot be written (a partial copy is removed).
std::optional<QString> writeXmodemCopy(const QString& source, const QString& copy, const QByteArray& header,
                                       const QByteArray& trailer, char pad,
                                       const std::function<void(int percent)>& progress = {});

} // namespace lumvo
