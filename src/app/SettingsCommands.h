#pragma once
// The main window's commands of the Settings menu, its Help command and key, Comm Logging and Select All.

#include <QString>

#include <functional>

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class EditorWindows;
class frmTerminal;

struct SettingsCommandLinks {
    EditorWindows* editors = nullptr;
    // The port whose traffic Comm Logging records.
    platform::SerialPort* port = nullptr;
    // Opens the help (showHelp unless a test records it).
    std::function<void(const QString& windowType, const QString& topic)> showHelp;
    // Ends the program at once, without the main window's closing steps (after a settings restore).
    std::function<void()> endProgram;
    // The screen width the lamp option is applied on; the primary screen's when unset.
    std::function<int()> screenWidth;
};

// Wires mnuSystemSettings, mnuAboutHeader, mnuSysInfo and mnuSelectall, and makes showHelp the window's help
// (F1 in the main window and in every dialog that forwards it).
void wireSettingsCommands(frmTerminal& window, SettingsCommandLinks links);

} // namespace lumvo
