// The debug terminal on the machine's port.
#include "app/frmTerminal.h"

namespace lumvo {

void frmTerminal::openTerminalWindow() {
    statusbar(QStringLiteral("The debug terminal is not available in this build"));
}

} // namespace lumvo
