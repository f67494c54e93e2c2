#pragma once
// Sending from disk and from the editor window, as the Send and Window buttons and the Sending menu start
// them.

#include "transmit/SendOutcome.h"

namespace lumvo {

class EditorWindowsLink;
class SendEngine;
class frmTerminal;

class TerminalSendCommands final {
public:
    // Attaches the sends to their buttons and menu items. editors: the editor window table (null: the
    // permanent window txtTerm(0) is the current one).
    TerminalSendCommands(frmTerminal& window, SendEngine& engine, EditorWindowsLink* editors);

    void sendFromDisk();
    void sendBinaryInChunks(int index); // the Send Binary menu: 32 << index bytes a chunk
    SendOutcome sendFromWindow();       // how the send ended

private:
    frmTerminal& window_;
    SendEngine& engine_;
    EditorWindowsLink* editors_;
};

} // namespace lumvo
