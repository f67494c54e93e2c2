#pragma once
// The main window: the toolbars on the left, the editor tabs in the middle, the status strip at the bottom
// and the panels that float over the middle while a transfer or a tool runs. It lays itself out in twips as
// the program always did, keeps the current machine, and switches its menus and buttons around transfers
// and tools. Lower layers reach it through MainWindowLink. Its commands live in the command groups the
// program's composition root makes (TerminalSendCommands, TerminalReceiveCommands, ...): each attaches its
// commands to the window's menu items and buttons with wireCommand.

#include "app/ProgramFileDialog.h"
#include "app/TerminalControls.h"
#include "app/TerminalLayout.h"
#include "app/TerminalRoutes.h"
#include "app/TwipsPlacement.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ui/MainWindowCaptions.h"
#include "platform/ui/EditControl.h"

#include <QMainWindow>
#include <QSet>
#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace lumvo {

class MachinePortLink;
class ProgressBox;

class frmTerminal : public QMainWindow, public MainWindowLink, public MainWindowCaptions {
    Q_OBJECT
public:
    explicit frmTerminal(QWidget* parent = nullptr);
    ~frmTerminal() override;

    // The serial port as a change of the current machine reaches it (the composition root's PortLayerLink;
    // tests hand fakes). Unset, the port steps are skipped.
    void setMachinePort(MachinePortLink* port) { machinePort_ = port; }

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

    // The machine chosen in the full list becomes the current machine (the lists: TerminalMachineLists.h).
    void clickCNC_COMBO();

    // Attaches the command of a menu item or toolbar button ("mnuOpen", "btnToolBar(0)", "btnToolBar2(1)")
    // built elsewhere; until then the item stays disabled.
    void wireCommand(const QString& name, std::function<void()> command);
    // Whether the menu item of that name has its command.
    bool commandWired(const QString& name) const { return wired_.contains(controls_.menuItems.value(name)); }

    // The window's controls by their names (TerminalControls.h).
    const TerminalControls& controls() const { return controls_; }
    // The editor windows' controls from 1 up: txtTerm(index) made hidden in the place of txtTerm(0), and removed
    // again when its window closes (frmTerminalEditors.cpp).
    platform::EditControl* addEditorControl(int index);
    void removeEditorControl(int index);
    // Takes the window's menu shortcuts and hot keys from an editing control's own key bindings.
    void releaseProgramKeys(platform::EditControl* editor) const;
    // The current editor window: the one whose tab is selected.
    int currentWindow() const;

    // Places of the regions, in twips of the client area, as last laid out.
    layout::Rect placeOf(QWidget* widget) const { return layout::placeOf(widget); }

    // A transfer or a tool runs inside a handler that still uses these widgets: the window stays open.
    bool closeRefused() const;

    // What the window's close runs once the program has loaded (the shutdown); false refuses the close.
    // Unset, the window closes without it, and the program's end is not announced.
    void setCloseSteps(std::function<bool()> steps) { closeSteps_ = std::move(steps); }
    // Switch menu items and buttons that have their commands; the others stay disabled.
    void setItemEnabled(QAction* item, bool enabled);
    void setButtonEnabled(QToolButton* button, bool enabled);

    // Where the toolbars, keys, drop and launchers route their commands (TerminalRoutes.h).
    void setRoutes(TerminalRoutes routes) { routes_ = std::move(routes); }
    TerminalRoutes& routes() { return routes_; }

    // Locks (true) or unlocks the window against other commands while a send or an XMODEM transfer runs.
    void lockForSend(bool locked);
    QString machineName() const; // the text of the machine list
    void writeLogFile(const QString& file) override;
    void writeStoppedReceptionLog(const QString& file) override;
    void writeUnfiledReceptionLog(const QString& target, const QString& how) override;
    // The transfer log line of the current machine for the file (nothing for a ".TMP" name); a log that
    // cannot be written is told to the operator once until it works again.
    void writeTransferLogLine(const QString& file, const QString& action);
    QString OpenCNCFile(const QString& purpose, const QString& title,
                        FileDialogUse use = FileDialogUse::Plain) override;
    void presetFanucName(const QString& path) override { fileDialog_.presetFanucName(path); }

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
    void refreshStatusTip();
    layout::WindowSizes currentSizes() const;
    bool reachable(QAction* item) const;
    void clickToolBar(int index);

    std::function<int()> screenWidth_;
    std::function<void(const QString&, const QString&)> showHelp_;
    std::function<void()> hideFindWindow_;
    TerminalControls controls_;
    MachinePortLink* machinePort_ = nullptr;

    QHash<QObject*, std::function<void()>> buttonCommands_;
    QString logFailureShown_;      // why the transfer log last failed, once told to the operator
    QList<MenuBarItem> menuOrder_; // every menu item in the order the window creates them
    QHash<QString, QMenu*> menus_;
    // Menu items and buttons whose commands exist; the others stay disabled whatever the switches say.
    QSet<QObject*> wired_;
    bool toolLock_ = false;
    bool centredOnce_ = false;

    std::function<bool()> closeSteps_;
    TerminalRoutes routes_;
    int firstVisibleBeforeSend_ = 0;
    ProgramFileDialog fileDialog_; // one dialog: its last name and folder stay from one use to the next
};

} // namespace lumvo
