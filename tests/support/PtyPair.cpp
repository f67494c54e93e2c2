/*
 * Opens a pseudo-terminal pair, holds both descriptors until they are closed, and reads the line
 * mode through the master.
 */
#include "support/PtyPair.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace lumvo::test {

PtyPair::PtyPair() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        // Negative descriptors make ok() false and keep the destructor from closing anything.
        master_ = slave_ = -1;
        return;
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    closeSlaveKeeper();
    if (master_ >= 0)
        ::close(master_);
}

bool PtyPair::slaveRaw() const {
    termios line{};
    // The master reads the termios the two sides share.
    return master_ >= 0 && ::tcgetattr(master_, &line) == 0 && !(line.c_lflag & ICANON);
}

void PtyPair::closeSlaveKeeper() {
    if (slave_ >= 0)
        ::close(slave_);
    // This makes a second call harmless, such as the destructor's after an explicit one.
    slave_ = -1;
}

} // namespace lumvo::test
