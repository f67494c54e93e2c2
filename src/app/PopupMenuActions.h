#pragma once
// What the items of the pop-up menus do that route to the editor windows, the sends and the compare window,
// and the editor windows' right click that opens the editor menu.

namespace lumvo {

class EditorWindows;
class frmMenus;
class frmTerminal;
class TerminalSendCommands;
class TerminalToolCommands;

void wirePopupMenus(frmMenus& menus, frmTerminal& window, EditorWindows& editors, TerminalToolCommands& tools,
                    TerminalSendCommands& sends);

} // namespace lumvo
