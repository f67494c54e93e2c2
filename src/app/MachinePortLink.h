#pragma once
// What a change of the current machine needs from the main window's serial port. The serial layer installs
// the real one; tests install a fake. With none installed the port steps are skipped.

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

MachinePortLink* machinePortLink();
void setMachinePortLink(MachinePortLink* link);

} // namespace lumvo
