#include "app/SettingsCommands.h"

#include "app/frmSystem.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modPassword.h"
#include "platform/SerialPort.h"
#include "platform/ui/EditControl.h"

#include <QAction>
#include <QMenu>

namespace lumvo {

namespace {

// Comm Logging is a switch: its tick says whether the port's traffic is being recorded, and its tool tip and the
// status line name the file, which grows in the program folder for as long as the logging runs.
void wireCommLogging(frmTerminal& window, platform::SerialPort* port) {
    QAction* item = window.controls().menuItems.value(QStringLiteral("mnuSysInfo"));
    if (QAction* settings = window.controls().menuItems.value(QStringLiteral("mnuSettings"));
        settings && settings->menu())
        settings->menu()->setToolTipsVisible(true);
    item->setCheckable(true);
    const auto showState = [item, port] {
        const bool running = port && port->traceRunning();
        item->setChecked(running);
        if (port)
            item->setToolTip((running ? QStringLiteral("Recording every byte of the port in ")
                                      : QStringLiteral("Records every byte of the port in ")) +
                             port->traceFile());
    };
    showState();
    window.wireCommand(QStringLiteral("mnuSysInfo"), [&window, port, showState] {
        if (port) {
            if (port->traceRunning()) {
                port->stopTrace();
                window.statusbar(QStringLiteral("Comm Logging Stopped: ") + port->traceFile());
            } else {
                port->startTrace();
                window.statusbar(QStringLiteral("Comm Logging To ") + port->traceFile());
            }
        }
        showState();
    });
}

} // namespace

void wireSettingsCommands(frmTerminal& window, SettingsCommandLinks links) {
    window.setShowHelp(links.showHelp);
    window.wireCommand(QStringLiteral("mnuSystemSettings"), [&window, links] {
        if (!checkPassword())
            return;
        dialog::busyMousePointer();
        frmSystem dialog({&window, links.editors, links.screenWidth, links.endProgram}, &window);
        dialog.exec();
        // A dialog that never activated (no screen) has not put the pointer back.
        dialog::restoreMousePointer();
    });
    window.wireCommand(QStringLiteral("mnuAboutHeader"), [links] {
        if (links.showHelp)
            links.showHelp(QStringLiteral("o"), QStringLiteral("frmTerminal.htm"));
    });
    wireCommLogging(window, links.port);
    window.wireCommand(QStringLiteral("mnuSelectall"), [&window, links] {
        const int current = links.editors ? links.editors->currentWindow() : 0;
        if (platform::EditControl* editor = window.controls().txtTerm.value(current))
            editor->SelectAll();
    });
}

} // namespace lumvo
