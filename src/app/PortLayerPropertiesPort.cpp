/*
 * Forwards the settings dialog's reopen and lamp requests to the port layer, while the name and
 * the immediate close go directly to the serial port.
 */
#include "app/PortLayerPropertiesPort.h"

#include "platform/SerialPort.h"
#include "seriallink/PortLayer.h"

namespace lumvo {

QString PortLayerPropertiesPort::portName() {
    return SaxComm1_.portName();
}

void PortLayerPropertiesPort::closePortNow() {
    // A port already closed is left untouched.
    if (SaxComm1_.isOpen())
        SaxComm1_.setOpen(false);
}

void PortLayerPropertiesPort::openPortSilent() {
    layer_.openPortSilent();
}

void PortLayerPropertiesPort::setBreakOutBoxLights() {
    layer_.setBreakOutBoxLights();
}

} // namespace lumvo
