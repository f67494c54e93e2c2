/*
 * Opens the queue window modally and hands it a callback that runs the queue through the sender
 * given at construction.
 */
#include "app/TerminalQueueCommands.h"

#include "app/frmTerminal.h"
#include "transmit/QueueRun.h"
#include "transmit/ui/frmQueue.h"

namespace lumvo {

TerminalQueueCommands::TerminalQueueCommands(frmTerminal& window, QueueSendLink& sender)
    : window_(window), sender_(sender) {
    window_.wireCommand(QStringLiteral("mnuScheduler"), [this] { showQueue(); });
}

void TerminalQueueCommands::showQueue() {
    window_.hideFindWindow();
    frmQueue queue([this] { sendQueue(); }, &window_);
    queue.exec();
}

void TerminalQueueCommands::sendQueue() {
    // The qualifier reaches the free function; the bare name would find this method instead.
    lumvo::sendQueue(sender_);
}

} // namespace lumvo
