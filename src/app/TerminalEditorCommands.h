#pragma once
// The Editor page of the main window's toolbar and the find and tab keys: each hands over to the editor
// windows through the window's routes; a route that is not set does nothing.

namespace lumvo {

class frmTerminal;

class TerminalEditorCommands final {
public:
    // Attaches the commands to the Editor page's buttons btnToolBar2(0) to btnToolBar2(5).
    explicit TerminalEditorCommands(frmTerminal& window);

    void clickToolBar2(int index);
    // The find box over the current window's selection: mode 0 find, 1 find and replace.
    void showFind(int mode);
    // The next visible editor tab, from the last back to the first visible one after the permanent window.
    void nextEditorTab();

private:
    frmTerminal& window_;
};

} // namespace lumvo
