// The main window's program file dialog, which every command that picks a program file goes through.
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"

namespace lumvo {

QString frmTerminal::OpenCNCFile(const QString& purpose, const QString& title, FileDialogUse use) {
    // The find window is hidden for the dialog and stays hidden afterwards.
    if (programState().findWindowShown)
        hideFindWindow();
    return fileDialog_.open(purpose, title, use);
}

} // namespace lumvo
