#pragma once
// The main program put together: the one place that owns the serial port, the port layer, the send engine
// and the main window, and installs the links between them. main() builds one and runs the event loop;
// tests build the same with the fake port (and install the virtual clock and scripted prompts as usual).
//
// start() is the program's Main: the start-up check, then the main window's load, then the command line.

#include "app/PortLayerLink.h"
#include "app/WindowCloser.h"
#include "app/modMain.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "platform/TitledWindows.h"
#include "platform/ui/WidgetPrompts.h"
#include "seriallink/ReceptionOutcome.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace lumvo {

class EditorHostLink;
class EditorTools;
class EditorWindows;
class DebugTerminal;
class FlowButtons;
class frmMenus;
class PortLayer;
class Reception;
class ReceivedProgramTools;
class RestartChooserLink;
class frmRestart;
class TerminalReception;
class XmodemSendWindow;
class XmodemReceiveWindow;
class SendDispatch;
class SendEngine;
class EngineSendRun;
class EngineQueueSend;
class frmCancelSend;
class frmInvisible;
class MachineDialogCompanions;
class frmTerminal;
class TerminalLogReplay;
class TerminalRemoteTarget;
class TerminalToolCommands;
class TerminalQueueCommands;
class TerminalReceiveCommands;
class TerminalLauncherCommands;
class TerminalSendCommands;
class TerminalRepeatCommands;
class TerminalStartup;
class TerminalSendWindow;
class TerminalEditorCommands;
class TerminalHotKeys;
class TerminalFileDrop;
class TerminalMachineCommands;

// What the command line hands to parts of the program that plug in later: the editor windows and the
// reception. One left unset is reported to the operator as not available; nothing pretends to run.
struct CommandLineTargets {
    std::function<void(const QString& file)> fileAlreadyOpen;     // a bare path: its window, or a new one
    std::function<void(const QString& file)> openFileInNewWindow; // "O"
    std::function<void(bool receiveAll, const QString& file)> receiveFileToDisk; // "R"
};

class Program final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The main window's serial port; the real one (through the port map) when null.
        std::unique_ptr<platform::SerialPort> port;
        // No operator can answer (no display): messages go to standard error, each answered as a box closed
        // with Esc would be.
        bool unattended = false;
        // The start-up check's search for required programs; the search path when unset.
        ProgramFinder findProgram;
        // The windows of outside programs (the wireless DNC windows the shutdown reports); the X11 ones when
        // null.
        std::unique_ptr<platform::TitledWindows> outsideWindows;
    };

    Program();
    explicit Program(Options options);
    ~Program() override;

    // Main. nullopt: the program now runs interactively until the main window closes (the event loop ends
    // with exitStatus()). A value: the program ends at once with that exit status (a send from the command line or
    // a command-line error); nothing of the main window's shutdown runs then.
    std::optional<int> start(const QString& commandLine);

    // The arguments after the program name, as the one command-line text (each as argumentText gives it).
    static QString commandLineText(const QList<QByteArray>& arguments);

    // A request to end the program from outside (SIGTERM): a running transfer is stopped, open dialogs are
    // cancelled, and the main window closes the normal way (asking about unsaved editors) once the start-up
    // has finished.
    void requestClose();

    // The exit status once the main window's shutdown has run: that of a reception the command line started
    // (exitOk only when it was received whole), else exitOk.
    int exitStatus() const;

    // Ends the program at once, without the main window's shutdown (nothing is written to the settings file
    // after this): the end after a settings restore.
    void endAtOnce();

    frmTerminal& terminal() { return *terminal_; }
    platform::SerialPort& port() { return *port_; }
    PortLayer& portLayer() { return *portLayer_; }
    SendEngine& sendEngine() { return *sendEngine_; }
    Reception& reception() { return *reception_; }
    frmCancelSend& sendStatus() { return *sendStatus_; }
    DebugTerminal& debugTerminal() { return *debugTerminal_; }
    // The pop-up menus of the editor windows and the debug terminal.
    frmMenus& popupMenus() { return *menus_; }
    XmodemSendWindow& xmodemSend() { return *xmodemSend_; }
    XmodemReceiveWindow& xmodemReceive() { return *xmodemReceive_; }
    CommandLineTargets& commandLineTargets() { return targets_; }
    EditorWindows& editorWindows() { return *editorWindows_; }
    // The remote commands of the shop database program; listening only when that program is installed.
    frmInvisible& remoteCommands() { return *remote_; }
    EditorTools& editorTools() { return *editorTools_; }
    // The tool-break restart dialog, for the restart send.
    RestartChooserLink* restartChooser();
    // The receptions the main window starts.
    TerminalReceiveCommands& receiveCommands() { return *receiveCommands_; }
    // The main window's load and shutdown.
    TerminalStartup& startup() { return *startup_; }

signals:
    // The main window's shutdown ran to its end.
    void ended();

private:
    std::optional<int> handleCommandLine(const CommandLine& line);
    int sendFromCommandLine(const CommandLine& line);
    // Starts the command line's reception. Unattended, the program ends when it ends (a value here: it did not
    // start).
    std::optional<int> receiveFromCommandLine(const CommandLine& line);
    void notAvailable(const QString& what);
    void closeWhenNoDialog();
    platform::Prompts* choosePrompts();
    // The main window's command groups, each made and attached to its menu items and buttons.
    void wireToolCommands();
    void wireQueueCommands();
    void wireReceiveCommands();
    void wireLauncherCommands();
    void wireSendCommands();
    void wireRepeatCommands();
    void wireStartup();
    void wireEditorKeys();
    void wireMachineCommands();

    Options options_;
    platform::HeadlessPrompts headlessPrompts_;
    platform::WidgetPrompts widgetPrompts_;
    platform::ServiceSlot<platform::Prompts> promptsSlot_;
    std::unique_ptr<platform::SerialPort> port_;
    std::unique_ptr<frmTerminal> terminal_;
    std::unique_ptr<PortLayer> portLayer_;
    std::unique_ptr<PortLayerLink> portLink_;
    std::unique_ptr<SendEngine> sendEngine_;
    std::unique_ptr<TerminalSendWindow> sendWindow_;
    std::unique_ptr<EngineSendRun> sendRun_;
    std::unique_ptr<Reception> reception_;
    std::unique_ptr<TerminalReception> receptionWindow_;
    std::unique_ptr<ReceivedProgramTools> receptionTools_;
    std::unique_ptr<frmCancelSend> sendStatus_;
    std::unique_ptr<SendDispatch> sendDispatch_;
    std::unique_ptr<EngineQueueSend> queueSend_;
    std::unique_ptr<EditorHostLink> editorHost_;
    std::unique_ptr<EditorWindows> editorWindows_;
    std::unique_ptr<EditorTools> editorTools_;
    std::unique_ptr<TerminalToolCommands> toolCommands_;
    std::unique_ptr<TerminalQueueCommands> queueCommands_;
    std::unique_ptr<TerminalReceiveCommands> receiveCommands_;
    std::unique_ptr<TerminalLauncherCommands> launcherCommands_;
    std::unique_ptr<TerminalSendCommands> sendCommands_;
    std::unique_ptr<TerminalFileDrop> fileDrop_;
    std::unique_ptr<TerminalRepeatCommands> repeatCommands_;
    std::unique_ptr<TerminalStartup> startup_;
    std::unique_ptr<TerminalEditorCommands> editorCommands_;
    std::unique_ptr<TerminalHotKeys> hotKeys_;
    std::unique_ptr<TerminalMachineCommands> machineCommands_;
    FlowButtons* flowButtons_ = nullptr;
    DebugTerminal* debugTerminal_ = nullptr;       // owned by the main window
    frmMenus* menus_ = nullptr;                    // owned by the main window
    XmodemSendWindow* xmodemSend_ = nullptr;       // owned by the main window
    XmodemReceiveWindow* xmodemReceive_ = nullptr; // owned by the main window
    frmRestart* restart_ = nullptr;                // owned by the main window
    std::optional<platform::ServiceSlot<MainWindowLink>> mainWindowSlot_;
    std::optional<platform::ServiceSlot<MainWindowCaptions>> captionsSlot_;
    LocalSocketWindowCloser windowCloser_;
    CommandLineTargets targets_;
    std::unique_ptr<TerminalRemoteTarget> remoteTarget_;
    std::unique_ptr<frmInvisible> remote_;
    std::unique_ptr<TerminalLogReplay> logReplay_;
    std::unique_ptr<MachineDialogCompanions> companions_;
    bool starting_ = false;
    bool closeRequested_ = false;
    std::optional<ReceptionOutcome> commandLineReception_;
    QPointer<QWidget> refusedDialog_; // a dialog asked to close on a request to end
};

} // namespace lumvo
