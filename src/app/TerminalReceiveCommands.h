#pragma once
// Receiving a file from the machine, as the Receive button, the Receiving menu, its recently received files,
// the command line and the other windows start it.

#include <QString>

namespace lumvo {

class frmTerminal;
class Reception;

class TerminalReceiveCommands final {
public:
    // Attaches the receptions to the Receive button and the Receiving menu's items.
    TerminalReceiveCommands(frmTerminal& window, Reception& reception);

    // Starts a reception (or stops the one that runs); targetFile names the file instead of asking.
    void receiveFileToDisk(bool receiveAll, const QString& targetFile = {});
    // The Receive button: one file, or all as the machine's setting says.
    void receiveCommand();

private:
    frmTerminal& window_;
    Reception& reception_;
};

} // namespace lumvo
