#pragma once
// The send queue of the main window: "&Queue Files" opens the queue window, whose DNC button runs the queue.

namespace lumvo {

class frmTerminal;
class QueueSendLink;

class TerminalQueueCommands final {
public:
    // Attaches the queue window to "&Queue Files"; sender is what the run of the queue drives.
    TerminalQueueCommands(frmTerminal& window, QueueSendLink& sender);

    void showQueue(); // the queue window, modal
    void sendQueue(); // the run of the current machine's queue

private:
    frmTerminal& window_;
    QueueSendLink& sender_;
};

} // namespace lumvo
