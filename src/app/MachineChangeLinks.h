#pragma once
// What a change of the current machine needs from layers that are built elsewhere: the serial port of the
// main window and the administrator password gate. The running program installs the real ones; tests
// install fakes. With no port installed the port steps are skipped; with no gate installed there is no
// administrator password to ask for, so the gate passes.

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

class PasswordGate {
public:
    virtual ~PasswordGate() = default;
    virtual bool checkPassword() = 0;
};

PasswordGate* passwordGate();
void setPasswordGate(PasswordGate* gate);

// Asks the installed gate; true when none is installed.
bool passesPasswordGate();

} // namespace lumvo
