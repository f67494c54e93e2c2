// Sending from disk and from the editor window, as the Send and Window commands start them.
#include "app/frmTerminal.h"

namespace lumvo {

void frmTerminal::sendFromDisk(int /*largeFile*/) {
    statusbar(QStringLiteral("Sending a file from disk is not available in this build"));
}

void frmTerminal::sendFromWindow() {
    statusbar(QStringLiteral("Sending the editor window is not available in this build"));
}

} // namespace lumvo
