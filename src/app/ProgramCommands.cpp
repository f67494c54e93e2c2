// The main window's command groups, each made and attached to the window's menu items and buttons here.
#include "app/Program.h"

#include "app/MachineDialogCompanions.h"
#include "app/TerminalEditorCommands.h"
#include "app/TerminalFileDrop.h"
#include "app/TerminalHotKeys.h"
#include "app/TerminalLauncherCommands.h"
#include "app/TerminalMachineCommands.h"
#include "app/TerminalQueueCommands.h"
#include "app/TerminalReceiveCommands.h"
#include "app/TerminalRepeatCommands.h"
#include "app/TerminalSendCommands.h"
#include "app/TerminalStartup.h"
#include "app/TerminalToolCommands.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "nctools/ui/frmRestart.h"
#include "transmit/QueueRun.h"
#include "transmit/SendRuns.h"

namespace lumvo {

// The terminal must already exist because it is dereferenced here. The editor windows go in as a
// plain pointer read at this moment, so calling this before they are made would pass null for
// good.
void Program::wireToolCommands() {
    toolCommands_ = std::make_unique<TerminalToolCommands>(*terminal_, editorWindows_.get());
}

void Program::wireQueueCommands() {
    // Made first because the queue commands take a reference to it. It is also declared earlier in
    // the class, so member destruction removes the commands before the sender they refer to.
    queueSend_ = std::make_unique<EngineQueueSend>(*sendEngine_, *portLayer_);
    queueCommands_ = std::make_unique<TerminalQueueCommands>(*terminal_, *queueSend_);
}

void Program::wireReceiveCommands() {
    receiveCommands_ = std::make_unique<TerminalReceiveCommands>(*terminal_, *reception_);
    // Until this is set, a command-line "R" is reported as not available. The lambda looks up
    // receiveCommands_ when called, not now.
    targets_.receiveFileToDisk = [this](bool receiveAll, const QString& file) {
        receiveCommands_->receiveFileToDisk(receiveAll, file);
    };
}

void Program::wireLauncherCommands() {
    launcherCommands_ = std::make_unique<TerminalLauncherCommands>(*terminal_);
}

void Program::wireSendCommands() {
    sendCommands_ = std::make_unique<TerminalSendCommands>(*terminal_, *sendEngine_, editorWindows_.get());
    fileDrop_ = std::make_unique<TerminalFileDrop>(*terminal_);
}

void Program::wireRepeatCommands() {
    sendRun_ = std::make_unique<EngineSendRun>(*sendEngine_, *portLayer_);
    // restart_ and the port are passed as current pointer values, so both must be set before this
    // runs.
    repeatCommands_ =
        std::make_unique<TerminalRepeatCommands>(*terminal_, *sendRun_, editorWindows_.get(), restart_, port_.get());
}

void Program::wireStartup() {
    StartupLinks links;
    links.port = port_.get();
    links.windowCloser = &windowCloser_;
    // A caller's own window list is kept. The X11 default is stored in options_, which keeps
    // ownership, since links carries only a raw pointer; options_ is declared before startup_ and
    // so outlives it.
    if (!options_.outsideWindows)
        options_.outsideWindows = platform::makeX11TitledWindows();
    links.outsideWindows = options_.outsideWindows.get();
    links.unattended = options_.unattended;
    links.closeEditors = [this] { return editorWindows_->closeAllWindows(); };
    links.properties.port = portLink_.get();
    links.properties.companions = companions_.get();
    startup_ = std::make_unique<TerminalStartup>(*terminal_, std::move(links));
}

void Program::wireEditorKeys() {
    editorCommands_ = std::make_unique<TerminalEditorCommands>(*terminal_);
    // The hot keys take a reference to the editor commands, so those come first.
    hotKeys_ = std::make_unique<TerminalHotKeys>(*terminal_, *editorCommands_, portLink_.get());
}

void Program::wireMachineCommands() {
    // The same port link and companions that wireStartup() puts in links.properties, so both users
    // share one set of objects.
    PropertiesLinks links;
    links.port = portLink_.get();
    links.companions = companions_.get();
    machineCommands_ = std::make_unique<TerminalMachineCommands>(*terminal_, std::move(links));
}

} // namespace lumvo
