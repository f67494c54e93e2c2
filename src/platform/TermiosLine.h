#pragma once
// The termios side of the real serial port: what a line setting and a handshaking mode become in the driver's
// terms, and whether the driver took them. Only TermiosSerialPort uses it; <asm/termbits.h> (termios2, any
// rate) does not mix with <termios.h>, so nothing else includes this header.

#include "platform/SerialPort.h"

#include <QString>

#include <asm/termbits.h>

namespace lumvo::platform {

// `current` set to a raw line (every byte in and out as it is) with the framing, rate and handshaking asked for.
termios2 rawLineTermios(termios2 current, const LineSettings& line, int handshaking);

// Why the driver's termios differ from the ones asked for, or empty when it took them.
QString lineRefusal(const termios2& asked, const termios2& got, bool pseudoTerminal);

// A pseudo-terminal slave (a virtual serial bridge): it has no wire, and keeps 8 data bits without parity
// whatever it is told.
bool isPseudoTerminal(int fd);

} // namespace lumvo::platform
