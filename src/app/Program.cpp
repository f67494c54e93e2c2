#include "app/Program.h"

#include "app/CompanionPrograms.h"
#include "app/DebugTerminal.h"
#include "app/EditorHostLink.h"
#include "app/EditorTools.h"
#include "app/FlowButtons.h"
#include "app/LineLamps.h"
#include "app/MachineDialogCompanions.h"
#include "app/MachinePortLink.h"
#include "app/PopupMenuActions.h"
#include "app/RecentMenus.h"
#include "app/SendDispatch.h"
#include "app/SettingsCommands.h"
#include "app/SplitMergeCommands.h"
#include "app/TerminalEditorCommands.h"
#include "app/TerminalFileDrop.h"
#include "app/TerminalHotKeys.h"
#include "app/TerminalLauncherCommands.h"
#include "app/TerminalMachineCommands.h"
#include "app/TerminalQueueCommands.h"
#include "app/TerminalReceiveCommands.h"
#include "app/TerminalReception.h"
#include "app/TerminalRepeatCommands.h"
#include "app/TerminalSendCommands.h"
#include "app/TerminalSendWindow.h"
#include "app/TerminalStartup.h"
#include "app/TerminalToolCommands.h"
#include "app/XmodemReceiveWindow.h"
#include "app/XmodemSendWindow.h"
#include "app/frmCancelSend.h"
#include "app/frmInvisible.h"
#include "app/frmLogFile.h"
#include "app/frmLoopBack.h"
#include "app/frmMenus.h"
#include "app/frmTerminal.h"
#include "app/frmWizard.h"
#include "compare/ui/frmComparator.h"
#include "compare/ui/frmFileCompare.h"
#include "compare/ui/frmSeek.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modPassword.h"
#include "machines/MachineProfile.h"
#include "nctools/ui/frmRestart.h"
#include "platform/EventYield.h"
#include "platform/Ping.h"
#include "platform/PortMap.h"
#include "platform/Presence.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/TermiosSerialPort.h"
#include "platform/UsbSerial.h"
#include "seriallink/PortLayer.h"
#include "seriallink/Reception.h"
#include "transmit/QueueRun.h"
#include "transmit/SendEngine.h"
#include "transmit/SendLinks.h"
#include "transmit/SendRuns.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>

namespace lumvo {

namespace {

// The send from the command line has no status window; this stands in its place to ask for the one answer the
// status window would have asked the operator for: that the machine is ready. How the send ended is the
// engine's outcome, not this window's guess.
class CommandLineSendStatus final : public SendStatusLink {
public:
    CommandLineSendStatus(SendEngine& engine, const bool& endRequested)
        : engine_(engine), endRequested_(endRequested) {}
    void prepare(const Start& start) override {
        askReady_ = start.continueEnabled;
        // The send clears the stop as its waits begin; a request to end the program stays in force.
        if (endRequested_)
            programState().stopRequested = true;
    }
    void show() override {
        if (!askReady_)
            return;
        askReady_ = false;
        platform::prompts().message(QStringLiteral("Get CNC Ready Then Click OK"), platform::Buttons::Ok,
                                    platform::Icon::Information, platform::programTitle());
        engine_.pressContinue();
    }
    void hide() override {}
    void unload() override {}
    void setCaption(const QString&) override {}
    void setContinueCaption(const QString&) override {}
    void setContinueEnabled(bool) override {}
    void updateIndicator(bool, const QString&) override {}
    void startSendProgress(const QString&, int) override {}
    void updateProgress(int) override {}
    void showBlock(int, const QByteArray&) override {}

private:
    SendEngine& engine_;
    const bool& endRequested_;
    bool askReady_ = false;
};

// Whether the port of a send is a USB serial adapter.
bool portIsUsb(const platform::SerialPort& port) {
    return platform::isComPortUsb(port.portName(), platform::PortMap(programState().settingsFile));
}

} // namespace

Program::Program() : Program(Options{}) {}

Program::Program(Options options)
    : options_(std::move(options)), promptsSlot_(platform::services().prompts, choosePrompts()) {
    port_ = options_.port ? std::move(options_.port) : std::unique_ptr<platform::SerialPort>(makeSerialPort());
    terminal_ = std::make_unique<frmTerminal>();
    mainWindowSlot_.emplace(platform::services().mainWindow, terminal_.get());
    captionsSlot_.emplace(platform::services().mainWindowCaptions, terminal_.get());
    portLayer_ = std::make_unique<PortLayer>(*port_);
    terminal_->controls().lamps->watch(*port_);
    connect(portLayer_.get(), &PortLayer::lineStateChanged, terminal_.get(),
            [this] { terminal_->controls().lamps->setBreakOutBoxLights(*port_); });
    const QVector<QPushButton*>& flow = terminal_->controls().cmdFlow;
    flowButtons_ = new FlowButtons(*port_, {flow.value(0), flow.value(1), flow.value(2)}, this);
    portLink_ = std::make_unique<PortLayerLink>(*portLayer_, *port_);
    sendEngine_ = std::make_unique<SendEngine>(*port_, *portLayer_, *terminal_->controls().txtSendWindow);
    sendStatus_ = std::make_unique<frmCancelSend>(*sendEngine_, terminal_.get());
    sendDispatch_ = std::make_unique<SendDispatch>(*sendEngine_);
    xmodemSend_ = new XmodemSendWindow(*terminal_, *port_, *portLayer_, *sendEngine_);
    sendDispatch_->setXmodemSender(xmodemSend_);

    // The editor windows: their table, the menu commands, the shutdown's save prompts and the command line.
    editorHost_ = std::make_unique<EditorHostLink>(*terminal_);
    editorWindows_ = std::make_unique<EditorWindows>(*editorHost_);
    wireEditorCommands(*terminal_, *editorWindows_);
    wireRecentMenus(*terminal_, *editorWindows_);
    wireToolCommands();
    targets_.fileAlreadyOpen = [this](const QString& file) { editorWindows_->fileAlreadyOpen(file); };
    targets_.openFileInNewWindow = [this](const QString& file) { editorWindows_->openFileInNewWindow(file); };

    // Every link of the program, in one place.
    WirelessToolLinks wireless;
    wireless.ping = [](const QString& address) { return platform::pingAddress(address); };
    wireless.monitorRunning = [] { return platform::isPresent(platform::nodeMonitorPresence()); };
    wireless.programsFolder = platform::executableFolder();
    companions_ = std::make_unique<MachineDialogCompanions>(std::move(wireless), [this] {
        // The machine's number is its place in the full list: the visible selector's item data, plus one.
        const QVariant place = terminal_->controls().cmbCNCVisible->currentData();
        return place.isValid() ? place.toInt() + 1 : terminal_->controls().cmbCNC->currentIndex() + 1;
    });
    companions_->setPortDetection(portLink_.get(),
                                  [] { return std::unique_ptr<platform::SerialPort>(makeSerialPort()); });
    terminal_->setMachinePort(portLink_.get());
    wireMachineCommands();
    sendWindow_ = std::make_unique<TerminalSendWindow>(*terminal_);
    sendEngine_->setWindowLink(sendWindow_.get());
    sendEngine_->setStatusLink(sendStatus_.get());
    sendEngine_->setDispatchLink(sendDispatch_.get());
    sendStatus_->setPortIsUsb([this] { return portIsUsb(*port_); });
    sendStatus_->followMainWindow(terminal_.get());
    wireSendCommands();
    wireQueueCommands();
    wireStartup();
    platform::prompts().setOwner(terminal_.get());

    // The reception, its window and the tools it hands received programs to.
    reception_ = std::make_unique<Reception>(*port_, *portLayer_);
    receptionWindow_ = std::make_unique<TerminalReception>(*terminal_, *reception_, options_.unattended);
    receptionTools_ = std::make_unique<ReceivedProgramSplit>(terminal_.get(), editorWindows_.get());
    reception_->setWindow(receptionWindow_.get());
    reception_->setTools(receptionTools_.get());
    reception_->setAuditCopy(&keepAuditTrailCopy);
    reception_->setEditors(editorWindows_.get());
    xmodemReceive_ = new XmodemReceiveWindow(*terminal_, *port_, *portLayer_, *reception_);
    reception_->setXmodemReceiver([this](const QString& target) { xmodemReceive_->startXModemReceive(target); });
    wireReceiveCommands();

    // What the toolbars, the drop on Send and the launchers hand over; finding and printing in the editor
    // come with their own windows.
    TerminalRoutes routes;
    routes.openFileInNewWindow = [this](const QString& file) { editorWindows_->openFileInNewWindow(file); };
    routes.openFileIntoWindow = [this] { editorWindows_->openFileIntoWindow(); };
    routes.saveWindowToFile = [this] { editorWindows_->saveWindowToFile(); };
    routes.closeMyFile = [this] { editorWindows_->closeMyFile(); };
    routes.windowClosed = [this](int window) { return editorWindows_->editorSlots().value(window).closed; };
    routes.sendFileNoWindow = [this](const QString& file) { sendDispatch_->sendFileNoWindow(file); };
    terminal_->setRoutes(std::move(routes));
    wireLauncherCommands();
    wireEditorKeys();

    // The compare window, opened idle from the File menu.
    terminal_->wireCommand(QStringLiteral("mnuFC"), [this] {
        programState().dialogResult.clear();
        compare::frmFileCompare::open(terminal_.get(), terminal_->controls().txtSendWindow);
    });

    // The file search, for editing (in the editor windows) and for sending (from disk).
    const auto findFile = [this](int mode) {
        compare::SeekLinks links;
        links.refreshRecentOpenedMenu = [this] { refreshRecentMenu(*terminal_, QStringLiteral("open")); };
        links.editors = editorWindows_.get();
        links.sendFileNoWindow = [this](const QString& file) { sendDispatch_->sendFileNoWindow(file); };
        compare::findFile(mode, links, terminal_.get());
    };
    terminal_->wireCommand(QStringLiteral("mnuFindFile"), [findFile] { findFile(0); });
    terminal_->wireCommand(QStringLiteral("mnuFindFile2"), [findFile] { findFile(1); });
    // The synchroniser of received and sent programs; editor windows showing an updated file reload it.
    terminal_->wireCommand(QStringLiteral("mnuSync"), [this] {
        terminal_->hideFindWindow();
        compare::frmComparator window([this](const QString& path) { editorWindows_->reloadWindowsShowing(path); },
                                      terminal_.get());
        window.exec();
    });

    // The debug terminal on the main window's port; FLY opens its on-the-fly settings window.
    debugTerminal_ = new DebugTerminal(*terminal_, *port_, *portLayer_);
    connect(flowButtons_, &FlowButtons::onTheFlySettingsRequested, debugTerminal_,
            &DebugTerminal::showOnTheFlySettings);
    menus_ = new frmMenus(*terminal_, *port_, terminal_.get());
    menus_->setAction(QStringLiteral("mnuClearTerminal"), [this] { debugTerminal_->clearText(); });
    menus_->setAction(QStringLiteral("mnuGetEOB"), [this] { debugTerminal_->getEndOfBlock(); });
    menus_->setAction(QStringLiteral("mnuHere"), [this] { receiveCommands_->receiveFileToDisk(false); });
    menus_->setAction(QStringLiteral("mnSendCustome"), [this] { repeatCommands_->showSendCustom(); });
    debugTerminal_->setPopupMenu([this](bool receiving, const QPoint& at) {
        menus_->prepareTerminalMenu(programState().debugDisplayMode);
        menus_->showPopup(receiving ? 2 : 1, at);
    });
    wirePopupMenus(*menus_, *terminal_, *editorWindows_, *toolCommands_, *sendCommands_);
    // Find and replace, pattern replace, IntelliCode and printing in the editor windows.
    editorTools_ = std::make_unique<EditorTools>(*terminal_, *editorWindows_);
    editorTools_->wire(*menus_);
    wireSplitAndMerge(*terminal_, *editorWindows_, *sendEngine_);
    // The tool-break restart dialog, for the restart send to ask.
    restart_ = new frmRestart(
        *terminal_->controls().txtSendWindow, [this] { return terminal_->machineName(); }, terminal_.get());
    wireRepeatCommands();
    terminal_->wireCommand(QStringLiteral("mnuLoopBack"), [this] {
        frmLoopBack test(*port_, *portLayer_, makeSerialPort(), terminal_.get());
        test.exec();
    });
    // The set-up wizard, on a port of its own; it writes machine settings, so the administrator's gate first.
    terminal_->wireCommand(QStringLiteral("mnuWizard"), [this] {
        if (!checkPassword())
            return;
        dialog::busyMousePointer(); // the wizard's load gives the normal pointer back
        WizardLinks links{terminal_->controls().cmbCNC, terminal_->controls().cmbCNCVisible, portLink_.get()};
        frmWizard wizard(links, makeSerialPort(), terminal_.get());
        wizard.exec();
    });

    // The shop database program's commands, carried out on the main window.
    remoteTarget_ = std::make_unique<TerminalRemoteTarget>(*terminal_, *editorWindows_);
    remoteTarget_->sendFromDisk = [this](const QString& file) {
        terminal_->disableMenus(true);
        const SendOutcome outcome = sendDispatch_->sendFileNoWindow(file);
        terminal_->disableMenus(false);
        return outcome;
    };
    remoteTarget_->sendFromWindow = [this] { return sendCommands_->sendFromWindow(); };
    remoteTarget_->receiveFile = [this](const QString& file) {
        receiveCommands_->receiveFileToDisk(false, file);
        return reception_->underWay();
    };
    remote_ = std::make_unique<frmInvisible>(*remoteTarget_);
    connect(reception_.get(), &Reception::finished, remote_.get(), &frmInvisible::receptionEnded);

    // The transfer log viewer and its repeat of a logged transfer.
    logReplay_ = std::make_unique<TerminalLogReplay>(*terminal_);
    logReplay_->currentFilePath = [this] { return editorWindows_->currentFilePath(); };
    logReplay_->sendWindow = [this](const QString& file) {
        platform::ProgramText* current = editorWindows_->currentEditor();
        if (!current)
            return;
        terminal_->disableMenus(true);
        int blockCount = 0;
        QString path = file;
        sendEngine_->sendTextBlock(path, true, *current, blockCount);
        programState().transferMode = -1;
        terminal_->disableMenus(false);
    };
    logReplay_->sendFromDisk = [this](const QString& file) {
        terminal_->disableMenus(true);
        sendDispatch_->sendFileNoWindow(file);
        programState().transferMode = -1;
        terminal_->disableMenus(false);
    };
    logReplay_->chooseMachineWindow = [this] { machineCommands_->showSelectCNC(); };
    logReplay_->ftpLaunch = [this](const QString& direction, const QString& file) {
        launcherCommands_->ftpLaunch(direction, file);
    };
    logReplay_->receiveFile = [this](const QString& file) { receiveCommands_->receiveFileToDisk(false, file); };
    for (const char* item : {"mnuLog1", "mnuLog2"})
        terminal_->wireCommand(QString::fromLatin1(item), [this] { viewLog(*terminal_, *logReplay_); });
    // The Settings menu and the help; a settings restore ends the program at once.
    SettingsCommandLinks settings;
    settings.editors = editorWindows_.get();
    settings.port = port_.get();
    settings.showHelp = [](const QString& windowType, const QString& topic) { showHelp(windowType, topic); };
    settings.endProgram = [this] { endAtOnce(); };
    wireSettingsCommands(*terminal_, std::move(settings));

    connect(terminal_.get(), &frmTerminal::programEnded, this, &Program::ended);
}

RestartChooserLink* Program::restartChooser() {
    return restart_;
}

Program::~Program() {
    platform::prompts().setOwner(nullptr);
    hotKeys_.reset();
    fileDrop_.reset();
    remote_.reset();
    receiveCommands_.reset();
    delete flowButtons_;
    receptionWindow_.reset();
    reception_.reset();
    sendStatus_.reset();
    sendDispatch_.reset();
    repeatCommands_.reset();
    sendCommands_.reset();
    sendRun_.reset();
    queueCommands_.reset();
    queueSend_.reset();
    sendEngine_.reset();
    sendWindow_.reset();
    editorTools_.reset();
    toolCommands_.reset();
    // The table goes before the window whose tabs and controls it works on.
    editorWindows_.reset();
    mainWindowSlot_.reset();
    captionsSlot_.reset();
    terminal_.reset();
}

platform::Prompts* Program::choosePrompts() {
    // Prompts already installed (a test's scripted answers) stay.
    if (platform::Prompts* installed = platform::services().prompts)
        return installed;
    if (options_.unattended)
        return &headlessPrompts_;
    return &widgetPrompts_;
}

QString Program::commandLineText(const QStringList& arguments) {
    return arguments.mid(1).join(QLatin1Char(' '));
}

std::optional<int> Program::start(const QString& commandLine) {
    starting_ = true;
    programState().settingsFile = TheIni();
    checkServicePack(terminal_.get(), options_.unattended,
                     options_.findProgram ? options_.findProgram : ProgramFinder(programOnPath));
    const CommandLine line = parseCommandLine(commandLine);
    startup_->Form_Load();
    editorWindows_->Form_Load();
    // The database program's commands are taken only when it is installed; a second main program leaves the
    // first one's socket alone.
    if (QFileInfo(databaseProgram()).isFile()) {
        QString why;
        if (!remote_->load(&why))
            qWarning("remote commands are not taken: %s", qPrintable(why));
    }
    std::optional<int> outcome;
    if (line.kind == CommandLine::Kind::Empty)
        terminal_->show();
    else
        outcome = handleCommandLine(line);
    starting_ = false;
    if (!outcome && closeRequested_)
        QTimer::singleShot(0, this, &Program::requestClose);
    return outcome;
}

void Program::requestClose() {
    if (programState().transferMode != -1)
        programState().stopRequested = true;
    closeRequested_ = true;
    closeWhenNoDialog();
}

int Program::exitStatus() const {
    return commandLineReception_ && !commandLineReception_->completed() ? exitTransferFailed : exitOk;
}

void Program::endAtOnce() {
    terminal_->hide();
    QCoreApplication::exit(exitOk);
}

void Program::closeWhenNoDialog() {
    // The main window closes from the main loop, never under a dialog that is still running: the dialog is
    // cancelled first, also while the program starts (a box that the command line's work opened must not hold
    // off the end).
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // Cancelled the way Esc does; one that will not be cancelled (it waits for an answer) is closed
            // unanswered the next time round.
            if (modal == refusedDialog_) {
                dialog->done(QDialog::Rejected);
            } else {
                refusedDialog_ = modal;
                dialog->reject();
            }
        } else {
            modal->close();
        }
        QTimer::singleShot(50, this, &Program::closeWhenNoDialog);
        return;
    }
    if (starting_)
        return; // start() asks again once the command line is done
    // A reception under way is ended and filed: what came is kept.
    if (reception_ && reception_->receiving())
        reception_->endOnRequest();
    if (xmodemReceive_ && xmodemReceive_->running())
        xmodemReceive_->endOnRequest();
    terminal_->close();
}

void Program::notAvailable(const QString& what) {
    platform::prompts().message(what + QStringLiteral(" Is Not Available In This Version Of The Program"),
                                platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
}

std::optional<int> Program::handleCommandLine(const CommandLine& line) {
    auto fail = [](const QString& message) {
        platform::prompts().message(message, platform::Buttons::Ok, platform::Icon::Critical, platform::programTitle());
    };
    switch (line.kind) {
    case CommandLine::Kind::Empty:
        return std::nullopt;
    case CommandLine::Kind::Invalid:
        if (!line.error.isEmpty())
            fail(line.error);
        return exitCommandLine;
    case CommandLine::Kind::BarePath:
        if (!QFileInfo(line.file).isFile()) {
            fail(noCncNameMessage());
            return exitCommandLine;
        }
        terminal_->show();
        if (targets_.fileAlreadyOpen)
            targets_.fileAlreadyOpen(line.file);
        else
            notAvailable(QStringLiteral("Opening A File In An Editor Window"));
        return std::nullopt;
    case CommandLine::Kind::Command:
        break;
    }
    programState().machineSection = machineSectionName(line.machine);
    if (line.action == QLatin1String("S"))
        return sendFromCommandLine(line);
    terminal_->show();
    platform::yieldEventsNow();
    if (line.action == QLatin1String("O")) {
        if (targets_.openFileInNewWindow)
            targets_.openFileInNewWindow(line.file);
        else
            notAvailable(QStringLiteral("Opening A File In An Editor Window"));
    } else if (targets_.receiveFileToDisk) {
        return receiveFromCommandLine(line);
    } else {
        notAvailable(QStringLiteral("Receiving A File"));
    }
    return std::nullopt;
}

std::optional<int> Program::receiveFromCommandLine(const CommandLine& line) {
    // How the reception ends decides the exit status; with nobody at the window the program then ends.
    std::optional<ReceptionOutcome> ended;
    QMetaObject::Connection watch =
        connect(reception_.get(), &Reception::finished, this, [this, &ended](const ReceptionOutcome& outcome) {
            ended = outcome;
            commandLineReception_ = outcome;
        });
    targets_.receiveFileToDisk(false, line.file);
    disconnect(watch);
    if (ended) // it did not start (its message said why)
        return options_.unattended ? std::optional<int>(exitStatus()) : std::nullopt;
    if (!reception_->underWay())
        return std::nullopt;
    connect(
        reception_.get(), &Reception::finished, this,
        [this](const ReceptionOutcome& outcome) {
            commandLineReception_ = outcome;
            if (options_.unattended)
                QTimer::singleShot(0, this, &Program::requestClose);
        },
        Qt::SingleShotConnection);
    return std::nullopt;
}

int Program::sendFromCommandLine(const CommandLine& line) {
    ProgramState& st = programState();
    if (!QFileInfo(line.file).isFile()) {
        platform::prompts().message(unreachableMessage(line.file), platform::Buttons::Ok, platform::Icon::Critical,
                                    platform::programTitle());
        return exitMissingFile;
    }
    terminal_->hide();
    platform::yieldEventsNow();
    // The port follows the command line's machine, not the one the load selected.
    const MachineSettings machine(st.machineSection, MachineReader::CommandLine);
    st.keepAlive = int(leadingInteger(machine.text(QStringLiteral("KeepAlive"))));
    if (st.keepAlive > 0)
        portLayer_->openPortSilent();
    else
        portLayer_->closeComPort();
    // The program ends after this send: the send's own end closes the port, so that an end of the program the
    // machine never took counts against the send instead of vanishing at the shutdown.
    st.keepAlive = 0;
    terminal_->setWindowTitle(platform::programTitle() + line.machineField);

    // The file is read from disk as it goes out, in the machine's transfer mode.
    CommandLineSendStatus status(*sendEngine_, closeRequested_);
    sendEngine_->setStatusLink(&status);
    QString file = line.file;
    const SendOutcome outcome = sendEngine_->sendFileNoWindow(file);
    sendEngine_->setStatusLink(sendStatus_.get());
    terminal_->hide();
    if (outcome != SendOutcome::completed)
        qWarning("%s", qPrintable(outcome.text()));
    return outcome == SendOutcome::completed ? exitOk : exitTransferFailed;
}

} // namespace lumvo
