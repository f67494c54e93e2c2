// Receiving a file from the machine, as the Receive command and the command line start it.
#include "app/frmTerminal.h"
#include "platform/Prompts.h"
#include "seriallink/Reception.h"

namespace lumvo {

void frmTerminal::receiveFileToDisk(bool receiveAll, const QString& targetFile) {
    if (!reception_)
        return;
    reception_->receiveFileToDisk(receiveAll, targetFile);
}

} // namespace lumvo
