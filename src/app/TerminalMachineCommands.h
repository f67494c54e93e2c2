#pragma once
// The main window's machine dialogs: the chooser, the machine settings, the visibility of machines and the
// copy of a machine's settings, from the Select CNC and CNC Settings buttons and the Sending and Receiving
// menus.

#include "app/frmProperties.h"

namespace lumvo {

class frmTerminal;

class TerminalMachineCommands final {
public:
    // Attaches the dialogs to their buttons and menu items; links: what the machine settings dialog works
    // with (unset: its port steps are skipped and its other windows' buttons do nothing).
    TerminalMachineCommands(frmTerminal& window, PropertiesLinks links);

    void showSelectCNC();  // the chooser, modal
    void showVisibleCNC(); // the visibility dialog behind the password gate, modal
    bool showProperties(); // the machine settings dialog behind the password gate, modal; false when refused
    void showCopyDNC();    // copying a machine's settings, behind the password gate, modal

private:
    frmTerminal& window_;
    PropertiesLinks links_;
};

} // namespace lumvo
