#pragma once
// The main window: the toolbars on the left, the editor tabs in the middle, the status strip at the bottom
// and the panels that float over the middle while a transfer or a tool runs. It lays itself out in twips as
// the program always did, keeps the current machine, and switches its menus and buttons around transfers
// and tools. Lower layers reach it through MainWindowLink.

#include "app/ProgramFileDialog.h"
#include "app/TerminalLayout.h"
#include "app/TerminalRoutes.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ui/MainWindowCaptions.h"
#include "nctools/ui/ToolRun.h"
#include "platform/ui/EditControl.h"
#include "transmit/SendLinks.h"
#include "transmit/SendOutcome.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace lumvo::platform {
class SerialPort;
class TitledWindows;
} // namespace lumvo::platform

namespace lumvo {

class EditorWindowsLink;
class EditorWindows;
class DebugTerminal;
class LineLamps;
class SendEngine;
class MachinePortLink;
class ProgressBox;
class PropertiesCompanions;
class PropertiesPort;
class QueueSendLink;
class Reception;
class RestartChooserLink;
class SendRunLink;
class WindowCloser;

class frmTerminal : public QMainWindow, public MainWindowLink, public MainWindowCaptions, public SendWindowLink {
    Q_OBJECT
public:
    explicit frmTerminal(QWidget* parent = nullptr);
    ~frmTerminal() override;

    // The serial port as the machine change and the machine settings dialog reach it (one PortLayerLink from the
    // composition root serves both; tests hand fakes), and the other windows that dialog opens. Unset, the
    // port steps are skipped and those windows' buttons do nothing.
    void setPortLinks(MachinePortLink* machineChange, PropertiesPort* settingsDialog,
                      PropertiesCompanions* settingsCompanions = nullptr) {
        machinePort_ = machineChange;
        propertiesPort_ = settingsDialog;
        propertiesCompanions_ = settingsCompanions;
    }

    // The screen width in pixels that setIconLocation sizes the buttons for (the primary screen unless set).
    void setScreenWidthSource(std::function<int()> source) { screenWidth_ = std::move(source); }

    // Layout
    void setIconLocation();
    void resizeMyForm();
    void setCaption(int index);

    // Status line and progress bars
    void statusbar(const QString& text) override;
    void statusbarFor(const QString& text, int seconds) override;
    void UpdateStatus(ProgressBox& box, double percent, bool exact = false) override;

    // The F1 handler of every window and the find window's hiding before a modal dialog. The help and the
    // find window install what they do; until then F1 opens nothing and there is no find window to hide.
    void handleHelpKey(const QString& windowName, int keyCode, int shift, const QString& helpWindow) override;
    void hideFindWindow() override;

    // The status line as shown, put back word for word after a transfer; the toolbar pages that transfers
    // switch off.
    QString statusText() const override;
    void restoreStatusText(const QString& text) override;
    void setToolStripPageEnabled(int page, bool enabled) override;
    LineLamps* lamps() const { return lamps_; }
    // The debug terminal's flow buttons cmdFlow(0) to cmdFlow(2).
    std::array<QAbstractButton*, 3> flowButtons() const;
    void setShowHelp(std::function<void(const QString& helpWindow, const QString& topic)> showHelp) {
        showHelp_ = std::move(showHelp);
    }
    void setFindWindowHider(std::function<void()> hide) { hideFindWindow_ = std::move(hide); }

    // Menu and button states
    void disableMenus(bool needToDisable) override;
    void receivingMenuStatus(bool enabled) override;
    void resetMainButtons(bool enable) override;
    void setSendheaderMenus() override;
    void disableDuringSeq(bool needToDisable) override;

    // Machine lists
    void clickCNC_COMBO();
    void seedVisibleCNC();
    // Fills the full list: one (alias, item data) pair per machine in machine order.
    void setMachineList(const QVector<QPair<QString, int>>& machines);
    void showSelectCNC();  // the chooser, modal
    void showVisibleCNC(); // the visibility dialog behind the password gate, modal
    bool showProperties(); // the machine settings dialog behind the password gate, modal; false when refused
    void showCopyDNC();    // copying a machine's settings, behind the password gate, modal

    // Attaches the command of a menu item or toolbar button ("mnuOpen", "btnToolBar(0)", "btnToolBar2(1)")
    // built elsewhere; until then the item stays disabled.
    void wireCommand(const QString& name, std::function<void()> command);
    // Whether the menu item of that name has its command.
    bool commandWired(const QString& name) const { return wired_.contains(menuItems_.value(name)); }

    // Controls by their names ("btnToolBar(3)", "mnuFileHeader", ...).
    QAction* menuItem(const QString& name) const { return menuItems_.value(name); }
    QToolButton* toolButton(int index) const { return btnToolBar_.value(index); }
    QToolButton* toolButton2(int index) const { return btnToolBar2_.value(index); }
    QComboBox* cmbCNC() const { return cmbCNC_; }
    QComboBox* cmbCNCVisible() const { return cmbCNCVisible_; }
    QTabWidget* SSTab1() const { return SSTab1_; }
    QTabWidget* SSTab2() const { return SSTab2_; }
    platform::EditControl* txtTerm(int index) const { return txtTerm_.value(index); }
    // The editor windows' controls from 1 up: txtTerm(index) made hidden in the place of txtTerm(0), and removed
    // again when its window closes (frmTerminalEditors.cpp).
    platform::EditControl* addEditorControl(int index);
    void removeEditorControl(int index);
    // Takes the window's menu shortcuts and hot keys from an editing control's own key bindings.
    void releaseProgramKeys(platform::EditControl* editor) const;
    // The editor window table, given by the composition root; null until then.
    void setEditorWindows(EditorWindows* windows) { editorWindows_ = windows; }
    EditorWindows* editorWindows() const { return editorWindows_; }
    QWidget* xPercent() const { return xPercent_; }
    ProgressBox* picture1() const { return picture1_; }
    QLabel* lblStat(int index) const;
    QWidget* client() const { return client_; }
    // The current editor window: the one whose tab is selected.
    int currentWindow() const;

    // Places of the regions, in twips of the client area, as last laid out.
    layout::Rect placeOf(QWidget* widget) const;

    // A transfer or a tool runs inside a handler that still uses these widgets: the window stays open.
    bool closeRefused() const;

    // Start-up and shutdown (frmTerminalLoad.cpp). The load initialises the program once, before anything
    // else uses the window; the close asks QueryUnload, then runs Unload, then emits programEnded.
    void Form_Load();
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

    // What the load and the shutdown work on, given by the program's composition root.
    void setSaxComm1(platform::SerialPort* port) { SaxComm1_ = port; }
    platform::SerialPort* SaxComm1() const { return SaxComm1_; }
    void setWindowCloser(WindowCloser* closer) { windowCloser_ = closer; }
    // The windows of outside programs; the shutdown reports the machines whose wireless DNC window is open.
    void setOutsideWindows(platform::TitledWindows* windows) { outsideWindows_ = windows; }
    // No operator is there to answer (no display): the first run takes the shown machines as they stand.
    void setUnattended(bool unattended) { unattended_ = unattended; }
    bool unattended() const { return unattended_; }
    // The editor windows' close with their save prompts, all of them; false when the operator cancelled.
    // Until the editor windows plug in, the permanent window txtTerm(0) is asked about here.
    void setCloseEditors(std::function<bool()> closeAll) { closeEditors_ = std::move(closeAll); }
    // Data dropped on a toolbar button: a single existing file dropped on Send is sent from disk.
    void btnToolBarDrop(int index, const QMimeData* data);

    // Where the toolbars, keys, drop and launchers route their commands (TerminalRoutes.h).
    void setRoutes(TerminalRoutes routes) { routes_ = std::move(routes); }
    TerminalRoutes& routes() { return routes_; }
    platform::EditControl* txtSendWindow() const { return txtSendWindow_; }
    QPlainTextEdit* textboxTerm() const { return textboxTerm_; }

    // The main window during a send (frmTerminalSend.cpp).
    void lockForSend(bool locked) override;
    QString machineName() const override;
    QString caption() const override;
    void setCaption(const QString& text) override;
    bool isMinimized() const override { return QMainWindow::isMinimized(); }
    void setMinimized(bool minimized) override;
    void writeLogFile(const QString& file) override;
    void writeStoppedReceptionLog(const QString& file) override;
    void writeLogFileEnd(const QString& file, const QString& action) override;
    QString OpenCNCFile(const QString& purpose, const QString& title,
                        FileDialogUse use = FileDialogUse::Plain) override;
    void presetFanucName(const QString& path) override { fileDialog_.presetFanucName(path); }
    void refreshRecentMenu(const QString& which) override;
    void offerToSaveBeforeSend(const QString& file, const QString& question) override;
    void showSentData(const QByteArray& data) override;

    // The transfer commands that the toolbars, the menus, the keys and the command line start. Each lives in
    // its own file: frmTerminalSendFrom.cpp, frmTerminalReceive.cpp, frmTerminalDebug.cpp.
    void sendFromDisk(int largeFile);
    void sendBinaryInChunks(int index); // the Send Binary menu: 32 << index bytes a chunk
    SendOutcome sendFromWindow();       // how the send ended
    // What the send commands work with (frmTerminalSendFrom.cpp): the send engine, and the editor windows
    // (unset: the permanent window txtTerm(0) is the current one). Wires the send menu items.
    void setSendLinks(SendEngine* engine, EditorWindowsLink* editors);
    void receiveFileToDisk(bool receiveAll, const QString& targetFile = {});
    void openTerminalWindow();
    // The reception that receiveFileToDisk starts and stops, given by the composition root.
    void setReception(Reception* reception) { reception_ = reception; }
    // The debug terminal that openTerminalWindow toggles, given by the composition root.
    void setDebugTerminal(DebugTerminal* debugTerminal) { debugTerminal_ = debugTerminal; }
    // Repeat sends, the recent resend, the restart after a tool break, the custom string and the scanner
    // (frmTerminalRepeat.cpp). The sends go through run (given once, it wires the menu items); the restart
    // dialog is handed in by the composition root (null: the restart does nothing).
    void setSendRun(SendRunLink* run);
    void setRestartChooser(RestartChooserLink* chooser) { restartChooser_ = chooser; }
    void sendRepeat(int NumberCount, const QString& theFile);
    void safeRestart();
    void mnuRecentSentFile_Click(int index);
    void showSendCustom();

    // Starts the FTP program on the current machine for "U" or "D" and a file or "!" (frmTerminalLaunchers.cpp).
    void ftpLaunch(const QString& direction, const QString& file);

    // The NC program tools of the Tools menu and the editor's pop-up (frmTerminalTools.cpp); wireToolCommands
    // attaches them to their menu items.
    void wireToolCommands();
    void clickToolsMenu(int toolIndex);
    void formatAxisWords();
    void mnuReverse_text();
    QByteArray ReverseCaps(const QByteArray& text) const;
    void scanCodes();
    QByteArray stripControlCodes(const QByteArray& a, QString& retControlCodes) const;
    void convertEIAtoASCII(const QString& transferWhichWay);
    void capitalizeText(); // Capitalize
    // The floating axis transformation window, shown (or brought back) unless the editors are locked or the
    // current window holds no text.
    void showAxisTransformation();
    nctools::ToolRunHost& toolHost();
    QLabel* lblToolsRunning() const { return lblToolsRunning_; }
    // The send queue (frmTerminalQueue.cpp): the sender its run drives, given by the composition root, which
    // wires "&Queue Files"; the queue window, modal; the run of the current machine's queue.
    void setQueueSender(QueueSendLink* sender);
    void showQueue();
    void sendQueue();

    // The toolbars and the menu bar in control order, for the caption dialogs.
    QList<QAbstractButton*> toolBarButtons(int bar) const override;
    QList<MenuBarItem> menuBarItems() const override;
    void closeProgram() override;

signals:
    // The shutdown has run to its end: the program ends now.
    void programEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void setTwips(QWidget* widget, int left, int top, int width, int height);
    void setTwipsRect(QWidget* widget, const layout::Rect& r);
    void fitStatusLine();
    layout::WindowSizes currentSizes() const;
    int twipsWidth(QWidget* w) const;
    int twipsHeight(QWidget* w) const;
    void setItemEnabled(QAction* item, bool enabled);
    bool reachable(QAction* item) const;
    void setButtonEnabled(QToolButton* button, bool enabled);
    void clickToolBar(int index);
    // Toolbars, drop, hot keys and launchers (frmTerminalCommands.cpp, frmTerminalLaunchers.cpp).
    void wireCommands();
    void receiveCommand();
    void clickToolBar2(int index);
    void editorCommand(bool available, const std::function<void()>& run); // run when its route is set
    void showFind(int mode);
    bool sendButtonDrop(QEvent* event);
    bool hotKey(QObject* watched, QKeyEvent* event);
    bool stopsReception(const QKeyEvent* event) const; // F4 while a reception runs
    void escapeKey();
    void nextEditorTab();
    int firstVisibleTab() const;
    QString selectedText() const;
    void sendUsingFtpWindow();
    void startDatabase();
    void clickToolsCancel();
    void lblStatDblClick(int index);

    std::function<int()> screenWidth_;
    std::function<void(const QString&, const QString&)> showHelp_;
    std::function<void()> hideFindWindow_;
    QWidget* client_ = nullptr;
    QWidget* ssSpacerTop_ = nullptr;
    QWidget* picMenuBar_ = nullptr;
    QTabWidget* SSTab2_ = nullptr;
    QVector<QToolButton*> btnToolBar_;
    QVector<QToolButton*> btnToolBar2_;
    QTabWidget* SSTab1_ = nullptr;
    QVector<platform::EditControl*> txtTerm_;
    platform::EditControl* txtSendWindow_ = nullptr;
    QPlainTextEdit* textboxTerm_ = nullptr;
    QVector<QPushButton*> cmdFlow_;
    QWidget* picStatus_ = nullptr;
    QVector<QLabel*> lblStat_;
    QComboBox* cmbCNCVisible_ = nullptr;
    LineLamps* lamps_ = nullptr;
    QWidget* xPercent_ = nullptr;
    QLabel* lblToolsRunning_ = nullptr;
    ProgressBox* picture1_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QWidget* picXmodemSendContainer_ = nullptr;
    QWidget* picXmodemReceiveContainer_ = nullptr;
    QWidget* picIntellisense_ = nullptr;
    QWidget* frmHiddenControls_ = nullptr;
    QComboBox* cmbCNC_ = nullptr;
    MachinePortLink* machinePort_ = nullptr;
    PropertiesPort* propertiesPort_ = nullptr;
    PropertiesCompanions* propertiesCompanions_ = nullptr;

    QPointer<QWidget> axisWindow_; // the floating axis transformation window while it is loaded
    QHash<QObject*, std::function<void()>> buttonCommands_;
    QHash<QString, QAction*> menuItems_;
    QString logFailureShown_;      // why the transfer log last failed, once told to the operator
    QList<MenuBarItem> menuOrder_; // every menu item in the order the window creates them
    QHash<QString, QMenu*> menus_;
    // Menu items and buttons whose commands exist; the others stay disabled whatever the switches say.
    QSet<QObject*> wired_;
    bool toolLock_ = false;
    bool centredOnce_ = false;

    // Start-up and shutdown
    bool closeEditorsForShutdown();
    bool closePortForShutdown();
    platform::SerialPort* SaxComm1_ = nullptr;
    WindowCloser* windowCloser_ = nullptr;
    platform::TitledWindows* outsideWindows_ = nullptr;
    std::function<bool()> closeEditors_;
    TerminalRoutes routes_;
    bool unattended_ = false;
    bool loaded_ = false;
    int firstVisibleBeforeSend_ = 0;
    ProgramFileDialog fileDialog_; // one dialog: its last name and folder stay from one use to the next
    Reception* reception_ = nullptr;
    SendEngine* sendEngine_ = nullptr;
    EditorWindowsLink* editors_ = nullptr;
    EditorWindows* editorWindows_ = nullptr;
    DebugTerminal* debugTerminal_ = nullptr;
    SendRunLink* sendRun_ = nullptr;
    RestartChooserLink* restartChooser_ = nullptr;
    std::unique_ptr<nctools::ToolRunHost> toolHost_;
    QueueSendLink* queueSender_ = nullptr;
};

} // namespace lumvo
