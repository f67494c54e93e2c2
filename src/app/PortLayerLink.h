#pragma once
// The main window's port layer as the machine change and the machine settings dialog reach it: KeepAlive's
// default, the settings string, the silent reopen, the closes and the lamps. The composition root makes one
// and hands it to frmTerminal, which hands it on to the dialogs it opens.

#include "app/MachinePortLink.h"
#include "app/frmProperties.h"

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class PortLayer;

class PortLayerLink final : public MachinePortLink, public PropertiesPort {
public:
    PortLayerLink(PortLayer& layer, platform::SerialPort& SaxComm1) : layer_(layer), SaxComm1_(SaxComm1) {}

    // 0 when the current machine's port is a USB serial adapter, else 1.
    int keepAliveDefaultValue() override;
    bool isComPortUsb(int portNumber) override;
    QString makeSettings() override;
    QString portName() override;
    void openPortSilent() override;
    // Closes the port unless the machine keeps it alive (the machine change).
    void closeComPort() override;
    // Closes the port at once without draining the input (the settings dialog's keep-alive switched off).
    void closePortNow() override;
    void setBreakOutBoxLights() override;

    // Where the adapters are looked up; tests hand a tree of their own.
    QString sysfsRoot = QStringLiteral("/sys");

private:
    PortLayer& layer_;
    platform::SerialPort& SaxComm1_;
};

} // namespace lumvo
