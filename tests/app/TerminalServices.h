#pragma once
// The services the program's composition root installs for its main window, for tests that build the
// window on its own.

#include "app/frmTerminal.h"
#include "platform/Services.h"

namespace lumvo::test {

struct TerminalServices {
    explicit TerminalServices(frmTerminal* window)
        : link(platform::services().mainWindow, window), captions(platform::services().mainWindowCaptions, window) {}
    platform::ServiceSlot<MainWindowLink> link;
    platform::ServiceSlot<MainWindowCaptions> captions;
};

} // namespace lumvo::test
