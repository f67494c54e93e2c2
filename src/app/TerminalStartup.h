#pragma once
// The main window's load, where the program initialises itself, and its shutdown, which the window's close
// runs once the load has run.

#include "app/frmProperties.h"

#include <QString>

#include <functional>

namespace lumvo::platform {
class SerialPort;
class TitledWindows;
} // namespace lumvo::platform

namespace lumvo {

class WindowCloser;
class frmTerminal;

// What the load and the shutdown work on, given by the program's composition root.
struct StartupLinks {
    platform::SerialPort* port = nullptr; // closed at the shutdown
    WindowCloser* windowCloser = nullptr;
    // The windows of outside programs; the shutdown reports the machines whose wireless DNC window is open.
    platform::TitledWindows* outsideWindows = nullptr;
    // No operator is there to answer (no display): the first run takes the shown machines as they stand.
    bool unattended = false;
    // The editor windows' close with their save prompts, all of them; false when the operator cancelled.
    // Unset, the permanent window txtTerm(0) is asked about.
    std::function<bool()> closeEditors;
    // What the first run's machine settings work with.
    PropertiesLinks properties;
};

class TerminalStartup final {
public:
    TerminalStartup(frmTerminal& window, StartupLinks links);

    // Initialises the program once, before anything else uses the window.
    void Form_Load();
    // Adds 3 to every machine's stored transfer mode once; the load runs it inside its held writes.
    void migrateTransferModes();
    void loadMachineList();
    void firstTimeSetup();
    bool loaded() const { return loaded_; }
    // False refuses the close: a transfer runs, or the operator cancelled a save prompt of an editor window.
    bool Form_QueryUnload();
    // False when the operator chose Abort while the port would not close: the program goes on.
    bool Form_Unload();
    // Asks the program whose main window has this title to close; true when one was found and asked.
    bool EndTask(const QString& title);

private:
    void nameLeftReceptions();
    bool closeEditorsForShutdown();
    bool closePortForShutdown();

    frmTerminal& window_;
    StartupLinks links_;
    bool loaded_ = false;
};

} // namespace lumvo
