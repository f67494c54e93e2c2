// Receiving a file from the machine, as the Receive command and the command line start it.
#include "app/frmTerminal.h"

namespace lumvo {

void frmTerminal::receiveFileToDisk(bool /*receiveAll*/, const QString& /*targetFile*/) {
    statusbar(QStringLiteral("Receiving is not available in this build"));
}

} // namespace lumvo
