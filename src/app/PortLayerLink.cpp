#include "app/PortLayerLink.h"

#include "platform/SerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/SerialSettings.h"

namespace lumvo {

QString PortLayerLink::makeSettings() {
    return lumvo::makeSettings();
}

QString PortLayerLink::portName() {
    return SaxComm1_.portName();
}

void PortLayerLink::openPortSilent() {
    layer_.openPortSilent();
}

void PortLayerLink::closeComPort() {
    layer_.closeComPort();
}

void PortLayerLink::closePortNow() {
    if (SaxComm1_.isOpen())
        SaxComm1_.setOpen(false);
}

void PortLayerLink::setBreakOutBoxLights() {
    layer_.setBreakOutBoxLights();
}

} // namespace lumvo
