// The debug terminal on the machine's port.
#include "app/DebugTerminal.h"
#include "app/frmTerminal.h"

namespace lumvo {

void frmTerminal::openTerminalWindow() {
    if (debugTerminal_)
        debugTerminal_->openTerminalWindow();
}

} // namespace lumvo
