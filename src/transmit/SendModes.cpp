// Which transfer modes the line-by-line send keeps for itself.

#include "transmit/SendEngine.h"

#include "foundation/ValueReaders.h"
#include "transmit/TextLineRules.h"

namespace lumvo {

// The same keys, in the same order, as the hand-over of a send to the senders of the other modes.
bool SendEngine::windowRestartPossible() const {
    if (senderKey("Quenbury") == QLatin1String("1"))
        return false;
    const int handshaking = int(leadingInteger(senderKey("Handshaking")));
    if (handshaking == 4 || handshaking == 5 || handshaking == 6)
        return false;
    return leadingInteger(senderKey("DripFeedPacketSize")) <= 0;
}

} // namespace lumvo
