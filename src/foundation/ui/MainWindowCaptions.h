#pragma once
// What the caption layer needs of the main window: its two toolbars and every item of its menu bar in the
// window's control order. The main window implements it and installs itself; tests install a stand-in. When
// no main window exists, mainWindowCaptions() is null and the toolbar and menu operations do nothing.

#include <QList>

class QAbstractButton;
class QAction;

namespace lumvo {

struct MenuBarItem {
    QAction* item = nullptr;
    bool topLevel = false; // an entry of the menu bar itself ("&File", "DNC Wi&zard", ...)
};

class MainWindowCaptions {
public:
    virtual ~MainWindowCaptions() = default;

    // The buttons of the first (bar 1, btnToolBar(0..6)) or second toolbar (bar 2, btnToolBar2(0..6)).
    virtual QList<QAbstractButton*> toolBarButtons(int bar) const = 0;
    // Every menu item, separators and submenu headers included, in the order the window creates them.
    virtual QList<MenuBarItem> menuBarItems() const = 0;
    // Ends the program through the main window's normal close, with the save prompts of open editors.
    virtual void closeProgram() = 0;
};

// services().mainWindowCaptions.
MainWindowCaptions* mainWindowCaptions();

} // namespace lumvo
