/*
 * Forwards the machine change's calls to the port layer, held by reference, and to the free
 * makeSettings().
 */
#include "app/PortLayerMachineLink.h"

#include "seriallink/PortLayer.h"
#include "seriallink/SerialSettings.h"

namespace lumvo {

QString PortLayerMachineLink::makeSettings() {
    // The qualifier picks the free function; the plain name would recurse.
    return lumvo::makeSettings();
}

void PortLayerMachineLink::openPortSilent() {
    layer_.openPortSilent();
}

void PortLayerMachineLink::closeComPort() {
    layer_.closeComPort();
}

} // namespace lumvo
