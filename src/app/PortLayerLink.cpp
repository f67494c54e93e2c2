/*
 * Passes requests of the machine change and the settings dialog on to the port layer, and goes
 * straight to the serial port for its name and the immediate close. Both objects are held by
 * reference and must outlive this one.
 */
#include "app/PortLayerLink.h"

#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "platform/PortMap.h"
#include "platform/SerialPort.h"
#include "platform/UsbSerial.h"
#include "seriallink/PortKeys.h"
#include "seriallink/PortLayer.h"
#include "seriallink/SerialSettings.h"

namespace lumvo {

int PortLayerLink::keepAliveDefaultValue() {
    const auto index = wholeTextRounded(portKey(QStringLiteral("CommPort")));
    // The stored number counts from 0 and COM names from 1, so a stored 2 asks about COM3. A value
    // that does not read as a number gives 1, like an ordinary port.
    return index && isComPortUsb(static_cast<int>(*index) + 1) ? 0 : 1;
}

bool PortLayerLink::isComPortUsb(int portNumber) {
    // The map is built at each call from the settings file in use at that moment.
    return platform::isComPortUsb(QStringLiteral("COM%1").arg(portNumber), platform::PortMap(currentSettingsFile()),
                                  sysfsRoot);
}

QString PortLayerLink::makeSettings() {
    // Without the qualifier this would call itself without end.
    return lumvo::makeSettings();
}

QString PortLayerLink::portName() {
    return SaxComm1_.portName();
}

void PortLayerLink::openPortSilent() {
    layer_.openPortSilent();
}

void PortLayerLink::closeComPort() {
    // Only between transfers (a change of machine): what is left on the port is the end of a send that ended.
    layer_.closeComPort(PortLayer::PendingOutput::deliver);
}

void PortLayerLink::closePortNow() {
    if (SaxComm1_.isOpen())
        SaxComm1_.setOpen(false);
}

void PortLayerLink::setBreakOutBoxLights() {
    layer_.setBreakOutBoxLights();
}

} // namespace lumvo
