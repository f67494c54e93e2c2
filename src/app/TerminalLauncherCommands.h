#pragma once
// The menu items that start the FTP program and the shop database program and leave them running.

#include <QString>

namespace lumvo {

class frmTerminal;

class TerminalLauncherCommands final {
public:
    // Attaches the launchers to their menu items. The programs start, and the current window is saved,
    // through the window's routes.
    explicit TerminalLauncherCommands(frmTerminal& window);

    // Starts the FTP program on the current machine for "U" or "D" and a file or "!".
    void ftpLaunch(const QString& direction, const QString& file);
    // Uploads the current editor window's file, saved first when the operator says so.
    void sendUsingFtpWindow();
    void startDatabase();

private:
    frmTerminal& window_;
};

} // namespace lumvo
