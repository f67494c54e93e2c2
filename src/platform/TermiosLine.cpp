#include "platform/TermiosLine.h"

#include <cmath>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace lumvo::platform {

namespace {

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

} // namespace

termios2 rawLineTermios(termios2 t, const LineSettings& line, int handshaking) {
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
    if (handshaking == handshakeXonXoff || handshaking == handshakeBoth) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = xonByte;
        t.c_cc[VSTOP] = xoffByte;
    }
    if (handshaking == handshakeRtsCts || handshaking == handshakeBoth)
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
    return t;
}

bool isPseudoTerminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned int kind = major(st.st_rdev);
    return (kind >= 136 && kind <= 143) || kind == 3; // Unix 98 slaves, old BSD-style slaves
}

// Why the driver's termios differ from the ones asked for, or empty when it took them. A UART runs with a rate
// a few per cent off, so a rate the driver rounds is taken; a rate further off, a framing or a flow control
// it dropped are refused.
QString lineRefusal(const termios2& asked, const termios2& got, bool pseudoTerminal) {
    const double rate = asked.c_ospeed;
    if (got.c_ospeed == 0 || std::abs(double(got.c_ospeed) - rate) > rate * 0.02)
        return QStringLiteral("the driver cannot run %1 baud (it set %2)").arg(asked.c_ospeed).arg(got.c_ospeed);
    const tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    if (!pseudoTerminal && (asked.c_cflag & framing) != (got.c_cflag & framing))
        return QStringLiteral("the driver cannot use that framing");
    if ((asked.c_cflag & CRTSCTS) != (got.c_cflag & CRTSCTS))
        return QStringLiteral("the driver cannot do RTS/CTS handshaking");
    if ((asked.c_iflag & (IXON | IXOFF)) != (got.c_iflag & (IXON | IXOFF)))
        return QStringLiteral("the driver cannot do XON/XOFF handshaking");
    return {};
}

} // namespace lumvo::platform
