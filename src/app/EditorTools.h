#pragma once
// The editor's find window, pattern replace, IntelliCode and printing, put together on the main window: the
// menu items and pop-up items that open them, the toolbar routes, the find window's hiding before modal
// dialogs and the completion list's trigger check at the end of every key released in an editor.

#include <memory>

namespace lumvo {

class EditorFindWindows;
class EditorIntelliCode;
class EditorWindows;
class frmMenus;
class frmTerminal;

class EditorTools {
public:
    EditorTools(frmTerminal& window, EditorWindows& editors);
    ~EditorTools();

    // Menu items, pop-up items, routes and hooks; the routes are set on the window's route table.
    void wire(frmMenus& menus);

    EditorFindWindows& findWindows() { return *find_; }
    EditorIntelliCode* intelliCode() { return intelli_; }

    // The commands, as the menus run them.
    void showFindBox(int mode);
    void printWindowSafely(bool inColour);
    void printerSetup();
    void showIntelli();
    void showWildcards();

private:
    frmTerminal& window_;
    EditorWindows& editors_;
    std::unique_ptr<EditorFindWindows> find_;
    EditorIntelliCode* intelli_ = nullptr; // a child of its panel, deleted here
};

} // namespace lumvo
