#pragma once
// What a change of the current machine needs from the main window's serial port. frmTerminal is handed the
// real one (PortLayerLink) by the composition root, tests hand a fake; with none the port steps are skipped.

#include <QString>

namespace lumvo {

class MachinePortLink {
public:
    virtual ~MachinePortLink() = default;
    // The default of a machine's KeepAlive: 0 for a USB serial adapter, else 1.
    virtual int keepAliveDefaultValue() = 0;
    // The current machine's serial settings string ("4800,E,7,2").
    virtual QString makeSettings() = 0;
    // Opens (or reopens) the current machine's port without messages.
    virtual void openPortSilent() = 0;
    // Closes the port unless the machine keeps it alive; the main window is idle afterwards.
    virtual void closeComPort() = 0;
};

} // namespace lumvo
