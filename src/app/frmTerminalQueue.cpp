// The send queue of the main window: "&Queue Files" opens the queue window, whose DNC button runs the queue.
#include "app/frmTerminal.h"

#include "transmit/QueueRun.h"
#include "transmit/ui/frmQueue.h"

namespace lumvo {

void frmTerminal::setQueueSender(QueueSendLink* sender) {
    const bool first = queueSender_ == nullptr;
    queueSender_ = sender;
    if (first && sender)
        wireCommand(QStringLiteral("mnuScheduler"), [this] { showQueue(); });
}

void frmTerminal::showQueue() {
    hideFindWindow();
    frmQueue queue([this] { sendQueue(); }, this);
    queue.exec();
}

void frmTerminal::sendQueue() {
    if (queueSender_)
        lumvo::sendQueue(*queueSender_);
}

} // namespace lumvo
