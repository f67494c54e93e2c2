#pragma once
// The settings dialog's view of the main window's port layer: the port's name, the silent reopen, the
// immediate close and the lamps.

#include "app/frmProperties.h"

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class PortLayer;

class PortLayerPropertiesPort final : public PropertiesPort {
public:
    PortLayerPropertiesPort(PortLayer& layer, platform::SerialPort& SaxComm1) : layer_(layer), SaxComm1_(SaxComm1) {}

    // USB serial adapters are not recognised yet: every port counts as an ordinary one.
    int keepAliveDefaultValue() override { return 1; }
    bool isComPortUsb(int /*portNumber*/) override { return false; }
    QString portName() override;
    void closePortNow() override;
    void openPortSilent() override;
    void setBreakOutBoxLights() override;

private:
    PortLayer& layer_;
    platform::SerialPort& SaxComm1_;
};

} // namespace lumvo
