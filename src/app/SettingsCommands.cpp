#include "app/SettingsCommands.h"

#include "app/frmSystem.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modPassword.h"
#include "platform/SerialPort.h"
#include "platform/ui/EditControl.h"

namespace lumvo {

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
    window.wireCommand(QStringLiteral("mnuSysInfo"), [links] {
        if (links.port)
            links.port->startTrace();
    });
    window.wireCommand(QStringLiteral("mnuSelectall"), [&window, links] {
        const int current = links.editors ? links.editors->currentWindow() : 0;
        if (platform::EditControl* editor = window.controls().txtTerm.value(current))
            editor->SelectAll();
    });
}

} // namespace lumvo
